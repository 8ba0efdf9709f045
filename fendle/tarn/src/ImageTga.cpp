// Truevision TGA: uncompressed (type 2) and run-length (type 10) true colour
// of 24 or 32 bits. Rows are taken in the order stored, first at the top.
#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "ImageReader.h"
#include "Tarn/Base.h"
#include "Tarn/Image.h"

namespace {

constexpr int kRaw = 2, kRunLength = 10;
constexpr int kMaxRun = 128;

// Turns `count` pixels stored blue, green, red[, alpha] into red, green,
// blue[, alpha].
void SwapRedAndBlue(uint8_t* pixels, int count, int bytes) {
  if (bytes == 4) {
    // Two pixels per little-endian word: red and blue are bytes 0 and 2.
    int i = 0;
    for (; i + 2 <= count; i += 2) {
      uint64_t p;
      memcpy(&p, pixels + 4 * i, 8);
      p = (p & 0xFF00FF00FF00FF00u) | (p >> 16 & 0x000000FF000000FFu) |
          (p & 0x000000FF000000FFu) << 16;
      memcpy(pixels + 4 * i, &p, 8);
    }
    if (i < count) std::swap(pixels[4 * i], pixels[4 * i + 2]);
  } else {
    for (int i = 0; i < count; ++i) std::swap(pixels[3 * i], pixels[3 * i + 2]);
  }
}

void CopySwapped(uint8_t* out, const uint8_t* in, int count, int bytes) {
  memcpy(out, in, static_cast<size_t>(count) * bytes);
  SwapRedAndBlue(out, count, bytes);
}

// Hands out the image's pixels in stored order, row after row.
class PixelCursor {
 public:
  PixelCursor(Image* image, int bytes) : image_(image), bytes_(bytes) {}

  bool done() const { return y_ == image_->GetHeight(); }
  // Room left in the current row.
  int room() const { return image_->GetWidth() - x_; }
  uint8_t* at() const {
    return image_->GetData() + (static_cast<size_t>(y_) * image_->GetInternalWidth() + x_) * bytes_;
  }
  void Advance(int count) {
    x_ += count;
    if (x_ == image_->GetWidth()) x_ = 0, ++y_;
  }

 private:
  Image* image_;
  int bytes_;
  int x_ = 0, y_ = 0;
};

// Reads rows straight from the stream into the image.
bool DecodeRaw(InputStream& stream, Image* image, int bytes) {
  const int width = image->GetWidth();
  const size_t stride = static_cast<size_t>(image->GetInternalWidth()) * bytes;
  for (int y = 0; y < image->GetHeight(); ++y) {
    uint8_t* row = image->GetData() + y * stride;
    if (stream.ReadData(bytes, width, row) != width) return false;
    SwapRedAndBlue(row, width, bytes);
  }
  return true;
}

// Packets that run past the last pixel are cut there.
bool DecodeRunLength(ImageReader& in, PixelCursor& cursor, int bytes) {
  while (!cursor.done()) {
    int header = in.U8();
    int count = (header & 0x7F) + 1;
    bool repeat = (header & 0x80) != 0;
    const uint8_t* pixels = in.Bytes(static_cast<size_t>(repeat ? 1 : count) * bytes);
    if (!pixels) return false;
    while (count > 0 && !cursor.done()) {
      int span = std::min(count, cursor.room());
      if (repeat) {
        for (int i = 0; i < span; ++i) CopySwapped(cursor.at() + i * bytes, pixels, 1, bytes);
      } else {
        CopySwapped(cursor.at(), pixels, span, bytes);
        pixels += span * bytes;
      }
      cursor.Advance(span);
      count -= span;
    }
  }
  return true;
}

}  // namespace

Image* Image::LoadTga(InputStream stream) {
  uint8_t header[18];
  if (stream.ReadData(1, sizeof(header), header) != sizeof(header)) return nullptr;
  const int type = header[2], bpp = header[16];
  const int width = header[12] | header[13] << 8, height = header[14] | header[15] << 8;
  if ((type != kRaw && type != kRunLength) || !stream.SkipAhead(header[0])) return nullptr;
  // Only true colour pixels can have their channels swapped.
  if (bpp != 24 && bpp != 32) {
    LOG("TGA: unsupported depth %d", bpp);
    return nullptr;
  }
  const int bytes = bpp / 8;
  const int64_t pixels = static_cast<int64_t>(width) * height;
  const int64_t left =
      stream.GetLength() < 0 ? INT64_MAX : stream.GetLength() - stream.GetPosition();
  const int64_t most = type == kRaw ? left / bytes : left / (1 + bytes) * kMaxRun;
  if (!IsSizeAcceptable(width, height) || pixels > most) {
    LOG("TGA: bad size %d x %d", width, height);
    return nullptr;
  }
  std::unique_ptr<Image> image(new Image(width, height, bpp, Fill::kPaddingOnly));
  bool decoded;
  if (type == kRaw) {
    decoded = DecodeRaw(stream, image.get(), bytes);
  } else {
    ImageReader in(stream);
    PixelCursor cursor(image.get(), bytes);
    decoded = DecodeRunLength(in, cursor, bytes);
  }
  if (!decoded) {
    LOG("TGA: pixel data is short");
    return nullptr;
  }
  image->RepeatEdges();
  return image.release();
}
