/*
 * Builds menu rows that pair a text label with a value frame. StringSelectMenuItem uses such a row
 * to step through a list of strings, one step each time it is confirmed, and it reports the index
 * of the current string.
 */
#include "Tarn/MenuItems.h"

#include "Tarn/RowColFrames.h"
#include "Tarn/TextFrame.h"

namespace {

// Between the label and the value, a fraction of the window's height.
constexpr float kLabelSpacing = 0.015f;

}  // namespace

TarnFrame* MakeLabelledItemFrame(const std::string& label, TarnFrame* value, const MenuView* view) {
  using CellSize = TableFrame::CellSize;
  // The row has two cells: the label takes an equal share and the value takes the remaining width.
  RowFrame* row = new RowFrame(2, 0.5f, 0.5f);
  TableFrame* table = row->GetTable();
  table->SetPadding(kLabelSpacing, 0);
  table->SetCell(0, 0, new TextFrame(label, view->GetTextStyle()), CellSize::EqualShare(),
                 CellSize::EqualShare());
  table->SetCell(1, 0, value, CellSize::Remaining(), CellSize::EqualShare());
  return row;
}

// StringSelectMenuItem

StringSelectMenuItem::StringSelectMenuItem(const std::string& text,
                                           const std::vector<std::string>& options,
                                           int initial_index, int* out, const MenuView* view)
    : GuiMenuItem(nullptr, text), options_(options), index_(initial_index), out_(out) {
  // The options must not be empty, and the initial index must be one of them.
  ASSERT(initial_index >= 0 && initial_index < (int)options.size());
  value_frame_ = new TextFrame(options_[index_], view->GetTextPromptView()->GetTextStyle());
  SetDisplayFrame(MakeLabelledItemFrame(text, value_frame_, view));
  if (out_ != nullptr) *out_ = index_;
}

void StringSelectMenuItem::OnConfirmationChange(bool is_selected, bool is_confirmed,
                                                Action* action) {
  if (!is_selected || !is_confirmed) return;
  // The index wraps around: with 3 options, index 2 moves to 0. Requesting Unconfirm right away
  // makes each confirmation advance exactly one step.
  index_ = (index_ + 1) % (int)options_.size();
  if (out_ != nullptr) *out_ = index_;
  value_frame_->SetText(options_[index_]);
  *action = Unconfirm;
}
