#include "fendle/debug_911_on.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "fendle/debug.h"
#include "fendle/os.h"
#include "fendle/util.h"

using std::string;

DEFINE_FLAG_BOOL(report, true, "Attempt to report errors");

string writeDebug() {
  string path;
  int fd = createTempFile(&path);
  if (fd < 0) return string();
  FILE* out = fdopen(fd, "w");
  if (!out) {
    close(fd);
    return string();
  }
  for (string& line : dbgrecord()) {
    while (!line.empty() && line.back() == '\n') line.pop_back();
    fputs(line.c_str(), out);
    fputc('\n', out);
  }
  bool failed = ferror(out) != 0;
  if (fclose(out) != 0) failed = true;
  return failed ? string() : path;
}

void Prepare911(const char* file, int line) {
  if (!FLAGS_report) return;
  string path = writeDebug();
  if (path.empty()) {
    LOG("Failed to write file, aborting with a vengeance\n");
    return;
  }
  LOG("Wrote debug dump to %s\n", path.c_str());
  std::vector<string> args = {
      game_slug,
      path,
      StringPrintf("%s-%s-%s", game_slug, game_version, game_platform),
      file,
      StringPrintf("%d", line),
      StringPrintf("%d", exesize()),
  };
  SpawnProcess("data/reporter", args);
}
