// A recorded session of the game: what a replay needs to take the same scripts
// down the same path again. The file is text, one record a line; its layout is
// described in docs/sessions.md.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Tarn/PlatformTap.h"

// One frame as the library and the host saw it.
struct SessionFrame {
  int think_ms = 0;  // the library's frame step (System::Think)
  int loop_ms = 0;   // handed to the scripts' UI_Loop
  bool in_focus = true;
  bool lost_focus = false;  // the window lost the keyboard focus since the last frame
  InputFrame input;         // no events: the frame had no input step
};

struct Session {
  std::string build;               // the recording program's slug-version-platform
  uint32_t seed = 1;               // the scripts' random generator's seed
  int64_t start_time = 0;          // the scripts' clock at the first frame, in seconds since 1970
  std::vector<std::string> words;  // the command line after the program and the flags
  std::vector<SessionFrame> frames;
  bool is_complete = false;  // the recording ended normally, not in a crash
};

// The file's parts in the order they are written: the header once, one
// record per frame, and the end when the program ends normally.
std::string formatSessionHeader(const Session& session);
std::string formatSessionFrame(const SessionFrame& frame);
std::string formatSessionEnd(size_t frame_count);

// Reads a whole file. `build` is this program's: a file from another one is
// refused. On failure `error` says what is wrong, and where.
[[nodiscard]] bool parseSession(std::string_view text, const std::string& build, Session* session,
                                std::string* error);
