// The script host: program entry, start-up, the frame loop, and the life of
// the Lua state that the game's scripts run in.
#include "fendle/core.h"

#include <lua.hpp>

#include <cstdio>
#include <cstring>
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
#include "fendle/bind/ScriptHolder.h"
#include "fendle/core_glutil.h"
#include "fendle/core_lualib.h"
#include "fendle/core_script.h"
#include "fendle/core_texture.h"
#include "fendle/debug.h"
#include "fendle/error_screen.h"
#include "fendle/game_folder.h"
#include "fendle/game_identity.h"
#include "fendle/os.h"
#include "fendle/perfbar.h"
#include "fendle/script_watch.h"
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
DEFINE_FLAG_BOOL(watch, false,
                 "Reload the scripts when a file under data/ or fendle/ is saved; show script "
                 "errors on screen until then instead of ending");

namespace {

// The names of the scripts' globals, kept as Lua strings in the registry so
// that the lookups at every call need not hash them again.
const char* const kScriptGlobalNames[] = {"generic_wrap", "wrap_init", "de_fuckshit",
                                          "UI_Loop",      "gcstep",    "render",
                                          "UI_Key",       "fuckshit",  "UI_Dialog"};
int gScriptGlobalRefs[std::size(kScriptGlobalNames)];

// With --watch: the screen that shows a script error, and the error that
// stopped the scripts, until they start again.
ErrorScreen* gErrorScreen = nullptr;
bool gScriptsFailed = false;
std::string gScriptError;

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

// A script call made during start-up or shut-down: an error is fatal, or with
// --watch stops the scripts.
[[nodiscard]] bool callOrDie(int args, int results) {
  if (callScript(args + 1, results) == 0) return true;
  if (!FLAGS_watch) failWithLuaError(__LINE__);
  stopScriptsOnError(false);
  return false;
}

// The message handler of script calls under --watch: the error with the Lua
// traceback of where it was raised, unless the scripts' own handler gave one.
int w_addTraceback(lua_State* L) {
  if (!lua_isstring(L, 1)) {
    lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    lua_replace(L, 1);
  }
  if (std::strstr(lua_tostring(L, 1), "stack traceback:")) return 1;
  lua_settop(L, 1);
  lua_pushliteral(L, "\n");
  w_debugstack_annotated(L);
  lua_concat(L, 3);
  return 1;
}

// A failed frame call: the scripts get to save what they can, then we end.
void crash() {
  if (FLAGS_watch) return stopScriptsOnError(true);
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

// Everything after this reads the game's files by relative paths, and the
// identity names the window, the configuration folder and the crash files.
GameIdentity enterGame(const std::string& title, const std::string& font_file, int width,
                       int height, const char* argv0) {
  enterGameFolder(argv0);
  const GameIdentity game =
      loadGameIdentity(kGameIdentityFile, currentGameIdentity(title, font_file, width, height));
  useGameIdentity(game);
  phys_screenx = game.width;
  phys_screeny = game.height;
  return game;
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
  if (!FLAGS_watch) return;
  gErrorScreen = new ErrorScreen();
  world->MoveChild(world->AddChild(gErrorScreen, 0.5, 0.5, 0.5, 0.5, 0), 50000);
}

// F12 and a save start the scripts again; running ones hand over their token.
void reloadScripts(int argc, char** argv) {
  if (scriptsAreRunning()) meltdown();
  if (L) luashutdown();
  gScriptsFailed = false;
  gScriptError.clear();
  if (gErrorScreen) gErrorScreen->Clear();
  luainit(argc, argv);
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
  reloadScripts(argc, argv);
  *latched = true;
}

// With --watch, a burst of saves under data/ or fendle/ reloads like F12.
void reloadOnSave(int argc, char** argv, ScriptWatch* watch, int now) {
  if (!FLAGS_watch || !watch->TakeSettledChange(now)) return;
  LOG("Scripts saved, reloading\n");
  reloadScripts(argc, argv);
}

// Scripts stopped by an error close here, between frames, and the error
// screen takes their place.
void closeFailedScripts() {
  if (!gScriptsFailed || !L) return;
  luashutdown();
  gErrorScreen->ShowError(gScriptError);
}

// SIGTERM and SIGINT close the window like the user does.
bool isExitAsked() {
  if (int signal = stopRequestSignal(); signal != 0 && window()->IsCreated()) {
    LOG("Closing the window on signal %d\n", signal);
    return true;
  }
  return exiting;
}

void runFrames(int argc, char** argv, ScriptWatch* watch) {
  int last = system()->GetTime();
  bool reload_latched = false;
  while (window()->IsCreated()) {
    system()->Think();
    int now = system()->GetTime();
    answerScriptDialogs();
    callScriptFrame(sessionLoopMs(now - last));
    reloadOnKey(argc, argv, &reload_latched);
    reloadOnSave(argc, argv, watch, now);
    closeFailedScripts();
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

bool scriptsAreRunning() {
  return L && !gScriptsFailed;
}

int callScript(int args, int results) {
  if (!FLAGS_watch) return lua_pcall(L, args, results, 0);
  const int handler = lua_gettop(L) - args;
  lua_pushcfunction(L, w_addTraceback);
  lua_insert(L, handler);
  const int status = lua_pcall(L, args, results, handler);
  lua_remove(L, handler);
  return status;
}

void stopScriptsOnError(bool save_token) {
  std::string error = luaErrorText(L, -1);
  lua_pop(L, 1);
  LOG("Script error, the scripts wait for a save to start again:\n%s\n", error.c_str());
  if (gScriptsFailed) return;
  gScriptsFailed = true;
  gScriptError = std::move(error);
  if (save_token) meltdown();
}

void callScriptFrame(int elapsed_ms) {
  if (!scriptsAreRunning()) return;
  PerfStack scope(0, 0, 0.5);
  pushWrapped(kUiLoop);
  lua_pushnumber(L, elapsed_ms);
  if (callScript(2, 0)) crash();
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
  if (scriptsAreRunning()) {
    PerfStack scope(0, 0.5, 0);
    pushWrapped(kGcStep);
    if (callScript(1, 0)) crash();
  }
  killDeferred();
  ScriptDialog::RemoveClosed();
  fendle_glutil_tick();
}

void answerScriptDialogs() {
  for (ScriptDialog* dialog : ScriptDialog::TakeAnswered()) {
    if (!scriptsAreRunning()) continue;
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
    if (callScript(4, 0)) crash();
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
  const GameIdentity game = enterGame(title, font_file, width, height, argv[0]);
  setInitFlagFile("fendle/settings");
  const char** args = const_cast<const char**>(argv);
  initProgram(&argc, &args);
  argv = const_cast<char**>(args);
  if (FLAGS_help) {
    printHelp();
    return 0;
  }
  if (!beginSession(&argc, &argv)) return kExitUnusableSession;
  openWindow(game.title, game.width, game.height);
  probeScreenshotBuffer();
  InitDefaultFrameStyle(loadDefaultFont(game.font));
  buildFrameTree();
  ScriptWatch watch;
  if (FLAGS_watch && !watch.Watch({"data", "fendle"})) LOG("No script folder to watch\n");
  luainit(argc, argv);
  KeyList keys;
  keys.BeginKeyListening();
  runFrames(argc, argv, &watch);
  keys.StopKeyListening();
  endSession();
  if (scriptsAreRunning()) meltdown();
  if (L) luashutdown();
  clean_up_sounds();
  System::ShutDown();
  LOG("exiting");
  return 0;
}

namespace {

// The start script, wrap_init and the token: false when an error stopped them.
bool startScripts(int argc, char** argv) {
  if (!adaptaload("wrap.lua")) return false;
  pushWrapped(kWrapInit);
  lua_pushstring(L, game_platform);
  for (int i = 0; i < argc; ++i) lua_pushstring(L, argv[i]);
  if (!callOrDie(argc + 1, 0)) return false;
  if (last_preserved_token.empty()) return true;
  pushWrapped(kDeFuckshit);
  lua_pushlstring(L, last_preserved_token.data(), last_preserved_token.size());
  return callOrDie(1, 0);
}

}  // namespace

void luainit(int argc, char** argv) {
  L = luaL_newstate();
  luaL_openlibs(L);
  internScriptGlobalNames();
  fendle_open_script_api(L);
  if (startScripts(argc, argv)) uilayer = new Layer();
}

void luashutdown() {
  std::string hook = Format(
      "if pepperfish_profiler then pepperfish_profiler:stop()  local outfile = "
      "io.open(\"profile_%d.txt\", \"w\") pepperfish_profiler:report(outfile) outfile:close() end",
      int(time(nullptr)));
  const bool hook_ran = luaL_loadstring(L, hook.c_str()) == 0 && callScript(0, LUA_MULTRET) == 0;
  if (!hook_ran && FLAGS_watch)
    stopScriptsOnError(false);
  else
    CHECK_LUA(hook_ran);
  LOG("lua closing");
  lua_close(L);
  LOG("lua closed");
  L = nullptr;
  delete uilayer;
  uilayer = nullptr;
}

void meltdown() {
  pushWrapped(kFuckshit);
  if (!callOrDie(0, 1)) return;
  if (lua_isstring(L, -1)) {
    size_t length = 0;
    const char* token = lua_tolstring(L, -1, &length);
    last_preserved_token.assign(token, length);
  }
  lua_pop(L, 1);
}

bool adaptaload(const std::string& name) {
  int file_status = 0;
  auto load = [&](const std::string& path) {
    file_status = luaL_loadfile(L, path.c_str());
    return file_status == 0 && callScript(0, LUA_MULTRET) == 0;
  };
  if (load("data/" + name)) return true;
  const bool data_file_exists = file_status != LUA_ERRFILE;
  const int data_error = lua_gettop(L);
  if (load("fendle/" + name)) {
    lua_remove(L, data_error);
    return true;
  }
  if (!FLAGS_watch) failWithLuaError(__LINE__);
  // The errors of the files that are there, the game's own first: that is
  // the one its author is after.
  std::string error = luaErrorText(L, -1);
  if (data_file_exists)
    error = luaErrorText(L, data_error) + (file_status == LUA_ERRFILE ? "" : "\n" + error);
  lua_settop(L, data_error - 1);
  lua_pushlstring(L, error.data(), error.size());
  stopScriptsOnError(false);
  return false;
}
