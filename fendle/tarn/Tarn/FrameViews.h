// The looks of the widgets. A widget asks its view, at each size computation,
// for its size or the padding it puts around its content, and at each render
// to draw it; the widget itself draws nothing else. A program restyles widgets
// by deriving views of its own and passing them to the widgets.
//
// Views are owned by their registries: every view registers itself in its
// interface's instances_ when it is constructed, and is deleted only by that
// interface's DeleteAll (ClearFrameStyle calls all of them). Widgets keep plain
// pointers to their views and must not outlive them.
//
// Every rectangle passed to a view is inclusive, in window pixels.
#pragma once

#include <vector>

#include "Tarn/List.h"

class PaddedFrame;
class TarnFrame;
class TextFrame;
struct GuiTextStyle;

// The registry that every view interface keeps of its views.
template <class View>
class ViewRegistry {
 public:
  ViewRegistry(const ViewRegistry&) = delete;
  ViewRegistry& operator=(const ViewRegistry&) = delete;

  // Every view of this kind ever constructed and not yet deleted by DeleteAll.
  static std::vector<View*> instances_;
  // Deletes every registered view, in the order they were made.
  static void DeleteAll() {
    std::vector<View*> views;
    views.swap(instances_);
    for (View* view : views) delete view;
  }

 protected:
  ViewRegistry() = default;
  ~ViewRegistry() = default;
  // Called by each interface's constructor, where `this` is already a View.
  static void Register(View* view) { instances_.push_back(view); }
};

template <class View>
std::vector<View*> ViewRegistry<View>::instances_;

class InputBoxView : public ViewRegistry<InputBoxView> {
 public:
  InputBoxView() { Register(this); }
  virtual ~InputBoxView() = default;
  virtual void OnResize(int rec_width, int rec_height, int* left, int* top, int* right,
                        int* bottom) const = 0;
  // Draws the box and renders padded_frame, the box's content.
  virtual void Render(int x1, int y1, int x2, int y2, const PaddedFrame* padded_frame) const = 0;
};

class TextPromptView : public ViewRegistry<TextPromptView> {
 public:
  TextPromptView() { Register(this); }
  virtual ~TextPromptView() = default;
  virtual const GuiTextStyle& GetTextStyle() const = 0;
  virtual void OnResize(int rec_width, int rec_height, const TextFrame* text_frame, int* left,
                        int* top, int* right, int* bottom) const = 0;
  // cursor_pos, selection_start and selection_end are character boundaries;
  // cursor_timer is the prompt's running time in milliseconds, which the view
  // may wrap and store back.
  virtual void Render(int x1, int y1, int x2, int y2, int cursor_pos, int* cursor_timer,
                      int selection_start, int selection_end, bool is_in_focus,
                      const TextFrame* text_frame) const = 0;
};

class ArrowView : public ViewRegistry<ArrowView> {
 public:
  enum Direction { Up = 0, Right = 1, Down = 2, Left = 3 };

  ArrowView() { Register(this); }
  virtual ~ArrowView() = default;
  virtual void OnResize(int rec_width, int rec_height, Direction direction, int* width,
                        int* height) const = 0;
  virtual void Render(int x1, int y1, int x2, int y2, Direction direction) const = 0;
};

class ButtonView : public ViewRegistry<ButtonView> {
 public:
  ButtonView() { Register(this); }
  virtual ~ButtonView() = default;
  virtual void OnResize(int rec_width, int rec_height, bool is_down, int* left, int* top,
                        int* right, int* bottom) const = 0;
  virtual void Render(int x1, int y1, int x2, int y2, bool is_down, bool is_primary_focus,
                      const PaddedFrame* padded_frame) const = 0;
};

class SliderView : public ViewRegistry<SliderView> {
 public:
  SliderView() { Register(this); }
  virtual ~SliderView() = default;
  virtual const ArrowView* GetArrowView() const = 0;
  virtual const ButtonView* GetButtonView() const = 0;
  // The slider's thickness across its axis.
  virtual int GetWidthOnResize(int rec_width, int rec_height, bool is_horizontal) const = 0;
  virtual int GetMinTabLengthOnResize(int width, int height, bool is_horizontal) const = 0;
  // Draws the track, the tab and the two arrow buttons.
  virtual void Render(int x1, int y1, int x2, int y2, bool is_horizontal, bool is_primary_focus,
                      int tab_x1, int tab_y1, int tab_x2, int tab_y2,
                      const TarnFrame* back_button, const TarnFrame* forward_button) const = 0;
};

class WindowView : public ViewRegistry<WindowView> {
 public:
  WindowView() { Register(this); }
  virtual ~WindowView() = default;
  virtual const GuiTextStyle& GetTitleStyle() const = 0;
  virtual void OnResize(int rec_width, int rec_height, bool has_title, int* title_left,
                        int* title_top, int* title_right, int* title_bottom, int* inner_left,
                        int* inner_top, int* inner_right, int* inner_bottom) const = 0;
  // title_frame is null for a window without a title.
  virtual void Render(int x1, int y1, int x2, int y2, const PaddedFrame* title_frame,
                      const PaddedFrame* inner_frame) const = 0;
};

class MenuView : public ViewRegistry<MenuView> {
 public:
  MenuView() { Register(this); }
  virtual ~MenuView() = default;
  virtual const GuiTextStyle& GetTextStyle() const = 0;
  virtual const TextPromptView* GetTextPromptView() const = 0;
  virtual void OnResize(int rec_width, int rec_height, int* left, int* top, int* right,
                        int* bottom) const = 0;
  // The selection rectangle is (-1, -1, -1, -1) in a menu without items; items
  // holds the item frames that meet the menu's clip rectangle.
  virtual void Render(int x1, int y1, int x2, int y2, int selection_x1, int selection_y1,
                      int selection_x2, int selection_y2, bool is_in_focus,
                      const List<TarnFrame*>& items) const = 0;
};

class DialogView : public ViewRegistry<DialogView> {
 public:
  DialogView() { Register(this); }
  virtual ~DialogView() = default;
  virtual const TextPromptView* GetTextPromptView() const = 0;
  virtual const InputBoxView* GetInputBoxView() const = 0;
  virtual const WindowView* GetWindowView() const = 0;
  virtual const ButtonView* GetButtonView() const = 0;
  virtual const SliderView* GetSliderView() const = 0;
  virtual const GuiTextStyle& GetTextStyle() const = 0;
  virtual const GuiTextStyle& GetButtonTextStyle() const = 0;
  virtual float GetVertJustify() const = 0;
  // Fractions of the window's width and height.
  virtual float GetRecWidth() const = 0;
  virtual float GetRecHeight() const = 0;
  virtual float GetTextHorzJustify() const = 0;
  virtual float GetButtonsHorzJustify() const = 0;
  // Fractions of the smaller side of the window.
  virtual void GetPadding(float* left, float* top, float* right, float* bottom) const = 0;
  // Fractions of the window's height.
  virtual float GetInnerHorzPadding() const = 0;
  virtual float GetInnerVertPadding() const = 0;
};
