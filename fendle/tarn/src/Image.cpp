/*
 * Images keep their pixels in a buffer whose sides are rounded up to powers of two of at least 4,
 * with rows internal_width_ pixels apart and bpp/8 bytes per pixel. The buffer is 8 bits for
 * alpha, 16 for grey plus alpha, 24 for RGB or 32 for RGBA. Load picks a decoder from the leading
 * bytes. The keyed Load converts to 32 bits, clears alpha near a colour and recolours transparent
 * pixels from their neighbours. AdjustedImage resamples and converts between the layouts. Padding
 * is zeroed; RepeatEdges then writes one copy of the last column and row into it.
 */
#include "Tarn/Image.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Tarn/Base.h"

namespace {

size_t PixelBytes(int width, int height, int bpp) {
  return static_cast<size_t>(width) * height * (bpp / 8);
}

// Running out of memory is fatal rather than a null return, so every constructor ends up with a
// buffer.
unsigned char* AllocatePixels(size_t size, bool zeroed) {
  void* memory = zeroed ? calloc(size, 1) : malloc(size);
  if (!memory) FatalErrorf("Out of memory for an image of %zu bytes.", size);
  return static_cast<unsigned char*>(memory);
}

}  // namespace

// Copies tightly packed source rows of width × bpp/8 bytes into the padded buffer. Only the
// padding was zeroed beforehand.
Image::Image(const unsigned char* pixels, int width, int height, int bpp)
    : Image(width, height, bpp, Fill::kPaddingOnly) {
  size_t row = static_cast<size_t>(width) * (bpp / 8);
  size_t stride = static_cast<size_t>(internal_width_) * (bpp / 8);
  for (int y = 0; y < height; ++y) memcpy(data_ + y * stride, pixels + y * row, row);
  RepeatEdges();
}

// Zero-filled. A side of 0 still gets 4 in the buffer, because NextPow2 never returns less than 4.
Image::Image(int width, int height, int bpp)
    : width_(width),
      height_(height),
      internal_width_(NextPow2(width)),
      internal_height_(NextPow2(height)),
      bpp_(bpp) {
  // clang-format off
  ASSERT(bpp_ > 0 && bpp_ <= 32 && bpp%8 == 0);
  // clang-format on
  ASSERT(width >= 0 && height >= 0 && IsSizeAcceptable(internal_width_, internal_height_));
  data_ = AllocatePixels(PixelBytes(internal_width_, internal_height_, bpp_), true);
}

// Leaves the image area uninitialised for the caller to fill. It zeroes only the bytes right of
// each row and the rows below height_.
Image::Image(int width, int height, int bpp, Fill)
    : width_(width),
      height_(height),
      internal_width_(NextPow2(width)),
      internal_height_(NextPow2(height)),
      bpp_(bpp) {
  // clang-format off
  ASSERT(bpp_ > 0 && bpp_ <= 32 && bpp%8 == 0);
  // clang-format on
  ASSERT(IsSizeAcceptable(width, height));
  data_ = AllocatePixels(PixelBytes(internal_width_, internal_height_, bpp_), false);
  const size_t pixel = bpp_ / 8, stride = internal_width_ * pixel, row = width_ * pixel;
  if (row < stride)
    for (int y = 0; y < height_; ++y) memset(data_ + y * stride + row, 0, stride - row);
  memset(data_ + height_ * stride, 0, (internal_height_ - height_) * stride);
}

Image::~Image() {
  free(data_);
}

// Copies each row's last pixel one place right, and the last row one row down, so a sample just
// past the right or bottom edge reads the edge colour rather than zeros.
void Image::RepeatEdges() {
  size_t pixel = bpp_ / 8;
  size_t stride = internal_width_ * pixel;
  if (width_ > 0 && width_ < internal_width_) {
    for (int y = 0; y < height_; ++y) {
      unsigned char* last = data_ + y * stride + (width_ - 1) * pixel;
      memcpy(last + pixel, last, pixel);
    }
  }
  if (height_ > 0 && height_ < internal_height_)
    memcpy(data_ + height_ * stride, data_ + (height_ - 1) * stride, stride);
}

// Bytes are packed low first, so a 32-bit pixel (r, g, b, a) reads as r | g << 8 | b << 16 | a <<
// 24. Coordinates may reach into the padding.
uint32_t Image::GetPixel(int x, int y) const {
  ASSERT(x >= 0 && x < internal_width_ && y >= 0 && y < internal_height_);
  const unsigned char* p = data_ + (static_cast<size_t>(y) * internal_width_ + x) * (bpp_ / 8);
  uint32_t value = 0;
  for (int i = 0; i < bpp_ / 8; ++i) value |= static_cast<uint32_t>(p[i]) << (8 * i);
  return value;
}

// Gives the smallest power of two that is at least n, starting from 4: 0 to 4 give 4, 5 gives 8,
// and 100 gives 128. The 64-bit result lets values above 2^31 clamp to INT32_MAX instead of
// overflowing.
int Image::NextPow2(unsigned int n) {
  uint64_t result = 4;
  while (result < n) result <<= 1;
  return result > INT32_MAX ? INT32_MAX : static_cast<int>(result);
}

bool Image::IsSizeAcceptable(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxSize && height <= kMaxSize;
}

// Format recognition.

namespace {

// True only when the stream is valid and count bytes could be read ahead from its start.
bool StartsWith(InputStream& stream, int count, unsigned char* bytes) {
  return stream.IsValid() && stream.LookAheadReadData(0, 1, count, bytes) == count;
}

}  // namespace

bool Image::IsBmp(InputStream stream) {
  unsigned char b[2];
  return StartsWith(stream, 2, b) && b[0] == 'B' && b[1] == 'M';
}

bool Image::IsGif(InputStream stream) {
  unsigned char b[6];
  return StartsWith(stream, 6, b) && memcmp(b, "GIF", 3) == 0 &&
         (memcmp(b + 3, "87a", 3) == 0 || memcmp(b + 3, "89a", 3) == 0);
}

bool Image::IsJpg(InputStream stream) {
  unsigned char b[3];
  return StartsWith(stream, 3, b) && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}

// The test accepts a second byte of 0 (no colour map) and an image type of 2 or 10 (uncompressed
// or run-length true colour).
bool Image::IsTga(InputStream stream) {
  unsigned char b[3];
  return StartsWith(stream, 3, b) && b[1] == 0 && (b[2] == 2 || b[2] == 10);
}

bool Image::IsPng(InputStream stream) {
  unsigned char b[8];
  return StartsWith(stream, 8, b) && png_sig_cmp(b, 0, 8) == 0;
}

// The checks run in a fixed order, and the first match decides the decoder. An invalid stream or
// an unknown format gives null.
Image* Image::Load(InputStream stream) {
  if (!stream.IsValid()) return nullptr;
  Image* result = nullptr;
  if (IsBmp(stream))
    result = LoadBmp(stream);
  else if (IsGif(stream))
    result = LoadGif(stream);
  else if (IsJpg(stream))
    result = LoadJpg(stream);
  else if (IsTga(stream))
    result = LoadTga(stream);
  else if (IsPng(stream))
    result = LoadPng(stream);
  else
    LOG("Unknown image format");
  return result;
}

// Colour keying. Images of any layout are keyed: pixels that match lose
// their alpha, the others keep theirs (opaque for images without alpha).
Image* Image::Load(InputStream stream, const Color& bg_color, int bg_tolerance) {
  std::unique_ptr<Image> loaded(Load(stream));
  if (!loaded) return nullptr;
  Image* result = AdjustedImage(loaded.get(), loaded->GetWidth(), loaded->GetHeight(), 32);
  // The key is truncated into 0..255, so a channel of 0.5 becomes 127.
  const int key[3] = {static_cast<int>(bg_color.r * 255), static_cast<int>(bg_color.g * 255),
                      static_cast<int>(bg_color.b * 255)};
  for (int y = 0; y < result->height_; ++y) {
    unsigned char* p = result->data_ + static_cast<size_t>(y) * result->internal_width_ * 4;
    for (int x = 0; x < result->width_; ++x, p += 4) {
      // The distance is the sum of the channel differences, so tolerance 0 matches only the exact
      // key. A key of (255, 0, 255) and a pixel of (250, 3, 255) are at distance 8.
      int distance = abs(p[0] - key[0]) + abs(p[1] - key[1]) + abs(p[2] - key[2]);
      if (distance <= bg_tolerance)
        p[3] = 0;
      else if (loaded->GetBpp() == 24)
        p[3] = 255;
    }
  }
  result->SmoothTransparentColors();
  return result;
}

// Resampling and conversion.

namespace {

struct Rgba {
  unsigned char r, g, b, a;
};

// An 8-bit source reads as white with its alpha, 16 bits as grey plus alpha, 24 bits as opaque
// RGB, and anything else as RGBA.
Rgba ReadRgba(const unsigned char* p, int bpp) {
  switch (bpp) {
    case 8:
      return {255, 255, 255, p[0]};
    case 16:
      return {p[0], p[0], p[0], p[1]};
    case 24:
      return {p[0], p[1], p[2], 255};
    default:
      return {p[0], p[1], p[2], p[3]};
  }
}

// 16 bits stores the truncated mean of r, g and b as grey, and 8 bits keeps only alpha.
void WriteRgba(unsigned char* p, int bpp, Rgba c) {
  switch (bpp) {
    case 8:
      p[0] = c.a;
      break;
    case 16:
      p[0] = static_cast<unsigned char>((c.r + c.g + c.b) / 3);
      p[1] = c.a;
      break;
    case 24:
      p[0] = c.r, p[1] = c.g, p[2] = c.b;
      break;
    default:
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
      break;
  }
}

}  // namespace

Image* Image::AdjustedImage(const Image* image, int width, int height, int bpp) {
  ASSERT(IsSizeAcceptable(width, height));
  Image* result = new Image(width, height, bpp, Fill::kPaddingOnly);
  int in_bytes = image->bpp_ / 8, out_bytes = bpp / 8;
  for (int y = 0; y < height; ++y) {
    // Nearest-neighbour sampling in 64-bit arithmetic. Widening 3 pixels to 4 samples source
    // columns 0, 0, 1 and 2.
    int sy = static_cast<int>(static_cast<int64_t>(y) * image->height_ / height);
    const unsigned char* src =
        image->data_ + static_cast<size_t>(sy) * image->internal_width_ * in_bytes;
    unsigned char* dst =
        result->data_ + static_cast<size_t>(y) * result->internal_width_ * out_bytes;
    for (int x = 0; x < width; ++x) {
      int sx = static_cast<int>(static_cast<int64_t>(x) * image->width_ / width);
      WriteRgba(dst + x * out_bytes, bpp, ReadRgba(src + sx * in_bytes, image->bpp_));
    }
  }
  result->RepeatEdges();
  // Pixels that became transparent get a neighbourly colour. An alpha-only
  // result has no colour to smooth.
  if (image->bpp_ == 24 && (bpp == 16 || bpp == 32)) result->SmoothTransparentColors();
  return result;
}

namespace {

// All bytes zero: the first is, and every byte equals the next.
bool IsZero(const unsigned char* bytes, size_t size) {
  return size == 0 || (bytes[0] == 0 && memcmp(bytes, bytes + 1, size - 1) == 0);
}

// One past the last non-zero byte; 0 when all are zero.
size_t NonZeroEnd(const unsigned char* bytes, size_t size) {
  // Steps back eight bytes at a time while whole words are zero, then byte by byte; memcpy avoids
  // unaligned loads. For {1, 2, 0, 0} the result is 2.
  while (size >= 8) {
    uint64_t word;
    memcpy(&word, bytes + size - 8, 8);
    if (word != 0) break;
    size -= 8;
  }
  while (size > 0 && bytes[size - 1] == 0) --size;
  return size;
}

}  // namespace

// Equivalent to summing the 3 x 3 block of every transparent pixel in row
// order, changes included. Along a run of transparent pixels the sums of
// the three columns slide: each pixel adds one new column and takes its own
// change into the middle one. Where the three rows are zero from some column
// on (like most padding), the pixels there stay as they are.
void Image::SmoothTransparentColors() {
  ASSERT(bpp_ == 16 || bpp_ == 32);
  // The last byte of each pixel is alpha; the bytes before it are colour (one grey or three RGB).
  const int pixel = bpp_ / 8, colours = pixel - 1;
  const int w = internal_width_, h = internal_height_;
  const size_t stride = static_cast<size_t>(w) * pixel;
  // Rows wrap, so row -1 is the last row and row h is row 0. Columns wrap the same way in
  // column().
  auto row = [&](int y) { return data_ + static_cast<size_t>((y + h) % h) * stride; };
  std::vector<bool> zero(h);
  for (int y = 0; y < h; ++y) zero[y] = IsZero(row(y), stride);
  for (int y = 0; y < h; ++y) {
    // A row whose neighbours are all zero too would only average zeros into zeros, so it is
    // skipped.
    if (zero[y] && zero[(y + h - 1) % h] && zero[(y + 1) % h]) continue;
    unsigned char* line = row(y);
    const unsigned char *above = row(y - 1), *below = row(y + 1);
    auto column = [&](int x, int* sums) {
      const size_t at = static_cast<size_t>(x < 0 ? x + w : x >= w ? x - w : x) * pixel;
      for (int c = 0; c < colours; ++c) sums[c] = above[at + c] + line[at + c] + below[at + c];
    };
    const size_t end =
        std::max({NonZeroEnd(above, stride), NonZeroEnd(line, stride), NonZeroEnd(below, stride)});
    // From column `limit` on the three rows hold zeros, apart from what this
    // pass smooths into them; once the colour to the left is zero too, the
    // rest of the row stays zero, but the last column wraps round to the first.
    const int limit = static_cast<int>((end + pixel - 1) / pixel) + 1;
    int left[3], middle[3], right[3];
    bool sliding = false;
    for (int x = 0; x < w; ++x) {
      if (x >= limit && x < w - 1 && IsZero(line + (x - 1) * pixel, colours)) {
        x = w - 2;
        sliding = false;
        continue;
      }
      unsigned char* p = line + x * pixel;
      // A pixel with non-zero alpha keeps its colour and ends the run. Its colour still counts in
      // its neighbours' sums.
      if (p[colours] != 0) {
        sliding = false;
        continue;
      }
      if (sliding) {
        memcpy(left, middle, sizeof(left));
        memcpy(middle, right, sizeof(middle));
      } else {
        column(x - 1, left);
        column(x, middle);
      }
      column(x + 1, right);
      for (int c = 0; c < colours; ++c) {
        // The mean is truncated: columns summing to 908 give 100.
        int mean = (left[c] + middle[c] + right[c]) / 9;
        // The middle column's sum is updated with the value just written. That column becomes the
        // next pixel's left, so later pixels see this change.
        middle[c] += mean - p[c];
        p[c] = static_cast<unsigned char>(mean);
      }
      sliding = true;
    }
    // The row may now hold colour, and the next row's skip test reads this entry as its upper
    // neighbour.
    zero[y] = IsZero(line, stride);
  }
}
