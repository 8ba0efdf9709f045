// The window's delivery of key events to its focus frames when a key handler
// removes the focus frame that holds the focus: by itself, or from the
// handler of a frame that encloses it. Deleted frames here have their memory
// zeroed and kept, so that any use after deletion fails at once.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "Tarn/FocusFrame.h"
#include "Tarn/Input.h"
#include "Tarn/System.h"
#include "Tarn/TarnWindow.h"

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

int gDeleted = 0;

// A focus frame whose memory is zeroed, and never reused, once it is deleted:
// a call through it afterwards crashes instead of reading freed memory.
class ZeroedFocusFrame : public FocusFrame {
 public:
  using FocusFrame::FocusFrame;
  ~ZeroedFocusFrame() override { gDeleted++; }
  static void* operator new(size_t size) { return ::operator new(size); }
  static void operator delete(void* frame, size_t size) { std::memset(frame, 0, size); }
};

// A leaf that calls `on_key` for every press of x and does not handle it.
class KeyLeaf : public TarnFrame {
 public:
  explicit KeyLeaf(std::function<void()> on_key) : on_key_(std::move(on_key)) {}
  void RecomputeSize(int rec_width, int rec_height) override { width_ = height_ = 10; }
  void Render() const override {}
  bool OnKeyEvent(const KeyEvent& event, bool gained_focus) override {
    if (event.GetType() == KeyEvent::Press && event.HasKey(TarnKey('x'))) on_key_();
    return false;
  }

 private:
  std::function<void()> on_key_;
};

// Counts the presses it handles.
class Recorder : public TarnFrame {
 public:
  void RecomputeSize(int rec_width, int rec_height) override { width_ = height_ = 10; }
  void Render() const override {}
  bool OnKeyEvent(const KeyEvent& event, bool gained_focus) override {
    if (event.GetType() == KeyEvent::Press) presses_++;
    return event.GetType() == KeyEvent::Press;
  }
  int presses_ = 0;
};

// Passes key events to a child of its own, which may be a focus frame.
class Holder : public SingleParentFrame {
 public:
  bool OnKeyEvent(const KeyEvent& event, bool gained_focus) override {
    if (on_key_ && event.GetType() == KeyEvent::Press && event.HasKey(TarnKey('x'))) on_key_();
    return false;
  }
  std::function<void()> on_key_;
};

int gTime = 0;

void tapKey(TarnKey key) {
  std::vector<Os::KeyEvent> events{Os::KeyEvent(key, 1), Os::KeyEvent(key, 0),
                                   Os::KeyEvent(kNoKey, 0)};
  for (Os::KeyEvent& event : events) event.timestamp = ++gTime;
  gTime += 500;  // no double presses
  window()->GetInput()->Replay(false, events, 0, 0);
}

TEST(KeyDelivery, AFocusFrameRemovedByAKeyHandlerIsNotTouchedAfterwards) {
  struct Case {
    const char* name;
    bool removed_by_enclosing_frame;
  };
  for (const Case& c : {Case{"removes itself", false}, Case{"enclosing removes it", true}}) {
    SCOPED_TRACE(c.name);
    Recorder* recorder = new Recorder;
    window()->AddFrame(new FocusFrame(recorder), 0, 0, 0, 0, 0);
    const int deleted = gDeleted;
    FocusFrame* removed;
    ListId id = 0;
    if (c.removed_by_enclosing_frame) {
      Holder* holder = new Holder;
      removed = new ZeroedFocusFrame(new KeyLeaf([] {}));
      holder->SetChild(removed);
      holder->on_key_ = [holder] { holder->SetChild(nullptr); };
      window()->AddFrame(new FocusFrame(holder), 0.5f, 0, 0, 0, 0);
    } else {
      removed = new ZeroedFocusFrame(new KeyLeaf([&id] { window()->RemoveFrame(id); }));
      id = window()->AddFrame(removed, 0.5f, 0, 0, 0, 0);
    }
    removed->DemandFocus();
    ASSERT_EQ(window()->GetFocus(), removed);

    tapKey(TarnKey('x'));
    EXPECT_EQ(gDeleted, deleted + 1);
    EXPECT_NE(window()->GetFocus(), removed);
    EXPECT_EQ(recorder->presses_, 0);
    // The window goes on delivering keys.
    recorder->GetFocusFrame()->DemandFocus();
    tapKey(TarnKey('z'));
    EXPECT_EQ(recorder->presses_, 1);
    window()->ClearFrames();
  }
}

}  // namespace
