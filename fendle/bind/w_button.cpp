// Script bindings of buttons: a text button that the mouse, Enter while it
// has the focus, or one of its hot keys presses.
#include "Tarn/ButtonFrame.h"
#include "Tarn/GuiTextStyle.h"
#include "Tarn/TextFrame.h"
#include "fendle/bind/Bindings.h"
#include "fendle/bind/w_widget.h"
#include "fendle/core_script.h"

namespace {

using namespace widget_binding;

// Takes the handle's frame to be the ButtonWidget that w_Button_new made; the static_cast does no
// check, so it serves only the methods of this class.
ButtonFrame* button(lua_State* L) {
  return static_cast<ButtonWidget*>(self(L)->GetFrame())->GetButton();
}

// The button's text is the TextFrame held as the content of the button's dummy frame, so SetText
// and GetText both go through this one frame.
TextFrame* label(lua_State* L) {
  return static_cast<TextFrame*>(button(L)->GetDummyFrame()->GetContent());
}

int w_Button_new(lua_State* L) {
  // The one string argument becomes the button's text, and the same frame is given as both of the
  // handle's frames.
  auto* frame = new ScriptFocus<ButtonWidget>(true, bind::String(L, 1), gGuiTextStyle, gButtonView);
  push(L, "Button_Make", new ScriptWidget(frame, frame));
  return 1;
}

int w_WasPressed(lua_State* L) {
  // Gives the press of the current frame, not the held state, which IsDown reports; a script that
  // asks only now and then can miss a press.
  lua_pushboolean(L, button(L)->WasConfirmedThisFrame());
  return 1;
}

int w_IsDown(lua_State* L) {
  lua_pushboolean(L, button(L)->IsDown());
  return 1;
}

int w_SetText(lua_State* L) {
  label(L)->SetText(bind::String(L, 2));
  return 0;
}

int w_GetText(lua_State* L) {
  const std::string& text = label(L)->GetText();
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

int w_AddHotKey(lua_State* L) {
  // Names are looked up with uiKeyByName, the same lookup as the script function IsKeyName, so a
  // script can test a name before adding it. A name that matches no key raises an error that
  // quotes the string.
  TarnKey key = uiKeyByName(bind::String(L, 2));
  if (key == kNoKey) return luaL_error(L, "no key is named '%s'", lua_tostring(L, 2));
  button(L)->AddHotKey(key);
  return 0;
}

// In each entry the third field lists the argument types and the fourth the result types; the
// constructor takes only the text.
const bind::Entry kConstructors[] = {{"Button_Make", w_Button_new, "string"}, {nullptr, nullptr}};
// WIDGET_METHODS comes first, so a button also answers every method the other widgets share.
const bind::Entry kMethods[] = {WIDGET_METHODS,
                                {"WasPressed", w_WasPressed, "", "bool"},
                                {"IsDown", w_IsDown, "", "bool"},
                                {"SetText", w_SetText, "string"},
                                {"GetText", w_GetText, "", "string"},
                                {"AddHotKey", w_AddHotKey, "string"},
                                {nullptr, nullptr}};

}  // namespace

void fendle_bind_buttons(lua_State* L) {
  bind::RegisterClass(L, {"Button_Make", kConstructors, kMethods});
}
