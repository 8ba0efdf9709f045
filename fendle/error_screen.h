// The screen that stands in for the scripts while they are broken: the error
// and its Lua traceback in the host's font over a dark background, drawn by
// the host alone.
#pragma once

#include <string>

#include "Tarn/TarnFrameBase.h"

class FancyTextFrame;

class ErrorScreen : public SingleParentFrame {
 public:
  // Hidden until an error is shown.
  ErrorScreen();

  std::string GetType() const override { return "ErrorScreen"; }
  // Shows the error; a long one is cut to what fits a screen.
  void ShowError(const std::string& error);
  void Clear();

  void Render() const override;
  void RecomputeSize(int rec_width, int rec_height) override;
  void SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1, int clip_x2,
                   int clip_y2) override;

 private:
  int Margin() const { return height_ / 32; }

  FancyTextFrame* text_;
};
