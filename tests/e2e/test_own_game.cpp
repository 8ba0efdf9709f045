// A game of one's own: data/game names the window, its size, the
// configuration folder and the crash files, in the real program.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>

#include "Tarn/Image.h"
#include "Tarn/InputStream.h"
#include "support/Game.h"

using namespace testing_support;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Each entry has an effect checked below: title names the window, folder gives the ".Aero Isle"
// configuration folder, midname is what GetMidName returns, slug and version prefix the crash
// files, and width and height set the screen and screenshot size.
const char kIsle[] =
    "game {\n  title=Aero Isle\n  folder=Aero Isle\n  midname=AeroIsle\n  slug=aero_isle\n"
    "  version=2.0\n  width=640\n  height=480\n}\n";

// Reports what the scripts see, then takes one screenshot of the window.
const char kReport[] = R"(
function wrap_init()
  MakeConfigDirectory()
  print("config " .. GetConfigDirectory())
  print("midname " .. GetMidName())
  print("screen " .. GetScreenX() .. "x" .. GetScreenY())
end
local shot = false
function render()
  if not shot then shot = true print("shot " .. tostring(ScreenshotTo("window.png"))) end
end
)";

TEST(OwnGame, TheGameNamesItsWindowFoldersAndSize) {
  VirtualDisplay display;
  GameDir dir(kReport);
  dir.write("data/game", kIsle);
  Child game({mistvaleBinary()}, gameOptions(dir, display));
  // "shot true" means the scripts reached the first render and the screenshot was written.
  ASSERT_TRUE(game.waitForOutput("shot true", 30s)) << game.outputSoFar();
  // The anchored pattern requires the window title to be exactly the configured title.
  EXPECT_TRUE(xdotool(display, {"search", "--name", "^Aero Isle$"}));
  game.kill(SIGTERM);
  RunResult r = game.wait();
  ASSERT_TRUE(r.exited && r.status == 0) << r.out << r.err;

  // The configuration folder is "." plus the folder entry, inside the game directory, with a
  // trailing slash.
  EXPECT_NE(r.out.find("config " + dir / ".Aero Isle/\n"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::is_directory(dir / ".Aero Isle"));
  EXPECT_NE(r.out.find("midname AeroIsle\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("screen 640x480\n"), std::string::npos) << r.out;
  // The screenshot's size confirms the window itself was made 640 by 480.
  Image* picture = Image::Load(InputStream(dir / "window.png"));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetWidth(), 640);
  EXPECT_EQ(picture->GetHeight(), 480);
  delete picture;
}

TEST(OwnGame, ADamagedFileIsNamedInTheLogAndMistValeIsTheGame) {
  VirtualDisplay display;
  // TriggerExit in the first UI_Loop ends the run, so runGame returns.
  GameDir dir(std::string(kReport) + "function UI_Loop() TriggerExit() end\n");
  dir.write("data/game", "game {\n  title=Aero Isle\n  width=640=480\n}\n");
  RunResult r = runGame(dir, display);
  ASSERT_TRUE(r.exited && r.status == 0) << r.out << r.err;
  EXPECT_NE(r.out.find("data/game: line 3: an entry with more than one '='; the whole file is "
                       "ignored\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("config " + dir / ".Mist Vale/\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("screen 1024x768\n"), std::string::npos) << r.out;
}

// The crash path's dump and the real reporter's filing follow the identity.
TEST(OwnGame, CrashReportsAreFiledUnderTheGamesOwnNames) {
  VirtualDisplay display;
  GameDir dir("function UI_Loop() error('isle sank') end\n");
  dir.write("data/game", kIsle);
  // The reporter files are copied in, so the real reporter runs after the crash.
  dir.copyFromSource("data/reporter");
  Child game({mistvaleBinary()}, gameOptions(dir, display));
  RunResult r = game.wait();
  // The error ends the game abnormally, not through a normal exit.
  EXPECT_FALSE(r.exited) << r.out;
  EXPECT_NE(r.out.find("Wrote debug dump to /tmp/aero_isle-"), std::string::npos) << r.out;

  std::string log;
  waitUntil(
      [&] {
        // The error_code form keeps the loop from throwing while the crashes folder does not exist
        // yet.
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir / ".Aero Isle/crashes", ec))
          if (entry.path().extension() == ".log") log = entry.path().filename();
        return !log.empty();
      },
      30s);
  // rfind at position 0 is a prefix test: slug, version, then the platform.
  EXPECT_EQ(log.rfind("aero_isle-2.0-linux-", 0), 0u) << log << "\n" << r.out;
  // The reporter shares the game's standard output and may finish after it.
  EXPECT_TRUE(waitUntil(
      [&] {
        return game.outputSoFar().find("Aero Isle crashed. The crash report is in") !=
               std::string::npos;
      },
      30s))
      << game.outputSoFar();
  // Nothing is created under the default game's folder name.
  EXPECT_FALSE(fs::exists(dir / ".Mist Vale"));
}

}  // namespace
