// The frame protocol: every visible element of the interface is a TarnFrame.
// Frames form a tree whose root belongs to the window. Once per window frame
// the tree is thought, sized (UpdateSize), placed (SetPosition), its pings are
// resolved and it is rendered, in that order.
//
// Coordinates are window pixels, origin at the top left, y downwards, and
// rectangles are inclusive.
#pragma once

#include <string>

#include "Tarn/List.h"

class FocusFrame;
class KeyEvent;
class TarnWindow;

class TarnFrame {
 public:
  // A request to bring a rectangle of a frame into view. Owned by whoever
  // holds it: AddPing hands it to the window, which deletes it once resolved.
  class Ping {
   public:
    Ping(TarnFrame* frame, bool center) : frame_(frame), center_(center) {}
    virtual ~Ping() = default;
    // The inclusive rectangle in the pinging frame's own coordinates.
    virtual void GetCoords(int* x1, int* y1, int* x2, int* y2) const = 0;
    TarnFrame* GetFrame() const { return frame_; }
    bool IsCentered() const { return center_; }

   private:
    TarnFrame* frame_;
    bool center_;
  };

  class AbsolutePing : public Ping {
   public:
    AbsolutePing(TarnFrame* frame, int x1, int y1, int x2, int y2, bool center)
        : Ping(frame, center), x1_(x1), y1_(y1), x2_(x2), y2_(y2) {}
    void GetCoords(int* x1, int* y1, int* x2, int* y2) const override;

   private:
    int x1_, y1_, x2_, y2_;
  };

  // Fractions of the frame's size at the time the ping is resolved; the end
  // corner scales by the size minus one, so (0, 0, 1, 1) is the whole frame.
  class RelativePing : public Ping {
   public:
    RelativePing(TarnFrame* frame, float rx1, float ry1, float rx2, float ry2, bool center)
        : Ping(frame, center), rx1_(rx1), ry1_(ry1), rx2_(rx2), ry2_(ry2) {}
    void GetCoords(int* x1, int* y1, int* x2, int* y2) const override;

   private:
    float rx1_, ry1_, rx2_, ry2_;
  };

  TarnFrame();
  TarnFrame(const TarnFrame&) = delete;
  TarnFrame& operator=(const TarnFrame&) = delete;
  // A frame must be detached from its parent before it is deleted.
  virtual ~TarnFrame();

  virtual std::string GetType() const { return "TarnFrame"; }
  virtual void Render() const = 0;
  virtual bool OnKeyEvent(const KeyEvent& event, bool gained_focus) { return false; }
  virtual void Think(int dt) {}
  virtual void SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1, int clip_x2,
                           int clip_y2);
  virtual bool IsFocusMagnet(const KeyEvent& event) const { return false; }
  virtual bool IsPointVisible(int x, int y) const;
  virtual bool IsPointVisibleInFocusFrame(int x, int y) const;
  virtual void RecomputeSize(int rec_width, int rec_height);
  virtual void OnChildPing(TarnFrame* child, int x1, int y1, int x2, int y2, bool center);
  virtual void OnFocusChange() {}
  virtual void OnWindowResize(int width, int height) { DirtySize(); }
  virtual std::string GetContextStringHelper(bool extend_down, bool extend_up,
                                             const std::string& prefix) const;
  virtual void SetWindow(TarnWindow* window) { window_ = window; }
  virtual void RegisterFocusFrames() {}
  virtual void UnregisterFocusFrames() {}
  virtual void SetFocusFrame(FocusFrame* frame) { focus_frame_ = frame; }
  virtual void NotifyFocusChange() { OnFocusChange(); }

  TarnFrame* GetParent() const { return parent_; }
  TarnWindow* GetWindow() const { return window_; }
  FocusFrame* GetFocusFrame() const { return focus_frame_; }
  int GetX() const { return x_; }
  int GetY() const { return y_; }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  int GetClipX1() const { return clip_x1_; }
  int GetClipY1() const { return clip_y1_; }
  int GetClipX2() const { return clip_x2_; }
  int GetClipY2() const { return clip_y2_; }

  // Hidden frames are still thought, sized and placed; parents skip their rendering.
  void Show() { is_shown_ = true; }
  void Hide() { is_shown_ = false; }
  bool IsShown() const { return is_shown_; }

  bool IsInFocus() const;
  // In focus, and the one frame that holds the keyboard: its focus frame has no
  // sub-focus frames and covers exactly this frame.
  bool IsPrimaryFocus() const;

  // Marks this frame and its ancestors, up to the first dirty one, for resizing.
  void DirtySize();
  // The one way in which a parent asks a child to size itself.
  void UpdateSize(int rec_width, int rec_height);
  // The largest size of the given aspect ratio (width / height) that fits.
  void SetToMaxSize(int max_width, int max_height, float aspect_ratio);

  // Takes ownership of the ping.
  void AddPing(Ping* ping);
  // Resolves and deletes a ping: the rectangle is handed to the parent in the
  // parent's coordinates.
  static void ResolvePing(Ping* ping);

  // Called only by parent classes when a child is attached (or detached with null).
  void SetParent(TarnFrame* parent);

 protected:
  bool IsSizeDirty() const { return cached_rec_width_ == -1 && cached_rec_height_ == -1; }

  TarnFrame* parent_;
  TarnWindow* window_;
  int cached_rec_width_, cached_rec_height_;
  int width_, height_;
  int x_, y_;
  int clip_x1_, clip_y1_, clip_x2_, clip_y2_;
  FocusFrame* focus_frame_;
  bool is_shown_;
};

// A frame with at most one owned child.
class SingleParentFrame : public TarnFrame {
 public:
  SingleParentFrame() : child_(nullptr) {}
  ~SingleParentFrame() override;

  std::string GetType() const override { return "SingleParentFrame"; }

  TarnFrame* GetChild() const { return child_; }
  // Deletes the old child, if any; the new one may be null.
  void SetChild(TarnFrame* child);
  // The caller owns the returned child.
  TarnFrame* RemoveChildNoDelete();

  void Render() const override;
  bool OnKeyEvent(const KeyEvent& event, bool gained_focus) override;
  void Think(int dt) override;
  void SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1, int clip_x2,
                   int clip_y2) override;
  bool IsFocusMagnet(const KeyEvent& event) const override;
  void RecomputeSize(int rec_width, int rec_height) override;
  void OnWindowResize(int width, int height) override;
  std::string GetContextStringHelper(bool extend_down, bool extend_up,
                                     const std::string& prefix) const override;
  void SetWindow(TarnWindow* window) override;
  void RegisterFocusFrames() override;
  void UnregisterFocusFrames() override;
  void SetFocusFrame(FocusFrame* frame) override;
  void NotifyFocusChange() override;

 protected:
  bool IsChildFocusFrame() const;

  TarnFrame* child_;
};

// A frame with an owned, ordered list of children.
//
// Children may be removed at any time, also by a child while its parent walks
// the children (a key handler that closes a frame, a frame that removes
// itself in Think): removal deletes the frame at once, and every walk in
// progress moves on past it. A frame that removes itself must not touch its
// own members afterwards. Children added during a walk join the next one.
class MultiParentFrame : public TarnFrame {
 public:
  using ChildIterator = List<TarnFrame*>::ConstIterator;

  MultiParentFrame() = default;
  ~MultiParentFrame() override;

  std::string GetType() const override { return "MultiParentFrame"; }

  ListId AddChild(TarnFrame* child);
  void RemoveChild(ListId id);
  // The caller owns the returned child.
  TarnFrame* RemoveChildNoDelete(ListId id);
  void ClearChildren();

  TarnFrame* GetChild(ListId id) const { return children_[id]; }
  int GetNumChildren() const { return children_.size(); }
  ChildIterator child_begin() const { return children_.begin(); }
  ChildIterator child_end() const { return children_.end(); }

  void Render() const override;
  bool OnKeyEvent(const KeyEvent& event, bool gained_focus) override;
  void Think(int dt) override;
  void SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1, int clip_x2,
                   int clip_y2) override;
  bool IsFocusMagnet(const KeyEvent& event) const override;
  void RecomputeSize(int rec_width, int rec_height) override;
  void OnWindowResize(int width, int height) override;
  std::string GetContextStringHelper(bool extend_down, bool extend_up,
                                     const std::string& prefix) const override;
  void SetWindow(TarnWindow* window) override;
  void RegisterFocusFrames() override;
  void UnregisterFocusFrames() override;
  void SetFocusFrame(FocusFrame* frame) override;
  void NotifyFocusChange() override;

 protected:
  // Whether a child meets this frame's clip rectangle.
  bool IsChildInClip(const TarnFrame* child) const;
  // Whether id still holds child: false once the child was removed.
  bool HoldsChild(ListId id, const TarnFrame* child) const { return children_[id] == child; }
  // Calls visit(id, child) for every child in list order. The visited child
  // may remove itself or any sibling: a removed child is not visited any
  // more. Children added during the walk wait for the next one.
  template <class Visit>
  void ForEachChild(Visit&& visit) const;

  List<TarnFrame*> children_;

 private:
  // The next and the last child of a walk in progress; walks of one frame nest.
  struct ChildWalk {
    ListId next, last;
    ChildWalk* outer;
  };

  mutable ChildWalk* walks_ = nullptr;
};

template <class Visit>
void MultiParentFrame::ForEachChild(Visit&& visit) const {
  ChildWalk walk{children_.first_id(), children_.last_id(), walks_};
  walks_ = &walk;
  while (walk.next != 0) {
    ListId id = walk.next;
    walk.next = id == walk.last ? 0 : children_.next_id(id);
    visit(id, children_[id]);
  }
  walks_ = walk.outer;
}
