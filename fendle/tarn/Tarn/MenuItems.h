// The library's menu items. Each shows a label in the menu's text style and,
// beside it, a value in the style of the menu's text prompt view; confirming
// the item changes the value:
//
// - StringSelectMenuItem moves on to the next of its options;
// - StringPromptMenuItem and IntegerPromptMenuItem edit the value in a text
//   prompt, stored by Enter and dropped by Escape;
// - KeyPromptMenuItem waits for a key.
//
// The label is also the text that type-ahead matches. An item writes its
// value through its out pointer, when that is not null, whenever it changes.
#pragma once

#include <string>
#include <vector>

#include "Tarn/FrameStyle.h"
#include "Tarn/Key.h"
#include "Tarn/MenuFrame.h"

class BaseTextPromptFrame;
class TextFrame;

// The display frame of the library's items: the label in the view's text
// style, and the value frame beside it in the rest of the row.
TarnFrame* MakeLabelledItemFrame(const std::string& label, TarnFrame* value, const MenuView* view);

class StringSelectMenuItem : public GuiMenuItem {
 public:
  // initial_index must name one of the options; *out = initial_index.
  StringSelectMenuItem(const std::string& text, const std::vector<std::string>& options,
                       int initial_index, int* out, const MenuView* view = gMenuView);

  int GetIndex() const { return index_; }
  const std::string& GetOption() const { return options_[index_]; }

  // Confirming the selected item shows the next option and unconfirms it.
  void OnConfirmationChange(bool is_selected, bool is_confirmed, Action* action) override;

 private:
  std::vector<std::string> options_;
  int index_;
  int* out_;
  TextFrame* value_frame_;
};

// A string of at most max_length printable characters.
class StringPromptMenuItem : public GuiMenuItem {
 public:
  StringPromptMenuItem(const std::string& text, const std::string& initial_value, int max_length,
                       std::string* out, const MenuView* view = gMenuView);

  const std::string& GetValue() const { return value_; }

  // While confirmed, the value is edited in a prompt in the item's place.
  void OnConfirmationChange(bool is_selected, bool is_confirmed, Action* action) override;
  // Enter (or the key pad's enter) stores the prompt's text, Escape drops it.
  bool OnKeyEvent(bool is_selected, bool is_confirmed, const KeyEvent& event,
                  Action* action) override;

 private:
  void ShowValue(bool is_editing);

  std::string label_;
  std::string value_;
  int max_length_;
  std::string* out_;
  const MenuView* view_;
  BaseTextPromptFrame* prompt_ = nullptr;  // while editing
};

// An integer from min to max.
class IntegerPromptMenuItem : public GuiMenuItem {
 public:
  IntegerPromptMenuItem(const std::string& text, int initial_value, int min, int max, int* out,
                        const MenuView* view = gMenuView);

  int GetValue() const { return value_; }

  void OnConfirmationChange(bool is_selected, bool is_confirmed, Action* action) override;
  bool OnKeyEvent(bool is_selected, bool is_confirmed, const KeyEvent& event,
                  Action* action) override;

 private:
  void ShowValue(bool is_editing);

  std::string label_;
  int value_;
  int min_, max_;
  int* out_;
  const MenuView* view_;
  BaseTextPromptFrame* prompt_ = nullptr;  // while editing
};

// A key binding. While confirmed it shows a blinking cursor and takes the
// next key pressed: the cancel key leaves the binding as it was, the clear
// key sets it to kNoKey, and any key that IsValidKey accepts becomes it.
class KeyPromptMenuItem : public GuiMenuItem {
 public:
  // *out = initial.
  KeyPromptMenuItem(const std::string& text, const TarnKey& initial, const TarnKey& cancel_key,
                    const TarnKey& clear_key, TarnKey* out, const MenuView* view = gMenuView);

  // Whether a key may be bound; every key by default.
  virtual bool IsValidKey(const TarnKey& key) const { return true; }

  const TarnKey& GetKey() const { return key_; }

  void OnConfirmationChange(bool is_selected, bool is_confirmed, Action* action) override;
  bool OnKeyEvent(bool is_selected, bool is_confirmed, const KeyEvent& event,
                  Action* action) override;

 private:
  void ShowKey(bool is_waiting);
  void SetKey(const TarnKey& key);

  std::string label_;
  TarnKey key_;
  TarnKey cancel_key_, clear_key_;
  TarnKey* out_;
  const MenuView* view_;
};
