// One frame of the host's script work (UI_Loop and gcstep looked up by name and
// called through generic_wrap, the deferred kills, the GL deletions and the
// performance-bar scopes) against the same two protected calls made directly
// on functions fetched once. Both sides run the same empty scripts.
#include <lua.hpp>

#include <algorithm>
#include <cstdio>

#include "Tarn/System.h"
#include "Timing.h"
#include "fendle/core.h"
#include "fendle/core_glutil.h"
#include "fendle/perfbar.h"

namespace {

constexpr int kFrames = 200000;
constexpr int kRounds = 7;

const char* kScript = R"(
function generic_wrap(f, ...) return f(...) end
function UI_Loop(ms) end
function gcstep() end
)";

}  // namespace

int main() {
  System::Init();
  L = luaL_newstate();
  luaL_openlibs(L);
  internScriptGlobalNames();
  fendle_glutil_init(L);
  if (luaL_dostring(L, kScript)) return 1;
  lua_getglobal(L, "generic_wrap");
  int wrap = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_getglobal(L, "UI_Loop");
  int loop = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_getglobal(L, "gcstep");
  int gc = luaL_ref(L, LUA_REGISTRYINDEX);

  auto host = [] {
    callScriptFrame(16);
    finishScriptFrame();
    startPerformanceBar();  // the bar's frame does this once per frame
  };
  auto direct = [&] {
    lua_rawgeti(L, LUA_REGISTRYINDEX, wrap);
    lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
    lua_pushnumber(L, 16);
    lua_pcall(L, 2, 0, 0);
    lua_rawgeti(L, LUA_REGISTRYINDEX, wrap);
    lua_rawgeti(L, LUA_REGISTRYINDEX, gc);
    lua_pcall(L, 1, 0, 0);
  };
  // Where the difference goes: the name lookups, the two timing scopes, the
  // end-of-frame steps.
  auto lookups = [] {
    pushWrapped(kUiLoop);
    pushWrapped(kGcStep);
    lua_pop(L, 4);
  };
  auto scopes = [] {
    { PerfStack a(0, 0, 0.5); }
    { PerfStack b(0, 0.5, 0); }
    startPerformanceBar();
  };
  auto cleanup = [] { fendle_glutil_tick(); };
  const auto [host_s, direct_s, lookups_s, scopes_s, cleanup_s] =
      bench::BestSecondsPerCallInterleaved(kRounds, kFrames, host, direct, lookups, scopes,
                                           cleanup);
  printf("of which: %.0f ns name lookups, %.0f ns performance-bar scopes, %.0f ns GL deletions\n",
         lookups_s * 1e9, scopes_s * 1e9, cleanup_s * 1e9);
  printf("spine frame: %.0f ns host, %.0f ns direct calls\n", host_s * 1e9, direct_s * 1e9);
  printf("spine frame ratio (host / direct): %.2f (target <= 1.3)\n", host_s / direct_s);
  lua_close(L);
  System::ShutDown();
  return 0;
}
