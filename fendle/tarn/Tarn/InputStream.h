// Readable byte streams over files and memory blocks.
//
// An InputStream is a small handle on a reference-counted controller that does
// the reading; copies share the controller (and its position), and the
// controller is deleted with the last handle. Stored values are little-endian:
// short 2 bytes, int 4, int64 8, float 4, double 8, char 1, bool 1; strings are
// a 16-bit signed length followed by that many bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class InputStreamController {
 public:
  InputStreamController() = default;
  InputStreamController(const InputStreamController&) = delete;
  InputStreamController& operator=(const InputStreamController&) = delete;
  virtual ~InputStreamController() = default;

  virtual bool IsValid() const = 0;
  virtual int GetPosition() const = 0;
  // Negative when the source cannot tell.
  virtual int GetLength() const = 0;
  // Moves forward (backward for a negative count); false when the move failed.
  virtual bool SkipAhead(int bytes) = 0;
  // Reads up to count whole elements; returns how many were read.
  virtual int ReadData(int element_size, int count, void* buffer) = 0;
  // Like ReadData, `offset` bytes past the position, without moving it.
  virtual int LookAheadReadData(int offset, int element_size, int count, void* buffer) = 0;

 private:
  friend class InputStream;
  int ref_count_ = 0;
};

class FileInputStreamController : public InputStreamController {
 public:
  explicit FileInputStreamController(const char* file_name);
  ~FileInputStreamController() override;

  bool IsValid() const override { return file_ != nullptr; }
  int GetPosition() const override;
  int GetLength() const override;
  bool SkipAhead(int bytes) override;
  int ReadData(int element_size, int count, void* buffer) override;
  int LookAheadReadData(int offset, int element_size, int count, void* buffer) override;

 private:
  FILE* file_;
};

class MemoryInputStreamController : public InputStreamController {
 public:
  // With owns_data, the block is released with free() by the destructor.
  MemoryInputStreamController(const void* data, int length, bool owns_data);
  ~MemoryInputStreamController() override;

  bool IsValid() const override { return data_ != nullptr; }
  int GetPosition() const override { return position_; }
  int GetLength() const override { return length_; }
  bool SkipAhead(int bytes) override;
  int ReadData(int element_size, int count, void* buffer) override;
  int LookAheadReadData(int offset, int element_size, int count, void* buffer) override;

 private:
  const unsigned char* data_;
  int position_ = 0;
  int length_;
  bool owns_data_;
};

class InputStream {
 public:
  // A stream over a file opened for reading; not valid if the open failed.
  InputStream(const char* file_name);
  InputStream(const std::string& file_name);
  // Takes a controller made with new; e.g. a memory stream:
  //   InputStream(new MemoryInputStreamController(data, length, false))
  explicit InputStream(InputStreamController* controller);
  InputStream(const InputStream& other);
  InputStream& operator=(const InputStream& other);
  ~InputStream();

  // Everything but IsValid requires a valid stream.
  bool IsValid() const { return controller_->IsValid(); }
  int GetPosition() const { return controller_->GetPosition(); }
  int GetLength() const { return controller_->GetLength(); }
  bool SkipAhead(int bytes) { return controller_->SkipAhead(bytes); }
  int ReadData(int element_size, int count, void* buffer) {
    return controller_->ReadData(element_size, count, buffer);
  }
  int LookAheadReadData(int offset, int element_size, int count, void* buffer) {
    return controller_->LookAheadReadData(offset, element_size, count, buffer);
  }

  // Typed reads. A value that cannot be read whole is a fatal error.
  short ReadShort();
  int ReadInt();
  int64_t ReadInt64();
  float ReadFloat();
  double ReadDouble();
  char ReadChar();
  bool ReadBool();
  std::string ReadString();

  // The same, `offset` bytes past the position, without moving it.
  short LookAheadReadShort(int offset);
  int LookAheadReadInt(int offset);
  int64_t LookAheadReadInt64(int offset);
  float LookAheadReadFloat(int offset);
  double LookAheadReadDouble(int offset);
  char LookAheadReadChar(int offset);
  bool LookAheadReadBool(int offset);
  std::string LookAheadReadString(int offset);

  // Non-fatal string reads: false on failure, *out unchanged. The consuming
  // form leaves what it read consumed even when it fails.
  [[nodiscard]] bool ReadString(std::string* out);
  [[nodiscard]] bool LookAheadReadString(int offset, std::string* out);

  // Reads everything from the position into a buffer made with malloc (free it
  // with free) and returns its size; 0 and *data null when allocation fails.
  int ReadAllData(void** data);

 private:
  void Release();

  InputStreamController* controller_;
};
