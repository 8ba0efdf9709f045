// One-line text prompts: a text with a cursor and a selection that the
// keyboard and the mouse edit, for strings and for integers.
//
// Positions in the text are boundaries: 0 is before the first character and
// the text's length after the last.
#pragma once

#include <string>

#include "Tarn/FocusFrame.h"
#include "Tarn/FrameStyle.h"
#include "Tarn/Key.h"
#include "Tarn/TarnFrameBase.h"

class ExactWidthFrame;
class TextFrame;

// The look of a prompt: its text, cursor and selection, drawn by the view.
// It holds the state but does not edit it on its own.
class DummyTextPromptFrame : public SingleParentFrame {
 public:
  DummyTextPromptFrame(const std::string& text, const TextPromptView* view = gTextPromptView);

  std::string GetType() const override { return "DummyTextPromptFrame"; }

  const std::string& GetText() const;
  int GetLength() const { return (int)GetText().size(); }
  // A changed text moves the cursor to its end and empties the selection.
  void SetText(const std::string& text);
  int GetCursorPos() const { return cursor_pos_; }
  // Clamps to the text and restarts the cursor's blink.
  void SetCursorPos(int pos);
  int GetSelectionStart() const { return selection_start_; }
  int GetSelectionEnd() const { return selection_end_; }
  bool HasSelection() const { return selection_start_ != selection_end_; }
  // The boundaries may come in either order; both are clamped to the text.
  void SetSelection(int a, int b);
  TextFrame* GetTextFrame() const;
  const TextPromptView* GetView() const { return view_; }
  int GetCursorTimer() const { return cursor_timer_; }

  // Extents relative to the prompt's left edge, inclusive.
  void GetCharacterExtents(int pos, int* x1, int* x2) const;
  void GetCursorExtents(int pos, int* x1, int* x2) const;
  // The character under a pixel, and the boundary nearest to it.
  int PixelToCharacterPosition(int x) const;
  int PixelToBoundaryPosition(int x) const;

  void Render() const override;
  void Think(int dt) override;
  void SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1, int clip_x2,
                   int clip_y2) override;
  void RecomputeSize(int rec_width, int rec_height) override;
  void OnFocusChange() override;

 private:
  // The laid-out width of character i: the first is trimmed on the left, the
  // last extended to its ink; 0 outside the text and before the first sizing.
  int CharWidth(int i) const;
  // The width of the characters before boundary pos.
  int BoundaryOffset(int pos) const;

  int cursor_pos_ = 0;
  mutable int cursor_timer_ = 0;  // the view wraps it as it draws
  int selection_start_ = 0;
  int selection_end_ = 0;
  int left_padding_ = 0;
  int top_padding_ = 0;
  int right_padding_ = 0;
  const TextPromptView* view_;
};

// A prompt that edits its text: the editing keys, word jumps, selection with
// shift and the mouse. Subclasses decide which characters it takes.
class BaseTextPromptFrame : public SingleParentFrame {
 public:
  // Brings the characters on both sides of a boundary, and the cursor there,
  // into view.
  class CharacterPing : public TarnFrame::Ping {
   public:
    CharacterPing(BaseTextPromptFrame* prompt, int boundary);
    void GetCoords(int* x1, int* y1, int* x2, int* y2) const override;

   private:
    int boundary_;
  };

  // What gaining the focus does to the cursor; any other value leaves it.
  enum FocusGainMode { kCursorToStart = 1, kCursorToEnd = 2, kSelectAll = 3 };

  BaseTextPromptFrame(const std::string& text, const TextPromptView* view = gTextPromptView);

  std::string GetType() const override { return "BaseTextPromptFrame"; }

  // Whether ch may be typed: in general (ignore_position), or here, now.
  virtual bool CanInsertCharacter(char ch, bool ignore_position) const = 0;
  // Brings a freshly edited text back within the prompt's rules.
  virtual void ReformText() = 0;

  DummyTextPromptFrame* GetDummyFrame() const;
  const std::string& GetText() const;
  // Empties the selection and puts the anchor at the cursor.
  void SetText(const std::string& text);
  // With move_anchor the selection's anchor follows the cursor.
  void SetCursorPos(int pos, bool move_anchor);
  int GetCursorPos() const;
  int GetSelectionAnchor() const { return selection_anchor_; }
  bool IsMouseSelecting() const { return is_mouse_selecting_; }
  int GetFocusGainMode() const { return focus_gain_mode_; }
  void SetFocusGainMode(int mode) { focus_gain_mode_ = mode; }

  // Spaces separate words.
  int GetPrevWordBoundary(int pos) const;
  int GetNextWordBoundary(int pos) const;
  void InsertCharacter(char ch);
  // The character after (forward) or before the cursor, which must exist.
  void DeleteCharacter(bool forward);
  void DeleteSelection();
  void PingSelection();

  bool OnKeyEvent(const KeyEvent& event, bool gained_focus) override;
  void OnFocusChange() override;

 private:
  // The steps of OnKeyEvent; each returns whether it handled the event.
  bool OnMouse(const KeyEvent& event);
  bool OnDeleteKey(const TarnKey& key);
  bool OnCharacterKey(const TarnKey& key);
  bool OnCursorKey(const TarnKey& key);
  // Types ch over the selection, or leaves everything as it was when the
  // text without the selection cannot take it.
  void ReplaceSelection(char ch);

  int focus_gain_mode_ = kSelectAll;
  bool is_mouse_selecting_ = false;
  int selection_anchor_ = -1;
};

// Printable characters up to a maximum length.
class StringPromptFrame : public BaseTextPromptFrame {
 public:
  // The initial text is kept whole, even when it is longer than max_length.
  StringPromptFrame(const std::string& text, int max_length,
                    const TextPromptView* view = gTextPromptView);

  std::string GetType() const override { return "StringPromptFrame"; }

  int GetMaxLength() const { return max_length_; }
  // Sets the text, cut to the maximum length.
  void Set(const std::string& text);

  bool CanInsertCharacter(char ch, bool ignore_position) const override;
  void ReformText() override {}

 private:
  int max_length_;
};

// A decimal integer held within a minimum and a maximum as it is typed.
class IntegerPromptFrame : public BaseTextPromptFrame {
 public:
  IntegerPromptFrame(int value, int min, int max, const TextPromptView* view = gTextPromptView);

  std::string GetType() const override { return "IntegerPromptFrame"; }

  int GetMin() const { return min_; }
  int GetMax() const { return max_; }
  // The decimal reading of the text; an empty text or a lone minus sign is 0.
  int GetValue() const;
  void Set(int value);

  bool CanInsertCharacter(char ch, bool ignore_position) const override;
  void ReformText() override;

 private:
  int min_, max_;
};

// Stand-alone prompts that take the keyboard focus: a prompt of an exact
// width (a fraction of the window's width, or kSizeRecommended) in an input box.
class StringPromptWidget : public FocusFrame {
 public:
  StringPromptWidget(const std::string& text, int max_length, float width,
                     const TextPromptView* prompt_view = gTextPromptView,
                     const InputBoxView* box_view = gInputBoxView);

  std::string GetType() const override { return "StringPromptWidget"; }

  StringPromptFrame* GetPromptFrame() const { return prompt_; }
  ExactWidthFrame* GetWidthFrame() const { return width_frame_; }
  const std::string& GetText() const;

 private:
  ExactWidthFrame* width_frame_;
  StringPromptFrame* prompt_;
};

class IntegerPromptWidget : public FocusFrame {
 public:
  IntegerPromptWidget(int value, int min, int max, float width,
                      const TextPromptView* prompt_view = gTextPromptView,
                      const InputBoxView* box_view = gInputBoxView);

  std::string GetType() const override { return "IntegerPromptWidget"; }

  IntegerPromptFrame* GetPromptFrame() const { return prompt_; }
  ExactWidthFrame* GetWidthFrame() const { return width_frame_; }
  int GetValue() const;

 private:
  ExactWidthFrame* width_frame_;
  IntegerPromptFrame* prompt_;
};
