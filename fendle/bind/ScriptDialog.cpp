/*
 * Keeps gLayers, a stack with one focus layer per opened dialog, bottom first. Open builds the
 * frames, pushes a window focus layer and records the frame's id. TakeAnswered and RemoveClosed
 * mark dialogs and take them down from the host's frame loop. TakeDown removes a dialog's frames,
 * and popEmptyLayers then pops only the empty layers at the top, so layers leave in the order they
 * came. A deleted dialog leaves its layer with a null pointer; once no layer is left, the waiting
 * script widgets are placed.
 */
#include "fendle/bind/ScriptDialog.h"

#include <algorithm>

#include "Tarn/ButtonFrame.h"
#include "Tarn/FrameStyle.h"
#include "Tarn/SizeFrames.h"
#include "Tarn/System.h"
#include "Tarn/TarnWindow.h"
#include "Tarn/TextPromptFrame.h"
#include "fendle/bind/ScriptWidget.h"

namespace {

// One focus layer pushed for a dialog, bottom first.
struct DialogLayer {
  ScriptDialog* dialog;  // null once the dialog is deleted
  ListId frame_id;       // 0 once its frames are gone
};
std::vector<DialogLayer> gLayers;

// A linear search by pointer; null for a dialog never opened or whose layer has already been
// popped.
DialogLayer* layerOf(const ScriptDialog* dialog) {
  for (DialogLayer& layer : gLayers)
    if (layer.dialog == dialog) return &layer;
  return nullptr;
}

// Pops the empty layers on top; with the last one gone, the widgets that
// waited for the dialogs join the canvas.
void popEmptyLayers() {
  // Stops at the first layer that still has frames, so an emptied layer below a dialog that is
  // still up stays pushed until that dialog goes too.
  while (!gLayers.empty() && gLayers.back().frame_id == 0) {
    window()->PopFocus();
    gLayers.pop_back();
  }
  // Runs even when nothing was popped, but acts only once the stack is empty.
  if (gLayers.empty()) ScriptWidget::PlaceWaitingWidgets();
}

}  // namespace

void ScriptDialog::Open(const std::string& title, const std::string& message, Buttons buttons,
                        const std::string* prompt_label, const std::string& initial_text) {
  const DialogView* view = gDialogView;
  has_prompt_ = prompt_label != nullptr;
  if (has_prompt_) {
    prompt_ = new StringPromptWidget(initial_text.substr(0, kPromptLength), kPromptLength,
                                     kSizeRecommended, view->GetTextPromptView(),
                                     view->GetInputBoxView());
  }
  // Create fills buttons_ and results_ in step: results_[i] is the answer of buttons_[i], which
  // the hot key below and TakeAnswered both rely on.
  TarnFrame* frame = DialogWidget::Create(
      title, message, has_prompt_ ? *prompt_label + " " : std::string(), prompt_, buttons.yes,
      buttons.no, buttons.okay, buttons.cancel, view, &buttons_, &results_);
  if (buttons.no && !buttons.cancel) {
    auto no = std::find(results_.begin(), results_.end(), DialogWidget::No);
    buttons_[no - results_.begin()]->GetButton()->AddHotKey(kGuiKeyCancel);
  }
  // The focus layer is pushed before the frame is added, so the dialog's frames join the new layer
  // and not the one below.
  window()->PushFocus();
  const float justify = view->GetVertJustify();
  gLayers.push_back({this, window()->AddFrame(frame, 0.5f, justify, 0.5f, justify, 0)});
}

ScriptDialog::~ScriptDialog() {
  // TakeDown runs first because it finds the layer through this pointer; the layer may then stay,
  // empty, with a null dialog until popEmptyLayers reaches it.
  TakeDown();
  if (DialogLayer* layer = layerOf(this)) layer->dialog = nullptr;
}

const char* ScriptDialog::GetAnswer() const {
  static const char* const kAnswers[] = {"yes", "no", "okay", "cancel"};
  // answer_ stays -1 until TakeAnswered stores a result, which then indexes this table.
  return answer_ < 0 ? nullptr : kAnswers[answer_];
}

const std::string& ScriptDialog::GetText() const {
  // The live prompt text while the frames exist, otherwise the copy TakeDown saved.
  return prompt_ != nullptr ? prompt_->GetPromptFrame()->GetText() : text_;
}

void ScriptDialog::TakeDown() {
  DialogLayer* layer = layerOf(this);
  // Calling it again, or for a dialog never opened, does nothing.
  if (layer == nullptr || layer->frame_id == 0) return;
  // Copied before the frames go, since prompt_ lives only while they exist; buttons_ is cleared
  // for the same reason.
  if (prompt_ != nullptr) text_ = prompt_->GetPromptFrame()->GetText();
  prompt_ = nullptr;
  buttons_.clear();
  window()->RemoveFrame(layer->frame_id);
  layer->frame_id = 0;
  popEmptyLayers();
}

std::vector<ScriptDialog*> ScriptDialog::TakeAnswered() {
  std::vector<ScriptDialog*> answered;
  // Bottom first, so answered keeps the order in which the dialogs were opened.
  for (const DialogLayer& layer : gLayers) {
    ScriptDialog* dialog = layer.dialog;
    if (dialog == nullptr || !dialog->is_open_) continue;
    for (size_t i = 0; i < dialog->buttons_.size(); ++i) {
      if (!dialog->buttons_[i]->GetButton()->WasConfirmedThisFrame()) continue;
      dialog->answer_ = dialog->results_[i];
      dialog->is_open_ = false;
      answered.push_back(dialog);
      // One answer per dialog: the first confirmed button in Create's order wins.
      break;
    }
  }
  // Taken down after the scan, because TakeDown may pop gLayers, which would invalidate the loop's
  // iterators.
  for (ScriptDialog* dialog : answered) dialog->TakeDown();
  return answered;
}

void ScriptDialog::RemoveClosed() {
  std::vector<ScriptDialog*> closed;
  for (const DialogLayer& layer : gLayers)
    if (layer.dialog != nullptr && !layer.dialog->is_open_) closed.push_back(layer.dialog);
  // Collected first and taken down afterwards, for the same reason as in TakeAnswered.
  for (ScriptDialog* dialog : closed) dialog->TakeDown();
}
