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
  GuiTextStyle(const Color& color, float size, const Font* font, unsigned int flags)
      : color(color), size(size), font(font), flags(flags) {}
};

// The default style of new text frames.
extern GuiTextStyle gGuiTextStyle;

// Sets the default style for the given font. The default views of the widgets
// are not installed yet.
void InitDefaultFrameStyle(const Font* font);
