// The script bindings that every widget class shares, and their registration.
#include "fendle/bind/w_widget.h"

#include <algorithm>
#include <cmath>

#include "fendle/bind/Bindings.h"

namespace widget_binding {
namespace {

// Optional placement arguments are centred.
float placementArg(lua_State* L, int index, const char* name) {
  // An absent or nil argument gives 0.5, and any other value must pass fractionArg.
  return lua_isnoneornil(L, index) ? 0.5f : fractionArg(L, index, name);
}

// This returns 1, the result count a binding hands back to Lua, so getters can end with it.
int pushInt(lua_State* L, int value) {
  lua_pushinteger(L, value);
  return 1;
}

}  // namespace

// luaL_error does not return, so the widget is returned only when it is not contained.
ScriptWidget* freeWidgetArg(lua_State* L, int index) {
  auto* widget = bind::Object<ScriptWidget>(L, index);
  if (widget->IsContained()) luaL_error(L, "argument %d is inside a container already", index);
  return widget;
}

// The negated test rejects NaN as well as values outside lo to hi, and both bounds are inclusive.
double numberArg(lua_State* L, int index, double lo, double hi, const char* name) {
  double value = lua_tonumber(L, index);
  if (!(value >= lo && value <= hi)) luaL_error(L, "%s is out of range", name);
  return value;
}

// A value that passes is truncated toward zero, so 2.7 gives 2 and -2.7 gives -2.
int intArg(lua_State* L, int index, int lo, int hi, const char* name) {
  double value = lua_tonumber(L, index);
  if (!(value >= lo && value <= hi)) luaL_error(L, "%s must be from %d to %d", name, lo, hi);
  return int(value);
}

float fractionArg(lua_State* L, int index, const char* name) {
  double value = lua_tonumber(L, index);
  if (!(value >= 0 && value <= 1)) luaL_error(L, "%s must be a fraction from 0 to 1", name);
  return float(value);
}

// Only NaN is an error here. Infinities and other values outside the range are clamped, so with lo
// 0 and hi 10, 1e300 gives 10, 3.9 gives 3 and -5 gives 0.
int clampedIntArg(lua_State* L, int index, int lo, int hi, const char* name) {
  double value = lua_tonumber(L, index);
  if (std::isnan(value)) luaL_error(L, "%s is not a number", name);
  return int(std::clamp<double>(value, lo, hi));
}

// All four arguments are checked before the container test, so a bad argument is reported even for
// a contained widget.
int w_Place(lua_State* L) {
  float rel_x = placementArg(L, 2, "rel_x"), rel_y = placementArg(L, 3, "rel_y");
  float horz = placementArg(L, 4, "horz_justify"), vert = placementArg(L, 5, "vert_justify");
  if (self(L)->IsContained()) return luaL_error(L, "a widget inside a container goes with it");
  self(L)->Place(rel_x, rel_y, horz, vert);
  return 0;
}

// The depth is checked against kMaxInteger before the container test, in the same order as
// w_Place.
int w_SetDepth(lua_State* L) {
  int depth = intArg(L, 2, -kMaxInteger, kMaxInteger, "depth");
  if (self(L)->IsContained()) return luaL_error(L, "a widget inside a container goes with it");
  self(L)->SetDepth(depth);
  return 0;
}

int w_Show(lua_State* L) {
  self(L)->Show();
  return 0;
}

int w_Hide(lua_State* L) {
  self(L)->Hide();
  return 0;
}

int w_Focus(lua_State* L) {
  lua_pushboolean(L, self(L)->Focus());
  return 1;
}

int w_IsInFocus(lua_State* L) {
  lua_pushboolean(L, self(L)->IsInFocus());
  return 1;
}

// The four geometry getters read the widget's frame, not the widget itself.
int w_GetX(lua_State* L) {
  return pushInt(L, self(L)->GetFrame()->GetX());
}
int w_GetY(lua_State* L) {
  return pushInt(L, self(L)->GetFrame()->GetY());
}
int w_GetWidth(lua_State* L) {
  return pushInt(L, self(L)->GetFrame()->GetWidth());
}
int w_GetHeight(lua_State* L) {
  return pushInt(L, self(L)->GetFrame()->GetHeight());
}

}  // namespace widget_binding

// Each widget class is registered first. Then the family "widget" groups the nine class names, and
// that is the argument type freeWidgetArg reads.
void fendle_bind_widgets(lua_State* L) {
  fendle_bind_buttons(L);
  fendle_bind_sliders(L);
  fendle_bind_prompts(L);
  fendle_bind_menus(L);
  fendle_bind_layout(L);
  fendle_bind_dialogs(L);
  bind::RegisterFamily(L, "widget",
                       {"Button_Make", "Slider_Make", "StringPrompt_Make", "IntegerPrompt_Make",
                        "Menu_Make", "Scroll_Make", "Window_Make", "Column_Make", "Row_Make"});
}
