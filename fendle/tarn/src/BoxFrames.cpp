/*
 * Box frames that draw a rectangle around an optional single child. The solid box is filled in one
 * color and can have an outline; the hollow box is a one-pixel outline only. Each box sizes itself
 * as the child plus a border on every side and places the child inset by that border. It renders
 * its box before the child, so the child draws on top.
 */
#include "Tarn/BoxFrames.h"

#include "Tarn/OpenGl.h"

namespace {

void setColor(const Color& color) {
  glColor4f(color.r, color.g, color.b, color.a);
}

// A child inset by border pixels on every side; without a child, the
// recommended size.
void sizeAround(TarnFrame* child, int border, int rec_width, int rec_height, int* width,
                int* height) {
  if (child != nullptr) {
    // With a 1-pixel border and a 100x40 recommendation, the child is asked for 98x38; if it takes
    // 90x20, the box becomes 92x22.
    child->UpdateSize(rec_width - 2 * border, rec_height - 2 * border);
    *width = child->GetWidth() + 2 * border;
    *height = child->GetHeight() + 2 * border;
  } else {
    *width = rec_width;
    *height = rec_height;
  }
}

}  // namespace

// SolidBoxFrame

SolidBoxFrame::SolidBoxFrame(TarnFrame* child, const Color& inner_color, bool has_border,
                             const Color& border_color)
    : has_border_(has_border), inner_color_(inner_color), border_color_(border_color) {
  SetChild(child);
}

void SolidBoxFrame::RecomputeSize(int rec_width, int rec_height) {
  sizeAround(child_, BorderSize(), rec_width, rec_height, &width_, &height_);
}

void SolidBoxFrame::SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1, int clip_x2,
                                int clip_y2) {
  // The base call records this frame's own position; the child is then offset by the border and
  // keeps the same clip.
  TarnFrame::SetPosition(screen_x, screen_y, clip_x1, clip_y1, clip_x2, clip_y2);
  const int b = BorderSize();
  if (child_ != nullptr)
    child_->SetPosition(screen_x + b, screen_y + b, clip_x1, clip_y1, clip_x2, clip_y2);
}

void SolidBoxFrame::Render() const {
  // An empty box draws nothing, since x2 would fall left of x_, but its child still renders.
  if (width_ > 0 && height_ > 0) {
    const int x2 = x_ + width_ - 1, y2 = y_ + height_ - 1;
    setColor(inner_color_);
    GlUtils2d::FillRectangle(x_, y_, x2, y2);
    if (has_border_) {
      setColor(border_color_);
      GlUtils2d::DrawRectangle(x_, y_, x2, y2);
    }
  }
  SingleParentFrame::Render();
}

// HollowBoxFrame

HollowBoxFrame::HollowBoxFrame(TarnFrame* child, const Color& color) : color_(color) {
  SetChild(child);
}

void HollowBoxFrame::RecomputeSize(int rec_width, int rec_height) {
  sizeAround(child_, 1, rec_width, rec_height, &width_, &height_);
}

void HollowBoxFrame::SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1, int clip_x2,
                                 int clip_y2) {
  TarnFrame::SetPosition(screen_x, screen_y, clip_x1, clip_y1, clip_x2, clip_y2);
  if (child_ != nullptr)
    child_->SetPosition(screen_x + 1, screen_y + 1, clip_x1, clip_y1, clip_x2, clip_y2);
}

void HollowBoxFrame::Render() const {
  if (width_ > 0 && height_ > 0) {
    setColor(color_);
    GlUtils2d::DrawRectangle(x_, y_, x_ + width_ - 1, y_ + height_ - 1);
  }
  SingleParentFrame::Render();
}
