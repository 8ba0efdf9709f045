/*
 * Defines the default text style (opaque black, size 0.025, no font, flags 0). The shorter
 * constructors fill each omitted argument from it at the moment of construction, so changing
 * gGuiTextStyle affects only styles made afterwards.
 */
#include "Tarn/GuiTextStyle.h"

GuiTextStyle gGuiTextStyle(Color(0, 0, 0, 1), 0.025f, nullptr, 0);

GuiTextStyle::GuiTextStyle() : GuiTextStyle(gGuiTextStyle) {}
GuiTextStyle::GuiTextStyle(const Color& color)
    : GuiTextStyle(color, gGuiTextStyle.size, gGuiTextStyle.font, gGuiTextStyle.flags) {}
GuiTextStyle::GuiTextStyle(const Color& color, float size)
    : GuiTextStyle(color, size, gGuiTextStyle.font, gGuiTextStyle.flags) {}
GuiTextStyle::GuiTextStyle(const Color& color, float size, const Font* font)
    : GuiTextStyle(color, size, font, gGuiTextStyle.flags) {}
