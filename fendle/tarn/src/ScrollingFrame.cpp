/*
 * Shows content through a ClippedFrame and adds horizontal and vertical SliderFrames only while
 * the content overflows the space given. The content is shifted by minus the bar tab positions.
 * The size pass (RecomputeSize) reuses or drops bars and rescales their tabs. The position pass
 * (SetPosition) clips and places the children and resolves queued relative make-visible requests,
 * which need the content size. ScrollingFrame is a focusable wrapper that turns step and page
 * commands into tab moves on the matching bar, then re-places the children at once.
 */
#include "Tarn/ScrollingFrame.h"

#include <algorithm>
#include <utility>

#include "Tarn/ClippedFrame.h"
#include "Tarn/SizeFrames.h"

namespace {

// A missing bar counts as position 0, meaning the content is not shifted on that axis.
int TabPosition(const SliderFrame* bar) {
  return bar != nullptr ? bar->GetTabPosition() : 0;
}

// Gives a bar the visible and the content extent of its axis, its tab keeping
// its relative place.
void FitTab(SliderFrame* bar, int old_position, int old_visible, int old_content, int visible,
            int content) {
  if (bar == nullptr) return;
  bar->SetTotalSize(content);
  bar->SetTabSize(visible);
  bar->SetTabPosition(
      RescaleScrollPosition(old_position, old_visible, old_content, visible, content));
}

}  // namespace

// UnfocusableScrollingFrame

UnfocusableScrollingFrame::UnfocusableScrollingFrame(TarnFrame* content, const SliderView* view)
    : content_(content), clipper_(new ClippedFrame(content)), view_(view) {
  AddChild(clipper_);
}

// Bars are taken off at the start and put back only while the content
// overflows; a bar that is no longer needed is deleted at the end.
void UnfocusableScrollingFrame::RecomputeSize(int rec_width, int rec_height) {
  // Old extents and tab positions are captured before the bars are taken off, so that FitTab can
  // carry each tab over to the new sizes.
  const int old_visible_width = visible_width_, old_visible_height = visible_height_;
  const int old_content_width = clipper_->GetWidth(), old_content_height = clipper_->GetHeight();
  const int old_horz_position = TabPosition(horz_bar_), old_vert_position = TabPosition(vert_bar_);
  SliderFrame* spare_horz = std::exchange(horz_bar_, nullptr);
  SliderFrame* spare_vert = std::exchange(vert_bar_, nullptr);
  visible_width_ = rec_width;
  visible_height_ = rec_height;

  // visible_width_ and visible_height_ start as the full recommendation and shrink by the
  // thickness of each bar added.
  AddBarsWhileOverflowing(rec_width, rec_height, &spare_horz, &spare_vert);
  // On an axis without a bar, the view shrinks to the content's own extent, so narrow content
  // makes a narrow frame.
  if (horz_bar_ == nullptr) visible_width_ = clipper_->GetWidth();
  if (vert_bar_ == nullptr) visible_height_ = clipper_->GetHeight();
  // With both bars present, each is sized again to the final view extent on its axis. This keeps
  // the horizontal bar from running under the vertical one.
  if (horz_bar_ != nullptr && vert_bar_ != nullptr) {
    horz_bar_->UpdateSize(visible_width_, rec_height);
    vert_bar_->UpdateSize(rec_width, visible_height_);
  }
  // The frame's size is the view plus the thickness of the bar that lies across it.
  width_ = visible_width_ + (vert_bar_ != nullptr ? vert_bar_->GetWidth() : 0);
  height_ = visible_height_ + (horz_bar_ != nullptr ? horz_bar_->GetHeight() : 0);

  // Only spares left unused here are removed; a spare that ShowBar put back is null by now.
  DropSpareBar(spare_horz, &horz_bar_id_);
  DropSpareBar(spare_vert, &vert_bar_id_);
  FitTab(horz_bar_, old_horz_position, old_visible_width, old_content_width, visible_width_,
         clipper_->GetWidth());
  FitTab(vert_bar_, old_vert_position, old_visible_height, old_content_height, visible_height_,
         clipper_->GetHeight());
}

// A horizontal bar takes height from the view, which may make the content too
// tall; a vertical bar takes width, which may make it too wide: each bar that
// comes sizes the content again, until neither is missing.
void UnfocusableScrollingFrame::AddBarsWhileOverflowing(int rec_width, int rec_height,
                                                        SliderFrame** spare_horz,
                                                        SliderFrame** spare_vert) {
  // The loop runs at most two passes. For example, with a 200x100 recommendation and 150x300
  // content: no horizontal bar is needed, a 16-wide vertical bar leaves 184 of width, and the
  // second pass finds the width fits and returns.
  for (;;) {
    clipper_->UpdateSize(visible_width_, visible_height_);
    if (clipper_->GetWidth() > visible_width_ && horz_bar_ == nullptr) {
      ShowBar(SliderFrame::Horizontal, spare_horz)->UpdateSize(rec_width, rec_height);
      // The max with 0 keeps the view extent from going negative when a bar is thicker than the
      // space left.
      visible_height_ = std::max(visible_height_ - horz_bar_->GetHeight(), 0);
      clipper_->UpdateSize(visible_width_, visible_height_);
    }
    // The loop stops once the height fits or a vertical bar already exists. Otherwise a vertical
    // bar is added and the width is checked again.
    if (clipper_->GetHeight() <= visible_height_ || vert_bar_ != nullptr) return;
    ShowBar(SliderFrame::Vertical, spare_vert)->UpdateSize(rec_width, rec_height);
    visible_width_ = std::max(visible_width_ - vert_bar_->GetWidth(), 0);
  }
}

// Puts back the bar taken off, or makes a new one answering to the gui scroll
// keys (a step) and page keys (a page) of its axis.
SliderFrame* UnfocusableScrollingFrame::ShowBar(SliderFrame::Direction direction,
                                                SliderFrame** spare) {
  const bool horizontal = direction == SliderFrame::Horizontal;
  SliderFrame*& bar = horizontal ? horz_bar_ : vert_bar_;
  if (*spare != nullptr) {
    bar = std::exchange(*spare, nullptr);
    return bar;
  }
  // A new bar starts with tab size 1, total 1 and position 0; FitTab sets its real sizes at the
  // end of RecomputeSize.
  bar = new SliderFrame(direction, 1, 1, 0, view_);
  bar->AddStepBackKey(horizontal ? kGuiKeyScrollLeft : kGuiKeyScrollUp);
  bar->AddStepForwardKey(horizontal ? kGuiKeyScrollRight : kGuiKeyScrollDown);
  bar->AddPageBackKey(horizontal ? kGuiKeyPageLeft : kGuiKeyPageUp);
  // The child id is kept so DropSpareBar can remove this bar. A spare that is put back keeps its
  // existing id and child slot.
  bar->AddPageForwardKey(horizontal ? kGuiKeyPageRight : kGuiKeyPageDown);
  (horizontal ? horz_bar_id_ : vert_bar_id_) = AddChild(bar);
  return bar;
}

void UnfocusableScrollingFrame::DropSpareBar(SliderFrame* spare, ListId* id) {
  if (spare == nullptr) return;
  // The id is reset to 0 after removal so it no longer names the bar that was taken off.
  RemoveChild(*id);
  *id = 0;
}

void UnfocusableScrollingFrame::SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1,
                                            int clip_x2, int clip_y2) {
  TarnFrame::SetPosition(screen_x, screen_y, clip_x1, clip_y1, clip_x2, clip_y2);
  PlaceChildren();
  // Relative requests are fractions of the content size and are resolved only here, once layout
  // has fixed that size. They are swapped out first so the queue is left empty. For example, with
  // content 400 tall, y 0.25..0.5 becomes rows 100..200 (the +0.5f rounds).
  if (requests_.empty()) return;
  std::vector<Request> requests;
  requests.swap(requests_);
  const int content_width = clipper_->GetWidth(), content_height = clipper_->GetHeight();
  for (const Request& r : requests) {
    MoveTabsToShow((int)(content_width * r.x1 + 0.5f), (int)(content_height * r.y1 + 0.5f),
                   (int)(content_width * r.x2 + 0.5f), (int)(content_height * r.y2 + 0.5f),
                   r.center);
  }
  // The children are placed a second time because the requests may have moved the tabs.
  PlaceChildren();
}

void UnfocusableScrollingFrame::PlaceChildren() {
  // The clip rectangle covers the view's inclusive pixels; the max with 0 keeps the far edge from
  // falling before the near one when the view is empty.
  clipper_->SetClipRectangle(x_, y_, x_ + std::max(visible_width_ - 1, 0),
                             y_ + std::max(visible_height_ - 1, 0));
  // The content is drawn at minus the tab positions, and each bar sits just past the view on the
  // side it scrolls.
  clipper_->SetPosition(x_ - TabPosition(horz_bar_), y_ - TabPosition(vert_bar_), clip_x1_,
                        clip_y1_, clip_x2_, clip_y2_);
  if (horz_bar_ != nullptr)
    horz_bar_->SetPosition(x_, y_ + visible_height_, clip_x1_, clip_y1_, clip_x2_, clip_y2_);
  if (vert_bar_ != nullptr)
    vert_bar_->SetPosition(x_ + visible_width_, y_, clip_x1_, clip_y1_, clip_x2_, clip_y2_);
}

// Only axes that have a bar are scrolled; on other axes the whole content is already visible.
void UnfocusableScrollingFrame::MoveTabsToShow(int x1, int y1, int x2, int y2, bool center) {
  if (horz_bar_ != nullptr) {
    horz_bar_->SetTabPosition(MakeVisiblePosition(horz_bar_->GetTabPosition(), visible_width_,
                                                  clipper_->GetWidth(), x1, x2, center));
  }
  if (vert_bar_ != nullptr) {
    vert_bar_->SetTabPosition(MakeVisiblePosition(vert_bar_->GetTabPosition(), visible_height_,
                                                  clipper_->GetHeight(), y1, y2, center));
  }
}

// Coordinates are in content pixels; the tabs move and the children are re-placed immediately,
// unlike RelativeMakeVisible.
void UnfocusableScrollingFrame::AbsoluteMakeVisible(int x1, int y1, int x2, int y2, bool center) {
  MoveTabsToShow(x1, y1, x2, y2, center);
  PlaceChildren();
}

// Relative requests wait for the next SetPosition, since the content size may not be known yet.
void UnfocusableScrollingFrame::RelativeMakeVisible(float x1, float y1, float x2, float y2,
                                                    bool center) {
  requests_.push_back(Request{x1, y1, x2, y2, center});
}

// The content sits at minus the tab positions: the rectangle in content
// pixels is the one received plus the tabs. Pings of the bars pass on as they
// are.
void UnfocusableScrollingFrame::OnChildPing(TarnFrame* child, int x1, int y1, int x2, int y2,
                                            bool center) {
  if (child != clipper_) {
    TarnFrame::OnChildPing(child, x1, y1, x2, y2, center);
    return;
  }
  // dx and dy are how far the tabs moved, reversed, so the ping sent up reports the rectangle
  // where it now shows. For example, if the vertical tab goes from 50 to 60, a rectangle received
  // at y 20 is reported at y 10.
  const int old_horz = TabPosition(horz_bar_), old_vert = TabPosition(vert_bar_);
  AbsoluteMakeVisible(x1 + old_horz, y1 + old_vert, x2 + old_horz, y2 + old_vert, center);
  const int dx = old_horz - TabPosition(horz_bar_), dy = old_vert - TabPosition(vert_bar_);
  AddPing(new AbsolutePing(this, x1 + dx, y1 + dy, x2 + dx, y2 + dy, center));
}

// ScrollingFrame

ScrollingFrame::ScrollingFrame(TarnFrame* content, const SliderView* view)
    : FocusFrame(nullptr), scroller_(new UnfocusableScrollingFrame(content, view)) {
  // The FocusFrame is built with no child, and the scroller is attached right after.
  SetChild(scroller_);
}

// A missing bar makes the call do nothing. count is -1 to move back and +1 to move forward, by the
// bar's step or page size. The children are re-placed so the content follows the tab at once.
void ScrollingFrame::Scroll(SliderFrame* bar, int count, Amount amount) {
  if (bar == nullptr) return;
  const int size = amount == kStep ? bar->GetStepSize() : bar->GetPageSize();
  bar->SetTabPosition(bar->GetTabPosition() + count * size);
  scroller_->PlaceChildren();
}

void ScrollingFrame::ScrollUp() {
  Scroll(scroller_->GetVertBar(), -1, kStep);
}

void ScrollingFrame::ScrollDown() {
  Scroll(scroller_->GetVertBar(), 1, kStep);
}

void ScrollingFrame::ScrollLeft() {
  Scroll(scroller_->GetHorzBar(), -1, kStep);
}

void ScrollingFrame::ScrollRight() {
  Scroll(scroller_->GetHorzBar(), 1, kStep);
}

void ScrollingFrame::PageUp() {
  Scroll(scroller_->GetVertBar(), -1, kPage);
}

void ScrollingFrame::PageDown() {
  Scroll(scroller_->GetVertBar(), 1, kPage);
}

void ScrollingFrame::PageLeft() {
  Scroll(scroller_->GetHorzBar(), -1, kPage);
}

void ScrollingFrame::PageRight() {
  Scroll(scroller_->GetHorzBar(), 1, kPage);
}

void ScrollingFrame::AbsoluteMakeVisible(int x1, int y1, int x2, int y2, bool center) {
  scroller_->AbsoluteMakeVisible(x1, y1, x2, y2, center);
}

// The request is only queued; it takes effect at the scroller's next SetPosition.
void ScrollingFrame::RelativeMakeVisible(float x1, float y1, float x2, float y2, bool center) {
  scroller_->RelativeMakeVisible(x1, y1, x2, y2, center);
}
