// 10,000 coloured quads per frame through the gl table from Lua, against the
// same immediate-mode drawing issued from C, in one window and context. Each
// frame ends with glFinish so that the drawing itself is counted.
#include <GL/glew.h>

#include <lua.hpp>

#include <algorithm>
#include <cstdio>

#include "Tarn/Os.h"
#include "Tarn/System.h"
#include "Tarn/TarnWindow.h"
#include "Timing.h"
#include "fendle/LuaGL_common.h"

namespace {

constexpr int kQuads = 10000;
constexpr int kFrames = 60;

const char kLuaFrame[] = R"(
local Begin, End, Color, Vertex = gl.Begin, gl.End, gl.Color, gl.Vertex
return function()
  Begin("QUADS")
  for i = 0, 9999 do
    local x, y = (i % 100) * 10, math.floor(i / 100) * 7
    Color((i % 7) / 7, (i % 5) / 5, (i % 3) / 3)
    Vertex(x, y) Vertex(x + 9, y) Vertex(x + 9, y + 6) Vertex(x, y + 6)
  end
  End()
end
)";

void drawFromC() {
  glBegin(GL_QUADS);
  for (int i = 0; i < kQuads; ++i) {
    double x = (i % 100) * 10, y = (i / 100) * 7;
    glColor3d((i % 7) / 7.0, (i % 5) / 5.0, (i % 3) / 3.0);
    glVertex2d(x, y);
    glVertex2d(x + 9, y);
    glVertex2d(x + 9, y + 6);
    glVertex2d(x, y + 6);
  }
  glEnd();
}

}  // namespace

int main() {
  System::Init();
  if (!window()->Create(1024, 768, false, TarnWindowSettings())) {
    fprintf(stderr, "no window: this benchmark needs a display\n");
    return 1;
  }
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  luaopen_opengl(L);
  if (luaL_dostring(L, kLuaFrame) != 0) {
    fprintf(stderr, "%s\n", lua_tostring(L, -1));
    return 1;
  }
  int frame = luaL_ref(L, LUA_REGISTRYINDEX);

  glViewport(0, 0, 1024, 768);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 1024, 768, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  // Both clear first, so that each draws into the same picture.
  auto lua_frame = [&] {
    glClear(GL_COLOR_BUFFER_BIT);
    lua_rawgeti(L, LUA_REGISTRYINDEX, frame);
    if (lua_pcall(L, 0, 0, 0) != 0) fprintf(stderr, "%s\n", lua_tostring(L, -1));
    glFinish();
  };
  auto c_frame = [] {
    glClear(GL_COLOR_BUFFER_BIT);
    drawFromC();
    glFinish();
  };
  // Interleaved, so that both see the same machine; the best of each.
  const auto [lua_s, c_s] = bench::BestSecondsPerCallInterleaved(kFrames, 1, lua_frame, c_frame);
  printf("10000 quads from Lua: %7.2f ms/frame (best of %d)\n", lua_s * 1e3, kFrames);
  printf("10000 quads from C:   %7.2f ms/frame\n", c_s * 1e3);
  printf("ratio Lua / C: %.2f (target at most 1.05)\n", lua_s / c_s);
  lua_close(L);
  System::ShutDown();
  return 0;
}
