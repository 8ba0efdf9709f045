// The style of text in frames: colour, size, font and style flags.
#pragma once

#include "Tarn/Color.h"

class Font;

struct GuiTextStyle {
  Color color;
  float size;  // a fraction of the window's height
  const Font* font;
  unsigned int flags;  // kFontBold, kFontItalic, kFontUnderline

  // Each takes what it is not given from gGuiTextStyle.
  GuiTextStyle();
  explicit GuiTextStyle(const Color& color);
  GuiTextStyle(const Color& color, float size);
  GuiTextStyle(const Color& color, float size, const Font* font);
  constexpr GuiTextStyle(const Color& color, float size, const Font* font, unsigned int flags)
      : color(color), size(size), font(font), flags(flags) {}
};

// The default style of new text frames: black, 0.025 of the window's height,
// no font, until InitDefaultFrameStyle (Tarn/FrameStyle.h) sets it for a font.
extern GuiTextStyle gGuiTextStyle;
