/*
 * Builds the frame tree. A TarnFrame holds its size, screen position, clip rectangle, parent,
 * window and focus frame. SingleParentFrame and MultiParentFrame forward sizing, positioning,
 * drawing, key events, Think and window and focus changes to their children. Sizing goes through
 * UpdateSize, which skips the work when the recommended size matches the cached one. DirtySize
 * clears that cache up the parent chain. Pings are rectangles registered with TarnWindow, and
 * ResolvePing passes each one up one parent at a time in that parent's coordinates. Children may
 * be removed during these callbacks: gSizing and walks_ record work in progress so that removals
 * can be detected.
 */
#include "Tarn/TarnFrameBase.h"

#include <algorithm>

#include "Tarn/FocusFrame.h"
#include "Tarn/TarnWindow.h"

namespace {

// The default clip bounds lie far beyond any screen coordinate, so a frame that has not been
// positioned yet is not clipped.
constexpr int kUnlimitedClip = 1000000000;

// The frames whose UpdateSize is running, innermost first. A frame deleted
// while it sizes itself (it removed itself from its parent) is cleared here,
// so that UpdateSize does not touch it afterwards.
struct SizingFrame {
  TarnFrame* frame;
  SizingFrame* outer;
};
// Points to the SizingFrame on the stack of the innermost running UpdateSize. Each call links its
// own entry and restores the outer one before returning.
SizingFrame* gSizing = nullptr;

}  // namespace

void TarnFrame::AbsolutePing::GetCoords(int* x1, int* y1, int* x2, int* y2) const {
  *x1 = x1_;
  *y1 = y1_;
  *x2 = x2_;
  *y2 = y2_;
}

void TarnFrame::RelativePing::GetCoords(int* x1, int* y1, int* x2, int* y2) const {
  // Fractions of the frame's current size. The far corner scales width - 1 and height - 1, so 1
  // maps to the last pixel: with width 100, rx1 0 gives 0 and rx2 1 gives 99.
  int width = GetFrame()->GetWidth(), height = GetFrame()->GetHeight();
  *x1 = (int)(width * rx1_);
  *y1 = (int)(height * ry1_);
  *x2 = (int)((width - 1) * rx2_);
  *y2 = (int)((height - 1) * ry2_);
}

// A cached size of -1 marks "never sized", so the first UpdateSize always runs RecomputeSize.
TarnFrame::TarnFrame()
    : parent_(nullptr),
      window_(nullptr),
      cached_rec_width_(-1),
      cached_rec_height_(-1),
      width_(0),
      height_(0),
      x_(0),
      y_(0),
      clip_x1_(-kUnlimitedClip),
      clip_y1_(-kUnlimitedClip),
      clip_x2_(kUnlimitedClip),
      clip_y2_(kUnlimitedClip),
      focus_frame_(nullptr),
      is_shown_(true) {}

TarnFrame::~TarnFrame() {
  ASSERT(GetParent() == 0);
  // Clearing the entry tells the running UpdateSize that this frame is gone, so it does not write
  // its cache fields afterwards.
  for (SizingFrame* sizing = gSizing; sizing != nullptr; sizing = sizing->outer) {
    if (sizing->frame == this) sizing->frame = nullptr;
  }
  // Drops pending pings for this frame so that ResolvePings never reaches a deleted frame.
  TarnWindow::UnregisterAllPings(this);
}

void TarnFrame::SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1, int clip_x2,
                            int clip_y2) {
  x_ = screen_x;
  y_ = screen_y;
  clip_x1_ = clip_x1;
  clip_y1_ = clip_y1;
  clip_x2_ = clip_x2;
  clip_y2_ = clip_y2;
}

bool TarnFrame::IsPointVisible(int x, int y) const {
  int left = std::max(x_, clip_x1_), top = std::max(y_, clip_y1_);
  // The edges are inclusive: x_ 10 with width_ 5 gives a right edge of 14.
  int right = std::min(x_ + width_ - 1, clip_x2_), bottom = std::min(y_ + height_ - 1, clip_y2_);
  return left <= x && x <= right && top <= y && y <= bottom;
}

bool TarnFrame::IsPointVisibleInFocusFrame(int x, int y) const {
  return focus_frame_ != nullptr ? focus_frame_->IsPointVisible(x, y) : IsPointVisible(x, y);
}

void TarnFrame::RecomputeSize(int rec_width, int rec_height) {
  width_ = rec_width;
  height_ = rec_height;
}

void TarnFrame::OnChildPing(TarnFrame* child, int x1, int y1, int x2, int y2, bool center) {
  // The child's rectangle is already in this frame's coordinates, so it is registered again as
  // this frame's own ping and keeps climbing the tree.
  AddPing(new AbsolutePing(this, x1, y1, x2, y2, center));
}

std::string TarnFrame::GetContextStringHelper(bool extend_down, bool extend_up,
                                              const std::string& prefix) const {
  std::string result;
  if (extend_up && parent_ != nullptr) result = parent_->GetContextStringHelper(false, true, "");
  // Each prefix character marks one level of depth, and the last one becomes a branch mark: prefix
  // " |" prints as " +".
  if (!prefix.empty()) result += prefix.substr(0, prefix.size() - 1) + "+";
  result += Format("%s: (%d, %d) - (%d, %d)\n", GetType().c_str(), x_, y_, x_ + width_ - 1,
                   y_ + height_ - 1);
  return result;
}

bool TarnFrame::IsInFocus() const {
  return focus_frame_ != nullptr && focus_frame_->IsFocused();
}

bool TarnFrame::IsPrimaryFocus() const {
  return IsInFocus() && focus_frame_->CanBePrimaryFocus() && x_ == focus_frame_->GetX() &&
         y_ == focus_frame_->GetY() && width_ == focus_frame_->GetWidth() &&
         height_ == focus_frame_->GetHeight();
}

void TarnFrame::DirtySize() {
  cached_rec_width_ = cached_rec_height_ = -1;
  // The walk stops at the first ancestor that is already dirty, relying on that ancestor's own
  // ancestors having been dirtied with it.
  for (TarnFrame* frame = parent_; frame != nullptr && frame->cached_rec_width_ != -1;
       frame = frame->parent_) {
    frame->cached_rec_width_ = frame->cached_rec_height_ = -1;
  }
}

void TarnFrame::UpdateSize(int rec_width, int rec_height) {
  // The cache holds the requested size, not the clamped one, so a repeated request of 0 is still
  // skipped.
  if (rec_width == cached_rec_width_ && rec_height == cached_rec_height_) return;
  SizingFrame sizing{this, gSizing};
  gSizing = &sizing;
  // Sizes below 1 are raised to 1: a request of 0 x 5 is computed as 1 x 5.
  RecomputeSize(std::max(rec_width, 1), std::max(rec_height, 1));
  gSizing = sizing.outer;
  // The frame was deleted during its own RecomputeSize, so none of its members may be touched.
  if (sizing.frame == nullptr) return;
  cached_rec_width_ = rec_width;
  cached_rec_height_ = rec_height;
}

void TarnFrame::SetToMaxSize(int max_width, int max_height, float aspect_ratio) {
  width_ = max_width;
  // Example: max 800 x 500 at aspect 2 gives 800 x 400, which fits. Max 800 x 300 gives height 300
  // and width 600.
  height_ = (int)(max_width / aspect_ratio + 0.5f);
  if (max_height < height_) {
    height_ = max_height;
    width_ = (int)(max_height * aspect_ratio + 0.5f);
  }
}

void TarnFrame::AddPing(Ping* ping) {
  TarnWindow::RegisterPing(ping);
}

void TarnFrame::ResolvePing(Ping* ping) {
  TarnFrame* frame = ping->GetFrame();
  TarnFrame* parent = frame->parent_;
  if (parent != nullptr) {
    int x1, y1, x2, y2;
    // GetCoords answers in the frame's own coordinates. dx and dy shift them into the parent's. A
    // ping is deleted here in every case, so a ping at a frame with no parent simply ends.
    ping->GetCoords(&x1, &y1, &x2, &y2);
    int dx = frame->x_ - parent->x_, dy = frame->y_ - parent->y_;
    parent->OnChildPing(frame, x1 + dx, y1 + dy, x2 + dx, y2 + dy, ping->IsCentered());
  }
  delete ping;
}

void TarnFrame::SetParent(TarnFrame* parent) {
  // Focus frames leave the old window's rings before the focus frame and window change and join
  // the new window's rings afterwards. Focus change is notified only if the in-focus state
  // actually flipped.
  bool was_in_focus = IsInFocus();
  if (window_ != nullptr) UnregisterFocusFrames();
  SetFocusFrame(parent != nullptr ? parent->focus_frame_ : nullptr);
  TarnWindow* new_window = parent != nullptr ? parent->window_ : nullptr;
  if (new_window != window_) SetWindow(new_window);
  parent_ = parent;
  if (window_ != nullptr) RegisterFocusFrames();
  if (IsInFocus() != was_in_focus) NotifyFocusChange();
}

// SingleParentFrame

SingleParentFrame::~SingleParentFrame() {
  SetChild(nullptr);
}

bool SingleParentFrame::IsChildFocusFrame() const {
  // A child that is its own focus frame receives keys through the window's focus handling, so
  // containers skip it for key events and magnet queries.
  return child_ != nullptr && child_->GetFocusFrame() == child_;
}

void SingleParentFrame::SetChild(TarnFrame* child) {
  DirtySize();
  if (child_ != nullptr) {
    TarnFrame* old_child = child_;
    // child_ is cleared before the old child is detached and deleted, so callbacks made during the
    // detach see no child.
    child_ = nullptr;
    old_child->SetParent(nullptr);
    delete old_child;
  }
  child_ = child;
  if (child_ != nullptr) child_->SetParent(this);
}

TarnFrame* SingleParentFrame::RemoveChildNoDelete() {
  DirtySize();
  TarnFrame* child = child_;
  child_ = nullptr;
  if (child != nullptr) child->SetParent(nullptr);
  return child;
}

void SingleParentFrame::Render() const {
  if (child_ != nullptr && child_->IsShown()) child_->Render();
}

bool SingleParentFrame::OnKeyEvent(const KeyEvent& event, bool gained_focus) {
  if (child_ == nullptr || IsChildFocusFrame()) return false;
  return child_->OnKeyEvent(event, gained_focus);
}

void SingleParentFrame::Think(int dt) {
  if (child_ != nullptr) child_->Think(dt);
}

void SingleParentFrame::SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1,
                                    int clip_x2, int clip_y2) {
  TarnFrame::SetPosition(screen_x, screen_y, clip_x1, clip_y1, clip_x2, clip_y2);
  if (child_ != nullptr)
    child_->SetPosition(screen_x, screen_y, clip_x1, clip_y1, clip_x2, clip_y2);
}

bool SingleParentFrame::IsFocusMagnet(const KeyEvent& event) const {
  return child_ != nullptr && !IsChildFocusFrame() && child_->IsFocusMagnet(event);
}

void SingleParentFrame::RecomputeSize(int rec_width, int rec_height) {
  if (child_ == nullptr) {
    TarnFrame::RecomputeSize(rec_width, rec_height);
    return;
  }
  child_->UpdateSize(rec_width, rec_height);
  // The child may have removed itself during UpdateSize, so child_ has to be read again before it
  // is used.
  if (child_ == nullptr) {  // the child removed itself
    TarnFrame::RecomputeSize(rec_width, rec_height);
    return;
  }
  // The frame takes its child's actual size, which can differ from the recommended one.
  width_ = child_->GetWidth();
  height_ = child_->GetHeight();
}

void SingleParentFrame::OnWindowResize(int width, int height) {
  // The cache is dropped even though the recommended size may be unchanged, because children can
  // size themselves from the window size.
  DirtySize();
  if (child_ != nullptr) child_->OnWindowResize(width, height);
}

std::string SingleParentFrame::GetContextStringHelper(bool extend_down, bool extend_up,
                                                      const std::string& prefix) const {
  std::string result = TarnFrame::GetContextStringHelper(extend_down, extend_up, prefix);
  if (extend_down && child_ != nullptr)
    result += child_->GetContextStringHelper(true, false, prefix + " ");
  return result;
}

void SingleParentFrame::SetWindow(TarnWindow* window) {
  TarnFrame::SetWindow(window);
  // Children already in the window are skipped, which avoids a repeated recursion through their
  // subtrees.
  if (child_ != nullptr && child_->GetWindow() != window) child_->SetWindow(window);
}

void SingleParentFrame::RegisterFocusFrames() {
  if (child_ != nullptr) child_->RegisterFocusFrames();
}

void SingleParentFrame::UnregisterFocusFrames() {
  if (child_ != nullptr) child_->UnregisterFocusFrames();
}

void SingleParentFrame::SetFocusFrame(FocusFrame* frame) {
  TarnFrame::SetFocusFrame(frame);
  if (child_ != nullptr) child_->SetFocusFrame(frame);
}

void SingleParentFrame::NotifyFocusChange() {
  OnFocusChange();
  if (child_ != nullptr) child_->NotifyFocusChange();
}

// MultiParentFrame

MultiParentFrame::~MultiParentFrame() {
  ClearChildren();
}

bool MultiParentFrame::IsChildInClip(const TarnFrame* child) const {
  // The frame is drawn if its rectangle overlaps the clip rectangle at all; clip_x2_ and clip_y2_
  // are inclusive.
  return clip_x1_ < child->GetX() + child->GetWidth() &&
         clip_y1_ < child->GetY() + child->GetHeight() && clip_x2_ >= child->GetX() &&
         clip_y2_ >= child->GetY();
}

ListId MultiParentFrame::AddChild(TarnFrame* child) {
  DirtySize();
  ListId id = children_.push_back(child);
  child->SetParent(this);
  return id;
}

void MultiParentFrame::RemoveChild(ListId id) {
  delete RemoveChildNoDelete(id);
}

TarnFrame* MultiParentFrame::RemoveChildNoDelete(ListId id) {
  TarnFrame* child = children_[id];
  // Keeps each walk in progress valid. If the erased child was the next to visit, next moves to
  // its successor, or to 0 if it was the last one due. If it was the last bound, the bound moves
  // back to its predecessor.
  for (ChildWalk* walk = walks_; walk != nullptr; walk = walk->outer) {
    if (walk->next == id) walk->next = id == walk->last ? 0 : children_.next_id(id);
    if (walk->last == id) walk->last = children_.prev_id(id);
  }
  children_.erase(id);
  child->SetParent(nullptr);
  return child;
}

// One by one, so that a child's departure may change its siblings.
void MultiParentFrame::ClearChildren() {
  while (!children_.empty()) RemoveChild(children_.first_id());
  children_.clear();
}

void MultiParentFrame::Render() const {
  ForEachChild([this](ListId, const TarnFrame* child) {
    // Children lying wholly outside this frame's clip rectangle are skipped.
    if (child->IsShown() && IsChildInClip(child)) child->Render();
  });
}

bool MultiParentFrame::OnKeyEvent(const KeyEvent& event, bool gained_focus) {
  bool handled = false;
  ForEachChild([&](ListId, TarnFrame* child) {
    // Every eligible child sees the event even after one has handled it. The result is true if any
    // of them handled it.
    if (child->GetFocusFrame() != child && child->OnKeyEvent(event, gained_focus)) handled = true;
  });
  return handled;
}

void MultiParentFrame::Think(int dt) {
  ForEachChild([dt](ListId, TarnFrame* child) { child->Think(dt); });
}

void MultiParentFrame::SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1,
                                   int clip_x2, int clip_y2) {
  TarnFrame::SetPosition(screen_x, screen_y, clip_x1, clip_y1, clip_x2, clip_y2);
  ForEachChild([&](ListId, TarnFrame* child) {
    child->SetPosition(screen_x, screen_y, clip_x1, clip_y1, clip_x2, clip_y2);
  });
}

bool MultiParentFrame::IsFocusMagnet(const KeyEvent& event) const {
  for (const TarnFrame* child : children_) {
    if (child->GetFocusFrame() != child && child->IsFocusMagnet(event)) return true;
  }
  return false;
}

void MultiParentFrame::RecomputeSize(int rec_width, int rec_height) {
  // The size starts from 0 and becomes the maximum over the children, so a frame without children
  // ends up 0 x 0.
  width_ = height_ = 0;
  ForEachChild([&](ListId id, TarnFrame* child) {
    child->UpdateSize(rec_width, rec_height);
    // The child may have removed itself during UpdateSize; if so, its size is not counted.
    if (!HoldsChild(id, child)) return;
    width_ = std::max(width_, child->GetWidth());
    height_ = std::max(height_, child->GetHeight());
  });
}

void MultiParentFrame::OnWindowResize(int width, int height) {
  DirtySize();
  ForEachChild([&](ListId, TarnFrame* child) { child->OnWindowResize(width, height); });
}

std::string MultiParentFrame::GetContextStringHelper(bool extend_down, bool extend_up,
                                                     const std::string& prefix) const {
  std::string result = TarnFrame::GetContextStringHelper(extend_down, extend_up, prefix);
  if (!extend_down) return result;
  for (ListId id = children_.first_id(); id != 0; id = children_.next_id(id)) {
    // The last child gets a space, so the vertical guide line ends at it.
    const char* mark = children_.next_id(id) == 0 ? " " : "|";
    result += children_[id]->GetContextStringHelper(true, false, prefix + mark);
  }
  return result;
}

void MultiParentFrame::SetWindow(TarnWindow* window) {
  TarnFrame::SetWindow(window);
  ForEachChild([window](ListId, TarnFrame* child) {
    if (child->GetWindow() != window) child->SetWindow(window);
  });
}

void MultiParentFrame::RegisterFocusFrames() {
  ForEachChild([](ListId, TarnFrame* child) { child->RegisterFocusFrames(); });
}

void MultiParentFrame::UnregisterFocusFrames() {
  ForEachChild([](ListId, TarnFrame* child) { child->UnregisterFocusFrames(); });
}

void MultiParentFrame::SetFocusFrame(FocusFrame* frame) {
  TarnFrame::SetFocusFrame(frame);
  ForEachChild([frame](ListId, TarnFrame* child) { child->SetFocusFrame(frame); });
}

void MultiParentFrame::NotifyFocusChange() {
  OnFocusChange();
  ForEachChild([](ListId, TarnFrame* child) { child->NotifyFocusChange(); });
}
