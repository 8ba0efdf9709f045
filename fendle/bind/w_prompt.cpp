// Script bindings of the one-line text prompts, for strings and for integers.
#include <algorithm>

#include "Tarn/SizeFrames.h"
#include "Tarn/TextPromptFrame.h"
#include "fendle/bind/Bindings.h"
#include "fendle/bind/w_widget.h"

namespace {

using namespace widget_binding;

StringPromptFrame* stringPrompt(lua_State* L) {
  // Takes the frame to be a StringPromptWidget; only the string class's method table uses it.
  return static_cast<StringPromptWidget*>(self(L)->GetFrame())->GetPromptFrame();
}

IntegerPromptFrame* integerPrompt(lua_State* L) {
  // Takes the frame to be an IntegerPromptWidget; only the integer class's method table uses it.
  return static_cast<IntegerPromptWidget*>(self(L)->GetFrame())->GetPromptFrame();
}

// The text a script gives, cut to what the prompt may hold.
std::string cut(lua_State* L, int index, int max_length) {
  size_t length = 0;
  const char* text = lua_tolstring(L, index, &length);
  // The length counts bytes: with max_length 3, "abcdef" becomes "abc".
  return std::string(text, std::min(length, size_t(max_length)));
}

int w_StringPrompt_new(lua_State* L) {
  // max_length must lie in 0..kMaxTextLength, and the starting text is cut to it before the prompt
  // is made.
  int max_length = intArg(L, 2, 0, kMaxTextLength, "max_length");
  float width = fractionArg(L, 3, "width");
  auto* frame = new ScriptFocus<StringPromptWidget>(false, cut(L, 1, max_length), max_length, width,
                                                    gTextPromptView, gInputBoxView);
  push(L, "StringPrompt_Make", new ScriptWidget(frame, frame));
  return 1;
}

int w_GetText(lua_State* L) {
  const std::string& text = stringPrompt(L)->GetText();
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

int w_SetText(lua_State* L) {
  // The whole string goes to Set; the cut to max_length is made only by the constructor.
  stringPrompt(L)->Set(bind::String(L, 2));
  return 0;
}

// Typing can leave an integer prompt below a positive minimum or above a
// negative maximum; what scripts read is always within them.
int readValue(const IntegerPromptFrame* prompt) {
  // For example, with min 10 and max 20, a typed 3 is read as 10.
  return std::clamp(prompt->GetValue(), prompt->GetMin(), prompt->GetMax());
}

int w_IntegerPrompt_new(lua_State* L) {
  int min = intArg(L, 2, -kMaxInteger, kMaxInteger, "min");
  int max = intArg(L, 3, -kMaxInteger, kMaxInteger, "max");
  // min and max are checked against each other before the starting value is read between them.
  if (min > max) return luaL_error(L, "min is greater than max");
  int value = clampedIntArg(L, 1, min, max, "value");
  float width = fractionArg(L, 4, "width");
  auto* frame = new ScriptFocus<IntegerPromptWidget>(false, value, min, max, width, gTextPromptView,
                                                     gInputBoxView);
  push(L, "IntegerPrompt_Make", new ScriptWidget(frame, frame));
  return 1;
}

int w_GetValue(lua_State* L) {
  lua_pushinteger(L, readValue(integerPrompt(L)));
  return 1;
}

int w_SetValue(lua_State* L) {
  IntegerPromptFrame* prompt = integerPrompt(L);
  // The new value is read against the prompt's own current min and max.
  prompt->Set(clampedIntArg(L, 2, prompt->GetMin(), prompt->GetMax(), "value"));
  return 0;
}

const bind::Entry kStringConstructors[] = {
    {"StringPrompt_Make", w_StringPrompt_new, "string, int, number"}, {nullptr, nullptr}};
const bind::Entry kStringMethods[] = {WIDGET_METHODS,
                                      {"GetText", w_GetText, "", "string"},
                                      {"SetText", w_SetText, "string"},
                                      {nullptr, nullptr}};

const bind::Entry kIntegerConstructors[] = {
    {"IntegerPrompt_Make", w_IntegerPrompt_new, "int, int, int, number"}, {nullptr, nullptr}};
const bind::Entry kIntegerMethods[] = {WIDGET_METHODS,
                                       {"GetValue", w_GetValue, "", "int"},
                                       {"SetValue", w_SetValue, "int"},
                                       {nullptr, nullptr}};

}  // namespace

void fendle_bind_prompts(lua_State* L) {
  bind::RegisterClass(L, {"StringPrompt_Make", kStringConstructors, kStringMethods});
  bind::RegisterClass(L, {"IntegerPrompt_Make", kIntegerConstructors, kIntegerMethods});
}
