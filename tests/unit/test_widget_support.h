// Helpers of the widget tests: the window and font of the replay tests, and
// views of plain, known numbers (fixed paddings, square arrows, a 10-pixel slider) that
// draw nothing but the frames handed to them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "Tarn/GuiTextStyle.h"
#include "Tarn/PaddedFrame.h"
#include "Tarn/TarnFrameWidgets.h"
#include "support/InputReplay.h"

namespace widget_test {

using Padding = std::array<int, 4>;  // left, top, right, bottom

inline void setPadding(const Padding& padding, int* left, int* top, int* right, int* bottom) {
  *left = padding[0];
  *top = padding[1];
  *right = padding[2];
  *bottom = padding[3];
}

// Squares of the smaller side offered.
class SquareArrowView : public ArrowView {
 public:
  void OnResize(int rec_width, int rec_height, Direction direction, int* width,
                int* height) const override {
    *width = *height = std::min(rec_width, rec_height);
  }
  void Render(int x1, int y1, int x2, int y2, Direction direction) const override {}
};

// One padding when up and another when down.
class PadButtonView : public ButtonView {
 public:
  PadButtonView(const Padding& up, const Padding& down) : up_(up), down_(down) {}
  void OnResize(int rec_width, int rec_height, bool is_down, int* left, int* top, int* right,
                int* bottom) const override {
    setPadding(is_down ? down_ : up_, left, top, right, bottom);
  }
  void Render(int x1, int y1, int x2, int y2, bool is_down, bool is_primary_focus,
              const PaddedFrame* padded_frame) const override {
    padded_frame->Render();
  }

 private:
  Padding up_, down_;
};

class PadInputBoxView : public InputBoxView {
 public:
  explicit PadInputBoxView(const Padding& padding) : padding_(padding) {}
  void OnResize(int rec_width, int rec_height, int* left, int* top, int* right,
                int* bottom) const override {
    setPadding(padding_, left, top, right, bottom);
  }
  void Render(int x1, int y1, int x2, int y2, const PaddedFrame* padded_frame) const override {
    padded_frame->Render();
  }

 private:
  Padding padding_;
};

class PadWindowView : public WindowView {
 public:
  PadWindowView(const GuiTextStyle& title_style, const Padding& title, const Padding& inner)
      : title_style_(title_style), title_(title), inner_(inner) {}
  const GuiTextStyle& GetTitleStyle() const override { return title_style_; }
  void OnResize(int rec_width, int rec_height, bool has_title, int* title_left, int* title_top,
                int* title_right, int* title_bottom, int* inner_left, int* inner_top,
                int* inner_right, int* inner_bottom) const override {
    setPadding(title_, title_left, title_top, title_right, title_bottom);
    setPadding(inner_, inner_left, inner_top, inner_right, inner_bottom);
  }
  void Render(int x1, int y1, int x2, int y2, const PaddedFrame* title_frame,
              const PaddedFrame* inner_frame) const override {}

 private:
  GuiTextStyle title_style_;
  Padding title_, inner_;
};

// A fixed thickness and least tab length; buttons without padding, so that a
// horizontal slider's buttons are thickness x thickness squares.
class PlainSliderView : public SliderView {
 public:
  PlainSliderView(const ArrowView* arrow_view, const ButtonView* button_view, int thickness,
                  int min_tab_length)
      : arrow_view_(arrow_view),
        button_view_(button_view),
        thickness_(thickness),
        min_tab_length_(min_tab_length) {}
  const ArrowView* GetArrowView() const override { return arrow_view_; }
  const ButtonView* GetButtonView() const override { return button_view_; }
  int GetWidthOnResize(int rec_width, int rec_height, bool is_horizontal) const override {
    return thickness_;
  }
  int GetMinTabLengthOnResize(int width, int height, bool is_horizontal) const override {
    return min_tab_length_;
  }
  void Render(int x1, int y1, int x2, int y2, bool is_horizontal, bool is_primary_focus, int tab_x1,
              int tab_y1, int tab_x2, int tab_y2, const TarnFrame* back_button,
              const TarnFrame* forward_button) const override {}

 private:
  const ArrowView* arrow_view_;
  const ButtonView* button_view_;
  int thickness_, min_tab_length_;
};

// A leaf of a fixed size that remembers what it was last offered.
class Box : public TarnFrame {
 public:
  Box(int width, int height) : natural_w_(width), natural_h_(height) {}
  void RecomputeSize(int rec_width, int rec_height) override {
    rec_w_ = rec_width;
    rec_h_ = rec_height;
    width_ = natural_w_;
    height_ = natural_h_;
  }
  void Render() const override {}
  int rec_w_ = -1, rec_h_ = -1;

 private:
  int natural_w_, natural_h_;
};

using replay_test::gFont;
inline const ArrowView* gSquareArrows = nullptr;
// Up: 1, 1, 2, 2; down: 2, 2, 1, 1, the same sums.
inline const ButtonView* gShiftingButtons = nullptr;
inline const ButtonView* gBareButtons = nullptr;
// 10 pixels thick, tabs of at least 3 pixels, bare buttons.
inline const SliderView* gThinSliders = nullptr;

inline GuiTextStyle textStyle() {
  return GuiTextStyle(Color(0, 0, 0, 1), 0.025f, gFont, 0);
}

// Without the default frame style: every widget gets the views above.
class WidgetEnvironment : public replay_test::GuiEnvironment {
 public:
  WidgetEnvironment() : GuiEnvironment(false) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GuiEnvironment::SetUp());
    gSquareArrows = new SquareArrowView;
    gShiftingButtons = new PadButtonView({1, 1, 2, 2}, {2, 2, 1, 1});
    gBareButtons = new PadButtonView({0, 0, 0, 0}, {0, 0, 0, 0});
    gThinSliders = new PlainSliderView(gSquareArrows, gBareButtons, 10, 3);
  }
  void TearDown() override {
    window()->ClearFrames();
    ArrowView::DeleteAll();
    ButtonView::DeleteAll();
    SliderView::DeleteAll();
    InputBoxView::DeleteAll();
    WindowView::DeleteAll();
    GuiEnvironment::TearDown();
  }
};

}  // namespace widget_test
