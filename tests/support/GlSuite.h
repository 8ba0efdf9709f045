// Test suites that draw with OpenGL outside the library's window: one hidden
// context for all the tests of a suite, since making and dropping windows is
// slow, and for the tests that draw in pixels a projection of one unit per
// pixel with the origin at the top left.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Tarn/OpenGl.h"
#include "support/GlContext.h"

namespace testing_support {

// A hidden Size x Size context, current for every test of the suite.
template <int Size>
class GlSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { context_ = std::make_unique<GlContext>(Size, Size); }
  static void TearDownTestSuite() { context_.reset(); }
  void SetUp() override { ASSERT_TRUE(context_->ok()); }

  // Drops the context and opens another, as a change of display mode does.
  static void ReopenContext() {
    context_.reset();
    context_ = std::make_unique<GlContext>(Size, Size);
  }

  static inline std::unique_ptr<GlContext> context_;
};

// A GlSuite whose tests draw in pixels, y downwards, with the library's GL
// objects live; each test starts on a black picture.
template <int Size>
class GlPixelSuite : public GlSuite<Size> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GlSuite<Size>::SetUp());
    GlDataManager::GlInitAll();
    UsePixelProjection();
  }
  void TearDown() override { GlDataManager::GlShutDownAll(); }

  static void UsePixelProjection() {
    glViewport(0, 0, Size, Size);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, Size, Size, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }

  // The red channel of every pixel, rows from the top.
  static std::vector<unsigned char> RedChannel() {
    std::vector<unsigned char> rgba(Size * Size * 4), red(Size * Size);
    glReadPixels(0, 0, Size, Size, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (int y = 0; y < Size; y++)
      for (int x = 0; x < Size; x++) red[y * Size + x] = rgba[((Size - 1 - y) * Size + x) * 4];
    return red;
  }
};

}  // namespace testing_support
