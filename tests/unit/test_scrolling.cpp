// Scrolling frames: bars that come and go with the content's size, steps and
// pages, make-visible requests, and the gui scroll and page keys (pings are
// in test_scroll_pings.cpp). The bars have the default look, 23 pixels thick in the
// 1024 x 768 window.
#include <gtest/gtest.h>

#include "Tarn/ScrollingFrame.h"
#include "support/InputReplay.h"

namespace {

using namespace replay_test;

const testing::Environment* const gEnvironment =
    testing::AddGlobalTestEnvironment(new GuiEnvironment);

constexpr int kClip = 1000000;

// A leaf of a size that can change.
class Box : public TarnFrame {
 public:
  Box(int width, int height) : natural_w_(width), natural_h_(height) {}
  void RecomputeSize(int rec_width, int rec_height) override {
    width_ = natural_w_;
    height_ = natural_h_;
  }
  void Render() const override {}
  void Resize(int width, int height) {
    natural_w_ = width;
    natural_h_ = height;
    DirtySize();
  }

 private:
  int natural_w_, natural_h_;
};

int barThickness() {
  return gSliderView->GetWidthOnResize(1024, 768, true);
}

void layOut(TarnFrame* frame, int width, int height, int x = 0, int y = 0) {
  frame->UpdateSize(width, height);
  frame->SetPosition(x, y, -kClip, -kClip, kClip, kClip);
}

TEST(ScrollingFrame, BarsComeWithOverflowAndTheHorizontalOneCanBringTheVertical) {
  ASSERT_EQ(barThickness(), 23);
  struct Case {
    int content_w, content_h, rec_w, rec_h;
    bool horz, vert;
    int width, height, visible_w, visible_h;
  };
  const Case cases[] = {
      {200, 100, 400, 300, false, false, 200, 100, 200, 100},  // fits: the content's size
      {400, 300, 400, 300, false, false, 400, 300, 400, 300},  // fits exactly
      {600, 200, 400, 300, true, false, 400, 223, 400, 200},   // the bar's height still fits
      {200, 600, 400, 300, false, true, 223, 300, 200, 300},
      {600, 290, 400, 300, true, true, 400, 300, 377, 277},  // the bar makes it too tall
      {390, 600, 400, 300, true, true, 400, 300, 377, 277},  // the bar makes it too wide
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.content_w << " x " << c.content_h);
    ScrollingFrame frame(new Box(c.content_w, c.content_h));
    layOut(&frame, c.rec_w, c.rec_h, 10, 20);
    const UnfocusableScrollingFrame* scroller = frame.GetScroller();
    EXPECT_EQ(scroller->GetHorzBar() != nullptr, c.horz);
    EXPECT_EQ(scroller->GetVertBar() != nullptr, c.vert);
    EXPECT_EQ(frame.GetWidth(), c.width);
    EXPECT_EQ(frame.GetHeight(), c.height);
    EXPECT_EQ(scroller->GetVisibleWidth(), c.visible_w);
    EXPECT_EQ(scroller->GetVisibleHeight(), c.visible_h);
    if (const SliderFrame* bar = scroller->GetHorzBar()) {
      EXPECT_EQ(bar->GetTabSize(), c.visible_w);
      EXPECT_EQ(bar->GetTotalSize(), c.content_w);
      EXPECT_EQ(bar->GetX(), 10);
      EXPECT_EQ(bar->GetY(), 20 + c.visible_h);
      EXPECT_EQ(bar->GetWidth(), c.visible_w);
    }
    if (const SliderFrame* bar = scroller->GetVertBar()) {
      EXPECT_EQ(bar->GetTabSize(), c.visible_h);
      EXPECT_EQ(bar->GetTotalSize(), c.content_h);
      EXPECT_EQ(bar->GetX(), 10 + c.visible_w);
      EXPECT_EQ(bar->GetY(), 20);
      EXPECT_EQ(bar->GetHeight(), c.visible_h);
    }
    // The content is cut to the visible part.
    const TarnFrame* content = scroller->GetContent();
    EXPECT_EQ(content->GetClipX2(), 10 + std::min(c.content_w, c.visible_w) - 1);
    EXPECT_EQ(content->GetClipY2(), 20 + std::min(c.content_h, c.visible_h) - 1);
  }
}

TEST(ScrollingFrame, BarsGoWhenTheContentFitsAgainAndTabsKeepTheirPlace) {
  Box* content = new Box(50, 1000);
  ScrollingFrame frame(content);
  layOut(&frame, 400, 100);
  SliderFrame* bar = frame.GetScroller()->GetVertBar();
  ASSERT_NE(bar, nullptr);
  bar->SetTabPosition(450);  // half way: 450 of 0 .. 900

  // A taller view: the bar is kept and stays half way, 400 of 0 .. 800.
  layOut(&frame, 400, 200);
  EXPECT_EQ(frame.GetScroller()->GetVertBar(), bar);
  EXPECT_EQ(bar->GetTabSize(), 200);
  EXPECT_EQ(bar->GetTabPosition(), 400);
  EXPECT_EQ(content->GetY(), -400);
  // More content under the same view keeps the position.
  content->Resize(50, 2000);
  layOut(&frame, 400, 200);
  EXPECT_EQ(bar->GetTotalSize(), 2000);
  EXPECT_EQ(bar->GetTabPosition(), 400);

  content->Resize(50, 80);
  layOut(&frame, 400, 200);
  EXPECT_EQ(frame.GetScroller()->GetVertBar(), nullptr);
  EXPECT_EQ(frame.GetScroller()->GetNumChildren(), 1);  // the bar was deleted
  EXPECT_EQ(frame.GetHeight(), 80);
  EXPECT_EQ(content->GetY(), 0);
}

TEST(ScrollingFrame, StepsAreATenthAndPagesNineTenthsOfTheView) {
  struct Case {
    int visible;
    int step, page;
  };
  for (const Case& c : {Case{100, 10, 90}, Case{5, 1, 5}}) {
    SCOPED_TRACE(c.visible);
    Box* content = new Box(2000, 2000);
    ScrollingFrame frame(content);
    layOut(&frame, c.visible + barThickness(), c.visible + barThickness());
    const SliderFrame* horz = frame.GetScroller()->GetHorzBar();
    const SliderFrame* vert = frame.GetScroller()->GetVertBar();
    ASSERT_EQ(vert->GetTabSize(), c.visible);

    frame.ScrollDown();
    EXPECT_EQ(vert->GetTabPosition(), c.step);
    EXPECT_EQ(content->GetY(), -c.step);  // placed again at once
    frame.PageDown();
    EXPECT_EQ(vert->GetTabPosition(), c.step + c.page);
    frame.ScrollUp();
    EXPECT_EQ(vert->GetTabPosition(), c.page);
    frame.PageUp();
    EXPECT_EQ(vert->GetTabPosition(), 0);
    frame.ScrollUp();  // clamped at the start
    EXPECT_EQ(vert->GetTabPosition(), 0);

    frame.PageRight();
    frame.ScrollRight();
    EXPECT_EQ(horz->GetTabPosition(), c.page + c.step);
    EXPECT_EQ(content->GetX(), -(c.page + c.step));
    frame.ScrollLeft();
    frame.PageLeft();
    EXPECT_EQ(horz->GetTabPosition(), 0);
    EXPECT_EQ(vert->GetTabPosition(), 0);
  }
}

TEST(ScrollingFrame, AStepOnAMissingBarDoesNothing) {
  Box* content = new Box(1000, 50);
  ScrollingFrame frame(content);
  layOut(&frame, 400, 300, 5, 5);
  ASSERT_EQ(frame.GetScroller()->GetVertBar(), nullptr);
  frame.ScrollDown();
  frame.PageDown();
  frame.ScrollUp();
  EXPECT_EQ(content->GetX(), 5);
  EXPECT_EQ(content->GetY(), 5);
  frame.ScrollRight();
  EXPECT_EQ(content->GetX(), 5 - 40);  // the bar that is there moves
  EXPECT_EQ(content->GetY(), 5);
}

TEST(ScrollingFrame, MakeVisibleNowOrWithTheSizeOfTheNextPlacing) {
  Box* content = new Box(50, 1000);
  ScrollingFrame frame(content);
  layOut(&frame, 400, 100);
  frame.AbsoluteMakeVisible(0, 500, 10, 550, false);
  EXPECT_EQ(content->GetY(), -(550 - 100 + 1));
  frame.AbsoluteMakeVisible(0, 500, 10, 550, true);
  EXPECT_EQ(content->GetY(), -(1050 - 100) / 2);

  // The request waits for the content's next size: half of 2000, not of 1000.
  frame.RelativeMakeVisible(0, 0.5f, 0, 0.5f, false);
  EXPECT_EQ(content->GetY(), -475);
  content->Resize(50, 2000);
  layOut(&frame, 400, 100);
  const int half = 1000;
  EXPECT_EQ(frame.GetScroller()->GetVertBar()->GetTabPosition(), half - 100 + 1);
  EXPECT_EQ(content->GetY(), -(half - 100 + 1));
  // Applied once.
  frame.ScrollUp();
  layOut(&frame, 400, 100);
  EXPECT_EQ(content->GetY(), -(half - 100 + 1 - 10));
}

class ScrollingKeys : public InputReplay {};

// The wheel steps through the vertical bar's arrow button, the page keys page
// through its trackers; the frame holds the focus as the window's only focus
// frame.
TEST_F(ScrollingKeys, TheWheelStepsAndThePageKeysPage) {
  Box* content = new Box(50, 2000);
  auto* scroll = new ScrollingFrame(content);
  window()->AddFrame(scroll, 0, 0, 0, 0, 0);
  frame();
  ASSERT_EQ(window()->GetFocus(), scroll);
  const SliderFrame* bar = scroll->GetScroller()->GetVertBar();
  ASSERT_NE(bar, nullptr);
  const int step = (768 + 9) / 10, page = (768 + 1) * 9 / 10;

  frame({press(kMouseWheelDown)});
  frame({release(kMouseWheelDown)});
  for (int i = 0; i < 12; i++) frame();
  EXPECT_EQ(bar->GetTabPosition(), step);
  EXPECT_EQ(content->GetY(), -step);

  tap(kKeyPageDown);
  EXPECT_EQ(bar->GetTabPosition(), step + page);
  tap(kKeyPageUp);
  tap(kKeyPageUp);
  EXPECT_EQ(bar->GetTabPosition(), 0);
}

}  // namespace
