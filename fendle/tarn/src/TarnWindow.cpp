/*
 * Wraps a platform window with a GL context. It owns a TableauFrame root whose children are the
 * layers, an Input, a focus stack and the pings. Think runs one frame in a fixed order: apply
 * vsync, pump the OS, follow resizes, sync focus, run frame and input logic, size and place the
 * root, resolve pings, then render and swap. Each focus layer keeps its focus frames in a circular
 * ring, and the top layer's current entry holds the focus. Key events go to that frame and its
 * enclosing frames, and clicks, focus magnets and the select keys can move the focus. Pings live
 * in one process-wide list and are resolved each frame for the frames of this window.
 */
#include "Tarn/TarnWindow.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "Tarn/FocusFrame.h"
#include "Tarn/Input.h"
#include "Tarn/OpenGl.h"
#include "Tarn/Os.h"
#include "Tarn/PlatformTap.h"
#include "Tarn/TableauFrame.h"

bool TarnWindowSettings::operator==(const TarnWindowSettings& other) const {
  return stencil_bits == other.stencil_bits && hint_flag == other.hint_flag &&
         min_width == other.min_width && min_height == other.min_height &&
         min_aspect_ratio == other.min_aspect_ratio &&
         min_inverse_aspect_ratio == other.min_inverse_aspect_ratio;
}

List<TarnFrame::Ping*>& TarnWindow::ping_list() {
  // Never destroyed: the System's exit-time shut-down still uses it.
  static auto* list = new List<TarnFrame::Ping*>;
  return *list;
}

TarnWindow::TarnWindow()
    : os_data_(nullptr),
      is_created_(false),
      width_(0),
      height_(0),
      is_full_screen_(false),
      title_("Tarn Window"),
      icon_(nullptr),
      is_vsync_requested_(false),
      is_vsync_setting_current_(false),
      is_in_focus_(false),
      is_minimized_(false),
      recreated_this_frame_(false),
      window_x_(-1),
      window_y_(-1),
      is_resolving_pings_(false),
      focus_stack_(1, nullptr),
      root_frame_(new TableauFrame()),
      input_(new Input(this)) {
  // The root gets its window first, so that frames added later inherit it through SetParent.
  root_frame_->SetWindow(this);
}

TarnWindow::~TarnWindow() {
  Destroy();
  delete root_frame_;
  delete input_;
}

// Window life

void TarnWindow::ChooseValidSize(const TarnWindowSettings& settings, int width, int height,
                                 int* new_width, int* new_height) {
  // Keeps the aspect ratio r and makes the area that of max(width, min_width) x max(height,
  // min_height), growing it if either side would fall below its minimum. Example: minimums 640 x
  // 480 and a request of 320 x 240 give r 4/3, s 1.1547 and k 554.26, so the result is 640 x 480.
  float r = (float)std::max(width, 1) / std::max(height, 1);
  r = std::max(r, settings.min_aspect_ratio);
  // This raises height / width to at least min_inverse_aspect_ratio and wins over min_aspect_ratio
  // when the two conflict. Example: r 0.5 with a minimum of 3 becomes r 1/3.
  if (settings.min_inverse_aspect_ratio > 1 / r) r = 1 / settings.min_inverse_aspect_ratio;
  int w0 = std::max(width, settings.min_width), h0 = std::max(height, settings.min_height);
  float s = std::sqrt(r);
  float k =
      std::max({std::sqrt((float)w0 * (float)h0), settings.min_width / s, settings.min_height * s});
  *new_width = (int)(s * k + 0.5f);
  *new_height = (int)((double)(k / s) + 0.5);
}

void TarnWindow::ChooseValidSize(int width, int height, int* new_width, int* new_height) const {
  ChooseValidSize(settings_, width, height, new_width, new_height);
}

bool TarnWindow::Create(int width, int height, bool full_screen,
                        const TarnWindowSettings& settings) {
  // The size must be valid under the settings it is created with.
  int new_width, new_height;
  ChooseValidSize(settings, width, height, &new_width, &new_height);
  // An identical request returns at once without recreating the window or the GL context.
  if (is_created_ && new_width == width_ && new_height == height_ &&
      full_screen == is_full_screen_ && settings == settings_) {
    return true;
  }

  bool was_created = is_created_;
  recreated_this_frame_ = true;
  Destroy();
  os_data_ = Os::CreateWindow(title_, window_x_, window_y_, new_width, new_height, full_screen,
                              (short)settings.stencil_bits, icon_, settings.hint_flag);
  bool used_new = os_data_ != nullptr;
  // If the new window cannot be made, an existing window is rebuilt with the old parameters and
  // false is returned. If there was no window before, nothing is created.
  if (!used_new) {
    if (!was_created) return false;
    os_data_ = Os::CreateWindow(title_, window_x_, window_y_, width_, height_, is_full_screen_,
                                (short)settings_.stencil_bits, icon_, settings_.hint_flag);
    ASSERT(os_data_ != 0);
    new_width = width_;
    new_height = height_;
  }
  SetFixedGlState(new_width, new_height);
  GlDataManager::GlInitAll();
  is_created_ = true;
  // On that fallback the size, the full-screen flag and the settings keep their old values.
  if (!used_new) return false;

  is_in_focus_ = true;
  is_minimized_ = false;
  is_full_screen_ = full_screen;
  settings_ = settings;
  width_ = new_width;
  height_ = new_height;
  return true;
}

// A fresh context starts in default GL state, so this runs after every window creation.
void TarnWindow::SetFixedGlState(int width, int height) {
  glEnable(GL_CULL_FACE);
  glEnableClientState(GL_VERTEX_ARRAY);
  glClearDepth(1);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_LIGHTING);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
  const GLfloat ambient[] = {0, 0, 0, 1};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glHint(GL_FOG_HINT, GL_FASTEST);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glFrontFace(GL_CW);
  glViewport(0, 0, width, height);
}

void TarnWindow::Destroy() {
  if (!is_created_) return;
  // GL resources are released before the window that owns their context is destroyed.
  GlDataManager::GlShutDownAll();
  Os::DestroyWindow(os_data_);
  os_data_ = nullptr;
  is_created_ = false;
}

void TarnWindow::SetTitle(const std::string& title) {
  if (title != title_ && is_created_) Os::SetTitle(os_data_, title);
  title_ = title;
}

void TarnWindow::SetIcon(const Image* icon) {
  if (icon != icon_ && is_created_) Os::SetIcon(os_data_, icon);
  icon_ = icon;
}

void TarnWindow::SetVSync(bool enabled) {
  if (enabled == is_vsync_requested_) return;
  is_vsync_requested_ = enabled;
  // The change is applied in the next Think, once a window exists.
  is_vsync_setting_current_ = false;
}

// The frame

int TarnWindow::Think(int dt) {
  if (!is_created_) return 0;
  if (!is_vsync_setting_current_) {
    Os::EnableVSync(is_vsync_requested_);
    is_vsync_setting_current_ = true;
  }
  Os::WindowThink(os_data_);

  int platform_width, platform_height;
  Os::GetWindowSize(os_data_, &platform_width, &platform_height);
  if (platform_width != width_ || platform_height != height_) {
    // The platform size may break the settings, so it is replaced by a valid one and the window is
    // forced back to it.
    ChooseValidSize(platform_width, platform_height, &width_, &height_);
    if (width_ != platform_width || height_ != platform_height)
      Os::SetWindowSize(os_data_, width_, height_);
    glViewport(0, 0, width_, height_);
    root_frame_->OnWindowResize(width_, height_);
  }

  // The platform reports gains of focus too, so the focus chain follows both ways.
  bool was_in_focus = is_in_focus_, lost_focus = false;
  Os::GetWindowFocusState(os_data_, &is_in_focus_, &lost_focus);
  if (PlatformTap* tap = PlatformTap::Installed()) tap->OnFocus(&is_in_focus_, &lost_focus);
  // The focus chain changes only on a loss or a fresh gain of focus, not on every frame.
  if (lost_focus || (is_in_focus_ && !was_in_focus)) SetFocusChainState(is_in_focus_);
  is_minimized_ = Os::IsWindowMinimized(os_data_);
  // The position is recorded only while windowed; Create uses it when it recreates the window.
  if (!is_full_screen_) Os::GetWindowPosition(os_data_, &window_x_, &window_y_);

  root_frame_->Think(dt);
  // Input may close the window (a key handler can end the program); it is
  // then left alone for the rest of the frame.
  input_->Think(recreated_this_frame_ || !is_in_focus_ || lost_focus, dt);
  recreated_this_frame_ = false;
  if (!is_created_) return 0;

  // Sizing and placement come after Think and input, so changes made this frame show in this
  // frame's render. Pings need the new positions, so they are resolved last.
  root_frame_->UpdateSize(width_, height_);
  root_frame_->SetPosition(0, 0, 0, 0, width_ - 1, height_ - 1);
  ResolvePings();
  // Minimized windows skip both rendering and the buffer swap.
  if (is_minimized_) return 0;

  Render();
  int start = Os::GetTime();
  Os::SwapBuffers(os_data_);
  // Returns the time spent in SwapBuffers, in Os::GetTime units, or 0 on the early returns.
  return Os::GetTime() - start;
}

void TarnWindow::Render() {
  glClear(settings_.stencil_bits >= 1 ? GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT
                                      : GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glTranslatef(-1, 1, -1);
  // Maps pixels to clip space with y pointing down. With width 800, x 400 lands at -1 + 2 * 400 /
  // 800 = 0, and y 0 lands at the top edge.
  glScalef(2.0f / width_, -2.0f / height_, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  root_frame_->Render();
}

// Frame layers

ListId TarnWindow::AddFrame(TarnFrame* frame, float rel_x, float rel_y, float horz_justify,
                            float vert_justify, int depth) {
  return root_frame_->AddChild(frame, rel_x, rel_y, horz_justify, vert_justify, depth);
}

void TarnWindow::RemoveFrame(ListId id) {
  root_frame_->RemoveChild(id);
}

TarnFrame* TarnWindow::RemoveFrameNoDelete(ListId id) {
  return root_frame_->RemoveChildNoDelete(id);
}

void TarnWindow::ClearFrames() {
  root_frame_->ClearChildren();
}

void TarnWindow::MoveFrame(ListId id, int depth) {
  root_frame_->MoveChild(id, depth);
}

void TarnWindow::MoveFrame(ListId id, float rel_x, float rel_y) {
  root_frame_->MoveChild(id, rel_x, rel_y);
}

void TarnWindow::MoveFrame(ListId id, float rel_x, float rel_y, int depth) {
  root_frame_->MoveChild(id, depth);
  root_frame_->MoveChild(id, rel_x, rel_y);
}

void TarnWindow::SetFrameJustify(ListId id, float horz_justify, float vert_justify) {
  root_frame_->SetChildJustify(id, horz_justify, vert_justify);
}

TarnFrame* TarnWindow::GetFrame(ListId id) const {
  return root_frame_->GetChild(id);
}
float TarnWindow::GetFrameRelX(ListId id) const {
  return root_frame_->GetChildRelX(id);
}
float TarnWindow::GetFrameRelY(ListId id) const {
  return root_frame_->GetChildRelY(id);
}
int TarnWindow::GetFrameDepth(ListId id) const {
  return root_frame_->GetChildDepth(id);
}
float TarnWindow::GetFrameHorzJustify(ListId id) const {
  return root_frame_->GetChildHorzJustify(id);
}
float TarnWindow::GetFrameVertJustify(ListId id) const {
  return root_frame_->GetChildVertJustify(id);
}
MultiParentFrame::ChildIterator TarnWindow::frame_begin() const {
  return root_frame_->child_begin();
}
MultiParentFrame::ChildIterator TarnWindow::frame_end() const {
  return root_frame_->child_end();
}

std::string TarnWindow::GetFrameContextString() const {
  return root_frame_->GetContextStringHelper(true, true, "");
}

// Focus rings: each layer's focus frames form a circular list in tab order.

void TarnWindow::LinkFocusFrameBefore(FocusFrame* base, FocusFrame* frame) {
  // Splices frame into the circular ring just before base; base must already be linked.
  frame->next_focus_ = base;
  frame->prev_focus_ = base->prev_focus_;
  base->prev_focus_->next_focus_ = frame;
  base->prev_focus_ = frame;
}

void TarnWindow::UnlinkFocusFrame(FocusFrame* frame) {
  // An unlinked frame has a null next_focus_, so unlinking it again does nothing.
  if (frame->next_focus_ == nullptr) return;
  frame->prev_focus_->next_focus_ = frame->next_focus_;
  frame->next_focus_->prev_focus_ = frame->prev_focus_;
  frame->next_focus_ = frame->prev_focus_ = nullptr;
}

int TarnWindow::RegisterFocusFrame(FocusFrame* frame) {
  // New focus frames always join the topmost layer.
  int layer = (int)focus_stack_.size() - 1;
  frame->layer_ = layer;
  FocusFrame* focus = focus_stack_[layer];
  if (focus != nullptr) {
    LinkFocusFrameBefore(focus, frame);
  } else {
    // The first frame of an empty layer forms a ring of one and becomes that layer's focus.
    frame->next_focus_ = frame->prev_focus_ = frame;
    focus_stack_[layer] = frame;
    UpdateFocusedFrames(nullptr, frame, false);
  }
  return layer;
}

void TarnWindow::UnregisterFocusFrame(FocusFrame* frame) {
  // Clears this frame from every FocusWatch slot, so any watch on it reports that it has left.
  std::replace(watched_focus_frames_.begin(), watched_focus_frames_.end(), frame,
               static_cast<FocusFrame*>(nullptr));
  int layer = frame->layer_;
  if (layer >= 0 && layer < (int)focus_stack_.size() && focus_stack_[layer] == frame) {
    // Focus passes to the previous frame in the ring that can be primary; if there is none, the
    // layer is left with no focus.
    FocusFrame* replacement = GetPrevPossibleFocusFrame(frame);
    if (replacement == frame) replacement = nullptr;
    focus_stack_[layer] = replacement;
    // A layer under a modal one keeps its frames out of focus.
    if (layer == (int)focus_stack_.size() - 1) UpdateFocusedFrames(frame, replacement, false);
  }
  UnlinkFocusFrame(frame);
}

void TarnWindow::DemandFocus(FocusFrame* frame, bool ping) {
  ASSERT(frame->CanBePrimaryFocus());
  FocusFrame* old_focus = focus_stack_[frame->layer_];
  focus_stack_[frame->layer_] = frame;
  // A frame in a lower layer becomes that layer's focus but gains no focused state until the
  // layers above it are popped.
  if (frame->layer_ == (int)focus_stack_.size() - 1) UpdateFocusedFrames(old_focus, frame, ping);
}

void TarnWindow::PushFocus() {
  // The current chain loses focus, and the new top layer starts empty.
  SetFocusChainState(false);
  focus_stack_.push_back(nullptr);
}

void TarnWindow::PopFocus() {
  ASSERT(focus_stack_.size() > 1 && focus_stack_[focus_stack_.size() - 1] == 0);
  focus_stack_.pop_back();
  // Restores focused state to the chain of the layer that is now on top.
  UpdateFocusedFrames(nullptr, focus_stack_.back(), false);
}

void TarnWindow::SetFocusSuccessor(FocusFrame* base, FocusFrame* successor) {
  ASSERT(base != successor && base->layer_ == successor->layer_);
  UnlinkFocusFrame(successor);
  // Linking before base's successor places the frame directly after base.
  LinkFocusFrameBefore(base->next_focus_, successor);
}

void TarnWindow::SetFocusPredecessor(FocusFrame* base, FocusFrame* predecessor) {
  ASSERT(base != predecessor && base->layer_ == predecessor->layer_);
  UnlinkFocusFrame(predecessor);
  LinkFocusFrameBefore(base, predecessor);
}

FocusFrame* TarnWindow::GetNextPossibleFocusFrame(FocusFrame* frame) const {
  // A frame that is not linked is its own answer, as is a frame with no eligible neighbour after a
  // full round.
  if (frame->next_focus_ == nullptr) return frame;
  FocusFrame* f = frame->next_focus_;
  while (f != frame && !f->CanBePrimaryFocus()) f = f->next_focus_;
  return f;
}

FocusFrame* TarnWindow::GetPrevPossibleFocusFrame(FocusFrame* frame) const {
  if (frame->prev_focus_ == nullptr) return frame;
  FocusFrame* f = frame->prev_focus_;
  while (f != frame && !f->CanBePrimaryFocus()) f = f->prev_focus_;
  return f;
}

bool TarnWindow::IsInside(const FocusFrame* frame, const FocusFrame* outer) const {
  for (const FocusFrame* f = frame; f != nullptr; f = f->GetEnclosingFocusFrame()) {
    if (f == outer) return true;
  }
  return false;
}

FocusFrame* TarnWindow::ChooseFocus(FocusFrame* current,
                                    const std::vector<FocusFrame*>& candidates) const {
  std::set<const FocusFrame*> enclosing;
  // Gathers every frame that encloses a candidate, so that only the innermost candidates remain in
  // play.
  for (const FocusFrame* candidate : candidates) {
    for (const FocusFrame* f = candidate->GetEnclosingFocusFrame(); f != nullptr;
         f = f->GetEnclosingFocusFrame()) {
      enclosing.insert(f);
    }
  }
  FocusFrame* chosen = nullptr;
  for (FocusFrame* candidate : candidates) {
    if (enclosing.count(candidate) != 0) continue;
    // If the current focus lies inside a remaining candidate, the focus stays where it is.
    if (current->IsSubFocusFrame(candidate)) return current;
    // Otherwise the last remaining candidate in ring order wins. Example: a click over panel P and
    // button B inside it drops P as enclosing, so B is chosen.
    chosen = candidate;
  }
  if (chosen == nullptr || chosen->CanBePrimaryFocus()) return chosen != nullptr ? chosen : current;
  // A container of focus frames: the first frame inside it in tab order. The
  // walk stops after one round of the ring, keeping the focus if none is found.
  FocusFrame* start = GetNextPossibleFocusFrame(chosen);
  FocusFrame* f = start;
  do {
    if (f != chosen && IsInside(f, chosen)) return f;
    f = GetNextPossibleFocusFrame(f);
  } while (f != start);
  return current;
}

// Tells whether a focus frame left the window while it was watched: a frame
// removed by a key handler may be deleted already.
class TarnWindow::FocusWatch {
 public:
  FocusWatch(TarnWindow* window, FocusFrame* frame)
      : window_(window), slot_(window->watched_focus_frames_.size()) {
    window->watched_focus_frames_.push_back(frame);
  }
  ~FocusWatch() { window_->watched_focus_frames_.resize(slot_); }
  FocusWatch(const FocusWatch&) = delete;
  FocusWatch& operator=(const FocusWatch&) = delete;

  bool HasLeft() const { return window_->watched_focus_frames_[slot_] == nullptr; }

 private:
  TarnWindow* window_;
  size_t slot_;
};

bool TarnWindow::SendKeyEventToFrame(FocusFrame* frame, const KeyEvent& event, bool gained_focus) {
  // The event bubbles outward through the enclosing focus frames and stops at the first one that
  // is not focused.
  for (FocusFrame* f = frame; f != nullptr && f->IsFocused(); f = f->GetEnclosingFocusFrame()) {
    FocusWatch watch(this, f);
    if (f->OnKeyEvent(event, gained_focus)) return true;
    // Its enclosing frames may have gone with it.
    if (watch.HasLeft()) return false;
  }
  return false;
}

void TarnWindow::OnKeyEvent(const KeyEvent& event) {
  FocusFrame* focus = GetFocus();
  if (focus == nullptr) return;
  FocusWatch watch(this, focus);
  // If the focused frame left while handling the event, no focus moves are tried.
  if (SendKeyEventToFrame(focus, event, false) || watch.HasLeft()) return;
  KeyEvent::Type type = event.GetType();
  if (type == KeyEvent::Press || type == KeyEvent::DoublePress) {
    // Visits the ring once, starting with the current focus itself.
    auto collect = [focus](auto&& predicate) {
      std::vector<FocusFrame*> frames;
      FocusFrame* f = focus;
      do {
        if (predicate(f)) frames.push_back(f);
        f = f->next_focus_;
      } while (f != nullptr && f != focus);
      return frames;
    };
    if (event.HasKey(kGuiKeyPrimaryClick) || event.HasKey(kGuiKeySecondaryClick)) {
      int x = input_->GetMouseX(), y = input_->GetMouseY();
      FocusFrame* choice =
          ChooseFocus(focus, collect([x, y](FocusFrame* f) { return f->IsPointVisible(x, y); }));
      // The click is delivered even when the focus does not move, with gained_focus telling
      // whether it did.
      if (choice != focus) DemandFocus(choice, true);
      SendKeyEventToFrame(choice, event, choice != focus);
      return;
    }
    FocusFrame* choice =
        ChooseFocus(focus, collect([&event](FocusFrame* f) { return f->IsFocusMagnet(event); }));
    if (choice != focus) {
      DemandFocus(choice, true);
      SendKeyEventToFrame(choice, event, true);
      return;
    }
  }
  if (!event.IsPress()) return;
  bool next = event.HasKey(kGuiKeySelectNext), prev = event.HasKey(kGuiKeySelectPrev);
  // If both select keys or neither are held, nothing happens.
  if (next == prev) return;
  FocusFrame* candidate =
      next ? GetNextPossibleFocusFrame(focus) : GetPrevPossibleFocusFrame(focus);
  if (candidate == focus) return;
  DemandFocus(candidate, true);
  SendKeyEventToFrame(candidate, event, true);
}

void TarnWindow::UpdateFocusedFrames(FocusFrame* old_focus, FocusFrame* new_focus, bool ping) {
  // While the window is unfocused, the frames' focus flags are left alone, but the new focus still
  // pings.
  if (is_in_focus_) {
    auto chain = [](FocusFrame* frame) {
      std::vector<FocusFrame*> frames;
      // The chain runs outward from the frame but stays within the frame's own layer.
      for (FocusFrame* f = frame; f != nullptr && f->layer_ == frame->layer_;
           f = f->GetEnclosingFocusFrame()) {
        frames.push_back(f);
      }
      return frames;
    };
    std::vector<FocusFrame*> gaining = chain(new_focus), losing = chain(old_focus);
    // Outer frames common to both chains keep their focus untouched. Example: moving from B to C,
    // both inside P, loses only B and gains only C.
    while (!gaining.empty() && !losing.empty() && gaining.back() == losing.back()) {
      gaining.pop_back();
      losing.pop_back();
    }
    for (FocusFrame* f : losing) f->SetIsInFocus(false);
    for (FocusFrame* f : gaining) f->SetIsInFocus(true);
  }
  if (ping && new_focus != nullptr && new_focus != old_focus)
    new_focus->AddPing(new TarnFrame::RelativePing(new_focus, 0, 0, 1, 1, false));
}

void TarnWindow::SetFocusChainState(bool in_focus) {
  FocusFrame* focus = GetFocus();
  // Only the focus frame itself is checked; an equal state is taken to mean the whole chain is
  // already in that state.
  if (focus == nullptr || focus->IsFocused() == in_focus) return;
  for (FocusFrame* f = focus; f != nullptr && f->layer_ == focus->layer_;
       f = f->GetEnclosingFocusFrame()) {
    f->SetIsInFocus(in_focus);
  }
}

// Pings

void TarnWindow::RegisterPing(TarnFrame::Ping* ping) {
  TarnWindow* window = ping->GetFrame()->GetWindow();
  // During resolution new pings resolve at once, so a ping passed up through OnChildPing reaches
  // the root in the same pass.
  if (window != nullptr && window->is_resolving_pings_) {
    TarnFrame::ResolvePing(ping);
  } else {
    ping_list().push_back(ping);
  }
}

void TarnWindow::UnregisterAllPings(const TarnFrame* frame) {
  List<TarnFrame::Ping*>& pings = ping_list();
  for (ListId id = pings.first_id(); id != 0;) {
    // The next id is read before a possible erase, because erasing invalidates id.
    ListId next = pings.next_id(id);
    if (pings[id]->GetFrame() == frame) {
      delete pings[id];
      pings.erase(id);
    }
    id = next;
  }
}

void TarnWindow::ResolvePings() {
  List<TarnFrame::Ping*>& pings = ping_list();
  is_resolving_pings_ = true;
  for (ListId id = pings.first_id(); id != 0;) {
    ListId next = pings.next_id(id);
    TarnFrame::Ping* ping = pings[id];
    TarnWindow* window = ping->GetFrame()->GetWindow();
    // Pings of frames in other windows stay queued for those windows; pings of frames in no window
    // are dropped.
    if (window == this || window == nullptr) {
      // The ping is erased from the list first, because ResolvePing deletes it.
      pings.erase(id);
      if (window == this) {
        TarnFrame::ResolvePing(ping);
      } else {
        delete ping;
      }
    }
    id = next;
  }
  is_resolving_pings_ = false;
}
