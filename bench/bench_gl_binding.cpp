// The cost of a gl member called from Lua: gl.Vertex(x, y) against an empty C
// function registered with the plain Lua C API, and gl.Enable("BLEND") against
// gl.Vertex(x, y). Needs a display for the GL context.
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

constexpr int kCalls = 2000000;
constexpr int kRounds = 7;

int empty(lua_State*) {
  return 0;
}

// Best of several rounds of the loop, in nanoseconds per call.
double timeLoop(lua_State* L, const char* chunk) {
  if (luaL_loadstring(L, chunk) != 0) {
    fprintf(stderr, "%s\n", lua_tostring(L, -1));
    return 0;
  }
  const double best = bench::BestSecondsPerCall(kRounds, 1, [&] {
    lua_pushvalue(L, -1);
    lua_pushinteger(L, kCalls);
    if (lua_pcall(L, 1, 0, 0) != 0) fprintf(stderr, "%s\n", lua_tostring(L, -1));
  });
  lua_pop(L, 1);
  return best * 1e9 / kCalls;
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

  const double empty_ns = timeLoop(L, "local n = ... local f = empty for i = 1, n do f(1, 2) end");
  const double vertex_ns = timeLoop(L,
                                    "local n = ... local V = gl.Vertex gl.Begin('POINTS')"
                                    "for i = 1, n do V(1, 2) end gl.End()");
  const double enable_ns =
      timeLoop(L, "local n = ... local E = gl.Enable for i = 1, n do E('BLEND') end");

  // What GL itself takes for a vertex, for reading the ratio.
  const double gl_ns = bench::BestSecondsPerCall(kRounds, 1,
                                                 [] {
                                                   glBegin(GL_POINTS);
                                                   for (int i = 0; i < kCalls; ++i)
                                                     glVertex2d(1, 2);
                                                   glEnd();
                                                 }) *
                       1e9 / kCalls;

  printf("glVertex2d from C:  %6.1f ns/call (inside the figures below)\n", gl_ns);
  printf("empty C function:   %6.1f ns/call\n", empty_ns);
  printf("gl.Vertex(x, y):    %6.1f ns/call\n", vertex_ns);
  printf("gl.Enable('BLEND'): %6.1f ns/call\n", enable_ns);
  printf("ratio gl.Vertex / empty C function: %.2f (target at most 1.5)\n", vertex_ns / empty_ns);
  printf("ratio gl.Enable / gl.Vertex:        %.2f (target at most 2)\n", enable_ns / vertex_ns);
  lua_close(L);
  System::ShutDown();
  return 0;
}
