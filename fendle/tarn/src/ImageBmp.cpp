// Windows and OS/2 bitmaps: 1 to 32 bits per pixel, colour masks, RLE4/RLE8.
#include <cstring>
#include <memory>

#include "ImageReader.h"
#include "Tarn/Base.h"
#include "Tarn/Image.h"

namespace {

constexpr int kMaxBmpSize = 65536;
constexpr int kFileHeaderSize = 14;

enum Compression { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

// One channel's mask and the shift that brings its lowest bit to bit 0;
// values are not rescaled, so a five-bit channel yields 0 to 31.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;

  // __builtin_ctz is undefined for 0, so an empty mask keeps shift 0. For example, 0x3E0 gives
  // shift 5 and values 0 to 31.
  void Set(uint32_t m) {
    mask = m;
    shift = m ? __builtin_ctz(m) : 0;
  }
  uint8_t Of(uint32_t pixel) const { return static_cast<uint8_t>((pixel & mask) >> shift); }
};

struct BmpFormat {
  int width = 0, height = 0, bits = 0, compression = kRgb;
  bool os2 = false;
  Channel red, green, blue, alpha;
  uint8_t palette[256 * 3] = {};

  bool IsRunLength() const { return compression == kRle8 || compression == kRle4; }
  // Bytes of one stored row, padded to a multiple of four.
  size_t RowStride() const {
    // 15-bit pixels are stored in 16 bits. Five pixels at 24 bits take 120 bits, which round up to
    // 16 bytes.
    const int storage_bits = bits == 15 ? 16 : bits;
    return (static_cast<size_t>(width) * storage_bits + 31) / 32 * 4;
  }
  // Stored rows are whole; a two-byte run sets at most 255 pixels, and no
  // other code of the run-length forms sets more per byte.
  bool FitsIn(size_t data_bytes) const {
    // 1000 bytes of run-length data hold 500 two-byte codes, enough for at most 127500 pixels.
    if (IsRunLength())
      return static_cast<int64_t>(width) * height <= static_cast<int64_t>(data_bytes / 2) * 255;
    return data_bytes / RowStride() >= static_cast<size_t>(height);
  }
};

// Writes decoded pixels into an image of the file's size, flipping the stored bottom-up rows so
// that y counts from the top.
class Decoder {
 public:
  Decoder(const BmpFormat& format, Image* image)
      : f_(format), image_(image), pixel_bytes_(image->GetBpp() / 8) {}

  uint8_t* Row(int y) const {
    int row = f_.height - 1 - y;  // stored bottom-up
    return image_->GetData() + static_cast<size_t>(row) * image_->GetInternalWidth() * pixel_bytes_;
  }

  // The palette holds RGB triples, so an index up to 255 stays inside its 768 bytes.
  void PutIndex(uint8_t* out, int index) const { memcpy(out, f_.palette + index * 3, 3); }

  void PutMasked(uint8_t* out, uint32_t pixel) const {
    out[0] = f_.red.Of(pixel);
    out[1] = f_.green.Of(pixel);
    out[2] = f_.blue.Of(pixel);
    if (pixel_bytes_ == 4) out[3] = f_.alpha.Of(pixel);
  }

  // The caller has checked that the data holds every row.
  void DecodeRows(ImageReader& in) {
    const size_t stride = f_.RowStride();
    // Each stored row is read whole, padding included, so the next row starts on its four-byte
    // boundary.
    for (int y = 0; y < f_.height; ++y) {
      const uint8_t* src = in.Bytes(stride);
      uint8_t* out = Row(y);
      if (f_.bits <= 8)
        IndexedRow(src, out);
      else
        MaskedRow(src, out);
    }
  }

  bool DecodeRle(ImageReader& in) {
    const bool rle4 = f_.compression == kRle4;
    int x = 0, y = 0;
    for (;;) {
      // A non-zero count repeats value count times; in RLE4 the high and low nibbles alternate. A
      // zero count is an escape: 0 ends a line, 1 ends the image, 2 moves by the next two bytes,
      // and anything larger is a literal run.
      int count = in.U8(), value = in.U8();
      if (!in.ok()) return false;
      if (count > 0) {
        for (int i = 0; i < count; ++i, ++x)
          Put(x, y, rle4 ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
      } else if (value == 0) {
        x = 0, ++y;
      } else if (value == 1) {
        return true;
      } else if (value == 2) {
        x += in.U8(), y += in.U8();
        // A move may leave x exactly at the width, which drops the rest of that line, but it must
        // keep y inside the image.
        if (!in.ok() || x > f_.width || y >= f_.height) return false;
      } else {
        // Literal runs are padded to an even byte count. Five RLE4 pixels take 3 bytes, and 4 are
        // read.
        int bytes = rle4 ? (value + 1) / 2 : value;
        const uint8_t* run = in.Bytes(bytes + (bytes & 1));
        if (!run) return false;
        for (int i = 0; i < value; ++i, ++x)
          Put(x, y, rle4 ? (i % 2 == 0 ? run[i / 2] >> 4 : run[i / 2] & 15) : run[i]);
      }
    }
  }

 private:
  // Runs stop at the image's bounds.
  void Put(int x, int y, int index) const {
    if (x < f_.width && y < f_.height) PutIndex(Row(y) + x * pixel_bytes_, index);
  }

  void IndexedRow(const uint8_t* src, uint8_t* out) const {
    const int bits = f_.bits, per_byte = 8 / bits, mask = (1 << bits) - 1;
    for (int x = 0; x < f_.width; ++x, out += pixel_bytes_) {
      // The leftmost pixel sits in the high bits. At 4 bits, x = 3 gives shift 0, the low nibble
      // of byte 1; at 1 bit, x = 0 gives shift 7.
      int shift = 8 - bits * (x % per_byte + 1);
      PutIndex(out, (src[x / per_byte] >> shift) & mask);
    }
  }

  void MaskedRow(const uint8_t* src, uint8_t* out) const {
    const int bytes = f_.bits == 15 ? 2 : f_.bits / 8;
    // With the standard 24-bit masks the stored bytes run blue, green, red, so they are copied
    // reversed. Other layouts assemble a little-endian word and apply the masks.
    if (bytes == 3 && f_.red.mask == 0xFF0000 && f_.green.mask == 0xFF00 && f_.blue.mask == 0xFF) {
      for (int x = 0; x < f_.width; ++x, src += 3, out += 3)
        out[0] = src[2], out[1] = src[1], out[2] = src[0];
      return;
    }
    for (int x = 0; x < f_.width; ++x, src += bytes, out += pixel_bytes_) {
      uint32_t pixel = 0;
      for (int i = 0; i < bytes; ++i) pixel |= static_cast<uint32_t>(src[i]) << (8 * i);
      PutMasked(out, pixel);
    }
  }

  const BmpFormat& f_;
  Image* image_;
  int pixel_bytes_;
};

bool ReadHeader(ImageReader& in, BmpFormat* f, uint32_t* offset, uint32_t* header_size) {
  // Skips the two-byte signature and the 8 bytes after it, leaving the pixel data offset and the
  // header size to read. A 12-byte header has 16-bit sizes and no compression field, so
  // compression stays kRgb.
  in.Skip(2 + 8);
  *offset = in.U32();
  *header_size = in.U32();
  f->os2 = *header_size == 12;
  if (f->os2) {
    f->width = in.U16();
    f->height = in.U16();
    in.Skip(2);
    f->bits = in.U16();
  } else {
    f->width = static_cast<int32_t>(in.U32());
    f->height = static_cast<int32_t>(in.U32());
    in.Skip(2);
    f->bits = in.U16();
    f->compression = static_cast<int>(in.U32());
    in.Skip(20);
  }
  return in.ok();
}

bool IsSupported(const BmpFormat& f) {
  switch (f.bits) {
    case 1:
    case 4:
    case 8:
    case 15:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return false;
  }
  // Negative heights (rows stored top-down) fail IsSizeAcceptable and are refused.
  if (f.width > kMaxBmpSize || f.height > kMaxBmpSize ||
      !Image::IsSizeAcceptable(f.width, f.height))
    return false;
  return f.compression == kRgb || f.compression == kBitFields ||
         (f.compression == kRle8 && f.bits == 8) || (f.compression == kRle4 && f.bits == 4);
}

void ReadMasks(ImageReader& in, BmpFormat* f, bool data_follows_header) {
  if (f->bits == 15 || f->bits == 16) {
    f->red.Set(0x7C00), f->green.Set(0x3E0), f->blue.Set(0x1F);
  } else {
    f->red.Set(0xFF0000), f->green.Set(0xFF00), f->blue.Set(0xFF);
    if (f->bits == 32) f->alpha.Set(0xFF000000);
  }
  bool has_masks = f->bits == 15 || f->bits == 16 || f->bits == 32;
  // Masks are read from just after the 40 bytes ReadHeader consumed, unless this is uncompressed
  // data that starts right after the header. In that case the defaults stay, including full alpha
  // at 32 bits.
  if (has_masks && !(f->compression == kRgb && data_follows_header)) {
    f->red.Set(in.U32());
    f->green.Set(in.U32());
    f->blue.Set(in.U32());
    f->alpha.Set(in.U32());
  }
}

bool ReadPalette(ImageReader& in, BmpFormat* f, uint32_t header_size) {
  in.Seek(kFileHeaderSize + static_cast<size_t>(header_size));
  const int entry = f->os2 ? 3 : 4;
  // The full 2^bits entries are required, 4 bytes each (3 for OS/2), and stored in blue, green,
  // red order. At 8 bits a Windows table needs 1024 bytes.
  const uint8_t* table = in.Bytes(static_cast<size_t>(entry) << f->bits);
  if (!table) return false;
  for (int i = 0; i < (1 << f->bits); ++i, table += entry) {
    f->palette[i * 3] = table[2];
    f->palette[i * 3 + 1] = table[1];
    f->palette[i * 3 + 2] = table[0];
  }
  return true;
}

}  // namespace

Image* Image::LoadBmp(InputStream stream) {
  ImageReader in(stream);
  const uint8_t* magic = in.Bytes(2);
  if (!magic || magic[0] != 'B' || magic[1] != 'M') return nullptr;
  in.Seek(0);
  auto format = std::make_unique<BmpFormat>();
  uint32_t offset = 0, header_size = 0;
  if (!ReadHeader(in, format.get(), &offset, &header_size) || !IsSupported(*format)) {
    LOG("BMP: unsupported or broken header");
    return nullptr;
  }
  // Pixel data starting right where the header ends leaves no room for a mask block.
  ReadMasks(in, format.get(), offset == header_size + kFileHeaderSize);
  if (!in.ok() || (format->bits <= 8 && !ReadPalette(in, format.get(), header_size))) {
    LOG("BMP: short file");
    return nullptr;
  }
  in.Seek(offset);
  if (!in.ok()) {
    LOG("BMP: pixel data beyond the end of the file");
    return nullptr;
  }
  if (!format->FitsIn(in.remaining())) {
    LOG("BMP: image larger than its data");
    return nullptr;
  }
  // Run-length data may leave pixels unset: they stay zero.
  const bool rle = format->IsRunLength();
  // Only 32-bit sources keep an alpha channel; every other depth decodes to 24-bit RGB.
  const int bpp = format->bits == 32 ? 32 : 24;
  std::unique_ptr<Image> image(
      rle ? new Image(format->width, format->height, bpp)
          : new Image(format->width, format->height, bpp, Fill::kPaddingOnly));
  Decoder decoder(*format, image.get());
  if (!rle) {
    decoder.DecodeRows(in);
  } else if (!decoder.DecodeRle(in)) {
    LOG("BMP: run-length data is short or broken");
    return nullptr;
  }
  image->RepeatEdges();
  return image.release();
}
