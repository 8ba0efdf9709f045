#include "fendle/core_script.h"

#include <GL/gl.h>
#include <lua.hpp>

#include <algorithm>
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
  if (FLAGS_watch) return stopScriptsOnError(true);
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

TarnKey uiKeyByName(const std::string& name) {
  for (const auto& [script_name, key] : kScriptKeys)
    if (name == script_name && !isModifierName(name)) return key;
  for (const auto& [script_name, key] : kEventOnlyKeys)
    if (name == script_name) return key;
  if (name.size() == 1 && !scriptNameOfKey(TarnKey(static_cast<unsigned char>(name[0]))).empty())
    return TarnKey(static_cast<unsigned char>(name[0]));
  return kNoKey;
}

void Layer::Render() const {
  if (!scriptsAreRunning()) return;
  PerfStack scope(0.5, 0, 0);
  pushWrapped(kRender);
  setScriptsAreDrawing(true);
  const int status = callScript(1, 1);
  setScriptsAreDrawing(false);
  if (status) return failFromScript();
  if (lua_isboolean(L, -1) && lua_toboolean(L, -1)) drawTestPattern();
  lua_pop(L, 1);
}

bool KeyList::IsTaken(const TarnKey& key, const KeyEvent& event) {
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
  lua_pushboolean(L, taken);
  if (callScript(5, 0)) failFromScript();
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
