/*
 * Default views that draw the GUI widgets with immediate-mode OpenGL: input boxes, text prompts
 * with a selection and a blinking cursor, arrows, bevelled buttons, sliders, titled windows, menus
 * and dialog settings. Most views pair a resize method, which reports padding or size so a frame
 * can lay out its children, with a Render method. Render draws the decoration into an inclusive
 * pixel rectangle and renders the children over it. Bevel and slider sizes scale with the window's
 * smaller side.
 */
#include "Tarn/DefaultFrameViews.h"

#include <algorithm>
#include <string>

#include "Tarn/Font.h"
#include "Tarn/OpenGl.h"
#include "Tarn/PaddedFrame.h"
#include "Tarn/System.h"
#include "Tarn/TarnWindow.h"
#include "Tarn/TextFrame.h"

namespace {

void SetColor(const Color& color) {
  glColor4f(color.r, color.g, color.b, color.a);
}

// A size given as a fraction of the smaller side of the window, in pixels.
int ScaledToWindow(float fraction) {
  // In an 800x600 window, 0.01 gives 6 pixels; the cast truncates any fraction.
  return (int)(std::min(window()->GetWidth(), window()->GetHeight()) * fraction);
}

// The width of a bevel: the scaled size, the border and one pixel more.
int BevelWidth(float bevel_size) {
  // A scaled size of 6 gives a bevel width of 8.
  return ScaledToWindow(bevel_size) + 2;
}

void FillTriangle(int ax, int ay, int bx, int by, int cx, int cy) {
  glBegin(GL_TRIANGLES);
  glVertex2i(ax, ay);
  glVertex2i(bx, by);
  glVertex2i(cx, cy);
  glEnd();
}

// A raised box: the border, the highlight along the top and left, the shadow
// along the bottom and right (meeting the highlight on the diagonals of the
// lower-left and upper-right corners) and the face. left is the width of the
// top and left edges and right that of the bottom and right edges, each with
// the border.
void DrawRaisedBox(int x1, int y1, int x2, int y2, int left, int right, const Color& border,
                   const Color& highlight, const Color& shadow, const Color& face) {
  // The whole interior is filled with highlight first; the shadow strips and the face then
  // overwrite it, leaving highlight only along the top and left.
  SetColor(border);
  GlUtils2d::DrawRectangle(x1, y1, x2, y2);
  SetColor(highlight);
  GlUtils2d::FillRectangle(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
  SetColor(shadow);
  GlUtils2d::FillRectangle(x1 + left, y2 - right + 1, x2 - 1, y2 - 1);
  // This triangle fills the bottom-left corner between the bottom shadow strip and the left
  // highlight, from (x1+1, y2) to the strip's inner start.
  FillTriangle(x1 + 1, y2, x1 + left, y2 - right + 1, x1 + left, y2);
  GlUtils2d::FillRectangle(x2 - right + 1, y1 + left, x2 - 1, y2 - 1);
  FillTriangle(x2 - right + 1, y1 + left, x2, y1 + 1, x2, y1 + left);
  SetColor(face);
  // The face is what remains inside both edges: with x1 0, x2 19, left 4 and right 5, it spans x 4
  // to 14.
  GlUtils2d::FillRectangle(x1 + left, y1 + left, x2 - right, y2 - right);
}

// The x offset of character boundary `boundary` from the left of the text, as
// the text frame measures it: the first character without its left bearing,
// the last one up to its ink.
int BoundaryOffset(const TextRenderer& renderer, const std::string& text, int boundary) {
  const int length = (int)text.size();
  // Out-of-range boundaries are clamped, so a cursor past the end measures the whole text.
  boundary = std::clamp(boundary, 0, length);
  int offset = 0;
  for (int i = 0; i < boundary; i++)
    offset += renderer.GetCharWidth(text[i], i == 0, i == length - 1);
  return offset;
}

}  // namespace

// DefaultInputBoxView

DefaultInputBoxView::DefaultInputBoxView(const Color& fill_color, const Color& outline_color)
    : fill_color_(fill_color), outline_color_(outline_color) {}

void DefaultInputBoxView::OnResize(int rec_width, int rec_height, int* left, int* top, int* right,
                                   int* bottom) const {
  *left = *top = *right = *bottom = 1;
}

void DefaultInputBoxView::Render(int x1, int y1, int x2, int y2,
                                 const PaddedFrame* padded_frame) const {
  SetColor(outline_color_);
  GlUtils2d::DrawRectangle(x1, y1, x2, y2);
  SetColor(fill_color_);
  GlUtils2d::FillRectangle(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
  // The padded content renders after the box, so it lies over the fill.
  padded_frame->Render();
}

// DefaultTextPromptView

DefaultTextPromptView::DefaultTextPromptView(const Color& selection_color,
                                             const Color& cursor_color,
                                             const GuiTextStyle& text_style)
    : selection_color_(selection_color), cursor_color_(cursor_color), text_style_(text_style) {}

float DefaultTextPromptView::GetCursorAlpha(int time) {
  // Over a 1000 ms cycle the cursor is fully shown until 400, fades out by 500, stays hidden until
  // 900 and fades back in by 1000; at 450 the alpha is 0.5.
  if (time <= 400) return 1;
  if (time <= 500) return 1 - (time - 400) / 100.0f;
  if (time <= 900) return 0;
  return (time - 900) / 100.0f;
}

void DefaultTextPromptView::OnResize(int rec_width, int rec_height, const TextFrame* text_frame,
                                     int* left, int* top, int* right, int* bottom) const {
  // Room for the cursor after the last character.
  const TextRenderer* renderer = text_frame->GetRenderer();
  *left = 1;
  *top = *bottom = 0;
  *right = renderer ? renderer->GetCharWidth('|', true, true) - 1 : 0;
}

void DefaultTextPromptView::Render(int x1, int y1, int x2, int y2, int cursor_pos,
                                   int* cursor_timer, int selection_start, int selection_end,
                                   bool is_in_focus, const TextFrame* text_frame) const {
  *cursor_timer %= 1000;
  const float cursor_alpha = GetCursorAlpha(*cursor_timer);
  // A text frame that was never sized has no renderer and draws nothing.
  const TextRenderer* renderer = text_frame->GetRenderer();
  const std::string& text = text_frame->GetText();
  // The selection fills from its start boundary to one pixel before its end boundary, measured
  // from the text frame's x. It is drawn before the text, so the text lies on top.
  if (renderer && selection_start != selection_end) {
    const int x = text_frame->GetX();
    SetColor(selection_color_);
    GlUtils2d::FillRectangle(x + BoundaryOffset(*renderer, text, selection_start), y1,
                             x + BoundaryOffset(*renderer, text, selection_end) - 1, y2);
  }
  text_frame->Render();
  if (renderer && is_in_focus && cursor_alpha > 0) {
    const Color color(cursor_color_.r, cursor_color_.g, cursor_color_.b, cursor_alpha);
    // The cursor is a '|' glyph printed at its boundary offset from x1, after the text, in the
    // cursor color with the blink alpha.
    renderer->Print(x1 + BoundaryOffset(*renderer, text, cursor_pos), y1, "|", color);
  }
}

// DefaultArrowView

DefaultArrowView::DefaultArrowView(const Color& color) : color_(color) {}

void DefaultArrowView::OnResize(int rec_width, int rec_height, Direction direction, int* width,
                                int* height) const {
  *width = *height = std::min(rec_width, rec_height);
}

void DefaultArrowView::Render(int x1, int y1, int x2, int y2, Direction direction) const {
  // cx and cy sit one pixel past the midpoint, and s is 35% of the width, rounded: a 20-pixel
  // arrow gives s = 7.
  const int cx = x1 + 1 + (x2 - x1) / 2, cy = y1 + 1 + (y2 - y1) / 2;
  const int s = (int)((x2 - x1 + 1) * 0.35f + 0.5f);
  SetColor(color_);
  switch (direction) {
    case Up:
      FillTriangle(cx + s + 1, cy + s, cx - s - 1, cy + s, cx, cy - s - 2);
      break;
    case Right:
      FillTriangle(cx - s - 1, cy + s + 1, cx - s - 1, cy - s - 1, cx + s + 1, cy);
      break;
    case Down:
      FillTriangle(cx - s - 1, cy - s - 1, cx + s + 1, cy - s - 1, cx, cy + s + 1);
      break;
    case Left:
      FillTriangle(cx + s, cy - s - 1, cx + s, cy + s + 1, cx - s - 2, cy);
      break;
  }
}

// DefaultButtonView

DefaultButtonView::DefaultButtonView(float bevel_size, const Color& focus_color,
                                     const Color& border_color, const Color& highlight_color,
                                     const Color& shadow_color, const Color& face_color,
                                     const Color& pressed_face_color)
    : bevel_size_(bevel_size),
      focus_color_(focus_color),
      border_color_(border_color),
      highlight_color_(highlight_color),
      shadow_color_(shadow_color),
      face_color_(face_color),
      pressed_face_color_(pressed_face_color) {}

void DefaultButtonView::OnResize(int rec_width, int rec_height, bool is_down, int* left, int* top,
                                 int* right, int* bottom) const {
  // The down state moves one pixel of padding from the bottom and right to the top and left, so
  // the content shifts by one pixel while pressed. A bevel of 8 gives left, top, right and bottom
  // of 7, 7, 8, 8 when up and 8, 8, 7, 7 when down.
  const int bevel = BevelWidth(bevel_size_);
  *left = *top = is_down ? bevel : bevel - 1;
  *right = *bottom = is_down ? bevel - 1 : bevel;
}

void DefaultButtonView::Render(int x1, int y1, int x2, int y2, bool is_down, bool is_primary_focus,
                               const PaddedFrame* padded_frame) const {
  // The padding is the same on the top as on the left, and on the bottom as on
  // the right.
  const int left = padded_frame->GetLeft(), right = padded_frame->GetRight();
  // When pressed, the button is a flat sunken box: shadow inside the border, with the pressed face
  // within the padding.
  if (is_down) {
    SetColor(border_color_);
    GlUtils2d::DrawRectangle(x1, y1, x2, y2);
    SetColor(shadow_color_);
    GlUtils2d::FillRectangle(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
    SetColor(pressed_face_color_);
    GlUtils2d::FillRectangle(x1 + left, y1 + left, x2 - right, y2 - right);
  } else {
    DrawRaisedBox(x1, y1, x2, y2, left, right, border_color_, highlight_color_, shadow_color_,
                  face_color_);
  }
  padded_frame->Render();
  if (!is_primary_focus) return;
  SetColor(focus_color_);
  GlUtils2d::DrawRectangle(x1, y1, x2, y2);
  glEnable(GL_LINE_STIPPLE);
  glLineStipple(1, 0x5555);
  // The dotted focus rectangle sits one pixel outside the face, inside the bevel. The stipple is
  // then reset to solid and disabled, so later lines draw solid.
  GlUtils2d::DrawRectangle(x1 + left - 1, y1 + left - 1, x2 - right + 1, y2 - right + 1);
  glLineStipple(1, 0xffff);
  glDisable(GL_LINE_STIPPLE);
}

// DefaultSliderView

DefaultSliderView::DefaultSliderView(const ArrowView* arrow_view, const ButtonView* button_view,
                                     float width, float tab_bevel_size, const Color& track_color,
                                     const Color& track_border_color, const Color& tab_border_color,
                                     const Color& tab_highlight_color,
                                     const Color& tab_shadow_color, const Color& tab_face_color)
    : arrow_view_(arrow_view),
      button_view_(button_view),
      width_(width),
      tab_bevel_size_(tab_bevel_size),
      track_color_(track_color),
      track_border_color_(track_border_color),
      tab_border_color_(tab_border_color),
      tab_highlight_color_(tab_highlight_color),
      tab_shadow_color_(tab_shadow_color),
      tab_face_color_(tab_face_color) {}

int DefaultSliderView::GetWidthOnResize(int rec_width, int rec_height, bool is_horizontal) const {
  // The slider's thickness is at least 2 pixels, whatever the window's size.
  return std::max(ScaledToWindow(width_), 2);
}

int DefaultSliderView::GetMinTabLengthOnResize(int width, int height, bool is_horizontal) const {
  // The tab's minimum length is 6 pixels, capped by the slider's length along its axis.
  return std::min(is_horizontal ? width : height, 6);
}

void DefaultSliderView::Render(int x1, int y1, int x2, int y2, bool is_horizontal,
                               bool is_primary_focus, int tab_x1, int tab_y1, int tab_x2,
                               int tab_y2, const TarnFrame* back_button,
                               const TarnFrame* forward_button) const {
  // The arrow buttons render first; the track is then filled between them and the tab drawn over
  // it.
  back_button->Render();
  forward_button->Render();
  // The track lies between the buttons. The tab reaches one pixel further on
  // each end, so that its border falls on the button's border at either end.
  if (is_horizontal) {
    x1 += back_button->GetWidth();
    x2 -= forward_button->GetWidth();
    tab_x1--;
    tab_x2++;
  } else {
    y1 += back_button->GetHeight();
    y2 -= forward_button->GetHeight();
    tab_y1--;
    tab_y2++;
  }
  SetColor(track_color_);
  GlUtils2d::FillRectangle(x1, y1, x2, y2);
  // The bevel is capped at half the tab's smaller inner extent so that opposite edges don't cross.
  // For a tab with x extent 10 and y extent 30, that cap is min(28, 8) / 2 = 4, so a bevel width
  // of 8 becomes 4.
  const int bevel =
      std::min(BevelWidth(tab_bevel_size_), std::min(tab_y2 - tab_y1 - 2, tab_x2 - tab_x1 - 2) / 2);
  DrawRaisedBox(tab_x1, tab_y1, tab_x2, tab_y2, bevel, bevel, tab_border_color_,
                tab_highlight_color_, tab_shadow_color_, tab_face_color_);
  SetColor(track_border_color_);
  // Border lines run only along the long sides; the track's ends meet the buttons.
  if (is_horizontal) {
    GlUtils2d::DrawLine(x1, y1, x2, y1);
    GlUtils2d::DrawLine(x1, y2, x2, y2);
  } else {
    GlUtils2d::DrawLine(x1, y1, x1, y2);
    GlUtils2d::DrawLine(x2, y1, x2, y2);
  }
}

// DefaultWindowView

DefaultWindowView::DefaultWindowView(const Color& light_color, const Color& dark_color,
                                     const Color& interior_color, const GuiTextStyle& title_style)
    : light_color_(light_color),
      dark_color_(dark_color),
      interior_color_(interior_color),
      title_style_(title_style) {}

void DefaultWindowView::OnResize(int rec_width, int rec_height, bool has_title, int* title_left,
                                 int* title_top, int* title_right, int* title_bottom,
                                 int* inner_left, int* inner_top, int* inner_right,
                                 int* inner_bottom) const {
  *title_left = *title_top = 2;
  *title_right = *title_bottom = 0;
  *inner_left = *inner_top = *inner_right = *inner_bottom = 3;
}

void DefaultWindowView::Render(int x1, int y1, int x2, int y2, const PaddedFrame* title_frame,
                               const PaddedFrame* inner_frame) const {
  int top = y1;
  if (title_frame) {
    // The title bar: light at its top, dark a quarter of the way down, light
    // again at its bottom.
    const int title_height = title_frame->GetHeight();
    // For a 20-pixel title with y1 at 100, the dark line is at 105 and the bar ends at 121.
    const int quarter = y1 + title_height / 4, bottom = y1 + title_height + 1;
    glBegin(GL_QUADS);
    SetColor(light_color_);
    glVertex2i(x1 + 1, y1 + 1);
    glVertex2i(x2, y1 + 1);
    SetColor(dark_color_);
    glVertex2i(x2, quarter);
    glVertex2i(x1 + 1, quarter);
    glVertex2i(x1 + 1, quarter);
    glVertex2i(x2, quarter);
    SetColor(light_color_);
    glVertex2i(x2, bottom);
    glVertex2i(x1, bottom);
    glEnd();
    // With a title, the inner edge rectangles start below the title's height, so only the outer
    // dark rectangle encloses the bar.
    top = y1 + title_height;
  }
  SetColor(dark_color_);
  GlUtils2d::DrawRectangle(x1, y1, x2, y2);
  SetColor(light_color_);
  GlUtils2d::DrawRectangle(x1 + 1, top + 1, x2 - 1, y2 - 1);
  SetColor(dark_color_);
  GlUtils2d::DrawRectangle(x1 + 2, top + 2, x2 - 2, y2 - 2);
  SetColor(interior_color_);
  GlUtils2d::FillRectangle(x1 + 3, top + 3, x2 - 3, y2 - 3);
  // The title and the client render last, so they lie on the filled interior.
  if (title_frame) title_frame->Render();
  inner_frame->Render();
}

// DefaultMenuView

DefaultMenuView::DefaultMenuView(const GuiTextStyle& text_style,
                                 const TextPromptView* text_prompt_view,
                                 const Color& focused_selection_color,
                                 const Color& unfocused_selection_color)
    : text_style_(text_style),
      text_prompt_view_(text_prompt_view),
      focused_selection_color_(focused_selection_color),
      unfocused_selection_color_(unfocused_selection_color) {}

void DefaultMenuView::OnResize(int rec_width, int rec_height, int* left, int* top, int* right,
                               int* bottom) const {
  *left = *top = *right = *bottom = 1;
}

void DefaultMenuView::Render(int x1, int y1, int x2, int y2, int selection_x1, int selection_y1,
                             int selection_x2, int selection_y2, bool is_in_focus,
                             const List<TarnFrame*>& items) const {
  // The selection band is filled first, in a color that shows whether the menu has focus, and the
  // items render over it.
  SetColor(is_in_focus ? focused_selection_color_ : unfocused_selection_color_);
  GlUtils2d::FillRectangle(selection_x1, selection_y1, selection_x2, selection_y2);
  for (const TarnFrame* item : items) item->Render();
}

// DefaultDialogView

DefaultDialogView::DefaultDialogView(const InputBoxView* input_box_view,
                                     const ButtonView* button_view, const SliderView* slider_view,
                                     const TextPromptView* text_prompt_view,
                                     const WindowView* window_view, const GuiTextStyle& text_style,
                                     const GuiTextStyle& button_text_style, float vert_justify,
                                     float rec_width, float rec_height, float text_horz_justify,
                                     float buttons_horz_justify, float padding_left,
                                     float padding_top, float padding_right, float padding_bottom,
                                     float inner_horz_padding, float inner_vert_padding)
    : input_box_view_(input_box_view),
      button_view_(button_view),
      slider_view_(slider_view),
      text_prompt_view_(text_prompt_view),
      window_view_(window_view),
      text_style_(text_style),
      button_text_style_(button_text_style),
      vert_justify_(vert_justify),
      rec_width_(rec_width),
      rec_height_(rec_height),
      text_horz_justify_(text_horz_justify),
      buttons_horz_justify_(buttons_horz_justify),
      padding_left_(padding_left),
      padding_top_(padding_top),
      padding_right_(padding_right),
      padding_bottom_(padding_bottom),
      inner_horz_padding_(inner_horz_padding),
      inner_vert_padding_(inner_vert_padding) {}

// Returns the four padding values stored at construction, unchanged, as floats.
void DefaultDialogView::GetPadding(float* left, float* top, float* right, float* bottom) const {
  *left = padding_left_;
  *top = padding_top_;
  *right = padding_right_;
  *bottom = padding_bottom_;
}
