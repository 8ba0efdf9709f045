// The real game window under a private X server: a key sent with xdotool goes
// through the platform, the input replay and the host's reload check.
#include <gtest/gtest.h>

#include <thread>

#include "support/Game.h"

namespace {

using namespace testing_support;
using namespace std::chrono_literals;

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

// Every start of the scripts prints a line; each lives for 300 frames, then
// ends the program.
const char* const kScript = R"(
print('scripts started')
local frames = 0
function UI_Loop()
  frames = frames + 1
  if frames == 5 then print('scripts running') end
  if frames >= 300 then TriggerExit() end
end
)";

TEST(WindowKeys, HeldF12ReloadsTheScriptsExactlyOnce) {
  VirtualDisplay display;
  GameDir dir(kScript);
  ProcessOptions options = gameOptions(dir, display);
  options.timeout = 60s;
  Child game({mistvaleBinary()}, options);
  ASSERT_TRUE(game.waitForOutput("scripts running", 20s)) << game.outputSoFar();

  ASSERT_TRUE(xdotool(display, {"search", "--name", "Mist Vale", "windowfocus", "--sync"}));
  ASSERT_TRUE(xdotool(display, {"keydown", "F12"}));
  std::this_thread::sleep_for(1500ms);  // many frames and key repeats while held
  ASSERT_TRUE(xdotool(display, {"keyup", "F12"}));

  RunResult result = game.wait();
  ASSERT_TRUE(result.exited) << result.out << result.err;
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(count(result.out, "scripts started"), 2u) << result.out;
  EXPECT_NE(result.out.find("exiting"), std::string::npos) << result.out;
}

// The user drags the window to a square; it comes back to 4:3 with at least
// the area asked for.
TEST(WindowKeys, AResizedWindowKeepsItsShape) {
  VirtualDisplay display;
  GameDir dir(kScript);
  ProcessOptions options = gameOptions(dir, display);
  options.timeout = 60s;
  Child game({mistvaleBinary()}, options);
  ASSERT_TRUE(game.waitForOutput("scripts running", 20s)) << game.outputSoFar();
  ASSERT_TRUE(xdotool(display, {"search", "--name", "Mist Vale", "windowsize", "1000", "1000"}));

  ProcessOptions query;
  query.env["DISPLAY"] = display.name();
  std::string geometry;
  for (int i = 0; i < 40 && geometry.find("1155x866") == std::string::npos; i++) {
    std::this_thread::sleep_for(50ms);
    geometry = run({"xdotool", "search", "--name", "Mist Vale", "getwindowgeometry"}, query).out;
  }
  EXPECT_NE(geometry.find("Geometry: 1155x866"), std::string::npos) << geometry;
  RunResult result = game.wait();
  EXPECT_TRUE(result.exited && result.status == 0) << result.out << result.err;
}

}  // namespace
