// The library's own looks for its widgets: flat grey boxes with bevelled
// buttons, black arrows and windows with a shaded title bar. InitDefaultFrameStyle
// (Tarn/FrameStyle.h) makes one of each with the standard values; a program
// makes a variant by constructing one with values of its own.
//
// Like every view, a default view belongs to its interface's registry from the
// moment it is constructed: make it with new and never delete it by hand.
//
// Sizes given as floats are fractions of the smaller side of the window.
#pragma once

#include "Tarn/Color.h"
#include "Tarn/FrameViews.h"
#include "Tarn/GuiTextStyle.h"

// A filled box with a one-pixel outline.
class DefaultInputBoxView : public InputBoxView {
 public:
  DefaultInputBoxView(const Color& fill_color, const Color& outline_color);

  void OnResize(int rec_width, int rec_height, int* left, int* top, int* right,
                int* bottom) const override;
  void Render(int x1, int y1, int x2, int y2, const PaddedFrame* padded_frame) const override;

 private:
  Color fill_color_;
  Color outline_color_;
};

// Text with a filled selection and a blinking "|" cursor: shown for 0.4 s,
// fading out over 0.1 s, hidden for 0.4 s and fading in over 0.1 s.
class DefaultTextPromptView : public TextPromptView {
 public:
  DefaultTextPromptView(const Color& selection_color, const Color& cursor_color,
                        const GuiTextStyle& text_style);

  // The cursor's opacity at a time in milliseconds within the blink second.
  static float GetCursorAlpha(int time);

  const GuiTextStyle& GetTextStyle() const override { return text_style_; }
  void OnResize(int rec_width, int rec_height, const TextFrame* text_frame, int* left, int* top,
                int* right, int* bottom) const override;
  // Wraps *cursor_timer to the blink second.
  void Render(int x1, int y1, int x2, int y2, int cursor_pos, int* cursor_timer,
              int selection_start, int selection_end, bool is_in_focus,
              const TextFrame* text_frame) const override;

 private:
  Color selection_color_;
  Color cursor_color_;
  GuiTextStyle text_style_;
};

// A solid triangle, as large as the smaller side of the space it is offered.
class DefaultArrowView : public ArrowView {
 public:
  explicit DefaultArrowView(const Color& color);

  void OnResize(int rec_width, int rec_height, Direction direction, int* width,
                int* height) const override;
  void Render(int x1, int y1, int x2, int y2, Direction direction) const override;

 private:
  Color color_;
};

// A raised bevelled box that sinks when pressed; the button in focus gets a
// coloured outline and a dotted rectangle around its content.
class DefaultButtonView : public ButtonView {
 public:
  DefaultButtonView(float bevel_size, const Color& focus_color, const Color& border_color,
                    const Color& highlight_color, const Color& shadow_color,
                    const Color& face_color, const Color& pressed_face_color);

  // The padding is one pixel more on the right and bottom when the button is
  // up, and on the left and top when it is down, so that pressing moves the
  // content without resizing the button.
  void OnResize(int rec_width, int rec_height, bool is_down, int* left, int* top, int* right,
                int* bottom) const override;
  void Render(int x1, int y1, int x2, int y2, bool is_down, bool is_primary_focus,
              const PaddedFrame* padded_frame) const override;

 private:
  float bevel_size_;
  Color focus_color_;
  Color border_color_;
  Color highlight_color_;
  Color shadow_color_;
  Color face_color_;
  Color pressed_face_color_;
};

// A flat track between two arrow buttons, with a raised tab.
class DefaultSliderView : public SliderView {
 public:
  DefaultSliderView(const ArrowView* arrow_view, const ButtonView* button_view, float width,
                    float tab_bevel_size, const Color& track_color, const Color& track_border_color,
                    const Color& tab_border_color, const Color& tab_highlight_color,
                    const Color& tab_shadow_color, const Color& tab_face_color);

  const ArrowView* GetArrowView() const override { return arrow_view_; }
  const ButtonView* GetButtonView() const override { return button_view_; }
  // At least 2 pixels.
  int GetWidthOnResize(int rec_width, int rec_height, bool is_horizontal) const override;
  // 6 pixels, or the whole track when it is shorter.
  int GetMinTabLengthOnResize(int width, int height, bool is_horizontal) const override;
  void Render(int x1, int y1, int x2, int y2, bool is_horizontal, bool is_primary_focus, int tab_x1,
              int tab_y1, int tab_x2, int tab_y2, const TarnFrame* back_button,
              const TarnFrame* forward_button) const override;

 private:
  const ArrowView* arrow_view_;
  const ButtonView* button_view_;
  float width_;
  float tab_bevel_size_;
  Color track_color_;
  Color track_border_color_;
  Color tab_border_color_;
  Color tab_highlight_color_;
  Color tab_shadow_color_;
  Color tab_face_color_;
};

// A grey panel in a double outline; the title bar is shaded from the light
// colour at its top to the dark one a quarter of the way down and back.
class DefaultWindowView : public WindowView {
 public:
  DefaultWindowView(const Color& light_color, const Color& dark_color, const Color& interior_color,
                    const GuiTextStyle& title_style);

  const GuiTextStyle& GetTitleStyle() const override { return title_style_; }
  void OnResize(int rec_width, int rec_height, bool has_title, int* title_left, int* title_top,
                int* title_right, int* title_bottom, int* inner_left, int* inner_top,
                int* inner_right, int* inner_bottom) const override;
  void Render(int x1, int y1, int x2, int y2, const PaddedFrame* title_frame,
              const PaddedFrame* inner_frame) const override;

 private:
  Color light_color_;
  Color dark_color_;
  Color interior_color_;
  GuiTextStyle title_style_;
};

// Items on a bare background, the selected one on a filled rectangle whose
// colour shows whether the menu is in focus.
class DefaultMenuView : public MenuView {
 public:
  DefaultMenuView(const GuiTextStyle& text_style, const TextPromptView* text_prompt_view,
                  const Color& focused_selection_color, const Color& unfocused_selection_color);

  const GuiTextStyle& GetTextStyle() const override { return text_style_; }
  const TextPromptView* GetTextPromptView() const override { return text_prompt_view_; }
  void OnResize(int rec_width, int rec_height, int* left, int* top, int* right,
                int* bottom) const override;
  void Render(int x1, int y1, int x2, int y2, int selection_x1, int selection_y1, int selection_x2,
              int selection_y2, bool is_in_focus, const List<TarnFrame*>& items) const override;

 private:
  GuiTextStyle text_style_;
  const TextPromptView* text_prompt_view_;
  Color focused_selection_color_;
  Color unfocused_selection_color_;
};

// The views and proportions of dialogs. It draws nothing itself.
class DefaultDialogView : public DialogView {
 public:
  // rec_width and rec_height are fractions of the window's width and height,
  // the four paddings fractions of its smaller side and the inner paddings
  // fractions of its height.
  DefaultDialogView(const InputBoxView* input_box_view, const ButtonView* button_view,
                    const SliderView* slider_view, const TextPromptView* text_prompt_view,
                    const WindowView* window_view, const GuiTextStyle& text_style,
                    const GuiTextStyle& button_text_style, float vert_justify, float rec_width,
                    float rec_height, float text_horz_justify, float buttons_horz_justify,
                    float padding_left, float padding_top, float padding_right,
                    float padding_bottom, float inner_horz_padding, float inner_vert_padding);

  const TextPromptView* GetTextPromptView() const override { return text_prompt_view_; }
  const InputBoxView* GetInputBoxView() const override { return input_box_view_; }
  const WindowView* GetWindowView() const override { return window_view_; }
  const ButtonView* GetButtonView() const override { return button_view_; }
  const SliderView* GetSliderView() const override { return slider_view_; }
  const GuiTextStyle& GetTextStyle() const override { return text_style_; }
  const GuiTextStyle& GetButtonTextStyle() const override { return button_text_style_; }
  float GetVertJustify() const override { return vert_justify_; }
  float GetRecWidth() const override { return rec_width_; }
  float GetRecHeight() const override { return rec_height_; }
  float GetTextHorzJustify() const override { return text_horz_justify_; }
  float GetButtonsHorzJustify() const override { return buttons_horz_justify_; }
  void GetPadding(float* left, float* top, float* right, float* bottom) const override;
  float GetInnerHorzPadding() const override { return inner_horz_padding_; }
  float GetInnerVertPadding() const override { return inner_vert_padding_; }

 private:
  const InputBoxView* input_box_view_;
  const ButtonView* button_view_;
  const SliderView* slider_view_;
  const TextPromptView* text_prompt_view_;
  const WindowView* window_view_;
  GuiTextStyle text_style_;
  GuiTextStyle button_text_style_;
  float vert_justify_;
  float rec_width_;
  float rec_height_;
  float text_horz_justify_;
  float buttons_horz_justify_;
  float padding_left_, padding_top_, padding_right_, padding_bottom_;
  float inner_horz_padding_;
  float inner_vert_padding_;
};
