// JPEG decoding through libjpeg from a buffer holding the whole file. libjpeg
// reports errors by longjmp; nothing with a destructor may live across the
// setjmp below.
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
// The message codes; jpeglib.h names only the enum type.
#include <jerror.h>

#include "Tarn/Base.h"
#include "Tarn/Image.h"

namespace {

constexpr int kMaxJpegSize = 65536;
// Huffman coding spends at least a bit on every 8 x 8 block of the image's
// fullest component. Arithmetic coding can spend less, but a file that does
// is refused as well.
constexpr int64_t kMostPixelsPerBit = 64;

struct ErrorManager {
  jpeg_error_mgr base;
  jmp_buf jump;
  // The compressed data ended while the decoder still needed bits of it.
  bool scan_cut_short;
};

void OnErrorExit(j_common_ptr info) {
  char message[JMSG_LENGTH_MAX];
  info->err->format_message(info, message);
  LOG("JPEG error: %s", message);
  longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Hands libjpeg the whole buffer at once; past its end, end-of-image markers
// as often as it asks. ran_dry tells that the decoder read past the data.
struct MemorySource {
  jpeg_source_mgr base;
  bool ran_dry;
};

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr info) {
  MemorySource* source = reinterpret_cast<MemorySource*>(info->src);
  source->ran_dry = true;
  source->base.next_input_byte = kEndOfImage;
  source->base.bytes_in_buffer = 2;
  return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count) {
  jpeg_source_mgr* source = info->src;
  if (count <= 0) return;
  while (count > static_cast<long>(source->bytes_in_buffer)) {
    count -= static_cast<long>(source->bytes_in_buffer);
    FillInputBuffer(info);
  }
  source->next_input_byte += count;
  source->bytes_in_buffer -= count;
}

// Messages are discarded. One matters: the decoder needed bits beyond a
// marker, and the marker was one that the source made up past the data.
void OnMessage(j_common_ptr info, int level) {
  if (level >= 0 || info->err->msg_code != JWRN_HIT_MARKER) return;
  const jpeg_source_mgr* source = reinterpret_cast<j_decompress_ptr>(info)->src;
  if (reinterpret_cast<const MemorySource*>(source)->ran_dry)
    reinterpret_cast<ErrorManager*>(info->err)->scan_cut_short = true;
}

void SetMemorySource(j_decompress_ptr info, MemorySource* source, const void* data, int size) {
  source->base.init_source = InitSource;
  source->base.fill_input_buffer = FillInputBuffer;
  source->base.skip_input_data = SkipInputData;
  source->base.resync_to_restart = jpeg_resync_to_restart;
  source->base.term_source = TermSource;
  source->base.next_input_byte = static_cast<const JOCTET*>(data);
  source->base.bytes_in_buffer = size;
  source->ran_dry = false;
  info->src = &source->base;
}

}  // namespace

Image* Image::LoadJpg(InputStream stream) {
  void* data = nullptr;
  int size = stream.ReadAllData(&data);
  if (!data) return nullptr;

  jpeg_decompress_struct info;
  ErrorManager errors;
  MemorySource source;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = OnErrorExit;
  errors.base.emit_message = OnMessage;
  errors.base.output_message = [](j_common_ptr) {};
  errors.scan_cut_short = false;
  Image* volatile image = nullptr;
  if (setjmp(errors.jump)) {
    delete image;
    jpeg_destroy_decompress(&info);
    free(data);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  SetMemorySource(&info, &source, data, size);
  jpeg_read_header(&info, TRUE);
  jpeg_calc_output_dimensions(&info);
  int width = info.output_width, height = info.output_height;
  int components = info.output_components;
  if ((components != 3 && components != 4) || width > kMaxJpegSize || height > kMaxJpegSize ||
      !IsSizeAcceptable(width, height)) {
    LOG("JPEG: unsupported layout (%d x %d, %d components)", width, height, components);
    longjmp(errors.jump, 1);
  }
  const int64_t scan_bits = static_cast<int64_t>(source.base.bytes_in_buffer) * 8;
  if (source.ran_dry || static_cast<int64_t>(width) * height > scan_bits * kMostPixelsPerBit) {
    LOG("JPEG: image larger than its data");
    longjmp(errors.jump, 1);
  }
  jpeg_start_decompress(&info);
  image = new Image(width, height, components * 8, Fill::kPaddingOnly);
  size_t stride = static_cast<size_t>(image->internal_width_) * components;
  while (info.output_scanline < info.output_height && !errors.scan_cut_short) {
    JSAMPROW row = image->data_ + info.output_scanline * stride;
    jpeg_read_scanlines(&info, &row, 1);
  }
  // Data that ends after the last scan lacks only the end marker, which the
  // source supplies; data that ends inside a scan claims more than it holds.
  // Arithmetic coding does not tell the two apart, so it must be complete.
  if (errors.scan_cut_short || (source.ran_dry && info.arith_code)) {
    LOG("JPEG: data ends early");
    longjmp(errors.jump, 1);
  }
  Image* result = image;
  jpeg_destroy_decompress(&info);
  free(data);
  result->RepeatEdges();
  return result;
}
