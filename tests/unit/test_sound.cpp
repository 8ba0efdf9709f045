// The sound system against a real mixer: OpenAL Soft writing its output to a
// wave file, read back with libsndfile.
#include "Tarn/Sound.h"

#include <gtest/gtest.h>

#include "support/Sound.h"

using namespace sound_test;

namespace {

// Each stream gets its own copy of the bytes, so a sample may outlive the string; the extra byte
// keeps the allocation non-zero for the empty input.
InputStream memoryStream(const std::string& bytes) {
  void* copy = malloc(bytes.size() + 1);
  memcpy(copy, bytes.data(), bytes.size());
  return InputStream(new MemoryInputStreamController(copy, static_cast<int>(bytes.size()), true));
}

// The search restarts one character after each match, so overlapping matches are counted too.
size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(SoundSample, LoadsEveryFormatAndRejectsBadData) {
  TempDir dir;
  std::map<std::string, std::string> good;
  for (const ToneFormat& f : toneFormats()) {
    // Each format's tone is written to disk and read back, giving good bytes to load from memory
    // and to cut into the truncated cases below.
    writeTone(dir / ("tone" + std::string(f.extension)), f.format, 0.2, 440);
    good[f.extension] = readFile(dir / ("tone" + std::string(f.extension)));
  }
  // Two and six channels test loading beyond mono; the AIFF file is a valid sound in a format the
  // loader does not accept, and zero seconds gives a wav with no frames.
  writeTone(dir / "stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.1, 440, 2);
  writeTone(dir / "surround.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 0.1, 440, 6);
  writeTone(dir / "tone.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 0.1, 440);
  writeTone(dir / "empty.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0, 440);
  const std::map<std::string, std::string> bad = {
      {"empty", ""},
      {"text", "this is not a sound file at all, just some words"},
      {"truncated wav header", good[".wav"].substr(0, 30)},
      {"truncated ogg", good[".ogg"].substr(0, 200)},
      {"truncated flac", good[".flac"].substr(0, 60)},
      {"wav without frames", readFile(dir / "empty.wav")},
      {"aiff (not one of the formats)", readFile(dir / "tone.aiff")},
  };
  const std::string stereo = readFile(dir / "stereo.wav"),
                    surround = readFile(dir / "surround.wav");

  // The child runs with output.env(), which sends the mixer's output to the wave file; its printed
  // log comes back in child.output for the counts after it.
  WaveOutput output;
  ChildResult child = runInChild(output.env(), [&] {
    SoundManager manager;
    ASSERT_TRUE(manager.Init());
    // Every good and bad input is loaded twice, once with compressed false and once true, which is
    // where the factor 2 in the log counts comes from.
    for (bool compressed : {false, true}) {
      for (const auto& [name, bytes] : good) {
        std::unique_ptr<SoundSample> sample(SoundSample::Load(memoryStream(bytes), compressed, 1));
        ASSERT_NE(sample, nullptr) << name << " compressed " << compressed;
        // Play's arguments are loop then paused, as the later tests show: this one plays once and
        // starts at once.
        SoundSource source = sample->Play(false, false);
        EXPECT_FALSE(source.IsStopped()) << name << " compressed " << compressed;
      }
      for (const auto& [name, bytes] : bad)
        EXPECT_EQ(SoundSample::Load(memoryStream(bytes), compressed, 1), nullptr) << name;
    }
    for (const std::string& bytes : {stereo, surround}) {
      std::unique_ptr<SoundSample> sample(SoundSample::Load(memoryStream(bytes), false, 1));
      EXPECT_NE(sample, nullptr);
    }
    // A missing file gives the one load whose log line starts "SSLA 0, 1".
    EXPECT_EQ(SoundSample::Load(InputStream(dir / "missing.wav"), false, 1), nullptr);
  });
  EXPECT_CHILD_OK(child);
  // Every load logs its start; every valid stream that reached decoding logs its result.
  EXPECT_EQ(count(child.output, "SSLA 1, 1\n"), 2 * (good.size() + bad.size()) + 2);
  EXPECT_EQ(count(child.output, "SSLA 0, 1\n"), 1u);
  EXPECT_EQ(count(child.output, "SSLB 0, 0\n"), 2 * good.size() + 2);
}

// With no device, Init fails but the volume set before it is kept, loads return null, and every
// call on the manager or on a default SoundSource must do nothing and not crash.
TEST(SoundManager, WithoutADeviceEverythingIsSilent) {
  TempDir dir;
  writeTone(dir / "tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.1, 440);
  ChildResult child = runInChild(noDeviceEnv(), [&] {
    SoundManager manager;
    manager.SetVolume(0.5f);
    EXPECT_FALSE(manager.Init());
    EXPECT_FALSE(manager.IsRunning());
    EXPECT_EQ(SoundManager::Running(), nullptr);
    EXPECT_EQ(manager.GetVolume(), 0.5f);
    EXPECT_EQ(SoundSample::Load(InputStream(dir / "tone.wav"), false, 1), nullptr);
    manager.Think();
    manager.StopAllSources();
    manager.PauseAllSources();
    manager.PlayAllSources();
    SoundSource none;
    none.Play();
    none.Pause();
    none.Stop();
    EXPECT_TRUE(none.IsStopped());
    EXPECT_FALSE(none.IsPaused());
  });
  EXPECT_CHILD_OK(child);
  EXPECT_NE(child.output.find("Sound driver initialization failed, result "), std::string::npos)
      << child.output;
  // The load is still attempted and logged, but it never reaches the step that writes "SSLB".
  EXPECT_NE(child.output.find("SSLA 1, 0\n"), std::string::npos) << child.output;
  EXPECT_EQ(child.output.find("SSLB"), std::string::npos) << child.output;
}

// A stale source, whose sound ended or whose voice went to another sound,
// answers stopped and cannot touch the newer sound.
TEST(SoundSource, StaleHandlesDoNotReachNewerSounds) {
  // A 0.05 s tone ends quickly; a 5 s tone outlives every phase of this test. ALSOFT_DRIVERS
  // selects OpenAL Soft's null backend, so the mixer runs without real output.
  TempDir dir;
  writeTone(dir / "short.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.05, 440);
  writeTone(dir / "long.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 5, 440);
  ChildResult child = runInChild({{"ALSOFT_DRIVERS", "null"}}, [&] {
    SoundManager manager;
    ASSERT_TRUE(manager.Init());
    std::unique_ptr<SoundSample> shorter(
        SoundSample::Load(InputStream(dir / "short.wav"), false, 1));
    std::unique_ptr<SoundSample> longer(SoundSample::Load(InputStream(dir / "long.wav"), false, 1));
    ASSERT_TRUE(shorter && longer);

    // Stopped, then its voice reused.
    SoundSource first = longer->Play(false, false);
    first.Stop();
    EXPECT_TRUE(first.IsStopped());
    // second is started paused and may take the voice first had, so the calls on first that follow
    // must not start, stop or resume it.
    SoundSource second = longer->Play(false, true);
    first.Play();
    first.Stop();
    EXPECT_FALSE(second.IsStopped());
    EXPECT_TRUE(second.IsPaused());
    second.Play();
    first.Pause();
    EXPECT_FALSE(second.IsPaused());
    EXPECT_TRUE(first.IsStopped());
    EXPECT_FALSE(first.IsPaused());
    second.Stop();

    // Ended on its own, reclaimed by Think, then its voice reused.
    SoundSource ended = shorter->Play(false, false);
    EXPECT_FALSE(ended.IsStopped());
    // Waits until the mixer has mixed 0.3 s past now, well beyond the 0.05 s tone, so the sound
    // has ended by itself.
    waitForMixer(mixedSeconds() + 0.3);
    EXPECT_TRUE(ended.IsStopped());
    // Think reclaims the ended voice, so next can reuse it and the stale ended handle must still
    // answer stopped.
    manager.Think();
    SoundSource next = longer->Play(false, false);
    ended.Stop();
    EXPECT_FALSE(next.IsStopped());
    ended.Play();  // must not restart anything
    EXPECT_TRUE(ended.IsStopped());
    manager.StopAllSources();
    EXPECT_TRUE(next.IsStopped());

    // With every voice busy the oldest sound that does not loop is taken over.
    SoundSource loop = longer->Play(true, false);
    std::vector<SoundSource> once;
    for (int i = 1; i < SoundManager::kMaxVoices; ++i) once.push_back(longer->Play(false, false));
    EXPECT_EQ(manager.CountPlaying(), SoundManager::kMaxVoices);
    SoundSource extra = longer->Play(false, false);
    EXPECT_FALSE(extra.IsStopped());
    EXPECT_FALSE(loop.IsStopped());
    EXPECT_TRUE(once[0].IsStopped());
    EXPECT_FALSE(once[1].IsStopped());
    manager.StopAllSources();
    EXPECT_EQ(manager.CountPlaying(), 0);
    // Looping sounds are never taken over: with all voices looping nothing starts.
    for (int i = 0; i < SoundManager::kMaxVoices; ++i) longer->Play(true, false);
    EXPECT_TRUE(longer->Play(false, false).IsStopped());
    EXPECT_EQ(manager.CountPlaying(), SoundManager::kMaxVoices);
    manager.StopAllSources();

    // Deleting a sample ends its sounds first.
    SoundSource orphan = longer->Play(true, false);
    longer.reset();
    EXPECT_TRUE(orphan.IsStopped());
    EXPECT_EQ(manager.CountPlaying(), 0);
  });
  EXPECT_CHILD_OK(child);
}

// Where an action took effect in the output: between the mixer's position
// before the call and one update after the call.
struct Mark {
  // Mixer positions in seconds before and after the action; checks use from and to minus or plus a
  // margin so the window of the action itself is never measured.
  double from, to;
};

template <class Action>
Mark at(Action action) {
  // at reads the mixer position, runs the action, then reads again, bracketing when the change
  // could reach the output.
  double before = mixedSeconds();
  action();
  return Mark{before, mixedSeconds()};
}

// One run of the mixer over a timeline; each phase is checked on the recording
// between the marks of the actions that bound it.
TEST(SoundOutput, PlaysPausesLoopsAndScalesTheTone) {
  TempDir dir;
  writeTone(dir / "a440.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0.25, 440);
  writeTone(dir / "a880.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.1, 880);
  WaveOutput output;
  ChildResult child = runInChild(output.env(), [&] {
    SoundManager manager;
    ASSERT_TRUE(manager.Init());
    std::unique_ptr<SoundSample> once(SoundSample::Load(InputStream(dir / "a440.ogg"), false, 1));
    std::unique_ptr<SoundSample> loop(SoundSample::Load(InputStream(dir / "a880.wav"), true, 1));
    ASSERT_TRUE(once && loop);
    SoundSource held, looped;
    // Each phase lasts 0.3 s of mixed output, long enough for the 0.05 s margins on both sides.
    const double phase = 0.3;

    // Started paused, so nothing should be heard until resume.
    Mark start = at([&] { held = once->Play(false, true); });
    EXPECT_TRUE(held.IsPaused());
    EXPECT_FALSE(held.IsStopped());
    waitForMixer(start.to + phase);
    Mark resume = at([&] { held.Play(); });
    EXPECT_FALSE(held.IsPaused());
    // The tone is 0.25 s, so after 0.25 s plus a phase it has ended by itself.
    waitForMixer(resume.to + 0.25 + phase);
    EXPECT_TRUE(held.IsStopped());
    Mark loop_start = at([&] { looped = loop->Play(true, false); });
    waitForMixer(loop_start.to + phase);
    Mark half = at([&] { manager.SetVolume(0.5f); });
    waitForMixer(half.to + phase);
    Mark pause_all = at([&] { manager.PauseAllSources(); });
    EXPECT_FALSE(looped.IsStopped());
    EXPECT_FALSE(looped.IsPaused());
    waitForMixer(pause_all.to + phase);
    Mark play_all = at([&] { manager.PlayAllSources(); });
    waitForMixer(play_all.to + phase);
    EXPECT_FALSE(looped.IsStopped());
    Mark stop = at([&] { looped.Stop(); });
    EXPECT_TRUE(looped.IsStopped());
    waitForMixer(stop.to + phase);
    double end = mixedSeconds();
    manager.ShutDown();

    Recording r = output.read();
    ASSERT_GT(r.seconds(), end - 0.05);
    // Every window is shrunk by m at both ends so samples near an action's mark are left out.
    const double m = 0.05;  // more than one mixer update
    EXPECT_LT(r.rms(0, resume.from - m), 0.001) << "paused sound is heard";
    // The played window runs from resume plus m to 0.25 s after resume minus m, inside the tone.
    EXPECT_GT(r.rms(resume.to + m, resume.from + 0.25 - m), 0.1) << "played sound not heard";
    EXPECT_NEAR(r.frequency(resume.to + m, resume.from + 0.25 - m), 440, 20);
    EXPECT_LT(r.rms(resume.to + 0.25 + m, loop_start.from - m), 0.001) << "single play goes on";
    double loud = r.rms(loop_start.to + m, half.from - m);
    EXPECT_GT(loud, 0.1);
    EXPECT_NEAR(r.frequency(loop_start.to + m, half.from - m), 880, 30);
    // RMS scales with amplitude, so half the master volume should give half the loud phase's RMS.
    EXPECT_NEAR(r.rms(half.to + m, pause_all.from - m) / loud, 0.5, 0.05) << "master volume";
    EXPECT_LT(r.rms(pause_all.to + m, play_all.from - m), 0.001) << "paused group is heard";
    EXPECT_NEAR(r.rms(play_all.to + m, stop.from - m) / loud, 0.5, 0.05) << "group not resumed";
    EXPECT_LT(r.rms(stop.to + m, end - m), 0.001) << "looped sound goes on after Stop";
  });
  EXPECT_CHILD_OK(child);
}

// Many simultaneous sounds keep the output continuous.
TEST(SoundOutput, SixtyFourSoundsWithoutGaps) {
  // Each of the 64 loops plays at 1/64 volume, so their sum stays within full scale.
  TempDir dir;
  writeTone(dir / "tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.1, 440);
  WaveOutput output;
  ChildResult child = runInChild(output.env(), [&] {
    SoundManager manager;
    ASSERT_TRUE(manager.Init());
    std::unique_ptr<SoundSample> sample(
        SoundSample::Load(InputStream(dir / "tone.wav"), false, 1.0f / 64));
    ASSERT_NE(sample, nullptr);
    double start = mixedSeconds();
    std::vector<SoundSource> sources;
    for (int i = 0; i < 64; ++i) sources.push_back(sample->Play(true, false));
    EXPECT_EQ(manager.CountPlaying(), 64);
    double all = mixedSeconds();
    waitForMixer(all + 1.0);
    manager.ShutDown();

    Recording r = output.read();
    double whole = r.rms(all + 0.05, all + 0.95);
    EXPECT_GT(whole, 0.02);
    // Every 10 ms window must reach 80 % of the whole second's RMS, so a dropout of even one mixer
    // update is caught.
    for (double t = all + 0.05; t < all + 0.95; t += 0.01)
      EXPECT_GT(r.rms(t, t + 0.01), whole * 0.8) << "gap at " << t - start;
  });
  EXPECT_CHILD_OK(child);
}
