// The look of a text prompt: the geometry of its characters and boundaries,
// and the state that its view draws.
#include <algorithm>

#include "Tarn/Font.h"
#include "Tarn/TextFrame.h"
#include "Tarn/TextPromptFrame.h"

// The prompt's text lives in a TextFrame child built with the view's text style. GetTextFrame
// relies on that child being the only one ever set.
DummyTextPromptFrame::DummyTextPromptFrame(const std::string& text, const TextPromptView* view)
    : view_(view) {
  SetChild(new TextFrame(text, view->GetTextStyle()));
}

TextFrame* DummyTextPromptFrame::GetTextFrame() const {
  return static_cast<TextFrame*>(child_);
}

const std::string& DummyTextPromptFrame::GetText() const {
  return GetTextFrame()->GetText();
}

// Replacing the text puts the cursor after the last character and empties the selection.
void DummyTextPromptFrame::SetText(const std::string& text) {
  if (text == GetText()) return;
  GetTextFrame()->SetText(text);
  SetCursorPos(GetLength());
  selection_start_ = selection_end_ = 0;
}

void DummyTextPromptFrame::SetCursorPos(int pos) {
  // The cursor is a boundary, so it ranges over 0..length inclusive. Any move restarts
  // cursor_timer_, which the view is given when drawing.
  cursor_pos_ = std::max(std::min(pos, GetLength()), 0);
  cursor_timer_ = 0;
}

void DummyTextPromptFrame::SetSelection(int a, int b) {
  const int length = GetLength();
  // The endpoints may come in either order; they are stored so that start <= end, both within
  // 0..length.
  selection_start_ = std::clamp(std::min(a, b), 0, length);
  selection_end_ = std::clamp(std::max(a, b), 0, length);
}

// Character geometry

int DummyTextPromptFrame::CharWidth(int i) const {
  const TextRenderer* renderer = GetTextFrame()->GetRenderer();
  const int length = GetLength();
  // Before the first RecomputeSize there is no renderer, so every width is 0. The first/last flags
  // let the renderer size the text's edge characters differently.
  if (renderer == nullptr || i < 0 || i >= length) return 0;
  return renderer->GetCharWidth(GetText()[i], i == 0, i == length - 1);
}

int DummyTextPromptFrame::BoundaryOffset(int pos) const {
  int offset = 0;
  // Sums the widths of the characters before pos, so each call costs O(pos).
  for (int i = 0; i < pos; i++) offset += CharWidth(i);
  return offset;
}

void DummyTextPromptFrame::GetCharacterExtents(int pos, int* x1, int* x2) const {
  *x1 = left_padding_ + BoundaryOffset(pos);
  *x2 = *x1 + CharWidth(pos) - 1;
}

// The cursor is as wide as the padding that the view keeps around the text.
void DummyTextPromptFrame::GetCursorExtents(int pos, int* x1, int* x2) const {
  *x1 = BoundaryOffset(pos);
  *x2 = *x1 + left_padding_ + right_padding_ - 1;
}

// Subtracts character widths until the pixel is used up. With widths 5,6,7, left padding 2 and
// x=10: c=10-2-5=3, then 3-6=-3, so character 1. Pixels left of the text give 0; pixels past it
// give the last character.
int DummyTextPromptFrame::PixelToCharacterPosition(int x) const {
  const int length = GetLength();
  if (length == 0) return 0;
  int c = x - left_padding_ - CharWidth(0);
  if (c <= 0 || length == 1) return 0;
  for (int i = 1; i <= length - 2; i++) {
    c -= CharWidth(i);
    if (c <= 0) return i;
  }
  return length - 1;
}

// Walks from the middle of one character to the middle of the next: a pixel
// belongs to the boundary between the two halves it falls between.
int DummyTextPromptFrame::PixelToBoundaryPosition(int x) const {
  const int length = GetLength();
  if (length == 0) return 0;
  // Widths 5,6, left padding 2, x=8: c=8-2-2=4, then 4-((5+1)/2+6/2)=-2, giving boundary 1.
  // (w+1)/2 plus w/2 adds up to w, so no pixel is lost to rounding.
  int c = x - left_padding_ - CharWidth(0) / 2;
  if (c <= 0) return 0;
  for (int i = 0; i <= length - 2; i++) {
    c -= (CharWidth(i) + 1) / 2 + CharWidth(i + 1) / 2;
    if (c <= 0) return i + 1;
  }
  return length;
}

// Frame protocol

void DummyTextPromptFrame::RecomputeSize(int rec_width, int rec_height) {
  // The text frame is sized first so that the view's OnResize can base the paddings on it. The
  // paddings are kept for the geometry helpers and SetPosition; the bottom one only counts toward
  // height.
  TextFrame* text_frame = GetTextFrame();
  text_frame->UpdateSize(rec_width, rec_height);
  int bottom_padding;
  view_->OnResize(rec_width, rec_height, text_frame, &left_padding_, &top_padding_, &right_padding_,
                  &bottom_padding);
  width_ = text_frame->GetWidth() + left_padding_ + right_padding_;
  height_ = text_frame->GetHeight() + top_padding_ + bottom_padding;
}

void DummyTextPromptFrame::SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1,
                                       int clip_x2, int clip_y2) {
  // The text is placed inside the paddings the view chose.
  GetTextFrame()->SetPosition(screen_x + left_padding_, screen_y + top_padding_, clip_x1, clip_y1,
                              clip_x2, clip_y2);
  TarnFrame::SetPosition(screen_x, screen_y, clip_x1, clip_y1, clip_x2, clip_y2);
}

void DummyTextPromptFrame::Render() const {
  // The view gets the blink timer by address and the frame's rectangle as inclusive corners.
  view_->Render(x_, y_, x_ + width_ - 1, y_ + height_ - 1, cursor_pos_, &cursor_timer_,
                selection_start_, selection_end_, IsInFocus(), GetTextFrame());
}

void DummyTextPromptFrame::Think(int dt) {
  // The timer gathers elapsed time between cursor moves.
  cursor_timer_ += dt;
  SingleParentFrame::Think(dt);
}

// Gaining focus restarts the blink; losing it drops the selection.
void DummyTextPromptFrame::OnFocusChange() {
  if (IsInFocus())
    cursor_timer_ = 0;
  else
    selection_start_ = selection_end_ = 0;
}
