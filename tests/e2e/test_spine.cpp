// The host's start-up, script loading, frame calls and shut-down, seen from
// outside: the real executable, the test's own scripts, a private display.
#include <gtest/gtest.h>

#include <csignal>

#include "support/Game.h"

using namespace testing_support;

namespace {

// Ends the program cleanly after the given number of frames.
std::string exitAfter(int frames) {
  // The countdown runs once per frame, so exitAfter(3) calls TriggerExit in the third frame and
  // exitAfter(1) in the first.
  return "local frames_left = " + std::to_string(frames) +
         "\nfunction UI_Loop() frames_left = frames_left - 1 "
         "if frames_left <= 0 then TriggerExit() end end\n";
}

class Spine : public ::testing::Test {
 protected:
  VirtualDisplay display;
};

// "lua closing" stays absent, which shows that --help ends before the script state is ever made.
TEST_F(Spine, HelpPrintsTheFlagsAndStopsBeforeTheWindow) {
  GameDir dir(exitAfter(1));
  RunResult r = runGame(dir, display, {"--help"});
  ASSERT_TRUE(r.exited) << r.out;
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("note: CLI help does not really exist in any meaningful enduser fashion"),
            std::string::npos);
  for (const char* line : {"addrline: Call addr2line for stack traces\n", "help: Get help\n",
                           "report: Attempt to report errors\n",
                           "watch: Reload the scripts when a file under data/ or fendle/ is "
                           "saved; show script errors on screen until then instead of ending\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line;
  EXPECT_EQ(r.out.find("lua closing"), std::string::npos);
}

TEST_F(Spine, CleanExitRunsTheShutDownInOrder) {
  GameDir dir(exitAfter(3) + "function fuckshit() print('saving') end\n");
  RunResult r = runGame(dir, display);
  ASSERT_TRUE(r.exited) << r.out << r.err;
  EXPECT_EQ(r.status, 0);
  // If any line is missing, find returns npos, the largest size_t. An npos for "saving" or "lua
  // closing" then fails the comparisons below, and the assert covers "exiting".
  size_t saving = r.out.find("saving"), closing = r.out.find("lua closing"),
         closed = r.out.find("lua closed"), exiting = r.out.find("exiting");
  ASSERT_NE(exiting, std::string::npos) << r.out;
  EXPECT_LT(saving, closing);
  EXPECT_LT(closing, closed);
  EXPECT_LT(closed, exiting);
}

// data/wrap.lua is preferred over fendle/wrap.lua. A data script that fails while loading falls
// back to the fendle one, and its error text "boom" must not reach the output.
TEST_F(Spine, StartScriptPrecedence) {
  const std::string fendleScript =
      std::string(kScriptPrelude) + exitAfter(1) + "print('fendle script ran')\n";
  struct Case {
    const char* name;
    const char* dataScript;  // null: no data/wrap.lua
    bool fendlePresent;
    const char* expected;
  } cases[] = {
      {"data wins", "print('data script ran')", true, "data script ran"},
      {"failing data falls back", "print('data began') error('boom')", true, "fendle script ran"},
      {"fendle alone", nullptr, true, "fendle script ran"},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty GameDir, so a file from one case never decides the next.
    GameDir dir;
    if (c.dataScript) dir.write("data/wrap.lua", fendleScript + c.dataScript + "\n");
    if (c.fendlePresent) dir.write("fendle/wrap.lua", fendleScript);
    RunResult r = runGame(dir, display);
    EXPECT_TRUE(r.exited && r.status == 0) << c.name << "\n" << r.out;
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << c.name << "\n" << r.out;
    EXPECT_EQ(r.out.find("boom"), std::string::npos) << c.name;
  }
}

TEST_F(Spine, MissingStartScriptEndsThroughTheCheck) {
  GameDir dir;
  // With no start script the host fails a check in core.cpp and dies by SIGKILL. --noreport keeps
  // the reporter out.
  RunResult r = runGame(dir, display, {"--noreport"});
  EXPECT_FALSE(r.exited);
  EXPECT_EQ(r.signal, SIGKILL);
  EXPECT_NE(r.out.find("Error at fendle/core.cpp"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("cannot open fendle/wrap.lua"), std::string::npos) << r.out;
}

TEST_F(Spine, AFailingProfilerHookLogsTheLuaErrorBeforeTheCheckEnds) {
  GameDir dir(exitAfter(1) +
              "pepperfish_profiler = {stop = function() error('profiler jammed') end}\n");
  RunResult r = runGame(dir, display, {"--noreport"});
  EXPECT_FALSE(r.exited);
  EXPECT_EQ(r.signal, SIGKILL);
  // The check's "Error at" line comes before the Lua message, and the Lua shut-down never starts.
  size_t check = r.out.find("Error at fendle/core.cpp"), message = r.out.find("profiler jammed");
  ASSERT_NE(check, std::string::npos) << r.out;
  ASSERT_NE(message, std::string::npos) << r.out;
  EXPECT_LT(check, message);
  EXPECT_EQ(r.out.find("lua closing"), std::string::npos) << r.out;
}

TEST_F(Spine, WrapInitReceivesPlatformProgramAndRemainingArguments) {
  GameDir dir(exitAfter(1) +
              "function wrap_init(...) print('init:' .. table.concat({...}, '|')) end\n");
  RunResult r = runGame(dir, display, {"attract"});
  ASSERT_TRUE(r.exited) << r.out;
  // The script joins its arguments with "|". The first is the platform name, then the binary path,
  // then "attract", the argument left over after the host's flags.
  EXPECT_NE(r.out.find("init:linux|" + mistvaleBinary() + "|attract"), std::string::npos) << r.out;
}

TEST_F(Spine, FrameTimesAndCallOrder) {
  GameDir dir(R"(
local n = 0
function UI_Loop(ms)
  n = n + 1
  print(string.format('loop %d %s', n, type(ms)))
  if n == 3 then TriggerExit() end
end
function gcstep() print('gc ' .. n) end
)");
  RunResult r = runGame(dir, display);
  ASSERT_TRUE(r.exited) << r.out;
  size_t pos = 0;
  // Each search starts where the previous one matched, so each frame's UI_Loop, given a number of
  // ms, must run before that frame's gcstep.
  for (const char* step :
       {"loop 1 number", "gc 1", "loop 2 number", "gc 2", "loop 3 number", "gc 3"}) {
    pos = r.out.find(step, pos);
    ASSERT_NE(pos, std::string::npos) << step << "\n" << r.out;
  }
}

TEST_F(Spine, ScriptErrorInTheFrameCrashesAfterSaving) {
  GameDir dir(R"(
function UI_Loop() error('kaboom') end
function fuckshit() print('last words') end
)");
  RunResult r = runGame(dir, display, {"--noreport"});
  EXPECT_FALSE(r.exited);
  EXPECT_EQ(r.signal, SIGKILL);
  // The Crash line comes first, then the error text, then the output of the script's save
  // function. The process still ends by SIGKILL.
  size_t crash = r.out.find("Crash\n"), message = r.out.find("kaboom"),
         words = r.out.find("last words");
  ASSERT_NE(crash, std::string::npos) << r.out;
  EXPECT_LT(crash, message);
  EXPECT_LT(message, words);
}

TEST_F(Spine, ReplacedGlobals) {
  GameDir dir(exitAfter(1) + R"(
print(1, nil, true)
local function err(f, ...) local ok, e = pcall(f, ...) return ok and 'ok' or e end
print('r0:' .. err(math.random, 0))
print('r32:' .. err(math.random, 3, 2))
print('r123:' .. err(math.random, 1, 2, 3))
local same = true
for i = 1, 100 do same = same and math.random(5, 5) == 5 end
print('r55:' .. tostring(same))
local inrange = true
for i = 1, 1000 do local v = math.random(3) inrange = inrange and v >= 1 and v <= 3 and v % 1 == 0 end
print('r3:' .. tostring(inrange))
math.randomseed(42) local a = {math.random(), math.random(1000)}
math.randomseed(42) local b = {math.random(), math.random(1000)}
print('seed:' .. tostring(a[1] == b[1] and a[2] == b[2]))
local t = {}
print('addr:' .. tostring(toaddress(t) == toaddress(t)) .. tostring(toaddress(t) ~= toaddress({})))
)");
  RunResult r = runGame(dir, display);
  ASSERT_TRUE(r.exited) << r.out;
  // print separates values with tabs. The replaced math.random reports empty intervals and too
  // many arguments as errors, returns only integers in range, and repeats its sequence after the
  // same seed. toaddress is stable for one table and differs between two tables.
  for (const char* expected :
       {"1\tnil\ttrue\n", "r0:bad argument #1 to '?' (interval is empty)",
        "r32:bad argument #2 to '?' (interval is empty)", "r123:wrong number of arguments",
        "r55:true", "r3:true", "seed:true", "addr:truetrue"})
    EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
}

TEST_F(Spine, AnnotatedTracebacks) {
  // Concatenating '' after the recursive call stops it from being a tail call, so every dive level
  // stays on the stack. A local self with __name adds "in frame (Title)" to that level's line.
  GameDir dir(exitAfter(1) + R"(
local function dive(n, f) if n > 1 then return dive(n - 1, f) .. '' end return f() end
local function count(s, what) local c = 0 for _ in s:gmatch(what) do c = c + 1 end return c end
local deep = dive(30, debugstack_annotated)
print('deep:' .. count(deep, '\n\t') .. ':' .. count(deep, '\n\t%.%.%.'))
local shallow = dive(21, debugstack_annotated)
print('shallow:' .. count(shallow, '\n\t') .. ':' .. count(shallow, '\n\t%.%.%.'))
local function framed() local self = {__name = 'Title'} return debugstack_annotated() end
print('framed:' .. framed():match('[^\n]*\n\t([^\n]*)'))
print('entry:' .. get_stack_entry(1))
)");
  RunResult r = runGame(dir, display);
  ASSERT_TRUE(r.exited) << r.out;
  // 30 dives and the main chunk: 11 levels, "...", the last 10.
  EXPECT_NE(r.out.find("deep:22:1"), std::string::npos) << r.out;
  // 21 dives and the main chunk: 22 levels, all listed.
  EXPECT_NE(r.out.find("shallow:22:0"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("in function 'framed' in frame (Title)"), std::string::npos) << r.out;
  // get_stack_entry(1) names a place in data/wrap.lua, the file the script runs from.
  EXPECT_NE(r.out.find("entry:data/wrap.lua:"), std::string::npos) << r.out;
}

}  // namespace
