// A Lua error unwinds with longjmp and runs no C++ destructors: a gl member
// that raises must leave no C++ allocation of its own behind. Every allocation
// made through operator new on this thread is counted.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <lua.hpp>

#include <cstdlib>
#include <new>
#include <string>

#include "fendle/LuaGL_common.h"
#include "fendle/LuaGL_ext.h"
#include "support/GlContext.h"

namespace {
thread_local long gLiveAllocations = 0;
}  // namespace

void* operator new(size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  ++gLiveAllocations;
  return p;
}
void* operator new[](size_t size) {
  return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  void* p = std::malloc(size ? size : 1);
  if (p) ++gLiveAllocations;
  return p;
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept {
  if (!p) return;
  --gLiveAllocations;
  std::free(p);
}
void operator delete[](void* p) noexcept {
  operator delete(p);
}
void operator delete(void* p, size_t) noexcept {
  operator delete(p);
}
void operator delete[](void* p, size_t) noexcept {
  operator delete(p);
}

namespace {

TEST(GlMemberErrors, LeaveNoCppAllocationBehind) {
  testing_support::GlContext context(64, 64);
  ASSERT_TRUE(context.ok());
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  lua_settop(L, luaopen_opengl(L) - 1);
  lua_settop(L, luaopen_opengl_ext(L) - 1);
  ASSERT_EQ(luaL_dostring(L,
                          "big = {} for i = 1, 7990 do big[i] = 0 end "
                          "gl.EnableClientState('VERTEX_ARRAY')"),
            0)
      << lua_tostring(L, -1);
  // Each raised after reading its table argument into a C++ buffer.
  const char* const kRaising[] = {
      "gl.DrawElements('POINTS', {5, 6, 7})",
      "gl.Map('MAP2_VERTEX_3', 0, 1, 0, 1, {{1, 2, 3}, 5})",
      "gl.Bitmap(0, 0, 0, 0, {{1, 2}, 3})",
      "gl.PolygonStipple({{1, 2}})",
      "gl.VertexPointer({{1, 2}, 3})",
      "gl.ColorPointer({{1, 2, 3}, {}, 'x'})",
      "gl.Get('MODELVIEW_MATRIX', unpack(big))",  // a stack check, now unneeded
  };
  auto run = [&](const char* chunk) {
    if (luaL_dostring(L, chunk) != 0) {
      EXPECT_NE(std::string(lua_tostring(L, -1)).find("incorrect argument"), std::string::npos)
          << chunk;
    }
    lua_settop(L, 0);
  };
  for (const char* chunk : kRaising) {
    run(chunk);  // warms up any one-time state
    long before = gLiveAllocations;
    for (int i = 0; i < 20; ++i) run(chunk);
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(gLiveAllocations, before) << chunk;
  }
  lua_close(L);
}

}  // namespace
