#include "fendle/core_script.h"

#include <GL/gl.h>
#include <lua.hpp>

#include <utility>

#include "Tarn/System.h"
#include "fendle/LuaGL_common.h"
#include "fendle/LuaGL_ext.h"
#include "fendle/core_glutil.h"
#include "fendle/core_lualib.h"
#include "fendle/core_texture.h"
#include "fendle/debug.h"

namespace {

// Script key names, in the order IsKeyDownFrame tries them. The shift and
// control names are read by IsKeyDownFrame only; UI_Key names the rest.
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
const std::pair<const char*, TarnKey> kEventOnlyKeys[] = {
    {"delete", kKeyDelete},
    {"f2", kKeyF2},
};

bool isModifierName(const std::string& name) {
  return name.rfind("shift", 0) == 0 || name == "ctrl";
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
  return "";
}

// Script errors in drawing and key handling: no "Crash" line, but the same end.
void failFromScript() {
  LOG("%s", luaErrorText(L, -1).c_str());
  meltdown();
  CHECK(0);
}

void drawTestPattern() {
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
  lua_settop(L, top);
  fendle_open_lualib(L);
  fendle_bind_script_interface(L);
  fendle_glutil_init(L);
}

TarnKey scriptKeyByName(const std::string& id) {
  CHECK(id.size() > 0);
  for (const auto& [name, key] : kScriptKeys)
    if (id == name) return key;
  return TarnKey(static_cast<unsigned char>(id[0]));
}

std::string scriptNameOfKey(const TarnKey& key) {
  for (const auto& [name, named] : kScriptKeys)
    if (key == named && !isModifierName(name)) return name;
  for (const auto& [name, named] : kEventOnlyKeys)
    if (key == named) return name;
  if (key.IsKeyboardKey()) {
    int c = key.index;
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '`')
      return std::string(1, char(c));
  }
  return "";
}

void Layer::Render() const {
  PerfStack scope(0.5, 0, 0);
  pushWrapped(kRender);
  setScriptsAreDrawing(true);
  const int status = lua_pcall(L, 1, 1, 0);
  setScriptsAreDrawing(false);
  if (status) failFromScript();
  if (lua_isboolean(L, -1) && lua_toboolean(L, -1)) drawTestPattern();
  lua_pop(L, 1);
}

void KeyList::OnKeyEvent(const KeyEvent& event) {
  TarnKey key = event.GetKeys().empty() ? kNoKey : event.GetKeys()[0];
  std::string name = scriptNameOfKey(key);
  char character = input()->GetAsciiValue(key);
  if (name.empty() && character == 0) return;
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
  if (lua_pcall(L, 4, 0, 0)) failFromScript();
}

void Perfbar::Render() const {
  if (perfbar_enabled) drawPerformanceBar();
  startPerformanceBar();
}

void PerfBarManager::Destroy() {
  delete scope_;
  scope_ = nullptr;
}

void set_perfbar(bool on) {
  perfbar_enabled = on;
}
