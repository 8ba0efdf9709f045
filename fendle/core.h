// The script host: start-up, frame loop, Lua state and the state they share.
#pragma once

#include <string>
#include <vector>

#include "fendle/args.h"

struct lua_State;
class TableauFrame;
class Layer;
struct DontKillMeBro_KillerBase;

extern lua_State* L;
extern int phys_screenx, phys_screeny;
extern TableauFrame* world;
extern Layer* uilayer;
extern bool exiting;
extern bool perfbar_enabled;
extern std::vector<DontKillMeBro_KillerBase*> to_be_killed;
extern std::string last_preserved_token;
DECLARE_FLAG_BOOL(watch);

// The host's log function: the line on standard output and in the record
// that the debug dump is made from.
void log_to_debugstring(const std::string& line);
// The host's fatal-error handler: every fatal error of the library ends in
// the host's failure path.
void fatal(const std::string& message);

// Runs the whole program: start-up, frame loop and shut-down. Returns the
// program's exit status: 0, or kExitUnusableSession (fendle/session.h).
int fendle_init(const std::string& title, const std::string& font_file, int width, int height,
                int argc, char** argv);

// The scripts' globals that the host calls.
enum ScriptGlobal {
  kGenericWrap,
  kWrapInit,
  kDeFuckshit,
  kUiLoop,
  kGcStep,
  kRender,
  kUiKey,
  kFuckshit,
  kUiDialog
};
// Prepares the fast lookups of those names in a new state `L`; luainit does it.
void internScriptGlobalNames();
// Pushes generic_wrap and the script function, both looked up now, ready for
// the call's arguments.
void pushWrapped(ScriptGlobal function);

// Whether a Lua state runs scripts that no error has stopped.
bool scriptsAreRunning();
// Calls the function below its `args` arguments in protected mode, like
// lua_pcall; with --watch an error comes back with its Lua traceback.
int callScript(int args, int results);
// With --watch, a script error (on top of the stack) stops the scripts rather
// than the program: it is logged, and the error screen shows it until a save
// or F12 starts them again. `save_token` lets scripts that had started hand
// over their token first.
void stopScriptsOnError(bool save_token);

// One frame's script work around the reload check: UI_Loop with the elapsed
// milliseconds; then gcstep, the deferred kills and the GL deletions.
void callScriptFrame(int elapsed_ms);
void finishScriptFrame();
// Deletes the engine objects that the scripts let go of, and the ones those
// let go of in turn.
void killDeferred();
// The dialogs answered in this frame go, and UI_Dialog hears each answer.
void answerScriptDialogs();

void luainit(int argc, char** argv);
void luashutdown();
void meltdown();
// Loads and runs data/<name>, or fendle/<name> when that fails; false when
// both failed under --watch (without it that ends the program).
bool adaptaload(const std::string& name);
