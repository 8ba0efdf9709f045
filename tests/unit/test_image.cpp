/*
 * Tests for the Image class: decoding PNG, JPEG, GIF, BMP and TGA fixtures from a file and from
 * memory, rejecting broken or oversized files, detecting formats, padding to power-of-two sizes,
 * converting layouts, smoothing transparent colours and loading with a colour key. The kFixtures
 * table drives ExpectPattern, which rebuilds each pixel's expected colour from its position. It
 * also drives ExpectPadding, which checks the area between the visible size and the internal size.
 * PixelAt turns a position into an address in the internal buffer for both helpers. The remaining
 * tests each build or load one image and check exact bytes or packed GetPixel values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Tarn/Base.h"
#include "Tarn/Image.h"
#include "Tarn/InputStream.h"
#include "support/Process.h"

// The fixtures come from tests/fixtures/images/make_fixtures.py: pixel (x, y)
// has colour index (x + 3y) % n, index i standing for kColours[i].

namespace {

// The eight RGB triples of the pattern. Fixtures with fewer colours use only the first n entries,
// and grey fixtures ignore the table, since ExpectPattern derives their values from the index.
const unsigned char kColours[8][3] = {{255, 0, 0}, {0, 255, 0},   {0, 0, 255},   {255, 255, 255},
                                      {0, 0, 0},   {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};

// Chooses how ExpectPattern gets a channel's expected value: exactly from the table, from the
// index for grey, the table value shifted right by 3 for 5-bit files, or within 8 of the table for
// lossy files.
enum Channels { kRgb, kGrey, kFiveBits, kLossy };
// kHalfOnOdd expects alpha 128 on odd indices and 255 on even ones. kKeyed expects alpha 0 on the
// keyed index and skips that pixel's colour.
enum Alpha { kOpaque, kHalfOnOdd, kKeyed };

// One expected decode. The internal sizes are the padded buffer dimensions, and bpp is the bits
// per pixel the loader must produce.
struct Fixture {
  const char* file;
  int width, height, internal_width, internal_height, bpp;
  int colours;  // n of the pattern
  Channels channels;
  Alpha alpha;
  // Only read when alpha is kKeyed. The default of -1 never equals a pattern index.
  int transparent = -1;  // the index that is keyed out
};

std::string FixturePath(const std::string& name) {
  return testing_support::sourceDir() + "/tests/fixtures/images/" + name;
}

// Load returns a raw pointer that is null on failure, so the tests compare the result with
// nullptr.
std::unique_ptr<Image> LoadFixture(const std::string& name) {
  return std::unique_ptr<Image>(Image::Load(InputStream(FixturePath(name))));
}

// Copies the whole file into a malloc buffer and decodes it through a memory stream; this function
// does not free the copy itself.
std::unique_ptr<Image> LoadFromMemory(const std::string& name) {
  std::string bytes = testing_support::readFile(FixturePath(name));
  void* copy = malloc(bytes.size());
  memcpy(copy, bytes.data(), bytes.size());
  return std::unique_ptr<Image>(
      Image::Load(InputStream(new MemoryInputStreamController(copy, bytes.size(), true))));
}

// Rows are GetInternalWidth pixels apart, not GetWidth. For example, (1, 2) in a 32-bit image with
// internal width 4 sits at byte (2 * 4 + 1) * 4 = 36.
const unsigned char* PixelAt(const Image& image, int x, int y) {
  return image.GetData() + (y * image.GetInternalWidth() + x) * (image.GetBpp() / 8);
}

void ExpectPattern(const Image& image, const Fixture& f) {
  const int bytes = f.bpp / 8;
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x) {
      SCOPED_TRACE(testing::Message() << f.file << " at " << x << "," << y);
      // For example, with 8 colours, pixel (2, 1) gets index (2 + 3) % 8 = 5, which is yellow.
      int i = (x + 3 * y) % f.colours;
      const unsigned char* p = PixelAt(image, x, y);
      if (f.alpha == kKeyed && i == f.transparent) {
        EXPECT_EQ(p[3], 0);
        continue;
      }
      for (int c = 0; c < 3; ++c) {
        int want = kColours[i][c];
        // Two-colour grey gives 0 or 255. Otherwise index 7 expects 7 * 36 = 252.
        if (f.channels == kGrey) want = f.colours == 2 ? i * 255 : i * 36;  // 1-bit grey expands
        // The 5-bit fields are expected unscaled, so a full 255 channel reads back as 31.
        if (f.channels == kFiveBits) want >>= 3;
        if (f.channels == kLossy)
          EXPECT_NEAR(p[c], want, 8) << "channel " << c;
        else
          EXPECT_EQ(p[c], want) << "channel " << c;
      }
      // Alpha is checked only for 4-byte pixels; 3-byte decodes have no alpha byte.
      if (bytes == 4) {
        EXPECT_EQ(p[3], f.alpha == kHalfOnOdd && i % 2 ? 128 : 255);
      }
    }
  }
}

// The padding repeats the last column and row once and is zero beyond, but
// for the alpha only where transparent colours were smoothed.
void ExpectPadding(const Image& image, bool smoothed = false) {
  // Checks every pixel outside the visible w x h area but inside the internal buffer.
  const int bytes = image.GetBpp() / 8, w = image.GetWidth(), h = image.GetHeight();
  const int iw = image.GetInternalWidth(), ih = image.GetInternalHeight();
  for (int y = 0; y < ih; ++y) {
    for (int x = 0; x < iw; ++x) {
      if (x < w && y < h) continue;
      SCOPED_TRACE(testing::Message() << "padding at " << x << "," << y);
      const unsigned char* p = PixelAt(image, x, y);
      // Only the column at x == w and the row at y == h map back to the image. For w = 3, h = 5:
      // (3, 2) copies (2, 2), (3, 5) copies (2, 4), and (0, 6) must be zero.
      int sx = x == w ? w - 1 : x, sy = y == h ? h - 1 : y;
      // The copy compares whole pixels. Beyond that, a smoothed image needs only a zero last byte,
      // while any other image needs GetPixel to be 0.
      if (sx < w && sy < h)
        EXPECT_EQ(memcmp(p, PixelAt(image, sx, sy), bytes), 0);
      else if (smoothed)
        EXPECT_EQ(p[bytes - 1], 0);
      else
        EXPECT_EQ(image.GetPixel(x, y), 0u);
    }
  }
}

// Internal sizes are the next power of two with a minimum of 4, for example 13 -> 16, 3 -> 4 and
// 40 -> 64. JPEG, BMP and TGA fixtures without alpha decode to 24 bpp.
const Fixture kFixtures[] = {
    {"rgb_3x5.png", 3, 5, 4, 8, 32, 8, kRgb, kOpaque},
    {"rgba_5x3.png", 5, 3, 8, 4, 32, 8, kRgb, kHalfOnOdd},
    {"grey_6x6.png", 6, 6, 8, 8, 32, 8, kGrey, kOpaque},
    {"grey1_9x2.png", 9, 2, 16, 4, 32, 2, kGrey, kOpaque},
    {"greyalpha_4x4.png", 4, 4, 4, 4, 32, 8, kGrey, kHalfOnOdd},
    {"palette_7x3.png", 7, 3, 8, 4, 32, 8, kRgb, kOpaque},
    {"palette4_trns_5x5.png", 5, 5, 8, 8, 32, 8, kRgb, kHalfOnOdd},
    {"rgb16_4x2.png", 4, 2, 4, 4, 32, 8, kRgb, kOpaque},
    {"interlaced_11x9.png", 11, 9, 16, 16, 32, 8, kRgb, kOpaque},
    {"colour_13x10.jpg", 13, 10, 16, 16, 24, 8, kLossy, kOpaque},
    {"colour_13x10_no_end.jpg", 13, 10, 16, 16, 24, 8, kLossy, kOpaque},
    {"transparent_6x4.gif", 6, 4, 8, 4, 32, 8, kRgb, kKeyed, 4},
    {"background_key_5x3.gif", 5, 3, 8, 4, 32, 8, kRgb, kKeyed, 2},
    {"interlaced_4x11.gif", 4, 11, 4, 16, 32, 8, kRgb, kOpaque},
    {"long_40x30.gif", 40, 30, 64, 32, 32, 8, kRgb, kOpaque},
    {"rgb24_3x5.bmp", 3, 5, 4, 8, 24, 8, kRgb, kOpaque},
    {"rgba32_5x3.bmp", 5, 3, 8, 4, 32, 8, kRgb, kHalfOnOdd},
    {"rgb555_5x4.bmp", 5, 4, 8, 4, 24, 8, kFiveBits, kOpaque},
    {"pal8_7x3.bmp", 7, 3, 8, 4, 24, 8, kRgb, kOpaque},
    {"pal4_9x4.bmp", 9, 4, 16, 4, 24, 8, kRgb, kOpaque},
    {"pal1_10x3.bmp", 10, 3, 16, 4, 24, 2, kRgb, kOpaque},
    {"os2_pal8_4x4.bmp", 4, 4, 4, 4, 24, 8, kRgb, kOpaque},
    {"rle8_6x4.bmp", 6, 4, 8, 4, 24, 8, kRgb, kOpaque},
    {"rle4_5x3.bmp", 5, 3, 8, 4, 24, 8, kRgb, kOpaque},
    {"rgb24_5x3.tga", 5, 3, 8, 4, 24, 8, kRgb, kOpaque},
    {"rle32_3x5.tga", 3, 5, 4, 8, 32, 8, kRgb, kHalfOnOdd},
    {"rle24_solid_7x2.tga", 7, 2, 8, 4, 24, 1, kRgb, kOpaque},
};

// Each of these files must give a null image from both the file and the memory path.
const char* const kBroken[] = {
    "broken_truncated.png", "broken_crc.png",        "broken_zero_width.png",
    "broken_truncated.jpg", "grey_8x8.jpg",          "broken_trailer_only.gif",
    "broken_bad_code.gif",  "broken_short_data.gif", "broken_rle8_delta.bmp",
    "broken_truncated.bmp", "broken_zero_width.bmp", "broken_top_down.bmp",
    "broken_huge.bmp",      "broken_16bit.tga",      "broken_truncated.tga",
    "broken_scan_cut.jpg",
};

// Headers that claim 16383 x 16383 pixels over a few bytes of data, and
// 8000 x 8000 over 4 KB.
const char* const kClaimsHuge[] = {
    "broken_claims_huge.bmp",     "broken_claims_huge_rle8.bmp", "broken_claims_huge.gif",
    "broken_claims_huge.jpg",     "broken_claims_huge.png",      "broken_claims_huge.tga",
    "broken_claims_huge_rle.tga", "broken_claims_large.gif",
};

// The process's peak virtual size in KiB.
long PeakVirtualKib() {
  // Reads Linux's per-process status file. VmPeak is the peak virtual size, given in kB.
  std::string status = testing_support::readFile("/proc/self/status");
  size_t at = status.find("VmPeak:");
  // Adds 7 to skip the "VmPeak:" label. stol skips the spaces and stops before the " kB" unit. The
  // function returns -1 when the field is absent.
  return at == std::string::npos ? -1 : std::stol(status.substr(at + 7));
}

}  // namespace

// Each fixture is decoded twice, and both results must pass the same checks.
TEST(Image, FixturesDecodeFromFileAndMemory) {
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(f.file);
    for (auto& image : {LoadFixture(f.file), LoadFromMemory(f.file)}) {
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image->GetWidth(), f.width);
      EXPECT_EQ(image->GetHeight(), f.height);
      EXPECT_EQ(image->GetInternalWidth(), f.internal_width);
      EXPECT_EQ(image->GetInternalHeight(), f.internal_height);
      // ASSERT, not EXPECT, because ExpectPattern trusts f.bpp for byte counts while PixelAt uses
      // the image's bpp, so the two must agree before reading.
      ASSERT_EQ(image->GetBpp(), f.bpp);
      ExpectPattern(*image, f);
      // Keyed fixtures skip the padding check. The GIF fixtures are checked as smoothed, so their
      // zero-padding only needs zero alpha.
      if (f.alpha != kKeyed) ExpectPadding(*image, strstr(f.file, ".gif") != nullptr);
    }
  }
}

// Also covers a path that does not exist.
TEST(Image, BrokenFilesGiveNoImage) {
  for (const char* file : kBroken) {
    EXPECT_EQ(LoadFixture(file), nullptr) << file;
    EXPECT_EQ(LoadFromMemory(file), nullptr) << file;
  }
  EXPECT_EQ(Image::Load(InputStream(FixturePath("no_such_file.png"))), nullptr);
}

// A 16383 x 16383 image at 4 bytes a pixel would need about 1 GiB, far above the allowed 64 * 1024
// KiB (64 MiB) rise in peak virtual size.
TEST(Image, HeadersClaimingMoreThanTheDataHoldsAreRefusedBeforeAllocating) {
  for (const char* file : kClaimsHuge) {
    const long before = PeakVirtualKib();
    // -1 would mean VmPeak could not be read, which would make the growth check meaningless.
    ASSERT_GT(before, 0);
    EXPECT_EQ(LoadFromMemory(file), nullptr) << file;
    EXPECT_LT(PeakVirtualKib() - before, 64 * 1024) << file << " grew the process";
  }
}

// Every row is in a file that lacks only its end marker: it decodes as the
// whole file does.
TEST(Image, JpegWithoutItsEndMarkerIsTheWholePicture) {
  std::unique_ptr<Image> whole = LoadFixture("colour_13x10.jpg");
  std::unique_ptr<Image> cut = LoadFixture("colour_13x10_no_end.jpg");
  ASSERT_NE(whole, nullptr);
  ASSERT_NE(cut, nullptr);
  // Both JPEG fixtures decode at 24 bpp into a 16 x 16 buffer, so 768 bytes cover the padding too.
  const size_t bytes = size_t(whole->GetInternalWidth()) * whole->GetInternalHeight() * 3;
  EXPECT_EQ(memcmp(whole->GetData(), cut->GetData(), bytes), 0);
}

// The fixture's runs are longer than the 4-pixel rows. Each row must still hold only its own
// colour, with nothing spilling into the next row or the padding.
TEST(Image, RunsStopAtTheRowsEnd) {
  std::unique_ptr<Image> image = LoadFixture("rle8_overrun_4x2.bmp");
  ASSERT_NE(image, nullptr);
  for (int x = 0; x < 4; ++x) {
    // GetPixel packs the first byte lowest, so green (0, 255, 0) reads 0x00FF00 and blue (0, 0,
    // 255) reads 0xFF0000.
    EXPECT_EQ(image->GetPixel(x, 1), 0x00FF00u) << x;  // bottom row: index 1
    EXPECT_EQ(image->GetPixel(x, 0), 0xFF0000u) << x;  // top row: index 2
  }
  ExpectPadding(*image);
}

TEST(Image, FullLzwTableMatchesPng) {
  std::unique_ptr<Image> gif = LoadFixture("noise_160x160.gif");
  std::unique_ptr<Image> png = LoadFixture("noise_160x160.png");
  ASSERT_NE(gif, nullptr);
  ASSERT_NE(png, nullptr);
  // Rows are reached through PixelAt, so equal internal widths keep the two buffers row-aligned.
  ASSERT_EQ(gif->GetInternalWidth(), png->GetInternalWidth());
  for (int y = 0; y < png->GetHeight(); ++y)
    EXPECT_EQ(memcmp(PixelAt(*gif, 0, y), PixelAt(*png, 0, y), png->GetWidth() * 4), 0) << y;
}

// Each file is offered to all five detectors, and exactly one must accept it.
TEST(Image, FormatTestsLookAheadOnly) {
  struct Case {
    const char* file;
    bool (*test)(InputStream);
  } cases[] = {{"rgb24_3x5.bmp", Image::IsBmp},
               {"long_40x30.gif", Image::IsGif},
               {"colour_13x10.jpg", Image::IsJpg},
               {"rgb24_5x3.tga", Image::IsTga},
               {"rgb_3x5.png", Image::IsPng}};
  for (const Case& c : cases) {
    InputStream stream(FixturePath(c.file));
    int matches = 0;
    for (const Case& other : cases) matches += other.test(stream);
    EXPECT_EQ(matches, 1) << c.file;
    EXPECT_TRUE(c.test(stream)) << c.file;
    // The stream is passed by value to every detector, yet it must still report position 0
    // afterwards.
    EXPECT_EQ(stream.GetPosition(), 0);
  }
}

// Bytes are numbered 1 to 30, so pixel (x, y) holds bytes 2(3y + x) + 1 and 2(3y + x) + 2.
TEST(Image, PaddingOfConstructedImage) {
  // 3 x 5 grey-alpha pixels numbered by position.
  std::vector<unsigned char> pixels(3 * 5 * 2);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i + 1);
  Image image(pixels.data(), 3, 5, 16);
  EXPECT_EQ(image.GetInternalWidth(), 4);
  EXPECT_EQ(image.GetInternalHeight(), 8);
  // Pixel 14 holds bytes 29 (0x1D) and 30 (0x1E), with the first byte lowest.
  EXPECT_EQ(image.GetPixel(2, 4), 0x1E1Du);
  EXPECT_EQ(image.GetPixel(3, 4), 0x1E1Du);  // column 3 repeats column 2
  EXPECT_EQ(image.GetPixel(3, 5), 0x1E1Du);  // row 5 repeats row 4, with its copy
  // Row 5 copies row 4, whose pixel 12 holds bytes 25 and 26.
  EXPECT_EQ(image.GetPixel(0, 5), 0x1A19u);
  EXPECT_EQ(image.GetPixel(0, 6), 0u);
  ExpectPadding(image);

  // A 1 x 1 image still pads to the 4 x 4 minimum. Only column 1 and row 1 repeat the pixel, so
  // (2, 0) is zero.
  Image one(pixels.data(), 1, 1, 8);
  EXPECT_EQ(one.GetInternalWidth(), 4);
  EXPECT_EQ(one.GetInternalHeight(), 4);
  EXPECT_EQ(one.GetPixel(1, 1), 1u);
  EXPECT_EQ(one.GetPixel(2, 0), 0u);
}

// The result is the smallest power of two that is at least the input, with a floor of 4. Exact
// powers such as 512 stay unchanged.
TEST(Image, NextPow2) {
  const unsigned int in[] = {0, 1, 3, 4, 5, 300, 512, 16385};
  const int out[] = {4, 4, 4, 4, 8, 512, 512, 32768};
  for (size_t i = 0; i < std::size(in); ++i) EXPECT_EQ(Image::NextPow2(in[i]), out[i]) << in[i];
}

TEST(Image, GetPixelReadsOnlyThePixelsBytes) {
  const unsigned char rgb[] = {1, 2, 3, 4, 5, 6};
  Image image(rgb, 2, 1, 24);
  EXPECT_EQ(image.GetPixel(0, 0), 0x030201u);
  EXPECT_EQ(image.GetPixel(1, 0), 0x060504u);
}

// Scales 2 x 1 to 4 x 2 and converts the layout. For 16 bpp, red averages to 255 / 3 = 85 (0x55),
// and the grey pixel averages to (30 + 60 + 90) / 3 = 60 (0x3C). At 32 bpp, alpha 0xFF is the
// highest byte.
TEST(Image, AdjustedImageConvertsLayouts) {
  // 2 x 1 RGB: red, then grey 30/60/90.
  const unsigned char rgb[] = {255, 0, 0, 30, 60, 90};
  Image source(rgb, 2, 1, 24);
  struct Case {
    int bpp;
    uint32_t first, second;
  } cases[] = {
      {8, 0xFF, 0xFF},       // alpha only
      {16, 0xFF55, 0xFF3C},  // mean of the colours, alpha
      {24, 0x0000FF, 0x5A3C1E},
      {32, 0xFF0000FFu, 0xFF5A3C1Eu},
  };
  for (const Case& c : cases) {
    // The caller owns the returned image; the source is only read.
    std::unique_ptr<Image> out(Image::AdjustedImage(&source, 4, 2, c.bpp));
    ASSERT_EQ(out->GetBpp(), c.bpp);
    // Nearest pixel: columns 0-1 from the first, 2-3 from the second.
    for (int y = 0; y < 2; ++y) {
      EXPECT_EQ(out->GetPixel(1, y), c.first) << c.bpp;
      EXPECT_EQ(out->GetPixel(2, y), c.second) << c.bpp;
    }
  }
  // From 8 bits the colour is white; from 16, luminance in all three.
  const unsigned char alpha[] = {7};
  Image a(alpha, 1, 1, 8);
  EXPECT_EQ(std::unique_ptr<Image>(Image::AdjustedImage(&a, 1, 1, 32))->GetPixel(0, 0),
            0x07FFFFFFu);
  const unsigned char la[] = {40, 9};
  Image l(la, 1, 1, 16);
  // 40 is 0x28 in each channel. The alpha of 9 has no place in a 24-bit result.
  EXPECT_EQ(std::unique_ptr<Image>(Image::AdjustedImage(&l, 1, 1, 24))->GetPixel(0, 0), 0x282828u);
}

TEST(Image, SmoothingUsesWrappedNeighbourhoodInRowOrder) {
  // 4 x 4 RGBA, all opaque grey 90 except two transparent pixels.
  Image image(4, 4, 32);
  unsigned char* data = image.GetData();
  for (int i = 0; i < 16; ++i)
    data[i * 4] = data[i * 4 + 1] = data[i * 4 + 2] = 90, data[i * 4 + 3] = 255;
  data[0 * 4 + 3] = 0;  // (0, 0): its neighbours wrap to column 3 and row 3
  data[1 * 4 + 3] = 0;  // (1, 0) follows and sees (0, 0) already smoothed
  data[0] = 0, data[4] = 0;
  // Each pixel with alpha 0 gets the truncated mean of its 3 x 3 neighbourhood in each colour
  // channel. Neighbours wrap at the edges, and pixels are processed in row order, so later pixels
  // see values already replaced.
  image.SmoothTransparentColors();
  // (0, 0): its own 0, the 0 of (1, 0) and seven 90s; then (1, 0): its own
  // 0, the new 70 of (0, 0) and seven 90s.
  EXPECT_EQ(data[0], (7 * 90) / 9);
  // 700 / 9 = 77.8, which truncates to 77.
  EXPECT_EQ(data[4], (70 + 7 * 90) / 9);
  EXPECT_EQ(data[1], 90);  // green was 90 everywhere
  EXPECT_EQ(data[3], 0);   // alpha unchanged
}

// The straightforward reading of the smoothing rule, to check the fast one.
void NaiveSmooth(unsigned char* data, int w, int h, int pixel) {
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      unsigned char* p = data + (y * w + x) * pixel;
      if (p[pixel - 1] != 0) continue;
      for (int c = 0; c < pixel - 1; ++c) {
        int sum = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            sum += data[(((y + dy + h) % h) * w + (x + dx + w) % w) * pixel + c];
        p[c] = static_cast<unsigned char>(sum / 9);
      }
    }
  }
}

// A fixed seed makes the random images the same on every run.
TEST(Image, SmoothingMatchesTheRuleOnRandomImages) {
  uint32_t state = 7;
  for (int bpp : {16, 32}) {
    for (int size : {4, 8, 16}) {
      // Noise everywhere, then noise that stops at a different column in
      // each row (whole rows of zeros too), like an image in its padding.
      for (bool zero_tails : {false, true}) {
        // The width of size + 3 forces padding in each row. Size is a power of two of at least 4,
        // so the internal height equals size and the buffer holds exactly iw * size pixels.
        Image image(size + 3, size, bpp);
        const int pixel = bpp / 8, iw = image.GetInternalWidth();
        const size_t bytes = static_cast<size_t>(iw) * size * pixel;
        for (size_t i = 0; i < bytes; ++i) {
          state = state * 1103515245 + 12345;
          unsigned char v = static_cast<unsigned char>(state >> 16);
          int x = static_cast<int>(i / pixel) % iw, y = static_cast<int>(i / pixel) / iw;
          // Row y keeps noise only before column (y * 5) % (iw + 2). With iw = 8, rows 0 and 2 are
          // all zero, row 1 stops at column 5, and a cut of 8 or 9 keeps the whole row.
          if (zero_tails && x >= (y * 5) % (iw + 2)) v = 0;
          // An alpha byte below 100 becomes 0. Zeroed tails have alpha 0 too, so they are
          // smoothed.
          image.GetData()[i] = (i % pixel == static_cast<size_t>(pixel - 1) && v < 100) ? 0 : v;
        }
        std::vector<unsigned char> expected(image.GetData(), image.GetData() + bytes);
        NaiveSmooth(expected.data(), iw, size, pixel);
        image.SmoothTransparentColors();
        EXPECT_EQ(memcmp(image.GetData(), expected.data(), bytes), 0)
            << bpp << " " << size << " " << zero_tails;
      }
    }
  }
}

TEST(Image, ColourKeyedLoad) {
  // rgb24_3x5.bmp: key blue (index 2), once exactly and once with a
  // tolerance that also takes black, cyan and magenta (distance 255).
  struct Case {
    // Channels run from 0 to 1. Under tolerance 255, red, green and white differ from blue by 255
    // in two channels each, and they stay opaque.
    Color key;
    int tolerance;
    std::vector<int> transparent;
  } cases[] = {
      {Color(0, 0, 1), 0, {2}},
      {Color(0, 0, 0.999f), 0, {}},  // 254.7 truncates to 254
      {Color(0, 0, 1), 255, {2, 4, 6, 7}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Image> image(
        Image::Load(InputStream(FixturePath("rgb24_3x5.bmp")), c.key, c.tolerance));
    ASSERT_NE(image, nullptr);
    // The 24-bit BMP gains an alpha byte when a key is given.
    ASSERT_EQ(image->GetBpp(), 32);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 3; ++x) {
        // The file uses the 8-colour pattern, so the index picks out the keyed colours.
        int i = (x + 3 * y) % 8;
        bool keyed =
            std::find(c.transparent.begin(), c.transparent.end(), i) != c.transparent.end();
        EXPECT_EQ(PixelAt(*image, x, y)[3], keyed ? 0 : 255) << x << "," << y;
      }
    }
  }
  // Images with alpha are keyed too; their other pixels keep their alpha.
  std::unique_ptr<Image> png(
      Image::Load(InputStream(FixturePath("rgba_5x3.png")), Color(1, 0, 0), 0));
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(PixelAt(*png, 0, 0)[3], 0);    // red
  EXPECT_EQ(PixelAt(*png, 1, 0)[3], 128);  // green, index 1
  // A file that fails to decode still gives null when a key is given.
  EXPECT_EQ(Image::Load(InputStream(FixturePath("broken_crc.png")), Color(), 0), nullptr);
}
