// Bounds-checked reading of a decoder's input, held whole in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "Tarn/InputStream.h"

// Reads little-endian values; a read past the end yields zeros and clears ok_
// for good, so decoders check ok_ once after a group of reads.
class ImageReader {
 public:
  // Takes everything from the stream's position on.
  explicit ImageReader(InputStream stream) {
    void* data = nullptr;
    size_ = stream.IsValid() ? static_cast<size_t>(stream.ReadAllData(&data)) : 0;
    buffer_.reset(static_cast<uint8_t*>(data));
    ok_ = buffer_ != nullptr;
  }

  bool ok() const { return ok_; }
  size_t size() const { return size_; }
  size_t position() const { return position_; }
  size_t remaining() const { return size_ - position_; }
  const uint8_t* data() const { return buffer_.get(); }

  uint8_t U8() { return Fits(1) ? buffer_.get()[position_++] : 0; }
  uint16_t U16() {
    if (!Fits(2)) return 0;
    const uint8_t* p = buffer_.get() + position_;
    position_ += 2;
    return static_cast<uint16_t>(p[0] | p[1] << 8);
  }
  uint32_t U32() {
    if (!Fits(4)) return 0;
    const uint8_t* p = buffer_.get() + position_;
    position_ += 4;
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
  }
  void Skip(size_t count) {
    if (Fits(count)) position_ += count;
  }
  // The next `count` bytes, consumed; null past the end.
  const uint8_t* Bytes(size_t count) {
    if (!Fits(count)) return nullptr;
    const uint8_t* p = buffer_.get() + position_;
    position_ += count;
    return p;
  }
  void Seek(size_t position) {
    if (position <= size_)
      position_ = position;
    else
      ok_ = false;
  }

 private:
  bool Fits(size_t count) {
    if (ok_ && count <= size_ - position_) return true;
    ok_ = false;
    return false;
  }

  struct Free {
    void operator()(uint8_t* p) const { free(p); }
  };
  std::unique_ptr<uint8_t, Free> buffer_;
  size_t size_ = 0;
  size_t position_ = 0;
  bool ok_ = false;
};
