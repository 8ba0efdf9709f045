// The window: size rules, creation, the frame pass, focus routing and pings.
// Needs a display (the test runner provides a virtual one).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Tarn/FocusFrame.h"
#include "Tarn/Input.h"
#include "Tarn/Os.h"
#include "Tarn/TableauFrame.h"
#include "Tarn/TarnWindow.h"

namespace {

// Points at the running fixture's log_ from SetUp until TearDown; Probe and Pinged write through
// it, so they must only be called while a WindowTest is live.
std::vector<std::string>* gLog = nullptr;

// A leaf frame of fixed size that records each think, size, render and key call under its name, so
// tests can compare the exact order in which the window drives its frames.
class Probe : public TarnFrame {
 public:
  Probe(std::string name, int width, int height)
      : name_(std::move(name)), fixed_width_(width), fixed_height_(height) {}
  void Render() const override { gLog->push_back("render " + name_); }
  void Think(int dt) override { gLog->push_back("think " + name_); }
  void RecomputeSize(int rec_width, int rec_height) override {
    gLog->push_back("size " + name_);
    width_ = fixed_width_;
    height_ = fixed_height_;
  }
  // Events of type Nothing return false without logging, so the log holds only real events; the
  // return value is handles_keys_, which lets a test decide whether an event stops here or travels
  // on.
  bool OnKeyEvent(const KeyEvent& event, bool gained_focus) override {
    if (event.GetType() == KeyEvent::Nothing) return false;
    gLog->push_back("key " + name_ + (gained_focus ? " gained" : ""));
    return handles_keys_;
  }
  bool handles_keys_ = false;

 private:
  std::string name_;
  int fixed_width_, fixed_height_;
};

// Records the inclusive rectangle of every ping a child raises, so a test can check where a ping
// resolves.
class Pinged : public MultiParentFrame {
 public:
  void OnChildPing(TarnFrame* child, int x1, int y1, int x2, int y2, bool center) override {
    gLog->push_back(Format("ping %d %d %d %d", x1, y1, x2, y2));
  }
};

// Both aspect bounds are 1024/768 and its inverse, and every host row of the table expects a shape
// close to 4:3; for example 10x10 becomes 171x128, since 128 * 4 / 3 = 170.67 rounds up to 171.
TarnWindowSettings hostSettings() {
  TarnWindowSettings settings;
  settings.hint_flag = false;
  settings.min_aspect_ratio = 1024.0f / 768;
  settings.min_inverse_aspect_ratio = 768.0f / 1024;
  return settings;
}

TEST(WindowSize, ChooseValidSize) {
  struct Case {
    bool host;
    int width, height, valid_width, valid_height;
  };
  // Host rows keep the pixel count near the request while forcing the shape: 1000x1000 (1,000,000
  // pixels) becomes 1155x866 (1,000,230). Default rows keep the shape but raise the smaller side
  // to 128, so 100x50 becomes 256x128 and 0x0 becomes 128x128.
  const std::vector<Case> cases = {
      {false, 1024, 768, 1024, 768}, {false, 100, 50, 256, 128},  {false, 2000, 100, 1067, 240},
      {false, 100, 2000, 320, 800},  {false, 128, 128, 128, 128}, {false, 0, 0, 128, 128},
      {true, 1000, 1000, 1155, 866}, {true, 800, 800, 924, 693},  {true, 1024, 768, 1024, 768},
      {true, 1600, 600, 1131, 849},  {true, 10, 10, 171, 128},
  };
  for (const Case& c : cases) {
    int w, h;
    TarnWindow::ChooseValidSize(c.host ? hostSettings() : TarnWindowSettings(), c.width, c.height,
                                &w, &h);
    // The message names the requested size and the settings, so a failing row can be told apart
    // from the others.
    EXPECT_EQ(w, c.valid_width) << c.width << "x" << c.height << (c.host ? " host" : "");
    EXPECT_EQ(h, c.valid_height) << c.width << "x" << c.height << (c.host ? " host" : "");
  }
}

class WindowTest : public ::testing::Test {
 protected:
  // Os::Init runs once per suite; derived keys are set up only when none exist yet, since another
  // suite in the same run may already have done it.
  static void SetUpTestSuite() {
    Os::Init();
    if (Input::GetNumDerivedKeys() == 0) Input::InitDerivedKeys();
  }

  void SetUp() override {
    gLog = &log_;
    // ASSERT_TRUE ends the test at once if the window cannot open, so no test body runs without a
    // window.
    ASSERT_TRUE(window_.Create(1024, 768, false, hostSettings()));
  }
  void TearDown() override {
    // Frames are cleared while gLog still points at a live log, and the pointer is nulled only
    // afterwards.
    window_.ClearFrames();
    gLog = nullptr;
  }

  // A focus frame of size 100 x 50 whose content logs under the given name.
  FocusFrame* field(const std::string& name, Probe** content = nullptr) {
    Probe* probe = new Probe(name, 100, 50);
    if (content) *content = probe;
    return new FocusFrame(probe);
  }

  // The root is placed at (0, 0) to (width - 1, height - 1), which is inclusive, so a 1024x768
  // window spans (0, 0) to (1023, 767).
  void layOut() {
    window_.GetRootFrame()->UpdateSize(window_.GetWidth(), window_.GetHeight());
    window_.GetRootFrame()->SetPosition(0, 0, 0, 0, window_.GetWidth() - 1,
                                        window_.GetHeight() - 1);
  }

  // Replays a single input state that carries only the cursor position, so the clicks that follow
  // are routed by that position.
  void moveMouse(int x, int y) {
    Os::KeyEvent state;
    state.cursor_x = x;
    state.cursor_y = y;
    window_.GetInput()->Replay(false, {state}, 0, 0);
  }

  void press(std::vector<TarnKey> keys, KeyEvent::Type type = KeyEvent::Press) {
    window_.OnKeyEvent(KeyEvent(keys, type));
  }

  // Swapping leaves log_ empty, so a bare call also throws away the calls made while a test was
  // being set up.
  std::vector<std::string> takeLog() {
    std::vector<std::string> log;
    log.swap(log_);
    return log;
  }

  std::vector<std::string> log_;
  TarnWindow window_;
};

TEST_F(WindowTest, CreateOpensOnceAndKeepsTheRequestedShape) {
  OsWindowData* os_window = window_.GetOsData();
  ASSERT_NE(os_window, nullptr);
  EXPECT_TRUE(window_.IsCreated());
  EXPECT_EQ(window_.GetWidth(), 1024);
  EXPECT_EQ(window_.GetHeight(), 768);
  // A second Create with the same arguments succeeds and keeps the same OS window.
  EXPECT_TRUE(window_.Create(1024, 768, false, hostSettings()));
  EXPECT_EQ(window_.GetOsData(), os_window);

  // A size the settings do not allow is made valid before the window opens.
  TarnWindowSettings settings = hostSettings();
  settings.min_width = 400;
  // 200x150 is below min_width 400, so the width rises to 400 and the 4:3 shape gives a height of
  // 300; the OS window must report the same size.
  ASSERT_TRUE(window_.Create(200, 150, false, settings));
  EXPECT_EQ(window_.GetWidth(), 400);
  EXPECT_EQ(window_.GetHeight(), 300);
  int w, h;
  Os::GetWindowSize(window_.GetOsData(), &w, &h);
  EXPECT_EQ(w, 400);
  EXPECT_EQ(h, 300);
}

TEST_F(WindowTest, ThinkRunsTheFramePassInOrder) {
  window_.AddFrame(new Probe("p", 10, 10), 0, 0, 0, 0, 0);
  window_.Think(16);
  std::vector<std::string> log = takeLog();
  // The first pass sizes the new frame between think and render; the second pass has nothing to
  // resize, so it logs no size step.
  EXPECT_EQ(log, (std::vector<std::string>{"think p", "size p", "render p"}));
  window_.Think(16);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"think p", "render p"}));
  EXPECT_NE(window_.GetFrameContextString().find("TableauFrame: (0, 0) - (1023, 767)\n"),
            std::string::npos);
}

TEST_F(WindowTest, TabShiftTabAndClicksMoveTheFocusAround) {
  Probe* c_content;
  FocusFrame* a = field("a");
  FocusFrame* b = field("b");
  FocusFrame* c = field("c", &c_content);
  // The three fields sit at the top left, halfway across and halfway down, so (600, 10) falls
  // inside b and (5, 500) falls inside none of them.
  window_.AddFrame(a, 0, 0, 0, 0, 0);
  window_.AddFrame(b, 0.5f, 0, 0, 0, 0);
  window_.AddFrame(c, 0, 0.5f, 0, 0, 0);
  layOut();
  takeLog();
  EXPECT_EQ(window_.GetFocus(), a);
  EXPECT_TRUE(a->IsFocused());
  EXPECT_FALSE(b->IsFocused());

  press({kKeyTab, kGuiKeySelectNext});
  // The focused frame sees the Tab first and leaves it unhandled, and only then does the next
  // frame of the ring receive it, marked as gained.
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"key a", "key b gained"}));
  EXPECT_FALSE(a->IsFocused());
  EXPECT_TRUE(b->IsFocused());

  press({kKeyTab, kGuiKeySelectPrev}, KeyEvent::RepeatPress);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"key b", "key a gained"}));
  // Going back from a, the first frame of the ring, wraps round to c.
  press({kKeyTab, kGuiKeySelectPrev});  // backwards round the ring
  EXPECT_EQ(window_.GetFocus(), c);
  takeLog();

  moveMouse(600, 10);  // inside b
  press({kMouseLButton, kGuiKeyPrimaryClick});
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"key c", "key b gained"}));
  EXPECT_EQ(window_.GetFocus(), b);
  press({kMouseLButton, kGuiKeyPrimaryClick}, KeyEvent::DoublePress);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"key b", "key b"}));

  moveMouse(5, 500);  // outside every field: the focus stays
  press({kMouseRButton, kGuiKeySecondaryClick});
  EXPECT_EQ(window_.GetFocus(), b);
  takeLog();

  // A frame that handles the event keeps it, and the focus.
  window_.DemandFocus(c, false);
  c_content->handles_keys_ = true;
  press({kKeyTab, kGuiKeySelectNext});
  EXPECT_EQ(takeLog(), std::vector<std::string>{"key c"});
  EXPECT_EQ(window_.GetFocus(), c);
  // Releases only reach the focus.
  c_content->handles_keys_ = false;
  press({kKeyTab, kGuiKeySelectNext}, KeyEvent::Release);
  EXPECT_EQ(takeLog(), std::vector<std::string>{"key c"});
}

TEST_F(WindowTest, TabWithOnePossibleFrameIsNotResent) {
  FocusFrame* only = field("only");
  window_.AddFrame(only, 0, 0, 0, 0, 0);
  press({kKeyTab, kGuiKeySelectNext});
  // With a single frame able to take the focus, Tab reaches it once and is not sent again as a
  // gained event.
  EXPECT_EQ(takeLog(), std::vector<std::string>{"key only"});
  EXPECT_EQ(window_.GetFocus(), only);
  EXPECT_TRUE(only->IsFocused());
}

TEST_F(WindowTest, NestedFocusFramesFocusTheInnermostAndPassKeysOutwards) {
  MultiParentFrame* content = new MultiParentFrame;
  FocusFrame* outer = new FocusFrame(content);
  content->AddChild(new Probe("outer", 10, 10));
  FocusFrame* inner1 = field("inner1");
  FocusFrame* inner2 = field("inner2");
  content->AddChild(inner1);
  content->AddChild(inner2);
  window_.AddFrame(outer, 0, 0, 0, 0, 0);

  // The innermost field takes the focus; outer cannot be the primary focus, yet it counts as
  // focused because the focus lies inside it.
  EXPECT_EQ(window_.GetFocus(), inner1);
  EXPECT_FALSE(outer->CanBePrimaryFocus());
  EXPECT_TRUE(outer->IsSubFocusFrame(outer));
  EXPECT_TRUE(inner1->IsSubFocusFrame(outer));
  EXPECT_FALSE(outer->IsSubFocusFrame(inner1));
  EXPECT_TRUE(outer->IsFocused());
  EXPECT_TRUE(inner1->IsFocused());
  EXPECT_FALSE(inner2->IsFocused());

  press({kKeyEnter, kGuiKeyConfirm});
  // An event that the inner field leaves unhandled travels outwards to the enclosing focus frame.
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"key inner1", "key outer"}));
  press({kKeyTab, kGuiKeySelectNext});  // the outer frame is skipped
  EXPECT_EQ(window_.GetFocus(), inner2);
  EXPECT_TRUE(outer->IsFocused());
  EXPECT_FALSE(inner1->IsFocused());
  takeLog();

  // Removing the focus hands it to the previous possible frame of the ring.
  delete content->RemoveChildNoDelete(content->child_begin().id());  // the outer probe
  ListId inner2_id = 0;
  for (auto it = content->child_begin(); it != content->child_end(); ++it) {
    if (*it == inner2) inner2_id = it.id();
  }
  content->RemoveChild(inner2_id);
  EXPECT_EQ(window_.GetFocus(), inner1);
  EXPECT_TRUE(inner1->IsFocused());
  EXPECT_EQ(outer->GetNumSubFocusFrames(), 1);
}

TEST_F(WindowTest, ModalLayersTakeAndGiveBackTheFocus) {
  FocusFrame* page = field("page");
  window_.AddFrame(page, 0, 0, 0, 0, 0);
  // A new focus layer takes the focus away from the base layer until PopFocus.
  window_.PushFocus();
  EXPECT_FALSE(page->IsFocused());
  FocusFrame* dialog = field("dialog");
  ListId dialog_id = window_.AddFrame(dialog, 0.5f, 0.5f, 0.5f, 0.5f, 10);
  EXPECT_EQ(dialog->GetLayer(), 1);
  EXPECT_EQ(window_.GetFocus(), dialog);
  EXPECT_TRUE(dialog->IsFocused());
  // The dialog is the only frame on its layer, so Tab leaves the focus where it is.
  press({kKeyTab, kGuiKeySelectNext});
  EXPECT_EQ(window_.GetFocus(), dialog);

  window_.RemoveFrame(dialog_id);
  // Removing the dialog does not give the focus back by itself; only PopFocus returns it to page.
  EXPECT_FALSE(page->IsFocused());
  window_.PopFocus();
  EXPECT_EQ(window_.GetNumFocusLayers(), 1);
  EXPECT_TRUE(page->IsFocused());
}

TEST_F(WindowTest, PingsAreResolvedInTheFramePassOrDroppedWithTheirWindow) {
  Pinged* container = new Pinged;
  Probe* first_content;
  FocusFrame* first = field("first", &first_content);
  FocusFrame* second = field("second");
  container->AddChild(first);
  container->AddChild(second);
  window_.AddFrame(container, 0, 0, 0, 0, 0);
  window_.Think(16);
  takeLog();

  press({kKeyTab, kGuiKeySelectNext});  // the new focus asks to be shown
  // The relative ping on a 100x50 field starts halfway across: 0.5 * 100 = 50, so it resolves to
  // (50, 0) to (99, 49), next to the whole-frame ping (0, 0) to (99, 49).
  first_content->AddPing(new TarnFrame::RelativePing(first_content, 0.5f, 0, 1, 1, false));
  EXPECT_EQ(takeLog(), std::vector<std::string>{"key first"});
  window_.Think(16);
  std::vector<std::string> log = takeLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "ping 0 0 99 49"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "ping 50 0 99 49"), log.end());

  // Counts live pings, so the test can see a ping freed even though its frame has left the window.
  static int alive = 0;
  struct CountedPing : TarnFrame::AbsolutePing {
    explicit CountedPing(TarnFrame* frame) : AbsolutePing(frame, 0, 0, 1, 1, false) { alive++; }
    ~CountedPing() override { alive--; }
  };
  Probe* loose = new Probe("loose", 5, 5);
  ListId loose_id = window_.AddFrame(loose, 0, 0, 0, 0, 0);
  loose->AddPing(new CountedPing(loose));
  TarnFrame* detached = window_.RemoveFrameNoDelete(loose_id);
  EXPECT_EQ(alive, 1);
  // The ping outlives the removal of its frame and is freed in the next frame pass; the detached
  // frame itself stays the test's to delete.
  window_.Think(16);
  EXPECT_EQ(alive, 0);
  delete detached;
}

void fatalErrorToStderr(const std::string& message) {
  // The message goes to stderr, where EXPECT_DEATH looks for the check text.
  fputs(message.c_str(), stderr);
}

TEST(WindowDeathTest, UnbalancedFocusLayersAreFatal) {
  SetFatalErrorHandler(fatalErrorToStderr, false);
  // Popping with only the base layer left must end the process; the parentheses are escaped
  // because the expected text is a regular expression.
  EXPECT_DEATH(
      {
        TarnWindow window;
        window.PopFocus();
      },
      "focus_stack_.size\\(\\) > 1");
  EXPECT_DEATH(
      {
        TarnWindow window;
        window.PushFocus();
        window.AddFrame(new FocusFrame(new Probe("p", 1, 1)), 0, 0, 0, 0, 0);
        window.PopFocus();
      },
      "focus_stack_.size\\(\\) > 1");
}

}  // namespace
