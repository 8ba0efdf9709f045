// What the host adds to Lua's standard library, and the annotated tracebacks.
#include "fendle/core_lualib.h"

#include <lua.hpp>

#include <algorithm>
#include <boost/random/lagged_fibonacci.hpp>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "fendle/debug.h"

namespace {

// One generator for the whole process: a reload continues its sequence.
boost::lagged_fibonacci9689& rngstate() {
  // Built on first use from the current time in seconds; seedScriptRandom and math.randomseed both
  // reseed this same object.
  static boost::lagged_fibonacci9689 generator(static_cast<uint32_t>(time(nullptr)));
  return generator;
}

// The session clock: off, or its start in seconds since 1970 and the
// milliseconds handed to the scripts since.
bool gSessionClockOn = false;
int64_t gSessionStart = 0;
int64_t gSessionMs = 0;

double sessionSeconds() {
  // Whole seconds only, because the milliseconds are divided as integers: a start of 1000 with
  // 2500 ms gives 1002, so os.time stays an integer.
  return double(gSessionStart) + double(gSessionMs / 1000);
}

// Calls the library function kept as upvalue 1 with the arguments as they stand.
int callOriginal(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  // The call consumes the original and its arguments, so afterwards the stack holds exactly its
  // results.
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

int w_os_time(lua_State* L) {
  if (!lua_isnoneornil(L, 1)) return callOriginal(L);
  lua_pushnumber(L, sessionSeconds());
  return 1;
}

int w_os_date(lua_State* L) {
  // An explicit time goes straight to the original. Otherwise the format defaults to "%c" and the
  // session time is appended, so os.date("*t") becomes the original os.date("*t", seconds).
  if (!lua_isnoneornil(L, 2)) return callOriginal(L);
  if (lua_isnoneornil(L, 1)) {
    lua_settop(L, 0);
    lua_pushliteral(L, "%c");
  }
  lua_settop(L, 1);
  lua_pushnumber(L, sessionSeconds());
  return callOriginal(L);
}

int w_os_clock(lua_State* L) {
  // Session milliseconds as seconds with fractions, so 2500 becomes 2.5; this is not processor
  // time.
  lua_pushnumber(L, double(gSessionMs) / 1000);
  return 1;
}

void replaceOsFunction(lua_State* L, const char* name, lua_CFunction function) {
  // Expects the os table on top of the stack; the current function becomes upvalue 1 of its
  // replacement, which is where callOriginal reaches it.
  lua_getfield(L, -1, name);
  lua_pushcclosure(L, function, 1);
  lua_setfield(L, -2, name);
}

void openSessionClock(lua_State* L) {
  lua_getglobal(L, "os");
  if (lua_istable(L, -1)) {
    replaceOsFunction(L, "time", w_os_time);
    replaceOsFunction(L, "date", w_os_date);
    replaceOsFunction(L, "clock", w_os_clock);
  }
  lua_pop(L, 1);
}

// Appends one traceback entry for `ar` (already filled by lua_getstack).
void addEntry(lua_State* L, lua_Debug* ar, luaL_Buffer* b) {
  lua_getinfo(L, "Snl", ar);
  lua_pushfstring(L, "%s:", ar->short_src);
  luaL_addvalue(b);
  if (ar->currentline > 0) {
    lua_pushfstring(L, "%d:", ar->currentline);
    luaL_addvalue(b);
  }
  if (*ar->namewhat != '\0')
    lua_pushfstring(L, " in function '%s'", ar->name);
  else if (*ar->what == 'm')
    lua_pushliteral(L, " in main chunk");
  else if (*ar->what == 'C' || *ar->what == 't')
    lua_pushliteral(L, " ?");
  else
    lua_pushfstring(L, " in function <%s:%d>", ar->short_src, ar->linedefined);
  luaL_addvalue(b);
}

// " in frame (name)" when the frame's first local is a table with a string __name.
void addAnnotation(lua_State* L, lua_Debug* ar, luaL_Buffer* b) {
  // lua_getlocal pushes nothing when the frame has no such local, hence the bare return; every
  // other path pops what it pushed.
  if (!lua_getlocal(L, ar, 1)) return;
  if (lua_istable(L, -1)) {
    lua_pushliteral(L, "__name");
    lua_rawget(L, -2);
    if (lua_type(L, -1) == LUA_TSTRING) {
      // Rearranges [local, name] into the single string " in frame (name)", so the local is popped
      // and only the text stays on top for the buffer.
      lua_pushliteral(L, " in frame (");
      lua_insert(L, -2);
      lua_pushliteral(L, ")");
      lua_concat(L, 3);
      lua_insert(L, -2);
      lua_pop(L, 1);
      luaL_addvalue(b);
      return;
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

}  // namespace

std::string luaErrorText(lua_State* L, int index) {
  const char* text = lua_tostring(L, index);
  if (text) return text;
  // lua_tostring converts numbers as well; any other value gives text such as "(error object is a
  // table value)".
  return Format("(error object is a %s value)", luaL_typename(L, index));
}

namespace {

// Like Lua's print, each argument goes through the global tostring and the results are joined with
// tabs, but the line goes to LOG rather than standard output.
int w_print(lua_State* L) {
  int n = lua_gettop(L);
  lua_getglobal(L, "tostring");
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (int i = 1; i <= n; ++i) {
    if (i > 1) luaL_addchar(&b, '\t');
    lua_pushvalue(L, n + 1);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    if (!lua_isstring(L, -1)) return luaL_error(L, "'tostring' must return a string to 'print'");
    luaL_addvalue(&b);
  }
  luaL_pushresult(&b);
  LOG("%s", lua_tostring(L, -1));
  return 0;
}

int w_toaddress(lua_State* L) {
  CHECK(lua_gettop(L) == 1);
  char text[32];
  std::snprintf(text, sizeof(text), "%p", lua_topointer(L, 1));
  lua_pushstring(L, text);
  return 1;
}

int w_math_random(lua_State* L) {
  double r = rngstate()();
  switch (lua_gettop(L)) {
    case 0:
      lua_pushnumber(L, r);
      return 1;
    case 1: {
      lua_Integer m = luaL_checkinteger(L, 1);
      luaL_argcheck(L, m > 0, 1, "interval is empty");
      // r lies in [0, 1), so with m = 6 and r = 0.99 this gives floor(5.94) + 1 = 6, the top of
      // 1..m.
      lua_pushnumber(L, std::floor(r * m) + 1);
      return 1;
    }
    case 2: {
      lua_Integer l = luaL_checkinteger(L, 1);
      lua_Integer u = luaL_checkinteger(L, 2);
      luaL_argcheck(L, l <= u, 2, "interval is empty");
      // The width may not fit an integer; the result stays at most u.
      double width = double(u) - double(l) + 1;
      // With l = 3, u = 5 and r = 0.5: the width is 3, and 3 + floor(1.5) = 4.
      lua_pushnumber(L, std::min(double(l) + std::floor(width * r), double(u)));
      return 1;
    }
    default:
      return luaL_error(L, "wrong number of arguments");
  }
}

int w_math_randomseed(lua_State* L) {
  lua_Integer n = luaL_checkinteger(L, 1);
  // The seed is reduced modulo 2^31 - 1 before narrowing, so randomseed(2147483648) seeds the
  // generator with 1.
  rngstate().seed(static_cast<uint32_t>(n % 2147483647));
  return 0;
}

}  // namespace

int w_debugstack_annotated(lua_State* L) {
  // Laid out as Lua's own traceback: the first 11 levels, "...", the last 10.
  const int kFirst = 12, kLast = 10;
  lua_Debug ar;
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  luaL_addstring(&b, "stack traceback:");
  bool first_part = true;
  int level = 1;
  // Level 0 is this function itself, so counting starts at 1. Once level passes kFirst, a frame at
  // level + kLast means the middle gets skipped: with frames up to level 30, levels 1 to 11 print,
  // then "...", then levels 21 to 30. When there are fewer frames, level is stepped back and
  // nothing is skipped.
  while (lua_getstack(L, level++, &ar)) {
    if (level > kFirst && first_part) {
      if (!lua_getstack(L, level + kLast, &ar)) {
        level--;
      } else {
        luaL_addstring(&b, "\n\t...");
        while (lua_getstack(L, level + kLast, &ar)) level++;
      }
      first_part = false;
      continue;
    }
    luaL_addstring(&b, "\n\t");
    addEntry(L, &ar, &b);
    addAnnotation(L, &ar, &b);
  }
  luaL_pushresult(&b);
  return 1;
}

int w_get_stack_entry(lua_State* L) {
  int level = luaL_checkint(L, 1);
  lua_Debug ar;
  // The CHECK fails when `level` has no frame; levels count as in lua_getstack, and this entry
  // carries no frame annotation.
  CHECK(lua_getstack(L, level, &ar));
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  addEntry(L, &ar, &b);
  luaL_pushresult(&b);
  return 1;
}

void fendle_open_lualib(lua_State* L) {
  lua_register(L, "print", w_print);
  lua_register(L, "toaddress", w_toaddress);
  lua_getglobal(L, "math");
  lua_pushcfunction(L, w_math_random);
  lua_setfield(L, -2, "random");
  lua_pushcfunction(L, w_math_randomseed);
  lua_setfield(L, -2, "randomseed");
  lua_pop(L, 1);
  // Only states opened after useSessionClock get the session versions of the os functions.
  if (gSessionClockOn) openSessionClock(L);
}

void seedScriptRandom(uint32_t seed) {
  rngstate().seed(seed);
}

void useSessionClock(int64_t start_seconds) {
  gSessionClockOn = true;
  gSessionStart = start_seconds;
  gSessionMs = 0;
}

void advanceSessionClock(int ms) {
  gSessionMs += ms;
}
