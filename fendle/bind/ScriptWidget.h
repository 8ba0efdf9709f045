// Widgets made by the scripts: the record behind each script handle, where
// its frames stand (free, on the scripts' canvas `world`, or inside another
// widget) and who owns them.
//
// Ownership. Script handles hold their record through DontKillMeBro, so a
// record is deleted only at the end of the frame in which its last holder
// went. A free widget's record owns its frames. A widget put into a container
// hands its frames to the container's frames, and its record holds a share of
// the container's record: a container is not deleted while a handle on
// anything inside it is alive, and only the outermost record ever deletes
// frames. So handles may be collected in any order.
#pragma once

#include <memory>
#include <utility>

#include "Tarn/FocusFrame.h"
#include "Tarn/Input.h"
#include "Tarn/List.h"
#include "Tarn/TarnFrameBase.h"

class ScriptWidget : public std::enable_shared_from_this<ScriptWidget> {
 public:
  // Drawn above the scripts' own drawing layer (depth 0) unless moved.
  static constexpr int kDefaultDepth = 1;

  // Takes ownership of frame; focus is the focus frame that the widget's
  // keys go to, or null for a container.
  ScriptWidget(TarnFrame* frame, FocusFrame* focus);
  ScriptWidget(const ScriptWidget&) = delete;
  ScriptWidget& operator=(const ScriptWidget&) = delete;
  virtual ~ScriptWidget();

  TarnFrame* GetFrame() const { return frame_; }
  bool IsContained() const { return container_ != nullptr; }

  // On the canvas at a relative position, with the point (horz_justify,
  // vert_justify) of the widget there. While a dialog holds the keyboard the
  // widget waits and joins the canvas when the last dialog has gone.
  void Place(float rel_x, float rel_y, float horz_justify, float vert_justify);
  void SetDepth(int depth);
  // A hidden widget draws nothing and takes no keys; on the canvas it also
  // leaves the focus ring.
  void Show();
  void Hide();
  bool IsShown() const { return is_shown_; }
  // Gives the keyboard focus to the widget, or to the first shown widget
  // inside it in tab order; false when it is hidden or not in the window, or
  // nothing in it can take the focus.
  bool Focus();
  // Whether the window's keyboard focus is this widget or inside it.
  bool IsInFocus() const;

  // The container takes the frames: off the canvas, owned by the container's
  // frames from now on. Returns them.
  TarnFrame* MoveInto(ScriptWidget* container);

  // Puts the widgets that waited for the dialogs on the canvas.
  static void PlaceWaitingWidgets();

 private:
  bool IsAttached() const { return canvas_id_ != 0; }
  // Brings the canvas in line with the placement and the shown flag.
  void UpdateCanvas();
  void Detach();
  void StopWaiting();

  TarnFrame* frame_;
  FocusFrame* focus_;
  std::shared_ptr<ScriptWidget> container_;
  bool is_placed_ = false;
  bool is_shown_ = true;
  float rel_x_ = 0.5f, rel_y_ = 0.5f, horz_justify_ = 0.5f, vert_justify_ = 0.5f;
  int depth_ = kDefaultDepth;
  ListId canvas_id_ = 0;
};

// Whether the frame and all its parents are shown.
bool isShownInTree(const TarnFrame* frame);

// Key events that a widget's focus frame took, read by the host's key
// listener: a key handled by a widget, or one that moved the focus to it.
void noteScriptKeyTaken();
// Whether a key was taken since the last call; clears the note.
bool takeScriptKeyTaken();

// The focus frame of a script widget: takes no keys while hidden, tells the
// host which keys it took, and pulls the focus to itself through its hot keys
// only when it is magnetic (buttons: their hot keys are the scripts' own;
// sliders and scroll bars answer to the arrow keys only while in focus).
template <class Base>
class ScriptFocus : public Base {
 public:
  template <class... Args>
  explicit ScriptFocus(bool is_magnetic, Args&&... args)
      : Base(std::forward<Args>(args)...), is_magnetic_(is_magnetic) {}

  bool OnKeyEvent(const KeyEvent& event, bool gained_focus) override {
    if (!isShownInTree(this)) return false;
    bool handled = Base::OnKeyEvent(event, gained_focus);
    if (handled || gained_focus) noteScriptKeyTaken();
    return handled;
  }
  bool IsFocusMagnet(const KeyEvent& event) const override {
    return is_magnetic_ && isShownInTree(this) && Base::IsFocusMagnet(event);
  }

 private:
  bool is_magnetic_;
};
