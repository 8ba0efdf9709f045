/*
 * Clips a child to a rectangle: either the frame's own bounds or one set by SetClipRectangle,
 * intersected with the parent's clip. Rendering applies that rectangle as a GL scissor and then
 * restores the earlier scissor state.
 */
#include "Tarn/ClippedFrame.h"

#include <algorithm>

#include "Tarn/OpenGl.h"
#include "Tarn/System.h"
#include "Tarn/TarnWindow.h"

ClippedFrame::ClippedFrame(TarnFrame* child) : clip_to_self_(true), x1_(0), y1_(0), x2_(0), y2_(0) {
  SetChild(child);
}

void ClippedFrame::SetClipRectangle(int x1, int y1, int x2, int y2) {
  clip_to_self_ = false;
  x1_ = x1;
  y1_ = y1;
  x2_ = x2;
  y2_ = y2;
}

void ClippedFrame::SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1, int clip_x2,
                               int clip_y2) {
  // Clipping to self uses the current width_ and height_, so the rectangle follows the frame as it
  // moves.
  int x1 = x1_, y1 = y1_, x2 = x2_, y2 = y2_;
  if (clip_to_self_) {
    x1 = screen_x;
    y1 = screen_y;
    x2 = screen_x + width_ - 1;
    y2 = screen_y + height_ - 1;
  }
  SingleParentFrame::SetPosition(screen_x, screen_y, std::max(x1, clip_x1), std::max(y1, clip_y1),
                                 std::min(x2, clip_x2), std::min(y2, clip_y2));
}

void ClippedFrame::Render() const {
  if (clip_x2_ < clip_x1_ || clip_y2_ < clip_y1_) return;
  const bool was_enabled = glIsEnabled(GL_SCISSOR_TEST);
  GLint old_box[4];
  if (was_enabled) glGetIntegerv(GL_SCISSOR_BOX, old_box);
  glEnable(GL_SCISSOR_TEST);
  // GL's scissor origin is the bottom-left corner, so y is flipped: in a 600-pixel-tall window, a
  // clip from y 10 to 19 gives a box starting at 580, 10 pixels high.
  glScissor(clip_x1_, window()->GetHeight() - clip_y2_ - 1, clip_x2_ - clip_x1_ + 1,
            clip_y2_ - clip_y1_ + 1);
  SingleParentFrame::Render();
  if (was_enabled)
    glScissor(old_box[0], old_box[1], old_box[2], old_box[3]);
  else
    glDisable(GL_SCISSOR_TEST);
}
