/*
 * A frame holding one child that can take keyboard focus in its window. It tells its child when
 * its focus state changes. When frames are registered, it joins the window's focus registry, gets
 * a layer, and counts itself in the nearest enclosing focus frame on the same layer. Unregistering
 * reverses both steps. IsSubFocusFrame uses those counts to decide whether a frame encloses this
 * one on the same layer.
 */
#include "Tarn/FocusFrame.h"

#include "Tarn/TarnWindow.h"

FocusFrame::FocusFrame(TarnFrame* child)
    : next_focus_(nullptr),
      prev_focus_(nullptr),
      is_in_focus_(false),
      layer_(-1),
      num_sub_focus_frames_(0) {
  focus_frame_ = this;
  SetChild(child);
}

FocusFrame::~FocusFrame() {
  // Detaches the child before the frame goes away.
  SetChild(nullptr);
}

FocusFrame* FocusFrame::GetEnclosingFocusFrame() const {
  return parent_ != nullptr ? parent_->GetFocusFrame() : nullptr;
}

void FocusFrame::DemandFocus(bool ping) {
  ASSERT(window_ != 0);
  window_->DemandFocus(this, ping);
}

void FocusFrame::SetIsInFocus(bool is_in_focus) {
  // Setting the same state again sends no notifications.
  if (is_in_focus == is_in_focus_) return;
  is_in_focus_ = is_in_focus;
  OnFocusChange();
  if (child_ != nullptr) child_->NotifyFocusChange();
}

bool FocusFrame::IsSubFocusFrame(const FocusFrame* frame) const {
  // A frame with no registered same-layer sub focus frames never qualifies, and that includes this
  // frame itself when it has none.
  if (frame == nullptr || frame->layer_ != layer_ || frame->num_sub_focus_frames_ == 0)
    return false;
  // Walks from this frame outwards, so a match can be this frame or any enclosing focus frame.
  for (const FocusFrame* f = this; f != nullptr; f = f->GetEnclosingFocusFrame()) {
    if (f == frame) return true;
  }
  return false;
}

void FocusFrame::RegisterFocusFrames() {
  // The layer must be assigned before it is compared with the enclosing frame's layer below.
  layer_ = window_->RegisterFocusFrame(this);
  FocusFrame* enclosing = GetEnclosingFocusFrame();
  if (enclosing != nullptr && enclosing->layer_ == layer_) enclosing->num_sub_focus_frames_++;
  // If the enclosing frame holds focus, the newly registered inner frame takes it, without a ping.
  if (enclosing != nullptr && enclosing == window_->GetFocus()) window_->DemandFocus(this, false);
  SingleParentFrame::RegisterFocusFrames();
}

void FocusFrame::UnregisterFocusFrames() {
  FocusFrame* enclosing = GetEnclosingFocusFrame();
  // Undoes the increment made at registration, under the same layer test, so the count stays
  // balanced.
  if (enclosing != nullptr && enclosing->layer_ == layer_) enclosing->num_sub_focus_frames_--;
  window_->UnregisterFocusFrame(this);
  SingleParentFrame::UnregisterFocusFrames();
}
