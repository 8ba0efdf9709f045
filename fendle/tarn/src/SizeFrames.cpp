/*
 * Provides shared scroll arithmetic, MakeVisiblePosition and RescaleScrollPosition, and frames
 * that bound a child's size by fractions of the window. MinSizeFrame enlarges itself to a minimum
 * and places the child by justification. RecSizeFrame and its one-axis forms replace the
 * recommendation passed down. MaxSizeFrame wraps the child in a ClippedFrame, caps its own size
 * and scrolls the content by a non-positive offset, with make-visible requests. The one-axis
 * maximum frames and the exact-size frames are built by nesting these.
 */
#include "Tarn/SizeFrames.h"

#include <algorithm>

#include "Tarn/ClippedFrame.h"
#include "Tarn/System.h"
#include "Tarn/TarnWindow.h"

namespace {

// A size given as a fraction of the window, or the recommendation.
int AbsoluteExtent(float fraction, int recommended, int window_extent) {
  // kSizeRecommended is a marker value meaning "use the recommendation". Any other fraction scales
  // the window extent and is truncated, so 0.25 of 1024 gives 256.
  return fraction == kSizeRecommended ? recommended : (int)(fraction * window_extent);
}

// The largest extent a maximum allows.
int MaxExtent(float maximum, int recommended, int window_extent) {
  // Unlimited maps to a huge extent so that the caller's min picks the content size.
  if (maximum == kSizeUnlimited) return 1000000000;
  return AbsoluteExtent(maximum, recommended, window_extent);
}

}  // namespace

// Returns the first visible content pixel (the scroll position) that shows the inclusive span
// a1..a2. It returns 0 when the content fits. A span that fits in the view is brought just inside;
// a larger span leaves a view that already lies within it where it is. For example, position 100,
// visible 50 and span 160..170 give 121, so the view shows 121..170.
int MakeVisiblePosition(int position, int visible, int content, int a1, int a2, bool center) {
  if (visible >= content) return 0;
  int result;
  // Centring example: span 200..220 with visible 50 gives (420 - 50) / 2 = 185, so the view shows
  // 185..234.
  if (center)
    result = (a1 + a2 - visible) / 2;
  else if (a2 < visible + a1)  // the span fits in the view
    result = a1 < position ? a1 : a2 < position + visible ? position : a2 - visible + 1;
  else
    result = a2 < position + visible ? a2 - visible + 1 : a1 < position ? position : a1;
  // The result is clamped into the scroll range, 0..content-visible, which is non-empty because
  // content exceeds visible here.
  return std::clamp(result, 0, content - visible);
}

// Keeps a scroll position at the same fraction of its range when the visible extent changes. For
// example, old range 300 - 100 = 200 at position 100, and new range 600 - 200 = 400, gives 200.
// When only the content changes, the position is just clamped.
int RescaleScrollPosition(int position, int old_visible, int old_content, int visible,
                          int content) {
  if (old_visible != visible) {
    position = old_visible >= old_content
                   ? 0
                   : (int)((double)(content - visible) * position / (old_content - old_visible));
  }
  // The max with 0 makes the range collapse to 0 when the content fits.
  return std::clamp(position, 0, std::max(content - visible, 0));
}

// MinSizeFrame

MinSizeFrame::MinSizeFrame(TarnFrame* child, float min_width, float min_height, float horz_justify,
                           float vert_justify)
    : min_width_(min_width),
      min_height_(min_height),
      horz_justify_(horz_justify),
      vert_justify_(vert_justify),
      offset_x_(0),
      offset_y_(0) {
  SetChild(child);
}

void MinSizeFrame::RecomputeSize(int rec_width, int rec_height) {
  int child_width = 0, child_height = 0;
  if (child_ != nullptr) {
    // The child is sized first with the full recommendation; the minimum only ever adds space
    // around it.
    child_->UpdateSize(rec_width, rec_height);
    child_width = child_->GetWidth();
    child_height = child_->GetHeight();
  }
  const int min_width = AbsoluteExtent(min_width_, rec_width, window()->GetWidth());
  const int min_height = AbsoluteExtent(min_height_, rec_height, window()->GetHeight());
  // Spare space is split by the justify fraction. For example, a minimum of 300, a child of 200
  // and justify 0.5 give an offset of 50.
  offset_x_ = (int)(std::max(min_width - child_width, 0) * horz_justify_);
  offset_y_ = (int)(std::max(min_height - child_height, 0) * vert_justify_);
  width_ = std::max(child_width, min_width);
  height_ = std::max(child_height, min_height);
}

void MinSizeFrame::SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1, int clip_x2,
                               int clip_y2) {
  TarnFrame::SetPosition(screen_x, screen_y, clip_x1, clip_y1, clip_x2, clip_y2);
  if (child_ != nullptr) {
    child_->SetPosition(screen_x + offset_x_, screen_y + offset_y_, clip_x1, clip_y1, clip_x2,
                        clip_y2);
  }
}

// RecSizeFrame and its one-axis forms

RecSizeFrame::RecSizeFrame(TarnFrame* child, float width, float height)
    : width_fraction_(width), height_fraction_(height) {
  SetChild(child);
}

// Runs the base class's size pass with the given recommendation instead of the one this frame
// received.
void RecSizeFrame::RecommendToChild(int width, int height) {
  SingleParentFrame::RecomputeSize(width, height);
}

// The received recommendation is ignored; for example, a width fraction of 0.5 in an 800-wide
// window recommends 400.
void RecSizeFrame::RecomputeSize(int rec_width, int rec_height) {
  RecommendToChild((int)(window()->GetWidth() * width_fraction_),
                   (int)(window()->GetHeight() * height_fraction_));
}

RecWidthFrame::RecWidthFrame(TarnFrame* child, float width, float aspect_ratio)
    : RecSizeFrame(child, width, 0), width_fraction_(width), aspect_ratio_(aspect_ratio) {}

void RecWidthFrame::RecomputeSize(int rec_width, int rec_height) {
  const float width = window()->GetWidth() * width_fraction_;
  // The height follows an aspect ratio of width over height: a width of 400 with aspect 2
  // recommends 200. An aspect of 0 or less keeps the received height.
  RecommendToChild((int)width, aspect_ratio_ > 0 ? (int)(width / aspect_ratio_) : rec_height);
}

RecHeightFrame::RecHeightFrame(TarnFrame* child, float height, float aspect_ratio)
    : RecSizeFrame(child, 0, height), height_fraction_(height), aspect_ratio_(aspect_ratio) {}

void RecHeightFrame::RecomputeSize(int rec_width, int rec_height) {
  const float height = window()->GetHeight() * height_fraction_;
  // The width is height times aspect, and an aspect of 0 or less keeps the received width.
  RecommendToChild(aspect_ratio_ > 0 ? (int)(height * aspect_ratio_) : rec_width, (int)height);
}

// MaxSizeFrame

MaxSizeFrame::MaxSizeFrame(TarnFrame* child, float max_width, float max_height)
    : max_width_(max_width), max_height_(max_height), offset_x_(0), offset_y_(0) {
  // The child is always wrapped in a ClippedFrame, which is what lets Clipper static_cast child_.
  SetChild(new ClippedFrame(child));
}

ClippedFrame* MaxSizeFrame::Clipper() const {
  return static_cast<ClippedFrame*>(child_);
}

TarnFrame* MaxSizeFrame::GetContent() const {
  return child_ != nullptr ? Clipper()->GetChild() : nullptr;
}

// With no child the frame has zero size.
void MaxSizeFrame::RecomputeSize(int rec_width, int rec_height) {
  if (child_ == nullptr) {
    width_ = height_ = 0;
    return;
  }
  // The previous size and content size are captured before resizing so that the offsets can be
  // rescaled to the new sizes.
  const int old_width = width_, old_height = height_;
  const int old_content_width = child_->GetWidth(), old_content_height = child_->GetHeight();
  child_->UpdateSize(rec_width, rec_height);
  const int content_width = child_->GetWidth(), content_height = child_->GetHeight();
  // The frame takes the content size, capped at the maximum.
  width_ = std::min(content_width, MaxExtent(max_width_, rec_width, window()->GetWidth()));
  height_ = std::min(content_height, MaxExtent(max_height_, rec_height, window()->GetHeight()));
  // The offsets are minus scroll positions, so they are negated on the way into
  // RescaleScrollPosition and on the way out.
  offset_x_ =
      -RescaleScrollPosition(-offset_x_, old_width, old_content_width, width_, content_width);
  offset_y_ =
      -RescaleScrollPosition(-offset_y_, old_height, old_content_height, height_, content_height);
}

void MaxSizeFrame::SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1, int clip_x2,
                               int clip_y2) {
  // Requests are taken out before anything else because AbsoluteMakeVisible calls SetPosition
  // again; the nested call finds an empty queue.
  std::vector<Request> requests;
  requests.swap(requests_);
  TarnFrame::SetPosition(screen_x, screen_y, clip_x1, clip_y1, clip_x2, clip_y2);
  if (child_ == nullptr) return;
  const bool limits_width = max_width_ != kSizeUnlimited;
  const bool limits_height = max_height_ != kSizeUnlimited;
  // Only limited axes clip to the frame's own box; an unlimited axis keeps the parent's clip.
  if (limits_width || limits_height) {
    Clipper()->SetClipRectangle(limits_width ? screen_x : clip_x1,
                                limits_height ? screen_y : clip_y1,
                                limits_width ? screen_x + width_ - 1 : clip_x2,
                                limits_height ? screen_y + height_ - 1 : clip_y2);
  } else {
    Clipper()->SetClipRectangle(clip_x1, clip_y1, clip_x2, clip_y2);
  }
  child_->SetPosition(screen_x + offset_x_, screen_y + offset_y_, clip_x1, clip_y1, clip_x2,
                      clip_y2);
  // Requests are resolved against the content size just laid out, as fractions rounded to pixels.
  const int content_width = child_->GetWidth(), content_height = child_->GetHeight();
  for (const Request& r : requests) {
    AbsoluteMakeVisible((int)(content_width * r.x1 + 0.5f), (int)(content_height * r.y1 + 0.5f),
                        (int)(content_width * r.x2 + 0.5f), (int)(content_height * r.y2 + 0.5f),
                        r.center);
  }
}

// Coordinates are in content pixels. The offsets are turned into scroll positions, adjusted, and
// turned back, and then the frame is re-placed with its stored coordinates.
void MaxSizeFrame::AbsoluteMakeVisible(int x1, int y1, int x2, int y2, bool center) {
  if (child_ == nullptr) return;
  offset_x_ = -MakeVisiblePosition(-offset_x_, width_, child_->GetWidth(), x1, x2, center);
  offset_y_ = -MakeVisiblePosition(-offset_y_, height_, child_->GetHeight(), y1, y2, center);
  SetPosition(x_, y_, clip_x1_, clip_y1_, clip_x2_, clip_y2_);
}

void MaxSizeFrame::RelativeMakeVisible(float x1, float y1, float x2, float y2, bool center) {
  requests_.push_back(Request{x1, y1, x2, y2, center});
}

void MaxSizeFrame::OnChildPing(TarnFrame* child, int x1, int y1, int x2, int y2, bool center) {
  const int old_x = offset_x_, old_y = offset_y_;
  // Subtracting the non-positive offset converts the ping's rectangle into content pixels. dx and
  // dy then report where the rectangle shows after scrolling.
  AbsoluteMakeVisible(x1 - offset_x_, y1 - offset_y_, x2 - offset_x_, y2 - offset_y_, center);
  const int dx = offset_x_ - old_x, dy = offset_y_ - old_y;
  AddPing(new AbsolutePing(this, x1 + dx, y1 + dy, x2 + dx, y2 + dy, center));
}

// The one-axis maximum frames

MaxWidthFrame::MaxWidthFrame(TarnFrame* child, float max_width) {
  // The inner MaxSizeFrame limits only the width, and GetMaxSizeFrame relies on it being the only
  // child.
  SetChild(new MaxSizeFrame(child, max_width, kSizeUnlimited));
}

MaxSizeFrame* MaxWidthFrame::GetMaxSizeFrame() const {
  return static_cast<MaxSizeFrame*>(child_);
}

// The unlimited axis gets a zero span, which MakeVisiblePosition resolves to 0 because the content
// fits on that axis.
void MaxWidthFrame::AbsoluteMakeVisible(int x1, int x2, bool center) {
  GetMaxSizeFrame()->AbsoluteMakeVisible(x1, 0, x2, 0, center);
}

void MaxWidthFrame::RelativeMakeVisible(float x1, float x2, bool center) {
  GetMaxSizeFrame()->RelativeMakeVisible(x1, 0, x2, 0, center);
}

// The mirror of MaxWidthFrame: only the height is limited.
MaxHeightFrame::MaxHeightFrame(TarnFrame* child, float max_height) {
  SetChild(new MaxSizeFrame(child, kSizeUnlimited, max_height));
}

MaxSizeFrame* MaxHeightFrame::GetMaxSizeFrame() const {
  return static_cast<MaxSizeFrame*>(child_);
}

void MaxHeightFrame::AbsoluteMakeVisible(int y1, int y2, bool center) {
  GetMaxSizeFrame()->AbsoluteMakeVisible(0, y1, 0, y2, center);
}

void MaxHeightFrame::RelativeMakeVisible(float y1, float y2, bool center) {
  GetMaxSizeFrame()->RelativeMakeVisible(0, y1, 0, y2, center);
}

// A minimum and a maximum of the same width: the content is padded up to the width and clipped
// down to it.
ExactWidthFrame::ExactWidthFrame(TarnFrame* child, float width)
    : MaxWidthFrame(new MinWidthFrame(child, width, 0), width) {}

ExactHeightFrame::ExactHeightFrame(TarnFrame* child, float height)
    : MaxHeightFrame(new MinHeightFrame(child, height, 0), height) {}
