// Text prompts driven by raw input: typing under the string and integer rules,
// the editing and cursor keys with shift and control, the focus-gain modes,
// and selection with the mouse; and the character geometry behind them. The
// prompts have the default look and the game's font.
//
// A prompt's state is written as its text with the cursor as "|" and the
// selection in brackets: "ab[cd]|e" has "cd" selected and the cursor after it.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Tarn/SizeFrames.h"
#include "Tarn/TextPromptFrame.h"
#include "support/InputReplay.h"

namespace {

using namespace replay_test;

const testing::Environment* const gEnvironment =
    testing::AddGlobalTestEnvironment(new GuiEnvironment);

std::string describe(const BaseTextPromptFrame* prompt) {
  const DummyTextPromptFrame* dummy = prompt->GetDummyFrame();
  const std::string& text = dummy->GetText();
  const bool selection = dummy->HasSelection();
  std::string result;
  for (int b = 0; b <= (int)text.size(); b++) {
    if (selection && b == dummy->GetSelectionEnd()) result += ']';
    if (selection && b == dummy->GetSelectionStart()) result += '[';
    if (b == dummy->GetCursorPos()) result += '|';
    if (b < (int)text.size()) result += text[b];
  }
  return result;
}

// Selects from the anchor to the cursor, as shift and the cursor keys do.
void select(BaseTextPromptFrame* prompt, int anchor, int cursor) {
  prompt->SetCursorPos(anchor, true);
  prompt->SetCursorPos(cursor, false);
  prompt->GetDummyFrame()->SetSelection(anchor, cursor);
}

class Prompt : public InputReplay {
 protected:
  // Half the window wide, at the window's left edge or middle. The first
  // widget added takes the focus, and with it selects its whole text.
  StringPromptFrame* addString(const std::string& text, int max_length, float rel_x = 0) {
    auto* widget = new StringPromptWidget(text, max_length, 0.5f);
    window()->AddFrame(widget, rel_x, 0, 0, 0, 0);
    frame();
    return widget->GetPromptFrame();
  }
  IntegerPromptFrame* addInteger(int value, int min, int max) {
    auto* widget = new IntegerPromptWidget(value, min, max, 0.5f);
    window()->AddFrame(widget, 0, 0, 0, 0, 0);
    frame();
    return widget->GetPromptFrame();
  }

  // Taps the keys of the characters: digits, lower-case letters, space and
  // minus, with "<" for Home and ">" for End.
  void type(const std::string& keys) {
    for (char c : keys) tap(c == '<' ? kKeyHome : c == '>' ? kKeyEnd : TarnKey(c));
  }

  // The window position of a character's left edge, and of its middle.
  int charLeft(const BaseTextPromptFrame* prompt, int i) {
    int x1, x2;
    prompt->GetDummyFrame()->GetCharacterExtents(i, &x1, &x2);
    return prompt->GetX() + x1;
  }
  int charMiddle(const BaseTextPromptFrame* prompt, int i) {
    int x1, x2;
    prompt->GetDummyFrame()->GetCharacterExtents(i, &x1, &x2);
    return prompt->GetX() + (x1 + x2) / 2;
  }
  void click(int x, int y) {
    frame({moveTo(x, y), press(kMouseLButton)});
    frame({release(kMouseLButton)});
  }
  // Long enough that the next press is not a double press.
  void pause() {
    for (int ms = 0; ms <= 200; ms += kFrameMs) frame();
  }
};

TEST_F(Prompt, IntegersAreHeldInTheirRangeAsTheyAreTyped) {
  struct Case {
    int min, max;
    const char* typed;
    const char* expected;
  };
  const Case cases[] = {
      {-50, 100, "-70", "-50"},
      {-50, 100, "150", "100"},
      {-50, 100, "007", "7"},
      {-50, 100, "-05", "-5"},   // no zero behind the sign
      {-50, 100, "99<0", "99"},  // nor in front of a number
      {-50, 100, "5<3", "35"},
      {-50, 100, "5<-", "-5"},
      {-50, 100, "-5<-", "-5"},  // nothing goes before the sign
      {-50, 100, "-5<3", "-5"},
      {0, 100, "-5", "5"},  // no sign without negative numbers
      {10, 20, "5", "5"},   // below the minimum, but could still become 15
      {-100, -10, "-5", "-5"},
      {-100, -10, "5", "-10"},  // the wrong sign for the whole range
      {INT_MIN, INT_MAX, "-99999999999", "-2147483648"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    IntegerPromptFrame* prompt = addInteger(c.min, c.min, c.max);
    ASSERT_EQ(describe(prompt), "[" + std::to_string(c.min) + "]|");
    type(c.typed);
    EXPECT_EQ(prompt->GetText(), c.expected);
    window()->ClearFrames();
  }
}

TEST(IntegerPrompt, ValuesSetFromOutsideTheRangeAreBroughtIntoIt) {
  struct Case {
    int value, min, max;
    const char* text;
  };
  const Case cases[] = {
      {250, -50, 100, "100"}, {-70, -50, 100, "-50"}, {7, -50, 100, "7"},
      {5, 10, 20, "5"},       {-5, 10, 20, "10"},     {5, -100, -10, "-10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    IntegerPromptFrame prompt(c.value, c.min, c.max);
    EXPECT_EQ(prompt.GetText(), c.text);
    prompt.Set(c.value);
    EXPECT_EQ(prompt.GetText(), c.text);
  }
  IntegerPromptFrame prompt(0, -50, 100);
  for (const char* text : {"", "-"}) {
    prompt.SetText(text);
    EXPECT_EQ(prompt.GetValue(), 0);
  }
}

TEST_F(Prompt, AFullStringPromptTakesALetterOnlyOverASelection) {
  StringPromptFrame* prompt = addString("abcde", 5);
  type(">x");
  EXPECT_EQ(describe(prompt), "abcde|");
  tapWith(kKeyLeftShift, {kKeyLeft});
  EXPECT_EQ(describe(prompt), "abcd[|e]");
  type("x");
  EXPECT_EQ(describe(prompt), "abcdx|");
  tap(kKeyTab);  // not a character of the prompt
  EXPECT_EQ(prompt->GetText(), "abcdx");

  prompt->Set("much too long");
  EXPECT_EQ(prompt->GetText(), "much ");
  EXPECT_EQ(StringPromptFrame("much too long", 5).GetText(), "much too long");
}

// The text without the selection cannot take a minus sign behind the 2:
// everything stays as it was.
TEST_F(Prompt, ACharacterRefusedOverASelectionLeavesThePromptUnchanged) {
  IntegerPromptFrame* prompt = addInteger(-25, -50, 100);
  select(prompt, 3, 2);
  ASSERT_EQ(describe(prompt), "-2[|5]");
  type("-");
  EXPECT_EQ(describe(prompt), "-2[|5]");
  EXPECT_EQ(prompt->GetSelectionAnchor(), 3);
  type("1");
  EXPECT_EQ(describe(prompt), "-21|");
}

TEST_F(Prompt, ShiftExtendsTheSelectionAndControlJumpsWords) {
  StringPromptFrame* prompt = addString("hello big world", 100);
  type("<");
  tapWith(kKeyLeftShift, {kKeyRight});
  EXPECT_EQ(describe(prompt), "[h]|ello big world");
  tapWith(kKeyLeftShift, {kKeyRight});
  EXPECT_EQ(describe(prompt), "[he]|llo big world");
  tap(kKeyRight);
  EXPECT_EQ(describe(prompt), "hel|lo big world");

  std::vector<std::string> stops;
  type(">");
  frame({press(kKeyLeftControl)});
  for (int i = 0; i < 4; i++) {
    tap(kKeyLeft);
    stops.push_back(describe(prompt));
  }
  for (int i = 0; i < 4; i++) {
    tap(kKeyRight);
    stops.push_back(describe(prompt));
  }
  frame({release(kKeyLeftControl)});
  EXPECT_EQ(stops,
            (std::vector<std::string>{"hello big |world", "hello |big world", "|hello big world",
                                      "|hello big world", "hello |big world", "hello big |world",
                                      "hello big world|", "hello big world|"}));

  frame({press(kKeyLeftControl), press(kKeyLeftShift)});
  tap(kKeyLeft);
  frame({release(kKeyLeftControl), release(kKeyLeftShift)});
  EXPECT_EQ(describe(prompt), "hello big [|world]");
}

// The end of the text is a word boundary: control and the right arrow leave a
// last word of one letter.
TEST_F(Prompt, ControlJumpsPastALastWordOfOneLetter) {
  StringPromptFrame* prompt = addString("ab c", 100);
  type(">");
  tap(kKeyLeft);
  ASSERT_EQ(describe(prompt), "ab |c");
  tapWith(kKeyLeftControl, {kKeyRight});
  EXPECT_EQ(describe(prompt), "ab c|");
}

TEST_F(Prompt, KeysOfOppositeDirectionsHeldTogetherCancel) {
  StringPromptFrame* prompt = addString("abc", 100);
  type("<");
  frame({press(kKeyRight)});
  frame({press(kKeyLeft)});
  EXPECT_EQ(describe(prompt), "a|bc");
  frame({release(kKeyRight), release(kKeyLeft)});

  // The key pad's arrows are cursor keys while num lock is off ...
  frame({press(kKeyPad6)});
  EXPECT_EQ(describe(prompt), "ab|c");
  frame({press(kKeyLeft)});
  EXPECT_EQ(describe(prompt), "ab|c");
  frame({release(kKeyPad6), release(kKeyLeft)});
  tap(kKeyPad7);
  EXPECT_EQ(describe(prompt), "|abc");

  // ... and digits while it is on, which block nothing.
  num_lock_ = true;
  frame({press(kKeyPad6)});
  EXPECT_EQ(describe(prompt), "6|abc");
  frame({press(kKeyLeft)});
  EXPECT_EQ(describe(prompt), "|6abc");
  frame({release(kKeyPad6), release(kKeyLeft)});
}

TEST_F(Prompt, BackspaceAndDeleteTakeTheSelectionOrOneCharacter) {
  struct Case {
    int anchor, cursor;
    TarnKey key;
    const char* expected;
  };
  const Case cases[] = {
      {2, 2, kKeyBackspace, "a|cd"}, {2, 2, kKeyDelete, "ab|d"},     {1, 3, kKeyBackspace, "a|d"},
      {3, 1, kKeyDelete, "a|d"},     {0, 0, kKeyBackspace, "|abcd"}, {4, 4, kKeyDelete, "abcd|"},
  };
  StringPromptFrame* prompt = addString("", 100);
  for (const Case& c : cases) {
    prompt->SetText("abcd");
    select(prompt, c.anchor, c.cursor);
    SCOPED_TRACE(describe(prompt));
    tap(c.key);
    EXPECT_EQ(describe(prompt), c.expected);
  }
}

// The first prompt holds the focus; Tab moves it to the second, whose cursor
// was put after the a.
TEST_F(Prompt, GainingTheFocusMovesTheCursorByTheMode) {
  struct Case {
    int mode;
    const char* expected;
  };
  const Case cases[] = {{BaseTextPromptFrame::kCursorToStart, "|abc"},
                        {BaseTextPromptFrame::kCursorToEnd, "abc|"},
                        {BaseTextPromptFrame::kSelectAll, "[abc]|"},
                        {0, "a|bc"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    addString("first", 100);
    StringPromptFrame* prompt = addString("abc", 100, 0.5f);
    prompt->SetFocusGainMode(c.mode);
    prompt->SetCursorPos(1, true);
    tap(kKeyTab);
    ASSERT_EQ(window()->GetFocus(), prompt->GetFocusFrame());
    EXPECT_EQ(describe(prompt), c.expected);
    tap(kKeyTab);  // losing the focus drops the selection
    EXPECT_FALSE(prompt->GetDummyFrame()->HasSelection());
    window()->ClearFrames();
  }
}

TEST_F(Prompt, AClickPlacesTheCursorAndADragSelects) {
  StringPromptFrame* first = addString("first", 100);
  StringPromptFrame* prompt = addString("hello big world", 100, 0.5f);
  const int y = prompt->GetY() + 3;

  // Into the prompt without the focus: it takes the focus and the cursor.
  click(charLeft(prompt, 6), y);
  EXPECT_EQ(window()->GetFocus(), prompt->GetFocusFrame());
  EXPECT_EQ(describe(prompt), "hello |big world");
  pause();
  click(charMiddle(prompt, 6) + 2, y);  // right of the middle: the boundary after it
  EXPECT_EQ(describe(prompt), "hello b|ig world");

  pause();
  frame({moveTo(charLeft(prompt, 10), y), press(kMouseLButton)});
  frame({moveTo(charLeft(prompt, 7), y + 5)});
  EXPECT_EQ(describe(prompt), "hello b[|ig ]world");
  frame({moveTo(charLeft(prompt, 2), y)});
  EXPECT_EQ(describe(prompt), "he[|llo big ]world");
  frame({release(kMouseLButton)});
  frame({moveTo(charLeft(prompt, 12), y)});
  EXPECT_EQ(describe(prompt), "he[|llo big ]world");
  EXPECT_FALSE(prompt->IsMouseSelecting());

  // A click outside the prompt does not move its cursor.
  pause();
  click(charLeft(first, 1), first->GetY() + 3);
  EXPECT_EQ(prompt->GetDummyFrame()->GetCursorPos(), 2);
}

TEST_F(Prompt, ADoubleClickSelectsAWordWithTheSpacesAfterIt) {
  StringPromptFrame* prompt = addString("hello big world a", 100);
  const int y = prompt->GetY() + 3;
  struct Case {
    int character;
    const char* expected;
  };
  for (const Case& c : {Case{7, "hello [big ]|world a"}, Case{1, "[hello ]|big world a"},
                        Case{16, "hello big world [a]|"}}) {
    const int x = charMiddle(prompt, c.character);
    click(x, y);
    click(x, y);
    EXPECT_EQ(describe(prompt), c.expected);
    pause();
  }
}

// Pixels of each character map to it, and its edges to the boundaries on
// either side of it.
TEST_F(Prompt, PixelsMapToCharactersAndTheNearestBoundaries) {
  StringPromptFrame* prompt = addString("Wil d", 100);
  const DummyTextPromptFrame* dummy = prompt->GetDummyFrame();
  int previous_x2 = 0;
  for (int i = 0; i < 5; i++) {
    SCOPED_TRACE(i);
    int x1, x2;
    dummy->GetCharacterExtents(i, &x1, &x2);
    EXPECT_EQ(x1, i == 0 ? 1 : previous_x2 + 1);  // after the view's left padding of 1
    previous_x2 = x2;
    EXPECT_EQ(dummy->PixelToCharacterPosition(x1 + 1), i);
    EXPECT_EQ(dummy->PixelToCharacterPosition(x2), i);
    EXPECT_EQ(dummy->PixelToBoundaryPosition(x1), i);
    EXPECT_EQ(dummy->PixelToBoundaryPosition(x2), i + 1);
  }
  EXPECT_EQ(dummy->PixelToCharacterPosition(-50), 0);
  EXPECT_EQ(dummy->PixelToCharacterPosition(5000), 4);
  EXPECT_EQ(dummy->PixelToBoundaryPosition(5000), 5);
  // The cursor after the last character fits in the prompt.
  int x1, x2;
  dummy->GetCursorExtents(5, &x1, &x2);
  EXPECT_EQ(x2, prompt->GetWidth() - 1);

  // An empty prompt pings its cursor, within the prompt.
  prompt->SetText("");
  frame();
  int y1, y2;
  BaseTextPromptFrame::CharacterPing(prompt, 0).GetCoords(&x1, &y1, &x2, &y2);
  EXPECT_EQ(x1, 0);
  EXPECT_EQ(x2, prompt->GetWidth() - 1);
  EXPECT_EQ(y1, 0);
  EXPECT_EQ(y2, prompt->GetHeight() - 1);
}

}  // namespace
