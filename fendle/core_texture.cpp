/*
 * Loads named images into GL textures, binds them for drawing, and writes the window's pixels to
 * PNG files. A screenshot asked for outside the scripts' drawing is read and written at once. One
 * asked for while they draw keeps its open file in a queue, and the layer drawn over every other
 * layer writes it later. Screenshots read the colour buffer picked by probeScreenshotBuffer, which
 * is GL_FRONT until that runs. A failed write or close deletes the file.
 */
#include "fendle/core_texture.h"

#include <GL/glew.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <limits>
#include <vector>

#include "Tarn/Image.h"
#include "Tarn/InputStream.h"
#include "Tarn/Os.h"
#include "Tarn/System.h"
#include "Tarn/TarnWindow.h"
#include "Tarn/Texture.h"
#include "fendle/debug.h"
#include "fendle/gl/DefaultPixelStore.h"

namespace {

// Some drivers leave the front buffer unreadable after a swap while the back
// buffer still holds the presented frame; others the reverse.
GLenum gScreenshotBuffer = GL_FRONT;

// libpng's write callback: a short fwrite becomes png_error, which jumps back to the setjmp in
// writePng.
void writeChecked(png_structp png, png_bytep data, png_size_t length) {
  if (fwrite(data, 1, length, static_cast<FILE*>(png_get_io_ptr(png))) != length)
    png_error(png, "write failed");
}

void flushChecked(png_structp png) {
  if (fflush(static_cast<FILE*>(png_get_io_ptr(png))) != 0) png_error(png, "flush failed");
}

bool writePng(FILE* file, int width, int height, std::vector<png_bytep>& rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // A png_error from any later libpng call lands here with setjmp returning nonzero, so the
  // structs are freed and false returned. The FILE stays open for the caller to close.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, file, writeChecked, flushChecked);
  // Eight bits per channel RGBA matches the four bytes per pixel that writeScreenshot reads back.
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

int WrappedTex::GetWidth() const {
  return image_->GetWidth();
}
int WrappedTex::GetHeight() const {
  return image_->GetHeight();
}
int WrappedTex::GetInternalWidth() const {
  return image_->GetInternalWidth();
}
int WrappedTex::GetInternalHeight() const {
  return image_->GetInternalHeight();
}

void WrappedTex::SetTexture() {
  const Texture* texture = texture_;
  ASSERT(texture->gl_id_);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture->gl_id_);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  // The shift is half a texel of the internal size: an internal width of 256 moves s by -0.5/256.
  // GL_NEAREST magnification is set after the bind, so it applies to this texture.
  glTranslatef(-0.5f / GetInternalWidth(), -0.5f / GetInternalHeight(), 0);
  glMatrixMode(GL_MODELVIEW);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

uint32_t WrappedTex::GetPixel(int x, int y) const {
  const Image* tex = image_;
  CHECK(x >= 0 && x < tex->GetWidth() && y >= 0 && y < tex->GetHeight());
  return tex->GetPixel(x, y);
}

WrappedTex* GetTex(const std::string& name) {
  for (const std::string& path :
       {"data/" + name + ".png", "data/" + name + ".jpg", name + ".png", name + ".jpg"}) {
    // The first path that loads wins, in the order listed. Nothing here frees the image or the
    // texture.
    if (Image* image = Image::Load(InputStream(path)))
      return new WrappedTex(new Texture(image, GL_LINEAR, GL_LINEAR), image, name);
  }
  return nullptr;
}

void SetNoTex() {
  glDisable(GL_TEXTURE_2D);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
}

void probeScreenshotBuffer() {
  const GLubyte probe[4] = {51, 102, 153, 255};
  // The probe colour is cleared and presented by a swap, then one front-buffer pixel is read back.
  // If its RGB matches (alpha ignored), the front buffer holds the presented frame; otherwise the
  // back is used.
  glClearColor(probe[0] / 255.f, probe[1] / 255.f, probe[2] / 255.f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  Os::SwapBuffers(window()->GetOsData());
  GLubyte front[4] = {0, 0, 0, 0};
  {
    DefaultPixelStore store;
    glReadBuffer(GL_FRONT);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, front);
  }
  bool front_holds_frame = front[0] == probe[0] && front[1] == probe[1] && front[2] == probe[2];
  gScreenshotBuffer = front_holds_frame ? GL_FRONT : GL_BACK;
  // Clears back to black so the probe colour is not left in the buffer.
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  LOG("screenshots read the %s buffer\n", front_holds_frame ? "front" : "back");
}

namespace {

struct PendingScreenshot {
  std::string path;
  FILE* file;
};

// Screenshots asked for while the scripts draw, taken once the whole window
// is drawn.
std::vector<PendingScreenshot> gPendingScreenshots;
bool gScriptsAreDrawing = false;

bool writeScreenshot(const std::string& path, FILE* file) {
  glReadBuffer(gScreenshotBuffer);
  int width = window()->GetWidth(), height = window()->GetHeight();
  LOG("screeny %dx%d\n", width, height);
  std::vector<unsigned char> pixels(size_t(width) * height * 4);
  std::vector<png_bytep> rows(height);
  // GL rows run bottom-up, so rows[i] points at GL row height-1-i and the PNG gets the top row
  // first. With height 3, rows[0] is GL row 2.
  for (int i = 0; i < height; ++i) rows[i] = &pixels[size_t(height - 1 - i) * width * 4];
  {
    DefaultPixelStore store;
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
  }
  // Blending leaves the framebuffer's alpha below 1, yet the window shows
  // every pixel opaque: so does the file.
  for (size_t alpha = 3; alpha < pixels.size(); alpha += 4) pixels[alpha] = 255;
  bool written = writePng(file, width, height, rows);
  // fclose runs even after a failed write, so the handle is always released. Either failure
  // deletes the partial file.
  bool closed = fclose(file) == 0;
  if (written && closed) return true;
  remove(path.c_str());
  return false;
}

// Drawn over every other layer of the window.
class ScreenshotLayer : public TarnFrame {
 public:
  // addScreenshotLayer gives this layer the largest int depth, so it renders after the scripts and
  // every other layer.
  void Render() const override { takePendingScreenshots(); }
};

}  // namespace

void setScriptsAreDrawing(bool drawing) {
  gScriptsAreDrawing = drawing;
}

void addScreenshotLayer() {
  window()->AddFrame(new ScreenshotLayer, 0, 0, 0, 0, std::numeric_limits<int>::max());
}

bool screenshot_to(const std::string& path) {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  // The file is opened before deciding, so an unwritable path fails at once even when the shot is
  // queued.
  if (!gScriptsAreDrawing) return writeScreenshot(path, file);
  gPendingScreenshots.push_back({path, file});
  return true;
}

void takePendingScreenshots() {
  std::vector<PendingScreenshot> shots;
  // Swapping empties the global queue before any write, so each queued shot is attempted once
  // whether it succeeds or not.
  shots.swap(gPendingScreenshots);
  for (const PendingScreenshot& shot : shots) {
    if (!writeScreenshot(shot.path, shot.file))
      LOG("Could not write the screenshot %s\n", shot.path.c_str());
  }
}
