// A tap on what the platform hands the library each frame: the frame's time
// step, the window's keyboard focus and the raw input events. An installed tap
// sees each of them before they are used and may replace them, so that a
// session can be recorded and later played back instead of the platform's.
#pragma once

#include <vector>

#include "Tarn/Os.h"

// The raw input of one frame, as Input::Think passes it to Input::Replay.
struct InputFrame {
  bool lost_focus = false;  // the keys are cleared and the events skipped
  std::vector<Os::KeyEvent> events;
  int window_x = 0, window_y = 0;
};

class PlatformTap {
 public:
  virtual ~PlatformTap() = default;

  // System::Think: the milliseconds since the previous frame. Each frame
  // begins here; the two calls below follow it within the same frame.
  virtual void OnFrameTime(int* dt) = 0;
  // TarnWindow::Think: whether the window has the keyboard focus, and whether
  // it lost it since the previous frame.
  virtual void OnFocus(bool* in_focus, bool* lost_focus) = 0;
  // Input::Think: the frame's raw events (the last one the pump's state event).
  virtual void OnInput(InputFrame* frame) = 0;

  // The tap in use, or null. The caller keeps it alive while installed.
  static void Install(PlatformTap* tap);
  static PlatformTap* Installed();
};
