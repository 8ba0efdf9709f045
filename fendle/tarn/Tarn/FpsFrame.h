// Shows the current frame rate.
#pragma once

#include "Tarn/GuiTextStyle.h"
#include "Tarn/TarnFrameBase.h"

class TextFrame;

class FpsFrame : public SingleParentFrame {
 public:
  FpsFrame();
  // The style of the text that shows the rate.
  explicit FpsFrame(const GuiTextStyle& style);

  std::string GetType() const override { return "FpsFrame"; }
  void Think(int dt) override;

 private:
  // The text frame that shows the rate, kept so that Think can change its text.
  TextFrame* text_;
};
