// The performance bar's recording: scopes, nesting, broken nesting, the
// restart at each render of the bar frame, and the scripts' scope holder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Tarn/Base.h"
#include "Tarn/Os.h"
#include "Tarn/System.h"
#include "fendle/core.h"
#include "fendle/core_script.h"
#include "fendle/perfbar.h"

namespace {

std::vector<std::string> gLog;

class PerfbarEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    LogToFunction([](const std::string& line) { gLog.push_back(line); }, false);
    System::Init();
  }
  void TearDown() override { System::ShutDown(); }
};
const testing::Environment* const gEnvironment =
    testing::AddGlobalTestEnvironment(new PerfbarEnvironment);

float nowMicro() {
  return float(system()->GetTimeMicro());
}

class Perfbar_ : public testing::Test {
 protected:
  void SetUp() override {
    perfbar_enabled = true;  // switched off, the bar does not read the clock
    startPerformanceBar();
    gLog.clear();
  }
  static int brokenMessages() {
    int n = 0;
    for (const std::string& line : gLog)
      if (line.find("Horribly broken perfstack! Something is very wrong. Oh dearie, dearie me.") !=
          std::string::npos)
        n++;
    return n;
  }
  static const std::vector<PerfChunk>& chunks() { return performanceBarChunks(); }
};

TEST_F(Perfbar_, ScopeRecordsItsTimeColourAndDepth) {
  const float before = nowMicro();
  {
    PerfStack scope(1, 0.5f, 0.25f);
    Os::Sleep(3);
  }
  const float after = nowMicro();
  ASSERT_EQ(chunks().size(), 1u);
  const PerfChunk& c = chunks()[0];
  EXPECT_EQ(c.r, 1);
  EXPECT_EQ(c.g, 0.5f);
  EXPECT_EQ(c.b, 0.25f);
  EXPECT_EQ(c.depth, 0);
  EXPECT_GE(c.start, before);
  EXPECT_GE(c.end - c.start, 3000);
  EXPECT_LE(c.end, after);
  EXPECT_EQ(brokenMessages(), 0);
}

TEST_F(Perfbar_, NestedScopesEndInnerFirst) {
  {
    PerfStack outer(0, 0, 1);
    Os::Sleep(1);
    {
      PerfStack inner(0, 1, 0);
      Os::Sleep(1);
    }
    Os::Sleep(1);
  }
  ASSERT_EQ(chunks().size(), 2u);
  const PerfChunk &inner = chunks()[0], &outer = chunks()[1];
  EXPECT_EQ(inner.g, 1);
  EXPECT_EQ(inner.depth, 1);
  EXPECT_EQ(outer.b, 1);
  EXPECT_EQ(outer.depth, 0);
  EXPECT_LT(outer.start, inner.start);
  EXPECT_LT(inner.start, inner.end);
  EXPECT_LT(inner.end, outer.end);
  EXPECT_EQ(brokenMessages(), 0);
}

TEST_F(Perfbar_, EndingTheOuterScopeFirstIsReportedAndRecordsNothing) {
  auto outer = std::make_unique<PerfStack>(1, 0, 0);
  auto inner = std::make_unique<PerfStack>(0, 1, 0);
  outer.reset();
  EXPECT_EQ(brokenMessages(), 1);
  EXPECT_TRUE(chunks().empty());

  inner.reset();
  ASSERT_EQ(chunks().size(), 1u);
  EXPECT_EQ(chunks()[0].g, 1);
  EXPECT_EQ(chunks()[0].depth, 1);

  // The outer scope is still open: the restart reports and drops it.
  startPerformanceBar();
  EXPECT_EQ(brokenMessages(), 2);
  EXPECT_TRUE(chunks().empty());
  { PerfStack fresh(0, 0, 1); }
  ASSERT_EQ(chunks().size(), 1u);
  EXPECT_EQ(chunks()[0].depth, 0);
}

TEST_F(Perfbar_, RestartDropsOpenScopesAndTheirLateEndIsReported) {
  { PerfStack done(1, 1, 1); }
  auto open = std::make_unique<PerfStack>(1, 0, 0);
  startPerformanceBar();
  EXPECT_EQ(brokenMessages(), 1);
  EXPECT_TRUE(chunks().empty());

  auto next = std::make_unique<PerfStack>(0, 1, 0);
  open.reset();  // no longer open: reported, and `next` stays innermost
  EXPECT_EQ(brokenMessages(), 2);
  next.reset();
  ASSERT_EQ(chunks().size(), 1u);
  EXPECT_EQ(chunks()[0].g, 1);
  EXPECT_EQ(chunks()[0].depth, 0);
}

TEST_F(Perfbar_, ScriptScopeDestroyedTwiceClosesOnce) {
  PerfBarManager manager(1, 0, 0);
  manager.Destroy();
  manager.Destroy();
  ASSERT_EQ(chunks().size(), 1u);
  EXPECT_EQ(chunks()[0].r, 1);
  EXPECT_EQ(brokenMessages(), 0);
}

TEST_F(Perfbar_, BarFrameSwitchedOffOnlyRestartsTheCycle) {
  perfbar_enabled = false;
  Perfbar bar;
  { PerfStack done(1, 0, 0); }
  PerfBarManager forgotten(0, 1, 0);  // a script that never calls Destroy
  bar.Render();
  EXPECT_EQ(brokenMessages(), 1);
  EXPECT_TRUE(chunks().empty());
  { PerfStack next(0, 0, 1); }
  ASSERT_EQ(chunks().size(), 1u);
  EXPECT_EQ(chunks()[0].depth, 0);
  forgotten.Destroy();
  EXPECT_EQ(brokenMessages(), 2);
  EXPECT_EQ(chunks().size(), 1u);
}

// The scripts switch the bar on in the middle of a frame, inside the host's
// scope around their frame call: the frame drawn next shows only times read
// since then, never the zero times of the cycle that ran with the bar off.
TEST_F(Perfbar_, SwitchedOnInTheMiddleOfAFrameTheBarStartsAFreshCycle) {
  perfbar_enabled = false;
  Perfbar bar;
  bar.Render();
  { PerfStack unseen(1, 1, 1); }
  float switched_on = 0;
  {
    PerfStack frame_call(0, 0, 0.5f);
    switched_on = nowMicro();
    set_perfbar(true);
    PerfBarManager script(1, 0, 0);
    script.Destroy();
  }
  const float drawn = nowMicro();
  ASSERT_EQ(chunks().size(), 2u);
  for (const PerfChunk& c : chunks()) {
    EXPECT_GE(c.start, switched_on) << c.r << c.g << c.b;
    EXPECT_LE(c.end, drawn);
  }
  EXPECT_EQ(chunks()[0].r, 1);
  EXPECT_EQ(chunks()[1].b, 0.5f);
  EXPECT_EQ(brokenMessages(), 0);
}

}  // namespace
