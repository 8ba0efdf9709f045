// The widgets of the script interface, driven as the game drives them: a Lua
// state with the host's bindings, widgets placed on the canvas `world` inside
// its focus frame, raw key and mouse events replayed through the window's
// input manager, the host's key listener calling UI_Key, and the host's
// frame steps (UI_Loop, gcstep and the deferred kills) after every frame.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "support/Process.h"
#include "support/ScriptHost.h"

namespace {

using namespace replay_test;

// Registers the GUI environment with gtest at static initialisation, so its set-up runs once
// before the first test of the program; gtest owns and deletes it.
const testing::Environment* const gEnvironment =
    testing::AddGlobalTestEnvironment(new GuiEnvironment);

// The contract as far as the tests need it. UI_Key logs every call with the
// key's name, its kind (a double press as a press) and whether a widget took it.
const char* const kPrelude = R"(
function generic_wrap(f, ...) if f then return f(...) end end
keys = {}
function UI_Key(name, char, kind, handled)
  kind = kind == 'press_double' and 'press' or kind
  keys[#keys + 1] = table.concat({tostring(name), kind, tostring(handled)}, ' ')
end
frames = 0
function UI_Loop() frames = frames + 1 if loop then loop() end end
function gcstep() end
function keylog() local s = table.concat(keys, ', ') keys = {} return s end
)";

// Fixture that drives widgets as the game does: Lua snippets go through run, eval, evalInt and
// errorOf, and input goes in through step, one call per frame. tapKey, type and moveOnto below
// build on step.
class ScriptWidgets : public ScriptHost {
 protected:
  // The host gets the prelude for its state; the reload test at the end runs kPrelude again by
  // hand on the state it makes itself.
  ScriptWidgets() : ScriptHost(kPrelude) {}

  void SetUp() override {
    ScriptHost::SetUp();
    // One frame with the pointer at (1000, 750), so each test starts from the same mouse position
    // and not from where the last test left it.
    frame({moveTo(1000, 750)});
  }
  void TearDown() override {
    // Closing the scripts drops every handle; the check after it holds only if each widget left
    // the canvas as its handle went.
    closeScripts();
    EXPECT_EQ(world->GetNumChildren(), 0) << "every widget left the canvas with its handle";
    ScriptHost::TearDown();
  }

  // Press and release go in the same step, so one tap is one frame and one UI_Loop.
  void tapKey(TarnKey key) { step({press(key), release(key)}); }
  void type(const std::string& text) {
    // Each character is cast through unsigned char first, so a byte above 127 cannot become a
    // negative key code; each character costs one frame.
    for (char c : text) tapKey(TarnKey((unsigned char)c));
  }
  // Moves the mouse to the middle of the widget named by the expression.
  void moveOnto(const std::string& widget) {
    // Both coordinates come from the widget's getters at the moment of the call, so the mouse
    // follows the current layout; the widget must have been placed and stepped once.
    step({moveTo(evalInt(widget + ":GetX() + " + widget + ":GetWidth() / 2"),
                 evalInt(widget + ":GetY() + " + widget + ":GetHeight() / 2"))});
  }
};

// A button reports WasPressed only in the frame of the release that confirms it. The loop records
// the frame number each time it sees a press, so a press seen in two frames would leave two
// numbers.
TEST_F(ScriptWidgets, AButtonReportsItsPressInTheFrameOfThePressOnly) {
  run(R"(
    b = Button_Make('Go')
    b:AddHotKey('g')
    b:Place(0.25, 0.5)
    presses = {}
    function loop() if b:WasPressed() then presses[#presses + 1] = frames end end
  )");
  // One frame so the button is on the canvas and laid out before moveOnto reads its position.
  step();
  struct Case {
    const char* how;
    TarnKey key;
  } cases[] = {{"mouse", kMouseLButton}, {"enter in focus", kKeyEnter}, {"hot key", TarnKey('g')}};
  moveOnto("b");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    run("presses = {}");
    step({press(c.key)});
    EXPECT_EQ(eval("b:IsDown()"), "true");
    EXPECT_EQ(eval("#presses"), "0") << "a button confirms when it comes up";
    step({release(c.key)});
    // UI_Loop ran in the release step, so frames now names that frame; two more steps must add
    // nothing, leaving presses as just that one number.
    const std::string released_in = eval("frames");
    step();
    step();
    EXPECT_EQ(eval("table.concat(presses, ',')"), released_in);
  }
}

// Slider from -3 to 3 starting at 1, prompt of at most 5 characters, integer prompt from -50 to
// 100. Keys and setters are both clamped.
TEST_F(ScriptWidgets, SlidersAndPromptsReadBackWhatTheKeysDid) {
  run(R"(
    s = Slider_Make(0.3, -3, 3, 1)
    p = StringPrompt_Make('old', 5, 0.3)
    n = IntegerPrompt_Make(7, -50, 100, 0.2)
    s:Place(0.5, 0.2) p:Place(0.5, 0.5) n:Place(0.5, 0.8)
  )");
  step();
  // Focus returns whether the widget got the focus.
  EXPECT_EQ(eval("s:Focus()"), "true");
  for (int i = 0; i < 4; i++) tapKey(kKeyRight);
  step();  // a slider moves in the frame after its arrow button was pressed
  // From 1, four right arrows would reach 5; the slider stops at its max, 3.
  EXPECT_EQ(eval("s:GetValue()"), "3") << "held within min and max";
  tapKey(kKeyLeft);
  step();
  EXPECT_EQ(eval("s:GetValue()"), "2");

  run("p:Focus()");
  // Typing replaces the selected 'old'; of the seven letters only five fit the limit of 5.
  type("abcdefg");  // the whole text is selected on gaining the focus
  EXPECT_EQ(eval("p:GetText()"), "abcde");
  tapKey(kKeyBackspace);
  EXPECT_EQ(eval("p:GetText()"), "abcd");

  run("n:Focus()");
  type("-70");
  // "-70" is below the min of -50, so the prompt holds -50.
  EXPECT_EQ(eval("n:GetValue()"), "-50");
  run("n:Focus()");
  run("p:Focus()");  // a second gain of the focus selects all again
  type("x");
  EXPECT_EQ(eval("p:GetText()"), "x");

  run("s:SetValue(-10) p:SetText('longer than five') n:SetValue(1000)");
  // -10 is clamped to -3, the text cut to five characters, 1000 clamped to 100: "-3" .. "longe" ..
  // "100".
  EXPECT_EQ(eval("s:GetValue() .. p:GetText() .. n:GetValue()"), "-3longe100");
}

// The fourth argument of UI_Key tells whether a widget handled the key; keylog returns the calls
// since the last keylog and clears them.
TEST_F(ScriptWidgets, UIKeyTellsWhichKeysAWidgetTook) {
  tapKey(kKeyTab);  // no widget: nothing takes it
  EXPECT_EQ(eval("keylog()"), "tab press false, tab release false");
  run("b = Button_Make('Go') b:Place(0.3, 0.5)");
  step();
  tapKey(TarnKey('x'));
  EXPECT_EQ(eval("keylog()"), "x press false, x release false");
  // The button is the only widget and holds the focus, so it takes Enter, press and release alike.
  tapKey(kKeyEnter);
  EXPECT_EQ(eval("keylog()"), "enter press true, enter release true");

  // The release of a key whose press a widget took is taken too, even when
  // the widget no longer has the focus.
  run("p = StringPrompt_Make('', 10, 0.3) p:Place(0.7, 0.5) p:Focus()");
  step();
  // The press of 'a' goes to the focused prompt; the focus then moves to the button before the
  // release.
  step({press(TarnKey('a'))});
  run("b:Focus()");
  step({release(TarnKey('a'))});
  EXPECT_EQ(eval("keylog()"), "a press true, a release true");

  // Tab moves the focus between widgets.
  step({press(kKeyTab)});
  // The button held the focus, so Tab moved it on to the prompt; its release is stepped afterwards
  // but not logged.
  EXPECT_EQ(eval("p:IsInFocus()"), "true");
  EXPECT_EQ(eval("keylog()"), "tab press true");
  step({release(kKeyTab)});
}

// One menu with the four item kinds; values() reads all four back as one line: choice index,
// option, text, number, key name.
TEST_F(ScriptWidgets, TheFourMenuItemKindsReadBackWhatTheKeysDid) {
  run(R"(
    m = Menu_Make()
    choice = m:AddChoice('Size', {'small', 'medium', 'large'}, 2)
    text = m:AddText('Name', 'Ann', 8)
    number = m:AddNumber('Volume', 5, 0, 10)
    key = m:AddKey('Jump', 'a')
    m:Place(0.5, 0.5)
    function values()
      local i, option = m:GetValue(choice)
      return table.concat({i, option, m:GetValue(text), m:GetValue(number),
                           tostring(m:GetValue(key))}, ' ')
    end
  )");
  step();
  // Each Add returns the item's number in the order added, so the four are 1, 2, 3 and 4.
  EXPECT_EQ(eval("choice .. text .. number .. key"), "1234");
  EXPECT_EQ(eval("values()"), "2 medium Ann 5 a");

  tapKey(kKeyEnter);  // a choice moves on to its next option
  tapKey(kKeyEnter);
  // From medium (2), one Enter gives large (3) and the next wraps round to small (1).
  EXPECT_EQ(eval("values()"), "1 small Ann 5 a");

  tapKey(kKeyDown);
  EXPECT_EQ(eval("m:GetSelection()"), "2");
  tapKey(kKeyEnter);
  EXPECT_EQ(eval("m:IsEditing()"), "true");
  // SetSelection refuses and returns false while an item is being edited.
  EXPECT_EQ(eval("m:SetSelection(1)"), "false") << "not while an item is edited";
  type("bo");
  tapKey(kKeyEnter);
  EXPECT_EQ(eval("m:IsEditing()"), "false");
  tapKey(kKeyEnter);
  type("x");
  tapKey(kKeyEscape);  // dropped
  // Enter on the text item selects 'Ann' for editing, so "bo" replaces it; the later edit to "x"
  // is dropped by Escape.
  EXPECT_EQ(eval("values()"), "1 small bo 5 a");

  tapKey(kKeyDown);
  tapKey(kKeyEnter);
  tapKey(kKeyBackspace);
  type("7");
  tapKey(kKeyEnter);
  // Backspace clears the 5 before the 7 is typed and confirmed with Enter.
  EXPECT_EQ(eval("values()"), "1 small bo 7 a");

  tapKey(kKeyDown);
  tapKey(kKeyEnter);
  tapKey(TarnKey('x'));
  // A key item ends its edit on the first key it takes, so 'x' is stored at once.
  EXPECT_EQ(eval("values()"), "1 small bo 7 x");
  tapKey(kKeyEnter);
  tapKey(TarnKey(309));  // the mouse's fourth button: no script name, not taken
  // A key with no script name is not taken, so the item keeps waiting for a key.
  EXPECT_EQ(eval("m:IsEditing()"), "true");
  tapKey(kKeyEscape);
  EXPECT_EQ(eval("values()"), "1 small bo 7 x");
  tapKey(kKeyEnter);
  tapKey(kKeyDelete);
  // Delete while editing a key item clears it, and GetValue then gives nil.
  EXPECT_EQ(eval("values()"), "1 small bo 7 nil");

  EXPECT_EQ(eval("m:SetSelection(1)"), "true");
  EXPECT_EQ(eval("m:GetSelection()"), "1");
}

// The framework's input module, fed by UI_Key as fendle/wrap.lua feeds it.
TEST_F(ScriptWidgets, TheFrameworkInputIgnoresKeysThatAWidgetTook) {
  // Loads the framework's input module and feeds it from UI_Key; each frame the loop appends 'P'
  // if 'start' was pressed and 'D' if it is down, then ends the input frame.
  run("input = dofile('" + testing_support::sourceDir() + "/fendle/framework/input.lua')" + R"(
    input.bind('start', {'enter', 'mouse_left'})
    function UI_Key(name, char, kind, handled) input.event(name, char, kind, handled) end
    function loop()
      seen = seen .. (input.pressed('start') and 'P' or '') .. (input.down('start') and 'D' or '')
      input.endFrame()
    end
    seen = ''
    b = Button_Make('Go')
    b:Place()
  )");
  step();
  tapKey(kKeyEnter);
  step({press(kKeyEnter)});
  step();
  step({release(kKeyEnter)});
  // A tap, a press held over a frame and its release were all taken by the focused button, so the
  // input module never saw Enter.
  EXPECT_EQ(eval("seen"), "") << "the button had every Enter";
  // Read in the release frame, the only frame in which the button reports its press.
  EXPECT_EQ(eval("b:WasPressed()"), "true");

  run("b:Hide()");
  tapKey(kKeyEnter);
  // With the button hidden nothing takes Enter; press and release in one frame still give 'P' and
  // 'D' in that frame.
  EXPECT_EQ(eval("seen"), "PD");
}

// ---------------------------------------------------------------------------
// Ownership

// A window holding a column of a button and a row of a slider and a prompt:
// six handles, dropped in every order. Each handle left stays usable, every
// frame is deleted once (the sanitizer build and valgrind check that), and
// the canvas is empty at the end.
TEST_F(ScriptWidgets, HandlesOfNestedWidgetsMayGoInAnyOrder) {
  // build makes a window holding a column holding a button and a row of slider and prompt; useAll
  // calls methods on each handle still held; drop releases one handle and forces a collection.
  run(R"(
    names = {'w', 'col', 'b', 'row', 's', 'p'}
    function build()
      h = {b = Button_Make('B'), s = Slider_Make(0.2, 0, 9, 3), p = StringPrompt_Make('p', 9, 0.2)}
      h.row = Row_Make(h.s, h.p)
      h.col = Column_Make(h.b, h.row)
      h.w = Window_Make('W', h.col)
      h.w:Place(0.5, 0.5)
    end
    function useAll()
      for _, name in ipairs(names) do
        local widget = h[name]
        if widget then
          widget:Hide() widget:Show()
          used = (used or 0) + widget:GetWidth() + (widget:IsInFocus() and 1 or 0)
          widget:Focus()
        end
      end
      if h.b then h.b:SetText('again') end
      if h.s then h.s:SetValue(h.s:GetValue() + 1) end
    end
    function drop(name) h[name] = nil collectgarbage('collect') end
  )");
  std::vector<std::string> order = {"w", "col", "b", "row", "s", "p"};
  // next_permutation walks every order only from the sorted one.
  std::sort(order.begin(), order.end());
  int orders = 0;
  do {
    run("build()");
    step();
    for (const std::string& name : order) {
      // After each drop the remaining handles are used at once, so a handle whose parent or child
      // was just collected must still work.
      run("drop('" + name + "') useAll()");
      step();
    }
    ASSERT_EQ(world->GetNumChildren(), 0);
    // The deferred kills have been run by the last step.
    ASSERT_TRUE(to_be_killed.empty());
    orders++;
  } while (std::next_permutation(order.begin(), order.end()));
  // Six handles give 6! = 720 orders.
  EXPECT_EQ(orders, 720);
}

TEST_F(ScriptWidgets, AWidgetGoesIntoOneContainerOnce) {
  // b is placed on the canvas and then put into a column; c itself is not placed.
  run("b = Button_Make('B') b:Place() c = Column_Make(Button_Make('x'), b)");
  step();
  // b left the canvas for the column, which is not on it yet.
  EXPECT_EQ(world->GetNumChildren(), 0) << "b left the canvas for the column";
  // A container finds the first shown widget inside it, or none.
  run("c:Place(0.5, 0.2) other = Button_Make('o') other:Place(0.5, 0.8)");
  step();
  // Focusing the column focuses the first shown widget inside it, the 'x' button.
  EXPECT_EQ(eval("c:Focus() and c:IsInFocus() and not other:IsInFocus()"), "true");
  run("b:Hide()");
  // With b hidden the 'x' button is still shown, so the column can still be focused.
  EXPECT_EQ(eval("c:Focus() and c:IsInFocus()"), "true");
  run("c:Hide()");
  // A hidden container gives no widget to focus, so Focus returns false.
  EXPECT_EQ(eval("c:Focus()"), "false");
  run("b:Show() c:Show() c:Focus() c:Hide() c:Show()");
  EXPECT_EQ(eval("c:IsInFocus() or other:IsInFocus()"), "true");

  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"Row_Make(b)", "argument 1 is inside a container already"},
      {"Window_Make('t', c) Scroll_Make(c, 0.5, 0.5)", "argument 1 is inside a container already"},
      {"local a = Button_Make('a') Row_Make(a, Button_Make('x'), a)",
       "argument 3 is argument 1 again"},
      {"b:Place()", "a widget inside a container goes with it"},
      {"b:SetDepth(3)", "a widget inside a container goes with it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // errorOf runs the script once for the check and once more only for the failure message.
    EXPECT_NE(errorOf(c.script).find(c.error), std::string::npos) << errorOf(c.script);
  }
  // A failed container took nothing.
  run("a = Button_Make('a') ok = pcall(Row_Make, a, 5) a:Place()");
  step();
  EXPECT_EQ(eval("a:Focus() and a:IsInFocus()"), "true");
}

TEST_F(ScriptWidgets, WrongArgumentsRaiseLuaErrors) {
  run("b = Button_Make('B') m = Menu_Make()");
  // A type mismatch gives this message followed by the candidate signatures.
  const std::string kOverload = "No matching overload found, candidates:";
  struct Case {
    const char* script;
    std::string error;
  } cases[] = {
      {"Button_Make(5)", kOverload + "\nButton_Make(string)"},
      {"b:SetText(5)", kOverload + "\nvoid SetText(Button_Make&, string)"},
      {"b.WasPressed(m)", kOverload + "\nbool WasPressed(Button_Make&)"},
      {"Slider_Make('wide', 0, 1, 0)", kOverload},
      {"Window_Make('t', 5)", kOverload + "\nWindow_Make(string, widget)"},
      {"Scroll_Make({}, 0.5, 0.5)", kOverload + "\nScroll_Make(widget, number, number)"},
      {"Column_Make()", kOverload + "\nColumn_Make(widget...)"},
      {"Row_Make(b, 'b')", kOverload + "\nRow_Make(widget...)"},
      {"local r = Button_Make('r') debug.getmetatable(r).__gc(r) Window_Make('t', r)",
       "widget object has been released"},
      {"local r = Button_Make('r') debug.getmetatable(r).__gc(r) r:SetText('x')",
       "Button_Make object has been released"},
      {"local d = Dialog_Open('t', 'm', 'okay') debug.getmetatable(d).__gc(d) d:Close()",
       "Dialog_Open object has been released"},
      {"Dialog_Open('t', 'm', 'yes')", "buttons must be"},
      {"Dialog_Open('t', 'm', 'okay\\0')", "buttons must be"},
      {"Slider_Make(0.5, 10, 1, 5)", "min is greater than max"},
      {"Slider_Make(0.5, 0, 1000000, 5)", "a slider has at most 100000 steps"},
      {"Slider_Make(-0.5, 0, 1, 0)", "width must be a fraction from 0 to 1"},
      {"Slider_Make(0 / 0, 0, 1, 0)", "width must be a fraction from 0 to 1"},
      {"Slider_Make(0.5, 0, 1, 0 / 0)", "value is not a number"},
      {"Scroll_Make(Button_Make('x'), 0.5, 1e300)", "height must be a fraction from 0 to 1"},
      {"StringPrompt_Make('', -1, 0.5)", "max_length must be from 0 to 4096"},
      {"IntegerPrompt_Make(0, 1e12, 2e12, 0.5)", "min must be from"},
      {"b:Place(2)", "rel_x must be a fraction from 0 to 1"},
      {"b:SetDepth(1e10)", "depth must be from"},
      {"b:AddHotKey('f13')", "no key is named 'f13'"},
      {"m:AddChoice('c', {}, 1)", "a choice needs at least one option"},
      {"m:AddChoice('c', {'a', nil, 'c'}, 1)", "option 2 is not a string"},
      {"m:AddChoice('c', {'a', 2}, 1)", "option 2 is not a string"},
      {"m:AddChoice('c', {'a'}, 2)", "index must be from 1 to 1"},
      {"m:AddNumber('n', 0, 5, 1)", "min is greater than max"},
      {"m:AddKey('k', 'shift')", "no key is named 'shift'"},
      {"m:GetValue(1)", "the menu has no items"},
      {"m:AddText('t', 'v', 3) m:GetValue(2)", "item must be from 1 to 1"},
  };
  // Each script must fail with a message containing the expected text; a case written as the bare
  // overload text checks only that line.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const std::string error = errorOf(c.script);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

// ---------------------------------------------------------------------------
// Dialogs

// Steps frames until the expression is true, at most a few.
#define STEP_UNTIL(expression)                                       \
  for (int i = 0; i < 10 && eval(expression) != "true"; i++) step(); \
  ASSERT_EQ(eval(expression), "true")

TEST_F(ScriptWidgets, ADialogIsAnsweredWhileTheFramesGoOn) {
  // UI_Dialog records whether it got the same dialog object, the answer, and the prompt text, nil
  // for a dialog without a prompt.
  run(R"(
    function UI_Dialog(d, answer, text)
      heard[#heard + 1] = table.concat({tostring(d == dialog), answer, tostring(text)}, ' ')
    end
  )");
  struct Case {
    const char* buttons;
    std::vector<TarnKey> keys;
    const char* answer;
  } cases[] = {
      {"yes,no", {TarnKey('y')}, "yes"},      {"yes,no", {TarnKey('n')}, "no"},
      {"yes,no", {kKeyEscape}, "no"},         {"yes,no", {kKeyEnter}, "yes"},
      {"yes,no", {kKeyTab, kKeyEnter}, "no"}, {"yes,no,cancel", {kKeyEscape}, "cancel"},
      {"okay", {kKeyEnter}, "okay"},          {"okay,cancel", {kKeyEscape}, "cancel"},
  };
  // Enter gives the first button, Tab then Enter the second, and Escape the last one, 'no' or
  // 'cancel'.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.buttons) + " answered " + c.answer);
    run(std::string("heard = {} dialog = Dialog_Open('Quit', 'Really?', '") + c.buttons +
        "') after_open = true");
    // Dialog_Open returns at once: the script goes on, the dialog is open and unanswered.
    EXPECT_EQ(eval("after_open and dialog:IsOpen() and dialog:GetAnswer() == nil"), "true");
    // The dialog adds a focus layer above the window's own.
    EXPECT_EQ(window()->GetNumFocusLayers(), 2);
    const int frames_before = evalInt("frames");
    step();
    for (TarnKey key : c.keys) tapKey(key);
    STEP_UNTIL("dialog:GetAnswer() ~= nil");
    // Every tap is a frame and STEP_UNTIL steps more, so frames grows past frames_before plus the
    // taps only if UI_Loop kept running while the dialog was open.
    EXPECT_GT(evalInt("frames"), frames_before + (int)c.keys.size()) << "UI_Loop ran on";
    EXPECT_EQ(eval("dialog:GetAnswer()"), c.answer);
    EXPECT_EQ(eval("table.concat(heard, ', ')"), std::string("true ") + c.answer + " nil");
    EXPECT_EQ(eval("dialog:IsOpen()"), "false");
    EXPECT_EQ(window()->GetNumFocusLayers(), 1);
    // keylog was not cleared in this test, so every key since the start must have been reported as
    // handled.
    EXPECT_EQ(eval("keylog():find('false') == nil"), "true") << "the dialog took every key";
  }
}

// A dialog with a prompt starts with its default text selected, so typing replaces it and the
// answer carries the text.
TEST_F(ScriptWidgets, ADialogPromptsForAText) {
  run(R"(
    function UI_Dialog(d, answer, text) heard = answer .. ' ' .. text end
    dialog = Dialog_Open('Name', 'Who are you?', 'okay,cancel', 'Name:', 'Ann')
  )");
  step();
  EXPECT_EQ(eval("dialog:GetText()"), "Ann");
  type("bo");
  tapKey(kKeyEnter);
  STEP_UNTIL("dialog:GetAnswer() ~= nil");
  EXPECT_EQ(eval("heard"), "okay bo");
  EXPECT_EQ(eval("dialog:GetText()"), "bo");
  // A dialog without a prompt has no text: GetText gives nil.
  EXPECT_EQ(eval("Dialog_Open('t', 'm', 'okay'):GetText()"), "nil");
}

TEST_F(ScriptWidgets, ADialogGoesWithItsHandleOrWhenClosed) {
  run("b = Button_Make('Go') b:Place() step = 0");
  step();
  EXPECT_EQ(eval("b:IsInFocus()"), "true");

  // Closed by its script, then dropped before it could be answered.
  run("first = Dialog_Open('One', 'm', 'okay') second = Dialog_Open('Two', 'm', 'yes,no')");
  // Each open dialog adds a layer: the window's plus two, and the button loses the focus.
  EXPECT_EQ(window()->GetNumFocusLayers(), 3);
  EXPECT_EQ(eval("b:IsInFocus()"), "false");
  run("first:Close()");
  EXPECT_EQ(eval("first:IsOpen()"), "false");
  step();
  // The first dialog is closed but its layer stays while the second dialog's layer is above it.
  EXPECT_EQ(window()->GetNumFocusLayers(), 3) << "its layer waits for the one above";
  run("second = nil collectgarbage('collect')");
  step();
  // Collecting the second handle lets both layers go in the next frame, and the focus returns to
  // the button.
  EXPECT_EQ(window()->GetNumFocusLayers(), 1);
  EXPECT_EQ(eval("b:IsInFocus()"), "true");

  // Answered in the frame in which the handle went: no UI_Dialog.
  run(R"(
    heard = 0
    function UI_Dialog() heard = heard + 1 end
    d = Dialog_Open('Quit', 'Really?', 'yes,no')
    function UI_Key(name, char, kind)
      if name == 'y' and kind == 'press' then d = nil collectgarbage('collect') end
    end
  )");
  step();
  tapKey(TarnKey('y'));
  step();
  EXPECT_EQ(eval("heard"), "0");
  EXPECT_EQ(window()->GetNumFocusLayers(), 1);
}

TEST_F(ScriptWidgets, WidgetsPlacedWhileADialogIsOpenWaitForIt) {
  // A widget placed while a dialog is open waits: it is not on the canvas and cannot take the
  // focus.
  run("d = Dialog_Open('Wait', 'm', 'okay') b = Button_Make('Later') b:Place(0.2, 0.2)");
  step();
  EXPECT_EQ(world->GetNumChildren(), 0);
  EXPECT_EQ(eval("b:Focus()"), "false");
  tapKey(kKeyEnter);
  STEP_UNTIL("d:GetAnswer() == 'okay'");
  // After the answer the button is on the canvas and has the focus.
  EXPECT_EQ(world->GetNumChildren(), 1);
  EXPECT_EQ(eval("b:IsInFocus()"), "true");
}

TEST_F(ScriptWidgets, ClosingTheStateTakesDownItsDialogsAndWidgets) {
  run(R"(
    w = Window_Make('Options', Column_Make(Button_Make('A'), Slider_Make(0.2, 0, 3, 1)))
    w:Place()
    d = Dialog_Open('Open', 'm', 'yes,no')
    late = Button_Make('Late')
    late:Place()
  )");
  step();
  // Closing the state collects every handle, as a reload does.
  lua_close(L);  // as a reload does
  L = luaL_newstate();
  luaL_openlibs(L);
  // The new state is set up in this order: libraries, interned names, the script API, then the
  // prelude.
  internScriptGlobalNames();
  fendle_open_script_api(L);
  run(kPrelude);
  run("b = Button_Make('New') b:Place()");
  // Until a frame passes, the old state's dialog still holds the keyboard.
  EXPECT_EQ(eval("b:Focus()"), "false") << "the old dialog holds the keyboard";
  step();
  EXPECT_EQ(window()->GetNumFocusLayers(), 1);
  // After one frame only the new button remains; the old window, late button and dialog layer are
  // gone.
  EXPECT_EQ(world->GetNumChildren(), 1);
  EXPECT_EQ(eval("b:IsInFocus()"), "true");
}

}  // namespace
