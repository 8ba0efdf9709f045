// Script sounds: files found by name, the sample cache, the remembered
// fire-and-forget sounds and the script bindings, on a running mixer (OpenAL
// Soft's null output) and with sound off.
#include <gtest/gtest.h>

#include <lua.hpp>

#include "fendle/bind/Bindings.h"
#include "fendle/debug.h"
#include "fendle/debug_911_on.h"
#include "fendle/sound.h"
#include "support/Sound.h"

using namespace sound_test;

namespace {

// The null backend lets the mixer run and count playing sounds without a device or output file.
const std::map<std::string, std::string> kNullOutput = {{"ALSOFT_DRIVERS", "null"}};

// A game folder with data/<name><extension> tones of the given lengths.
struct GameFolder {
  TempDir dir;
  // Writes a tone only when the extension matches a tone format; any other extension writes
  // nothing.
  void tone(const std::string& file, double seconds) {
    std::string extension = file.substr(file.rfind('.'));
    for (const ToneFormat& f : toneFormats())
      if (extension == f.extension) {
        dir.write("data/.keep", "");
        writeTone(dir / ("data/" + file), f.format, seconds, 440);
      }
  }
  std::string path() const { return dir.path(); }
};

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// On failure the message on the top of the Lua stack is printed.
void runLua(lua_State* L, const char* code) {
  ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1);
}

}  // namespace

// Volumes round up to the next multiple of 1/16: 0.3 * 16 = 4.8 gives 5/16 = 0.3125, 0.32 * 16 =
// 5.12 gives 6/16 = 0.375. NaN gives 0, and 1.01 gives 17/16, so nothing is capped at 1.
TEST(ScriptSounds, VolumesFallOnSixteenthsRoundedUp) {
  const struct {
    float volume, expected;
  } cases[] = {{0.3f, 0.3125f}, {0.31f, 0.3125f}, {0.3125f, 0.3125f}, {0.32f, 0.375f},
               {1.0f, 1.0f},    {0.0f, 0.0f},     {NAN, 0.0f},        {1.01f, 1.0625f}};
  for (const auto& c : cases) EXPECT_EQ(quantize_sound_volume(c.volume), c.expected) << c.volume;
}

TEST(ScriptSounds, OneSamplePerNameAndQuantisedVolume) {
  GameFolder game;
  game.tone("hit.wav", 0.05);
  ChildResult child = runInChild(
      kNullOutput,
      [&] {
        SoundManager manager;
        ASSERT_TRUE(manager.Init());
        // The cache is keyed by name and quantised volume: 0.3 and 0.31 share 0.3125, 0.32 adds
        // 0.375, 0 adds a third, NaN shares 0 and 0.3125 shares the first, 1 adds a fourth. The
        // four "SSLB" lines show one decode per entry.
        const struct {
          float volume;
          size_t entries;  // cache entries after the call
        } calls[] = {{0.3f, 1}, {0.31f, 1},   {0.32f, 2}, {0.0f, 3},
                     {NAN, 3},  {0.3125f, 3}, {1.0f, 4}};
        for (const auto& c : calls) {
          EXPECT_FALSE(SoundCore("hit", c.volume, false).IsStopped()) << c.volume;
          EXPECT_EQ(sound_cache_size(), c.entries) << c.volume;
        }
        clean_up_sounds();
        EXPECT_EQ(sound_cache_size(), 0u);
      },
      game.path());
  EXPECT_CHILD_OK(child);
  EXPECT_EQ(count(child.output, "SSLB 0, 0"), 4u) << child.output;
}

TEST(ScriptSounds, CafComesBeforeWav) {
  GameFolder game;
  game.tone("hit.caf", 0.05);
  game.tone("hit.wav", 10);
  ChildResult child = runInChild(
      kNullOutput,
      [&] {
        SoundManager manager;
        ASSERT_TRUE(manager.Init());
        SoundSource source = SoundCore("hit", 1, false);
        waitForMixer(mixedSeconds() + 0.3);
        EXPECT_TRUE(source.IsStopped()) << "the long .wav tone was loaded";
        clean_up_sounds();
      },
      game.path());
  EXPECT_CHILD_OK(child);
  EXPECT_EQ(count(child.output, "SSLA"), 1u) << child.output;
}

TEST(ScriptSounds, FinishedFireAndForgetSoundsArePruned) {
  GameFolder game;
  game.tone("blip.ogg", 0.05);
  game.tone("hum.flac", 10);
  ChildResult child = runInChild(
      kNullOutput,
      [&] {
        SoundManager manager;
        ASSERT_TRUE(manager.Init());
        // Ten blips and one hum are remembered; after 0.3 s the blips have ended, and the next
        // DoASound drops finished sounds before remembering the new one.
        for (int i = 0; i < 10; ++i) DoASound("blip", 0.5f);
        DoASound("hum", 0.5f);
        EXPECT_EQ(remembered_sound_count(), 11u);
        waitForMixer(mixedSeconds() + 0.3);
        DoASound("blip", 0.5f);
        EXPECT_EQ(remembered_sound_count(), 2u);  // hum and the new blip
        clean_up_sounds();
        EXPECT_EQ(remembered_sound_count(), 0u);
        EXPECT_EQ(manager.CountPlaying(), 0) << "clean-up leaves a sound playing";
      },
      game.path());
  EXPECT_CHILD_OK(child);
}

// Through the bindings: a looping control sound plays on after the script drops
// its object, and Stop on a kept object ends its sound.
TEST(ScriptSounds, ControlSoundsFromScripts) {
  GameFolder game;
  game.tone("loop.wav", 0.1);
  game.tone("hit.wav", 0.05);
  ChildResult child = runInChild(
      kNullOutput,
      [&] {
        SoundManager manager;
        ASSERT_TRUE(manager.Init());
        lua_State* L = luaL_newstate();
        luaL_openlibs(L);
        fendle_bind_sounds(L);
        runLua(L, "ControlSound_Core('loop', 1, true); collectgarbage('collect')");
        runLua(L, "kept = ControlSound_Core('loop', 0.5, true)");
        runLua(L, "PlaySound_Core('hit', 0.3)");
        EXPECT_EQ(remembered_sound_count(), 1u);
        waitForMixer(mixedSeconds() + 0.3);
        EXPECT_EQ(manager.CountPlaying(), 2);
        runLua(L, "kept:Stop(); kept:Stop()");
        EXPECT_EQ(manager.CountPlaying(), 1);
        EXPECT_NE(luaL_dostring(L, "PlaySound_Core(1)"), 0);
        lua_close(L);
        EXPECT_EQ(manager.CountPlaying(), 1) << "collecting the object stopped the sound";
        clean_up_sounds();
      },
      game.path());
  EXPECT_CHILD_OK(child);
}

TEST(ScriptSounds, MissingSoundWithSoundOnEndsTheProgram) {
  GameFolder game;
  game.tone("hit.wav", 0.05);
  ChildResult child = runInChild(
      kNullOutput,
      [&] {
        FLAGS_report = false;
        disableStackTrace();
        SoundManager manager;
        ASSERT_TRUE(manager.Init());
        DoASound("nosuch", 1);
      },
      game.path());
  // exited is false, so the child ended without a normal exit after printing the missing name and
  // the error's source file.
  EXPECT_FALSE(child.exited) << child.output;
  EXPECT_NE(child.output.find("Cannot find sound effect nosuch\n"), std::string::npos)
      << child.output;
  EXPECT_NE(child.output.find("Error at fendle/sound.cpp:"), std::string::npos) << child.output;
}

TEST(ScriptSounds, WithSoundOffScriptsRunSilently) {
  GameFolder game;
  game.tone("hit.wav", 0.05);
  ChildResult child = runInChild(
      noDeviceEnv(),
      [&] {
        SoundManager manager;
        EXPECT_FALSE(manager.Init());
        for (int i = 0; i < 3; ++i) DoASound("hit", 1);
        EXPECT_TRUE(ControllableSound("nosuch", 1, true).IsStopped());
        // Two entries, hit and nosuch, though each lookup failed.
        EXPECT_EQ(sound_cache_size(), 2u);
        clean_up_sounds();
        EXPECT_EQ(sound_cache_size(), 0u);
      },
      game.path());
  EXPECT_CHILD_OK(child);
  EXPECT_EQ(count(child.output, "Cannot find sound effect hit\n"), 3u) << child.output;
  EXPECT_EQ(count(child.output, "Cannot find sound effect nosuch\n"), 1u) << child.output;
  // Only data/hit.wav opens; the other names give streams that are not valid.
  EXPECT_EQ(count(child.output, "SSLA 1, 0\n"), 3u) << child.output;
  EXPECT_EQ(count(child.output, "SSLA 0, 0\n"), 9u + 4u) << child.output;
}
