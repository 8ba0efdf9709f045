// A frame that can hold the keyboard focus. The window keeps the focus frames
// of each focus layer in a ring (the tab order) and delivers key events to the
// focus frame that holds the focus, then outwards through the enclosing ones.
#pragma once

#include "Tarn/TarnFrameBase.h"

class FocusFrame : public SingleParentFrame {
 public:
  explicit FocusFrame(TarnFrame* child);
  // The child goes first: it asks this frame about the focus as it leaves.
  ~FocusFrame() override;

  std::string GetType() const override { return "FocusFrame"; }

  // Makes this frame the focus of its layer; it must be inside a window.
  void DemandFocus(bool ping = false);
  // Called by the window.
  void SetIsInFocus(bool is_in_focus);
  bool IsFocused() const { return is_in_focus_; }
  // True when frame is on this layer, has sub-focus frames and is this frame
  // or one that encloses it.
  bool IsSubFocusFrame(const FocusFrame* frame) const;
  bool CanBePrimaryFocus() const { return num_sub_focus_frames_ == 0; }
  int GetLayer() const { return layer_; }
  int GetNumSubFocusFrames() const { return num_sub_focus_frames_; }
  // The focus frame that encloses this one, or null.
  FocusFrame* GetEnclosingFocusFrame() const;

  void RegisterFocusFrames() override;
  void UnregisterFocusFrames() override;
  void SetFocusFrame(FocusFrame* frame) override {}
  void NotifyFocusChange() override {}

 private:
  friend class TarnWindow;

  FocusFrame* next_focus_;
  FocusFrame* prev_focus_;
  bool is_in_focus_;
  int layer_;
  int num_sub_focus_frames_;
};
