// One frame with 200 text frames that a script made and draws from render:
// the host's share of the frame as a fraction of a 16.7 ms (60 Hz) frame.
//
// The host is driven in-process as the frame loop drives it: System::Think
// (events, input, the window's layout and drawing, with the script layer's
// render, then the buffer swap), UI_Loop, gcstep and the deferred kills.
// Host share = that frame's wall time - the buffer swap (System::GetSwapTime,
// averaged) - the scripts' own Lua time. The Lua time is measured by running
// the very same render loop over stand-in frames whose methods are empty Lua
// functions: the interpreter's cost of the loop and its 600 method calls.
// Run it under a display (for example xvfb-run -a).
#include <lua.hpp>

#include <cstdio>
#include <cstdlib>

#include "Tarn/FocusFrame.h"
#include "Tarn/Font.h"
#include "Tarn/FrameStyle.h"
#include "Tarn/InputStream.h"
#include "Tarn/System.h"
#include "Tarn/TableauFrame.h"
#include "Tarn/TarnWindow.h"
#include "Timing.h"
#include "fendle/bind/Bindings.h"
#include "fendle/core.h"
#include "fendle/core_glutil.h"
#include "fendle/core_script.h"

namespace {

constexpr int kWarmUp = 30, kFrames = 300;
constexpr double kFrameMs = 1000.0 / 60;

const char* kScript = R"(
function generic_wrap(f, ...) return f(...) end
function UI_Loop() end
function gcstep() end

local stand_in = {}
stand_in.__index = stand_in
function stand_in.UpdateSize() end
function stand_in.SetPosition() end
function stand_in.Render() end

local frames = {}
function make_frames(real)
  for i = 1, 200 do
    if real then
      frames[i] = TextFrame_Make('Label number ' .. i)
      Text_SetColor(frames[i], 1, 1, i / 200, 1)
    else
      frames[i] = setmetatable({}, stand_in)
    end
  end
end

render_us, draw_us = 0, 0
function render()
  local started = now_us()
  for i, f in ipairs(frames) do
    f:UpdateSize(250, 20)
    local x, y = (i - 1) % 4 * 256, math.floor((i - 1) / 4) * 15
    f:SetPosition(x, y, 0, 0, 1023, 767)
    local drawing = now_us()
    f:Render()
    draw_us = draw_us + now_us() - drawing
  end
  render_us = render_us + now_us() - started
end
)";

int w_now_us(lua_State* L) {
  lua_pushnumber(L, double(system()->GetTimeMicro()));
  return 1;
}

struct Measure {
  double frame_ms = 0, swap_ms = 0, render_ms = 0, draw_ms = 0;
};

double globalNumber(const char* name) {
  lua_getglobal(L, name);
  double value = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return value;
}

void setGlobalNumber(const char* name, double value) {
  lua_pushnumber(L, value);
  lua_setglobal(L, name);
}

void oneFrame() {
  system()->Think();
  callScriptFrame(16);
  finishScriptFrame();
}

Measure run(bool real_frames) {
  lua_getglobal(L, "make_frames");
  lua_pushboolean(L, real_frames);
  if (lua_pcall(L, 1, 0, 0)) {
    fprintf(stderr, "%s\n", lua_tostring(L, -1));
    exit(1);
  }
  for (int i = 0; i < kWarmUp; ++i) oneFrame();
  setGlobalNumber("render_us", 0);
  setGlobalNumber("draw_us", 0);
  Measure m;
  m.frame_ms = bench::Seconds(kFrames,
                              [&m] {
                                oneFrame();
                                m.swap_ms += system()->GetSwapTime();
                              }) *
               1e3 / kFrames;
  m.swap_ms /= kFrames;
  m.render_ms = globalNumber("render_us") / 1000 / kFrames;
  m.draw_ms = globalNumber("draw_us") / 1000 / kFrames;
  return m;
}

}  // namespace

int main() {
  setenv("ALSOFT_DRIVERS", "null", 1);
  System::Init();
  phys_screenx = 1024, phys_screeny = 768;
  if (!window()->Create(phys_screenx, phys_screeny, false, TarnWindowSettings())) {
    fprintf(stderr, "no window: run under a display\n");
    return 1;
  }
  Font* font = Font::Load(InputStream(MISTVALE_SOURCE_DIR "/data/Chunkfive.otf"));
  if (!font) return 1;
  InitDefaultFrameStyle(font);
  world = new TableauFrame();
  world->MoveChild(world->AddChild(new Perfbar(), 0.5, 0.5, 0.5, 0.5, 0), 100000);
  window()->AddFrame(new FocusFrame(world), 0.5, 0.5, 0.5, 0.5, 0);

  L = luaL_newstate();
  luaL_openlibs(L);
  internScriptGlobalNames();
  fendle_bind_script_interface(L);
  fendle_glutil_init(L);
  lua_register(L, "now_us", w_now_us);
  if (luaL_dostring(L, kScript)) {
    fprintf(stderr, "%s\n", lua_tostring(L, -1));
    return 1;
  }
  uilayer = new Layer();

  Measure stand_in = run(false);
  Measure real = run(true);
  const double host = real.frame_ms - real.swap_ms - stand_in.render_ms;
  printf(
      "200 text frames: frame %.3f ms, swap %.3f ms, render %.3f ms of which the scripts' "
      "own Lua %.3f ms\n",
      real.frame_ms, real.swap_ms, real.render_ms, stand_in.render_ms);
  printf("of the render, the 200 Render() calls (text drawing through the GL driver): %.3f ms\n",
         real.draw_ms);
  printf("stand-in frames: frame %.3f ms, swap %.3f ms\n", stand_in.frame_ms, stand_in.swap_ms);
  printf("host share %.3f ms; ratio to a 16.7 ms frame: %.3f (target < 0.120, i.e. 2 ms)\n", host,
         host / kFrameMs);
  lua_close(L);
  delete uilayer;
  System::ShutDown();
  return 0;
}
