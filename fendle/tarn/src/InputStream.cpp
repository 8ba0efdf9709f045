/*
 * Reads binary data from a file or a memory block through reference-counted controllers that
 * InputStream handles share. Each controller tracks a read position, reads whole elements and
 * skips ahead. It looks ahead by reading at an offset and then restoring the position. Typed reads
 * decode fixed-size little-endian values and strings with a 16-bit length prefix, and call
 * FatalErrorf when data runs short, while the bool-returning string reads report failure instead.
 * ReadAllData reads from the current position to the end into a malloc buffer that the caller
 * owns.
 */
#include "Tarn/InputStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "Tarn/Base.h"

// File controller.

FileInputStreamController::FileInputStreamController(const char* file_name)
    : file_(fopen(file_name, "rb")) {}

FileInputStreamController::~FileInputStreamController() {
  if (file_) fclose(file_);
}

int FileInputStreamController::GetPosition() const {
  return static_cast<int>(ftell(file_));
}

// Seeks to the end to learn the length, then seeks back so callers see no change of position;
// returns -1 if the position or the seek fails.
int FileInputStreamController::GetLength() const {
  long position = ftell(file_);
  if (position < 0 || fseek(file_, 0, SEEK_END) != 0) return -1;
  long length = ftell(file_);
  fseek(file_, position, SEEK_SET);
  return static_cast<int>(length);
}

bool FileInputStreamController::SkipAhead(int bytes) {
  return fseek(file_, bytes, SEEK_CUR) == 0;
}

// Returns the count of whole elements read, not bytes; zero or negative sizes or counts read
// nothing.
int FileInputStreamController::ReadData(int element_size, int count, void* buffer) {
  if (element_size <= 0 || count <= 0) return 0;
  return static_cast<int>(fread(buffer, element_size, count, file_));
}

// The offset is relative to the current position, and the position is restored whether or not the
// seek or the read succeeded.
int FileInputStreamController::LookAheadReadData(int offset, int element_size, int count,
                                                 void* buffer) {
  long position = ftell(file_);
  if (position < 0) return 0;
  int result = 0;
  if (fseek(file_, offset, SEEK_CUR) == 0) result = ReadData(element_size, count, buffer);
  fseek(file_, position, SEEK_SET);
  return result;
}

// Memory controller.

MemoryInputStreamController::MemoryInputStreamController(const void* data, int length,
                                                         bool owns_data)
    : data_(static_cast<const unsigned char*>(data)),
      length_(length < 0 ? 0 : length),
      owns_data_(owns_data) {}

MemoryInputStreamController::~MemoryInputStreamController() {
  // Only owned data is released, and with free, so owned buffers must come from a malloc-family
  // allocation.
  if (owns_data_) free(const_cast<unsigned char*>(data_));
}

bool MemoryInputStreamController::SkipAhead(int bytes) {
  // The target is computed in 64 bits so a large skip cannot overflow int. A skip before the start
  // leaves the position unchanged; a skip past the end clamps to the end and fails, e.g. position
  // 10, length 12, skip 5 gives position 12 and false.
  int64_t target = static_cast<int64_t>(position_) + bytes;
  if (target < 0) return false;
  if (target > length_) {
    position_ = length_;
    return false;
  }
  position_ = static_cast<int>(target);
  return true;
}

int MemoryInputStreamController::ReadData(int element_size, int count, void* buffer) {
  if (element_size <= 0 || count <= 0) return 0;
  // Only whole elements that fit are read: with 10 bytes left and element_size 4, read is 2 and
  // the position advances by 8, leaving 2 bytes.
  int read = std::min(count, (length_ - position_) / element_size);
  memcpy(buffer, data_ + position_, static_cast<size_t>(read) * element_size);
  position_ += read * element_size;
  return read;
}

int MemoryInputStreamController::LookAheadReadData(int offset, int element_size, int count,
                                                   void* buffer) {
  int position = position_;
  // A failed skip returns 0 without reading, and the saved position is restored in both cases,
  // undoing any clamp that SkipAhead made.
  int result = SkipAhead(offset) ? ReadData(element_size, count, buffer) : 0;
  position_ = position;
  return result;
}

// Handles.

InputStream::InputStream(const char* file_name)
    : InputStream(new FileInputStreamController(file_name)) {}

InputStream::InputStream(const std::string& file_name) : InputStream(file_name.c_str()) {}

InputStream::InputStream(InputStreamController* controller) : controller_(controller) {
  ASSERT(controller_ != nullptr);
  // Each handle holds one reference, and the controller is deleted when the last handle releases
  // it.
  controller_->ref_count_++;
}

InputStream::InputStream(const InputStream& other) : controller_(other.controller_) {
  controller_->ref_count_++;
}

InputStream& InputStream::operator=(const InputStream& other) {
  // Incrementing before Release keeps self-assignment from deleting the shared controller.
  other.controller_->ref_count_++;
  Release();
  controller_ = other.controller_;
  return *this;
}

InputStream::~InputStream() {
  Release();
}

void InputStream::Release() {
  if (--controller_->ref_count_ == 0) delete controller_;
}

// Typed reads.

namespace {

template <typename T>
T FromLittleEndian(const unsigned char* bytes) {
  using Bits = std::conditional_t<
      sizeof(T) == 1, uint8_t,
      std::conditional_t<sizeof(T) == 2, uint16_t,
                         std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;
  Bits bits = 0;
  // Bytes are assembled least significant first, so decoding does not depend on host byte order:
  // 0x34, 0x12 gives 0x1234. Floats take their bit pattern through the memcpy.
  for (size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<Bits>(bytes[i]) << (8 * i);
  T value;
  memcpy(&value, &bits, sizeof(T));
  return value;
}

template <typename T>
T ReadValue(InputStream* stream, bool look_ahead, int offset, const char* type_name) {
  unsigned char bytes[sizeof(T)];
  // The position is captured before reading so the error reports where the value began, including
  // any look-ahead offset.
  int position = stream->GetPosition() + (look_ahead ? offset : 0);
  int read = look_ahead ? stream->LookAheadReadData(offset, sizeof(T), 1, bytes)
                        : stream->ReadData(sizeof(T), 1, bytes);
  if (read != 1)
    FatalErrorf("Error reading %s value from input stream at position %d.", type_name, position);
  return FromLittleEndian<T>(bytes);
}

}  // namespace

short InputStream::ReadShort() {
  return ReadValue<int16_t>(this, false, 0, "short");
}
int InputStream::ReadInt() {
  return ReadValue<int32_t>(this, false, 0, "int");
}
int64_t InputStream::ReadInt64() {
  return ReadValue<int64_t>(this, false, 0, "int64");
}
float InputStream::ReadFloat() {
  return ReadValue<float>(this, false, 0, "float");
}
double InputStream::ReadDouble() {
  return ReadValue<double>(this, false, 0, "double");
}
char InputStream::ReadChar() {
  return ReadValue<char>(this, false, 0, "char");
}
bool InputStream::ReadBool() {
  // Any nonzero byte reads as true.
  return ReadValue<uint8_t>(this, false, 0, "bool") != 0;
}

short InputStream::LookAheadReadShort(int offset) {
  return ReadValue<int16_t>(this, true, offset, "short");
}
int InputStream::LookAheadReadInt(int offset) {
  return ReadValue<int32_t>(this, true, offset, "int");
}
int64_t InputStream::LookAheadReadInt64(int offset) {
  return ReadValue<int64_t>(this, true, offset, "int64");
}
float InputStream::LookAheadReadFloat(int offset) {
  return ReadValue<float>(this, true, offset, "float");
}
double InputStream::LookAheadReadDouble(int offset) {
  return ReadValue<double>(this, true, offset, "double");
}
char InputStream::LookAheadReadChar(int offset) {
  return ReadValue<char>(this, true, offset, "char");
}
bool InputStream::LookAheadReadBool(int offset) {
  return ReadValue<uint8_t>(this, true, offset, "bool") != 0;
}

// Strings: a 16-bit signed length, then the bytes. An embedded zero byte ends
// the string early.

bool InputStream::ReadString(std::string* out) {
  unsigned char size[2];
  if (ReadData(2, 1, size) != 1) return false;
  int length = FromLittleEndian<int16_t>(size);
  // The length is signed 16-bit, so negative lengths fail and at most 32767 bytes are read.
  if (length < 0) return false;
  std::string bytes(length, '\0');
  if (ReadData(1, length, &bytes[0]) != length) return false;
  // All bytes are consumed, but c_str truncates at the first zero: the bytes a, b, 0, c, d yield
  // "ab".
  out->assign(bytes.c_str());
  return true;
}

bool InputStream::LookAheadReadString(int offset, std::string* out) {
  unsigned char size[2];
  if (LookAheadReadData(offset, 2, 1, size) != 1) return false;
  int length = FromLittleEndian<int16_t>(size);
  if (length < 0) return false;
  std::string bytes(length, '\0');
  // The string bytes start two past the offset, after the length prefix; the stream position stays
  // unchanged.
  if (LookAheadReadData(offset + 2, 1, length, &bytes[0]) != length) return false;
  out->assign(bytes.c_str());
  return true;
}

std::string InputStream::ReadString() {
  // Captured first so the message points at the length prefix, not past it.
  int position = GetPosition();
  std::string result;
  if (!ReadString(&result))
    FatalErrorf("Error reading string value from input stream at position %d.", position);
  return result;
}

std::string InputStream::LookAheadReadString(int offset) {
  int position = GetPosition() + offset;
  std::string result;
  if (!LookAheadReadString(offset, &result))
    FatalErrorf("Error reading string value from input stream at position %d.", position);
  return result;
}

int InputStream::ReadAllData(void** data) {
  *data = nullptr;
  int length = GetLength();
  if (length >= 0) {
    // Reads from the current position to the end, clamped at zero if the position lies past the
    // end.
    int size = std::max(length - GetPosition(), 0);
    // At least one byte is allocated so an empty remainder still yields a buffer to free.
    unsigned char* buffer = static_cast<unsigned char*>(malloc(std::max(size, 1)));
    // On allocation failure *data stays null and 0 is returned, the same as an empty read.
    if (!buffer) return 0;
    *data = buffer;
    // Returns the bytes actually read, which may be fewer than size.
    return ReadData(1, size, buffer);
  }
  // The source cannot tell its length: read until a read comes up short.
  int capacity = 256, count = 0;
  unsigned char* buffer = static_cast<unsigned char*>(malloc(capacity));
  while (buffer) {
    int read = ReadData(1, capacity - count, buffer + count);
    count += read;
    // A read that leaves the buffer unfilled marks the end: with capacity 256 and 100 bytes read,
    // 100 is returned. A full buffer doubles to 512, and the next read fills the remaining 256.
    if (count < capacity) {
      *data = buffer;
      return count;
    }
    // Stops before doubling overflows int; the buffer is then freed, *data stays null and 0 is
    // returned.
    if (capacity > INT32_MAX / 2) break;
    capacity *= 2;
    unsigned char* grown = static_cast<unsigned char*>(realloc(buffer, capacity));
    // When realloc fails the old buffer is still valid and is freed after the loop.
    if (!grown) break;
    buffer = grown;
  }
  free(buffer);
  return 0;
}
