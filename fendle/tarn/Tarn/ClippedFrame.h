// Shows its child only inside a rectangle: its own, or an explicit one. The
// rectangle narrows the clip rectangle that the child is placed with, and
// drawing is cut to it with the scissor test.
#pragma once

#include "Tarn/TarnFrameBase.h"

class ClippedFrame : public SingleParentFrame {
 public:
  explicit ClippedFrame(TarnFrame* child);

  std::string GetType() const override { return "ClippedFrame"; }

  // Clips to this rectangle, in window coordinates, instead of the frame's own.
  void SetClipRectangle(int x1, int y1, int x2, int y2);
  void ClipToSelf() { clip_to_self_ = true; }
  bool IsClippingToSelf() const { return clip_to_self_; }

  void Render() const override;
  void SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1, int clip_x2,
                   int clip_y2) override;

 private:
  bool clip_to_self_;
  int x1_, y1_, x2_, y2_;
};
