// 2D drawing routines and display lists, checked by reading pixels back.
#include <gtest/gtest.h>

#include <vector>

#include "Tarn/OpenGl.h"
#include "support/GlSuite.h"

namespace {

// Side of the square pixel grid read back; ExpectLitExactly indexes the red channel row by row as
// y * kSize + x.
constexpr int kSize = 64;

class OpenGlTest : public testing_support::GlPixelSuite<kSize> {
 protected:
  // The base setup runs under ASSERT_NO_FATAL_FAILURE so a failed context setup ends the test
  // before any drawing, and white is set so every lit pixel reads 255 in red.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GlPixelSuite::SetUp());
    glColor3f(1, 1, 1);
  }

  // The lit pixels as a set of (x, y) compared against a predicate.
  template <class Inside>
  void ExpectLitExactly(Inside inside) {
    // A red value above 127 counts as lit, and the first pixel that disagrees with the predicate
    // stops the check.
    std::vector<unsigned char> red = RedChannel();
    for (int y = 0; y < kSize; y++)
      for (int x = 0; x < kSize; x++)
        ASSERT_EQ(red[y * kSize + x] > 127, inside(x, y)) << "pixel " << x << "," << y;
  }
};

TEST_F(OpenGlTest, FillRectangleCoversTheInclusiveRectangleWhateverTheCornerOrder) {
  // Each case gives one pair of opposite corners, in each of the four orders, and every order must
  // fill x and y from 5 to 10 inclusive, which is 36 pixels.
  const int corners[][4] = {{5, 5, 10, 10}, {10, 10, 5, 5}, {10, 5, 5, 10}, {5, 10, 10, 5}};
  for (auto& c : corners) {
    SCOPED_TRACE(testing::Message() << c[0] << "," << c[1] << "," << c[2] << "," << c[3]);
    // Cleared before each case because ExpectLitExactly checks the whole grid, not only the
    // rectangle.
    glClear(GL_COLOR_BUFFER_BIT);
    GlUtils2d::FillRectangle(c[0], c[1], c[2], c[3]);
    ExpectLitExactly([](int x, int y) { return x >= 5 && x <= 10 && y >= 5 && y <= 10; });
  }
}

TEST_F(OpenGlTest, DrawLineLightsBothEndsAndNothingBeyond) {
  // A line of zero length still lights its single pixel.
  GlUtils2d::DrawLine(7, 9, 7, 9);
  ExpectLitExactly([](int x, int y) { return x == 7 && y == 9; });

  glClear(GL_COLOR_BUFFER_BIT);
  GlUtils2d::DrawLine(3, 20, 40, 20);
  ExpectLitExactly([](int x, int y) { return y == 20 && x >= 3 && x <= 40; });

  glClear(GL_COLOR_BUFFER_BIT);
  // Drawn from the higher y down to the lower one, so the direction of a line does not change what
  // it covers.
  GlUtils2d::DrawLine(30, 50, 30, 2);
  ExpectLitExactly([](int x, int y) { return x == 30 && y >= 2 && y <= 50; });
}

TEST_F(OpenGlTest, DrawRectangleOutlinesTheInclusiveRectangle) {
  GlUtils2d::DrawRectangle(4, 6, 20, 30);
  ExpectLitExactly([](int x, int y) {
    bool on_x = x >= 4 && x <= 20, on_y = y >= 6 && y <= 30;
    // Only the border is lit: for example (4, 6) and (20, 30) are lit and the inner pixel (10, 20)
    // stays dark.
    return (on_x && (y == 6 || y == 30)) || (on_y && (x == 4 || x == 20));
  });
}

// Records how often it was compiled; draws a filled rectangle.
class CountingList : public DisplayList {
 public:
  // Mutable because Render is const; it counts compilations, not calls.
  mutable int renders = 0;
  // The column Render fills in row 0, read only when the list is compiled.
  int x = 0;

 protected:
  void Render() const override {
    renders++;
    GlUtils2d::FillRectangle(x, 0, x, 0);
  }
};

TEST_F(OpenGlTest, DisplayListCompilesOnFirstCallAndAgainAfterAContextChange) {
  CountingList list;
  EXPECT_FALSE(list.IsCompiled());
  list.Call();  // compiles and draws
  EXPECT_TRUE(list.IsCompiled());
  // Element 0 of the red channel is pixel (0, 0).
  EXPECT_EQ(RedChannel()[0], 255);
  glClear(GL_COLOR_BUFFER_BIT);
  list.x = 1;  // not seen: the compiled list still draws column 0
  list.Call();
  // The second Call replays the compiled list without calling Render again.
  EXPECT_EQ(list.renders, 1);
  EXPECT_EQ(RedChannel()[0], 255);

  // Shutting down drops the compiled list, and the following re-init does not compile it again.
  GlDataManager::GlShutDownAll();
  EXPECT_FALSE(list.IsCompiled());
  GlDataManager::GlInitAll();
  EXPECT_FALSE(list.IsCompiled());  // lists rebuild lazily
  glClear(GL_COLOR_BUFFER_BIT);
  // Recompiling reads the current x of 1, so pixel (1, 0) is lit and (0, 0) stays dark.
  list.Call();
  EXPECT_EQ(list.renders, 2);
  std::vector<unsigned char> red = RedChannel();
  EXPECT_EQ(red[0], 0);
  EXPECT_EQ(red[1], 255);
}

// List i lights pixel (i, 0) and moves nothing.
class PixelLists : public DisplayLists {
 public:
  // A block of 8 lists, indices 0 to 7.
  PixelLists() : DisplayLists(8) {}
  mutable int renders = 0;

 protected:
  void Render(int index) const override {
    renders++;
    GlUtils2d::FillRectangle(index, 0, index, 0);
  }
};

TEST_F(OpenGlTest, DisplayListsCompileTheBlockOnceAndCallOnlyTheNamedLists) {
  PixelLists lists;
  const unsigned char names[] = {1, 4, 6};
  // A caller's list base of 1000 must neither change which lists of the block are drawn nor be
  // lost after the call.
  glListBase(1000);
  lists.Call(3, GL_UNSIGNED_BYTE, names);
  // The first Call compiles all 8 lists of the block, even though only 3 are named.
  EXPECT_EQ(lists.renders, 8);
  std::vector<unsigned char> red = RedChannel();
  for (int i = 0; i < 8; i++) EXPECT_EQ(red[i] > 127, i == 1 || i == 4 || i == 6) << i;
  GLint base = 0;
  glGetIntegerv(GL_LIST_BASE, &base);
  EXPECT_EQ(base, 1000);  // the caller's list base survives

  // The block is already compiled, so nothing is rendered again.
  lists.Call(1, GL_UNSIGNED_BYTE, names);
  EXPECT_EQ(lists.renders, 8);
  // After Clear the next Call compiles the whole block again, which brings renders from 8 to 16.
  lists.Clear();
  EXPECT_FALSE(lists.IsCompiled());
  lists.Call(1, GL_UNSIGNED_BYTE, names);
  EXPECT_EQ(lists.renders, 16);
}

}  // namespace
