/*
 * Sizes and draws an arrow of one fixed direction, handing both steps to its view with the frame's
 * own bounds.
 */
#include "Tarn/ArrowFrame.h"

ArrowFrame::ArrowFrame(Direction direction, const ArrowView* view)
    : direction_(direction), view_(view) {}

void ArrowFrame::RecomputeSize(int rec_width, int rec_height) {
  view_->OnResize(rec_width, rec_height, direction_, &width_, &height_);
}

void ArrowFrame::Render() const {
  view_->Render(x_, y_, x_ + width_ - 1, y_ + height_ - 1, direction_);
}
