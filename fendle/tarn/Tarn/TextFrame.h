// One line of text in one style.
#pragma once

#include <string>

#include "Tarn/GuiTextStyle.h"
#include "Tarn/TarnFrameBase.h"

class TextRenderer;

class TextFrame : public TarnFrame {
 public:
  TextFrame(std::string text, const GuiTextStyle& style);
  ~TextFrame() override;

  std::string GetType() const override { return "TextFrame"; }
  const std::string& GetText() const { return text_; }
  void SetText(const std::string& text);
  void SetTextSize(float size);
  void SetColor(const Color& color) { style_.color = color; }
  const GuiTextStyle& GetStyle() const { return style_; }
  // Null until the frame was first sized.
  const TextRenderer* GetRenderer() const { return renderer_; }

  // The pixel height of a text size in the program's window.
  static int GetFontPixelHeight(float size);

  void Render() const override;
  void RecomputeSize(int rec_width, int rec_height) override;

 private:
  std::string text_;
  GuiTextStyle style_;
  TextRenderer* renderer_ = nullptr;
};
