// A hidden window with a compatibility OpenGL context, for tests that need GL
// but not the library's own window.
#pragma once

#include <memory>

namespace testing_support {

class GlContext {
 public:
  GlContext(int width = 256, int height = 256);
  ~GlContext();
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  bool ok() const { return ok_; }
  void swap();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool ok_ = false;
};

}  // namespace testing_support
