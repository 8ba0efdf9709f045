// Script bindings of the host: screen, mouse, keys, folders, the performance
// bar and the exit request.
#include <GL/glu.h>

#include <algorithm>
#include <cstring>

#include "Tarn/Input.h"
#include "Tarn/Os.h"
#include "Tarn/System.h"
#include "Tarn/TarnWindow.h"
#include "fendle/bind/Bind.h"
#include "fendle/bind/Bindings.h"
#include "fendle/bind/ScriptHolder.h"
#include "fendle/core_lualib.h"
#include "fendle/core_script.h"
#include "fendle/game_folder.h"
#include "fendle/os.h"

namespace {

int w_gluPerspective(lua_State* L) {
  // Each argument goes through lua_tonumber, so anything that is not a number becomes 0.
  gluPerspective(lua_tonumber(L, 1), lua_tonumber(L, 2), lua_tonumber(L, 3), lua_tonumber(L, 4));
  return 0;
}

int w_WindowInFocus(lua_State* L) {
  lua_pushboolean(L, window()->IsInFocus());
  return 1;
}

int w_GetScreenX(lua_State* L) {
  lua_pushinteger(L, phys_screenx);
  return 1;
}

int w_GetScreenY(lua_State* L) {
  lua_pushinteger(L, phys_screeny);
  return 1;
}

int w_Perfbar_Set(lua_State* L) {
  // Only nil and false turn the bar off; any other value turns it on.
  set_perfbar(lua_toboolean(L, 1));
  return 0;
}

int w_MakeConfigDirectory(lua_State* L) {
  makeConfigDirectory();
  return 0;
}

// The string lives in Lua's memory while it is pushed, which may raise.
int pushKept(lua_State* L, std::string (*get)()) {
  // The string comes from bind::Keep, so it is not a local of this frame when lua_pushlstring
  // raises.
  const std::string& text = bind::Keep(L, get);
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

int w_GetConfigDirectory(lua_State* L) {
  return pushKept(L, getConfigDirectory);
}

int w_GetDesktopDirectory(lua_State* L) {
  return pushKept(L, getDesktopDirectory);
}

int w_GetStartDirectory(lua_State* L) {
  return pushKept(L, getStartDirectory);
}

int w_GetMidName(lua_State* L) {
  lua_pushstring(L, game_midname);
  return 1;
}

int w_ShowMouseCursor(lua_State* L) {
  input()->ShowMouseCursor(lua_toboolean(L, 1));
  return 0;
}

int w_GetMouseX(lua_State* L) {
  lua_pushinteger(L, input()->GetMouseX());
  return 1;
}

int w_GetMouseY(lua_State* L) {
  lua_pushinteger(L, input()->GetMouseY());
  return 1;
}

int w_TriggerExit(lua_State* L) {
  // Only sets the flag; the exit happens wherever the host reads it.
  exiting = true;
  return 0;
}

// The named key's flag this frame; names that start outside ASCII name no key.
int pushKeyFlag(lua_State* L, bool (Input::*flag)(const TarnKey&) const) {
  std::string id = bind::String(L, 1);
  // An empty name still goes to the lookup; a first byte above 127, such as that of "é", gives
  // false without any lookup.
  bool ascii = id.empty() || static_cast<unsigned char>(id[0]) <= 127;
  lua_pushboolean(L, ascii && (input()->*flag)(scriptKeyByName(id)));
  return 1;
}

int w_IsKeyDownFrame(lua_State* L) {
  // Uses scriptKeyByName, whereas IsKeyName and the hot keys of buttons use uiKeyByName.
  return pushKeyFlag(L, &Input::IsKeyDownFrame);
}

int w_WasKeyPressed_Frame(lua_State* L) {
  // Uses the no-repeat press of this frame, unlike IsKeyDownFrame, which gives the held state.
  return pushKeyFlag(L, &Input::IsKeyPressedNoRepeatFrame);
}

int w_IsKeyName(lua_State* L) {
  // True exactly when AddHotKey or AddKey would accept the same name.
  lua_pushboolean(L, uiKeyByName(bind::String(L, 1)) != kNoKey);
  return 1;
}

// Pads: the pad number of a script is its joystick slot plus one.

const char* const kPadAxisNames[kNumPadAxes] = {"left_x",  "left_y",       "right_x",
                                                "right_y", "left_trigger", "right_trigger"};

// The slot of the pad number at `index`, or -1 for a number that no pad can
// have; numbers below 1 raise.
int padSlotArg(lua_State* L, int index) {
  const lua_Number pad = lua_tonumber(L, index);
  // The negated test also refuses NaN, and a non-number reads as 0, so both raise like 0.
  if (!(pad >= 1)) luaL_argerror(L, index, "pad numbers start at 1");
  // Fractions are cut: pad 2.7 gives slot 1; pads past the last slot give -1 instead of an error.
  return pad < Input::kMaxJoysticks + 1 ? static_cast<int>(pad) - 1 : -1;
}

int padAxisArg(lua_State* L, int index) {
  size_t length = 0;
  const char* name = lua_tolstring(L, index, &length);
  // Names must match whole and exactly, so "left" and "left_x2" both fall through to the error.
  for (int axis = 0; axis < kNumPadAxes; axis++)
    if (length == std::strlen(kPadAxisNames[axis]) &&
        std::memcmp(name, kPadAxisNames[axis], length) == 0)
      return axis;
  return luaL_argerror(L, index,
                       lua_pushfstring(L,
                                       "unknown pad axis \"%s\" (left_x, left_y, right_x, right_y, "
                                       "left_trigger or right_trigger)",
                                       name));
}

int w_GetPadCount(lua_State* L) {
  // Only trailing empty slots are dropped: with slots 0 and 2 connected and 1 empty, the count is
  // 3.
  int count = std::min(Os::GetNumJoystickSlots(), Input::kMaxJoysticks);
  while (count > 0 && !Os::IsJoystickConnected(count - 1)) count--;
  lua_pushinteger(L, count);
  return 1;
}

int w_IsPadConnected(lua_State* L) {
  const int slot = padSlotArg(L, 1);
  // A pad number past the slots gives false rather than an error.
  lua_pushboolean(L, slot >= 0 && Os::IsJoystickConnected(slot));
  return 1;
}

int w_GetPadName(lua_State* L) {
  const int slot = padSlotArg(L, 1);
  // An unknown or unplugged pad gives nil, so the name is fetched only for a connected slot.
  if (slot < 0 || !Os::IsJoystickConnected(slot)) {
    lua_pushnil(L);
    return 1;
  }
  const std::string& name = bind::Keep(L, [slot] { return Os::GetJoystickName(slot); });
  lua_pushlstring(L, name.data(), name.size());
  return 1;
}

int w_GetPadAxis(lua_State* L) {
  const int slot = padSlotArg(L, 1);
  const int axis = padAxisArg(L, 2);
  // Both arguments are checked before the read; a pad past the slots reads 0.
  lua_pushnumber(L, slot < 0 ? 0 : input()->GetJoystickAxis(slot, axis));
  return 1;
}

int w_GetPadAxis_anyPad(lua_State* L) {
  // kDeviceAnyJoystick asks for the axis on any pad, not on one slot.
  lua_pushnumber(L, input()->GetJoystickAxis(kDeviceAnyJoystick, padAxisArg(L, 1)));
  return 1;
}

// Two entries share the name GetPadAxis, one with a pad number and one without.
const bind::Entry kFunctions[] = {
    {"gluPerspective", w_gluPerspective, "number, number, number, number"},
    {"WindowInFocus", w_WindowInFocus, "", "bool"},
    {"GetScreenY", w_GetScreenY, "", "int"},
    {"GetScreenX", w_GetScreenX, "", "int"},
    {"debugstack_annotated", w_debugstack_annotated, "", "string"},
    {"get_stack_entry", w_get_stack_entry, "int", "string"},
    {"Perfbar_Set", w_Perfbar_Set, "bool"},
    {"MakeConfigDirectory", w_MakeConfigDirectory},
    {"GetConfigDirectory", w_GetConfigDirectory, "", "string"},
    {"GetDesktopDirectory", w_GetDesktopDirectory, "", "string"},
    {"GetStartDirectory", w_GetStartDirectory, "", "string"},
    {"GetMidName", w_GetMidName, "", "string"},
    {"ShowMouseCursor", w_ShowMouseCursor, "bool"},
    {"GetMouseY", w_GetMouseY, "", "int"},
    {"GetMouseX", w_GetMouseX, "", "int"},
    {"TriggerExit", w_TriggerExit},
    {"WasKeyPressed_Frame", w_WasKeyPressed_Frame, "string", "bool"},
    {"IsKeyDownFrame", w_IsKeyDownFrame, "string", "bool"},
    {"IsKeyName", w_IsKeyName, "string", "bool"},
    {"GetPadCount", w_GetPadCount, "", "int"},
    {"IsPadConnected", w_IsPadConnected, "int", "bool"},
    {"GetPadName", w_GetPadName, "int", "string"},
    {"GetPadAxis", w_GetPadAxis, "int, string", "number"},
    {"GetPadAxis", w_GetPadAxis_anyPad, "string", "number"},
    {nullptr, nullptr}};

int w_Perfbar_Init_new(lua_State* L) {
  // The three numbers are cut to float with no check; lua_tonumber makes any non-number 0.
  auto* manager = new PerfBarManager(float(lua_tonumber(L, 1)), float(lua_tonumber(L, 2)),
                                     float(lua_tonumber(L, 3)));
  // The handle holds the manager through bind::PushHolder with DontKillMeBro<PerfBarManager>.
  bind::PushHolder<DontKillMeBro<PerfBarManager>>(L, "Perfbar_Init", manager);
  return 1;
}

int w_Perfbar_Init_Destroy(lua_State* L) {
  // The bar is taken down only when a script calls Destroy on its handle.
  bind::Self<PerfBarManager>(L)->Destroy();
  return 0;
}

const bind::Entry kPerfbarConstructors[] = {
    {"Perfbar_Init", w_Perfbar_Init_new, "number, number, number"}, {nullptr, nullptr}};
const bind::Entry kPerfbarMethods[] = {{"Destroy", w_Perfbar_Init_Destroy}, {nullptr, nullptr}};

}  // namespace

void fendle_bind_script_interface(lua_State* L) {
  // The host's own functions and the Perfbar_Init class are registered first, then each binding
  // group in turn.
  bind::RegisterFunctions(L, kFunctions);
  bind::RegisterClass(L, {"Perfbar_Init", kPerfbarConstructors, kPerfbarMethods});
  fendle_bind_text_frames(L);
  fendle_bind_textures(L);
  fendle_bind_sounds(L);
  fendle_bind_key_value_files(L);
  fendle_bind_widgets(L);
}
