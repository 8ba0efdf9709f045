/*
 * Tracks where each script widget's frame stands: on the world canvas under canvas_id_, in a
 * waiting list while a dialog's focus layer is open, or inside a container. Place, Show, Hide and
 * MoveInto change the wanted state, and UpdateCanvas brings the canvas in line with it.
 * ScriptDialog calls PlaceWaitingWidgets when its last layer goes, which attaches the waiting
 * widgets. One global flag records whether a script focus frame took a key; noteScriptKeyTaken
 * sets it, and takeScriptKeyTaken reads and clears it.
 */
#include "fendle/bind/ScriptWidget.h"

#include <algorithm>
#include <vector>

#include "Tarn/System.h"
#include "Tarn/TableauFrame.h"
#include "Tarn/TarnWindow.h"
#include "fendle/core.h"

namespace {

bool gKeyTaken = false;

// Placed widgets that wait for the dialogs to go.
std::vector<ScriptWidget*>& waiting() {
  // Holds raw pointers; each record leaves it through StopWaiting before it is deleted or moved
  // into a container.
  static std::vector<ScriptWidget*> widgets;
  return widgets;
}

// A dialog's focus layer is on top: focus frames that enter the window now
// would join it.
bool isDialogLayerOpen() {
  return window()->GetNumFocusLayers() > 1;
}

// Walks up the parent chain: true when frame is outer or lies inside it; a null frame gives false.
bool isInside(const TarnFrame* frame, const TarnFrame* outer) {
  for (; frame != nullptr; frame = frame->GetParent())
    if (frame == outer) return true;
  return false;
}

}  // namespace

// A null frame gives true, since there is no parent left to be hidden.
bool isShownInTree(const TarnFrame* frame) {
  for (; frame != nullptr; frame = frame->GetParent())
    if (!frame->IsShown()) return false;
  return true;
}

void noteScriptKeyTaken() {
  gKeyTaken = true;
}

bool takeScriptKeyTaken() {
  bool taken = gKeyTaken;
  gKeyTaken = false;
  return taken;
}

ScriptWidget::ScriptWidget(TarnFrame* frame, FocusFrame* focus) : frame_(frame), focus_(focus) {}

ScriptWidget::~ScriptWidget() {
  // Leaves the waiting list first, so that PlaceWaitingWidgets never reaches a deleted record.
  StopWaiting();
  if (container_ != nullptr) return;  // the container's frames own ours
  // Detached without the world deleting the frame, which this record then deletes itself.
  Detach();
  delete frame_;
}

void ScriptWidget::Place(float rel_x, float rel_y, float horz_justify, float vert_justify) {
  rel_x_ = rel_x;
  rel_y_ = rel_y;
  horz_justify_ = horz_justify;
  vert_justify_ = vert_justify;
  is_placed_ = true;
  // An attached widget is moved in place; an unattached one gets the stored values when
  // UpdateCanvas adds it.
  if (IsAttached()) {
    world->MoveChild(canvas_id_, rel_x, rel_y);
    world->SetChildJustify(canvas_id_, horz_justify, vert_justify);
  }
  UpdateCanvas();
}

void ScriptWidget::SetDepth(int depth) {
  depth_ = depth;
  // A detached widget keeps depth_ for its next AddChild.
  if (IsAttached()) world->MoveChild(canvas_id_, depth);
}

void ScriptWidget::Show() {
  is_shown_ = true;
  frame_->Show();
  UpdateCanvas();
}

void ScriptWidget::Hide() {
  is_shown_ = false;
  frame_->Hide();
  UpdateCanvas();
}

bool ScriptWidget::Focus() {
  TarnWindow* w = frame_->GetWindow();
  if (w == nullptr || !isShownInTree(frame_)) return false;
  // The widget's own focus frame is used when it can take the focus; otherwise the ring is
  // searched for a shown focus frame inside the widget.
  if (focus_ != nullptr && focus_->CanBePrimaryFocus()) {
    focus_->DemandFocus(true);
    return true;
  }
  // One round of the ring from a frame on it: the walk passes over frames
  // that hold others, as the enclosing one may.
  FocusFrame* start = w->GetNextPossibleFocusFrame(frame_->GetFocusFrame());
  FocusFrame* f = start;
  // The do-while visits start itself and ends after one full round of the ring.
  do {
    if (f->CanBePrimaryFocus() && isInside(f, frame_) && isShownInTree(f)) {
      f->DemandFocus(true);
      return true;
    }
    f = w->GetNextPossibleFocusFrame(f);
  } while (f != start);
  return false;
}

bool ScriptWidget::IsInFocus() const {
  return frame_->GetWindow() != nullptr && isInside(window()->GetFocus(), frame_);
}

TarnFrame* ScriptWidget::MoveInto(ScriptWidget* container) {
  // Clearing is_placed_ and setting container_ both keep a later UpdateCanvas from putting the
  // frame back on the canvas.
  Detach();
  StopWaiting();
  is_placed_ = false;
  // The container must already be held by a shared_ptr, or shared_from_this fails.
  container_ = container->shared_from_this();
  return frame_;
}

void ScriptWidget::PlaceWaitingWidgets() {
  std::vector<ScriptWidget*> widgets;
  // Swapped out first: a widget that UpdateCanvas puts back because a dialog is open again goes
  // into the fresh list, not the one being walked.
  widgets.swap(waiting());
  for (ScriptWidget* widget : widgets) widget->UpdateCanvas();
}

void ScriptWidget::UpdateCanvas() {
  // Only a widget that is placed, shown and not contained belongs on the canvas.
  bool wanted = is_placed_ && is_shown_ && container_ == nullptr;
  if (!wanted) {
    StopWaiting();
    Detach();
  } else if (!IsAttached() && isDialogLayerOpen()) {
    // Listed once, however often it is updated.
    if (std::find(waiting().begin(), waiting().end(), this) == waiting().end())
      waiting().push_back(this);
  } else if (!IsAttached()) {
    canvas_id_ = world->AddChild(frame_, rel_x_, rel_y_, horz_justify_, vert_justify_, depth_);
  }
}

void ScriptWidget::Detach() {
  if (!IsAttached()) return;
  world->RemoveChildNoDelete(canvas_id_);
  canvas_id_ = 0;
}

void ScriptWidget::StopWaiting() {
  auto& list = waiting();
  // Erases every occurrence; a widget that is not listed is left as it is.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}
