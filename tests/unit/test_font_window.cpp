// Text in the library's own window: a renderer made before the window has a
// context gets its sheet uploaded when the window opens, and text still draws
// after the window is re-opened with a new context.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Tarn/Font.h"
#include "Tarn/Input.h"
#include "Tarn/Os.h"
#include "Tarn/TarnWindow.h"

namespace {

// Prints a text during the window's frame pass and reads the frame buffer
// back before the buffers are swapped.
class InkProbe : public TarnFrame {
 public:
  InkProbe(const TextRenderer* renderer, std::string text)
      : renderer_(renderer), text_(std::move(text)) {}

  void Render() const override {
    renderer_->Print(kX, kY, text_, Color(1, 1, 1));
    int w = window_->GetWidth(), h = window_->GetHeight();
    std::vector<unsigned char> rgba((size_t)w * h * 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // Bounding box of the lit pixels, rows from the top.
    left = top = 1 << 30;
    right = bottom = -1;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        if (rgba[((size_t)(h - 1 - y) * w + x) * 4] > 0) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
  }

  static constexpr int kX = 20, kY = 30;
  mutable int left = 0, top = 0, right = 0, bottom = 0;

 private:
  const TextRenderer* renderer_;
  std::string text_;
};

// The first and last rows and columns with ink in c's glyph, from the sheet.
void SheetInkBox(const FontBitmap* bm, char c, int* left, int* top, int* right, int* bottom) {
  const Image* image = bm->GetImage();
  int w = bm->GetX2(c) - bm->GetX1(c) + 1, h = bm->GetY2(c) - bm->GetY1(c) + 1;
  *left = *top = 1 << 30;
  *right = *bottom = -1;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      if (image->GetData()[(bm->GetSheetY(c) + y) * image->GetInternalWidth() + bm->GetSheetX(c) +
                           x] > 0) {
        *left = std::min(*left, x);
        *right = std::max(*right, x);
        *top = std::min(*top, y);
        *bottom = std::max(*bottom, y);
      }
}

TEST(FontInWindow, TextDrawsBeforeAndAfterTheWindowIsReopened) {
  Os::Init();
  if (Input::GetNumDerivedKeys() == 0) Input::InitDerivedKeys();
  std::unique_ptr<Font> font(
      Font::Load(InputStream(std::string(MISTVALE_SOURCE_DIR) + "/data/Chunkfive.otf")));
  ASSERT_NE(font, nullptr);
  TextRenderer* renderer = font->AddRef(24, 0);
  const FontBitmap* bm = renderer->GetBitmap();
  EXPECT_EQ(bm->GetTexture()->GetGlId(), 0u);  // no context yet

  TarnWindow window;
  TarnWindowSettings settings;
  ASSERT_TRUE(window.Create(320, 240, false, settings));
  EXPECT_NE(bm->GetTexture()->GetGlId(), 0u);
  InkProbe* probe = new InkProbe(renderer, "H");
  window.AddFrame(probe, 0, 0, 0, 0, 0);

  // 'H' has no bearing tricks: its ink box is its glyph box, placed with its
  // left edge at x and the ascent line at y.
  int gl, gt, gr, gb;
  SheetInkBox(bm, 'H', &gl, &gt, &gr, &gb);
  int glyph_top = InkProbe::kY + renderer->GetAscent() + bm->GetY1('H');
  for (int size : {240, 300}) {
    SCOPED_TRACE(size);
    if (size != 240) {
      ASSERT_TRUE(window.Create(size * 4 / 3, size, false, settings));
    }
    window.Think(0);
    EXPECT_EQ(probe->left, InkProbe::kX + gl);
    EXPECT_EQ(probe->right, InkProbe::kX + gr);
    EXPECT_EQ(probe->top, glyph_top + gt);
    EXPECT_EQ(probe->bottom, glyph_top + gb);
  }

  window.ClearFrames();
  TextRenderer::FreeRef(renderer);
  window.Destroy();
}

}  // namespace
