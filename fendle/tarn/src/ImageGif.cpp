// GIF decoding: the first image of the file, through the format's LZW coding.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "ImageReader.h"
#include "Tarn/Base.h"
#include "Tarn/Image.h"

namespace {

constexpr int kMaxCodes = 4096;
constexpr int kMaxCodeBits = 12;

// The 256 possible colours with alpha; entries beyond the file's table stay
// black, so that any index can be looked up.
struct Palette {
  uint8_t rgb[256 * 3] = {};
  int transparent = -1;

  bool Read(ImageReader& in, int flags) {
    int entries = 2 << (flags & 7);
    const uint8_t* table = in.Bytes(entries * 3);
    if (table) {
      memset(rgb, 0, sizeof(rgb));
      memcpy(rgb, table, entries * 3);
    }
    return table != nullptr;
  }

  void ToRgba(uint32_t* out) const {
    for (int i = 0; i < 256; ++i) {
      uint8_t bytes[4] = {rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2],
                          static_cast<uint8_t>(i == transparent ? 0 : 255)};
      memcpy(&out[i], bytes, 4);
    }
  }
};

// Skips sub-blocks up to the zero-length one; hands the first one's data to
// `first` when given.
bool SkipSubBlocks(ImageReader& in, std::vector<uint8_t>* first) {
  for (bool is_first = true;; is_first = false) {
    int size = in.U8();
    const uint8_t* block = in.Bytes(size);
    if (!in.ok()) return false;
    if (size == 0) return true;
    if (is_first && first) first->assign(block, block + size);
  }
}

// Gathers the image's data sub-blocks into one run of bytes. The data may
// end without its zero-length block; the decoder then runs out of codes.
std::vector<uint8_t> GatherData(ImageReader& in) {
  std::vector<uint8_t> data;
  while (in.remaining() > 0) {
    int size = in.U8();
    if (size == 0 || size > static_cast<int>(in.remaining())) break;
    const uint8_t* block = in.Bytes(size);
    data.insert(data.end(), block, block + size);
  }
  return data;
}

// Writes decoded colour indices into the rows of the image, in the order of
// the four interlace passes when asked.
class RowWriter {
 public:
  RowWriter(Image* image, const uint32_t* colours, bool interlaced)
      : image_(image), colours_(colours), interlaced_(interlaced), width_(image->GetWidth()) {
    row_ = Row(0);
  }

  bool done() const { return y_ >= image_->GetHeight(); }

  // Writes the indices stack[depth - 1] down to stack[0], as far as the
  // image goes.
  void PutReversed(const uint8_t* stack, int depth) {
    while (depth > 0 && !done()) {
      const int count = std::min(depth, width_ - x_);
      uint8_t* out = row_ + 4 * x_;
      for (int i = 0; i < count; ++i) memcpy(out + 4 * i, &colours_[stack[--depth]], 4);
      x_ += count;
      if (x_ == width_) NextRow();
    }
  }

 private:
  static constexpr int kPassStart[4] = {0, 4, 2, 1};
  static constexpr int kPassStep[4] = {8, 8, 4, 2};

  uint8_t* Row(int y) const {
    return image_->GetData() + static_cast<size_t>(y) * image_->GetInternalWidth() * 4;
  }

  void NextRow() {
    x_ = 0;
    int height = image_->GetHeight();
    if (!interlaced_) {
      ++y_;
    } else {
      y_ += kPassStep[pass_];
      // Passes that would start below the image are skipped.
      while (y_ >= height && pass_ < 3) y_ = kPassStart[++pass_];
    }
    if (--rows_left_ <= 0) y_ = height;
    if (y_ < height) row_ = Row(y_);
  }

  Image* image_;
  const uint32_t* colours_;
  bool interlaced_;
  int width_;
  int x_ = 0, y_ = 0, pass_ = 0;
  int rows_left_ = image_->GetHeight();
  uint8_t* row_;
};

// Decodes LZW codes into `out` until the image is full. False when the codes
// end or go wrong first.
bool DecodeLzw(const std::vector<uint8_t>& data, int min_code_size, RowWriter& out) {
  const int clear = 1 << min_code_size, end = clear + 1;
  if (clear + 2 > kMaxCodes) return false;
  uint16_t prefix[kMaxCodes];
  uint8_t suffix[kMaxCodes], first_of[kMaxCodes], stack[kMaxCodes + 1];
  for (int i = 0; i < clear && i < kMaxCodes; ++i) suffix[i] = first_of[i] = i & 0xFF;

  int code_bits = min_code_size + 1, next = clear + 2, previous = -1;
  uint32_t bit_buffer = 0;
  int bit_count = 0;
  size_t position = 0;
  while (!out.done()) {
    while (bit_count < code_bits) {
      if (position == data.size()) return false;
      bit_buffer |= static_cast<uint32_t>(data[position++]) << bit_count;
      bit_count += 8;
    }
    int code = bit_buffer & ((1u << code_bits) - 1);
    bit_buffer >>= code_bits;
    bit_count -= code_bits;

    if (code == clear) {
      code_bits = min_code_size + 1, next = clear + 2, previous = -1;
      continue;
    }
    if (code == end) return false;
    // A code beyond the next free one cannot be decoded: the image ends.
    if (code > next || (previous < 0 && code >= clear)) return false;

    int string_code = code;
    int depth = 0;
    if (code == next) {
      stack[depth++] = first_of[previous];
      string_code = previous;
    }
    while (string_code >= clear) {
      stack[depth++] = suffix[string_code];
      string_code = prefix[string_code];
    }
    stack[depth++] = suffix[string_code];
    // The root codes of a wide minimum size exceed any palette.
    if (string_code > 255) return false;

    if (previous >= 0 && next < kMaxCodes) {
      prefix[next] = static_cast<uint16_t>(previous);
      suffix[next] = stack[depth - 1];
      first_of[next] = first_of[previous];
      ++next;
      if (next >= (1 << code_bits) && code_bits < kMaxCodeBits) ++code_bits;
    }
    previous = code;
    out.PutReversed(stack, depth);
  }
  return true;
}

// A code stands for at most as many pixels as the table has entries: n for
// the n-th code since a clear, and 2^w for a code w bits wide, so never more
// than 4096 / 12 pixels per bit.
bool CanHold(size_t data_bytes, int code_bits, int64_t pixels) {
  const int64_t bits = static_cast<int64_t>(data_bytes) * 8;
  const int64_t codes = bits / code_bits;
  const int64_t by_count = codes < kMaxCodes ? codes * (codes + 1) / 2 : INT64_MAX;
  return pixels <= std::min(by_count, bits * kMaxCodes / kMaxCodeBits);
}

}  // namespace

Image* Image::LoadGif(InputStream stream) {
  ImageReader in(stream);
  const uint8_t* header = in.Bytes(6);
  if (!header || memcmp(header, "GIF", 3) != 0) return nullptr;
  in.Skip(4);
  int flags = in.U8();
  Palette palette;
  palette.transparent = in.U8();
  in.Skip(1);
  if ((flags & 0x80) && !palette.Read(in, flags)) return nullptr;

  while (in.ok()) {
    int block = in.U8();
    if (!in.ok()) break;
    if (block == '!') {
      int label = in.U8();
      std::vector<uint8_t> control;
      if (!SkipSubBlocks(in, &control)) break;
      if (label == 0xF9 && control.size() >= 4 && (control[0] & 1))
        palette.transparent = control[3];
      continue;
    }
    if (block != ',') break;

    in.Skip(4);
    int width = in.U16(), height = in.U16(), image_flags = in.U8();
    if (!in.ok()) break;
    if ((image_flags & 0x80) && !palette.Read(in, image_flags)) break;
    int min_code_size = in.U8();
    if (!in.ok() || min_code_size > kMaxCodeBits) break;
    if (!IsSizeAcceptable(width, height)) {
      LOG("GIF: bad size %d x %d", width, height);
      return nullptr;
    }
    std::vector<uint8_t> data = GatherData(in);
    if (!CanHold(data.size(), min_code_size + 1, static_cast<int64_t>(width) * height)) {
      LOG("GIF: image larger than its data");
      return nullptr;
    }
    uint32_t colours[256];
    palette.ToRgba(colours);
    std::unique_ptr<Image> image(new Image(width, height, 32, Fill::kPaddingOnly));
    RowWriter writer(image.get(), colours, (image_flags & 0x40) != 0);
    if (!DecodeLzw(data, min_code_size, writer)) {
      LOG("GIF: image data is incomplete or broken");
      return nullptr;
    }
    image->RepeatEdges();
    image->SmoothTransparentColors();
    return image.release();
  }
  LOG("GIF: no image in the file");
  return nullptr;
}
