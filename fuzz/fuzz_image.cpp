// Decodes arbitrary bytes as an image from memory, then exercises what the
// rest of the library does with a decoded image.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Tarn/Base.h"
#include "Tarn/Image.h"
#include "Tarn/InputStream.h"

namespace {

void Discard(const std::string&) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  LogToFunction(Discard, false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  InputStream stream(new MemoryInputStreamController(data, static_cast<int>(size), false));
  std::unique_ptr<Image> image(Image::Load(stream));
  if (!image) return 0;
  // Every pixel of the padded area must be readable.
  uint32_t sum = 0;
  for (int y = 0; y < image->GetInternalHeight(); y += 7)
    for (int x = 0; x < image->GetInternalWidth(); x += 7) sum += image->GetPixel(x, y);
  if (image->GetWidth() * image->GetHeight() <= 4096) {
    for (int bpp : {8, 16, 24, 32})
      std::unique_ptr<Image>(
          Image::AdjustedImage(image.get(), image->GetHeight(), image->GetWidth(), bpp));
    stream.SkipAhead(-stream.GetPosition());
    std::unique_ptr<Image>(Image::Load(stream, Color(sum & 1, 0, 1), 40));
  }
  return 0;
}
