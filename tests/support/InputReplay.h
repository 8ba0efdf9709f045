// Support of the tests that drive frames with raw input: a 1024 x 768 window
// with the game's font (and the default frame style), and a fixture that
// replays raw events through the window's input manager as the platform
// would deliver them.
//
// Time is simulated: each frame is 16 ms of event time, so held keys repeat
// and presses double after the same number of frames on every run.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Tarn/Font.h"
#include "Tarn/FrameStyle.h"
#include "Tarn/Input.h"
#include "Tarn/InputStream.h"
#include "Tarn/Os.h"
#include "Tarn/System.h"
#include "Tarn/TableauFrame.h"
#include "Tarn/TarnWindow.h"
#include "support/Process.h"

namespace replay_test {

inline Font* gFont = nullptr;

// The window and the font, and with `frame_style` the default frame style in
// that font.
class GuiEnvironment : public testing::Environment {
 public:
  explicit GuiEnvironment(bool frame_style = true) : frame_style_(frame_style) {}

  void SetUp() override {
    System::Init();
    ASSERT_TRUE(window()->Create(1024, 768, false, TarnWindowSettings()));
    gFont = Font::Load(InputStream(testing_support::sourceDir() + "/data/Chunkfive.otf"));
    ASSERT_NE(gFont, nullptr);
    if (frame_style_) InitDefaultFrameStyle(gFont);
  }
  void TearDown() override {
    window()->ClearFrames();
    if (frame_style_) ClearFrameStyle();
    delete gFont;
    gFont = nullptr;
    System::ShutDown();
  }

 private:
  bool frame_style_;
};

class InputReplay : public testing::Test {
 protected:
  static constexpr int kFrameMs = 16;

  void SetUp() override {
    if (now_ == 0) now_ = Os::GetTime();
  }

  // Lets go of whatever a test left held (mouse-motion keys stay down for
  // 100 ms after the last movement) and empties the window.
  void TearDown() override {
    std::vector<Os::KeyEvent> releases;
    for (const TarnKey& k : held_) releases.push_back(release(k));
    frame(releases);
    for (int i = 0; i < 10; i++) frame();
    window()->ClearFrames();
  }

  // A raw event of the key, at the mouse's current position.
  Os::KeyEvent key(TarnKey key, float amount) {
    Os::KeyEvent event(key, amount);
    event.cursor_x = mouse_x_;
    event.cursor_y = mouse_y_;
    event.is_num_lock_set = num_lock_;
    return event;
  }
  Os::KeyEvent press(TarnKey k) {
    held_.push_back(k);
    return key(k, 1);
  }
  Os::KeyEvent release(TarnKey k) {
    held_.erase(std::remove(held_.begin(), held_.end(), k), held_.end());
    return key(k, 0);
  }
  Os::KeyEvent moveTo(int x, int y) {
    Os::KeyEvent event = key(kNoKey, 0);
    event.cursor_x = x;
    event.cursor_y = y;
    event.mouse_dx = x - mouse_x_;
    event.mouse_dy = y - mouse_y_;
    mouse_x_ = x;
    mouse_y_ = y;
    return event;
  }

  // One pass of the window without the platform: the frames think, the
  // events are replayed 1 ms apart from the frame's start, and the frames are
  // sized and placed. Pings stay queued for the window's own pass.
  void frame(std::vector<Os::KeyEvent> events = {}) {
    TableauFrame* root = window()->GetRootFrame();
    root->Think(kFrameMs);
    for (size_t i = 0; i < events.size(); i++) events[i].timestamp = now_ + 1 + (int)i;
    Os::KeyEvent end = key(kNoKey, 0);
    end.timestamp = now_ + kFrameMs;
    events.push_back(end);
    window()->GetInput()->Replay(false, events, 0, 0);
    now_ += kFrameMs;
    root->UpdateSize(window()->GetWidth(), window()->GetHeight());
    root->SetPosition(0, 0, 0, 0, window()->GetWidth() - 1, window()->GetHeight() - 1);
  }

  // A press and its release, in one frame.
  void tap(TarnKey k) { frame({press(k), release(k)}); }
  // Keys tapped one per frame while the modifier is held.
  void tapWith(TarnKey modifier, const std::vector<TarnKey>& keys) {
    frame({press(modifier)});
    for (const TarnKey& k : keys) tap(k);
    frame({release(modifier)});
  }

  // Event time goes on from test to test, as the input manager expects.
  static inline int now_ = 0;
  static inline int mouse_x_ = 0, mouse_y_ = 0;
  // The lock state that every event of the following frames reports.
  bool num_lock_ = false;

 private:
  std::vector<TarnKey> held_;
};

}  // namespace replay_test
