// Keys and pads as the scripts see them: a Lua state with the host's bindings
// and its key listener calling UI_Key, fed by the real platform layer with
// SDL's virtual pads, and by raw keyboard events.
#include <SDL.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

#include "support/Process.h"
#include "support/ScriptHost.h"

namespace {

using namespace replay_test;

// The GUI environment from the support header is set up once for the whole test program.
const testing::Environment* const gEnvironment =
    testing::AddGlobalTestEnvironment(new GuiEnvironment);

// UI_Key logs name, character, kind and pad of every call.
const char* const kPrelude = R"(
function generic_wrap(f, ...) if f then return f(...) end end
keys = {}
function UI_Key(name, char, kind, handled, pad)
  keys[#keys + 1] = table.concat({tostring(name), tostring(char), kind, tostring(pad)}, ' ')
end
function UI_Loop() if loop then loop() end end
function gcstep() end
function keylog() local s = table.concat(keys, ', ') keys = {} return s end
)";

// The host runs kPrelude, whose UI_Key logs every key event. pad_ holds the index of the attached
// virtual pad, or -1 when none is attached.
class ScriptPads : public ScriptHost {
 protected:
  ScriptPads() : ScriptHost(kPrelude) {}

  void SetUp() override {
    ScriptHost::SetUp();
    // The test's window need not have the keyboard focus for the pad to count.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  }
  // A pad a failed test left attached is detached here, and one more frame lets the host see it go
  // before the host is torn down.
  void TearDown() override {
    if (pad_ >= 0) SDL_JoystickDetachVirtual(pad_);
    pump();
    ScriptHost::TearDown();
  }

  // A frame of the host with the events of one pump of the platform.
  void pump() {
    Os::Think();
    std::vector<Os::KeyEvent> events = Os::GetInputEvents(window()->GetOsData());
    events.pop_back();  // the frame ends with a state event of its own
    // step runs one host frame with these events; this is what calls UI_Key and, through UI_Loop,
    // loop.
    step(events);
  }
  // Plugs in a pad with SDL's standard elements; returns its joystick.
  SDL_Joystick* plugPad() {
    // The pad has every standard axis and button and no hats. EXPECT is used instead of ASSERT
    // because gtest's ASSERT macros only work in functions returning void.
    pad_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                     SDL_CONTROLLER_BUTTON_MAX, 0);
    EXPECT_GE(pad_, 0) << SDL_GetError();
    // The host registers the pad during this frame.
    pump();
    return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(pad_));
  }
  void unplugPad() {
    ASSERT_EQ(SDL_JoystickDetachVirtual(pad_), 0) << SDL_GetError();
    // Reset so TearDown does not detach the pad a second time.
    pad_ = -1;
    pump();
  }

  int pad_ = -1;
};

TEST_F(ScriptPads, PadButtonsAndSticksReachTheScriptsUntilThePadIsUnplugged) {
  run(R"(
    function loop()
      seen = table.concat({tostring(IsKeyDownFrame('pad_a')), tostring(IsKeyDownFrame('pad1_a')),
                           tostring(WasKeyPressed_Frame('pad_a')), tostring(IsKeyDownFrame('pad2_a')),
                           string.format('%.2f %.2f', GetPadAxis(1, 'left_x'), GetPadAxis('left_x'))},
                          ' ')
    end
  )");
  SDL_Joystick* pad = plugPad();
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(eval("GetPadCount()"), "1");
  EXPECT_EQ(eval("IsPadConnected(1)"), "true");
  EXPECT_EQ(eval("type(GetPadName(1))"), "string");
  EXPECT_EQ(eval("IsPadConnected(2)"), "false");
  EXPECT_EQ(eval("GetPadName(2)"), "nil");

  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX,
                             -19661);  // -0.6: -0.5 past the dead zone
  pump();
  // Both changes arrive in one pump as presses from pad 1, with the stick before the button.
  EXPECT_EQ(eval("keylog()"), "pad_left_stick_left nil press 1, pad_a nil press 1");
  EXPECT_EQ(eval("seen"), "true true true false -0.50 -0.50");

  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
  pump();
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0);
  pump();
  EXPECT_EQ(eval("keylog()"), "pad_dpad_left nil press 1, pad_dpad_left nil release 1");
  // Two frames after the press, A is down but no longer counts as pressed.
  EXPECT_EQ(eval("seen"), "true true false false -0.50 -0.50");

  // Unplugged with A down and the stick pushed: both let go.
  unplugPad();
  // Unplugging sends releases for everything still held.
  EXPECT_EQ(eval("keylog()"), "pad_left_stick_left nil release 1, pad_a nil release 1");
  // One more frame runs loop, which now reads everything as up and zero.
  pump();
  EXPECT_EQ(eval("seen"), "false false false false 0.00 0.00");
  EXPECT_EQ(eval("GetPadCount()"), "0");
  EXPECT_EQ(eval("IsPadConnected(1)"), "false");
}

// The framework's input module and the game's options, with a pad.
TEST_F(ScriptPads, TheFrameworkBindsPadKeysAndReadsTheStick) {
  const std::string source = testing_support::sourceDir();
  run("input = dofile('" + source + "/fendle/framework/input.lua')" + R"(
    input.bind('start', {'enter', 'pad_a'})
    input.bind('left', {'arrow_left', 'pad_dpad_left'})
    function UI_Key(name, char, kind, handled) input.event(name, char, kind, handled) end
    seen = {}
    function loop()
      local x, y = input.stick()
      seen[#seen + 1] = (input.pressed('start') and 'S' or '') .. (input.down('left') and 'L' or '') ..
                        string.format('%.1f,%.1f', x, y)
      input.endFrame()
    end
    function log() local s = table.concat(seen, ' ') seen = {} return s end
  )");
  SDL_Joystick* pad = plugPad();
  ASSERT_NE(pad, nullptr);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
  pump();
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 32767);
  pump();
  // One entry per frame: the frame of plugging, then A pressed ("S"), then the d-pad held ("L")
  // with the stick fully down (y 1.0).
  EXPECT_EQ(eval("log()"), "0.0,0.0 S0.0,0.0 L0.0,1.0");

  run("Options = dofile('" + source + "/data/options.lua')");
  // Options.isKey accepts the empty name, characters, named keys and pad names.
  for (const char* key : {"''", "'a'", "'space'", "'pad_a'", "'pad_dpad_left'", "'kp_5'", "'f2'"})
    EXPECT_EQ(eval(std::string("Options.isKey(") + key + ")"), "true") << key;
  // It rejects escape, delete, "=", state-only names, near misses and non-strings.
  for (const char* key : {"'escape'", "'delete'", "'='", "'shift'", "'spacebar'", "'pad17_a'", "3"})
    EXPECT_EQ(eval(std::string("Options.isKey(") + key + ")"), "false") << key;
}

TEST_F(ScriptPads, PadFunctionsCheckTheirArguments) {
  // Bad axis names are refused, including one with an embedded NUL. So are pad numbers below 1 or
  // NaN, and wrong argument types, which match no overload.
  const std::pair<const char*, const char*> cases[] = {
      {"GetPadAxis(1, 'up')", "unknown pad axis \"up\""},
      {"GetPadAxis('left_x\\0')", "unknown pad axis"},
      {"GetPadAxis(0, 'left_x')", "pad numbers start at 1"},
      {"GetPadAxis(0 / 0, 'left_x')", "pad numbers start at 1"},
      {"IsPadConnected(-3)", "pad numbers start at 1"},
      {"GetPadAxis('1', 'left_x')", "No matching overload"},
      {"GetPadAxis(1)", "No matching overload"},
      {"GetPadName()", "No matching overload"},
  };
  for (const auto& [call, error] : cases)
    EXPECT_NE(errorOf(call).find(error), std::string::npos) << call << ": " << errorOf(call);
  // An out-of-range pad number reads its axis as 0 instead of failing.
  EXPECT_EQ(eval("GetPadAxis(1e300, 'right_trigger')"), "0");
  // A pad number past the last one reads as not connected.
  EXPECT_EQ(eval("IsPadConnected(17)"), "false");
}

TEST_F(ScriptPads, KeyboardKeysWithoutACharacterHaveNamesToo) {
  struct Case {
    TarnKey key;
    const char* logged;
  };
  const Case cases[] = {
      {TarnKey(' '), "space   press nil, space   release nil"},
      {kKeyF1, "f1 nil press nil, f1 nil release nil"},
      {kKeyLeftShift, "shift_left nil press nil, shift_left nil release nil"},
      {kKeyPageDown, "page_down nil press nil, page_down nil release nil"},
      {TarnKey(';'), "; ; press nil, ; ; release nil"},
  };
  for (const Case& c : cases) {
    step({press(c.key), release(c.key)});
    EXPECT_EQ(eval("keylog()"), c.logged);
  }
  run("function loop() space, s = IsKeyDownFrame('space'), IsKeyDownFrame('s') end");
  step({press(TarnKey(' '))});
  EXPECT_EQ(eval("space"), "true");
  EXPECT_EQ(eval("s"), "false") << "no longer read by its first character";
  step({release(TarnKey(' '))});
}

}  // namespace
