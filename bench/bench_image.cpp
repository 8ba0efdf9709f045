// Decoding speed of Image::Load against reference decoders on the same
// files, made in memory: PNG and JPEG against bare libpng and libjpeg
// decoding to RGBA / RGB, GIF, BMP and TGA against stb_image. Prints the
// ratio ours / reference (lower is better).
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <jpeglib.h>
#include <png.h>
#include <cstdio>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Tarn/Base.h"
#include "Tarn/Image.h"
#include "Tarn/InputStream.h"
#include "Timing.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds test files in memory from one synthetic 800 x 600 picture (PNG, JPEG, BMP and TGA through
// stb_image_write, GIF through its own LZW coder) and times Image::Load against a reference
// decoder for each format. CheckSame first compares the pixels with stb_image for GIF and BMP.
// Compare checks that both decoders succeed, then runs seven alternating rounds of MillisPerDecode
// per side, keeps each side's best, and prints the ratio with its limit. Every decode returns one
// probed byte, which is summed into a volatile sink so the work stays observable.
constexpr int kWidth = 800, kHeight = 600;
// All bits set, so it can never equal a probed pixel byte, which is at most 255.
constexpr size_t kFailed = ~size_t{0};

// A photo-like picture: gradients, rings and a little noise.
Bytes Picture(int channels) {
  Bytes pixels(static_cast<size_t>(kWidth) * kHeight * channels);
  // A linear congruential generator with a fixed seed, so every run builds identical pictures.
  uint32_t noise = 1;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      noise = noise * 1664525 + 1013904223;
      // Takes the top byte and maps it to -4..4; for example, a top byte of 200 gives 200 % 9 - 4
      // = -2.
      int n = (noise >> 24) % 9 - 4;
      double ring = std::sin(std::hypot(x - 300.0, y - 260.0) / 18.0);
      uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + x) * channels];
      // Red ramps across x: at x = 400 it is 400 * 255 / 800 = 127 plus noise, clamped to a byte.
      p[0] = static_cast<uint8_t>(std::clamp(x * 255 / kWidth + n, 0, 255));
      // Green follows rings around (300, 260), ranging from 28 to 228 before noise.
      p[1] = static_cast<uint8_t>(std::clamp(static_cast<int>(128 + 100 * ring) + n, 0, 255));
      p[2] = static_cast<uint8_t>(std::clamp(y * 255 / kHeight + n, 0, 255));
      // Alpha is 0 on the crests of the rings, so RGBA files carry fully transparent bands.
      if (channels == 4) p[3] = static_cast<uint8_t>(ring > 0.7 ? 0 : 255);
    }
  }
  return pixels;
}

// Write callback for the stbi_write_*_to_func calls; context is the Bytes to extend.
void Append(void* context, void* data, int size) {
  Bytes* out = static_cast<Bytes*>(context);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// GIF with a 3-3-2 palette, LZW coded with a clear code whenever the table
// fills.
Bytes Gif() {
  Bytes rgb = Picture(3), out = {'G', 'I', 'F', '8', '9', 'a'};
  auto u16 = [&](int v) { out.push_back(v & 0xFF), out.push_back(v >> 8); };
  u16(kWidth), u16(kHeight);
  // Packed field 0xF7: global colour table present with 256 entries, followed by background index
  // 0 and aspect 0.
  out.insert(out.end(), {0xF7, 0, 0});
  // Index bits are 3 red, 3 green, 2 blue, each scaled to 0..255; index 255 gives (255, 255, 255).
  for (int i = 0; i < 256; ++i)
    out.insert(out.end(), {static_cast<uint8_t>((i >> 5) * 255 / 7),
                           static_cast<uint8_t>((i >> 2 & 7) * 255 / 7),
                           static_cast<uint8_t>((i & 3) * 255 / 3)});
  out.push_back(',');
  u16(0), u16(0), u16(kWidth), u16(kHeight);
  // No local colour table, then an LZW minimum code size of 8.
  out.insert(out.end(), {0, 8});

  Bytes codes;
  uint32_t acc = 0;
  // Codes 256 (clear) and 257 (end) are reserved, so the first free code is 258 and codes start 9
  // bits wide.
  int bits = 0, width = 9, next = 258;
  // Packs codes least significant bit first, pushing each completed byte.
  auto emit = [&](int code) {
    acc |= static_cast<uint32_t>(code) << bits;
    for (bits += width; bits >= 8; bits -= 8) codes.push_back(acc & 0xFF), acc >>= 8;
  };
  // Maps (prefix code, next palette index) to a code; -1 means no entry yet.
  std::vector<int> table(4096 * 256, -1);
  emit(256);
  int current = -1;
  for (size_t i = 0; i < rgb.size(); i += 3) {
    // Quantises the pixel to the same 3-3-2 index the palette uses.
    int k = (rgb[i] >> 5) << 5 | (rgb[i + 1] >> 5) << 2 | rgb[i + 2] >> 6;
    if (current < 0) {
      current = k;
      continue;
    }
    // A reference, so a miss can store the new code in place.
    int& entry = table[current * 256 + k];
    if (entry >= 0) {
      current = entry;
      continue;
    }
    emit(current);
    if (next < 4096) {
      entry = next++;
      // After code 512 is assigned, next is 513 > 512 and width becomes 10; width stops growing at
      // 12.
      if (next > (1 << width) && width < 12) ++width;
    } else {
      // With the table full, sends a clear code at the current width and starts over at 9 bits.
      emit(256);
      std::fill(table.begin(), table.end(), -1);
      width = 9, next = 258;
    }
    current = k;
  }
  emit(current);
  emit(257);
  // Flushes any partial last byte.
  if (bits) codes.push_back(acc & 0xFF);
  // Image data goes in sub-blocks of at most 255 bytes, each prefixed with its length.
  for (size_t i = 0; i < codes.size(); i += 255) {
    size_t n = std::min<size_t>(255, codes.size() - i);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), codes.begin() + i, codes.begin() + i + n);
  }
  // A zero-length block ends the data; ';' is the trailer.
  out.insert(out.end(), {0, ';'});
  return out;
}

// References.

struct PngSource {
  const Bytes* bytes;
  size_t position;
};

void ReadPng(png_structp png, png_bytep out, png_size_t size) {
  PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
  memcpy(out, source->bytes->data() + source->position, size);
  source->position += size;
}

// Decodes to RGBA: palettes are expanded to RGB, and the filler adds opaque alpha where the file
// has none.
size_t BareLibpng(const Bytes& file) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  PngSource source{&file, 0};
  png_set_read_fn(png, &source, ReadPng);
  png_read_info(png, info);
  if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  int w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  Bytes pixels(static_cast<size_t>(w) * h * 4);
  std::vector<png_bytep> rows(h);
  for (int y = 0; y < h; ++y) rows[y] = &pixels[static_cast<size_t>(y) * w * 4];
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  return pixels[pixels.size() / 2];
}

// Reads one scanline per call into rows of output_width * output_components bytes.
size_t BareLibjpeg(const Bytes& file) {
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, file.data(), file.size());
  jpeg_read_header(&info, TRUE);
  jpeg_start_decompress(&info);
  size_t stride = static_cast<size_t>(info.output_width) * info.output_components;
  Bytes pixels(stride * info.output_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = &pixels[info.output_scanline * stride];
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return pixels[pixels.size() / 2];
}

// Requests 0 channels, so stb_image decodes at the file's own channel count.
size_t Stb(const Bytes& file) {
  int w, h, n;
  uint8_t* pixels =
      stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &n, 0);
  size_t probe = pixels ? pixels[w * h * n / 2] : kFailed;
  stbi_image_free(pixels);
  return probe;
}

size_t Ours(const Bytes& file) {
  std::unique_ptr<Image> image(Image::Load(InputStream(
      new MemoryInputStreamController(file.data(), static_cast<int>(file.size()), false))));
  // Returns 0 when decoding fails.
  return image ? image->GetData()[0] : 0;
}

// Milliseconds per decode, over at least a tenth of a second of decoding.
double MillisPerDecode(const std::function<size_t()>& decode) {
  // Volatile, so the compiler cannot drop calls whose result is otherwise unused.
  static volatile size_t sink = 0;
  auto body = [&] { sink = sink + decode(); };
  int calls = 1;
  double seconds;
  while ((seconds = bench::Seconds(calls, body)) < 0.1) calls *= 2;
  return seconds * 1000 / calls;
}

const char* gOnly = nullptr;  // run only the cases whose name holds this

void Compare(const char* name, const Bytes& file, size_t (*reference)(const Bytes&),
             const char* reference_name, double limit) {
  if (gOnly && !strstr(name, gOnly)) return;
  // A format Image::Load cannot decode is reported and not timed.
  if (!std::unique_ptr<Image>(Image::Load(InputStream(
          new MemoryInputStreamController(file.data(), static_cast<int>(file.size()), false))))) {
    printf("%-10s FAILED TO DECODE\n", name);
    return;
  }
  // Rounds alternate between the two, and each keeps its best, so that load
  // from elsewhere on the machine weighs on both alike.
  if (reference(file) == kFailed) {
    printf("%-10s reference decoder failed\n", name);
    return;
  }
  double ours = 1e9, theirs = 1e9;
  for (int round = 0; round < 7; ++round) {
    ours = std::min(ours, MillisPerDecode([&] { return Ours(file); }));
    theirs = std::min(theirs, MillisPerDecode([&] { return reference(file); }));
  }
  printf("%-10s %7zu bytes  Image::Load %7.3f ms  %-9s %7.3f ms  ratio %.2f (limit %.2f)\n", name,
         file.size(), ours, reference_name, theirs, ours / theirs, limit);
}

// The decoders must agree with stb_image where the formats leave no choice.
// Transparent pixels are skipped: their colour is smoothed, and a GIF's
// background index counts as transparent.
void CheckSame(const char* name, const Bytes& file) {
  int w, h, n;
  uint8_t* theirs =
      stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &n, 0);
  std::unique_ptr<Image> ours(Image::Load(InputStream(
      new MemoryInputStreamController(file.data(), static_cast<int>(file.size()), false))));
  bool same = theirs && ours && ours->GetWidth() == w && ours->GetHeight() == h;
  // Row stride comes from GetInternalWidth, which can differ from the visible width.
  int bytes = ours ? ours->GetBpp() / 8 : 0;
  for (int y = 0; same && y < h; ++y) {
    for (int x = 0; same && x < w; ++x) {
      const uint8_t* p =
          ours->GetData() + (static_cast<size_t>(y) * ours->GetInternalWidth() + x) * bytes;
      if (bytes == 4 && p[3] == 0) continue;
      // Only the first min(n, bytes) channels are compared, so an RGB file decoded to RGBA is
      // checked on colour alone.
      for (int c = 0; c < std::min(n, bytes); ++c) same &= theirs[(y * w + x) * n + c] == p[c];
    }
  }
  stbi_image_free(theirs);
  if (!same) printf("%-10s differs from stb_image\n", name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) gOnly = argv[1];
  // Discards log output so it does not mix with the report.
  LogToFunction([](const std::string&) {}, false);
  Bytes rgb = Picture(3), rgba = Picture(4);
  Bytes png_rgb, png_rgba, jpg, bmp, tga_raw, tga_rle;
  stbi_write_png_to_func(Append, &png_rgb, kWidth, kHeight, 3, rgb.data(), kWidth * 3);
  stbi_write_png_to_func(Append, &png_rgba, kWidth, kHeight, 4, rgba.data(), kWidth * 4);
  stbi_write_jpg_to_func(Append, &jpg, kWidth, kHeight, 3, rgb.data(), 90);
  stbi_write_bmp_to_func(Append, &bmp, kWidth, kHeight, 3, rgb.data());
  // stb_image_write's global switch: the first TGA is uncompressed, the second is RLE-coded.
  stbi_write_tga_with_rle = 0;
  stbi_write_tga_to_func(Append, &tga_raw, kWidth, kHeight, 4, rgba.data());
  stbi_write_tga_with_rle = 1;
  stbi_write_tga_to_func(Append, &tga_rle, kWidth, kHeight, 4, rgba.data());
  Bytes gif = Gif();

  printf("%d x %d pictures\n", kWidth, kHeight);
  CheckSame("gif", gif);
  CheckSame("bmp", bmp);
  // Limits are 1.15 against libpng and libjpeg, and 1.0 against stb_image.
  Compare("png rgb", png_rgb, BareLibpng, "libpng", 1.15);
  Compare("png rgba", png_rgba, BareLibpng, "libpng", 1.15);
  Compare("jpeg", jpg, BareLibjpeg, "libjpeg", 1.15);
  Compare("gif", gif, Stb, "stb_image", 1.0);
  Compare("bmp", bmp, Stb, "stb_image", 1.0);
  Compare("tga raw", tga_raw, Stb, "stb_image", 1.0);
  Compare("tga rle", tga_rle, Stb, "stb_image", 1.0);
  return 0;
}
