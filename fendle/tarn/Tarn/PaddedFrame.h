// Space around a child: in pixels (PaddedFrame), or as fractions of the
// smaller side of the window (ScalingPaddedFrame).
#pragma once

#include "Tarn/TarnFrameBase.h"

class PaddedFrame : public SingleParentFrame {
 public:
  PaddedFrame(TarnFrame* child, int left, int top, int right, int bottom);

  std::string GetType() const override { return "PaddedFrame"; }

  // Needs a new size only when the total padding of an axis changes.
  void SetPadding(int left, int top, int right, int bottom);
  int GetLeft() const { return left_; }
  int GetTop() const { return top_; }
  int GetRight() const { return right_; }
  int GetBottom() const { return bottom_; }

  void RecomputeSize(int rec_width, int rec_height) override;
  void SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1, int clip_x2,
                   int clip_y2) override;

 protected:
  int left_, top_, right_, bottom_;
};

class ScalingPaddedFrame : public PaddedFrame {
 public:
  ScalingPaddedFrame(TarnFrame* child, float left, float top, float right, float bottom);

  std::string GetType() const override { return "ScalingPaddedFrame"; }

  void SetPadding(float left, float top, float right, float bottom);

  void RecomputeSize(int rec_width, int rec_height) override;

 private:
  float rel_left_, rel_top_, rel_right_, rel_bottom_;
};
