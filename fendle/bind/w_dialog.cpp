// Script bindings of message dialogs. The handle owns the dialog: dropping it
// closes the dialog. The host finds a dialog's handle again, for UI_Dialog,
// in a table of the registry whose values are weak, so that the table does
// not keep handles alive.
#include <cstring>

#include "fendle/bind/Bindings.h"
#include "fendle/bind/ScriptDialog.h"
#include "fendle/bind/w_widget.h"

namespace {

const char kHandlesKey[] = "script.dialogs";

ScriptDialog* dialog(lua_State* L) {
  return bind::Self<ScriptDialog>(L);
}

// The table of handles by dialog, on top of the stack.
void pushHandles(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, kHandlesKey);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua_pushliteral(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -1);
  lua_setfield(L, LUA_REGISTRYINDEX, kHandlesKey);
}

bool buttonsArg(lua_State* L, int index, ScriptDialog::Buttons* buttons) {
  const char* name = lua_tostring(L, index);
  static const struct {
    const char* name;
    ScriptDialog::Buttons buttons;
  } kSets[] = {{"okay", {false, false, true, false}},
               {"okay,cancel", {false, false, true, true}},
               {"yes,no", {true, true, false, false}},
               {"yes,no,cancel", {true, true, false, true}}};
  for (const auto& set : kSets) {
    if (std::strcmp(name, set.name) == 0 && std::strlen(name) == lua_objlen(L, index)) {
      *buttons = set.buttons;
      return true;
    }
  }
  return false;
}

// Opens the dialog with the arguments below `top`, the constructor's last one.
void open(lua_State* L, int top, ScriptDialog* made, ScriptDialog::Buttons buttons) {
  const bool has_prompt = top >= 4 && !lua_isnil(L, 4);
  const std::string label = has_prompt ? bind::String(L, 4) : std::string();
  made->Open(bind::String(L, 1), bind::String(L, 2), buttons, has_prompt ? &label : nullptr,
             top >= 5 ? bind::String(L, 5) : std::string());
}

// The handle is made before the dialog opens, so that nothing fails after.
int w_Dialog_new(lua_State* L) {
  const int top = lua_gettop(L);
  ScriptDialog::Buttons buttons;
  if (!buttonsArg(L, 3, &buttons))
    return luaL_error(L,
                      "buttons must be \"okay\", \"okay,cancel\", \"yes,no\" or \"yes,no,cancel\"");
  pushHandles(L);
  auto* made = new ScriptDialog();
  widget_binding::push(L, "Dialog_Open", made);
  lua_pushlightuserdata(L, made);
  lua_pushvalue(L, -2);
  lua_rawset(L, -4);
  lua_remove(L, -2);
  open(L, top, made, buttons);
  return 1;
}

int w_GetAnswer(lua_State* L) {
  const char* answer = dialog(L)->GetAnswer();
  if (answer != nullptr) {
    lua_pushstring(L, answer);
  } else {
    lua_pushnil(L);
  }
  return 1;
}

int w_GetText(lua_State* L) {
  if (!dialog(L)->HasPrompt()) {
    lua_pushnil(L);
    return 1;
  }
  const std::string& text = dialog(L)->GetText();
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

int w_IsOpen(lua_State* L) {
  lua_pushboolean(L, dialog(L)->IsOpen());
  return 1;
}

int w_Close(lua_State* L) {
  dialog(L)->Close();
  return 0;
}

const bind::Entry kConstructors[] = {
    {"Dialog_Open", w_Dialog_new, "string, string, string, string?, string?"}, {nullptr, nullptr}};
const bind::Entry kMethods[] = {{"GetAnswer", w_GetAnswer, "", "string"},
                                {"GetText", w_GetText, "", "string"},
                                {"IsOpen", w_IsOpen, "", "bool"},
                                {"Close", w_Close},
                                {nullptr, nullptr}};

}  // namespace

bool pushDialogHandle(lua_State* L, ScriptDialog* dialog) {
  pushHandles(L);
  lua_pushlightuserdata(L, dialog);
  lua_rawget(L, -2);
  lua_remove(L, -2);
  if (bind::IsObject(L, -1, "Dialog_Open")) return true;
  lua_pop(L, 1);
  return false;
}

void fendle_bind_dialogs(lua_State* L) {
  bind::RegisterClass(L, {"Dialog_Open", kConstructors, kMethods});
}
