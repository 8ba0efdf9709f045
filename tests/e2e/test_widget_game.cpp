// Widgets and dialogs of the script interface in the real program: a window
// with a menu and a button that keys reach, a dialog answered by a key, and a
// reload (F12) while a dialog is open.
#include <gtest/gtest.h>

#include "support/Game.h"

namespace {

using namespace testing_support;

constexpr std::chrono::seconds kWait{30};

const char* const kWidgetScript = R"(
local frame = 0
function UI_Loop()
  frame = frame + 1
  if frame == 2 then
    menu = Menu_Make()
    size = menu:AddChoice('Size', {'small', 'large'}, 1)
    ok = Button_Make('Okay')
    ok:AddHotKey('o')
    win = Window_Make('Options', Column_Make(menu, ok))
    win:Place(0.5, 0.5)
    print('widgets ready')
  end
  if ok and ok:WasPressed() then
    local index, option = menu:GetValue(size)
    print('okay pressed: size ' .. index .. ' ' .. option)
  end
end
function UI_Key(name, char, kind, handled)
  print('UI_Key ' .. tostring(name) .. ' ' .. kind .. ' ' .. tostring(handled))
  local pressed = kind == 'press' or kind == 'press_double'
  if name == 'q' and pressed and not handled then
    dialog = Dialog_Open('Quit', 'Leave the vale?', 'yes,no')
    print('dialog open')
  elseif name == 'z' and pressed then
    TriggerExit()
  end
end
function UI_Dialog(d, answer)
  print('dialog answered ' .. answer .. ' ' .. tostring(d == dialog))
end
)";

TEST(ScriptWidgets, KeysReachAWindowOfWidgetsAndDialogs) {
  VirtualDisplay display;
  GameDir dir(kWidgetScript);
  Child game({mistvaleBinary()}, gameOptions(dir, display));
  ASSERT_TRUE(game.waitForOutput("widgets ready", kWait)) << game.outputSoFar();
  ASSERT_TRUE(xdotool(display, {"search", "--name", "Mist Vale", "windowfocus", "--sync",
                                "mousemove", "--window", "%1", "10", "10"}));
  // Sends keys and waits for the line they make the scripts print.
  auto send = [&](const std::vector<std::string>& action, const std::string& line) {
    const size_t from = game.outputSoFar().size();
    ASSERT_TRUE(xdotool(display, action));
    ASSERT_TRUE(game.waitForOutput(line, kWait, from)) << line << "\n" << game.outputSoFar();
  };
  // The menu has the focus: Enter moves its choice on, and is taken.
  send({"key", "Return"}, "UI_Key enter release true");
  send({"key", "o"}, "okay pressed: size 2 large");
  send({"key", "x"}, "UI_Key x release false");

  send({"key", "q"}, "dialog open");
  send({"key", "n"}, "dialog answered no true");
  send({"key", "q"}, "dialog open");
  // A reload with the dialog open: the new scripts' widgets get the keys.
  send({"key", "F12"}, "widgets ready");
  send({"key", "o"}, "okay pressed: size 1 small");
  send({"key", "z"}, "UI_Key z press false");

  RunResult r = game.wait();
  ASSERT_TRUE(r.exited && r.status == 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("UI_Key q press true"), std::string::npos) << r.out;
}

}  // namespace
