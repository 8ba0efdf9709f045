// What the host adds to Lua's standard library, at the edges of its arguments.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "fendle/core_lualib.h"

namespace {

class LuaLib : public ::testing::Test {
 protected:
  void SetUp() override {
    L = luaL_newstate();
    luaL_openlibs(L);
    fendle_open_lualib(L);
  }
  void TearDown() override { lua_close(L); }
  std::string Run(const std::string& chunk) {
    lua_settop(L, 0);
    if (luaL_dostring(L, chunk.c_str()) != 0) return lua_tostring(L, -1);
    return lua_isstring(L, -1) ? lua_tostring(L, -1) : "nil";
  }
  lua_State* L = nullptr;
};

// The width of an interval whose ends lie far apart does not fit an integer.
TEST_F(LuaLib, RandomStaysInsideIntervalsOfAnyWidth) {
  EXPECT_EQ(
      Run("for i = 1, 200 do local l, u = -2^62, 2^62 local r = math.random(l, u)"
          "  assert(r >= l and r <= u, r) end "
          "for i = 1, 200 do local r = math.random(-2^53, 2^53) assert(r >= -2^53 and r <= 2^53) "
          "  assert(r == math.floor(r)) end "
          "for i = 1, 200 do assert(math.random(7, 7) == 7) end return 'ok'"),
      "ok");
}

}  // namespace
