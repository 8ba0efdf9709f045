/*
 * Builds and runs modal dialogs: Create assembles a frame tree of message text, an optional prompt
 * row and a row of buttons, then wraps it in padding, scrolling, a titled window frame and a
 * recommended-size frame. Each public dialog goes through DoText, DoStringPrompt or
 * DoIntegerPrompt, which build that tree and keep it shown on a new focus layer through a
 * ShownDialog while Execute spins until a button is confirmed or the window is gone. Create fills
 * `buttons` and `results` in matching order, so index i of one gives the Result of index i of the
 * other. The static hot key lists are filled once by Init, which Create calls before it reads
 * them.
 */
#include "Tarn/DialogWidget.h"

#include <algorithm>

#include "Tarn/ButtonFrame.h"
#include "Tarn/FancyTextFrame.h"
#include "Tarn/PaddedFrame.h"
#include "Tarn/RowColFrames.h"
#include "Tarn/ScrollingFrame.h"
#include "Tarn/SizeFrames.h"
#include "Tarn/System.h"
#include "Tarn/TarnWindow.h"
#include "Tarn/TextFrame.h"
#include "Tarn/TextPromptFrame.h"
#include "Tarn/WindowFrame.h"

// Empty until Init fills them; each ButtonKind holds the address of one of these lists, and Create
// builds its buttons from them.
List<TarnKey> DialogWidget::yes_keys_;
List<TarnKey> DialogWidget::no_keys_;
List<TarnKey> DialogWidget::okay_keys_;
List<TarnKey> DialogWidget::cancel_keys_;
// Create calls Init for every dialog, so this flag keeps each list at a single key instead of
// gaining one per dialog.
bool DialogWidget::is_initialized_ = false;

namespace {

using CellSize = TableFrame::CellSize;

// A dialog in the window, on a focus layer of its own, for as long as this lives.
class ShownDialog {
 public:
  // Focus is pushed before the frame is added, giving the dialog a focus layer of its own; 0.5 and
  // the view's vertical justification are each passed twice.
  ShownDialog(TarnFrame* dialog, const DialogView* view) {
    window()->PushFocus();
    const float justify = view->GetVertJustify();
    id_ = window()->AddFrame(dialog, 0.5f, justify, 0.5f, justify, 0);
  }
  // Undoes the constructor in reverse order, so the dialog disappears when the Do* function that
  // owns this object returns, even after the window has closed.
  ~ShownDialog() {
    window()->RemoveFrame(id_);
    window()->PopFocus();
  }
  // A copy would remove the same frame and pop focus a second time when it was destroyed.
  ShownDialog(const ShownDialog&) = delete;
  ShownDialog& operator=(const ShownDialog&) = delete;

 private:
  ListId id_;
};

// The buttons in a row, with their hot keys.
struct ButtonKind {
  // False skips the kind entirely, so neither output vector gets an entry for it.
  bool is_wanted;
  DialogWidget::Result result;
  const char* label;
  const List<TarnKey>* hot_keys;
};

// Appends one button and its Result per wanted kind in the order of `kinds`, keeping both vectors
// parallel; e.g. only Okay and Cancel wanted gives buttons {Okay, Cancel}, results {Okay, Cancel}
// and a row of two equal cells.
TarnFrame* MakeButtonRow(const std::vector<ButtonKind>& kinds, const DialogView* view,
                         std::vector<ButtonWidget*>* buttons,
                         std::vector<DialogWidget::Result>* results) {
  for (const ButtonKind& kind : kinds) {
    if (!kind.is_wanted) continue;
    auto* button = new ButtonWidget(kind.label, view->GetButtonTextStyle(), view->GetButtonView());
    for (const TarnKey& key : *kind.hot_keys) button->GetButton()->AddHotKey(key);
    buttons->push_back(button);
    results->push_back(kind.result);
  }
  // Sized from the vector after the pushes; Create clears it first, so the count is just this
  // row's buttons.
  RowFrame* row = new RowFrame((int)buttons->size(), 0.5f, 0.5f);
  row->GetTable()->SetPadding(view->GetInnerHorzPadding(), 0);
  for (int i = 0; i < (int)buttons->size(); i++)
    row->GetTable()->SetCell(i, 0, (*buttons)[i], CellSize::EqualShare(), CellSize::EqualShare());
  return row;
}

// Cell 0 holds the label text, and the prompt frame in cell 1 takes the remaining width.
TarnFrame* MakePromptRow(const std::string& prompt_text, TarnFrame* prompt_frame,
                         const DialogView* view) {
  RowFrame* row = new RowFrame(2, 0.5f, 0.5f);
  row->GetTable()->SetCell(0, 0, new TextFrame(prompt_text, view->GetTextStyle()),
                           CellSize::EqualShare(), CellSize::EqualShare());
  row->GetTable()->SetCell(1, 0, prompt_frame, CellSize::Remaining(), CellSize::EqualShare());
  return row;
}

// The answer of a dialog whose window went away.
DialogWidget::Result ClosedWindowResult(const std::vector<DialogWidget::Result>& results) {
  const bool has_cancel =
      std::find(results.begin(), results.end(), DialogWidget::Cancel) != results.end();
  return has_cancel ? DialogWidget::Cancel : results.back();
}

}  // namespace

// Safe to call repeatedly; only the first call fills the lists.
void DialogWidget::Init() {
  if (is_initialized_) return;
  yes_keys_.push_back(TarnKey('y'));
  no_keys_.push_back(TarnKey('n'));
  okay_keys_.push_back(kGuiKeyConfirm);
  cancel_keys_.push_back(kGuiKeyCancel);
  is_initialized_ = true;
}

TarnFrame* DialogWidget::Create(const std::string& title, const std::string& message,
                                const std::string& prompt_text, TarnFrame* prompt_frame,
                                bool has_yes, bool has_no, bool has_okay, bool has_cancel,
                                const DialogView* view, std::vector<ButtonWidget*>* buttons,
                                std::vector<Result>* results) {
  // At least one button is required, so Execute always has something to wait for and
  // ClosedWindowResult has a last result.
  ASSERT(has_yes || has_no || has_okay || has_cancel);
  Init();
  // The vectors may be reused between dialogs, so they are emptied before MakeButtonRow appends to
  // them.
  buttons->clear();
  results->clear();
  // The order Yes, No, Okay, Cancel fixes both the buttons' left-to-right order and the indices in
  // `results`.
  TarnFrame* button_row = MakeButtonRow({{has_yes, Yes, "Yes", &yes_keys_},
                                         {has_no, No, "No", &no_keys_},
                                         {has_okay, Okay, "Okay", &okay_keys_},
                                         {has_cancel, Cancel, "Cancel", &cancel_keys_}},
                                        view, buttons, results);

  const float text_justify = view->GetTextHorzJustify();
  // Message, optional prompt, then buttons: with a prompt the buttons sit in row 2, without one in
  // row 1, always at num_rows - 1.
  const int num_rows = prompt_frame != nullptr ? 3 : 2;
  ColFrame* column = new ColFrame(num_rows, 0.5f, 0.5f);
  TableFrame* table = column->GetTable();
  table->SetPadding(0, view->GetInnerVertPadding());
  table->SetCell(0, 0, new FancyTextFrame(message, true, text_justify, view->GetTextStyle()),
                 CellSize::EqualShare(), CellSize::EqualShare(), text_justify, 0.5f);
  if (prompt_frame != nullptr) {
    table->SetCell(0, 1, MakePromptRow(prompt_text, prompt_frame, view), CellSize::EqualShare(),
                   CellSize::EqualShare(), text_justify, 0.5f);
  }
  table->SetCell(0, num_rows - 1, button_row, CellSize::EqualShare(), CellSize::EqualShare(),
                 view->GetButtonsHorzJustify(), 0.5f);

  // From the inside out: the column is padded, made scrollable, framed with the title, then given
  // the view's recommended size.
  float left, top, right, bottom;
  view->GetPadding(&left, &top, &right, &bottom);
  TarnFrame* padded = new ScalingPaddedFrame(column, left, top, right, bottom);
  TarnFrame* scrolling = new ScrollingFrame(padded, view->GetSliderView());
  TarnFrame* framed = new WindowFrame(scrolling, title, view->GetWindowView());
  return new RecSizeFrame(framed, view->GetRecWidth(), view->GetRecHeight());
}

// Each pass lets the system run one Think, then checks the buttons in order; the first confirmed
// one wins and its parallel Result is returned.
DialogWidget::Result DialogWidget::Execute(const std::vector<ButtonWidget*>& buttons,
                                           const std::vector<Result>& results) {
  while (window()->IsCreated()) {
    system()->Think();
    for (size_t i = 0; i < buttons.size(); i++) {
      if (buttons[i]->GetButton()->WasConfirmedThisFrame()) return results[i];
    }
  }
  // Reached only once the window is no longer created, since confirmation returns from inside the
  // loop.
  return ClosedWindowResult(results);
}

// A plain message dialog: empty prompt text and a null prompt frame give the two-row layout.
DialogWidget::Result DialogWidget::DoText(const std::string& title, const std::string& message,
                                          bool has_yes, bool has_no, bool has_okay, bool has_cancel,
                                          const DialogView* view) {
  std::vector<ButtonWidget*> buttons;
  std::vector<Result> results;
  // `shown` lives until the return, so the dialog stays on screen for all of Execute and is
  // removed afterwards.
  ShownDialog shown(Create(title, message, "", nullptr, has_yes, has_no, has_okay, has_cancel, view,
                           &buttons, &results),
                    view);
  return Execute(buttons, results);
}

DialogWidget::Result DialogWidget::DoStringPrompt(const std::string& title,
                                                  const std::string& message,
                                                  const std::string& prompt,
                                                  const std::string& initial_value, int max_length,
                                                  std::string* out, bool has_okay, bool has_cancel,
                                                  const DialogView* view) {
  // The pointer is kept so the typed text can be read back after Execute.
  auto* prompt_widget = new StringPromptWidget(initial_value, max_length, kSizeRecommended,
                                               view->GetTextPromptView(), view->GetInputBoxView());
  std::vector<ButtonWidget*> buttons;
  std::vector<Result> results;
  // The space separates the label from the input box; prompt dialogs never offer Yes or No.
  ShownDialog shown(Create(title, message, prompt + " ", prompt_widget, false, false, has_okay,
                           has_cancel, view, &buttons, &results),
                    view);
  // The result is held while `shown` still exists, so the text is read before the destructor
  // removes the frame, and `out` is written whatever button was chosen.
  const Result result = Execute(buttons, results);
  *out = prompt_widget->GetPromptFrame()->GetText();
  return result;
}

DialogWidget::Result DialogWidget::DoIntegerPrompt(const std::string& title,
                                                   const std::string& message,
                                                   const std::string& prompt, int initial_value,
                                                   int min, int max, int* out, bool has_okay,
                                                   bool has_cancel, const DialogView* view) {
  auto* prompt_widget = new IntegerPromptWidget(initial_value, min, max, kSizeRecommended,
                                                view->GetTextPromptView(), view->GetInputBoxView());
  std::vector<ButtonWidget*> buttons;
  std::vector<Result> results;
  // Same layout as the string prompt, with an integer widget limited by min and max.
  ShownDialog shown(Create(title, message, prompt + " ", prompt_widget, false, false, has_okay,
                           has_cancel, view, &buttons, &results),
                    view);
  // As with the string prompt, `out` is read before `shown` goes away, on Okay, Cancel or a closed
  // window alike.
  const Result result = Execute(buttons, results);
  *out = prompt_widget->GetPromptFrame()->GetValue();
  return result;
}

// The public dialogs

DialogWidget::Result DialogWidget::TextOkay(const std::string& title, const std::string& message,
                                            const DialogView* view) {
  // Flags are yes, no, okay, cancel in that order: only Okay here.
  return DoText(title, message, false, false, true, false, view);
}

DialogWidget::Result DialogWidget::TextOkayCancel(const std::string& title,
                                                  const std::string& message,
                                                  const DialogView* view) {
  return DoText(title, message, false, false, true, true, view);
}

DialogWidget::Result DialogWidget::TextYesNo(const std::string& title, const std::string& message,
                                             const DialogView* view) {
  return DoText(title, message, true, true, false, false, view);
}

DialogWidget::Result DialogWidget::TextYesNoCancel(const std::string& title,
                                                   const std::string& message,
                                                   const DialogView* view) {
  return DoText(title, message, true, true, false, true, view);
}

// The Result is dropped; with only Okay offered, the caller gets the box's text however the dialog
// ended.
std::string DialogWidget::StringPromptOkay(const std::string& title, const std::string& message,
                                           const std::string& prompt,
                                           const std::string& initial_value, int max_length,
                                           const DialogView* view) {
  std::string value;
  DoStringPrompt(title, message, prompt, initial_value, max_length, &value, true, false, view);
  return value;
}

DialogWidget::Result DialogWidget::StringPromptOkayCancel(
    const std::string& title, const std::string& message, const std::string& prompt,
    const std::string& initial_value, int max_length, std::string* out, const DialogView* view) {
  return DoStringPrompt(title, message, prompt, initial_value, max_length, out, true, true, view);
}

int DialogWidget::IntegerPromptOkay(const std::string& title, const std::string& message,
                                    const std::string& prompt, int initial_value, int min, int max,
                                    const DialogView* view) {
  // Given a value up front, though DoIntegerPrompt writes it on every path.
  int value = 0;
  DoIntegerPrompt(title, message, prompt, initial_value, min, max, &value, true, false, view);
  return value;
}

DialogWidget::Result DialogWidget::IntegerPromptOkayCancel(const std::string& title,
                                                           const std::string& message,
                                                           const std::string& prompt,
                                                           int initial_value, int min, int max,
                                                           int* out, const DialogView* view) {
  return DoIntegerPrompt(title, message, prompt, initial_value, min, max, out, true, true, view);
}
