// What the host adds to the Lua standard library: the logging print,
// toaddress, the lagged-Fibonacci math.random and the annotated tracebacks.
#pragma once

#include <cstdint>
#include <string>

struct lua_State;

// Installs print, toaddress, math.random and math.randomseed into the state's
// globals.
void fendle_open_lualib(lua_State* L);

// Seeds the generator behind math.random.
void seedScriptRandom(uint32_t seed);

// From now on the states made by fendle_open_lualib read the session clock in
// os.time, os.date and os.clock: `start_seconds` (since 1970) plus the
// milliseconds advanced since. A recorded session and its replay run on it,
// so that the scripts see the same times in both.
void useSessionClock(int64_t start_seconds);
void advanceSessionClock(int ms);

// The error value at `index` as text, also when it is not a string.
std::string luaErrorText(lua_State* L, int index);

// The annotated tracebacks, which the script interface registers with their
// signatures: the stack as Lua's traceback lays it out, each frame whose first
// local is a table with a string __name marked " in frame (name)"; and one
// entry of the stack.
int w_debugstack_annotated(lua_State* L);
int w_get_stack_entry(lua_State* L);
