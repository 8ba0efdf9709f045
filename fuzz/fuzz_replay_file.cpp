// Feeds arbitrary bytes to the recorded-session reader: it must refuse or
// accept without failing, and a file it accepts, written out again, reads
// back to the same text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fendle/session_file.h"

namespace {

const char kBuild[] = "mist_vale-1.1-linux";

void expect(bool condition) {
  if (!condition) abort();
}

std::string textOf(const Session& session) {
  std::string text = formatSessionHeader(session);
  for (const SessionFrame& frame : session.frames) text += formatSessionFrame(frame);
  if (session.is_complete) text += formatSessionEnd(session.frames.size());
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Session session;
  std::string error;
  if (!parseSession(text, kBuild, &session, &error)) {
    expect(!error.empty());
    return 0;
  }
  const std::string again = textOf(session);
  Session reread;
  expect(parseSession(again, kBuild, &reread, &error));
  expect(textOf(reread) == again);
  return 0;
}
