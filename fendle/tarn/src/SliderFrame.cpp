/*
 * Implements a scroll bar. DummySliderFrame holds the logical state: tab size, total size and a
 * tab position in 0..total-tab. It maps that state to tab pixels on the track between two arrow
 * buttons, measured from the end of the back button. SliderFrame wraps it with input handling:
 * button presses step the tab in Think, page keys are handled through the page trackers, and mouse
 * presses on the track page toward the mouse or drag the tab. The 64-bit intermediate products
 * keep position and pixel arithmetic from overflowing.
 */
#include "Tarn/SliderFrame.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "Tarn/System.h"

namespace {

// These press kinds move the tab; a Release does not.
bool IsPressType(KeyEvent::Type type) {
  return type == KeyEvent::Press || type == KeyEvent::RepeatPress || type == KeyEvent::DoublePress;
}

// Converts 64-bit intermediate results back to int by saturating at the int limits.
int ClampToInt(int64_t value) {
  return (int)std::min<int64_t>(std::max<int64_t>(value, INT_MIN), INT_MAX);
}

// Marks a drag whose mouse has left the pixel where it began.
constexpr int kGrabPixelLeft = INT_MIN;

}  // namespace

// SliderButtonFrame

SliderButtonFrame::SliderButtonFrame(TarnFrame* content, const ButtonView* view, bool is_back)
    : ButtonFrame(content, view), is_back_(is_back) {}

// Up and Left arrows are back buttons. Each button pings on press and answers to the arrow key of
// its own direction.
SliderButtonFrame* SliderButtonFrame::Factory(ArrowFrame::Direction direction,
                                              const ArrowView* arrow_view,
                                              const ButtonView* button_view) {
  const bool is_back = direction == ArrowFrame::Up || direction == ArrowFrame::Left;
  auto* button = new SliderButtonFrame(new ArrowFrame(direction, arrow_view), button_view, is_back);
  button->SetPingOnPress(true);
  switch (direction) {
    case ArrowFrame::Up:
      button->AddHotKey(kGuiKeyUp);
      break;
    case ArrowFrame::Right:
      button->AddHotKey(kGuiKeyRight);
      break;
    case ArrowFrame::Down:
      button->AddHotKey(kGuiKeyDown);
      break;
    case ArrowFrame::Left:
      button->AddHotKey(kGuiKeyLeft);
      break;
  }
  return button;
}

// At the end of its way the button neither answers nor asks to be shown.
bool SliderButtonFrame::OnKeyEvent(const KeyEvent& event, bool gained_focus) {
  // When the parent is not a DummySliderFrame, the button is treated as always able to move.
  const auto* slider = dynamic_cast<const DummySliderFrame*>(GetParent());
  bool can_move = true;
  if (slider != nullptr) {
    // For example, total 100, tab 20 and position 80 put the tab at the end, so the forward button
    // stops answering and the event is left to other frames.
    const int position = slider->GetTabPosition();
    can_move = is_back_ ? position > 0 : position + slider->GetTabSize() < slider->GetTotalSize();
  }
  SetPingOnPress(can_move);
  return ButtonFrame::OnKeyEvent(event, gained_focus) && can_move;
}

// DummySliderFrame

DummySliderFrame::DummySliderFrame(Direction direction, int tab_size, int total_size,
                                   int tab_position, ButtonFactory factory, const SliderView* view)
    : direction_(direction),
      tab_size_(tab_size),
      total_size_(total_size),
      tab_position_(tab_position),
      tab_x1_(0),
      tab_y1_(0),
      tab_x2_(0),
      tab_y2_(0),
      tab_length_(0),
      track_length_(0),
      view_(view) {
  // The factory builds both buttons from the view's arrow and button views; the back button is
  // added as a child first.
  const bool horizontal = IsHorizontal();
  back_button_ = factory(horizontal ? ArrowFrame::Left : ArrowFrame::Up, view->GetArrowView(),
                         view->GetButtonView());
  forward_button_ = factory(horizontal ? ArrowFrame::Right : ArrowFrame::Down, view->GetArrowView(),
                            view->GetButtonView());
  AddChild(back_button_);
  AddChild(forward_button_);
}

// A button's length along the slider's axis.
int DummySliderFrame::Extent(const TarnFrame* button) const {
  return IsHorizontal() ? button->GetWidth() : button->GetHeight();
}

void DummySliderFrame::SetTabPosition(int position) {
  // The position is clamped into 0..total-tab, and the tab's pixels are recomputed.
  tab_position_ = std::min(std::max(position, 0), total_size_ - tab_size_);
  RecomputeTabScreenPosition();
}

// Re-clamps the current position against the new size.
void DummySliderFrame::SetTabSize(int tab_size) {
  tab_size_ = tab_size;
  SetTabPosition(tab_position_);
}

void DummySliderFrame::SetTotalSize(int total_size) {
  total_size_ = total_size;
  SetTabPosition(tab_position_);
}

void DummySliderFrame::GetTabCoordinates(int* x1, int* y1, int* x2, int* y2) const {
  *x1 = tab_x1_;
  *y1 = tab_y1_;
  *x2 = tab_x2_;
  *y2 = tab_y2_;
}

// Pixels along the track, starting where the back button ends; points on the back button come out
// negative.
int DummySliderFrame::PixelToPixelLocation(int x, int y) const {
  return (IsHorizontal() ? x : y) - Extent(back_button_);
}

// Position-to-pixel mapping is linear: with 900 positions and 180 free pixels, position 450 starts
// at pixel 90.
int DummySliderFrame::LogicalPositionToFirstPixelLocation(int position) const {
  if (tab_size_ >= total_size_) return 0;
  return ClampToInt((int64_t)position * (track_length_ - tab_length_) /
                    ((int64_t)total_size_ - tab_size_));
}

// Several positions share a pixel when the track is shorter than the range
// of positions: the walk starts at the last of them rather than the first.
int DummySliderFrame::PixelLocationToLogicalPosition(int pixel) const {
  // Returns the last position that starts at or before the given pixel. For example, with 900
  // positions and 180 pixels, positions 450..454 all start at pixel 90, and pixel 90 returns 454.
  // The starting guess of 453 needs one step of the walk.
  if (tab_length_ >= track_length_) return 0;
  const int64_t positions = (int64_t)total_size_ - tab_size_;
  const int64_t pixels = track_length_ - tab_length_;
  int64_t position = pixel * positions / pixels - 1;
  if (pixel >= 0)
    position = std::max(position, (((int64_t)pixel + 1) * positions - 1) / pixels - 1);
  while (pixel >= (position + 1) * pixels / positions) position++;
  // The walk can pass the position range at the far end, so the result is clamped to int; the
  // caller's SetTabPosition narrows it further.
  return ClampToInt(position);
}

void DummySliderFrame::RecomputeTabScreenPosition() {
  const bool horizontal = IsHorizontal();
  // The view sets a minimum tab length for the track's length and thickness.
  const int min_length = horizontal ? view_->GetMinTabLengthOnResize(track_length_, height_, true)
                                    : view_->GetMinTabLengthOnResize(width_, track_length_, false);
  if (tab_size_ < total_size_ && total_size_ > 0) {
    // The tab gets its share of the track, not below the minimum. For example, tab 100 of total
    // 1000 on a 200 track gives 199 * 100 / 1000 = 19. When everything fits, the tab fills the
    // track.
    tab_length_ =
        std::max(ClampToInt((int64_t)tab_size_ * (track_length_ - 1) / total_size_), min_length);
  } else {
    tab_length_ = track_length_;
  }
  // The tab's coordinates are relative to the slider's origin (Render adds x_ and y_). Across the
  // axis, the tab spans the whole thickness.
  const int first = LogicalPositionToFirstPixelLocation(tab_position_) + Extent(back_button_);
  const int last = first + tab_length_ - 1;
  if (horizontal) {
    tab_x1_ = first;
    tab_x2_ = last;
    tab_y1_ = 0;
    tab_y2_ = height_ - 1;
  } else {
    tab_y1_ = first;
    tab_y2_ = last;
    tab_x1_ = 0;
    tab_x2_ = width_ - 1;
  }
}

// The tab is worked out again at every size computation, so that it follows
// the slider's thickness as well as its length.
void DummySliderFrame::RecomputeSize(int rec_width, int rec_height) {
  // The view chooses the thickness. Each button is offered half the length, and the track is
  // whatever is left between them, so the tab is recomputed against it.
  const bool horizontal = IsHorizontal();
  const int thickness = view_->GetWidthOnResize(rec_width, rec_height, horizontal);
  const int button_width = horizontal ? rec_width / 2 : thickness;
  const int button_height = horizontal ? thickness : rec_height / 2;
  back_button_->UpdateSize(button_width, button_height);
  forward_button_->UpdateSize(button_width, button_height);
  width_ = horizontal ? rec_width : thickness;
  height_ = horizontal ? thickness : rec_height;
  track_length_ = (horizontal ? width_ : height_) - Extent(back_button_) - Extent(forward_button_);
  RecomputeTabScreenPosition();
}

void DummySliderFrame::SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1,
                                   int clip_x2, int clip_y2) {
  // The forward button sits against the far corner, and the back button at the origin.
  back_button_->SetPosition(screen_x, screen_y, clip_x1, clip_y1, clip_x2, clip_y2);
  forward_button_->SetPosition(screen_x + width_ - forward_button_->GetWidth(),
                               screen_y + height_ - forward_button_->GetHeight(), clip_x1, clip_y1,
                               clip_x2, clip_y2);
  TarnFrame::SetPosition(screen_x, screen_y, clip_x1, clip_y1, clip_x2, clip_y2);
}

void DummySliderFrame::Render() const {
  // The tab coordinates are made absolute here; the view draws the track, the tab and both
  // buttons.
  view_->Render(x_, y_, x_ + width_ - 1, y_ + height_ - 1, IsHorizontal(), IsPrimaryFocus(),
                x_ + tab_x1_, y_ + tab_y1_, x_ + tab_x2_, y_ + tab_y2_, back_button_,
                forward_button_);
}

// SliderFrame

SliderFrame::SliderFrame(Direction direction, int tab_size, int total_size, int tab_position,
                         const SliderView* view)
    : mouse_mode_(kMouseNone), drag_offset_(0), grab_pixel_(0) {
  // The model slider is built with SliderButtonFrame::Factory, so its buttons stop at the ends of
  // the track.
  SetChild(new DummySliderFrame(direction, tab_size, total_size, tab_position,
                                SliderButtonFrame::Factory, view));
}

// Step keys become hot keys of the arrow buttons and act through the button presses read in Think.
// Page keys go to the trackers read in OnPageKeys.
void SliderFrame::AddStepBackKey(const TarnKey& key) {
  GetSlider()->GetBackButton()->AddHotKey(key);
}

void SliderFrame::AddStepForwardKey(const TarnKey& key) {
  GetSlider()->GetForwardButton()->AddHotKey(key);
}

void SliderFrame::AddPageBackKey(const TarnKey& key) {
  page_back_tracker_.AddHotKey(key);
}

void SliderFrame::AddPageForwardKey(const TarnKey& key) {
  page_forward_tracker_.AddHotKey(key);
}

// Pings the whole slider (0..1 relative) so that enclosing frames bring it into view.
void SliderFrame::PingSelf() {
  AddPing(new RelativePing(this, 0, 0, 1, 1, false));
}

// The buttons' presses of the last input pass are read before the buttons
// think and forget them.
void SliderFrame::Think(int dt) {
  DummySliderFrame* slider = GetSlider();
  const ButtonFrame* back = slider->GetBackButton();
  const ButtonFrame* forward = slider->GetForwardButton();
  // A press steps the tab only while the other button is not held down, so holding both buttons
  // does not move it.
  if (back->GetButtonState().is_pressed_frame && !forward->IsDown())
    slider->SetTabPosition(slider->GetTabPosition() - GetStepSize());
  if (forward->GetButtonState().is_pressed_frame && !back->IsDown())
    slider->SetTabPosition(slider->GetTabPosition() + GetStepSize());
  // The page trackers start their new frame before the children think.
  page_back_tracker_.StartFrame();
  page_forward_tracker_.StartFrame();
  SingleParentFrame::Think(dt);
}

bool SliderFrame::OnPageKeys(const KeyEvent& event) {
  DummySliderFrame* slider = GetSlider();
  bool handled = false;
  KeyEvent::Type type;
  // The start state is read before the back tracker runs. The tracker sees every event even at the
  // start, so its state stays current, but the event counts as handled only if the tab could move
  // back.
  const bool was_at_start = slider->GetTabPosition() == 0;
  const bool back_changed = page_back_tracker_.OnKeyEvent(event, &type);
  if (!was_at_start) {
    handled = back_changed;
    if (IsPressType(type)) {
      slider->SetTabPosition(slider->GetTabPosition() - GetPageSize());
      PingSelf();
    }
  }
  // The tracker runs first in the condition so it sees every event. The event counts as handled
  // only when the tab is not already at the end.
  if (page_forward_tracker_.OnKeyEvent(event, &type) &&
      slider->GetTabPosition() != slider->GetTotalSize() - slider->GetTabSize()) {
    handled = true;
    if (IsPressType(type)) {
      slider->SetTabPosition(slider->GetTabPosition() + GetPageSize());
      PingSelf();
    }
  }
  return handled;
}

bool SliderFrame::OnMouse(const KeyEvent& event) {
  DummySliderFrame* slider = GetSlider();
  const int mouse_x = input()->GetMouseX(), mouse_y = input()->GetMouseY();
  // r is the mouse's place along the track, in the same pixels as the tab.
  const int r = slider->PixelToPixelLocation(mouse_x - slider->GetX(), mouse_y - slider->GetY());
  const KeyEvent::Type type = event.GetType();
  bool handled = false;
  if (event.HasKey(kGuiKeyPrimaryClick)) {
    int x1, y1, x2, y2;
    slider->GetTabCoordinates(&x1, &y1, &x2, &y2);
    const int t1 = slider->PixelToPixelLocation(x1, y1), t2 = slider->PixelToPixelLocation(x2, y2);
    // Only a visible point between the buttons counts, so presses on the arrow buttons fall
    // through to them.
    const bool on_track =
        IsPointVisible(mouse_x, mouse_y) && r >= 0 && r <= slider->GetTrackLength() - 1;
    // A fresh press chooses the mode: outside the tab starts paging, and on the tab starts a drag.
    if ((type == KeyEvent::Press || type == KeyEvent::DoublePress) && on_track) {
      if (r < t1 || r > t2) {
        mouse_mode_ = kMousePaging;
      } else {
        mouse_mode_ = kMouseDragging;
        grab_pixel_ = r;
        // The offset is how far into the tab the grab lies, measured to where r's position starts.
        // For example, a tab starting at 90 grabbed at 95 gives offset 5, so moving the mouse to
        // 105 puts the tab at pixel 100.
        drag_offset_ =
            slider->LogicalPositionToFirstPixelLocation(slider->PixelLocationToLogicalPosition(r)) -
            t1;
      }
      handled = true;
    }
    // Each press-type event, repeats included, pages once toward the mouse while it stays on the
    // track.
    if (IsPressType(type) && mouse_mode_ == kMousePaging && on_track) {
      if (r < t1) slider->SetTabPosition(slider->GetTabPosition() - GetPageSize());
      if (r > t2) slider->SetTabPosition(slider->GetTabPosition() + GetPageSize());
      return true;
    }
    // A release ends paging or dragging.
    if (type == KeyEvent::Release) {
      mouse_mode_ = kMouseNone;
      return handled;
    }
  }
  // The tab stays put until the mouse leaves the pixel that grabbed it, and
  // then follows the mouse, back onto that pixel too.
  if (mouse_mode_ == kMouseDragging && r != grab_pixel_) {
    // Setting the grab pixel to INT_MIN makes the equality test fail from now on, so the tab
    // follows every later move.
    grab_pixel_ = kGrabPixelLeft;
    slider->SetTabPosition(slider->PixelLocationToLogicalPosition(r - drag_offset_));
  }
  return handled;
}

bool SliderFrame::OnKeyEvent(const KeyEvent& event, bool gained_focus) {
  // Page keys, the mouse and the children all see the event, whatever the earlier ones returned;
  // the child call runs first in the final expression.
  bool handled = OnPageKeys(event);
  if (OnMouse(event)) handled = true;
  return SingleParentFrame::OnKeyEvent(event, gained_focus) || handled;
}

void SliderFrame::OnFocusChange() {
  // Losing focus ends paging or dragging, so a release that arrives elsewhere cannot leave the
  // mode stuck.
  if (!IsInFocus()) mouse_mode_ = kMouseNone;
}
