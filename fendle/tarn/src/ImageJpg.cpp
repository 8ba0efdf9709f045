// JPEG decoding through libjpeg from a buffer holding the whole file. libjpeg
// reports errors by longjmp; nothing with a destructor may live across the
// setjmp below.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "Tarn/Base.h"
#include "Tarn/Image.h"

namespace {

constexpr int kMaxJpegSize = 65536;

struct ErrorManager {
  jpeg_error_mgr base;
  jmp_buf jump;
};

void OnErrorExit(j_common_ptr info) {
  char message[JMSG_LENGTH_MAX];
  info->err->format_message(info, message);
  LOG("JPEG error: %s", message);
  longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void OnMessage(j_common_ptr, int) {}

// Hands libjpeg the whole buffer at once; past its end, end-of-image markers
// as often as it asks. ran_dry_ tells that the data ended early.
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
  jpeg_start_decompress(&info);
  image = new Image(width, height, components * 8, Fill::kPaddingOnly);
  size_t stride = static_cast<size_t>(image->internal_width_) * components;
  while (info.output_scanline < info.output_height && !source.ran_dry) {
    JSAMPROW row = image->data_ + info.output_scanline * stride;
    jpeg_read_scanlines(&info, &row, 1);
  }
  // A file that ends before its last row claims more than it holds.
  if (info.output_scanline < info.output_height || source.ran_dry) {
    LOG("JPEG: data ends early");
    longjmp(errors.jump, 1);
  }
  Image* result = image;
  jpeg_destroy_decompress(&info);
  free(data);
  result->RepeatEdges();
  return result;
}
