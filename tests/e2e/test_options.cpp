// Mist Vale's Options screen and quit dialog in the real program: options
// changed with the keyboard are saved, read again by the next run and put to
// work; a damaged options file gives the defaults; the master volume reaches
// the sound; Escape on the title asks before quitting.
#include <gtest/gtest.h>

#include <regex>

#include "support/MistVale.h"
#include "support/Sound.h"

using namespace game_test;

namespace {

// The summary line printed whenever the options fall back to their defaults.
const char kDefaults[] = "] options: volume 100, keys a d w s, name Wanderer, mist shader\n";

TEST_F(Game, OptionsChangedOnTheScreenAreKeptForTheNextRun) {
  Child game(command({}), options());
  waitForTitle(game);
  // "o" opens the screen with the cursor on Move left. Volume sits just above Move left, which is
  // why two Ups from Move right reach it further down.
  send(game, {"key", "o"}, "] options: on Move left\n");
  send(game, {"key", "Down"}, "] options: on Move right\n");
  send(game, {"key", "Return"}, "] options: editing Move right\n");
  send(game, {"key", "l"}, "] options: Move right is l\n");

  send(game, {"key", "Up"}, "] options: on Move left\n");
  send(game, {"key", "Up"}, "] options: on Volume\n");
  // Only the prefix is awaited here, because the size of one volume step is not fixed by the test;
  // the value is read back with the regex and need only be below 100.
  send(game, {"key", "Left"}, "] options: volume ");
  std::smatch volume;
  std::string out = game.outputSoFar();
  ASSERT_TRUE(std::regex_search(out, volume, std::regex("options: volume (\\d+)\n")));
  ASSERT_LT(std::stoi(volume[1]), 100);

  send(game, {"key", "Down"}, "] options: on Move left\n");
  send(game, {"key", "Down"}, "] options: on Move right\n");
  // Escape leaves a key as it was; Delete leaves the move to its arrow.
  send(game, {"key", "Down"}, "] options: on Move up\n");
  send(game, {"key", "Return"}, "] options: editing Move up\n");
  // Escape while editing keeps the old key, w.
  send(game, {"key", "Escape"}, "] options: Move up is w\n");
  send(game, {"key", "Down"}, "] options: on Move down\n");
  send(game, {"key", "Return"}, "] options: editing Move down\n");
  // Delete unbinds the key. The summary shows it as "-" and the file stores it as "none".
  send(game, {"key", "Delete"}, "] options: Move down is none\n");
  send(game, {"key", "Down"}, "] options: on Name\n");
  send(game, {"key", "Return"}, "] options: editing Name\n");
  // Ctrl+A clears the old name before A, d, a are typed and Return confirms it.
  send(game, {"key", "ctrl+a", "A", "d", "a", "Return"}, "] options: Name is Ada\n");
  send(game, {"key", "Down"}, "] options: on Mist\n");
  // Return on Mist switches it straight from shader to plain, without an editing step.
  send(game, {"key", "Return"}, "] options: Mist is plain\n");

  send(game, {"key", "Escape"}, "] screen title\n");
  // The keys are listed as left, right, up, down, matching the default "a d w s".
  const std::string kept = "volume " + volume[1].str() + ", keys a l w -, name Ada, mist plain";
  EXPECT_NE(game.outputSoFar().find("] options saved to " + dir.config() + "options.txt\n"),
            std::string::npos);
  EXPECT_NE(game.outputSoFar().find("] options: " + kept + "\n"), std::string::npos);
  RunResult r = quitFromTheTitle(game);
  EXPECT_TRUE(r.exited && r.status == 0) << r.out << r.err;
  std::string file = readFile(dir.config() + "options.txt");
  EXPECT_NE(file.find("  right=l\n"), std::string::npos) << file;
  EXPECT_NE(file.find("  down=none\n"), std::string::npos) << file;
  EXPECT_NE(file.find("  name=Ada\n"), std::string::npos) << file;

  // The next run reads them at start-up: the rebound key moves the player.
  Child again(command({}), options());
  // The next run prints the loaded options at start-up. Its player must then be walked with "l",
  // the rebound move-right key.
  ASSERT_TRUE(again.waitForOutput("] options: " + kept + "\n", kWait)) << again.outputSoFar();
  EXPECT_NE(again.outputSoFar().find("] mist: plain\n"), std::string::npos);
  startPlaying(again);
  walkToTheFirstGlowfly(again, "l");
  r = quit(again, true);
  EXPECT_TRUE(r.exited && r.status == 0) << r.out << r.err;
}

TEST_F(Game, EscapeOnTheTitleAsksBeforeQuitting) {
  Child game(command({}), options());
  waitForTitle(game);
  // On the quit dialog, both "n" and Escape answer no and return to the title.
  send(game, {"key", "Escape"}, "] screen quit\n");
  send(game, {"key", "n"}, "] quit: no\n");
  send(game, {"key", "Escape"}, "] screen quit\n");
  send(game, {"key", "Escape"}, "] quit: no\n");
  // The game goes on from the title; then Enter answers with Yes, in focus.
  send(game, {"key", "Return"}, "] screen play\n");
  send(game, {"key", "Escape"}, "] screen pause\n");
  send(game, {"key", "Escape"}, "] screen title\n");
  send(game, {"key", "Escape"}, "] screen quit\n");
  send(game, {"key", "Return"}, "] quit: yes\n");
  RunResult r = game.wait();
  EXPECT_TRUE(r.exited && r.status == 0) << r.out << r.err;
}

TEST_F(Game, AMissingOrDamagedOptionsFileGivesTheDefaults) {
  const std::string path = dir.config() + "options.txt";
  const struct {
    const char* file;  // null: no file
    std::vector<std::string> lines;
  } cases[] = {
      {nullptr,
       {"] options: " + path + ": No such file or directory; using the defaults\n", kDefaults}},
      {"options {\n  volume=80\n  name=a=b\n}\n",
       {"] options: " + path + ", line 3: an entry with more than one '='; using the defaults\n",
        kDefaults}},
      {"\x89PNG\r\n\x1a\n",
       {"] options: " + path +
            ", line 1: a block starts with its name and \"{\"; using the "
            "defaults\n",
        kDefaults}},
      {"other {\n}\n", {"] options: no options block in " + path + "; using the defaults\n"}},
      {"options {\n  volume=loud\n  left=banana\n  mist=fancy\n  name=Ada\n  colour=red\n}\n",
       {"] options: volume 'loud' is not valid; using 100\n",
        "] options: left 'banana' is not valid; using a\n",
        "] options: mist 'fancy' is not valid; using shader\n",
        "] options: unknown option 'colour' left alone\n",
        "] options: volume 100, keys a d w s, name Ada, mist shader\n"}},
  };
  for (const auto& c : cases) {
    // Removing the file first keeps one case's file from leaking into the next; a missing file is
    // not an error here.
    std::filesystem::remove(path);
    // The file is written relative to the game's folder, and is expected to be the same file that
    // `path` names in the messages.
    if (c.file) dir.write(".Mist Vale/options.txt", c.file);
    // Two frames are enough for the options to be read and reported at start-up.
    RunResult r = run(command({"frames=2"}), options());
    EXPECT_TRUE(r.exited && r.status == 0) << r.out << r.err;
    for (const std::string& line : c.lines) EXPECT_NE(r.out.find(line), std::string::npos) << line;
  }
}

// Each bad value is replaced by its own default, while valid entries such as name=Ada are kept and
// unknown ones are reported and ignored.
TEST_F(Game, TheVolumeOptionSetsTheMasterVolume) {
  // The ambient loop on the title screen, recorded at the volume of the options.
  auto loudness = [&](const std::string& volume) {
    // Only the volume is set here, so every other option falls back to its default.
    dir.write(".Mist Vale/options.txt", "options {\n  volume=" + volume + "\n}\n");
    sound_test::WaveOutput output;
    ProcessOptions o = options();
    // The recorder's variables are added to the usual environment, replacing any of the same name.
    for (const auto& [name, value] : output.env()) o.env[name] = value;
    RunResult r = run(command({"frames=240"}), o);
    EXPECT_TRUE(r.exited && r.status == 0) << r.out << r.err;
    EXPECT_NE(r.out.find("] options: volume " + volume + ","), std::string::npos) << r.out;
    sound_test::Recording rec = output.read();
    EXPECT_GT(rec.seconds(), 2.0) << r.out;
    // The first 0.5 s and the last 0.2 s of the recording are left out of the loudness measure.
    return rec.rms(0.5, rec.seconds() - 0.2);
  };
  const double full = loudness("100"), quarter = loudness("25");
  // This check makes sure the loop is audible at full volume before the two levels are divided.
  ASSERT_GT(full, 0.02);
  // Volume scales the amplitude linearly: at full 0.08, the quarter run must measure between 0.016
  // and 0.024.
  EXPECT_NEAR(quarter / full, 0.25, 0.05);
}

}  // namespace
