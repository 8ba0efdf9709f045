// Pings that scroll, resolved by the window's own frame pass: a frame inside
// the content of a scrolling frame, and the cursor of a prompt in its
// exact-width frame. These run the window as the program does, which under a
// display without a window manager takes the keyboard focus from the window;
// the tests that need the focus are in other programs.
#include <gtest/gtest.h>

#include <string>

#include "Tarn/PaddedFrame.h"
#include "Tarn/ScrollingFrame.h"
#include "Tarn/SizeFrames.h"
#include "Tarn/TextPromptFrame.h"
#include "support/InputReplay.h"

namespace {

using namespace replay_test;

const testing::Environment* const gEnvironment =
    testing::AddGlobalTestEnvironment(new GuiEnvironment);

class Box : public TarnFrame {
 public:
  Box(int width, int height) {
    width_ = width;
    height_ = height;
  }
  void RecomputeSize(int rec_width, int rec_height) override {}
  void Render() const override {}
};

// A 10 x 20 target 1000 pixels down in a view as high as the window.
TEST(ScrollPings, APingFromTheContentScrollsItIntoView) {
  Box* target = new Box(10, 20);
  auto* frame = new ScrollingFrame(new PaddedFrame(target, 30, 1000, 0, 400));
  window()->AddFrame(frame, 0, 0, 0, 0, 0);
  window()->Think(16);
  ASSERT_EQ(frame->GetScroller()->GetVisibleHeight(), 768);
  EXPECT_EQ(target->GetY(), 1000);

  target->AddPing(new TarnFrame::RelativePing(target, 0, 0, 1, 1, false));
  window()->Think(16);
  EXPECT_EQ(frame->GetScroller()->GetVertBar()->GetTabPosition(), 1019 - 768 + 1);
  EXPECT_EQ(target->GetY(), 768 - 20);
  EXPECT_EQ(target->GetX(), 30);

  // Centred: the target's middle at the view's.
  target->AddPing(new TarnFrame::RelativePing(target, 0, 0, 1, 1, true));
  window()->Think(16);
  EXPECT_EQ(frame->GetScroller()->GetVertBar()->GetTabPosition(), (1000 + 1019 - 768) / 2);
  window()->ClearFrames();
}

// The cursor at either end of a text longer than the prompt's box brings that
// end into view; at the end, the room for the cursor after the text too.
TEST(ScrollPings, TheCursorOfAPromptIsKeptInView) {
  std::string text;
  for (int i = 0; i < 40; i++) text += "word ";
  auto* widget = new StringPromptWidget(text, 300, 0.25f);  // 256 pixels
  window()->AddFrame(widget, 0, 0, 0, 0, 0);
  window()->Think(16);
  StringPromptFrame* prompt = widget->GetPromptFrame();
  const TarnFrame* box = widget->GetWidthFrame();
  ASSERT_EQ(box->GetWidth(), 256);
  ASSERT_GT(prompt->GetWidth(), 1000);
  EXPECT_EQ(prompt->GetX(), box->GetX());

  prompt->SetCursorPos(prompt->GetDummyFrame()->GetLength(), true);
  prompt->PingSelection();
  window()->Think(16);
  EXPECT_EQ(prompt->GetX() + prompt->GetWidth(), box->GetX() + box->GetWidth());

  prompt->SetCursorPos(0, true);
  prompt->PingSelection();
  window()->Think(16);
  EXPECT_EQ(prompt->GetX(), box->GetX());
  window()->ClearFrames();
}

}  // namespace
