// What the script bindings of widgets share: the methods every widget class
// has, the checked reading of sizes and numbers, and the making of handles.
#pragma once

#include <lua.hpp>

#include "fendle/bind/Bind.h"
#include "fendle/bind/ScriptHolder.h"
#include "fendle/bind/ScriptWidget.h"

namespace widget_binding {

// Pushes a new handle of class_name that owns the object through DontKillMeBro.
template <class T>
void push(lua_State* L, const char* class_name, T* object) {
  bind::PushHolder<DontKillMeBro<T>>(L, class_name, object);
}
// A widget's handle holds the widget's record, whatever its kind.
inline void push(lua_State* L, const char* class_name, ScriptWidget* widget) {
  push<ScriptWidget>(L, class_name, widget);
}

template <class T = ScriptWidget>
T* self(lua_State* L) {
  return static_cast<T*>(bind::Self<ScriptWidget>(L));
}

// The widget at index (an argument of the type "widget"), which must not be
// inside a container already.
ScriptWidget* freeWidgetArg(lua_State* L, int index);

// Checked arguments: a number argument from lo to hi, or a Lua error naming it.
double numberArg(lua_State* L, int index, double lo, double hi, const char* name);
int intArg(lua_State* L, int index, int lo, int hi, const char* name);
// A fraction of the screen, 0 to 1.
float fractionArg(lua_State* L, int index, const char* name);
// Any finite number, brought within lo .. hi.
int clampedIntArg(lua_State* L, int index, int lo, int hi, const char* name);

// Integers that widgets take, and the longest text a prompt may hold.
constexpr int kMaxInteger = 1000000000;
constexpr int kMaxTextLength = 4096;

// The methods of every widget class, self included.
int w_Place(lua_State* L);
int w_SetDepth(lua_State* L);
int w_Show(lua_State* L);
int w_Hide(lua_State* L);
int w_Focus(lua_State* L);
int w_IsInFocus(lua_State* L);
int w_GetX(lua_State* L);
int w_GetY(lua_State* L);
int w_GetWidth(lua_State* L);
int w_GetHeight(lua_State* L);

}  // namespace widget_binding

// clang-format off
#define WIDGET_METHODS                                                          \
  {"Place", widget_binding::w_Place, "number?, number?, number?, number?"},     \
  {"SetDepth", widget_binding::w_SetDepth, "int"},                              \
  {"Show", widget_binding::w_Show},                                             \
  {"Hide", widget_binding::w_Hide},                                             \
  {"Focus", widget_binding::w_Focus, "", "bool"},                               \
  {"IsInFocus", widget_binding::w_IsInFocus, "", "bool"},                       \
  {"GetX", widget_binding::w_GetX, "", "int"},                                  \
  {"GetY", widget_binding::w_GetY, "", "int"},                                  \
  {"GetWidth", widget_binding::w_GetWidth, "", "int"},                          \
  {"GetHeight", widget_binding::w_GetHeight, "", "int"}
// clang-format on
