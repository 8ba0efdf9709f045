/*
 * Tests for the System singleton's lifecycle and frame clock, the log line formatter, frame-rate
 * sampling and directory listing. Each test that needs System::Init runs it in an EXPECT_EXIT
 * child, so every Init starts from a fresh process, and the threadsafe death-test style re-runs
 * the binary for that child. CHILD_CHECK reports a failed condition on stderr and exits with 1,
 * which fails the expected exit code 0. SetUp selects SDL's dummy video driver, so a window can be
 * created without a display.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <regex>

#include "Tarn/Os.h"
#include "Tarn/System.h"
#include "Tarn/TarnWindow.h"
#include "support/Process.h"

namespace {

// Ends a death-test child with a message when a check fails there.
#define CHILD_CHECK(condition)                                 \
  do {                                                         \
    if (!(condition)) {                                        \
      fprintf(stderr, "child check failed: %s\n", #condition); \
      exit(1);                                                 \
    }                                                          \
  } while (0)

class SystemLifecycle : public testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("SDL_VIDEODRIVER", "dummy", 1);
  }
};

TEST_F(SystemLifecycle, FirstFrameCountsFromInit) {
  // The first Think returns the milliseconds since Init; after a 30 ms sleep that is at least 30.
  // Full-screen modes come back sorted, and the first argument acts as a lower bound on a mode's
  // first value, since one more than the largest matches nothing.
  EXPECT_EXIT(
      {
        System::Init();
        CHILD_CHECK(system()->GetFrameCount() == 0);
        Os::Sleep(30);
        const int dt = system()->Think();
        // Counted from Init, not from some earlier moment; a busy machine
        // may take its time.
        CHILD_CHECK(dt >= 30 && dt < 60000);
        CHILD_CHECK(system()->GetFrameCount() == 1);
        CHILD_CHECK(system()->GetTime() >= 30);
        CHILD_CHECK(system()->GetTimeMicro() >= 30000);
        const auto modes = system()->GetFullScreenModes(0, 0);
        CHILD_CHECK(!modes.empty() && std::is_sorted(modes.begin(), modes.end()));
        CHILD_CHECK(system()->GetFullScreenModes(modes.back().first + 1, 0).empty());
        CHILD_CHECK(system()->GetFullScreenModes(0, modes.front().second).size() >= 1);
        exit(0);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(SystemLifecycle, LogLinesShowFrameAndTimeWhileTheSystemRuns) {
  // A log line carries the frame count, the seconds elapsed, the file name right-aligned to 10
  // columns and the line number in 4. Before Init and after ShutDown, "(sys uninit)" takes the
  // place of the frame and time. A second ShutDown is harmless.
  EXPECT_EXIT(
      {
        CHILD_CHECK(SystemLogFormatter("core.cpp", 12, "early") ==
                    "[(sys uninit)    core.cpp:  12] early\n");
        System::Init();
        for (int i = 0; i < 12; i++) system()->Think();
        const std::string line = SystemLogFormatter("abcdefghij", 958, "text");
        fprintf(stderr, "%s", line.c_str());
        CHILD_CHECK(
            std::regex_match(line, std::regex(R"(\[ 12f   \d\.\d{3}s abcdefghij: 958\] text\n)")));
        CHILD_CHECK(SystemLogFormatter("a.cpp", 7, "x").substr(15) == "     a.cpp:   7] x\n");
        System::ShutDown();
        System::ShutDown();
        CHILD_CHECK(system() == nullptr);
        CHILD_CHECK(SystemLogFormatter("abcdefghij", 958, "text") ==
                    "[(sys uninit)  abcdefghij: 958] text\n");
        exit(0);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(SystemLifecycle, TheApplicationsOwnFatalHandlerStays) {
  // A handler set before Init is still the one FatalError calls afterwards, and the process ends
  // with 255.
  EXPECT_EXIT(
      {
        SetFatalErrorHandler(
            [](const std::string& message) { fprintf(stderr, "own: %s\n", message.c_str()); },
            false);
        System::Init();
        FatalError("boom");
      },
      testing::ExitedWithCode(255), "own: boom");
}

TEST_F(SystemLifecycle, VerticalSyncPacesFramesToTheRefreshRate) {
  // At 60 Hz, for example, frame_ms is 1000 / 60 = 16. With vsync each frame must take at least 16
  // ms and the shortest under 32 ms; without it, the shortest must be under 16 ms. The Think after
  // each switch is discarded.
  EXPECT_EXIT(
      {
        System::Init();
        const int refresh = Os::GetRefreshRate();
        CHILD_CHECK(refresh > 0);
        const int frame_ms = 1000 / refresh;
        // Every paced frame lasts a refresh at least. That pacing adds no
        // more is seen in the shortest of them, which a busy machine delays
        // only if it delays every one.
        window()->SetVSync(true);
        system()->Think();
        int shortest = INT_MAX;
        for (int i = 0; i < 5; i++) {
          const int dt = system()->Think();
          CHILD_CHECK(dt >= frame_ms);
          shortest = std::min(shortest, dt);
        }
        CHILD_CHECK(shortest < 2 * frame_ms);
        window()->SetVSync(false);
        system()->Think();
        shortest = INT_MAX;
        for (int i = 0; i < 10; i++) shortest = std::min(shortest, system()->Think());
        CHILD_CHECK(shortest < frame_ms);
        exit(0);
      },
      testing::ExitedWithCode(0), "");
}

// The rate is the frame difference over the time between the oldest and newest kept samples, times
// 1000. Sample(2, 50) gives 2 * 1000 / 50 = 40, and a sample closer than 50 ms to the last is
// dropped.
TEST(FrameRateRing, SamplesEveryFiftyMillisecondsOverTheLastSecond) {
  FrameRateRing ring;
  ring.Sample(0, 0);
  EXPECT_EQ(ring.GetFrameRate(), 0);
  ring.Sample(1, 49);  // too soon: no sample
  EXPECT_EQ(ring.GetFrameRate(), 0);
  ring.Sample(2, 50);
  EXPECT_FLOAT_EQ(ring.GetFrameRate(), 40);

  // Samples k = 2 … 24 every 50 ms: 40 frames a second up to k = 5, then 60.
  auto frames = [](int k) { return k <= 5 ? 2 * k : 10 + 3 * (k - 5); };
  // frames(19) is 10 + 3 * 14 = 52, so the rate is 52 * 1000 / 950, about 54.7.
  for (int k = 2; k <= 19; k++) ring.Sample(frames(k), 50 * k);
  // The ring has not wrapped: the estimate spans from the first sample.
  EXPECT_FLOAT_EQ(ring.GetFrameRate(), (frames(19) - frames(0)) * 1000.0f / 950);
  // After k = 24 the kept samples are k = 5 to 24: (67 - 10) frames over 1200 - 250 ms is 57 *
  // 1000 / 950 = 60.
  for (int k = 20; k <= 24; k++) ring.Sample(frames(k), 50 * k);
  // Wrapped: the oldest of the 20 slots is sample 5, 19 intervals back.
  EXPECT_FLOAT_EQ(ring.GetFrameRate(), 60);
}

TEST_F(SystemLifecycle, ListsFilesBySuffixAndSubdirectories) {
  testing_support::TempDir dir;
  for (const char* name : {"a.png", "b.PNG", "c.jpg", "png", ".png", "d.tar.png", "epng"})
    dir.write(name, "x");
  dir.write("sub/inner.png", "x");
  mkdir((dir / "other").c_str(), 0755);

  // The names are sorted byte-wise and include names starting with a dot. Directories such as
  // "other" and "sub" are left out, and a missing directory yields an empty list.
  EXPECT_EQ(Os::ListFiles(dir.path()), (std::vector<std::string>{".png", "a.png", "b.PNG", "c.jpg",
                                                                 "d.tar.png", "epng", "png"}));
  EXPECT_EQ(Os::ListSubdirectories(dir.path()), (std::vector<std::string>{"other", "sub"}));
  EXPECT_TRUE(Os::ListFiles(dir / "missing").empty());

  EXPECT_EXIT(
      {
        System::Init();
        CHILD_CHECK(system()->ListFiles(dir.path(), {"png", "jpg"}) ==
                    (std::vector<std::string>{".png", "a.png", "c.jpg", "d.tar.png"}));
        CHILD_CHECK(system()->ListFiles(dir.path(), {}).size() == 7u);
        CHILD_CHECK(system()->ListSubdirectories(dir.path()).size() == 2u);
        exit(0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
