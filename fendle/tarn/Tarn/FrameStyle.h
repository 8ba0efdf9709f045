// The frame style: the current default view of each kind, which widgets take
// when they are given no view of their own, and the default text style.
//
// System::Init builds a style without a font; a program that shows text
// rebuilds it with its font before it makes any frame. Every view, default or
// made by the program, belongs to its interface's registry (Tarn/FrameViews.h)
// and is deleted by ClearFrameStyle, so widgets must not outlive the style.
#pragma once

#include "Tarn/FrameViews.h"
#include "Tarn/GuiTextStyle.h"

class Font;

extern const InputBoxView* gInputBoxView;
extern const TextPromptView* gTextPromptView;
extern const ArrowView* gArrowView;
extern const ButtonView* gButtonView;
extern const SliderView* gSliderView;
extern const WindowView* gWindowView;
extern const MenuView* gMenuView;
extern const DialogView* gDialogView;

// Deletes every view there is, then sets gGuiTextStyle for the font and makes
// one default view of each kind (and a second text prompt view, the menu's).
// The font may be null; text frames need one, so the style must be rebuilt
// with a font before any text is shown.
void InitDefaultFrameStyle(const Font* font);

// Deletes every view of every kind and clears the globals above; they stay
// null until the next InitDefaultFrameStyle.
void ClearFrameStyle();
