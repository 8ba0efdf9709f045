// A screenshot of a 1024 x 768 window (ScreenshotTo: read back, checked PNG
// write, close) against a bare glReadPixels of the same buffer plus a plain
// libpng write of the same pixels with the same settings. Both write a smooth
// gradient under a grid of coloured squares, so that compression costs what a
// game screen costs. Run it under a display (for example xvfb-run -a).
#include <GL/gl.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Tarn/Os.h"
#include "Tarn/System.h"
#include "Tarn/TarnWindow.h"
#include "Timing.h"
#include "fendle/core_texture.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kRounds = 7;

void drawPicture() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, kWidth, kHeight, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glBegin(GL_QUADS);
  glColor3f(0.1f, 0.2f, 0.6f), glVertex2i(0, 0);
  glColor3f(0.9f, 0.3f, 0.1f), glVertex2i(kWidth, 0);
  glColor3f(0.2f, 0.8f, 0.3f), glVertex2i(kWidth, kHeight);
  glColor3f(0.7f, 0.7f, 0.2f), glVertex2i(0, kHeight);
  for (int y = 0; y < kHeight; y += 48)
    for (int x = 0; x < kWidth; x += 64) {
      if ((x / 64 * 7 + y / 48 * 3) % 5 != 0) continue;
      glColor3f(x / float(kWidth), y / float(kHeight), 0.5f);
      glVertex2i(x + 8, y + 8), glVertex2i(x + 56, y + 8), glVertex2i(x + 56, y + 40),
          glVertex2i(x + 8, y + 40);
    }
  glEnd();
  Os::SwapBuffers(window()->GetOsData());
}

bool bareScreenshot(const std::string& path) {
  std::vector<unsigned char> pixels(size_t(kWidth) * kHeight * 4);
  std::vector<png_bytep> rows(kHeight);
  for (int i = 0; i < kHeight; ++i) rows[i] = &pixels[size_t(kHeight - 1 - i) * kWidth * 4];
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  fclose(file);
  return true;
}

}  // namespace

int main() {
  System::Init();
  if (!window()->Create(kWidth, kHeight, false, TarnWindowSettings())) {
    fprintf(stderr, "no window: run under a display\n");
    return 1;
  }
  probeScreenshotBuffer();
  drawPicture();

  const std::string host_path = "bench_screenshot_host.png",
                    bare_path = "bench_screenshot_bare.png";
  double host = 1e9, bare = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    bool ok = true;
    host = std::min(host, bench::Seconds(1, [&] { ok = screenshot_to(host_path) && ok; }));
    bare = std::min(bare, bench::Seconds(1, [&] { ok = bareScreenshot(bare_path) && ok; }));
    if (!ok) {
      fprintf(stderr, "a screenshot failed\n");
      return 1;
    }
  }
  // Equal sizes show that both wrote the same picture.
  const auto host_size = std::filesystem::file_size(host_path);
  const auto bare_size = std::filesystem::file_size(bare_path);
  remove(host_path.c_str());
  remove(bare_path.c_str());
  printf(
      "screenshot 1024x768: ScreenshotTo %.2f ms (%ju bytes), bare glReadPixels + libpng %.2f ms "
      "(%ju bytes)\n",
      host * 1e3, uintmax_t(host_size), bare * 1e3, uintmax_t(bare_size));
  printf("screenshot ratio (ScreenshotTo / bare): %.3f (target <= 1.5)\n", host / bare);
  System::ShutDown();
  return 0;
}
