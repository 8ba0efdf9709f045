// An arrow pointing up, right, down or left; its view gives its size and
// draws it. Sliders use arrows on their step buttons.
#pragma once

#include "Tarn/FrameStyle.h"
#include "Tarn/FrameViews.h"
#include "Tarn/TarnFrameBase.h"

class ArrowFrame : public TarnFrame {
 public:
  // The directions of the arrow views, which the frame passes on to its view.
  using Direction = ArrowView::Direction;
  static constexpr Direction Up = ArrowView::Up;
  static constexpr Direction Right = ArrowView::Right;
  static constexpr Direction Down = ArrowView::Down;
  static constexpr Direction Left = ArrowView::Left;

  ArrowFrame(Direction direction, const ArrowView* view = gArrowView);

  std::string GetType() const override { return "ArrowFrame"; }
  Direction GetDirection() const { return direction_; }
  const ArrowView* GetView() const { return view_; }

  void Render() const override;
  void RecomputeSize(int rec_width, int rec_height) override;

 private:
  Direction direction_;
  const ArrowView* view_;
};
