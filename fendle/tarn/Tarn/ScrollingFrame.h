// A view of a content frame of any size, clipped to what fits, with a
// horizontal and a vertical scroll bar that appear only while the content
// overflows that axis. The bars are sliders, so they answer to the mouse and
// to the derived scroll and page keys.
#pragma once

#include <vector>

#include "Tarn/FocusFrame.h"
#include "Tarn/FrameStyle.h"
#include "Tarn/SliderFrame.h"
#include "Tarn/TarnFrameBase.h"

class ClippedFrame;

// The scrolling machinery, without keyboard focus of its own.
class UnfocusableScrollingFrame : public MultiParentFrame {
 public:
  // Takes ownership of content; the view draws the scroll bars.
  UnfocusableScrollingFrame(TarnFrame* content, const SliderView* view = gSliderView);

  std::string GetType() const override { return "UnfocusableScrollingFrame"; }

  TarnFrame* GetContent() const { return content_; }
  // Null while the content fits that axis.
  SliderFrame* GetHorzBar() const { return horz_bar_; }
  SliderFrame* GetVertBar() const { return vert_bar_; }
  // The part of the content in view, in pixels.
  int GetVisibleWidth() const { return visible_width_; }
  int GetVisibleHeight() const { return visible_height_; }

  // Scrolls so that the rectangle, in content pixels, is in view (centred
  // when asked), and places the content again.
  void AbsoluteMakeVisible(int x1, int y1, int x2, int y2, bool center);
  // The same in fractions of the content's size, applied at the next placing,
  // when the content's size is final.
  void RelativeMakeVisible(float x1, float y1, float x2, float y2, bool center);
  // Places the content and the bars again where the frame was last placed,
  // as after a tab moved.
  void PlaceChildren();

  void RecomputeSize(int rec_width, int rec_height) override;
  void SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1, int clip_x2,
                   int clip_y2) override;
  void OnChildPing(TarnFrame* child, int x1, int y1, int x2, int y2, bool center) override;

 private:
  struct Request {
    float x1, y1, x2, y2;
    bool center;
  };

  // The steps of RecomputeSize.
  void AddBarsWhileOverflowing(int rec_width, int rec_height, SliderFrame** spare_horz,
                               SliderFrame** spare_vert);
  SliderFrame* ShowBar(SliderFrame::Direction direction, SliderFrame** spare);
  void DropSpareBar(SliderFrame* spare, ListId* id);
  // Moves the tabs without placing anything.
  void MoveTabsToShow(int x1, int y1, int x2, int y2, bool center);

  std::vector<Request> requests_;
  TarnFrame* content_;
  ClippedFrame* clipper_;
  SliderFrame* horz_bar_ = nullptr;
  SliderFrame* vert_bar_ = nullptr;
  // Kept while a bar is taken off during a size computation.
  ListId horz_bar_id_ = 0;
  ListId vert_bar_id_ = 0;
  int visible_width_ = 0;
  int visible_height_ = 0;
  const SliderView* view_;
};

// A scrolling frame that can take the keyboard focus and be scrolled by keys.
class ScrollingFrame : public FocusFrame {
 public:
  ScrollingFrame(TarnFrame* content, const SliderView* view = gSliderView);

  std::string GetType() const override { return "ScrollingFrame"; }

  UnfocusableScrollingFrame* GetScroller() const { return scroller_; }

  // One step is a tenth of the visible extent, one page nine tenths, both
  // rounded up; a call on an axis without a bar does nothing.
  void ScrollUp();
  void ScrollDown();
  void ScrollLeft();
  void ScrollRight();
  void PageUp();
  void PageDown();
  void PageLeft();
  void PageRight();

  void AbsoluteMakeVisible(int x1, int y1, int x2, int y2, bool center);
  void RelativeMakeVisible(float x1, float y1, float x2, float y2, bool center);

 private:
  enum Amount { kStep, kPage };
  // Moves the bar's tab by steps or pages (negative: back).
  void Scroll(SliderFrame* bar, int count, Amount amount);

  UnfocusableScrollingFrame* scroller_;
};
