// Sliders: a tab that moves along a track between two arrow buttons, as in a
// scroll bar. Positions are logical units: the tab covers tab position ..
// tab position + tab size of 0 .. total size, and is kept within it.
//
// - SliderButtonFrame is an arrow button of a slider; it stops answering (and
//   asking to be shown) when the tab cannot move its way any more.
// - DummySliderFrame lays out the buttons, the track and the tab, and maps
//   pixels on the track to logical positions and back. Its view gives its
//   thickness and the tab's least length, and draws it with its buttons.
// - SliderFrame moves the tab: one step per press of an arrow button (and its
//   repeats), one page per press of a page key or of the mouse on the track
//   beside the tab (repeating while held, until the tab reaches the mouse),
//   and along with the mouse while the tab is dragged. A step is a tenth of
//   the tab size and a page nine tenths, both rounded up.
#pragma once

#include "Tarn/ArrowFrame.h"
#include "Tarn/ButtonFrame.h"
#include "Tarn/FrameStyle.h"
#include "Tarn/FrameViews.h"
#include "Tarn/HotKeyTracker.h"
#include "Tarn/TarnFrameBase.h"

class SliderButtonFrame : public ButtonFrame {
 public:
  // A button of the content that moves the tab towards 0 when is_back.
  SliderButtonFrame(TarnFrame* content, const ButtonView* view, bool is_back);

  // A button showing an arrow of the direction, pressed also by the gui key of
  // that direction (kGuiKeyUp for Up, and so on). Up and Left are back buttons.
  static SliderButtonFrame* Factory(ArrowFrame::Direction direction, const ArrowView* arrow_view,
                                    const ButtonView* button_view);

  std::string GetType() const override { return "SliderButtonFrame"; }
  bool IsBack() const { return is_back_; }

  bool OnKeyEvent(const KeyEvent& event, bool gained_focus) override;

 private:
  bool is_back_;
};

class DummySliderFrame : public MultiParentFrame {
 public:
  enum Direction { Horizontal = 0, Vertical = 1 };
  // Makes the arrow buttons: SliderButtonFrame::Factory or one of that form.
  using ButtonFactory = SliderButtonFrame* (*)(ArrowFrame::Direction direction,
                                               const ArrowView* arrow_view,
                                               const ButtonView* button_view);

  // The tab position is kept as given until the first size computation.
  DummySliderFrame(Direction direction, int tab_size, int total_size, int tab_position,
                   ButtonFactory factory, const SliderView* view);

  std::string GetType() const override { return "DummySliderFrame"; }

  // Clamped to 0 .. total size - tab size.
  void SetTabPosition(int position);
  void SetTabSize(int tab_size);
  void SetTotalSize(int total_size);
  int GetTabPosition() const { return tab_position_; }
  int GetTabSize() const { return tab_size_; }
  int GetTotalSize() const { return total_size_; }

  Direction GetDirection() const { return direction_; }
  bool IsHorizontal() const { return direction_ == Horizontal; }
  // Left or up, and right or down.
  SliderButtonFrame* GetBackButton() const { return back_button_; }
  SliderButtonFrame* GetForwardButton() const { return forward_button_; }
  const SliderView* GetView() const { return view_; }

  // The tab's rectangle, relative to the slider's top-left pixel.
  void GetTabCoordinates(int* x1, int* y1, int* x2, int* y2) const;
  int GetTabLength() const { return tab_length_; }
  // The pixels between the two buttons.
  int GetTrackLength() const { return track_length_; }
  // A point relative to the slider as a pixel along the track (0 is the
  // track's first pixel; outside the track it is below 0 or past its end).
  int PixelToPixelLocation(int x, int y) const;
  // The track pixel at which the tab starts when it is at position.
  int LogicalPositionToFirstPixelLocation(int position) const;
  // The largest position whose tab starts at or before the track pixel.
  int PixelLocationToLogicalPosition(int pixel) const;
  void RecomputeTabScreenPosition();

  void Render() const override;
  void SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1, int clip_x2,
                   int clip_y2) override;
  void RecomputeSize(int rec_width, int rec_height) override;

 private:
  // A button's extent along the slider's axis.
  int Extent(const TarnFrame* button) const;

  Direction direction_;
  SliderButtonFrame* back_button_;
  SliderButtonFrame* forward_button_;
  int tab_size_, total_size_, tab_position_;
  int tab_x1_, tab_y1_, tab_x2_, tab_y2_;
  int tab_length_;
  int track_length_;
  const SliderView* view_;
};

class SliderFrame : public SingleParentFrame {
 public:
  using Direction = DummySliderFrame::Direction;
  static constexpr Direction Horizontal = DummySliderFrame::Horizontal;
  static constexpr Direction Vertical = DummySliderFrame::Vertical;

  // What a primary click on the slider is doing.
  enum MouseMode { kMouseNone = 0, kMousePaging = 1, kMouseDragging = 2 };

  SliderFrame(Direction direction, int tab_size, int total_size, int tab_position,
              const SliderView* view = gSliderView);

  std::string GetType() const override { return "SliderFrame"; }

  // One step per press (the arrow buttons' hot keys).
  void AddStepBackKey(const TarnKey& key);
  void AddStepForwardKey(const TarnKey& key);
  // One page per press.
  void AddPageBackKey(const TarnKey& key);
  void AddPageForwardKey(const TarnKey& key);

  void SetTabPosition(int position) { GetSlider()->SetTabPosition(position); }
  void SetTabSize(int tab_size) { GetSlider()->SetTabSize(tab_size); }
  void SetTotalSize(int total_size) { GetSlider()->SetTotalSize(total_size); }
  int GetTabPosition() const { return GetSlider()->GetTabPosition(); }
  int GetTabSize() const { return GetSlider()->GetTabSize(); }
  int GetTotalSize() const { return GetSlider()->GetTotalSize(); }
  int GetStepSize() const { return (GetTabSize() + 9) / 10; }
  int GetPageSize() const { return (GetTabSize() + 1) * 9 / 10; }
  MouseMode GetMouseMode() const { return mouse_mode_; }
  DummySliderFrame* GetSlider() const { return static_cast<DummySliderFrame*>(child_); }

  bool OnKeyEvent(const KeyEvent& event, bool gained_focus) override;
  void Think(int dt) override;
  void OnFocusChange() override;

 private:
  bool OnPageKeys(const KeyEvent& event);
  bool OnMouse(const KeyEvent& event);
  void PingSelf();

  MouseMode mouse_mode_;
  int drag_offset_;
  // The track pixel where the drag began, until the mouse first leaves it.
  int grab_pixel_;
  HotKeyTracker page_back_tracker_;
  HotKeyTracker page_forward_tracker_;
};
