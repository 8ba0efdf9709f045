// Frames that change the size of their child: a minimum size, a recommended
// size that replaces the parent's, and a maximum size beyond which the child is
// clipped and can be scrolled (the make-visible rule).
//
// Sizes are fractions of the window's width (for widths) or height (for
// heights), or one of the two markers below.
#pragma once

#include <vector>

#include "Tarn/TarnFrameBase.h"

class ClippedFrame;

// Use the size that the parent recommends.
constexpr float kSizeRecommended = -1e20f;
// No limit at all.
constexpr float kSizeUnlimited = -1e10f;

// How far content of size `content` must be scrolled, from `position`, to show
// the span a1 .. a2 in a view of size `visible`: as little as possible, or
// with the span centred. Always within 0 .. content - visible.
int MakeVisiblePosition(int position, int visible, int content, int a1, int a2, bool center);

// Moves a scroll position so that it keeps its relative place when the
// visible size goes from old_visible to visible and the content size from
// old_content to content. Always within 0 .. content - visible.
int RescaleScrollPosition(int position, int old_visible, int old_content, int visible, int content);

// At least a given size; a smaller child is placed by the justification.
class MinSizeFrame : public SingleParentFrame {
 public:
  MinSizeFrame(TarnFrame* child, float min_width, float min_height, float horz_justify,
               float vert_justify);

  std::string GetType() const override { return "MinSizeFrame"; }

  void RecomputeSize(int rec_width, int rec_height) override;
  void SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1, int clip_x2,
                   int clip_y2) override;

 private:
  float min_width_, min_height_;
  float horz_justify_, vert_justify_;
  int offset_x_, offset_y_;
};

// A minimum on one axis; the other axis is the child's.
class MinWidthFrame : public MinSizeFrame {
 public:
  MinWidthFrame(TarnFrame* child, float min_width, float horz_justify)
      : MinSizeFrame(child, min_width, 0, horz_justify, 0) {}
  std::string GetType() const override { return "MinWidthFrame"; }
};

class MinHeightFrame : public MinSizeFrame {
 public:
  MinHeightFrame(TarnFrame* child, float min_height, float vert_justify)
      : MinSizeFrame(child, 0, min_height, 0, vert_justify) {}
  std::string GetType() const override { return "MinHeightFrame"; }
};

// Recommends its child a size of its own, whatever its parent recommends.
class RecSizeFrame : public SingleParentFrame {
 public:
  RecSizeFrame(TarnFrame* child, float width, float height);

  std::string GetType() const override { return "RecSizeFrame"; }
  void RecomputeSize(int rec_width, int rec_height) override;

 protected:
  // Sizes the child with this recommendation, or takes it without a child.
  void RecommendToChild(int width, int height);

 private:
  float width_fraction_, height_fraction_;
};

// A recommended width; the height follows from the aspect ratio (width /
// height), or is the parent's recommendation when the ratio is -1.
class RecWidthFrame : public RecSizeFrame {
 public:
  RecWidthFrame(TarnFrame* child, float width, float aspect_ratio);

  std::string GetType() const override { return "RecWidthFrame"; }
  void RecomputeSize(int rec_width, int rec_height) override;

 private:
  float width_fraction_, aspect_ratio_;
};

class RecHeightFrame : public RecSizeFrame {
 public:
  RecHeightFrame(TarnFrame* child, float height, float aspect_ratio);

  std::string GetType() const override { return "RecHeightFrame"; }
  void RecomputeSize(int rec_width, int rec_height) override;

 private:
  float height_fraction_, aspect_ratio_;
};

// At most a given size. Content that is larger is clipped and scrolled so
// that the parts asked for are visible; the scroll position keeps its relative
// place when the sizes change.
class MaxSizeFrame : public SingleParentFrame {
 public:
  MaxSizeFrame(TarnFrame* child, float max_width, float max_height);

  std::string GetType() const override { return "MaxSizeFrame"; }

  // The frame given at construction.
  TarnFrame* GetContent() const;
  // The content's offset from this frame: 0 or negative.
  int GetOffsetX() const { return offset_x_; }
  int GetOffsetY() const { return offset_y_; }

  // Scrolls so that the rectangle, in content pixels, is visible.
  void AbsoluteMakeVisible(int x1, int y1, int x2, int y2, bool center);
  // The same in fractions of the content's size, applied at the next placing,
  // when the content's size is final.
  void RelativeMakeVisible(float x1, float y1, float x2, float y2, bool center);

  void RecomputeSize(int rec_width, int rec_height) override;
  void SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1, int clip_x2,
                   int clip_y2) override;
  void OnChildPing(TarnFrame* child, int x1, int y1, int x2, int y2, bool center) override;

 private:
  struct Request {
    float x1, y1, x2, y2;
    bool center;
  };

  ClippedFrame* Clipper() const;

  std::vector<Request> requests_;
  float max_width_, max_height_;
  int offset_x_, offset_y_;
};

// A maximum on one axis only.
class MaxWidthFrame : public SingleParentFrame {
 public:
  MaxWidthFrame(TarnFrame* child, float max_width);

  std::string GetType() const override { return "MaxWidthFrame"; }
  MaxSizeFrame* GetMaxSizeFrame() const;
  void AbsoluteMakeVisible(int x1, int x2, bool center);
  void RelativeMakeVisible(float x1, float x2, bool center);
};

class MaxHeightFrame : public SingleParentFrame {
 public:
  MaxHeightFrame(TarnFrame* child, float max_height);

  std::string GetType() const override { return "MaxHeightFrame"; }
  MaxSizeFrame* GetMaxSizeFrame() const;
  void AbsoluteMakeVisible(int y1, int y2, bool center);
  void RelativeMakeVisible(float y1, float y2, bool center);
};

// Exactly a given width (height): a minimum and a maximum of that size, the
// child at the left (top).
class ExactWidthFrame : public MaxWidthFrame {
 public:
  ExactWidthFrame(TarnFrame* child, float width);
  std::string GetType() const override { return "ExactWidthFrame"; }
};

class ExactHeightFrame : public MaxHeightFrame {
 public:
  ExactHeightFrame(TarnFrame* child, float height);
  std::string GetType() const override { return "ExactHeightFrame"; }
};
