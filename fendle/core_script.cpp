/*
 * Translates between the scripts' key names and engine keys, opens the script API in a new Lua
 * state, and implements the engine objects that call into the scripts. Lookups go through
 * kScriptKeys, kEventOnlyKeys, kMoreKeys, the pad names that padElementNames builds and the
 * single-character rules, each in its own order and with its own fallback. Layer::Render and
 * KeyList::OnKeyEvent push a script function with pushWrapped, call it through callScript and pass
 * any error to failFromScript. Both return at once when no scripts are running.
 */
#include "fendle/core_script.h"

#include <GL/gl.h>
#include <lua.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>
#include <utility>

#include "Tarn/System.h"
#include "Tarn/TarnWindow.h"
#include "fendle/LuaGL_common.h"
#include "fendle/LuaGL_ext.h"
#include "fendle/bind/Bindings.h"
#include "fendle/bind/ScriptWidget.h"
#include "fendle/core_glutil.h"
#include "fendle/core_lualib.h"
#include "fendle/core_texture.h"
#include "fendle/debug.h"

namespace {

// Script key names, in the order IsKeyDownFrame tries them first. "shift"
// and "ctrl" are state-only names of the left keys; UI_Key names the rest.
const std::pair<const char*, TarnKey> kScriptKeys[] = {
    {"arrow_left", kKeyLeft},
    {"arrow_right", kKeyRight},
    {"arrow_up", kKeyUp},
    {"arrow_down", kKeyDown},
    {"enter", kKeyEnter},
    {"mouse_left", kMouseLButton},
    {"mouse_right", kMouseRButton},
    {"mouse_middle", kMouseMButton},
    {"mouse_wheel_up", kMouseWheelUp},
    {"mouse_wheel_down", kMouseWheelDown},
    {"shift", kKeyLeftShift},
    {"shift_left", kKeyLeftShift},
    {"shift_right", kKeyRightShift},
    {"ctrl", kKeyLeftControl},
    {"printscreen", kKeyPrintScreen},
    {"escape", kKeyEscape},
};
// Names of UI_Key only: IsKeyDownFrame reads these two by their first
// character, as it always has.
const std::pair<const char*, TarnKey> kEventOnlyKeys[] = {
    {"delete", kKeyDelete},
    {"f2", kKeyF2},
};
// The other keys of the keyboard, named alike for UI_Key and IsKeyDownFrame,
// which tries them before a name's first character. "alt" is state-only.
const std::pair<const char*, TarnKey> kMoreKeys[] = {
    {"space", TarnKey(' ')},
    {"tab", kKeyTab},
    {"backspace", kKeyBackspace},
    {"f1", kKeyF1},
    {"f3", kKeyF3},
    {"f4", kKeyF4},
    {"f5", kKeyF5},
    {"f6", kKeyF6},
    {"f7", kKeyF7},
    {"f8", kKeyF8},
    {"f9", kKeyF9},
    {"f10", kKeyF10},
    {"f11", kKeyF11},
    {"f12", kKeyF12},
    {"capslock", kKeyCapsLock},
    {"numlock", kKeyNumLock},
    {"scrolllock", kKeyScrollLock},
    {"pause", kKeyPause},
    {"ctrl_left", kKeyLeftControl},
    {"ctrl_right", kKeyRightControl},
    {"alt", kKeyLeftAlt},
    {"alt_left", kKeyLeftAlt},
    {"alt_right", kKeyRightAlt},
    {"gui_left", kKeyLeftGui},
    {"gui_right", kKeyRightGui},
    {"home", kKeyHome},
    {"end", kKeyEnd},
    {"insert", kKeyInsert},
    {"page_up", kKeyPageUp},
    {"page_down", kKeyPageDown},
    {"kp_divide", kKeyPadDivide},
    {"kp_multiply", kKeyPadMultiply},
    {"kp_minus", kKeyPadSubtract},
    {"kp_plus", kKeyPadAdd},
    {"kp_enter", kKeyPadEnter},
    {"kp_period", kKeyPadDecimal},
    {"kp_equals", kKeyPadEquals},
    {"kp_0", kKeyPad0},
    {"kp_1", kKeyPad1},
    {"kp_2", kKeyPad2},
    {"kp_3", kKeyPad3},
    {"kp_4", kKeyPad4},
    {"kp_5", kKeyPad5},
    {"kp_6", kKeyPad6},
    {"kp_7", kKeyPad7},
    {"kp_8", kKeyPad8},
    {"kp_9", kKeyPad9},
};

// These names belong to IsKeyDownFrame only: uiKeyByName refuses them and scriptNameOfKey skips
// them, so the left shift key is reported as "shift_left".
bool isStateOnlyName(const std::string& name) {
  return name == "shift" || name == "ctrl" || name == "alt";
}

// Keys named by their own unshifted character.
bool isCharacterKey(const TarnKey& key) {
  if (!key.IsKeyboardKey()) return false;
  const int c = key.index;
  if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  // The c > 0 test matters because strchr also finds the terminating zero, so key index 0 would
  // otherwise count. Capital letters are not character keys.
  return c > 0 && c < 128 && std::strchr("`',-./;=[\\]", c) != nullptr;
}

// What follows "pad_" in the name of each joystick key (pad layout); empty for
// keys without a name.
const std::array<std::string, kNumJoystickKeys>& padElementNames() {
  // Built once on first use; joystick keys that no entry names keep an empty string and never
  // match a name.
  static const std::array<std::string, kNumJoystickKeys> names = [] {
    std::array<std::string, kNumJoystickKeys> n;
    const char* sticks[] = {"left_stick", "right_stick"};
    for (int stick = 0; stick < 2; stick++) {
      const std::string name = sticks[stick];
      // Axis 2 * stick is horizontal and 2 * stick + 1 vertical, and the `true` index of each axis
      // is named right or down; for stick 1, axis 2 gives right_stick_right and right_stick_left.
      n[JoystickAxisIndex(2 * stick, true)] = name + "_right";
      n[JoystickAxisIndex(2 * stick, false)] = name + "_left";
      n[JoystickAxisIndex(2 * stick + 1, true)] = name + "_down";
      n[JoystickAxisIndex(2 * stick + 1, false)] = name + "_up";
    }
    // Only one direction of each trigger axis gets a name.
    n[JoystickAxisIndex(kPadLeftTrigger, true)] = "left_trigger";
    n[JoystickAxisIndex(kPadRightTrigger, true)] = "right_trigger";
    const char* hat[kNumHatDirections] = {"hat_up", "hat_right", "hat_down", "hat_left"};
    for (int d = 0; d < kNumHatDirections; d++) n[JoystickHatIndex(0, HatDirection(d))] = hat[d];
    const char* buttons[kNumPadButtons] = {"a",
                                           "b",
                                           "x",
                                           "y",
                                           "back",
                                           "guide",
                                           "start",
                                           "left_stick",
                                           "right_stick",
                                           "left_shoulder",
                                           "right_shoulder",
                                           "dpad_up",
                                           "dpad_down",
                                           "dpad_left",
                                           "dpad_right",
                                           "misc",
                                           "paddle_1",
                                           "paddle_2",
                                           "paddle_3",
                                           "paddle_4",
                                           "touchpad"};
    // Buttons past the named ones are numbered from 1, so button index kNumPadButtons becomes
    // "button_" followed by kNumPadButtons + 1.
    for (int b = 0; b < kNumJoystickButtons; b++)
      n[JoystickButtonIndex(b)] =
          b < kNumPadButtons ? buttons[b] : "button_" + std::to_string(b + 1);
    return n;
  }();
  return names;
}

// "pad_a" is A on any pad, "pad2_a" A on the second one; kNoKey for any
// other name.
TarnKey padKeyByName(const std::string& name) {
  if (name.compare(0, 3, "pad") != 0) return kNoKey;
  size_t at = 3;
  int device = kDeviceAnyJoystick;
  // A pad number must start with 1 to 9 and stops growing once it exceeds Input::kMaxJoysticks, so
  // "pad2_a" gives device 1. "pad0_a" fails the underscore check, and a number over the limit
  // returns kNoKey.
  if (at < name.size() && name[at] >= '1' && name[at] <= '9') {
    int number = 0;
    while (at < name.size() && std::isdigit(static_cast<unsigned char>(name[at])) &&
           number <= Input::kMaxJoysticks)
      number = number * 10 + (name[at++] - '0');
    if (number > Input::kMaxJoysticks) return kNoKey;
    device = number - 1;
  }
  if (at >= name.size() || name[at] != '_') return kNoKey;
  const auto& elements = padElementNames();
  const std::string element = name.substr(at + 1);
  // The first joystick key whose element matches wins; a name with no pad number gives a key for
  // any pad.
  for (int index = 0; index < kNumJoystickKeys; index++)
    if (!elements[index].empty() && elements[index] == element) return TarnKey(index, device);
  return kNoKey;
}

// The key of a name that UI_Key or IsKeyDownFrame knows beside the fixed
// table, the event-only names and the first-character rule; kNoKey otherwise.
TarnKey moreKeyByName(const std::string& name) {
  for (const auto& [script_name, key] : kMoreKeys)
    if (name == script_name) return key;
  return padKeyByName(name);
}

const char* eventKind(KeyEvent::Type type) {
  switch (type) {
    case KeyEvent::Nothing:
      return "nothing";
    case KeyEvent::Release:
      return "release";
    case KeyEvent::Press:
      return "press";
    case KeyEvent::RepeatPress:
      return "press_repeat";
    case KeyEvent::DoublePress:
      return "press_double";
  }
  // Reached only for values outside the enum.
  return "";
}

// Script errors in drawing and key handling: no "Crash" line, but the same end.
void failFromScript() {
  // Under --watch the scripts stop and the program goes on; otherwise the error is logged,
  // meltdown runs and the CHECK ends the program.
  if (FLAGS_watch) return stopScriptsOnError(true);
  LOG("%s", luaErrorText(L, -1).c_str());
  meltdown();
  CHECK(0);
}

void drawTestPattern() {
  // Draws a centred 10 by 4 checkerboard of white and red squares, each a twentieth of the screen
  // width wide: at 800 pixels wide the squares are 40 pixels and span x 200 to 600. The parity
  // test also works for negative i + j, since -1 % 2 is -1, not 0.
  const int size = phys_screenx / 20, cx = phys_screenx / 2, cy = phys_screeny / 2;
  glDisable(GL_TEXTURE_2D);
  glBegin(GL_QUADS);
  for (int i = -5; i <= 4; ++i) {
    for (int j = -2; j <= 1; ++j) {
      if ((i + j) % 2 == 0)
        glColor3f(1, 1, 1);
      else
        glColor3f(1, 0, 0);
      int x1 = cx + size * i, x2 = cx + size * (i + 1);
      int y1 = cy + size * j, y2 = cy + size * (j + 1);
      glVertex2i(x1, y1), glVertex2i(x2, y1), glVertex2i(x2, y2), glVertex2i(x1, y2);
    }
  }
  glEnd();
}

}  // namespace

void fendle_open_script_api(lua_State* L) {
  int top = lua_gettop(L);
  luaopen_opengl(L);
  luaopen_opengl_ext(L);
  // Drops whatever the two GL openers left on the stack, so each later opener starts from the
  // caller's stack.
  lua_settop(L, top);
  fendle_open_lualib(L);
  fendle_bind_script_interface(L);
  fendle_glutil_init(L);
}

TarnKey scriptKeyByName(const std::string& id) {
  CHECK(id.size() > 0);
  for (const auto& [name, key] : kScriptKeys)
    if (id == name) return key;
  const TarnKey more = moreKeyByName(id);
  if (more != kNoKey) return more;
  // A name in no table falls back to its first byte: "x" is the x key, and "delete" is the d key,
  // as the event-only table says. An empty name fails the CHECK.
  return TarnKey(static_cast<unsigned char>(id[0]));
}

std::string scriptNameOfKey(const TarnKey& key) {
  // State-only names are skipped, so left control finds "ctrl_left" in kMoreKeys instead of
  // "ctrl".
  for (const auto& [name, named] : kScriptKeys)
    if (key == named && !isStateOnlyName(name)) return name;
  for (const auto& [name, named] : kEventOnlyKeys)
    if (key == named) return name;
  for (const auto& [name, named] : kMoreKeys)
    if (key == named && !isStateOnlyName(name)) return name;
  if (isCharacterKey(key)) return std::string(1, char(key.index));
  // Pad keys are named without a pad number, so the second pad's A is also "pad_a"; OnKeyEvent
  // passes the pad number as a separate argument.
  if (key.device >= 0 || key.device == kDeviceAnyJoystick) {
    const std::string& element = padElementNames()[key.index];
    if (!element.empty()) return "pad_" + element;
  }
  return "";
}

TarnKey uiKeyByName(const std::string& name) {
  // Stricter than scriptKeyByName: an unknown name gives kNoKey rather than its first byte, and a
  // single character counts only if it is a character key, so "A" gives kNoKey.
  if (isStateOnlyName(name)) return kNoKey;
  for (const auto& [script_name, key] : kScriptKeys)
    if (name == script_name) return key;
  for (const auto& [script_name, key] : kEventOnlyKeys)
    if (name == script_name) return key;
  const TarnKey more = moreKeyByName(name);
  if (more != kNoKey) return more;
  if (name.size() == 1 && isCharacterKey(TarnKey(static_cast<unsigned char>(name[0]))))
    return TarnKey(static_cast<unsigned char>(name[0]));
  return kNoKey;
}

void Layer::Render() const {
  if (!scriptsAreRunning()) return;
  PerfStack scope(0.5, 0, 0);
  // generic_wrap is called with render as its one argument and keeps one result; the drawing flag
  // is cleared before any error is handled.
  pushWrapped(kRender);
  setScriptsAreDrawing(true);
  const int status = callScript(1, 1);
  setScriptsAreDrawing(false);
  if (status) return failFromScript();
  // A true result asks for the test pattern; on success the result is always popped.
  if (lua_isboolean(L, -1) && lua_toboolean(L, -1)) drawTestPattern();
  lua_pop(L, 1);
}

bool KeyList::IsTaken(const TarnKey& key, const KeyEvent& event) {
  // A release of a key in taken_down_ removes that key and counts as taken, whatever `taken` is. A
  // taken press is recorded only once, so repeated presses add no duplicates.
  bool taken = takeScriptKeyTaken() || window()->GetNumFocusLayers() > 1;
  auto down = std::find(taken_down_.begin(), taken_down_.end(), key);
  if (event.GetType() == KeyEvent::Release && down != taken_down_.end()) {
    taken_down_.erase(down);
    return true;
  }
  if (taken && event.IsPress() && down == taken_down_.end()) taken_down_.push_back(key);
  return taken;
}

void KeyList::OnKeyEvent(const KeyEvent& event) {
  if (!scriptsAreRunning()) return;
  TarnKey key = event.GetKeys().empty() ? kNoKey : event.GetKeys()[0];
  bool taken = IsTaken(key, event);
  std::string name = scriptNameOfKey(key);
  char character = input()->GetAsciiValue(key);
  // IsTaken has already run, so press and release tracking stays paired even for keys that UI_Key
  // never hears about.
  if (name.empty() && character == 0) return;
  // UI_Key gets the name or nil, the character or nil, the event kind, the taken flag, and the
  // 1-based pad number or nil; together with the script function, these make callScript's 6
  // arguments.
  pushWrapped(kUiKey);
  if (name.empty())
    lua_pushnil(L);
  else
    lua_pushstring(L, name.c_str());
  if (character == 0)
    lua_pushnil(L);
  else
    lua_pushlstring(L, &character, 1);
  lua_pushstring(L, eventKind(event.GetType()));
  lua_pushboolean(L, taken);
  if (key.device >= 0)
    lua_pushinteger(L, key.device + 1);
  else
    lua_pushnil(L);
  if (callScript(6, 0)) failFromScript();
}

void Perfbar::Render() const {
  // startPerformanceBar runs on every render, whether or not the bar is drawn.
  if (perfbar_enabled) drawPerformanceBar();
  startPerformanceBar();
}

void PerfBarManager::Destroy() {
  // Nulling the pointer makes a second Destroy delete nullptr, which does nothing.
  delete scope_;
  scope_ = nullptr;
}

void set_perfbar(bool on) {
  perfbar_enabled = on;
}
