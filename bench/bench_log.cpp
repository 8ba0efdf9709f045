// Logging one line through the whole path (LOG, Format, the formatter, the
// host-like log function) against one snprintf and one fwrite of the same line.
// Standard output goes to /dev/null; the result goes to the original stdout.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Tarn/Base.h"
#include "Timing.h"

namespace {

constexpr int kLines = 200000;
constexpr int kRounds = 5;
constexpr size_t kRingSize = 10000;

std::vector<std::string> gRing(kRingSize);
size_t gRingNext = 0;
int gFrame = 0;

// What the host installs: the line on standard output, kept for the dump.
void hostLikeLog(const std::string& line) {
  printf("%s", line.c_str());
  gRing[gRingNext] = line;
  gRingNext = (gRingNext + 1) % kRingSize;
}

std::string systemLikeFormatter(const char* file, int line, const std::string& message) {
  return Format("[%3df %7.3fs %10s:%4d] %s\n", gFrame, 1.25, file, line, message.c_str());
}

}  // namespace

int main() {
  FILE* report = fdopen(dup(STDOUT_FILENO), "w");
  if (!report || !freopen("/dev/null", "w", stdout)) return 1;
  LogToFunction(hostLikeLog, false);
  SetLogFormatter(systemLikeFormatter, false);

  int i = 0;
  double logged = bench::BestSecondsPerCall(
      kRounds, kLines, [&] { LOG("Loaded %d sprites from %s\n", i++, "data/sheet.png"); });
  int source_line = __LINE__ - 1;
  double direct = bench::BestSecondsPerCall(kRounds, kLines, [&] {
    char buffer[256];
    int n = snprintf(buffer, sizeof(buffer), "[%3df %7.3fs %10s:%4d] Loaded %d sprites from %s\n",
                     gFrame, 1.25, "bench_log.cpp", source_line, i++, "data/sheet.png");
    fwrite(buffer, 1, n, stdout);
  });

  fprintf(report, "log line: %.0f ns full path, %.0f ns snprintf+fwrite\n", logged * 1e9,
          direct * 1e9);
  fprintf(report, "log line ratio (full path / snprintf+fwrite): %.2f (target <= 3)\n",
          logged / direct);
  return 0;
}
