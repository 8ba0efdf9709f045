// PNG decoding through libpng. libpng reports errors by longjmp; nothing with
// a destructor may live across the setjmp below.
#include <png.h>

#include <climits>
#include <csetjmp>
#include <cstdlib>

#include "Tarn/Base.h"
#include "Tarn/Image.h"

namespace {

// Deflate cannot expand data more than about 1032 times.
constexpr int64_t kMaxDeflateRatio = 1032;

// Read callback for libpng; the stream pointer is the one registered by png_set_read_fn in
// LoadPng.
void ReadFromStream(png_structp png, png_bytep out, png_size_t size) {
  InputStream* stream = static_cast<InputStream*>(png_get_io_ptr(png));
  // A size above INT_MAX cannot be passed as ReadData's int count. Either that or a short read
  // raises png_error, so libpng never sees partial data.
  if (size > INT_MAX || stream->ReadData(1, static_cast<int>(size), out) != static_cast<int>(size))
    png_error(png, "unexpected EOF");
}

void OnError(png_structp png, png_const_charp message) {
  LOG("PNG error: %s", message);
  // Returns control to the setjmp in LoadPng, which frees the image, the row table and the libpng
  // structs.
  png_longjmp(png, 1);
}

// Warnings are dropped.
void OnWarning(png_structp, png_const_charp) {}

// Requests the transformations that turn any PNG into 8-bit RGBA rows.
void RequestRgba(png_structp png, png_infop info) {
  int color_type = png_get_color_type(png, info);
  int bit_depth = png_get_bit_depth(png, info);
  if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (color_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (bit_depth == 16) png_set_strip_16(png);
  // Depths below 8 are unpacked to one byte per sample.
  if (bit_depth < 8) png_set_packing(png);
  // Adds an opaque alpha byte after RGB where the file has none, so every row ends up as 4 bytes
  // per pixel.
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  // libpng then delivers interlaced images as whole rows through png_read_image.
  png_set_interlace_handling(png);
  // From here on, info describes the transformed rows, which the asserts in LoadPng check.
  png_read_update_info(png, info);
}

// False when the stream cannot hold the compressed rows the header claims.
bool HoldsEnoughData(InputStream& stream, png_structp png, png_infop info) {
  int length = stream.GetLength();
  // A stream of unknown length skips the check.
  if (length < 0) return true;
  int64_t width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  int64_t bits = static_cast<int64_t>(png_get_channels(png, info)) * png_get_bit_depth(png, info);
  // The raw size is one filter byte per row plus the packed samples, rounded up to whole bytes;
  // for example, 10 pixels with 3 channels at 8 bits give 31 bytes per row.
  int64_t raw = height * (1 + (width * bits + 7) / 8);
  // The stream bytes left after the header, plus one, times the deflate ratio bound how much data
  // the stream can yield.
  return raw <= (static_cast<int64_t>(length - stream.GetPosition()) + 1) * kMaxDeflateRatio;
}

}  // namespace

Image* Image::LoadPng(InputStream stream) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  ASSERT(png != nullptr);
  png_infop info = png_create_info_struct(png);
  ASSERT(info != nullptr);
  // volatile, so values assigned after setjmp are still read correctly after a longjmp back to it.
  Image* volatile image = nullptr;
  png_bytep* volatile rows = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    delete image;
    free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return nullptr;
  }
  png_set_read_fn(png, &stream, ReadFromStream);
  // png_read_info fails through OnError on any dimension larger than kMaxSize.
  png_set_user_limits(png, kMaxSize, kMaxSize);
  png_read_info(png, info);
  int width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  if (!IsSizeAcceptable(width, height)) png_error(png, "image too large");
  if (!HoldsEnoughData(stream, png, info)) png_error(png, "image larger than its data");
  RequestRgba(png, info);
  ASSERT(png_get_bit_depth(png, info) == 8);
  ASSERT(png_get_color_type(png, info) == PNG_COLOR_TYPE_RGBA ||
         png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB);
  ASSERT(png_get_rowbytes(png, info) == static_cast<size_t>(width) * 4);

  image = new Image(width, height, 32, Fill::kPaddingOnly);
  rows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * height));
  if (!rows) png_error(png, "out of memory");
  size_t stride = static_cast<size_t>(image->internal_width_) * 4;
  // Rows point into the image buffer at its internal stride, so libpng writes pixels in place and
  // leaves the padding columns untouched.
  for (int y = 0; y < height; ++y) rows[y] = image->data_ + y * stride;
  png_read_image(png, rows);

  Image* result = image;
  free(rows);
  png_destroy_read_struct(&png, &info, nullptr);
  // Runs only after a successful decode, once libpng is gone.
  result->RepeatEdges();
  return result;
}
