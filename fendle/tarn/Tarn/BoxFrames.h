// Boxes around an optional child: a filled rectangle with an optional
// one-pixel border (SolidBoxFrame), or a one-pixel outline (HollowBoxFrame).
// A border takes one pixel on each side of the child; a box without a child
// takes the recommended size.
#pragma once

#include "Tarn/Color.h"
#include "Tarn/TarnFrameBase.h"

class SolidBoxFrame : public SingleParentFrame {
 public:
  // child may be null. The border, if any, is drawn over the fill.
  SolidBoxFrame(TarnFrame* child, const Color& inner_color, bool has_border = false,
                const Color& border_color = Color(0, 0, 0, 1));

  std::string GetType() const override { return "SolidBoxFrame"; }
  bool HasBorder() const { return has_border_; }
  const Color& GetInnerColor() const { return inner_color_; }
  const Color& GetBorderColor() const { return border_color_; }

  void Render() const override;
  void SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1, int clip_x2,
                   int clip_y2) override;
  void RecomputeSize(int rec_width, int rec_height) override;

 private:
  int BorderSize() const { return has_border_ ? 1 : 0; }

  bool has_border_;
  Color inner_color_;
  Color border_color_;
};

// Reports its type as "SingleParentFrame", the name its base gives it.
class HollowBoxFrame : public SingleParentFrame {
 public:
  // child may be null.
  HollowBoxFrame(TarnFrame* child, const Color& color);

  const Color& GetColor() const { return color_; }

  void Render() const override;
  void SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1, int clip_x2,
                   int clip_y2) override;
  void RecomputeSize(int rec_width, int rec_height) override;

 private:
  Color color_;
};
