/*
 * Push buttons. DummyButtonFrame holds the content in a PaddedFrame whose padding the view chooses
 * from the up or down state. ButtonFrame wraps the dummy and turns hot keys, the confirm key and
 * primary mouse clicks into that state: each key event updates the held flags, ChooseDownType
 * picks down, released-confirmed or released-cancelled, and SetIsDown passes the result to the
 * dummy and to button_state_. Think clears the per-frame pressed and confirmed flags, so those
 * flags describe only events since the last Think. ButtonWidget puts a text label in a button
 * inside a focus frame.
 */
#include "Tarn/ButtonFrame.h"

#include "Tarn/GuiTextStyle.h"
#include "Tarn/PaddedFrame.h"
#include "Tarn/System.h"
#include "Tarn/TextFrame.h"

// DummyButtonFrame

DummyButtonFrame::DummyButtonFrame(TarnFrame* content, const ButtonView* view)
    : is_down_(false), padded_frame_(new PaddedFrame(content, 0, 0, 0, 0)), view_(view) {
  SetChild(padded_frame_);
}

TarnFrame* DummyButtonFrame::GetContent() const {
  return padded_frame_->GetChild();
}

void DummyButtonFrame::ApplyPadding(int rec_width, int rec_height) {
  int left, top, right, bottom;
  view_->OnResize(rec_width, rec_height, is_down_, &left, &top, &right, &bottom);
  padded_frame_->SetPadding(left, top, right, bottom);
}

void DummyButtonFrame::SetIsDown(bool is_down) {
  // An unchanged state returns early, so padding work happens only on a real change.
  if (is_down == is_down_) return;
  is_down_ = is_down;
  // A frame waiting for its size asks the view at its size computation.
  if (!IsSizeDirty()) ApplyPadding(cached_rec_width_, cached_rec_height_);
}

void DummyButtonFrame::RecomputeSize(int rec_width, int rec_height) {
  ApplyPadding(rec_width, rec_height);
  // Padding is set first, so the base sizing sees the padding for the current up or down state.
  SingleParentFrame::RecomputeSize(rec_width, rec_height);
}

void DummyButtonFrame::Render() const {
  view_->Render(x_, y_, x_ + width_ - 1, y_ + height_ - 1, is_down_, IsPrimaryFocus(),
                padded_frame_);
}

// ButtonFrame

ButtonFrame::ButtonFrame(TarnFrame* content, const ButtonView* view)
    : ping_on_press_(true),
      is_confirm_key_held_(false),
      is_confirmed_this_frame_(false),
      is_mouse_held_(false) {
  SetChild(new DummyButtonFrame(content, view));
}

DummyButtonFrame* ButtonFrame::GetDummyFrame() const {
  // The constructor makes the child a DummyButtonFrame, and this cast relies on that.
  return static_cast<DummyButtonFrame*>(child_);
}

bool ButtonFrame::IsDown() const {
  return GetDummyFrame()->IsDown();
}

ListId ButtonFrame::AddHotKey(const TarnKey& key) {
  return hot_key_tracker_.AddHotKey(key);
}

void ButtonFrame::RemoveHotKey(ListId id) {
  // A successful removal clears the tracker's held state. The button is then released as cancelled
  // unless the confirm key or the mouse still holds it.
  if (!hot_key_tracker_.RemoveHotKey(id)) return;
  hot_key_tracker_.Clear();
  if (!is_confirm_key_held_ && !is_mouse_held_) SetIsDown(UpCancelled);
}

void ButtonFrame::SetIsDown(DownType down_type) {
  const bool is_down = down_type == Down;
  if (is_down == IsDown()) return;
  GetDummyFrame()->SetIsDown(is_down);
  button_state_.SetIsDown(is_down, true);
  // A press with ping_on_press_ adds a ping over the button's area. Only a release reached as
  // UpConfirmed sets the confirmed flag; a cancelled release does not.
  if (is_down && ping_on_press_) {
    AddPing(new RelativePing(this, 0, 0, 1, 1, false));
  } else if (down_type == UpConfirmed) {
    is_confirmed_this_frame_ = true;
  }
}

namespace {

bool IsFirstPress(KeyEvent::Type type) {
  return type == KeyEvent::Press || type == KeyEvent::DoublePress;
}

bool IsPressType(KeyEvent::Type type) {
  return IsFirstPress(type) || type == KeyEvent::RepeatPress;
}

}  // namespace

void ButtonFrame::OnConfirmKey(const KeyEvent& event, bool* pressed, bool* handled) {
  if (!event.HasKey(kGuiKeyConfirm)) return;
  if (event.GetType() == KeyEvent::Release) {
    is_confirm_key_held_ = false;
    *handled = true;
  } else if (IsFirstPress(event.GetType())) {
    is_confirm_key_held_ = *pressed = *handled = true;
  }
}

void ButtonFrame::OnPrimaryClick(const KeyEvent& event, bool is_mouse_over, bool* pressed,
                                 bool* handled) {
  if (!event.HasKey(kGuiKeyPrimaryClick)) return;
  const KeyEvent::Type type = event.GetType();
  if (type == KeyEvent::Release) {
    // A release counts as handled only if this button held the mouse.
    if (is_mouse_held_) *handled = true;
    is_mouse_held_ = false;
  } else if (IsFirstPress(type) && is_mouse_over) {
    is_mouse_held_ = *pressed = *handled = true;
  } else if (type == KeyEvent::RepeatPress && is_mouse_over && is_mouse_held_) {
    *pressed = *handled = true;
  }
}

// Off the button a held mouse cancels the press; back on it presses again.
ButtonFrame::DownType ButtonFrame::ChooseDownType(bool is_mouse_over, bool was_mouse_held) const {
  // Keyboard holds take precedence over the mouse. Dragging off while the mouse is held gives
  // UpCancelled, and releasing over the button after holding it gives UpConfirmed.
  if (hot_key_tracker_.IsDown() || is_confirm_key_held_) return Down;
  if (is_mouse_over) return is_mouse_held_ ? Down : UpConfirmed;
  return was_mouse_held ? UpCancelled : UpConfirmed;
}

void ButtonFrame::RecordPress(KeyEvent::Type type) {
  switch (type) {
    case KeyEvent::Press:
    case KeyEvent::DoublePress:
      button_state_.is_pressed_frame = button_state_.is_pressed_no_repeat_frame = true;
      break;
    case KeyEvent::RepeatPress:
      button_state_.is_pressed_frame = true;
      break;
    default:
      ASSERT(false);
  }
}

bool ButtonFrame::OnKeyEvent(const KeyEvent& event, bool gained_focus) {
  KeyEvent::Type type;
  bool handled = hot_key_tracker_.OnKeyEvent(event, &type);
  bool pressed = IsPressType(type);
  // The confirm key acts only on the primary focus. was_mouse_held is captured before the click
  // handler clears it on release, which lets ChooseDownType tell a drag-off from a plain release.
  if (IsPrimaryFocus()) OnConfirmKey(event, &pressed, &handled);
  const bool was_mouse_held = is_mouse_held_;
  const bool is_mouse_over = IsPointVisible(input()->GetMouseX(), input()->GetMouseY());
  OnPrimaryClick(event, is_mouse_over, &pressed, &handled);
  SetIsDown(ChooseDownType(is_mouse_over, was_mouse_held));
  if (pressed) RecordPress(event.GetType());
  // The child also sees the event, and the event counts as handled if either the child or this
  // button used it.
  return SingleParentFrame::OnKeyEvent(event, gained_focus) || handled;
}

void ButtonFrame::Think(int dt) {
  button_state_.StartFrame();
  hot_key_tracker_.StartFrame();
  is_confirmed_this_frame_ = false;
}

bool ButtonFrame::IsFocusMagnet(const KeyEvent& event) const {
  return hot_key_tracker_.IsFocusMagnet(event);
}

void ButtonFrame::OnFocusChange() {
  // Losing focus drops every held input and releases the button as cancelled, so the button cannot
  // stay down.
  if (IsInFocus()) return;
  is_confirm_key_held_ = is_mouse_held_ = false;
  hot_key_tracker_.Clear();
  SetIsDown(UpCancelled);
}

// ButtonWidget

ButtonWidget::ButtonWidget(const std::string& text, const GuiTextStyle& style,
                           const ButtonView* view)
    : FocusFrame(nullptr), button_(new ButtonFrame(new TextFrame(text, style), view)) {
  SetChild(button_);
}
