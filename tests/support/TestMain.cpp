// The main of every test program: GoogleTest's own, except that an environment
// that fails to set up (a window that does not open, a font that does not
// load) fails the program at once. GoogleTest would go on to report every
// test as skipped, and the test runner counts skipped tests as no failure.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

class EnvironmentGuard : public testing::EmptyTestEventListener {
  void OnEnvironmentsSetUpEnd(const testing::UnitTest& unit_test) override {
    if (!unit_test.ad_hoc_test_result().Failed()) return;
    fprintf(stderr, "The test environment failed to set up; no test ran.\n");
    fflush(nullptr);
    std::_Exit(1);
  }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new EnvironmentGuard);
  return RUN_ALL_TESTS();
}
