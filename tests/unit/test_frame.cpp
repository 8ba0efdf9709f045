// The frame protocol without a window: sizing, placing, rendering order,
// key and magnet forwarding, pings and the tree dump.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tarn/FocusFrame.h"
#include "Tarn/Input.h"
#include "Tarn/TableauFrame.h"
#include "Tarn/TarnFrameBase.h"

namespace {

// Points at the running test's log between SetUp and TearDown; Probe and Pinged write through it,
// so they are only used inside FrameTest.
std::vector<std::string>* gLog = nullptr;

// A leaf of a fixed size (or of the recommended size when none is given)
// that records what its parents ask of it.
class Probe : public TarnFrame {
 public:
  // A width or height of -1 means the probe takes the recommended size.
  explicit Probe(std::string name, int width = -1, int height = -1)
      : name_(std::move(name)), fixed_width_(width), fixed_height_(height) {}
  std::string GetType() const override { return "Probe"; }
  void Render() const override { gLog->push_back("render " + name_); }
  void Think(int dt) override { gLog->push_back("think " + name_); }
  bool OnKeyEvent(const KeyEvent& event, bool gained_focus) override {
    gLog->push_back("key " + name_);
    // Returns handles_keys_ so a test decides whether the event counts as handled.
    return handles_keys_;
  }
  bool IsFocusMagnet(const KeyEvent& event) const override { return magnet_; }
  void RecomputeSize(int rec_width, int rec_height) override {
    gLog->push_back(Format("size %s %dx%d", name_.c_str(), rec_width, rec_height));
    width_ = fixed_width_ >= 0 ? fixed_width_ : rec_width;
    height_ = fixed_height_ >= 0 ? fixed_height_ : rec_height;
  }
  // Exposes the protected dirty flag to the tests.
  bool IsDirty() const { return IsSizeDirty(); }
  void SetPlace(int x, int y, int width, int height) {
    // The huge clip rectangle keeps the probe from ever being clipped. The size is set directly,
    // bypassing RecomputeSize, so nothing is logged.
    SetPosition(x, y, -1000000000, -1000000000, 1000000000, 1000000000);
    width_ = width;
    height_ = height;
  }

  bool handles_keys_ = false;
  bool magnet_ = false;

 private:
  std::string name_;
  int fixed_width_, fixed_height_;
};

// A single parent that shows how its tests see the dirty flag.
class Holder : public SingleParentFrame {
 public:
  std::string GetType() const override { return "Holder"; }
  bool IsDirty() const { return IsSizeDirty(); }
};

class Pinged : public MultiParentFrame {
 public:
  void OnChildPing(TarnFrame* child, int x1, int y1, int x2, int y2, bool center) override {
    gLog->push_back(Format("ping %d %d %d %d%s", x1, y1, x2, y2, center ? " centred" : ""));
  }
};

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override { gLog = &log_; }
  void TearDown() override { gLog = nullptr; }
  std::vector<std::string> log_;
};

TEST_F(FrameTest, UpdateSizeRaisesTinyRecommendationsAndCachesTheRequest) {
  Probe probe("p");
  // (0, -5) is raised to 1x1. The repeat is cached on the raw request. (1, 1) differs from (0,
  // -5), so it recomputes even though the result is the same, and its repeat is cached. That gives
  // 2 log lines from 4 calls.
  probe.UpdateSize(0, -5);
  probe.UpdateSize(0, -5);
  probe.UpdateSize(1, 1);
  probe.UpdateSize(1, 1);
  EXPECT_EQ(log_, (std::vector<std::string>{"size p 1x1", "size p 1x1"}));
  // Dirtying the size defeats the cache, so the same request recomputes.
  probe.DirtySize();
  probe.UpdateSize(1, 1);
  EXPECT_EQ(log_.size(), 3u);
}

TEST_F(FrameTest, DirtySizeClimbsToTheRootAndUpdateSizeCleansThePath) {
  Holder* middle = new Holder;
  Holder top;
  Probe* leaf = new Probe("leaf");
  middle->SetChild(leaf);
  top.SetChild(middle);
  top.UpdateSize(100, 100);
  ASSERT_FALSE(top.IsDirty() || middle->IsDirty() || leaf->IsDirty());

  // Dirtying a leaf marks it and every ancestor up to the root.
  leaf->DirtySize();
  EXPECT_TRUE(top.IsDirty() && middle->IsDirty() && leaf->IsDirty());
  log_.clear();
  top.UpdateSize(100, 100);
  EXPECT_FALSE(top.IsDirty() || middle->IsDirty() || leaf->IsDirty());
  // Only the probe logs; the Holders record nothing even when they resize.
  EXPECT_EQ(log_, std::vector<std::string>{"size leaf 100x100"});

  // Marks go upwards only: the child below stays clean.
  middle->DirtySize();
  EXPECT_TRUE(top.IsDirty() && middle->IsDirty());
  EXPECT_FALSE(leaf->IsDirty());
}

TEST_F(FrameTest, SetToMaxSizeAndVisiblePoints) {
  struct Case {
    int max_w, max_h;
    float aspect;
    int w, h;
  };
  // These are the largest sizes with width / height equal to the aspect that fit the limits.
  // 100x30 at 2 is height-bound, giving 60x30. 100x80 is width-bound, giving 100x50. 99 wide at
  // 1.5 gives 99 / 1.5 = 66 high.
  for (Case c :
       {Case{100, 30, 2.0f, 60, 30}, Case{100, 80, 2.0f, 100, 50}, Case{99, 1000, 1.5f, 99, 66}}) {
    Probe probe("p");
    probe.SetToMaxSize(c.max_w, c.max_h, c.aspect);
    EXPECT_EQ(probe.GetWidth(), c.w);
    EXPECT_EQ(probe.GetHeight(), c.h);
  }
  Probe probe("p");
  probe.SetPlace(10, 10, 5, 5);
  // The frame covers 10..14 on both axes, and the clip is 0..12 across, inclusive. So (13, 14)
  // falls outside the clip, (9, 12) lies left of the frame and (11, 15) lies below it.
  probe.SetPosition(10, 10, 0, 0, 12, 100);
  EXPECT_TRUE(probe.IsPointVisible(12, 14));
  EXPECT_FALSE(probe.IsPointVisible(13, 14));
  EXPECT_FALSE(probe.IsPointVisible(9, 12));
  EXPECT_FALSE(probe.IsPointVisible(11, 15));
}

TEST_F(FrameTest, HiddenChildrenAreLaidOutButNotDrawnAndClippedOnesAreSkipped) {
  MultiParentFrame parent;
  Probe* shown = new Probe("shown", 10, 10);
  Probe* hidden = new Probe("hidden", 10, 10);
  hidden->Hide();
  parent.AddChild(shown);
  parent.AddChild(hidden);
  parent.Think(16);
  parent.UpdateSize(50, 40);
  parent.SetPosition(0, 0, 0, 0, 49, 39);
  parent.OnKeyEvent(KeyEvent({kKeyEnter}, KeyEvent::Press), false);
  parent.Render();
  // The hidden child still thinks, is sized and gets keys; only its render is skipped.
  EXPECT_EQ(log_, (std::vector<std::string>{"think shown", "think hidden", "size shown 50x40",
                                            "size hidden 50x40", "key shown", "key hidden",
                                            "render shown"}));
  EXPECT_EQ(parent.GetWidth(), 10);
  EXPECT_EQ(hidden->GetX(), 0);

  log_.clear();
  // With the clip starting at x = 10, no part of either child is visible, so neither is drawn.
  parent.SetPosition(0, 0, 10, 0, 49, 39);  // the children end at x = 9
  parent.Render();
  EXPECT_TRUE(log_.empty());

  Holder holder;
  holder.SetChild(new Probe("single"));
  holder.SetPosition(0, 0, 10, 0, 49, 39);
  // The single parent draws its child under the same clip.
  holder.Render();
  EXPECT_EQ(log_, std::vector<std::string>{"render single"});
}

TEST_F(FrameTest, KeysAndMagnetsDoNotEnterFocusFrames) {
  MultiParentFrame parent;
  Probe* plain = new Probe("plain");
  Probe* inside = new Probe("inside");
  inside->handles_keys_ = inside->magnet_ = true;
  parent.AddChild(plain);
  parent.AddChild(new FocusFrame(inside));
  KeyEvent event({kKeyEnter}, KeyEvent::Press);
  // The key stops at the FocusFrame, so only plain sees it, and plain does not handle it.
  EXPECT_FALSE(parent.OnKeyEvent(event, false));
  EXPECT_FALSE(parent.IsFocusMagnet(event));
  EXPECT_EQ(log_, std::vector<std::string>{"key plain"});
  plain->magnet_ = true;
  EXPECT_TRUE(parent.IsFocusMagnet(event));
}

TEST_F(FrameTest, PingsReachTheParentInItsCoordinates) {
  Pinged parent;
  Probe* child = new Probe("child", 20, 10);
  parent.AddChild(child);
  parent.UpdateSize(100, 100);
  // The child sits at (20, 30) relative to the parent. A relative ping is a fraction of the
  // child's 20 x 10 size: (0, 0, 1, 1) becomes 20..20 + 20 - 1 = 39 and 30..30 + 10 - 1 = 39. An
  // absolute ping is only shifted: (1, 2, 3, 4) becomes (21, 32, 23, 34).
  parent.SetPosition(10, 10, 0, 0, 200, 200);
  child->SetPosition(30, 40, 0, 0, 200, 200);
  log_.clear();
  TarnFrame::ResolvePing(new TarnFrame::RelativePing(child, 0, 0, 1, 1, false));
  TarnFrame::ResolvePing(new TarnFrame::AbsolutePing(child, 1, 2, 3, 4, true));
  EXPECT_EQ(log_, (std::vector<std::string>{"ping 20 30 39 39", "ping 21 32 23 34 centred"}));
}

TEST_F(FrameTest, DeletingAFrameDropsItsQueuedPings) {
  static int alive = 0;
  struct CountedPing : TarnFrame::AbsolutePing {
    explicit CountedPing(TarnFrame* frame) : AbsolutePing(frame, 0, 0, 1, 1, false) { alive++; }
    ~CountedPing() override { alive--; }
  };
  Probe* probe = new Probe("p");
  probe->AddPing(new CountedPing(probe));  // no window: queued
  probe->AddPing(new CountedPing(probe));
  EXPECT_EQ(alive, 2);
  // Deleting the frame destroys both of its queued pings.
  delete probe;
  EXPECT_EQ(alive, 0);
}

TEST_F(FrameTest, ContextStringMarksTheTree) {
  TableauFrame root;
  root.AddChild(new FocusFrame(new Probe("text", 30, 10)), 0, 0, 0, 0, 0);
  root.AddChild(new Probe("bar", 5, 5), 1, 1, 1, 1, 1);
  root.UpdateSize(100, 50);
  root.SetPosition(0, 0, 0, 0, 99, 49);
  // Each child line gets a '+' mark and each level of depth a '|'. "bar" is anchored at the far
  // corner, so its 5 x 5 box ends at (99, 49).
  EXPECT_EQ(root.GetContextStringHelper(true, true, ""),
            "TableauFrame: (0, 0) - (99, 49)\n"
            "+FocusFrame: (0, 0) - (29, 9)\n"
            "|+Probe: (0, 0) - (29, 9)\n"
            "+Probe: (95, 45) - (99, 49)\n");
  Probe leaf("x", 2, 2);
  // An unsized leaf reads as (0, 0) - (-1, -1), since its last pixel is its position plus a width
  // of 0 minus 1. The given prefix comes before the mark.
  EXPECT_EQ(leaf.GetContextStringHelper(true, false, "|| "), "||+Probe: (0, 0) - (-1, -1)\n");

  // The generic parents answer with their own names.
  MultiParentFrame multi;
  SingleParentFrame* single = new SingleParentFrame;
  multi.AddChild(single);
  EXPECT_EQ(multi.GetContextStringHelper(true, false, ""),
            "MultiParentFrame: (0, 0) - (-1, -1)\n"
            "+SingleParentFrame: (0, 0) - (-1, -1)\n");

  // Upwards, the ancestors come first, without marks.
  const auto* focus = static_cast<const FocusFrame*>(*root.child_begin());
  EXPECT_EQ(focus->GetChild()->GetContextStringHelper(false, true, ""),
            "TableauFrame: (0, 0) - (99, 49)\n"
            "FocusFrame: (0, 0) - (29, 9)\n"
            "Probe: (0, 0) - (29, 9)\n");
}

TEST_F(FrameTest, TableauSizesPlacesAndDrawsByDepth) {
  TableauFrame tableau;
  ListId centred = tableau.AddChild(new Probe("c", 200, 100), 0.5f, 0.5f, 0.5f, 0.5f, 5);
  ListId corner = tableau.AddChild(new Probe("corner"), 1, 1, 0, 0, 1);
  ListId quarter = tableau.AddChild(new Probe("q"), 0.25f, 0.5f, 0, 1, 5);
  // "q" sits a quarter across and halfway down, hanging right and up from that point, so it is
  // offered 750x400, the room to the tableau's right and top edges. The corner point offers no
  // room and is raised to 1x1.
  tableau.UpdateSize(1000, 800);
  tableau.SetPosition(7, 9, 0, 0, 2000, 2000);
  EXPECT_EQ(log_,
            (std::vector<std::string>{"size c 1000x800", "size corner 1x1", "size q 750x400"}));
  // Centred: 7 + 1000 / 2 - 200 / 2 = 407 and 9 + 800 / 2 - 100 / 2 = 359. For "q", its anchor (0,
  // 1) puts x at 7 + 250 = 257 and y at 9 + 400 - 400 = 9.
  EXPECT_EQ(tableau.GetChild(centred)->GetX(), 407);
  EXPECT_EQ(tableau.GetChild(centred)->GetY(), 359);
  EXPECT_EQ(tableau.GetChild(quarter)->GetX(), 257);
  EXPECT_EQ(tableau.GetChild(quarter)->GetY(), 9);

  log_.clear();
  tableau.Render();
  // Children draw by rising depth, with equal depths in insertion order.
  EXPECT_EQ(log_, (std::vector<std::string>{"render corner", "render c", "render q"}));
  log_.clear();
  // Moving a child to its own depth puts it last among that depth.
  tableau.MoveChild(centred, 5);
  tableau.Render();
  EXPECT_EQ(log_, (std::vector<std::string>{"render corner", "render q", "render c"}));

  // Removed handles are reused by both of the tableau's lists together.
  tableau.RemoveChild(corner);
  ListId again = tableau.AddChild(new Probe("again"), 0, 0, 0, 0, -1);
  EXPECT_EQ(again, corner);
  log_.clear();
  tableau.Render();
  EXPECT_EQ(log_, (std::vector<std::string>{"render again", "render q", "render c"}));
  // Negative depths are kept and draw before all others.
  EXPECT_EQ(tableau.GetChildDepth(again), -1);
  EXPECT_EQ(tableau.GetNumChildren(), 3);
}

void fatalErrorToStderr(const std::string& message) {
  fputs(message.c_str(), stderr);
}

TEST_F(FrameTest, DeletingAnAttachedFrameIsFatal) {
  // Fatal errors are written to stderr so that EXPECT_DEATH can match the failed check's text; the
  // regex escapes the parentheses.
  SetFatalErrorHandler(fatalErrorToStderr, false);
  EXPECT_DEATH(
      {
        MultiParentFrame parent;
        ListId id = parent.AddChild(new Probe("p"));
        delete parent.GetChild(id);
      },
      "GetParent\\(\\) == 0");
}

}  // namespace
