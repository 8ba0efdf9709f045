// --watch in the real program: a saved script replaces the running ones with
// their token handed over, and a script error shows the error screen, with
// the program still running, until a save or F12 starts the scripts again.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "support/Game.h"
#include "support/WindowPicture.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

constexpr std::chrono::seconds kWait{30};

// A version of the game: it draws green, says when it started and when it
// runs, and hands over a token naming itself.
std::string game(const std::string& version, const std::string& extra = "") {
  return std::string(kScriptPrelude) + "local version = '" + version + "'\n" + R"(
local frames = 0
function wrap_init() print('started ' .. version) end
function de_fuckshit(token) print(version .. ' was handed ' .. token) end
function UI_Loop()
  frames = frames + 1
  if frames == 3 then print(version .. ' running') end
end
function render() gl.ClearColor(0, 0.7, 0, 1) gl.Clear('COLOR_BUFFER_BIT') end
function fuckshit() return 'token of ' .. version end
)" + extra;
}

// "data/wrap.lua:N:" for the line of `script` that holds `text`.
std::string positionOf(const std::string& script, const std::string& text) {
  const size_t at = script.find(text);
  const auto line = std::count(script.begin(), script.begin() + long(at), '\n') + 1;
  return "data/wrap.lua:" + std::to_string(line) + ":";
}

bool isGreen(uint32_t p) {
  return (p >> 8 & 0xFF) > 150 && (p >> 16 & 0xFF) < 40 && (p & 0xFF) < 40;
}
bool isDark(uint32_t p) {
  return (p >> 16 & 0xFF) < 40 && (p >> 8 & 0xFF) < 40 && (p & 0xFF) < 40;
}
bool isBright(uint32_t p) {
  return (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF) > 450;
}

class ReloadOnSave : public ::testing::Test {
 protected:
  void start(const std::string& script) {
    dir.write("data/wrap.lua", script);
    from = 0;
    child = std::make_unique<Child>(std::vector<std::string>{mistvaleBinary(), "--watch"},
                                    gameOptions(dir, display));
  }
  // Saves the start script as editors that write a new file and rename it do.
  void saveByRename(const std::string& script) {
    from = child->outputSoFar().size();
    dir.write("data/.wrap.lua.new", script);
    fs::rename(dir / "data/.wrap.lua.new", dir / "data/wrap.lua");
  }
  void saveInPlace(const std::string& script) {
    from = child->outputSoFar().size();
    dir.write("data/wrap.lua", script);
  }
  bool waitFor(const std::string& line) { return child->waitForOutput(line, kWait, from); }
  size_t count(const std::string& what) const {
    std::string out = child->outputSoFar();
    size_t n = 0;
    for (size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) n++;
    return n;
  }
  // Waits until the window shows a picture for which `test` holds.
  bool waitForPicture(const std::function<bool(const WindowPicture&)>& test) {
    return waitUntil([&] { return captureWindow(display, "Mist Vale", &picture) && test(picture); },
                     kWait);
  }
  // SIGTERM closes the window as the user does: a normal end.
  void expectNormalEnd() {
    child->kill(SIGTERM);
    RunResult r = child->wait();
    EXPECT_TRUE(r.exited && r.status == 0) << r.out << r.err;
    EXPECT_NE(r.out.find("exiting"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Crash"), std::string::npos) << r.out;
  }

  VirtualDisplay display;
  GameDir dir;
  std::unique_ptr<Child> child;
  size_t from = 0;
  WindowPicture picture;
};

TEST_F(ReloadOnSave, ASavedScriptReplacesTheRunningOneAndTakesItsToken) {
  start(game("one"));
  ASSERT_TRUE(waitFor("one running")) << child->outputSoFar();

  saveByRename(game("two"));
  ASSERT_TRUE(waitFor("two was handed token of one")) << child->outputSoFar();
  ASSERT_TRUE(waitFor("two running")) << child->outputSoFar();

  saveInPlace(game("three"));
  ASSERT_TRUE(waitFor("three was handed token of two")) << child->outputSoFar();
  ASSERT_TRUE(waitFor("three running")) << child->outputSoFar();
  // One reload per save, however many events the save made.
  EXPECT_EQ(count("Scripts saved, reloading"), 2u) << child->outputSoFar();
  expectNormalEnd();
}

TEST_F(ReloadOnSave, ASavedSyntaxErrorShowsTheErrorScreenAndTheFixResumes) {
  start(game("one"));
  ASSERT_TRUE(waitFor("one running")) << child->outputSoFar();
  ASSERT_TRUE(waitForPicture([](const WindowPicture& p) { return p.share(isGreen) > 0.9; }));

  const std::string broken = game("broken", "local x = = 1\n");
  saveInPlace(broken);
  ASSERT_TRUE(waitFor(positionOf(broken, "local x = = 1") + " unexpected symbol near '='"))
      << child->outputSoFar();
  // The host's dark screen with the error in light text in its upper part;
  // none of the scripts' green.
  ASSERT_TRUE(waitForPicture([](const WindowPicture& p) {
    return p.share(isDark) > 0.8 && p.share(isBright) > 0.001 && p.share(isGreen) == 0;
  })) << child->outputSoFar();
  bool text_at_top = false;
  for (int y = 0; y < picture.height / 4 && !text_at_top; ++y)
    for (int x = 0; x < picture.width / 2 && !text_at_top; ++x)
      text_at_top = isBright(picture.at(x, y));
  EXPECT_TRUE(text_at_top);

  saveByRename(game("fixed"));
  // The broken scripts never handed over a token: the last one goes on.
  ASSERT_TRUE(waitFor("fixed was handed token of one")) << child->outputSoFar();
  ASSERT_TRUE(waitFor("fixed running")) << child->outputSoFar();
  ASSERT_TRUE(waitForPicture([](const WindowPicture& p) { return p.share(isGreen) > 0.9; }));
  expectNormalEnd();
}

// An error in any call of the scripts stops them, not the program: it is
// logged with its traceback, the scripts that had started save their token,
// and F12 starts them again from the error screen.
TEST_F(ReloadOnSave, AScriptErrorWaitsOnTheErrorScreenWithItsTraceback) {
  struct Case {
    const char* name;
    const char* script;
    // What F12 brings: the token the new start gets, or the error again for
    // scripts that fail as they start.
    const char* after_reload;
  } cases[] = {
      {"wrap_init", "function wrap_init() failing_step() end\n", "failed in wrap_init"},
      {"UI_Loop",
       "local n = 0\nfunction UI_Loop() n = n + 1 if n == 5 then failing_step() end end\n"
       "function fuckshit() return 'saved at ' .. n end\n",
       "two was handed saved at 5"},
      {"render", "function render() failing_step() end\n", "two was handed token of two"},
      {"gcstep", "function gcstep() failing_step() end\n", "two was handed token of two"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string raise = std::string("error('failed in ") + c.name + "')";
    const std::string script =
        game("two", "function failing_step() " + raise + " end\n" + c.script);
    start(game("one"));
    ASSERT_TRUE(waitFor("one running")) << child->outputSoFar();
    saveInPlace(script);
    ASSERT_TRUE(waitFor(positionOf(script, raise) + " failed in " + c.name + "\nstack traceback:"))
        << child->outputSoFar();
    ASSERT_TRUE(waitFor("in function 'failing_step'")) << child->outputSoFar();
    ASSERT_TRUE(waitForPicture([](const WindowPicture& p) { return p.share(isDark) > 0.8; }));

    from = child->outputSoFar().size();
    ASSERT_TRUE(xdotool(display, {"search", "--name", "Mist Vale", "windowfocus", "--sync"}));
    ASSERT_TRUE(xdotool(display, {"key", "F12"}));
    ASSERT_TRUE(waitFor(c.after_reload)) << child->outputSoFar();
    expectNormalEnd();
  }
}

}  // namespace
