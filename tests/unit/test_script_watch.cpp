// The script folders' watch: one change per burst of saves, reported once the
// burst has been quiet and its files are closed. Its clock is the test's, so
// nothing here waits: inotify queues an event before the call that caused it
// returns.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "fendle/script_watch.h"
#include "support/Process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

constexpr int kQuiet = ScriptWatch::kQuietMs;

class ScriptWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("data/main.lua", "-- old");
    dir.write("data/old.lua", "-- old");
    dir.write("fendle/framework/screens.lua", "-- old");
    ASSERT_TRUE(watch.Watch({dir / "data", dir / "fendle", dir / "missing"}));
  }

  // Polls at `now`, `now + kQuiet - 1` and `now + kQuiet`: the change must
  // come at the last poll and only there.
  void ExpectOneChangeAfterQuiet(int now, const char* what) {
    EXPECT_FALSE(watch.TakeSettledChange(now)) << what;
    EXPECT_FALSE(watch.TakeSettledChange(now + kQuiet - 1)) << what;
    EXPECT_TRUE(watch.TakeSettledChange(now + kQuiet)) << what;
    EXPECT_FALSE(watch.TakeSettledChange(now + 10 * kQuiet)) << what;
  }

  TempDir dir;
  ScriptWatch watch;
};

TEST_F(ScriptWatchTest, EachKindOfSaveIsOneChange) {
  struct Case {
    const char* name;
    std::function<void()> save;
  } cases[] = {
      {"written in place", [&] { dir.write("data/main.lua", "-- new"); }},
      {"written aside and renamed over",
       [&] {
         dir.write("data/.main.lua.tmp", "-- new");
         fs::rename(dir / "data/.main.lua.tmp", dir / "data/main.lua");
       }},
      {"in a subfolder", [&] { dir.write("fendle/framework/screens.lua", "-- new"); }},
      {"a new file", [&] { dir.write("data/extra.lua", "-- new"); }},
      {"deleted", [&] { fs::remove(dir / "data/old.lua"); }},
      {"a new folder", [&] { fs::create_directory(dir / "data/levels"); }},
      {"a file in the new folder", [&] { dir.write("data/levels/one.lua", "-- new"); }},
  };
  int now = 1000;
  for (const Case& c : cases) {
    c.save();
    ExpectOneChangeAfterQuiet(now, c.name);
    now += 1000;
  }
}

TEST_F(ScriptWatchTest, SavesInQuickSuccessionAreOneBurst) {
  int now = 1000;
  for (const char* file : {"data/main.lua", "data/a.lua", "fendle/framework/screens.lua"}) {
    dir.write(file, "-- new");
    EXPECT_FALSE(watch.TakeSettledChange(now)) << file;
    now += kQuiet - 1;
  }
  // The last save was seen kQuiet - 1 ago.
  EXPECT_FALSE(watch.TakeSettledChange(now));
  EXPECT_TRUE(watch.TakeSettledChange(now + 1));
  EXPECT_FALSE(watch.TakeSettledChange(now + 10 * kQuiet));
}

TEST_F(ScriptWatchTest, AFileStillBeingWrittenHoldsTheBurstBack) {
  FILE* file = std::fopen((dir / "data/main.lua").c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs("function half", file);
  std::fflush(file);
  EXPECT_FALSE(watch.TakeSettledChange(1000));
  EXPECT_FALSE(watch.TakeSettledChange(1000 + 5 * kQuiet));
  std::fputs("() end\n", file);
  std::fclose(file);
  ExpectOneChangeAfterQuiet(3000, "closed");

  // A writer that never closes its file does not hold the scripts back for good.
  file = std::fopen((dir / "data/main.lua").c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs("-- stalled", file);
  std::fflush(file);
  EXPECT_FALSE(watch.TakeSettledChange(5000));
  EXPECT_FALSE(watch.TakeSettledChange(5000 + ScriptWatch::kStalledWriteMs - 1));
  EXPECT_TRUE(watch.TakeSettledChange(5000 + ScriptWatch::kStalledWriteMs));
  std::fclose(file);
}

TEST_F(ScriptWatchTest, EditorsSwapAndBackupFilesAreNotChanges) {
  dir.write("data/.main.lua.swp", "swap");
  dir.write("data/main.lua~", "backup");
  dir.write("data/#main.lua#", "lock");
  fs::create_directory(dir / "data/.git");
  EXPECT_FALSE(watch.TakeSettledChange(1000));
  EXPECT_FALSE(watch.TakeSettledChange(1000 + 10 * kQuiet));
}

TEST(ScriptWatch, NothingToWatch) {
  TempDir dir;
  ScriptWatch watch;
  EXPECT_FALSE(watch.Watch({dir / "data", dir / "fendle"}));
  EXPECT_FALSE(watch.TakeSettledChange(1000));
}

}  // namespace
