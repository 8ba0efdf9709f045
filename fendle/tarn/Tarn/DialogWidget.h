// Modal dialogs: a framed window with a title, a message, optionally a prompt
// for a string or an integer, and a row of Yes / No / Okay / Cancel buttons.
//
// Each call shows its dialog on a focus layer of its own above everything
// else in the window and runs the program's frames (System::Think) until a
// button is confirmed, by the mouse, the confirm key or the button's hot keys
// (y for Yes, n for No, the gui confirm key for Okay and the gui cancel key
// for Cancel). The dialog is gone when the call returns. Calls may nest, and
// may be made from within a key handler.
//
// A window that is closed while a dialog waits ends the wait: the answer is
// Cancel when the dialog has a Cancel button, otherwise its last button's.
#pragma once

#include <string>
#include <vector>

#include "Tarn/FrameStyle.h"
#include "Tarn/FrameViews.h"
#include "Tarn/Key.h"
#include "Tarn/List.h"

class ButtonWidget;
class TarnFrame;

class DialogWidget {
 public:
  enum Result { Yes = 0, No = 1, Okay = 2, Cancel = 3 };

  DialogWidget() = delete;

  static Result TextOkay(const std::string& title, const std::string& message,
                         const DialogView* view = gDialogView);
  static Result TextOkayCancel(const std::string& title, const std::string& message,
                               const DialogView* view = gDialogView);
  static Result TextYesNo(const std::string& title, const std::string& message,
                          const DialogView* view = gDialogView);
  static Result TextYesNoCancel(const std::string& title, const std::string& message,
                                const DialogView* view = gDialogView);
  // The string entered.
  static std::string StringPromptOkay(const std::string& title, const std::string& message,
                                      const std::string& prompt, const std::string& initial_value,
                                      int max_length, const DialogView* view = gDialogView);
  // *out is the string in the prompt, whichever button was pressed.
  static Result StringPromptOkayCancel(const std::string& title, const std::string& message,
                                       const std::string& prompt, const std::string& initial_value,
                                       int max_length, std::string* out,
                                       const DialogView* view = gDialogView);
  // The integer entered, from min to max (0 for an empty prompt).
  static int IntegerPromptOkay(const std::string& title, const std::string& message,
                               const std::string& prompt, int initial_value, int min, int max,
                               const DialogView* view = gDialogView);
  static Result IntegerPromptOkayCancel(const std::string& title, const std::string& message,
                                        const std::string& prompt, int initial_value, int min,
                                        int max, int* out, const DialogView* view = gDialogView);

  // The building blocks of the dialogs above.
  static Result DoText(const std::string& title, const std::string& message, bool has_yes,
                       bool has_no, bool has_okay, bool has_cancel,
                       const DialogView* view = gDialogView);
  static Result DoStringPrompt(const std::string& title, const std::string& message,
                               const std::string& prompt, const std::string& initial_value,
                               int max_length, std::string* out, bool has_okay, bool has_cancel,
                               const DialogView* view = gDialogView);
  static Result DoIntegerPrompt(const std::string& title, const std::string& message,
                                const std::string& prompt, int initial_value, int min, int max,
                                int* out, bool has_okay, bool has_cancel,
                                const DialogView* view = gDialogView);
  // The dialog's frame, not yet in a window: the message, the prompt text and
  // prompt_frame beside it (when prompt_frame is not null) and the wanted
  // buttons, in the order Yes, No, Okay, Cancel. Fills buttons with the
  // buttons and results with their answers.
  static TarnFrame* Create(const std::string& title, const std::string& message,
                           const std::string& prompt_text, TarnFrame* prompt_frame, bool has_yes,
                           bool has_no, bool has_okay, bool has_cancel, const DialogView* view,
                           std::vector<ButtonWidget*>* buttons, std::vector<Result>* results);
  // Runs frames until a button is confirmed, and returns its result; the
  // first button in order wins a tie. A closed window answers Cancel, or the
  // last button's result in a dialog without Cancel.
  static Result Execute(const std::vector<ButtonWidget*>& buttons,
                        const std::vector<Result>& results);

  // Fills the hot key lists once.
  static void Init();

  static List<TarnKey> yes_keys_, no_keys_, okay_keys_, cancel_keys_;
  static bool is_initialized_;
};
