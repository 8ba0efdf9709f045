// Script sounds in the real executable: the mixer writes a wave file that the
// test reads back; without a device the game runs silently.
#include <gtest/gtest.h>

#include <csignal>

#include "support/Game.h"
#include "support/Sound.h"

using namespace testing_support;
using namespace sound_test;

namespace {

// Each tone has its own pitch, 1320 for hit, 440 for hum and 880 for buzz, so the frequency
// measured at the end tells which one is still sounding.
class SoundGame : public ::testing::Test {
 protected:
  SoundGame() {
    writeTone(dir / "data/hit.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0.1, 1320);
    writeTone(dir / "data/hum.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0.1, 440);
    writeTone(dir / "data/buzz.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 0.1, 880);
  }
  // The entries in env override the game's default environment, and args follow the binary path on
  // the command line.
  RunResult runWith(const std::map<std::string, std::string>& env,
                    const std::vector<std::string>& args = {}) {
    ProcessOptions options = gameOptions(dir, display);
    for (const auto& [name, value] : env) options.env[name] = value;
    std::vector<std::string> argv{mistvaleBinary()};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, options);
  }

  VirtualDisplay display;
  // In the first frame hit plays once. Hum starts looping with its handle dropped and then
  // forcibly collected. Buzz is kept, stopped after 500 ms, and the game exits after 2500 ms. The
  // global missing stays nil unless a test appends it.
  GameDir dir{R"(
local elapsed, started, stopped = 0, false, false
function UI_Loop(ms)
  elapsed = elapsed + ms
  if not started then
    started = true
    PlaySound_Core("hit", 1)
    ControlSound_Core("hum", 0.5, true)  -- dropped at once: plays on
    collectgarbage("collect")
    kept = ControlSound_Core("buzz", 1, true)
    if missing then PlaySound_Core(missing, 1) end
  elseif elapsed > 500 and not stopped then
    stopped = true
    kept:Stop()
  elseif elapsed > 2500 then
    TriggerExit()
  end
end
)"};
};

}  // namespace

TEST_F(SoundGame, ScriptsPlayLoopAndStopSounds) {
  WaveOutput output;
  RunResult r = runWith(output.env());
  ASSERT_TRUE(r.exited && r.status == 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("Cannot find sound effect"), std::string::npos) << r.out;
  Recording rec = output.read();
  // The window measured below lies in the last half second, so the recording must run well past
  // the stop of buzz.
  ASSERT_GT(rec.seconds(), 1.5) << r.out;
  // Only the dropped looping hum is left at the end.
  double from = rec.seconds() - 0.5, to = rec.seconds() - 0.15;
  EXPECT_GT(rec.rms(from, to), 0.05);
  EXPECT_NEAR(rec.frequency(from, to), 440, 20) << "buzz not stopped, or hum not looping";
}

TEST_F(SoundGame, WithoutADeviceTheGameRunsSilently) {
  // The appended line sets the global after the script's functions are defined, so the first frame
  // asks for the sound nosuch.
  dir.write("data/wrap.lua", readFile(dir / "data/wrap.lua") + "missing = 'nosuch'\n");
  RunResult r = runWith(noDeviceEnv());
  ASSERT_TRUE(r.exited && r.status == 0) << r.out << r.err;
  for (const char* line : {"Sound driver initialization failed, result ", "SSLA 1, 0\n",
                           "Cannot find sound effect nosuch\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

TEST_F(SoundGame, AMissingSoundWithSoundOnIsFatal) {
  dir.write("data/wrap.lua", readFile(dir / "data/wrap.lua") + "missing = 'nosuch'\n");
  // No device override, so sound is on and the missing sound goes through the fatal path.
  // --noreport keeps the reporter out.
  RunResult r = runWith({}, {"--noreport"});
  EXPECT_FALSE(r.exited);
  EXPECT_EQ(r.signal, SIGKILL);
  EXPECT_NE(r.out.find("Cannot find sound effect nosuch\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Error at fendle/sound.cpp:"), std::string::npos) << r.out;
}
