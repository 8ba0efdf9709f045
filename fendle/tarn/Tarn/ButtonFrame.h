// Buttons, in three layers:
//
// - DummyButtonFrame sizes and draws a button around its content in a given
//   state, up or down. Its view gives the padding around the content for each
//   state and draws the button.
// - ButtonFrame turns key events into that state. It goes down while the
//   mouse holds it (a primary click that began on it), while the confirm key
//   is held and it is the primary focus, or while one of its hot keys is held,
//   and comes back up confirmed, or cancelled when the mouse was dragged off
//   it or the focus went away. Dragging the held mouse back onto it presses it
//   again.
// - ButtonWidget is a focus frame around a text button, so that it can take
//   the keyboard focus on its own.
//
// Owners read the outcome once per frame: WasConfirmedThisFrame() stays true
// from the event that confirmed the button until the button's next Think.
#pragma once

#include <string>

#include "Tarn/FocusFrame.h"
#include "Tarn/FrameStyle.h"
#include "Tarn/FrameViews.h"
#include "Tarn/HotKeyTracker.h"
#include "Tarn/Input.h"
#include "Tarn/TarnFrameBase.h"

class PaddedFrame;
struct GuiTextStyle;

class DummyButtonFrame : public SingleParentFrame {
 public:
  // The content goes into a padded frame, whose padding the view sets.
  DummyButtonFrame(TarnFrame* content, const ButtonView* view = gButtonView);

  std::string GetType() const override { return "DummyButtonFrame"; }
  bool IsDown() const { return is_down_; }
  // A change of state moves the padding; the size changes only when the view
  // gives the two states different total paddings.
  void SetIsDown(bool is_down);
  const PaddedFrame* GetPaddedFrame() const { return padded_frame_; }
  TarnFrame* GetContent() const;
  const ButtonView* GetView() const { return view_; }

  void Render() const override;
  void RecomputeSize(int rec_width, int rec_height) override;

 private:
  void ApplyPadding(int rec_width, int rec_height);

  bool is_down_;
  PaddedFrame* padded_frame_;
  const ButtonView* view_;
};

class ButtonFrame : public SingleParentFrame {
 public:
  enum DownType {
    Down = 0,
    UpCancelled = 1,  // comes up without completing a press
    UpConfirmed = 2,  // comes up normally: the press is confirmed
  };

  // A button of the content, drawn by view.
  ButtonFrame(TarnFrame* content, const ButtonView* view = gButtonView);

  std::string GetType() const override { return "ButtonFrame"; }

  // Hot keys press the button whether or not it is in focus.
  ListId AddHotKey(const TarnKey& key);
  // A button that only that key held comes up cancelled.
  void RemoveHotKey(ListId id);
  void SetIsDown(DownType down_type);
  // Whether going down asks the parents to bring the button into view.
  void SetPingOnPress(bool ping_on_press) { ping_on_press_ = ping_on_press; }

  bool IsDown() const;
  // Down, pressed this frame (with and without repeats) and released this
  // frame, as for a key.
  const Input::KeyState& GetButtonState() const { return button_state_; }
  bool WasConfirmedThisFrame() const { return is_confirmed_this_frame_; }
  DummyButtonFrame* GetDummyFrame() const;

  bool OnKeyEvent(const KeyEvent& event, bool gained_focus) override;
  void Think(int dt) override;
  bool IsFocusMagnet(const KeyEvent& event) const override;
  void OnFocusChange() override;

 private:
  // The steps of OnKeyEvent.
  void OnConfirmKey(const KeyEvent& event, bool* pressed, bool* handled);
  void OnPrimaryClick(const KeyEvent& event, bool is_mouse_over, bool* pressed, bool* handled);
  DownType ChooseDownType(bool is_mouse_over, bool was_mouse_held) const;
  // Sets the button state's pressed flags for a press, repeated or not.
  void RecordPress(KeyEvent::Type type);

  bool ping_on_press_;
  bool is_confirm_key_held_;
  HotKeyTracker hot_key_tracker_;
  Input::KeyState button_state_;
  bool is_confirmed_this_frame_;
  bool is_mouse_held_;
};

// A text button that can take the focus: a FocusFrame around
// ButtonFrame(DummyButtonFrame(PaddedFrame(TextFrame(text, style)))).
class ButtonWidget : public FocusFrame {
 public:
  ButtonWidget(const std::string& text, const GuiTextStyle& style = GuiTextStyle(),
               const ButtonView* view = gButtonView);

  std::string GetType() const override { return "ButtonWidget"; }
  ButtonFrame* GetButton() const { return button_; }

 private:
  ButtonFrame* button_;
};
