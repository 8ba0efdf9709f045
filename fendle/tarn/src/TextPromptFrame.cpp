// Editing a text prompt: words, the editing keys, the cursor keys with shift
// and control, and selection with the mouse.
#include "Tarn/TextPromptFrame.h"

#include <algorithm>

#include "Tarn/Input.h"
#include "Tarn/System.h"

namespace {

bool IsKeyDown(const TarnKey& key) {
  return input()->IsKeyDown(key);
}

// Only the first key of an event is acted on; an event with no keys gives kNoKey.
TarnKey FirstKey(const KeyEvent& event) {
  return event.GetKeys().empty() ? kNoKey : event.GetKeys()[0];
}

}  // namespace

// CharacterPing

BaseTextPromptFrame::CharacterPing::CharacterPing(BaseTextPromptFrame* prompt, int boundary)
    : Ping(prompt, false), boundary_(boundary) {}

// Spans from the character before the boundary to the character after it, widened to the cursor.
// For b=0 and b=length the edge character is used for both sides; an empty text gives index -1,
// whose width is 0.
void BaseTextPromptFrame::CharacterPing::GetCoords(int* x1, int* y1, int* x2, int* y2) const {
  const auto* prompt = static_cast<const BaseTextPromptFrame*>(GetFrame());
  const DummyTextPromptFrame* dummy = prompt->GetDummyFrame();
  const int length = dummy->GetLength();
  const int b = std::clamp(boundary_, 0, length);
  int char_x1, char_x2, cursor_x1, cursor_x2;
  dummy->GetCharacterExtents(std::max(b - 1, 0), &char_x1, &char_x2);
  dummy->GetCursorExtents(b, &cursor_x1, &cursor_x2);
  *x1 = std::min(char_x1, cursor_x1);
  dummy->GetCharacterExtents(std::min(b, length - 1), &char_x1, &char_x2);
  *x2 = std::max(char_x2, cursor_x2);
  *y1 = 0;
  *y2 = prompt->GetHeight() - 1;
}

// BaseTextPromptFrame

BaseTextPromptFrame::BaseTextPromptFrame(const std::string& text, const TextPromptView* view) {
  // The prompt's frames nest as this frame, then the dummy, then the TextFrame.
  SetChild(new DummyTextPromptFrame(text, view));
}

DummyTextPromptFrame* BaseTextPromptFrame::GetDummyFrame() const {
  return static_cast<DummyTextPromptFrame*>(child_);
}

const std::string& BaseTextPromptFrame::GetText() const {
  return GetDummyFrame()->GetText();
}

int BaseTextPromptFrame::GetCursorPos() const {
  return GetDummyFrame()->GetCursorPos();
}

// The dummy leaves the cursor at the end, and the anchor goes there too, so no selection remains.
void BaseTextPromptFrame::SetText(const std::string& text) {
  DummyTextPromptFrame* dummy = GetDummyFrame();
  dummy->SetText(text);
  dummy->SetSelection(0, 0);
  selection_anchor_ = dummy->GetCursorPos();
}

// With move_anchor false the anchor stays, so a later SetSelection(anchor, cursor) extends a
// selection.
void BaseTextPromptFrame::SetCursorPos(int pos, bool move_anchor) {
  DummyTextPromptFrame* dummy = GetDummyFrame();
  dummy->SetCursorPos(pos);
  if (move_anchor) selection_anchor_ = dummy->GetCursorPos();
}

// A word starts at a character that is not a space, after one that is.
int BaseTextPromptFrame::GetPrevWordBoundary(int pos) const {
  // pos is clamped to length-1, so from the end it searches from the last character. For "ab cd"
  // and pos 4, p drops to 3, where a space precedes 'c'.
  const std::string& text = GetText();
  const int length = (int)text.size();
  int p = std::max(std::min(pos, length - 1), 0);
  while (p > 0 && !(text[p - 1] == ' ' && text[p] != ' ')) p--;
  return p;
}

// The end of the text is a boundary too, so that the cursor can jump past a
// last word of one character.
int BaseTextPromptFrame::GetNextWordBoundary(int pos) const {
  // For "ab cd" and pos 1, p walks 1, 2, 3 and stops at 'c' after the space. pos 0 returns 0 at
  // once.
  const std::string& text = GetText();
  const int length = (int)text.size();
  int p = std::max(std::min(pos, length), 0);
  if (p == 0) return 0;
  while (p < length && !(text[p - 1] == ' ' && text[p] != ' ')) p++;
  return p;
}

// SetText moves the cursor to the end, so the cursor is put back after the new character.
void BaseTextPromptFrame::InsertCharacter(char ch) {
  const int cursor = GetCursorPos();
  std::string text = GetText();
  text.insert(text.begin() + cursor, ch);
  SetText(text);
  SetCursorPos(cursor + 1, true);
}

void BaseTextPromptFrame::DeleteCharacter(bool forward) {
  // Backspace removes the character before the cursor; delete removes the one at it.
  const int k = forward ? GetCursorPos() : GetCursorPos() - 1;
  std::string text = GetText();
  if (k < 0 || k >= (int)text.size()) return;
  text.erase(k, 1);
  SetText(text);
  SetCursorPos(k, true);
}

// Deleting also ends any mouse drag, so a held button does not extend a selection from stale
// positions.
void BaseTextPromptFrame::DeleteSelection() {
  const DummyTextPromptFrame* dummy = GetDummyFrame();
  const int start = dummy->GetSelectionStart(), end = dummy->GetSelectionEnd();
  std::string text = GetText();
  text.erase(start, end - start);
  SetText(text);
  SetCursorPos(start, true);
  is_mouse_selecting_ = false;
}

// The anchor is pinged only while a selection exists; the cursor always is.
void BaseTextPromptFrame::PingSelection() {
  const DummyTextPromptFrame* dummy = GetDummyFrame();
  if (dummy->HasSelection()) AddPing(new CharacterPing(this, selection_anchor_));
  AddPing(new CharacterPing(this, dummy->GetCursorPos()));
}

// In the cursor modes the anchor follows the cursor, so the selection becomes empty. kSelectAll
// anchors at 0 with the cursor at the end.
void BaseTextPromptFrame::OnFocusChange() {
  if (!IsInFocus()) return;
  DummyTextPromptFrame* dummy = GetDummyFrame();
  switch (focus_gain_mode_) {
    case kCursorToStart:
    case kCursorToEnd:
      SetCursorPos(focus_gain_mode_ == kCursorToStart ? 0 : dummy->GetLength(), true);
      dummy->SetSelection(selection_anchor_, dummy->GetCursorPos());
      PingSelection();
      break;
    case kSelectAll:
      selection_anchor_ = 0;
      SetCursorPos(dummy->GetLength(), false);
      dummy->SetSelection(0, dummy->GetLength());
      break;
  }
}

// Key events

bool BaseTextPromptFrame::OnKeyEvent(const KeyEvent& event, bool gained_focus) {
  // Mouse handling comes first and consumes the event when it reports it handled. Then the delete,
  // character and cursor handlers are tried in order, and only a handled key pings the selection.
  if (OnMouse(event)) return true;
  if (event.GetType() == KeyEvent::Nothing || event.GetType() == KeyEvent::Release) return false;
  const TarnKey key = FirstKey(event);
  if (!OnDeleteKey(key) && !OnCharacterKey(key) && !OnCursorKey(key)) return false;
  PingSelection();
  return true;
}

// A press starts a selection at the boundary under the mouse, which follows
// the mouse while the button is held, within the visible part of the text;
// the button's repeats at an edge widen that by a character each, so that the
// text scrolls. A double click selects the word under the mouse and is not
// reported as handled.
bool BaseTextPromptFrame::OnMouse(const KeyEvent& event) {
  // Once the button is up, dragging ends.
  if (!IsKeyDown(kGuiKeyPrimaryClick)) {
    is_mouse_selecting_ = false;
    return false;
  }
  DummyTextPromptFrame* dummy = GetDummyFrame();
  const bool is_click = event.HasKey(kGuiKeyPrimaryClick);
  const KeyEvent::Type type = event.GetType();
  const bool inside = IsPointVisibleInFocusFrame(input()->GetMouseX(), input()->GetMouseY());
  const int mx = input()->GetMouseX() - x_;
  // For "ab cd", a double click on 'a' gives c=0. The anchor becomes 0 and the end
  // GetNextWordBoundary(1)=3, selecting "ab " with its space. A click on 'c' (c=3) selects "cd".
  if (inside && is_click && type == KeyEvent::DoublePress) {
    const int c = dummy->PixelToCharacterPosition(mx);
    selection_anchor_ = GetPrevWordBoundary(c);
    const int end = GetNextWordBoundary(c + 1);
    SetCursorPos(end, false);
    dummy->SetSelection(selection_anchor_, end);
  } else if (inside && is_click && type == KeyEvent::Press) {
    is_mouse_selecting_ = true;
    selection_anchor_ = dummy->PixelToBoundaryPosition(mx);
  }
  if (!is_mouse_selecting_) return false;

  // lo and hi are the boundaries at the visible clip edges, so a drag cannot move the cursor
  // outside what is shown.
  int lo = dummy->PixelToBoundaryPosition(clip_x1_ - x_);
  int hi = dummy->PixelToBoundaryPosition(clip_x2_ - x_);
  // Pressing the button widens the range by one boundary on each side, so the cursor can step just
  // past a clipped edge.
  if (is_click && event.IsPress()) {
    lo = std::max(lo - 1, 0);
    hi = std::min(hi + 1, dummy->GetLength());
  }
  const int p = std::max(lo, std::min(hi, dummy->PixelToBoundaryPosition(mx)));
  SetCursorPos(p, false);
  dummy->SetSelection(selection_anchor_, p);
  // Mouse motion during a drag updates the selection but is not reported handled.
  if (!is_click) return false;
  PingSelection();
  return true;
}

bool BaseTextPromptFrame::OnDeleteKey(const TarnKey& key) {
  // A selection takes precedence over a single character. Otherwise a backspace at 0 or a delete
  // at the end deletes nothing. The key still counts as handled, and ReformText runs either way.
  const bool forward = key == kKeyDelete;
  if (!forward && key != kKeyBackspace) return false;
  const DummyTextPromptFrame* dummy = GetDummyFrame();
  if (dummy->HasSelection()) {
    DeleteSelection();
  } else if (forward ? dummy->GetCursorPos() < dummy->GetLength() : dummy->GetCursorPos() > 0) {
    DeleteCharacter(forward);
  }
  ReformText();
  return true;
}

bool BaseTextPromptFrame::OnCharacterKey(const TarnKey& key) {
  // The first check asks only whether the character is acceptable at all. If it is acceptable but
  // not at the cursor, the key is consumed with no insertion.
  const char ch = input()->GetAsciiValue(key);
  if (ch == 0 || !CanInsertCharacter(ch, true)) return false;
  if (GetDummyFrame()->HasSelection()) {
    ReplaceSelection(ch);
  } else if (CanInsertCharacter(ch, false)) {
    InsertCharacter(ch);
    ReformText();
  }
  return true;
}

// State is saved before deleting, so a character that the shortened text rejects can be undone.
// The dummy's SetText clears the selection and moves the cursor to the end, which is why the
// selection, anchor and cursor are restored after it.
void BaseTextPromptFrame::ReplaceSelection(char ch) {
  DummyTextPromptFrame* dummy = GetDummyFrame();
  const std::string text = dummy->GetText();
  const int cursor = dummy->GetCursorPos(), anchor = selection_anchor_;
  const int start = dummy->GetSelectionStart(), end = dummy->GetSelectionEnd();
  DeleteSelection();
  if (CanInsertCharacter(ch, false)) {
    InsertCharacter(ch);
    ReformText();
    return;
  }
  dummy->SetText(text);
  dummy->SetSelection(start, end);
  selection_anchor_ = anchor;
  SetCursorPos(cursor, false);
}

// Holding the keys of both directions moves nowhere: each direction is
// blocked while a key of the other is down. The key pad's cursor keys count
// only while num lock is off, when they are cursor keys.
bool BaseTextPromptFrame::OnCursorKey(const TarnKey& key) {
  DummyTextPromptFrame* dummy = GetDummyFrame();
  const bool pad_moves = !input()->IsNumLockSet();
  const int length = dummy->GetLength();
  int k = dummy->GetCursorPos();
  const bool can_go_back = k >= 1 && !IsKeyDown(kKeyRight) && !IsKeyDown(kKeyEnd) &&
                           !(pad_moves && (IsKeyDown(kKeyPad6) || IsKeyDown(kKeyPad1)));
  const bool can_go_forward = k < length && !IsKeyDown(kKeyLeft) && !IsKeyDown(kKeyHome) &&
                              !(pad_moves && (IsKeyDown(kKeyPad4) || IsKeyDown(kKeyPad7)));
  // Control turns single steps into word jumps.
  const bool by_word = input()->IsKeyDownFrame(kKeyEitherControl);
  if (key == kKeyLeft || (pad_moves && key == kKeyPad4)) {
    // Searching from k-1 makes a cursor already at a word's start go to the previous word. For "ab
    // cd" with k=3, GetPrevWordBoundary(2) walks to 0.
    if (can_go_back) k = by_word ? GetPrevWordBoundary(k - 1) : k - 1;
  } else if (key == kKeyHome || (pad_moves && key == kKeyPad7)) {
    if (can_go_back) k = 0;
  } else if (key == kKeyRight || (pad_moves && key == kKeyPad6)) {
    if (can_go_forward) k = by_word ? GetNextWordBoundary(k + 1) : k + 1;
  } else if (key == kKeyEnd || (pad_moves && key == kKeyPad1)) {
    if (can_go_forward) k = length;
  } else {
    return false;
  }
  // With shift held the anchor stays, so the move extends the selection; otherwise the selection
  // collapses at k.
  SetCursorPos(k, !IsKeyDown(kKeyEitherShift));
  is_mouse_selecting_ = false;
  dummy->SetSelection(selection_anchor_, k);
  return true;
}
