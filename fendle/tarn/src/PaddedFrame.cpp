/*
 * Surrounds one child with margins. PaddedFrame subtracts fixed pixel margins from the
 * recommendation before sizing the child, then adds them back to its own size. It also shifts the
 * child's position by the left and top margins. ScalingPaddedFrame recomputes those pixel margins
 * from fractions of the window's smaller side at the start of every size pass, then reuses
 * PaddedFrame's logic.
 */
#include "Tarn/PaddedFrame.h"

#include <algorithm>

#include "Tarn/System.h"
#include "Tarn/TarnWindow.h"

PaddedFrame::PaddedFrame(TarnFrame* child, int left, int top, int right, int bottom)
    : left_(left), top_(top), right_(right), bottom_(bottom) {
  SetChild(child);
}

void PaddedFrame::SetPadding(int left, int top, int right, int bottom) {
  // Only a change in a total (left + right or top + bottom) alters the frame's size. Moving
  // padding from one side to the other with the same sum leaves the size alone and affects only
  // where the child is placed.
  if (left + right != left_ + right_ || top + bottom != top_ + bottom_) DirtySize();
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
}

void PaddedFrame::RecomputeSize(int rec_width, int rec_height) {
  if (child_ == nullptr) {
    TarnFrame::RecomputeSize(rec_width, rec_height);
    return;
  }
  // The child's recommendation can go negative when the margins exceed it; the value is passed on
  // unchanged.
  child_->UpdateSize(rec_width - left_ - right_, rec_height - top_ - bottom_);
  width_ = child_->GetWidth() + left_ + right_;
  height_ = child_->GetHeight() + top_ + bottom_;
}

void PaddedFrame::SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1, int clip_x2,
                              int clip_y2) {
  TarnFrame::SetPosition(screen_x, screen_y, clip_x1, clip_y1, clip_x2, clip_y2);
  if (child_ != nullptr)
    child_->SetPosition(screen_x + left_, screen_y + top_, clip_x1, clip_y1, clip_x2, clip_y2);
}

ScalingPaddedFrame::ScalingPaddedFrame(TarnFrame* child, float left, float top, float right,
                                       float bottom)
    : PaddedFrame(child, 0, 0, 0, 0),
      rel_left_(left),
      rel_top_(top),
      rel_right_(right),
      rel_bottom_(bottom) {}

void ScalingPaddedFrame::SetPadding(float left, float top, float right, float bottom) {
  rel_left_ = left;
  rel_top_ = top;
  rel_right_ = right;
  rel_bottom_ = bottom;
  // The size is always marked dirty because the pixel margins are only known after the next
  // RecomputeSize.
  DirtySize();
}

void ScalingPaddedFrame::RecomputeSize(int rec_width, int rec_height) {
  // Fractions are taken of the smaller window side and truncated. For example, a 800x600 window
  // gives a side of 600, so rel_left_ 0.05 gives left_ 30.
  const int side = std::min(window()->GetWidth(), window()->GetHeight());
  left_ = (int)(rel_left_ * side);
  top_ = (int)(rel_top_ * side);
  right_ = (int)(rel_right_ * side);
  bottom_ = (int)(rel_bottom_ * side);
  PaddedFrame::RecomputeSize(rec_width, rec_height);
}
