// Fonts: loading, glyph sheets, sharing, measuring and printing (read back
// from the frame buffer).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Tarn/Font.h"
#include "support/GlSuite.h"

namespace {

// Every read-back below is indexed as red[y * kSize + x], so the frame buffer is taken to be kSize
// by kSize pixels.
constexpr int kSize = 128;

std::string DefaultFontPath() {
  return std::string(MISTVALE_SOURCE_DIR) + "/data/Chunkfive.otf";
}

// Lets Load be fed bytes held in memory, as in the junk and zero-length cases below.
InputStream MemoryStream(const void* data, int length) {
  return InputStream(new MemoryInputStreamController(data, length, false));
}

class FontTest : public testing_support::GlPixelSuite<kSize> {
 protected:
  void SetUp() override {
    // The base suite's setup may fail fatally, and going on without its context would make every
    // GL call below meaningless.
    ASSERT_NO_FATAL_FAILURE(GlPixelSuite::SetUp());
    // With source-alpha blending and white text over the cleared buffer, each red value equals the
    // glyph's alpha there, which is what the pixel checks compare against the sheet.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    font_.reset(Font::Load(InputStream(DefaultFontPath())));
    ASSERT_NE(font_, nullptr);
  }

  std::vector<unsigned char> PrintAndRead(TextRenderer* renderer, int x, int y,
                                          const std::string& text) {
    // Clearing first means the read-back holds only this print; the blank checks further down rely
    // on the clear leaving red at 0.
    glClear(GL_COLOR_BUFFER_BIT);
    renderer->Print(x, y, text, Color(1, 1, 1));
    return RedChannel();
  }

  std::unique_ptr<Font> font_;
};

// The alpha of c's glyph at (gx, gy) of its ink box, from the sheet.
int SheetAlpha(const FontBitmap* bitmap, char c, int gx, int gy) {
  // The sheet image holds one byte of alpha per pixel, so a pixel's index is row times the
  // internal width plus column, with no channel stride.
  const Image* image = bitmap->GetImage();
  int x = bitmap->GetSheetX(c) + gx, y = bitmap->GetSheetY(c) + gy;
  return image->GetData()[y * image->GetInternalWidth() + x];
}

// Three ways to fail: a path that does not exist, bytes that are not a font, and an empty stream
// given to the outline loader. Each must give null.
TEST_F(FontTest, LoadRefusesWhatIsNotAScalableFont) {
  EXPECT_EQ(Font::Load(InputStream("no/such/font.otf")), nullptr);
  const char junk[] = "definitely not a font file";
  EXPECT_EQ(Font::Load(MemoryStream(junk, sizeof(junk))), nullptr);
  EXPECT_EQ(FontOutline::Load(MemoryStream(junk, 0)), nullptr);
}

TEST_F(FontTest, DefaultFontBuildsASheetOfEveryPrintableCharacter) {
  // Size 32 with no style flags; each AddRef is paired with TextRenderer::FreeRef at the end.
  TextRenderer* renderer = font_->AddRef(32, 0);
  const FontBitmap* bitmap = renderer->GetBitmap();
  ASSERT_TRUE(bitmap->IsValid());
  EXPECT_NE(bitmap->GetTexture()->GetGlId(), 0u);
  int w = bitmap->GetWidth(), h = bitmap->GetHeight();
  // A power of two has one bit set, so w & (w - 1) is 0. For example, 128 & 127 is 0, but 96 & 95
  // is 64.
  EXPECT_EQ(w & (w - 1), 0);
  EXPECT_EQ(h & (h - 1), 0);
  EXPECT_EQ(bitmap->GetImage()->GetInternalWidth(), w);
  EXPECT_EQ(bitmap->GetImage()->GetInternalHeight(), h);

  int widest = 0;
  // Codes 33 to 126 are the printable ASCII characters after the space, and each of them should
  // have ink.
  for (char c = 33; c < 127; c++) {
    SCOPED_TRACE(std::string(1, c));
    ASSERT_TRUE(bitmap->HasBitmap(c));
    // Ink bounds are inclusive, hence the +1: x1 = 1 and x2 = 12 give 12 columns.
    int gw = bitmap->GetX2(c) - bitmap->GetX1(c) + 1, gh = bitmap->GetY2(c) - bitmap->GetY1(c) + 1;
    EXPECT_GT(gw, 0);
    EXPECT_GT(gh, 0);
    EXPECT_LE(bitmap->GetSheetX(c) + gw, w);
    EXPECT_LE(bitmap->GetSheetY(c) + gh, h);
    // y1 is negative above the baseline, so the ascent must reach -y1 and the descent must reach
    // y2 for every glyph.
    EXPECT_GE(bitmap->GetAscent(), -bitmap->GetY1(c));
    EXPECT_GE(bitmap->GetDescent(), bitmap->GetY2(c));
    int ink = 0;
    for (int y = 0; y < gh; y++)
      for (int x = 0; x < gw; x++) ink = std::max(ink, SheetAlpha(bitmap, c, x, y));
    // Each glyph reaches full coverage somewhere, so the rasteriser's alpha runs up to 255.
    EXPECT_EQ(ink, 255);
    widest = std::max(widest, bitmap->GetDx(c));
  }
  // An em of 1.25 x 32 = 40 pixels; the font is monospaced at 0.6 em.
  EXPECT_EQ(bitmap->GetDx('M'), 24);
  // No advance exceeds that of 'M', as a monospaced font requires.
  EXPECT_EQ(widest, 24);
  EXPECT_GT(bitmap->GetAscent(), 20);
  EXPECT_LT(bitmap->GetAscent() + bitmap->GetDescent(), 48);
  // The offset is the integer third of the descent: a descent of 10 gives 3.
  EXPECT_EQ(bitmap->GetUnderlineOffset(), bitmap->GetDescent() / 3);
  // No two glyphs overlap in the sheet.
  for (char a = 33; a < 127; a++)
    for (char b = a + 1; b < 127; b++) {
      // Inclusive boxes are apart when the last column of one (sheet x + x2 - x1) is strictly left
      // of the other's first column, or the same holds for rows.
      bool apart =
          bitmap->GetSheetX(a) + bitmap->GetX2(a) - bitmap->GetX1(a) < bitmap->GetSheetX(b) ||
          bitmap->GetSheetX(b) + bitmap->GetX2(b) - bitmap->GetX1(b) < bitmap->GetSheetX(a) ||
          bitmap->GetSheetY(a) + bitmap->GetY2(a) - bitmap->GetY1(a) < bitmap->GetSheetY(b) ||
          bitmap->GetSheetY(b) + bitmap->GetY2(b) - bitmap->GetY1(b) < bitmap->GetSheetY(a);
      ASSERT_TRUE(apart) << a << " overlaps " << b;
    }
  TextRenderer::FreeRef(renderer);
}

TEST_F(FontTest, SheetLayoutGrowsByDoublingAndTrimsItsHeight) {
  // 40 glyphs of 12 x 12: 25 fit in 64 x 64, so the sheet doubles to 128 x 128,
  // where 4 shelves of 10 use 48 rows, and the height halves to 64.
  std::vector<GlyphBitmap> glyphs(FontBitmap::kCharCount);
  // The glyphs sit at codes 40 to 79, so code 0 and the rest stay empty.
  for (int c = 0; c < 40; c++) {
    GlyphBitmap& g = glyphs[c + 40];
    g.has_bitmap = true;
    // x1..x2 = 1..12 and y1..y2 = -10..1 give 12 x 12 boxes, an ascent of 10 and a descent of 1.
    g.x1 = 1;
    g.x2 = 12;
    g.y1 = -10;
    g.y2 = 1;
    g.dx = 13;
    // 144 = 12 x 12 pixels, all set to c + 1, so any pixel's alpha tells which glyph it came from.
    g.pixels.assign(144, (unsigned char)(c + 1));
  }
  // 4096 is the largest side the sheet may grow to.
  FontBitmap bitmap(glyphs.data(), 4096);
  ASSERT_TRUE(bitmap.IsValid());
  EXPECT_EQ(bitmap.GetWidth(), 128);
  EXPECT_EQ(bitmap.GetHeight(), 64);
  // Code 53 is glyph 13. With 10 glyphs of 12 per 128-wide shelf, it lands on shelf 1 at column 3,
  // at x = 3 x 12 = 36 and y = 12, with no gaps between glyphs.
  EXPECT_EQ(bitmap.GetSheetX(40 + 13), 36);
  EXPECT_EQ(bitmap.GetSheetY(40 + 13), 12);
  // Its bottom-right pixel holds 13 + 1 = 14.
  EXPECT_EQ(SheetAlpha(&bitmap, 40 + 13, 11, 11), 14);
  EXPECT_FALSE(bitmap.HasBitmap(0));
  EXPECT_EQ(bitmap.GetAscent(), 10);
  EXPECT_EQ(bitmap.GetDescent(), 1);
  EXPECT_EQ(bitmap.GetUnderlineThickness(), 1);

  // Too big for the allowed side: no sheet rather than an oversized texture.
  FontBitmap small(glyphs.data(), 64);
  // Side 64 holds only 25 of the 40 glyphs, so the sheet cannot double and is invalid.
  EXPECT_FALSE(small.IsValid());
}

TEST_F(FontTest, RenderersAndSheetsAreSharedPerSizeAndStyle) {
  TextRenderer* a = font_->AddRef(20, 0);
  TextRenderer* b = font_->AddRef(20, 0);
  TextRenderer* underlined = font_->AddRef(20, kFontUnderline);
  TextRenderer* bold = font_->AddRef(20, kFontBold);
  // Equal requests return the same renderer with its count raised, not a second object.
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->GetRefCount(), 2);
  EXPECT_NE(underlined, a);
  // Underlining leaves the glyphs alone, so the underlined renderer draws from the plain sheet.
  // Bold changes the glyphs and needs a sheet of its own.
  EXPECT_EQ(underlined->GetBitmap(), a->GetBitmap());
  EXPECT_NE(bold->GetBitmap(), a->GetBitmap());
  // An em of 25 pixels at size 20; bold glyphs grow wider.
  EXPECT_EQ(a->GetBitmap()->GetDx('M'), 15);
  EXPECT_GT(bold->GetBitmap()->GetDx('M'), 15);

  const FontBitmap* shared = a->GetBitmap();
  // Both plain references are dropped here, but the underlined renderer still uses the sheet.
  TextRenderer::FreeRef(a);
  EXPECT_EQ(b->GetRefCount(), 1);
  TextRenderer::FreeRef(b);
  TextRenderer* again = font_->AddRef(20, kFontUnderline);
  EXPECT_EQ(again->GetBitmap(), shared);  // the sheet lives on for the underlined renderer
  TextRenderer::FreeRef(again);
  TextRenderer::FreeRef(underlined);
  TextRenderer::FreeRef(bold);
}

TEST_F(FontTest, TextMeasuresAsTheSumOfItsCharacters) {
  TextRenderer* r = font_->AddRef(24, kFontItalic);
  const FontBitmap* bm = r->GetBitmap();
  const std::string text = "Vat, jiff!";
  int advances = 0;
  for (char c : text) advances += bm->GetDx(c);
  // With both flags false, the width is the plain sum of advances.
  EXPECT_EQ(r->GetTextWidth(text, false, false), advances);
  char first = text.front(), last = text.back();
  // With both flags set, the first glyph's left bearing is taken off, and the last glyph counts as
  // its advance or its ink's right edge + 1, whichever is larger. For example, a last dx of 10
  // with x2 = 12 counts as 13.
  int laid_out = advances - bm->GetDx(last) - bm->GetX1(first) +
                 std::max(bm->GetDx(last), bm->GetX2(last) + 1);
  EXPECT_EQ(r->GetTextWidth(text, true, true), laid_out);
  EXPECT_EQ(r->GetTextWidth("", true, true), 0);
  // Only the first flag applies here, so only the left bearing comes off.
  EXPECT_EQ(r->GetCharWidth('f', true, false), bm->GetDx('f') - bm->GetX1('f'));
  // Characters 128 to 255 have no glyphs: they measure 0.
  EXPECT_EQ(r->GetCharWidth('\xE9', false, true), 0);
  // The UTF-8 bytes of "é" both fall in 128 to 255, so the text measures as "az".
  EXPECT_EQ(r->GetTextWidth("a\xC3\xA9z", true, true), r->GetTextWidth("az", true, true));
  TextRenderer::FreeRef(r);
}

TEST_F(FontTest, PrintPutsTheGlyphsInkWhereTheMetricsSay) {
  // Another renderer's lists, compiled first, lie just below this one's: a
  // character code read as a negative list offset would land in them.
  TextRenderer* other = font_->AddRef(30, 0);
  // This print makes the other renderer's lists exist before r's.
  other->Print(0, 0, "x", Color(1, 1, 1));
  TextRenderer* r = font_->AddRef(32, 0);
  const FontBitmap* bm = r->GetBitmap();
  std::vector<unsigned char> red = PrintAndRead(r, 10, 20, "A");
  // The ink box's left edge is at x = 10 and the ascent line at y = 20: the
  // frame buffer holds the sheet's glyph exactly there, and nothing else.
  int left = 10, top = 20 + bm->GetAscent() + bm->GetY1('A');
  int gw = bm->GetX2('A') - bm->GetX1('A') + 1, gh = bm->GetY2('A') - bm->GetY1('A') + 1;
  int lit = 0;
  for (int y = 0; y < kSize; y++)
    for (int x = 0; x < kSize; x++) {
      int gx = x - left, gy = y - top;
      bool inside = gx >= 0 && gx < gw && gy >= 0 && gy < gh;
      int expected = inside ? SheetAlpha(bm, 'A', gx, gy) : 0;
      // The tolerance of 1 allows for rounding in the blend.
      ASSERT_NEAR(red[y * kSize + x], expected, 1) << x << "," << y;
      lit += expected > 0;
    }
  // The check is not vacuous: at least 50 pixels of the glyph must be lit.
  EXPECT_GT(lit, 50);

  // The second glyph starts one advance after the first, blended over it.
  red = PrintAndRead(r, 10, 20, "AA");
  int dx = bm->GetDx('A');
  auto alpha = [&](int gx, int gy) {
    return gx >= 0 && gx < gw && gy >= 0 && gy < gh ? SheetAlpha(bm, 'A', gx, gy) : 0;
  };
  for (int gy = 0; gy < gh; gy++)
    for (int gx = 0; gx < gw + dx; gx++) {
      int first = alpha(gx, gy), second = alpha(gx - dx, gy);
      // Source-over blending of the second glyph on the first gives second + first x (255 -
      // second) / 255. For example, first 200 and second 100 give 100 + 200 x 155 / 255 ≈ 221.
      ASSERT_NEAR(red[(top + gy) * kSize + left + gx], second + first * (255 - second) / 255, 2)
          << gx << "," << gy;
    }

  // Characters 128 to 255 draw nothing and do not move the pen.
  EXPECT_EQ(PrintAndRead(r, 10, 20,
                         "A\xE9\x80\xFF"
                         "A"),
            red);
  std::vector<unsigned char> blank(kSize * kSize, 0);
  // The two UTF-8 bytes of "é" draw nothing, the same as an empty string.
  EXPECT_EQ(PrintAndRead(r, 10, 20, "\xC3\xA9"), blank);
  EXPECT_EQ(PrintAndRead(r, 10, 20, ""), blank);
  TextRenderer::FreeRef(r);
  TextRenderer::FreeRef(other);
}

TEST_F(FontTest, PrintLeavesTheCallersFogAsItWas) {
  TextRenderer* r = font_->AddRef(16, 0);
  // Printing with fog off must leave it off.
  r->Print(0, 0, "fog", Color(1, 1, 1));
  EXPECT_FALSE(glIsEnabled(GL_FOG));

  // Non-default fog settings, each read back after the print: Print must restore the enable bit,
  // colour, start, end and mode.
  const GLfloat color[4] = {0.25f, 0.5f, 0.75f, 1};
  glEnable(GL_FOG);
  glFogfv(GL_FOG_COLOR, color);
  glFogf(GL_FOG_START, 2);
  glFogf(GL_FOG_END, 7);
  glFogi(GL_FOG_MODE, GL_EXP);
  r->Print(0, 0, "fog", Color(1, 1, 1));
  EXPECT_TRUE(glIsEnabled(GL_FOG));
  GLfloat got_color[4], start, end;
  GLint mode;
  glGetFloatv(GL_FOG_COLOR, got_color);
  glGetFloatv(GL_FOG_START, &start);
  glGetFloatv(GL_FOG_END, &end);
  glGetIntegerv(GL_FOG_MODE, &mode);
  for (int i = 0; i < 4; i++) EXPECT_FLOAT_EQ(got_color[i], color[i]);
  EXPECT_FLOAT_EQ(start, 2);
  EXPECT_FLOAT_EQ(end, 7);
  EXPECT_EQ(mode, GL_EXP);
  // Turns fog back off so the rest of the test runs without it.
  glDisable(GL_FOG);
  TextRenderer::FreeRef(r);
}

TEST_F(FontTest, ShadowFontDrawsADarkerCopyBehindTheText) {
  // The factor 0.5 is matched by the 128 (about half of 255) expected where only the shadow falls.
  std::unique_ptr<ShadowFont> font(ShadowFont::Load(InputStream(DefaultFontPath()), 0, 0, 0.5f));
  ASSERT_NE(font, nullptr);
  TextRenderer* r = font->AddRef(32, 0);
  const FontBitmap* bm = r->GetBitmap();
  // Zero factors give a shadow 1 pixel right and 1 down, included in the metrics.
  EXPECT_EQ(font->GetShadowDx(bm), 1);
  EXPECT_EQ(font->GetShadowDy(bm), 1);
  EXPECT_EQ(r->GetAscent(), bm->GetAscent());
  EXPECT_EQ(r->GetDescent(), bm->GetDescent() + 1);
  EXPECT_EQ(font->GetX2(bm, 'l'), bm->GetX2('l') + 1);

  std::vector<unsigned char> red = PrintAndRead(r, 10, 20, "l");
  int left = 10, top = 20 + bm->GetAscent() + bm->GetY1('l');
  int gw = bm->GetX2('l') - bm->GetX1('l') + 1, gh = bm->GetY2('l') - bm->GetY1('l') + 1;
  int shadow_only = 0;
  // The loops run to gh and gw inclusive to cover the extra row and column that the shadow adds.
  for (int gy = 0; gy <= gh; gy++)
    for (int gx = 0; gx <= gw; gx++) {
      auto alpha = [&](int x, int y) {
        return x >= 0 && x < gw && y >= 0 && y < gh ? SheetAlpha(bm, 'l', x, y) : 0;
      };
      // Full ink of the shadow where the glyph itself leaves the pixel empty.
      if (alpha(gx, gy) == 0 && alpha(gx - 1, gy - 1) == 255) {
        EXPECT_NEAR(red[(top + gy) * kSize + left + gx], 128, 2) << gx << "," << gy;
        shadow_only++;
      }
      if (alpha(gx, gy) == 255) {
        // Where the glyph is full, the white text covers the shadow completely.
        EXPECT_EQ(red[(top + gy) * kSize + left + gx], 255);
      }
    }
  EXPECT_GT(shadow_only, 5);
  TextRenderer::FreeRef(r);
}

TEST_F(FontTest, GradientStopsAreCutToTheSpan) {
  std::unique_ptr<FontOutline> outline(FontOutline::Load(InputStream(DefaultFontPath())));
  ASSERT_NE(outline, nullptr);
  // Synthetic metrics: ascent 10, descent 4.
  std::vector<GlyphBitmap> glyphs(FontBitmap::kCharCount);
  // A one-pixel-wide glyph spanning rows -10 to 4, which is 15 pixels, sets the sheet's ascent to
  // 10 and its descent to 4.
  glyphs['x'].has_bitmap = true;
  glyphs['x'].y1 = -10;
  glyphs['x'].x2 = 0;
  glyphs['x'].y2 = 4;
  glyphs['x'].pixels.assign(15, 255);
  FontBitmap bm(glyphs.data(), 4096);

  GradientFont plain(outline.get(), 1, 0);
  GradientFont mid(outline.get(), 1, 0, 0.0f, 0.2f);  // baseline at 0.2
  using Rows = std::vector<std::pair<int, float>>;
  // Each case lists the (row, fraction) stops that GetColors returns for rows y1 to y2. For plain,
  // the fraction is (4 - y) / 14: row -3 gives 7/14 = 0.5. For mid, it runs from 1 at row -10 to
  // 0.2 at row 0, then to 0 at row 4: row -5 gives 0.6, rows 1 and 2 give 0.15 and 0.1. A one-row
  // span repeats its stop.
  struct Case {
    const GradientFont* font;
    int y1, y2;
    Rows expected;
  } cases[] = {
      {&plain, -10, 4, {{-10, 1}, {4, 0}}},
      {&plain, -3, 2, {{-3, 0.5f}, {2, 1 - 12 / 14.0f}}},
      {&mid, -10, 4, {{-10, 1}, {0, 0.2f}, {4, 0}}},
      {&mid, -5, -5, {{-5, 0.6f}, {-5, 0.6f}}},
      {&mid, 1, 2, {{1, 0.15f}, {2, 0.1f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y1 << ".." << c.y2);
    Rows rows = c.font->GetColors(&bm, c.y1, c.y2);
    ASSERT_EQ(rows.size(), c.expected.size());
    for (size_t i = 0; i < rows.size(); i++) {
      EXPECT_EQ(rows[i].first, c.expected[i].first) << i;
      EXPECT_NEAR(rows[i].second, c.expected[i].second, 1e-5) << i;
    }
  }
}

TEST_F(FontTest, UnderlineIsVisibleInEveryStyle) {
  // One outline backs all three fonts below.
  FontOutline* outline = FontOutline::Load(InputStream(DefaultFontPath()));
  ASSERT_NE(outline, nullptr);
  Font plain(outline);
  ShadowFont shadow(outline, false, 0.05f, 0.05f, 0.5f);
  GradientFont gradient(outline, 1, 0.5f);
  struct Case {
    const char* name;
    const Font* font;
    unsigned int flags;
  } cases[] = {
      {"plain", &plain, 0},
      {"bold", &plain, kFontBold},
      {"italic", &plain, kFontItalic},
      {"bold italic", &plain, kFontBold | kFontItalic},
      {"shadow", &shadow, 0},
      {"gradient", &gradient, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextRenderer* r = c.font->AddRef(12, c.flags | kFontUnderline);
    const FontBitmap* bm = r->GetBitmap();
    EXPECT_GE(bm->GetUnderlineThickness(), 1);
    // Letters without descenders, so the underline row holds only the line.
    std::vector<unsigned char> red = PrintAndRead(r, 5, 30, "mown");
    // The underline row is the baseline (top + ascent) plus the underline offset.
    int row = 30 + r->GetAscent() + bm->GetUnderlineOffset();
    // The line must span the laid-out width of the text, starting at the ink's left edge, which is
    // x minus the first glyph's bearing.
    int px = 5 - c.font->GetX1(bm, 'm'), width = r->GetTextWidth("mown", true, true);
    int lit = 0;
    // A threshold of 120 still counts pixels that the gradient or shadow darkens to about half.
    for (int x = px; x < px + width; x++) lit += red[row * kSize + x] >= 120;
    EXPECT_EQ(lit, width);
    TextRenderer::FreeRef(r);
  }
  delete outline;
}

TEST_F(FontTest, HugeSizesAreCappedToTheTextureLimit) {
  GLint max_size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  // A size of a million must still give a sheet that fits GL_MAX_TEXTURE_SIZE, with 'M' more than
  // 100 pixels wide.
  TextRenderer* r = font_->AddRef(1000000, kFontBold | kFontItalic);
  const FontBitmap* bm = r->GetBitmap();
  ASSERT_TRUE(bm->IsValid());
  EXPECT_LE(bm->GetWidth(), max_size);
  EXPECT_LE(bm->GetHeight(), max_size);
  EXPECT_GT(bm->GetDx('M'), 100);
  r->Print(0, 0, "big", Color(1, 1, 1));
  TextRenderer::FreeRef(r);

  TextRenderer* tiny = font_->AddRef(-5, 0);  // sizes below 1 render at 1
  EXPECT_TRUE(tiny->GetBitmap()->IsValid());
  tiny->Print(0, 0, "tiny", Color(1, 1, 1));
  TextRenderer::FreeRef(tiny);
}

}  // namespace
