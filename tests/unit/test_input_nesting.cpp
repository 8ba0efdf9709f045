// Frames run from inside a key handler, as a modal dialog runs them: replays
// nested in the replay that delivered the key. When they return, the
// interrupted frame has its own input state back and does not replay again
// the time that they replayed. Event time is simulated.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <vector>

#include "Tarn/FocusFrame.h"
#include "Tarn/Input.h"
#include "Tarn/System.h"
#include "Tarn/TarnWindow.h"

// Keys by name in failure messages.
void PrintTo(const TarnKey& key, std::ostream* os) {
  *os << key.GetName();
}

namespace {

class WindowEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    System::Init();
    ASSERT_TRUE(window()->Create(256, 256, false, TarnWindowSettings()));
  }
  void TearDown() override { System::ShutDown(); }
};
const testing::Environment* const gEnvironment =
    testing::AddGlobalTestEnvironment(new WindowEnvironment);

Os::KeyEvent at(int time, TarnKey key = kNoKey, float amount = 0) {
  Os::KeyEvent event(key, amount);
  event.timestamp = time;
  return event;
}

void replay(const std::vector<Os::KeyEvent>& events) {
  input()->Replay(false, events, 0, 0);
}

// Runs `modal` once, from the first event that `opens` accepts.
class ModalOpener : public TarnFrame {
 public:
  ModalOpener(std::function<bool(const KeyEvent&)> opens, std::function<void()> modal)
      : opens_(std::move(opens)), modal_(std::move(modal)) {}
  void RecomputeSize(int rec_width, int rec_height) override { width_ = height_ = 10; }
  void Render() const override {}
  bool OnKeyEvent(const KeyEvent& event, bool gained_focus) override {
    if (has_run_ || !opens_(event)) return false;
    has_run_ = true;
    modal_();
    return true;
  }

 private:
  std::function<bool(const KeyEvent&)> opens_;
  std::function<void()> modal_;
  bool has_run_ = false;
};

// Counts the ticks (events of type Nothing) and the repeated presses.
class EventCounter : public KeyListener {
 public:
  void OnKeyEvent(const KeyEvent& event) override {
    if (event.GetType() == KeyEvent::Nothing) ticks_++;
    if (event.GetType() == KeyEvent::RepeatPress) repeats_++;
  }
  int ticks_ = 0, repeats_ = 0;
};

class InputNesting : public testing::Test {
 protected:
  void SetUp() override {
    replay({at(start_)});
    counter_.BeginKeyListening();
  }
  void TearDown() override {
    counter_.StopKeyListening();
    window()->ClearFrames();
    start_ += 10000;
  }

  void addOpener(ModalOpener* opener) {
    window()->AddFrame(new FocusFrame(opener), 0, 0, 0, 0, 0);
    ASSERT_EQ(window()->GetFocus(), opener->GetFocusFrame());
  }

  EventCounter counter_;
  static int start_;
};

int InputNesting::start_ = 1000;

TEST_F(InputNesting, TheInterruptedFrameKeepsItsOwnKeyStates) {
  const int t = start_;
  const TarnKey d('d'), y('y');
  bool y_pressed_inside = false;
  addOpener(new ModalOpener(
      [d](const KeyEvent& event) { return event.GetType() == KeyEvent::Press && event.HasKey(d); },
      [&] {
        // Two frames of the dialog: y answers it in the first.
        replay({at(t + 110, y, 1), at(t + 111, y, 0), at(t + 120)});
        y_pressed_inside = input()->IsKeyPressedFrame(y);
        replay({at(t + 140)});
      }));

  // The outer frame: d opens the dialog; its release was queued behind it.
  replay({at(t + 1, d, 1), at(t + 50, d, 0), at(t + 100)});
  EXPECT_TRUE(y_pressed_inside);
  EXPECT_TRUE(input()->IsKeyPressedFrame(d));
  EXPECT_TRUE(input()->IsKeyReleasedFrame(d));
  EXPECT_FALSE(input()->IsKeyDown(d));
  EXPECT_FALSE(input()->IsKeyPressedFrame(y));
  EXPECT_FALSE(input()->IsKeyDownFrame(y));
  EXPECT_EQ(input()->GetPressedKeysFrame(), std::vector<TarnKey>{d});
  EXPECT_EQ(input()->GetDownKeysFrame(), std::vector<TarnKey>{d});
  EXPECT_EQ(input()->GetKeyPress(false, false, false), d);
  // Every 10 ms from the start to the dialog's last frame, once.
  EXPECT_EQ(counter_.ticks_, 14);
}

// A held key's repeat comes from a tick; the dialog it opens runs on past
// the time that the interrupted frame was replaying.
TEST_F(InputNesting, TheInterruptedFrameDoesNotReplayTheTimeOfTheNestedFrames) {
  const int t = start_;
  const TarnKey r('r');
  addOpener(new ModalOpener(
      [](const KeyEvent& event) { return event.GetType() == KeyEvent::RepeatPress; },
      [&] {
        replay({at(t + 560), at(t + 620)});
        replay({at(t + 680, r, 0), at(t + 700)});
      }));

  replay({at(t + 1, r, 1), at(t + 100)});
  replay({at(t + 600)});  // the first repeat, at t + 500, opens the dialog
  // At t + 500, then at t + 560 and t + 620 inside the dialog.
  EXPECT_EQ(counter_.repeats_, 3);
  EXPECT_FALSE(input()->IsKeyDown(r));
  replay({at(t + 720)});
  // Every 10 ms from the start to the end, once.
  EXPECT_EQ(counter_.ticks_, 72);
}

}  // namespace
