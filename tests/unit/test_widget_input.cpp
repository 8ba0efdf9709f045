// Widgets driven by raw input events, replayed by the window's input manager
// as the platform would deliver them: buttons under the mouse, the confirm
// key and hot keys, and sliders paged and dragged with the mouse.
#include <gtest/gtest.h>

#include <vector>

#include "Tarn/Input.h"
#include "Tarn/TableauFrame.h"
#include "test_widget_support.h"

namespace {

using namespace widget_test;

const testing::Environment* const gEnvironment =
    testing::AddGlobalTestEnvironment(new WidgetEnvironment);

class WidgetInput : public replay_test::InputReplay {};

// A 40 x 20 button, 43 x 23 with its padding, in a focus frame at (0, 0).
ButtonFrame* addButton() {
  ButtonFrame* button = new ButtonFrame(new Box(40, 20), gShiftingButtons);
  window()->AddFrame(new FocusFrame(button), 0, 0, 0, 0, 0);
  return button;
}

TEST_F(WidgetInput, AButtonConfirmsWhenTheMouseIsReleasedOverIt) {
  ButtonFrame* button = addButton();
  frame({moveTo(20, 10)});

  frame({press(kMouseLButton)});
  EXPECT_TRUE(button->IsDown());
  EXPECT_TRUE(button->GetButtonState().is_pressed_no_repeat_frame);
  frame();
  EXPECT_TRUE(button->IsDown());
  EXPECT_FALSE(button->GetButtonState().is_pressed_frame);

  // The release is followed by ticks in the same frame; the flag holds until
  // the button's next Think.
  frame({release(kMouseLButton)});
  EXPECT_FALSE(button->IsDown());
  EXPECT_TRUE(button->WasConfirmedThisFrame());
  EXPECT_TRUE(button->GetButtonState().is_released_frame);
  frame();
  EXPECT_FALSE(button->WasConfirmedThisFrame());
}

TEST_F(WidgetInput, DraggingOffAHeldButtonRaisesItAndBackOnPressesItAgain) {
  ButtonFrame* button = addButton();
  frame({moveTo(20, 10)});
  frame({press(kMouseLButton)});
  ASSERT_TRUE(button->IsDown());

  frame({moveTo(100, 100)});
  EXPECT_FALSE(button->IsDown());
  EXPECT_FALSE(button->WasConfirmedThisFrame());

  frame({moveTo(30, 15)});
  EXPECT_TRUE(button->IsDown());
  EXPECT_TRUE(button->GetButtonState().is_pressed_frame);

  frame({moveTo(100, 15)});
  frame({release(kMouseLButton)});
  EXPECT_FALSE(button->IsDown());
  EXPECT_FALSE(button->WasConfirmedThisFrame());

  // A click that begins off the button does not press it when it arrives.
  frame({press(kMouseLButton)});
  frame({moveTo(20, 10)});
  EXPECT_FALSE(button->IsDown());
  frame({release(kMouseLButton)});
  EXPECT_FALSE(button->WasConfirmedThisFrame());
}

TEST_F(WidgetInput, TheConfirmKeyPressesThePrimaryFocusAndLosingTheFocusCancels) {
  ButtonWidget* okay = new ButtonWidget("Okay", textStyle(), gShiftingButtons);
  ButtonWidget* cancel = new ButtonWidget("Cancel", textStyle(), gShiftingButtons);
  window()->AddFrame(okay, 0, 0, 0, 0, 0);
  window()->AddFrame(cancel, 0.5f, 0, 0, 0, 0);
  frame({moveTo(1000, 700)});
  ASSERT_EQ(window()->GetFocus(), okay);

  frame({press(kKeyEnter)});
  EXPECT_TRUE(okay->GetButton()->IsDown());
  frame({release(kKeyEnter)});
  EXPECT_TRUE(okay->GetButton()->WasConfirmedThisFrame());

  frame({press(kKeyEnter)});
  ASSERT_TRUE(okay->GetButton()->IsDown());
  frame({press(kKeyTab), release(kKeyTab)});  // the focus moves on
  EXPECT_EQ(window()->GetFocus(), cancel);
  EXPECT_FALSE(okay->GetButton()->IsDown());
  frame({release(kKeyEnter)});
  EXPECT_FALSE(okay->GetButton()->WasConfirmedThisFrame());
  EXPECT_FALSE(cancel->GetButton()->IsDown());
  EXPECT_FALSE(cancel->GetButton()->WasConfirmedThisFrame());
}

TEST_F(WidgetInput, AButtonStaysDownWhileAnyOfItsHotKeysIsHeld) {
  ButtonFrame* button = addButton();
  button->AddHotKey(TarnKey('a'));
  button->AddHotKey(TarnKey('b'));
  frame({moveTo(1000, 700)});

  frame({press(TarnKey('a'))});
  frame({press(TarnKey('b'))});
  frame({release(TarnKey('a'))});
  EXPECT_TRUE(button->IsDown());
  frame({release(TarnKey('b'))});
  EXPECT_FALSE(button->IsDown());
  EXPECT_TRUE(button->WasConfirmedThisFrame());

  // A hot key draws the focus to its button.
  ButtonFrame* other = new ButtonFrame(new Box(40, 20), gShiftingButtons);
  FocusFrame* other_focus = new FocusFrame(other);
  window()->AddFrame(other_focus, 0.5f, 0.5f, 0, 0, 0);
  other_focus->DemandFocus();
  frame({press(TarnKey('b'))});
  EXPECT_EQ(window()->GetFocus(), button->GetFocusFrame());
  EXPECT_TRUE(button->IsDown());
  frame({release(TarnKey('b'))});
  EXPECT_TRUE(button->WasConfirmedThisFrame());
}

TEST_F(WidgetInput, AnyKeyIgnoresModifiersMouseMotionAndGuiKeys) {
  ButtonFrame* button = addButton();
  button->AddHotKey(kAnyKey);
  frame({moveTo(500, 500)});

  frame({press(kKeyLeftShift)});
  EXPECT_FALSE(button->IsDown());
  frame({moveTo(600, 550)});
  EXPECT_TRUE(input()->IsKeyDown(kMouseRight));
  EXPECT_FALSE(button->IsDown());
  frame({release(kKeyLeftShift)});
  EXPECT_FALSE(button->WasConfirmedThisFrame());

  frame({press(TarnKey('x'))});
  EXPECT_TRUE(button->IsDown());
  frame({release(TarnKey('x'))});
  EXPECT_FALSE(button->IsDown());
  EXPECT_TRUE(button->WasConfirmedThisFrame());
}

// A horizontal slider 121 pixels long at (0, 0): 10-pixel buttons and a track
// of 101 pixels from x = 10, for a tab of 10 of 100.
SliderFrame* addSlider() {
  SliderFrame* slider = new SliderFrame(SliderFrame::Horizontal, 10, 100, 0, gThinSliders);
  const int pad_right = window()->GetWidth() - 121;
  window()->AddFrame(new FocusFrame(new PaddedFrame(slider, 0, 0, pad_right, 0)), 0, 0, 0, 0, 0);
  return slider;
}

TEST_F(WidgetInput, HoldingTheMouseOnTheTrackPagesUntilTheTabIsUnderIt) {
  SliderFrame* slider = addSlider();
  frame({moveTo(80, 5)});  // track pixel 70
  ASSERT_EQ(slider->GetSlider()->GetTrackLength(), 101);

  std::vector<int> positions;
  frame({press(kMouseLButton)});
  EXPECT_EQ(slider->GetMouseMode(), SliderFrame::kMousePaging);
  positions.push_back(slider->GetTabPosition());
  for (int ms = 0; ms < 2000; ms += kFrameMs) {
    frame();
    if (slider->GetTabPosition() != positions.back()) positions.push_back(slider->GetTabPosition());
  }
  // Pages of 9; the tab at 63 covers track pixels 63 to 72.
  EXPECT_EQ(positions, (std::vector<int>{9, 18, 27, 36, 45, 54, 63}));
  frame({release(kMouseLButton)});
  EXPECT_EQ(slider->GetMouseMode(), SliderFrame::kMouseNone);
}

TEST_F(WidgetInput, DraggingTheTabMovesItWithTheMouse) {
  SliderFrame* slider = addSlider();
  frame({moveTo(15, 5)});  // track pixel 5, inside the tab at 0 .. 9
  frame({press(kMouseLButton)});
  EXPECT_EQ(slider->GetMouseMode(), SliderFrame::kMouseDragging);
  EXPECT_EQ(slider->GetTabPosition(), 0);

  frame({moveTo(45, 40)});  // 30 pixels on; off the slider, still dragging
  EXPECT_EQ(slider->GetTabPosition(), 30);
  frame({moveTo(300, 5)});
  EXPECT_EQ(slider->GetTabPosition(), 90);
  frame({moveTo(15, 5)});  // back where the drag began
  EXPECT_EQ(slider->GetTabPosition(), 0);
  frame({moveTo(60, 5)});
  EXPECT_EQ(slider->GetTabPosition(), 45);

  frame({release(kMouseLButton)});
  EXPECT_EQ(slider->GetMouseMode(), SliderFrame::kMouseNone);
  frame({moveTo(100, 5)});
  EXPECT_EQ(slider->GetTabPosition(), 45);
}

TEST_F(WidgetInput, HoldingAnArrowButtonStepsWithTheRepeats) {
  SliderFrame* slider = addSlider();
  frame({moveTo(115, 5)});  // the forward button
  frame({press(kMouseLButton)});
  frame();
  EXPECT_EQ(slider->GetTabPosition(), 1);
  for (int ms = 0; ms < 900; ms += kFrameMs) frame();
  frame({release(kMouseLButton)});
  frame();
  // The press and its repeats at about 500, 560, ..., 920 ms.
  EXPECT_EQ(slider->GetTabPosition(), 9);
}

}  // namespace
