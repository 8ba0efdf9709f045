/*
 * Wraps a content frame in a padded frame that serves as this frame's only child. On each resize
 * the view supplies padding before the child lays out, and rendering gives the view this frame's
 * inclusive bounds and the padded frame.
 */
#include "Tarn/InputBoxFrame.h"

#include "Tarn/PaddedFrame.h"

InputBoxFrame::InputBoxFrame(TarnFrame* content, const InputBoxView* view)
    : padded_frame_(new PaddedFrame(content, 0, 0, 0, 0)), view_(view) {
  SetChild(padded_frame_);
}

TarnFrame* InputBoxFrame::GetContent() const {
  return padded_frame_->GetChild();
}

void InputBoxFrame::RecomputeSize(int rec_width, int rec_height) {
  int left, top, right, bottom;
  view_->OnResize(rec_width, rec_height, &left, &top, &right, &bottom);
  padded_frame_->SetPadding(left, top, right, bottom);
  // Padding must be set before the base resize so the child lays out inside the new insets.
  SingleParentFrame::RecomputeSize(rec_width, rec_height);
}

void InputBoxFrame::Render() const {
  view_->Render(x_, y_, x_ + width_ - 1, y_ + height_ - 1, padded_frame_);
}
