// How the real program ends when it is not the user who closes its window: a
// signal from the system, or the X server going away under it. Either way the
// normal shut-down runs and the process exits.
#include <gtest/gtest.h>

#include <csignal>

#include "support/Game.h"

namespace {

using namespace testing_support;
using namespace std::chrono_literals;

const char* const kScript = R"(
local frames = 0
function UI_Loop()
  frames = frames + 1
  if frames == 5 then print('scripts running') end
end
function fuckshit() print('saving') end
)";

// The shut-down's lines, in order, and after them nothing of the crash path.
void ExpectNormalShutDown(const RunResult& r) {
  EXPECT_FALSE(r.timedOut) << "still running\n" << r.out;
  ASSERT_TRUE(r.exited) << r.out << r.err;
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  size_t at = 0;
  for (const char* line :
       {"Destroying window Mist Vale", "saving", "lua closing", "lua closed", "exiting"}) {
    at = r.out.find(line, at);
    ASSERT_NE(at, std::string::npos) << "missing in order: " << line << "\n" << r.out;
  }
  EXPECT_EQ(r.out.find("Error at"), std::string::npos) << r.out;
}

ProcessOptions Options(const GameDir& dir, const VirtualDisplay& display) {
  ProcessOptions options = gameOptions(dir, display);
  options.timeout = 30s;  // bounds the wait for the end
  return options;
}

TEST(ShutDown, TermAndInterruptSignalsCloseTheWindowLikeTheUser) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    VirtualDisplay display;
    GameDir dir(kScript);
    Child game({mistvaleBinary()}, Options(dir, display));
    ASSERT_TRUE(game.waitForOutput("scripts running", 30s)) << game.outputSoFar();
    game.kill(signal);
    RunResult r = game.wait();
    ExpectNormalShutDown(r);
    EXPECT_NE(r.out.find("Closing the window on signal " + std::to_string(signal)),
              std::string::npos)
        << r.out;
  }
}

TEST(ShutDown, LosingTheDisplayEndsTheProgram) {
  VirtualDisplay display;
  GameDir dir(kScript);
  Child game({mistvaleBinary()}, Options(dir, display));
  ASSERT_TRUE(game.waitForOutput("scripts running", 30s)) << game.outputSoFar();
  display.kill();
  RunResult r = game.wait();
  ExpectNormalShutDown(r);
  EXPECT_NE(r.out.find("Lost the connection to the display"), std::string::npos) << r.out;
}

}  // namespace
