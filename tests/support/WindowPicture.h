// What a window on a virtual display shows, read back from the X server: the
// picture the user sees, whoever drew it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/Process.h"

namespace testing_support {

struct WindowPicture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, row by row from the top left

  uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
  // The share of pixels for which `test` holds, in 0 to 1.
  template <class Test>
  double share(Test test) const {
    size_t n = 0;
    for (uint32_t p : pixels) n += test(p) ? 1 : 0;
    return pixels.empty() ? 0 : double(n) / double(pixels.size());
  }
};

// The picture of the window whose title is `title`; false when there is none.
bool captureWindow(const VirtualDisplay& display, const std::string& title, WindowPicture* picture);

}  // namespace testing_support
