// The real game, Mist Vale, in the real program under a private X server:
// the attract mode and its screenshot, play by keyboard, the reload hand-over,
// the crash report and the ambient sound. The Options screen and the quit
// dialog are tested in test_options.cpp.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <regex>

#include "Tarn/Image.h"
#include "Tarn/InputStream.h"
#include "support/MistVale.h"
#include "support/Sound.h"

using namespace game_test;
namespace fs = std::filesystem;

namespace {

struct Rgb {
  int r, g, b;
};

class Picture {
 public:
  explicit Picture(const std::string& path) : image_(Image::Load(InputStream(path))) {}
  ~Picture() { delete image_; }
  bool loaded() const { return image_ != nullptr; }
  int width() const { return image_->GetWidth(); }
  int height() const { return image_->GetHeight(); }
  Rgb at(int x, int y) const {
    uint32_t p = image_->GetPixel(x, y);
    return {int(p & 0xff), int((p >> 8) & 0xff), int((p >> 16) & 0xff)};
  }
  // The mean colour of a rectangle.
  Rgb mean(int x1, int y1, int x2, int y2) const {
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x, ++n) {
        Rgb c = at(x, y);
        r += c.r, g += c.g, b += c.b;
      }
    return {int(r / n), int(g / n), int(b / n)};
  }
  int count(int x1, int y1, int x2, int y2, bool (*test)(Rgb)) const {
    int n = 0;
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x) n += test(at(x, y));
    return n;
  }

 private:
  Image* image_;
};

TEST_F(Game, AttractModeShowsTheTitleOverTheValley) {
  dir.write(".Mist Vale/best_score.txt", "120\n");
  std::string shot = dir / "attract.png";
  RunResult r = run(command({"autoplay", "frames=300", "shot=" + shot}), options());
  ASSERT_TRUE(r.exited && r.status == 0) << r.out << r.err;
  EXPECT_NE(r.out.find("best score 120"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("screenshot saved to " + shot), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("[300f"), std::string::npos) << "ended before its 300th frame\n" << r.out;

  Picture picture(shot);
  ASSERT_TRUE(picture.loaded());
  ASSERT_EQ(picture.width(), 1024);
  ASSERT_EQ(picture.height(), 768);
  Rgb sky = picture.mean(0, 0, 1024, 40);
  EXPECT_GT(sky.b, sky.r + 20) << "the sky should be blue";
  Rgb floor = picture.mean(0, 700, 1024, 768);
  EXPECT_GT(floor.g, floor.r + 20) << "the valley floor should be green";
  EXPECT_GT(floor.g, floor.b);
  // The title's pale yellow letters, and none of that yellow in the sky corner.
  auto titleYellow = [](Rgb c) { return c.r > 230 && c.g > 200 && c.b < 190 && c.b > 120; };
  EXPECT_GT(picture.count(200, 110, 824, 200, titleYellow), 4000);
  EXPECT_EQ(picture.count(0, 0, 150, 100, titleYellow), 0);
}

TEST_F(Game, KeysMoveThePlayerToItsFirstGlowfly) {
  Child game(command({}), options());
  startPlaying(game);
  EXPECT_EQ(game.outputSoFar().find("] score "), std::string::npos) << "scored without moving";
  walkToTheFirstGlowfly(game);
  RunResult r = quit(game, true);
  EXPECT_TRUE(r.exited && r.status == 0) << r.out << r.err;
}

TEST_F(Game, ReloadBringsThePlayerBackToTheSamePlace) {
  Child game(command({}), options());
  startPlaying(game);
  walkToTheFirstGlowfly(game);
  send(game, {"key", "F12"}, "restored player at");
  std::string out = game.outputSoFar();
  std::smatch before, after;
  ASSERT_TRUE(std::regex_search(
      out, before, std::regex("handing over player at ([-\\d.]+ [-\\d.]+, score \\d+)")));
  ASSERT_TRUE(std::regex_search(out, after,
                                std::regex("restored player at ([-\\d.]+ [-\\d.]+, score \\d+)")));
  EXPECT_EQ(before[1], after[1]);
  EXPECT_GT(std::stod(after[1]), 300) << "the player never left the start";
  // The new scripts go on from there: they answer the keys of the play screen.
  send(game, {"key", "p"}, "] screen pause\n");
  RunResult r = quit(game, false);
  EXPECT_TRUE(r.exited && r.status == 0) << r.out << r.err;
}

TEST_F(Game, AScriptErrorEndsInAReportFiledUnderTheConfigFolder) {
  dir.edit("data/world.lua", "self.time = self.time + dt", "self.time = self.time + dt.broken");
  Child game(command({"autoplay"}), options());
  RunResult r = game.wait();
  EXPECT_FALSE(r.exited) << r.out;
  EXPECT_NE(r.out.find("attempt to index local 'dt'"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("in frame (title)"), std::string::npos) << "no annotated stack\n" << r.out;

  // The reporter runs on after the game has gone.
  fs::path crashes = dir / ".Mist Vale/crashes";
  std::string log, about;
  waitUntil(
      [&] {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(crashes, ec)) {
          if (entry.path().extension() == ".log") log = entry.path();
          if (entry.path().extension() == ".txt") about = entry.path();
        }
        return !log.empty() && !about.empty() &&
               readFile(log).find("data/world.lua:") != std::string::npos;
      },
      kWait);
  ASSERT_FALSE(log.empty()) << "no report filed\n" << r.out;
  EXPECT_EQ(fs::path(log).filename().string().rfind("mist_vale-1.1-linux-", 0), 0u) << log;
  std::string dump = readFile(log);
  EXPECT_NE(dump.find("attempt to index local 'dt'"), std::string::npos);
  EXPECT_NE(dump.find("data/world.lua:"), std::string::npos);
  ASSERT_FALSE(about.empty());
  EXPECT_NE(readFile(about).find("game: mist_vale"), std::string::npos);
  // The reporter shares the game's standard output and may finish after it.
  EXPECT_TRUE(game.waitForOutput("The crash report is in " + log, kWait)) << game.outputSoFar();
}

TEST_F(Game, GameOverSavesTheBestScoreAndTheScreenshotKeySavesTheScreen) {
  // A test copy whose player starts with 50 points and no lights left.
  dir.edit("data/world.lua", "self.score, self.lives, self.hurt = 0, 3, 0",
           "self.score, self.lives, self.hurt = 50, 0, 0");
  Child game(command({}), options());
  startPlaying(game);
  ASSERT_TRUE(game.waitForOutput("] screen over\n", kWait)) << game.outputSoFar();
  EXPECT_EQ(readFile(dir / ".Mist Vale/best_score.txt"), "50\n");
  send(game, {"key", "F2"}, "screenshot saved to " + dir / ".Mist Vale/MistVale-");
  RunResult r = quit(game, false);
  EXPECT_TRUE(r.exited && r.status == 0) << r.out << r.err;
  size_t at = r.out.find("screenshot saved to ") + 20;
  Picture shot(r.out.substr(at, r.out.find('\n', at) - at));
  ASSERT_TRUE(shot.loaded());
  EXPECT_EQ(shot.width(), 1024);

  RunResult again = run(command({"frames=20"}), options());
  EXPECT_NE(again.out.find("best score 50"), std::string::npos) << again.out;
}

// Strength of one frequency in a stretch of the recording (Goertzel), relative
// to the stretch's whole power.
double share(const sound_test::Recording& rec, double from, double to, double hz) {
  size_t a = rec.index(from), b = rec.index(to);
  double w = 2 * M_PI * hz / rec.rate, s1 = 0, s2 = 0, total = 0;
  for (size_t i = a; i < b; ++i) {
    double s = rec.samples[i] + 2 * std::cos(w) * s1 - s2;
    s2 = s1, s1 = s;
    total += rec.samples[i] * rec.samples[i];
  }
  double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
  return total > 0 ? 2 * power / ((b - a) * total) : 0;
}

TEST_F(Game, TheAmbientLoopPlaysOnTheTitleScreen) {
  sound_test::WaveOutput output;
  ProcessOptions o = options();
  for (const auto& [name, value] : output.env()) o.env[name] = value;
  RunResult r = run(command({"frames=400"}), o);
  ASSERT_TRUE(r.exited && r.status == 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("Cannot find sound effect"), std::string::npos) << r.out;
  sound_test::Recording rec = output.read();
  ASSERT_GT(rec.seconds(), 2.0) << r.out;
  double from = 0.5, to = rec.seconds() - 0.2;
  EXPECT_GT(rec.rms(from, to), 0.03);
  // The pad's root, 220 Hz, carries much of the sound; a tone it lacks does not.
  EXPECT_GT(share(rec, from, to, 220), 0.3);
  EXPECT_LT(share(rec, from, to, 300), 0.02);
}

}  // namespace
