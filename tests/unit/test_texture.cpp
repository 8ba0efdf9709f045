// Textures: upload formats and mipmaps, drawing, and surviving a change of
// GL context.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Tarn/Texture.h"
#include "support/GlSuite.h"

namespace {

constexpr int kSize = 64;

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

Rgb PixelAt(int x, int y) {
  unsigned char p[4];
  glReadPixels(x, kSize - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return {p[0], p[1], p[2]};
}

// A 32-bit image: left half red, right half blue, top row green.
std::unique_ptr<Image> MakeImage(int width, int height) {
  std::vector<unsigned char> pixels(width * height * 4);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      unsigned char* p = &pixels[(y * width + x) * 4];
      bool green = y == 0, red = x < width / 2;
      p[0] = !green && red ? 255 : 0;
      p[1] = green ? 255 : 0;
      p[2] = !green && !red ? 255 : 0;
      p[3] = 255;
    }
  return std::make_unique<Image>(pixels.data(), width, height, 32);
}

class TextureTest : public testing_support::GlPixelSuite<kSize> {};

TEST_F(TextureTest, UploadsEachPixelLayoutWithAFullMipmapChain) {
  struct Case {
    int bpp;
    GLint format;
  } cases[] = {{8, GL_ALPHA}, {16, GL_LUMINANCE_ALPHA}, {24, GL_RGB}, {32, GL_RGBA}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bpp);
    // 5 x 3 pads to 8 x 4; 24-bit rows of 8 pixels are not what GL aligns by default.
    std::vector<unsigned char> pixels(5 * 3 * c.bpp / 8, 200);
    Image image(pixels.data(), 5, 3, c.bpp);
    Texture texture(&image, GL_NEAREST, GL_NEAREST);
    ASSERT_NE(texture.GetGlId(), 0u);
    glBindTexture(GL_TEXTURE_2D, texture.GetGlId());
    GLint format = 0, width = 0, height = 0, level3 = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH, &level3);
    EXPECT_EQ(format, c.format);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 4);
    EXPECT_EQ(level3, 1);  // 8 -> 4 -> 2 -> 1
    std::vector<unsigned char> back(8 * 4 * c.bpp / 8);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, c.format, GL_UNSIGNED_BYTE, back.data());
    EXPECT_EQ(back[0], 200);
    EXPECT_EQ(back[(2 * 8 + 4) * c.bpp / 8], 200);  // last logical pixel, row 2
  }
}

TEST_F(TextureTest, RenderTextureMapsTheLogicalImageOntoTheRectangle) {
  auto image = MakeImage(6, 5);  // in an 8 x 8 texture
  Texture texture(image.get(), GL_NEAREST, GL_NEAREST);
  float tu = 6.0f / 8, tv = 5.0f / 8;
  // Drawn at twice the size with the corners given in reverse order.
  GlUtils2d::RenderTexture(21, 19, 10, 10, 0, 0, tu, tv, true, &texture, Color(1, 1, 1));
  EXPECT_EQ(PixelAt(10, 10), (Rgb{0, 255, 0}));
  EXPECT_EQ(PixelAt(21, 11), (Rgb{0, 255, 0}));
  EXPECT_EQ(PixelAt(10, 12), (Rgb{255, 0, 0}));
  EXPECT_EQ(PixelAt(15, 19), (Rgb{255, 0, 0}));
  EXPECT_EQ(PixelAt(16, 19), (Rgb{0, 0, 255}));
  EXPECT_EQ(PixelAt(21, 19), (Rgb{0, 0, 255}));
  EXPECT_EQ(PixelAt(22, 15), (Rgb{0, 0, 0}));
  EXPECT_EQ(PixelAt(15, 20), (Rgb{0, 0, 0}));
  // The colour modulates the texture.
  GlUtils2d::RenderTexture(30, 30, 35, 34, 0, 0, tu, tv, true, &texture, Color(0.5f, 1, 1));
  EXPECT_NEAR(PixelAt(30, 32).r, 128, 1);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(TextureTest, RenderRotatedTextureTurnsClockwiseAndFlips) {
  auto image = MakeImage(8, 8);
  Texture texture(image.get(), GL_NEAREST, GL_NEAREST);
  const Rgb green{0, 255, 0}, red{255, 0, 0}, blue{0, 0, 255};
  struct Case {
    float degrees;
    bool flip;
    Rgb top, left, right, bottom;
  } cases[] = {
      {0, false, green, red, blue, blue},   {0, true, green, blue, red, red},
      {90, false, red, blue, green, blue},  {180, false, blue, blue, red, green},
      {-90, false, blue, green, blue, red},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.degrees << (c.flip ? " flipped" : ""));
    glClear(GL_COLOR_BUFFER_BIT);
    // A 32 x 16 rectangle: the image fills the 32 x 32 square (8, 8)-(39, 39)
    // centred on it, 4 pixels per texel.
    GlUtils2d::RenderRotatedTexture(8, 16, 39, 31, c.degrees, c.flip, &texture, Color(1, 1, 1));
    // One sample near the middle of each edge, off the centre lines.
    EXPECT_EQ(PixelAt(20, 9), c.top);
    EXPECT_EQ(PixelAt(9, 28), c.left);
    EXPECT_EQ(PixelAt(39, 20), c.right);
    EXPECT_EQ(PixelAt(28, 39), c.bottom);
  }
  EXPECT_EQ(PixelAt(24, 7), (Rgb{0, 0, 0}));
  EXPECT_EQ(PixelAt(40, 24), (Rgb{0, 0, 0}));
}

TEST_F(TextureTest, SurvivesAChangeOfContext) {
  auto image = MakeImage(4, 4);
  GlDataManager::GlShutDownAll();
  // Made while no context is live: the upload waits.
  Texture texture(image.get(), GL_NEAREST, GL_NEAREST);
  EXPECT_EQ(texture.GetGlId(), 0u);
  GlDataManager::GlInitAll();
  EXPECT_NE(texture.GetGlId(), 0u);

  GlDataManager::GlShutDownAll();
  EXPECT_EQ(texture.GetGlId(), 0u);
  ReopenContext();
  ASSERT_TRUE(context_->ok());
  GlDataManager::GlInitAll();
  ASSERT_NE(texture.GetGlId(), 0u);
  EXPECT_TRUE(glIsTexture(texture.GetGlId()));

  UsePixelProjection();
  GlUtils2d::RenderTexture(0, 0, 3, 3, 0, 0, 1, 1, true, &texture, Color(1, 1, 1));
  EXPECT_EQ(PixelAt(0, 0), (Rgb{0, 255, 0}));
  EXPECT_EQ(PixelAt(0, 3), (Rgb{255, 0, 0}));
  EXPECT_EQ(PixelAt(3, 3), (Rgb{0, 0, 255}));
}

TEST_F(TextureTest, LoadOwnsItsImageAndFailsCleanlyOnBadData) {
  // A 2 x 1 uncompressed 24-bit TGA: blue-green-red order, bottom-up rows.
  const unsigned char tga[] = {0, 0, 2, 0, 0,  0, 0, 0, 0,   0,   0, 0,
                               2, 0, 1, 0, 24, 0, 0, 0, 255, 255, 0, 0};
  Texture* texture =
      Texture::Load(InputStream(new MemoryInputStreamController(tga, sizeof(tga), false)),
                    GL_NEAREST, GL_NEAREST);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetWidth(), 2);
  EXPECT_EQ(texture->GetInternalWidth(), 4);
  EXPECT_NE(texture->GetGlId(), 0u);
  GlUtils2d::RenderTexture(0, 0, 1, 0, 0, 0, 0.5f, 0.25f, true, texture, Color(1, 1, 1));
  EXPECT_EQ(PixelAt(0, 0), (Rgb{255, 0, 0}));
  EXPECT_EQ(PixelAt(1, 0), (Rgb{0, 0, 255}));
  delete texture;  // frees the image too (checked under the sanitizers)

  const unsigned char junk[] = "not an image at all";
  EXPECT_EQ(Texture::Load(InputStream(new MemoryInputStreamController(junk, sizeof(junk), false))),
            nullptr);
  EXPECT_EQ(Texture::Load(InputStream("no/such/file.png")), nullptr);
}

}  // namespace
