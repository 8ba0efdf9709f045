// Message dialogs opened by the scripts. Opening one does not block: the
// dialog goes on a focus layer of its own above everything, the frames go
// on, and the host's frame loop watches its buttons. The answer waits in the
// dialog for the script to read, and the host passes it to UI_Dialog.
//
// Frames are removed only from the host's frame loop (an answer, a dialog
// closed by its script, a handle collected), never inside a script call.
// Focus layers leave in the order they came: the layer of a dialog that goes
// while one opened after it is still up stays, empty, until that one goes.
#pragma once

#include <string>
#include <vector>

#include "Tarn/DialogWidget.h"

class StringPromptWidget;
struct lua_State;

class ScriptDialog {
 public:
  // The longest text the prompt takes.
  static constexpr int kPromptLength = 256;

  struct Buttons {
    bool yes, no, okay, cancel;
  };

  ScriptDialog() = default;
  ScriptDialog(const ScriptDialog&) = delete;
  ScriptDialog& operator=(const ScriptDialog&) = delete;
  ~ScriptDialog();

  // Shows the dialog; with a prompt label, a string prompt with the initial
  // text under the message. Escape answers No when there is no Cancel.
  void Open(const std::string& title, const std::string& message, Buttons buttons,
            const std::string* prompt_label, const std::string& initial_text);

  bool IsOpen() const { return is_open_; }
  // "yes", "no", "okay" or "cancel"; null while there is no answer.
  const char* GetAnswer() const;
  bool HasPrompt() const { return has_prompt_; }
  // The prompt's text, as it is now or as it was when the dialog went.
  const std::string& GetText() const;
  // Closes it without an answer; its frames go at the end of the frame.
  void Close() { is_open_ = false; }

  // Answers the open dialogs whose button was confirmed in this frame and
  // takes them down; returns them in the order they were opened.
  static std::vector<ScriptDialog*> TakeAnswered();
  // Takes down the dialogs that their scripts closed.
  static void RemoveClosed();

 private:
  void TakeDown();

  std::vector<ButtonWidget*> buttons_;
  std::vector<DialogWidget::Result> results_;
  StringPromptWidget* prompt_ = nullptr;  // while the frames exist
  bool has_prompt_ = false;
  bool is_open_ = true;
  int answer_ = -1;
  std::string text_;
};

// Pushes the scripts' handle of the dialog; false, with nothing pushed, when
// the scripts have let go of it.
bool pushDialogHandle(lua_State* L, ScriptDialog* dialog);
