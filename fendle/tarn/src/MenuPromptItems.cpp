/*
 * Menu items that edit a string, an integer or a key binding in place. Each shows its label and
 * current value as text while not being edited. Confirming the selected item replaces that text
 * with a prompt. While the menu is confirmed, a key event either stores or drops the edit and then
 * requests Unconfirm. The menu then reports the confirmation change, and the item shows plain text
 * again. Output pointers are optional and are written only when a value is set.
 */
#include "Tarn/Input.h"
#include "Tarn/MenuItems.h"
#include "Tarn/SizeFrames.h"
#include "Tarn/TextFrame.h"
#include "Tarn/TextPromptFrame.h"

namespace {

// Repeated presses count as presses here, so holding Enter or Escape still stores or drops.
bool IsPressType(KeyEvent::Type type) {
  return type == KeyEvent::Press || type == KeyEvent::RepeatPress || type == KeyEvent::DoublePress;
}

bool IsFirstPress(KeyEvent::Type type) {
  return type == KeyEvent::Press || type == KeyEvent::DoublePress;
}

enum class PromptKey { kNone, kStore, kDrop };

// What a key event means to a prompt item that is editing its value.
PromptKey ReadPromptKey(const KeyEvent& event) {
  // Only the first key of the event is looked at.
  if (!IsPressType(event.GetType()) || event.GetKeys().empty()) return PromptKey::kNone;
  const TarnKey& key = event.GetKeys()[0];
  if (key == kKeyEnter || key == kKeyPadEnter) return PromptKey::kStore;
  if (key == kKeyEscape) return PromptKey::kDrop;
  return PromptKey::kNone;
}

// A prompt of the width its cell is recommended, scrolled within it.
TarnFrame* FitPrompt(BaseTextPromptFrame* prompt) {
  return new MaxWidthFrame(prompt, kSizeRecommended);
}

TextFrame* ValueText(const std::string& value, const MenuView* view) {
  return new TextFrame(value, view->GetTextPromptView()->GetTextStyle());
}

}  // namespace

// StringPromptMenuItem

StringPromptMenuItem::StringPromptMenuItem(const std::string& text,
                                           const std::string& initial_value, int max_length,
                                           std::string* out, const MenuView* view)
    : GuiMenuItem(nullptr, text),
      label_(text),
      value_(initial_value),
      max_length_(max_length),
      out_(out),
      view_(view) {
  ShowValue(false);
}

void StringPromptMenuItem::ShowValue(bool is_editing) {
  TarnFrame* value;
  if (is_editing) {
    // prompt_ is kept so the typed text can be read when it is stored.
    prompt_ = new StringPromptFrame(value_, max_length_, view_->GetTextPromptView());
    value = FitPrompt(prompt_);
  } else {
    prompt_ = nullptr;
    value = ValueText(value_, view_);
  }
  SetDisplayFrame(MakeLabelledItemFrame(label_, value, view_));
}

void StringPromptMenuItem::OnConfirmationChange(bool is_selected, bool is_confirmed,
                                                Action* action) {
  // Only the selected item reacts: confirming shows the prompt and unconfirming shows the text
  // again. After a drop value_ is unchanged, so the old value reappears.
  if (is_selected) ShowValue(is_confirmed);
}

bool StringPromptMenuItem::OnKeyEvent(bool is_selected, bool is_confirmed, const KeyEvent& event,
                                      Action* action) {
  // Events are ignored unless this item is the one being edited.
  if (!is_selected || !is_confirmed || prompt_ == nullptr) return false;
  switch (ReadPromptKey(event)) {
    case PromptKey::kStore:
      value_ = prompt_->GetText();
      if (out_ != nullptr) *out_ = value_;
      break;
    case PromptKey::kDrop:
      break;
    case PromptKey::kNone:
      return false;
  }
  *action = Unconfirm;
  return true;
}

// IntegerPromptMenuItem

IntegerPromptMenuItem::IntegerPromptMenuItem(const std::string& text, int initial_value, int min,
                                             int max, int* out, const MenuView* view)
    : GuiMenuItem(nullptr, text),
      label_(text),
      value_(initial_value),
      min_(min),
      max_(max),
      out_(out),
      view_(view) {
  ShowValue(false);
}

void IntegerPromptMenuItem::ShowValue(bool is_editing) {
  TarnFrame* value;
  if (is_editing) {
    auto* prompt = new IntegerPromptFrame(value_, min_, max_, view_->GetTextPromptView());
    // The cursor goes to the end of the number when the prompt gains focus.
    prompt->SetFocusGainMode(BaseTextPromptFrame::kCursorToEnd);
    prompt_ = prompt;
    value = FitPrompt(prompt_);
  } else {
    prompt_ = nullptr;
    value = ValueText(Format("%d", value_), view_);
  }
  SetDisplayFrame(MakeLabelledItemFrame(label_, value, view_));
}

void IntegerPromptMenuItem::OnConfirmationChange(bool is_selected, bool is_confirmed,
                                                 Action* action) {
  if (is_selected) ShowValue(is_confirmed);
}

bool IntegerPromptMenuItem::OnKeyEvent(bool is_selected, bool is_confirmed, const KeyEvent& event,
                                       Action* action) {
  if (!is_selected || !is_confirmed || prompt_ == nullptr) return false;
  switch (ReadPromptKey(event)) {
    case PromptKey::kStore:
      // This cast holds because ShowValue only ever sets prompt_ from an IntegerPromptFrame.
      value_ = static_cast<IntegerPromptFrame*>(prompt_)->GetValue();
      if (out_ != nullptr) *out_ = value_;
      break;
    case PromptKey::kDrop:
      break;
    case PromptKey::kNone:
      return false;
  }
  *action = Unconfirm;
  return true;
}

// KeyPromptMenuItem

KeyPromptMenuItem::KeyPromptMenuItem(const std::string& text, const TarnKey& initial,
                                     const TarnKey& cancel_key, const TarnKey& clear_key,
                                     TarnKey* out, const MenuView* view)
    : GuiMenuItem(nullptr, text),
      label_(text),
      key_(initial),
      cancel_key_(cancel_key),
      clear_key_(clear_key),
      out_(out),
      view_(view) {
  if (out_ != nullptr) *out_ = key_;
  ShowKey(false);
}

void KeyPromptMenuItem::ShowKey(bool is_waiting) {
  TarnFrame* value;
  if (is_waiting) {
    // An empty prompt is shown while the item waits for a key.
    value = new DummyTextPromptFrame("", view_->GetTextPromptView());
  } else {
    value = ValueText(key_.GetName(), view_);
  }
  SetDisplayFrame(MakeLabelledItemFrame(label_, value, view_));
}

void KeyPromptMenuItem::SetKey(const TarnKey& key) {
  key_ = key;
  if (out_ != nullptr) *out_ = key_;
}

void KeyPromptMenuItem::OnConfirmationChange(bool is_selected, bool is_confirmed, Action* action) {
  if (is_selected) ShowKey(is_confirmed);
}

bool KeyPromptMenuItem::OnKeyEvent(bool is_selected, bool is_confirmed, const KeyEvent& event,
                                   Action* action) {
  // Only a first press counts, so a held or repeated key is not bound.
  if (!is_selected || !is_confirmed || !IsFirstPress(event.GetType())) return false;
  // The cancel key is checked before the clear key and the clear key before any binding. An event
  // holding the cancel key therefore never binds, and neither key can be bound this way.
  if (event.HasKey(cancel_key_)) {
    // The binding stays as it was.
  } else if (event.HasKey(clear_key_)) {
    SetKey(kNoKey);
  } else if (!event.GetKeys().empty() && IsValidKey(event.GetKeys()[0])) {
    SetKey(event.GetKeys()[0]);
  } else {
    // A key that IsValidKey rejects leaves the item waiting and the event unhandled.
    return false;
  }
  *action = Unconfirm;
  return true;
}
