// The cost of a gl member called from Lua: gl.Vertex(x, y) against a minimal
// binding of the same call (a plain lua_CFunction that reads two numbers and
// calls glVertex2d), and gl.Enable("BLEND") against gl.Vertex(x, y). An empty C
// function shows what a call from Lua costs at all. Needs a display for the GL
// context.
#include <GL/glew.h>

#include <lua.hpp>

#include <cstdio>

#include "Tarn/Os.h"
#include "Tarn/System.h"
#include "Tarn/TarnWindow.h"
#include "Timing.h"
#include "fendle/LuaGL_common.h"

namespace {

constexpr int kCalls = 50000;
constexpr int kRounds = 200;

int empty(lua_State*) {
  return 0;
}

int minimalVertex(lua_State* L) {
  glVertex2d(lua_tonumber(L, 1), lua_tonumber(L, 2));
  return 0;
}

// A loop chunk that calls its body kCalls times, left on the stack.
void loadLoop(lua_State* L, const char* chunk) {
  if (luaL_loadstring(L, chunk) != 0) fprintf(stderr, "%s\n", lua_tostring(L, -1));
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
  lua_register(L, "empty", empty);
  lua_register(L, "minimal_vertex", minimalVertex);
  lua_settop(L, 0);  // the chunks take indices 1 to 5

  const char* chunks[] = {
      "local n = ... local f = empty for i = 1, n do f(1, 2) end",
      "local n = ... local V = minimal_vertex gl.Begin('POINTS') for i = 1, n do V(1, 2) end "
      "gl.End()",
      "local n = ... local V = gl.Vertex gl.Begin('POINTS') for i = 1, n do V(1, 2) end gl.End()",
      "local n = ... local V = gl.Vertex gl.Begin('POINTS') for i = 1, n do V(1, 2, 3) end "
      "gl.End()",
      "local n = ... local E = gl.Enable for i = 1, n do E('BLEND') end",
  };
  for (const char* chunk : chunks) loadLoop(L, chunk);
  auto run = [L](int chunk) {
    return [L, chunk] {
      lua_pushvalue(L, chunk);
      lua_pushinteger(L, kCalls);
      if (lua_pcall(L, 1, 0, 0) != 0) fprintf(stderr, "%s\n", lua_tostring(L, -1));
    };
  };
  // What GL itself takes for a vertex, for reading the ratios.
  auto from_c = [] {
    glBegin(GL_POINTS);
    for (int i = 0; i < kCalls; ++i) glVertex2d(1, 2);
    glEnd();
  };
  const auto seconds = bench::BestSecondsPerCallInterleaved(kRounds, 1, from_c, run(1), run(2),
                                                            run(3), run(4), run(5));
  auto ns = [&](size_t i) { return seconds[i] * 1e9 / kCalls; };
  const double gl_ns = ns(0), empty_ns = ns(1), minimal_ns = ns(2), vertex_ns = ns(3),
               vertex3_ns = ns(4), enable_ns = ns(5);

  printf("glVertex2d from C:      %6.1f ns/call (inside the figures below)\n", gl_ns);
  printf("empty C function:       %6.1f ns/call\n", empty_ns);
  printf("minimal Vertex binding: %6.1f ns/call\n", minimal_ns);
  printf("gl.Vertex(x, y):        %6.1f ns/call\n", vertex_ns);
  printf("gl.Vertex(x, y, z):     %6.1f ns/call\n", vertex3_ns);
  printf("gl.Enable('BLEND'):     %6.1f ns/call\n", enable_ns);
  printf("ratio gl.Vertex / minimal binding: %.2f (target at most 1.2)\n", vertex_ns / minimal_ns);
  printf("ratio gl.Vertex / empty C function: %.2f\n", vertex_ns / empty_ns);
  printf("ratio gl.Enable / gl.Vertex:        %.2f (target at most 2)\n", enable_ns / vertex_ns);
  lua_close(L);
  System::ShutDown();
  return 0;
}
