// Decoded bitmaps, padded to power-of-two sizes so that they upload as
// textures without resizing.
//
// Pixel layouts by bits per pixel: 8 = alpha (white wherever a colour is
// needed); 16 = luminance, alpha; 24 = red, green, blue; 32 = red, green, blue,
// alpha. Rows are internal-width pixels long with no gap, first row at the top.
#pragma once

#include <cstdint>

#include "Tarn/Color.h"
#include "Tarn/InputStream.h"

class Image {
 public:
  // Largest logical or internal size per side that a decoder accepts.
  static constexpr int kMaxSize = 16384;

  // Copies tightly packed rows into the padded array; the padding repeats the
  // last column and row once and is zero beyond. The caller keeps `pixels`.
  Image(const unsigned char* pixels, int width, int height, int bpp);
  // A blank (all zero) image.
  Image(int width, int height, int bpp);
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  ~Image();

  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  int GetInternalWidth() const { return internal_width_; }
  int GetInternalHeight() const { return internal_height_; }
  int GetBpp() const { return bpp_; }
  unsigned char* GetData() { return data_; }
  const unsigned char* GetData() const { return data_; }

  // The bytes of pixel (x, y) of the internal area, in stored order from the
  // lowest byte up; bytes beyond the pixel's own are zero.
  uint32_t GetPixel(int x, int y) const;

  // Recognises BMP, GIF, JPEG, TGA or PNG by content and decodes it. Null when
  // the stream is not valid or the data is not an image that decodes.
  static Image* Load(InputStream stream);
  // Loads, then makes transparent the pixels within bg_tolerance (sum of the
  // channel differences in 0..255) of bg_color. The result has 32 bits.
  static Image* Load(InputStream stream, const Color& bg_color, int bg_tolerance);

  // Nearest-pixel resampled copy at another size and pixel layout.
  static Image* AdjustedImage(const Image* image, int width, int height, int bpp);

  // Gives every fully transparent pixel the mean colour of its 3 x 3
  // neighbourhood (wrapping), so that filtering does not bleed in stray
  // colours. Needs 16 or 32 bits per pixel.
  void SmoothTransparentColors();

  // Format tests; they only look ahead and leave the position unchanged.
  static bool IsBmp(InputStream stream);
  static bool IsGif(InputStream stream);
  static bool IsJpg(InputStream stream);
  static bool IsTga(InputStream stream);
  static bool IsPng(InputStream stream);

  // Decoders, reading from the current position.
  static Image* LoadBmp(InputStream stream);
  static Image* LoadGif(InputStream stream);
  static Image* LoadJpg(InputStream stream);
  static Image* LoadTga(InputStream stream);
  static Image* LoadPng(InputStream stream);

  // Smallest power of two >= n, and never less than 4.
  static int NextPow2(unsigned int n);

  // True when a decoder may build an image of this logical size.
  static bool IsSizeAcceptable(int64_t width, int64_t height);

 private:
  // For decoders that write every pixel of the logical area: only the
  // padding is zeroed.
  enum class Fill { kPaddingOnly };
  Image(int width, int height, int bpp, Fill);

  // Fills the padding of an image whose logical area has been written: the
  // last column and row are repeated once; the rest stays zero.
  void RepeatEdges();

  unsigned char* data_;
  int width_, height_;
  int internal_width_, internal_height_;
  int bpp_;
};
