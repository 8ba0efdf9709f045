// What the prompts take: printable strings up to a length, and integers held
// within a range as they are typed; and the prompt widgets.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "Tarn/Base.h"
#include "Tarn/InputBoxFrame.h"
#include "Tarn/PaddedFrame.h"
#include "Tarn/SizeFrames.h"
#include "Tarn/TextPromptFrame.h"

namespace {

bool IsDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

// Whether a decimal text without leading zeros is larger than another of the
// same sign: longer, or as long and greater byte by byte. For negative texts
// that means further below zero.
bool IsBeyond(const std::string& text, const std::string& limit) {
  return text.size() > limit.size() || (text.size() == limit.size() && text > limit);
}

}  // namespace

// StringPromptFrame

StringPromptFrame::StringPromptFrame(const std::string& text, int max_length,
                                     const TextPromptView* view)
    : BaseTextPromptFrame(text, view), max_length_(max_length) {}

void StringPromptFrame::Set(const std::string& text) {
  SetText(text.substr(0, std::max(max_length_, 0)));
}

bool StringPromptFrame::CanInsertCharacter(char ch, bool ignore_position) const {
  if (ch < 32 || ch > 126) return false;
  return ignore_position || (int)GetText().size() < max_length_;
}

// IntegerPromptFrame

IntegerPromptFrame::IntegerPromptFrame(int value, int min, int max, const TextPromptView* view)
    : BaseTextPromptFrame(Format("%d", value), view), min_(min), max_(max) {
  ReformText();
}

void IntegerPromptFrame::Set(int value) {
  SetText(Format("%d", value));
  ReformText();
}

int IntegerPromptFrame::GetValue() const {
  errno = 0;
  const long value = std::strtol(GetText().c_str(), nullptr, 10);
  if (errno == ERANGE) return value < 0 ? INT_MIN : INT_MAX;
  return (int)std::clamp<long>(value, INT_MIN, INT_MAX);
}

// Nothing goes before a leading minus sign, a minus sign only to the front,
// and no zero where it would lead the number.
bool IntegerPromptFrame::CanInsertCharacter(char ch, bool ignore_position) const {
  if (!ignore_position) {
    const std::string& text = GetText();
    const int cursor = GetCursorPos();
    if (cursor == 0 && !text.empty() && text[0] == '-') return false;
    if (ch == '-' && cursor != 0) return false;
    if (ch == '0' && ((cursor == 0 && !text.empty()) || (cursor == 1 && text[0] == '-')))
      return false;
  }
  if (IsDigit(ch)) return true;
  return ch == '-' && min_ < 0;
}

// Leading zeros go; a negative text beyond the minimum becomes the minimum
// and any other text beyond the maximum the maximum. A value between zero and
// a positive minimum (or a negative maximum) stays, so that it can be typed
// on. A number of the wrong sign for the whole range goes to the nearer end.
void IntegerPromptFrame::ReformText() {
  std::string text = GetText();
  const std::string min_text = Format("%d", min_), max_text = Format("%d", max_);
  while (text.size() >= 3 && text[0] == '-' && text[1] == '0') text.erase(1, 1);
  while (text.size() >= 2 && text[0] == '0') text.erase(0, 1);
  const bool is_negative = !text.empty() && text[0] == '-';
  const bool has_digits = std::any_of(text.begin(), text.end(), IsDigit);
  if (is_negative) {
    if ((min_ >= 0 && has_digits) || IsBeyond(text, min_text)) text = min_text;
  } else if ((max_ < 0 && has_digits) || IsBeyond(text, max_text)) {
    text = max_text;
  }
  SetText(text);
}

// The prompt widgets

StringPromptWidget::StringPromptWidget(const std::string& text, int max_length, float width,
                                       const TextPromptView* prompt_view,
                                       const InputBoxView* box_view)
    : FocusFrame(nullptr),
      width_frame_(nullptr),
      prompt_(new StringPromptFrame(text, max_length, prompt_view)) {
  width_frame_ = new ExactWidthFrame(prompt_, width);
  SetChild(new InputBoxFrame(new PaddedFrame(width_frame_, 1, 1, 1, 1), box_view));
}

const std::string& StringPromptWidget::GetText() const {
  return prompt_->GetText();
}

IntegerPromptWidget::IntegerPromptWidget(int value, int min, int max, float width,
                                         const TextPromptView* prompt_view,
                                         const InputBoxView* box_view)
    : FocusFrame(nullptr),
      width_frame_(nullptr),
      prompt_(new IntegerPromptFrame(value, min, max, prompt_view)) {
  width_frame_ = new ExactWidthFrame(prompt_, width);
  SetChild(new InputBoxFrame(new PaddedFrame(width_frame_, 1, 1, 1, 1), box_view));
}

int IntegerPromptWidget::GetValue() const {
  return prompt_->GetValue();
}
