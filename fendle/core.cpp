// The script host: program entry, start-up, the frame loop, and the life of
// the Lua state that the game's scripts run in.
#include "fendle/core.h"

#include <lua.hpp>

#include <cstdio>
#include <ctime>
#include <iterator>

#include "Tarn/FocusFrame.h"
#include "Tarn/Font.h"
#include "Tarn/FrameStyle.h"
#include "Tarn/Input.h"
#include "Tarn/InputStream.h"
#include "Tarn/System.h"
#include "Tarn/TarnWindow.h"
#include "fendle/args.h"
#include "fendle/bind/ScriptDialog.h"
#include "fendle/core_glutil.h"
#include "fendle/core_lualib.h"
#include "fendle/core_script.h"
#include "fendle/core_texture.h"
#include "fendle/debug.h"
#include "fendle/os.h"
#include "fendle/perfbar.h"
#include "fendle/session.h"
#include "fendle/sound.h"
#include "fendle/stop_signals.h"

lua_State* L = nullptr;
int phys_screenx = 0, phys_screeny = 0;
TableauFrame* world = nullptr;
Layer* uilayer = nullptr;
bool exiting = false;
bool perfbar_enabled = false;
std::vector<DontKillMeBro_KillerBase*> to_be_killed;
std::string last_preserved_token;

DEFINE_FLAG_BOOL(help, false, "Get help");

namespace {

// The names of the scripts' globals, kept as Lua strings in the registry so
// that the lookups at every call need not hash them again.
const char* const kScriptGlobalNames[] = {"generic_wrap", "wrap_init", "de_fuckshit",
                                          "UI_Loop",      "gcstep",    "render",
                                          "UI_Key",       "fuckshit",  "UI_Dialog"};
int gScriptGlobalRefs[std::size(kScriptGlobalNames)];

void pushGlobal(ScriptGlobal global) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, gScriptGlobalRefs[global]);
  lua_gettable(L, LUA_GLOBALSINDEX);
}

// A failed check whose Lua error, on top of the stack, is logged before the end.
[[noreturn]] void failWithLuaError(int line, const char* condition = "0") {
  LOG("Error at %s:%d - %s\n", __FILE__, line, condition);
  LOG("%s", luaErrorText(L, -1).c_str());
  HandleFailure(__FILE__, line);
}

#define CHECK_LUA(condition) ((condition) ? (void)0 : failWithLuaError(__LINE__, #condition))

// A script call made during start-up or shut-down: any error is fatal.
void callOrDie(int args, int results) {
  if (lua_pcall(L, args + 1, results, 0) != 0) failWithLuaError(__LINE__);
}

// A failed frame call: the scripts get to save what they can, then we end.
void crash() {
  LOG("Crash\n");
  LOG("%s", luaErrorText(L, -1).c_str());
  meltdown();
  CHECK(0);
}

void printHelp() {
  puts(
      "note: CLI help does not really exist in any meaningful enduser fashion, sorry, but "
      "that's OK 'cause there aren't really any usable enduser parameters");
  for (const auto& [name, description] : getFlagDescriptions()) {
    LOG("%s: %s\n", name.c_str(), description.c_str());
    printf("%s: %s\n", name.c_str(), description.c_str());
  }
}

void openWindow(const std::string& title, int width, int height) {
  window()->SetTitle(title);
  TarnWindowSettings gws;
  gws.stencil_bits = 0;
  gws.hint_flag = false;
  gws.min_width = 128;
  gws.min_height = 128;
  gws.min_aspect_ratio = float(width) / float(height);
  gws.min_inverse_aspect_ratio = float(height) / float(width);
  CHECK(window()->Create(width, height, false, gws));
  window()->SetVSync(true);
}

Font* loadDefaultFont(const std::string& font_file) {
  Font* font = Font::Load(InputStream(font_file));
  if (!font) font = Font::Load(InputStream("data/" + font_file));
  CHECK(font);
  return font;
}

void buildFrameTree() {
  world = new TableauFrame();
  Perfbar* perfbar = new Perfbar();
  world->MoveChild(world->AddChild(perfbar, 0.5, 0.5, 0.5, 0.5, 0), 100000);
  window()->AddFrame(new FocusFrame(world), 0.5, 0.5, 0.5, 0.5, 0);
  addScreenshotLayer();
}

// F12 reloads the scripts once per press: it must be up for a whole frame
// before it reloads again.
void reloadOnKey(int argc, char** argv, bool* latched) {
  const Input::KeyState* f12 = input()->GetKeyState(kKeyF12);
  if (!f12 || !f12->is_down_frame) {
    *latched = false;
    return;
  }
  if (*latched) return;
  meltdown();
  luashutdown();
  luainit(argc, argv);
  *latched = true;
}

// SIGTERM and SIGINT close the window like the user does.
bool isExitAsked() {
  if (int signal = stopRequestSignal(); signal != 0 && window()->IsCreated()) {
    LOG("Closing the window on signal %d\n", signal);
    return true;
  }
  return exiting;
}

void runFrames(int argc, char** argv) {
  int last = system()->GetTime();
  bool reload_latched = false;
  while (window()->IsCreated()) {
    system()->Think();
    int now = system()->GetTime();
    answerScriptDialogs();
    callScriptFrame(sessionLoopMs(now - last));
    reloadOnKey(argc, argv, &reload_latched);
    finishScriptFrame();
    if (isExitAsked() || isReplayFinished()) window()->Destroy();
    last = now;
  }
}

}  // namespace

void log_to_debugstring(const std::string& line) {
  if (!line.empty() && line.back() == '\n')
    printf("%s", line.c_str());
  else
    puts(line.c_str());
  dbgrecordAppend(line);
}

void fatal(const std::string& message) {
  LOG("FATAL EXPLOSION OF FAILURE: %s", message.c_str());
  fflush(stdout);
  CHECK(0);
}

void internScriptGlobalNames() {
  for (size_t i = 0; i < std::size(kScriptGlobalNames); ++i) {
    lua_pushstring(L, kScriptGlobalNames[i]);
    gScriptGlobalRefs[i] = luaL_ref(L, LUA_REGISTRYINDEX);
  }
}

void pushWrapped(ScriptGlobal function) {
  pushGlobal(kGenericWrap);
  pushGlobal(function);
}

void callScriptFrame(int elapsed_ms) {
  PerfStack scope(0, 0, 0.5);
  pushWrapped(kUiLoop);
  lua_pushnumber(L, elapsed_ms);
  if (lua_pcall(L, 2, 0, 0)) crash();
}

// Deleting an object may let go of others (a widget holds its container):
// they go in the same step.
void killDeferred() {
  while (!to_be_killed.empty()) {
    std::vector<DontKillMeBro_KillerBase*> dying;
    dying.swap(to_be_killed);
    for (DontKillMeBro_KillerBase* killer : dying) delete killer;
  }
}

void finishScriptFrame() {
  {
    PerfStack scope(0, 0.5, 0);
    pushWrapped(kGcStep);
    if (lua_pcall(L, 1, 0, 0)) crash();
  }
  killDeferred();
  ScriptDialog::RemoveClosed();
  fendle_glutil_tick();
}

void answerScriptDialogs() {
  for (ScriptDialog* dialog : ScriptDialog::TakeAnswered()) {
    pushGlobal(kUiDialog);
    bool is_defined = lua_isfunction(L, -1);
    lua_pop(L, 1);
    if (!is_defined) continue;
    pushWrapped(kUiDialog);
    if (!pushDialogHandle(L, dialog)) {
      lua_pop(L, 2);
      continue;
    }
    lua_pushstring(L, dialog->GetAnswer());
    if (dialog->HasPrompt())
      lua_pushlstring(L, dialog->GetText().data(), dialog->GetText().size());
    else
      lua_pushnil(L);
    if (lua_pcall(L, 4, 0, 0)) crash();
  }
}

int fendle_init(const std::string& title, const std::string& font_file, int width, int height,
                int argc, char** argv) {
  phys_screenx = width;
  phys_screeny = height;
  LogToFunction(log_to_debugstring, false);
  SetFatalErrorHandler(fatal, false);
  installStopSignalHandlers();
  System::Init();
  setInitFlagFile("fendle/settings");
  const char** args = const_cast<const char**>(argv);
  initProgram(&argc, &args);
  argv = const_cast<char**>(args);
  if (FLAGS_help) {
    printHelp();
    return 0;
  }
  if (!beginSession(&argc, &argv)) return kExitUnusableSession;
  openWindow(title, width, height);
  probeScreenshotBuffer();
  InitDefaultFrameStyle(loadDefaultFont(font_file));
  buildFrameTree();
  luainit(argc, argv);
  KeyList keys;
  keys.BeginKeyListening();
  runFrames(argc, argv);
  keys.StopKeyListening();
  endSession();
  meltdown();
  luashutdown();
  clean_up_sounds();
  System::ShutDown();
  LOG("exiting");
  return 0;
}

void luainit(int argc, char** argv) {
  L = luaL_newstate();
  luaL_openlibs(L);
  internScriptGlobalNames();
  fendle_open_script_api(L);
  adaptaload("wrap.lua");
  pushWrapped(kWrapInit);
  lua_pushstring(L, game_platform);
  for (int i = 0; i < argc; ++i) lua_pushstring(L, argv[i]);
  callOrDie(argc + 1, 0);
  if (!last_preserved_token.empty()) {
    pushWrapped(kDeFuckshit);
    lua_pushlstring(L, last_preserved_token.data(), last_preserved_token.size());
    callOrDie(1, 0);
  }
  uilayer = new Layer();
}

void luashutdown() {
  std::string hook = Format(
      "if pepperfish_profiler then pepperfish_profiler:stop()  local outfile = "
      "io.open(\"profile_%d.txt\", \"w\") pepperfish_profiler:report(outfile) outfile:close() end",
      int(time(nullptr)));
  CHECK_LUA(luaL_loadstring(L, hook.c_str()) == 0 && lua_pcall(L, 0, LUA_MULTRET, 0) == 0);
  LOG("lua closing");
  lua_close(L);
  LOG("lua closed");
  L = nullptr;
  delete uilayer;
  uilayer = nullptr;
}

void meltdown() {
  pushWrapped(kFuckshit);
  callOrDie(0, 1);
  if (lua_isstring(L, -1)) {
    size_t length = 0;
    const char* token = lua_tolstring(L, -1, &length);
    last_preserved_token.assign(token, length);
  }
  lua_pop(L, 1);
}

void adaptaload(const std::string& name) {
  auto load = [&](const std::string& path) {
    return luaL_loadfile(L, path.c_str()) == 0 && lua_pcall(L, 0, LUA_MULTRET, 0) == 0;
  };
  if (load("data/" + name)) return;
  lua_pop(L, 1);
  if (!load("fendle/" + name)) failWithLuaError(__LINE__);
}
