// The real game window under a private X server: a key sent with xdotool goes
// through the platform, the input replay and the host's reload check.
#include <gtest/gtest.h>

#include "support/Game.h"

namespace {

using namespace testing_support;
using namespace std::chrono_literals;

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

// Every start of the scripts prints a line, and so do their 5th and 30th
// frames. A press of Q ends the program.
const char* const kScript = R"(
print('scripts started')
local frames = 0
function UI_Loop()
  frames = frames + 1
  if frames == 5 then print('scripts running') end
  if frames == 30 then print('scripts ran 30 frames') end
  if WasKeyPressed_Frame('q') then TriggerExit() end
end
)";

ProcessOptions Options(const GameDir& dir, const VirtualDisplay& display) {
  ProcessOptions options = gameOptions(dir, display);
  options.timeout = 60s;
  return options;
}

constexpr std::chrono::seconds kWait{30};

TEST(WindowKeys, HeldF12ReloadsTheScriptsExactlyOnce) {
  VirtualDisplay display;
  GameDir dir(kScript);
  Child game({mistvaleBinary()}, Options(dir, display));
  ASSERT_TRUE(game.waitForOutput("scripts running", kWait)) << game.outputSoFar();

  ASSERT_TRUE(xdotool(display, {"search", "--name", "Mist Vale", "windowfocus", "--sync"}));
  const size_t before_press = game.outputSoFar().size();
  ASSERT_TRUE(xdotool(display, {"keydown", "F12"}));
  ASSERT_TRUE(game.waitForOutput("scripts started", kWait, before_press)) << game.outputSoFar();
  // The scripts that the press started run 30 frames with the key still down
  // (and its repeats coming in); then it is let go.
  const size_t reloaded = game.outputSoFar().find("scripts started", before_press) + 1;
  ASSERT_TRUE(game.waitForOutput("scripts ran 30 frames", kWait, reloaded)) << game.outputSoFar();
  ASSERT_TRUE(xdotool(display, {"keyup", "F12"}));
  ASSERT_TRUE(xdotool(display, {"key", "q"}));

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
  Child game({mistvaleBinary()}, Options(dir, display));
  ASSERT_TRUE(game.waitForOutput("scripts running", kWait)) << game.outputSoFar();
  ASSERT_TRUE(xdotool(display, {"search", "--name", "Mist Vale", "windowsize", "1000", "1000"}));

  ProcessOptions query;
  query.env["DISPLAY"] = display.name();
  std::string geometry;
  waitUntil(
      [&] {
        geometry =
            run({"xdotool", "search", "--name", "Mist Vale", "getwindowgeometry"}, query).out;
        return geometry.find("Geometry: 1155x866") != std::string::npos;
      },
      kWait);
  EXPECT_NE(geometry.find("Geometry: 1155x866"), std::string::npos) << geometry;
  ASSERT_TRUE(xdotool(display, {"search", "--name", "Mist Vale", "windowfocus", "--sync"}));
  ASSERT_TRUE(xdotool(display, {"key", "q"}));
  RunResult result = game.wait();
  EXPECT_TRUE(result.exited && result.status == 0) << result.out << result.err;
}

}  // namespace
