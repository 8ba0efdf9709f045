// Script bindings of text frames. Scripts own them through DontKillMeBro, so
// a frame that Lua lets go of is deleted only at the end of the frame.
#include <cmath>

#include "Tarn/FancyTextFrame.h"
#include "Tarn/TextFrame.h"
#include "fendle/bind/Bind.h"
#include "fendle/bind/Bindings.h"
#include "fendle/bind/ScriptHolder.h"

namespace {

// The object of the handle that a method was called on, which sits at stack index 1.
template <class T>
T* self(lua_State* L) {
  return bind::Self<T>(L);
}

// One binding serves every integer getter of TarnFrame, picked by the member pointer. For example,
// w_get<TextFrame, &TarnFrame::GetX> pushes GetX() of the calling frame. T must derive from
// TarnFrame for the ->* call to compile.
template <class T, int (TarnFrame::*Get)() const>
int w_get(lua_State* L) {
  lua_pushinteger(L, (self<T>(L)->*Get)());
  return 1;
}

// The six integers are arguments 2 to 7, after self. Since lua_tointeger yields 0 for a value that
// is not a number, a missing argument becomes 0.
template <class T>
int w_SetPosition(lua_State* L) {
  self<T>(L)->SetPosition(lua_tointeger(L, 2), lua_tointeger(L, 3), lua_tointeger(L, 4),
                          lua_tointeger(L, 5), lua_tointeger(L, 6), lua_tointeger(L, 7));
  return 0;
}

template <class T>
int w_UpdateSize(lua_State* L) {
  self<T>(L)->UpdateSize(lua_tointeger(L, 2), lua_tointeger(L, 3));
  return 0;
}

template <class T>
int w_Render(lua_State* L) {
  self<T>(L)->Render();
  return 0;
}

template <class T>
int w_SetText(lua_State* L) {
  self<T>(L)->SetText(bind::String(L, 2));
  return 0;
}

// The string is pushed with its size, so text holding zero bytes comes back whole.
template <class T>
int w_GetText(lua_State* L) {
  const std::string& text = self<T>(L)->GetText();
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

// The frame is built from the string at argument 1 and the shared gGuiTextStyle. class_name is the
// same string the class is registered under in fendle_bind_text_frames, and the handle owns the
// frame through DontKillMeBro.
template <class T>
int w_new(lua_State* L, const char* class_name) {
  T* frame = new T(bind::String(L, 1), gGuiTextStyle);
  bind::PushHolder<DontKillMeBro<T>>(L, class_name, frame);
  return 1;
}

int w_TextFrame_new(lua_State* L) {
  return w_new<TextFrame>(L, "TextFrame_Make");
}
int w_FancyTextFrame_new(lua_State* L) {
  return w_new<FancyTextFrame>(L, "FancyTextFrame_Make");
}

// Sizes are fractions of the window's height. A glyph taller than the window
// shows nothing more, and its glyph sheet costs time and memory as its square.
constexpr double kMaxTextSize = 1;

int w_TextFrame_SetTextSize(lua_State* L) {
  double size = lua_tonumber(L, 2);
  if (!(std::fabs(size) <= kMaxTextSize)) return luaL_error(L, "text size out of range");
  self<TextFrame>(L)->SetTextSize(float(size));
  return 0;
}

// Reached only through an argument of a class scripts cannot make.
int w_TextFrame_SetColor(lua_State* L) {
  self<TextFrame>(L)->SetColor(*bind::Object<Color>(L, 2));
  return 0;
}

// Unlike SetColor, this is a free function that takes the frame as argument 1. The four numbers go
// to Color in argument order, and a value that is not a number counts as 0.
int w_Text_SetColor(lua_State* L) {
  bind::Object<TextFrame>(L, 1)->SetColor(
      Color(float(lua_tonumber(L, 2)), float(lua_tonumber(L, 3)), float(lua_tonumber(L, 4)),
            float(lua_tonumber(L, 5))));
  return 0;
}

// The methods both text frame classes have.
// clang-format off
#define FRAME_METHODS(T)                                                 \
  {"GetX", w_get<T, &TarnFrame::GetX>, "", "int"},                       \
  {"GetY", w_get<T, &TarnFrame::GetY>, "", "int"},                       \
  {"GetClipX1", w_get<T, &TarnFrame::GetClipX1>, "", "int"},             \
  {"GetClipY1", w_get<T, &TarnFrame::GetClipY1>, "", "int"},             \
  {"GetClipX2", w_get<T, &TarnFrame::GetClipX2>, "", "int"},             \
  {"GetClipY2", w_get<T, &TarnFrame::GetClipY2>, "", "int"},             \
  {"GetHeight", w_get<T, &TarnFrame::GetHeight>, "", "int"},             \
  {"SetPosition", w_SetPosition<T>, "int, int, int, int, int, int"},     \
  {"UpdateSize", w_UpdateSize<T>, "int, int"},                           \
  {"Render", w_Render<T>},                                               \
  {"SetText", w_SetText<T>, "string"},                                   \
  {"GetText", w_GetText<T>, "", "string"}
// clang-format on

const bind::Entry kTextFrameConstructors[] = {{"TextFrame_Make", w_TextFrame_new, "string"},
                                              {nullptr, nullptr}};
// Only TextFrame adds GetWidth, SetTextSize and SetColor to the shared methods. Each table ends
// with a null entry.
const bind::Entry kTextFrameMethods[] = {
    FRAME_METHODS(TextFrame),
    {"GetWidth", w_get<TextFrame, &TarnFrame::GetWidth>, "", "int"},
    {"SetTextSize", w_TextFrame_SetTextSize, "number"},
    {"SetColor", w_TextFrame_SetColor, "Color"},
    {nullptr, nullptr}};

const bind::Entry kFancyConstructors[] = {{"FancyTextFrame_Make", w_FancyTextFrame_new, "string"},
                                          {nullptr, nullptr}};
// FancyTextFrame gets the shared methods and nothing more.
const bind::Entry kFancyMethods[] = {FRAME_METHODS(FancyTextFrame), {nullptr, nullptr}};

// The argument type of the first parameter is the registered class name TextFrame_Make.
const bind::Entry kFunctions[] = {
    {"Text_SetColor", w_Text_SetColor, "TextFrame_Make, number, number, number, number"},
    {nullptr, nullptr}};

}  // namespace

// Each class is registered under the name its constructor pushes handles with, and then the free
// functions are registered.
void fendle_bind_text_frames(lua_State* L) {
  bind::RegisterClass(L, {"TextFrame_Make", kTextFrameConstructors, kTextFrameMethods});
  bind::RegisterClass(L, {"FancyTextFrame_Make", kFancyConstructors, kFancyMethods});
  bind::RegisterFunctions(L, kFunctions);
}
