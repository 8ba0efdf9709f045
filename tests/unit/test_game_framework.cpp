// The framework's script modules that need no window: the reload hand-over,
// the screen stack and the frame clock, run in a plain Lua state.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "support/Process.h"

namespace {

// Each test gets a fresh Lua state with the three framework modules loaded as globals, so no
// timer, screen or handover state carries over between tests.
class Framework : public ::testing::Test {
 protected:
  // Each module file runs once, and the value it leaves on the stack is popped into a global of
  // the same name, so test chunks call handover.encode, screens.push or clock.tick directly.
  Framework() : L(luaL_newstate()) {
    luaL_openlibs(L);
    for (const char* name : {"handover", "screens", "clock"}) {
      std::string path = testing_support::sourceDir() + "/fendle/framework/" + name + ".lua";
      // On failure the message Lua left on top of the stack is streamed into the expectation, so a
      // broken module file names its own error.
      EXPECT_EQ(luaL_dofile(L, path.c_str()), 0) << lua_tostring(L, -1);
      lua_setglobal(L, name);
    }
  }
  ~Framework() override { lua_close(L); }

  // Runs a chunk and returns its one result as text, or "error: <message>".
  std::string eval(const std::string& chunk) {
    // Asking lua_pcall for exactly one result means a chunk that returns nothing still yields one
    // value, nil.
    if (luaL_loadstring(L, chunk.c_str()) || lua_pcall(L, 0, 1, 0))
      return std::string("error: ") + lua_tostring(L, -1);
    // Nil is spelt out by hand because lua_tostring gives no text for it; numbers come back in
    // Lua's own form, for example 2 as "2".
    std::string result = lua_isnil(L, -1) ? "nil" : lua_tostring(L, -1);
    lua_pop(L, 1);
    return result;
  }

  lua_State* L;
};

// Round trip through one token: the name carries an escaped quote, a newline and a zero byte, key
// 3 is an integer key beside string keys, and 1/0 and 2^-60 must come back unchanged. So the
// expected text reads "inf" for big and "exact" for tiny.
TEST_F(Framework, HandoverRoundTripsPlainValues) {
  EXPECT_EQ(eval(R"(
    local state = {player = {x = 412.25, y = -3}, name = "a \"b\"\n\0c", [3] = true,
                   items = {{kind = "orb"}, {kind = "thorn"}}, big = 1/0, tiny = 2^-60}
    local back = handover.decode(handover.encode(state))
    return table.concat({back.player.x, back.player.y, back.name == state.name and "same" or "diff",
                         tostring(back[3]), back.items[2].kind, back.big, back.tiny == 2^-60 and "exact" or "rounded"}, ",")
  )"),
            "412.25,-3,same,true,thorn,inf,exact");
}

// The first three cases are encode failures that raise, so eval prefixes them with "error: ". The
// decode cases return nil, with the reason as a second value.
TEST_F(Framework, HandoverRefusesWhatItCannotCarry) {
  struct Case {
    const char* chunk;
    const char* result;
  } cases[] = {
      {"local t = {} t.me = t return handover.encode(t)",
       "error: handover: a table that contains itself cannot be saved"},
      {"return handover.encode({f = print})",
       "error: handover: cannot save a value of type function"},
      {"return handover.encode({[{}] = 1})", "error: handover: cannot save a key of type table"},
      // Tokens that do not read give nil and a reason instead of an error.
      {"return select(2, handover.decode(''))", "empty token"},
      {"return tostring(handover.decode('{x ='))", "nil"},
      // A token runs with no globals, so it cannot reach the program.
      {"return tostring(handover.decode('os.exit(3)'))", "nil"},
  };
  // The chunk is streamed with each failure so the failing case is named.
  for (const Case& c : cases) EXPECT_EQ(eval(c.chunk), c.result) << c.chunk;
}

// Trace: switch(a, 1) enters a with argument 1, and each push enters its screen. Update reaches
// only the top, pause. Because pause is an overlay, draw starts at b, the screen below it, then
// draws pause. switch(a) leaves all three from the top down and enters a again, leaving depth 1.
TEST_F(Framework, ScreensStackUpdateTheTopAndDrawOverlaysOverTheScreenBelow) {
  EXPECT_EQ(eval(R"(
    local log = {}
    local function screen(name, overlay)
      local s = screens.new(name)
      s.overlay = overlay
      function s:enter(arg) log[#log + 1] = "enter " .. name .. (arg and (" " .. arg) or "") end
      function s:leave() log[#log + 1] = "leave " .. name end
      function s:update() log[#log + 1] = "update " .. name end
      function s:draw() log[#log + 1] = "draw " .. name end
      return s
    end
    local a, b, pause = screen("a"), screen("b"), screen("pause", true)
    screens.switch(a, 1)
    screens.push(b)
    screens.push(pause)
    screens.update(0.016)
    screens.draw()
    screens.switch(a)
    return table.concat(log, ",") .. "|" .. screens.depth() .. " " .. screens.top().__name
  )"),
            "enter a 1,enter b,enter pause,update pause,draw b,draw pause,"
            "leave pause,leave b,leave a,enter a|1 a");
}

// tick(5000) is clamped to a 0.1 step, and the clock counts 100 for it. The next tick of 16 brings
// the time to 116 over 2 frames. Both 50-timers fire in the first tick, in the order they were
// added, while the 500-timer is still pending at 116.
TEST_F(Framework, ClockClampsStallsAndRunsTimersInOrder) {
  EXPECT_EQ(eval(R"(
    local fired = {}
    clock.after(50, function() fired[#fired + 1] = "first" end)
    clock.after(50, function() fired[#fired + 1] = "second" end)
    clock.after(500, function() fired[#fired + 1] = "late" end)
    local step = clock.tick(5000)   -- a stall counts as one long frame at most
    local early = #fired
    clock.tick(16)
    return table.concat({step, clock.frame, clock.time, early, table.concat(fired, " ")}, ",")
  )"),
            "0.1,2,116,2,first second");
}

}  // namespace
