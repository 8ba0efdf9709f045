/*
 * Holds the global views that frames draw with, and builds a default set of them from one font.
 * InitDefaultFrameStyle first clears any earlier set. It then creates the views in dependency
 * order: the slider takes the arrow and button views, and the dialog takes the input box, button,
 * slider, prompt and window views, so those exist before it. It also replaces the global text
 * style with black text of size 0.025 in the given font. ClearFrameStyle calls each view class's
 * DeleteAll and then nulls every global.
 */
#include "Tarn/FrameStyle.h"

#include "Tarn/DefaultFrameViews.h"

const InputBoxView* gInputBoxView = nullptr;
const TextPromptView* gTextPromptView = nullptr;
const ArrowView* gArrowView = nullptr;
const ButtonView* gButtonView = nullptr;
const SliderView* gSliderView = nullptr;
const WindowView* gWindowView = nullptr;
const MenuView* gMenuView = nullptr;
const DialogView* gDialogView = nullptr;

void InitDefaultFrameStyle(const Font* font) {
  // Clearing first means a repeated call leaves no earlier views behind the new globals.
  ClearFrameStyle();
  const Color black(0, 0, 0, 1), dark_grey(0.2f, 0.2f, 0.2f, 1), white(1, 1, 1, 1);
  const Color grey(0.5f, 0.5f, 0.5f, 1), light_grey(0.9f, 0.9f, 0.9f, 1);
  const Color prompt_blue(0, 0, 0.75f, 1);
  const GuiTextStyle text(black, 0.025f, font, 0);
  const GuiTextStyle prompt_text(Color(0, 0, 0.5f, 1), 0.025f, font, 0);
  // Styles built later through GuiTextStyle's shorter constructors copy from this value, so they
  // pick up the font.
  gGuiTextStyle = text;

  gInputBoxView = new DefaultInputBoxView(white, dark_grey);
  gTextPromptView = new DefaultTextPromptView(Color(0.6f, 0.6f, 1, 1), prompt_blue, prompt_text);
  gArrowView = new DefaultArrowView(black);
  gButtonView = new DefaultButtonView(/*bevel_size=*/0.003f, Color(0, 0, 1, 1), dark_grey, white,
                                      grey, light_grey, Color(0.75f, 0.75f, 0.77f, 1));
  gSliderView = new DefaultSliderView(gArrowView, gButtonView, /*width=*/0.03f,
                                      /*tab_bevel_size=*/0.003f, Color(0.7f, 0.7f, 0.7f, 1),
                                      dark_grey, dark_grey, white, grey, light_grey);
  gWindowView = new DefaultWindowView(Color(0.9f, 0.9f, 0.95f, 1), Color(0.6f, 0.6f, 0.7f, 1),
                                      Color(0.8f, 0.8f, 0.8f, 1), text);
  // The menu keeps its own prompt view, with a lighter background than gTextPromptView. No global
  // points to it.
  const TextPromptView* menu_prompt_view =
      new DefaultTextPromptView(Color(0.75f, 0.75f, 1, 1), prompt_blue, prompt_text);
  gMenuView = new DefaultMenuView(text, menu_prompt_view, Color(0.55f, 0.55f, 0.9f, 1),
                                  Color(0.7f, 0.7f, 0.95f, 1));
  gDialogView = new DefaultDialogView(
      gInputBoxView, gButtonView, gSliderView, gTextPromptView, gWindowView, text,
      GuiTextStyle(Color(0, 0, 0.25f, 1), 0.025f, font, 0), /*vert_justify=*/0.4f,
      /*rec_width=*/0.7f, /*rec_height=*/0.6f, /*text_horz_justify=*/0,
      /*buttons_horz_justify=*/0.5f, /*padding=*/0.02f, 0.02f, 0.02f, 0.02f,
      /*inner_horz_padding=*/0.03f, /*inner_vert_padding=*/0.03f);
}

void ClearFrameStyle() {
  InputBoxView::DeleteAll();
  TextPromptView::DeleteAll();
  ArrowView::DeleteAll();
  ButtonView::DeleteAll();
  SliderView::DeleteAll();
  WindowView::DeleteAll();
  MenuView::DeleteAll();
  DialogView::DeleteAll();
  // The views are gone: leave nothing that points to them.
  gInputBoxView = nullptr;
  gTextPromptView = nullptr;
  gArrowView = nullptr;
  gButtonView = nullptr;
  gSliderView = nullptr;
  gWindowView = nullptr;
  gMenuView = nullptr;
  gDialogView = nullptr;
}
