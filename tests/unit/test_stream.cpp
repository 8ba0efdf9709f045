/*
 * Tests for InputStream reading fixed little-endian values, strings and raw data from memory,
 * regular files and pipes. Memory streams are built by MemoryStream over a malloc'd copy, and file
 * streams read files that WriteFile puts in a TempDir. Copies of an InputStream share one
 * controller, so reads through any copy move the position seen by all of them, while look-ahead
 * reads leave it alone. Failed reads either return false and keep the output argument, or, in the
 * forms without one, go to the fatal error handler. In the death test that handler prints the
 * message, which names the type and the position.
 */
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Tarn/Base.h"
#include "Tarn/InputStream.h"
#include "support/Process.h"

using testing_support::TempDir;

namespace {

// A memory stream over a copy of `bytes`, owned by the stream.
InputStream MemoryStream(const std::vector<unsigned char>& bytes) {
  // One byte more than the data is allocated, so even an empty vector gets a block of non-zero
  // size; the controller is built with the unpadded size.
  void* copy = malloc(bytes.size() + 1);
  memcpy(copy, bytes.data(), bytes.size());
  return InputStream(new MemoryInputStreamController(copy, static_cast<int>(bytes.size()), true));
}

void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Writes the fatal message to stderr so that EXPECT_EXIT can match it against a regular
// expression.
void FatalToStderr(const std::string& message) {
  fprintf(stderr, "%s\n", message.c_str());
}

// Little-endian values of every type, followed by strings.
const std::vector<unsigned char> kValues = {
    0x34, 0x12,                                      // short 0x1234
    0xFE, 0xFF, 0xFF, 0xFF,                          // int -2
    0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,  // int64
    0x00, 0x00, 0xC0, 0x3F,                          // float 1.5
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xC0,  // double -2.5
    'z',  0x02,                                      // char, bool (non-zero)
    0x03, 0x00, 'a',  'b',  'c',                     // string "abc"
    0x00, 0x00,                                      // empty string
    0x03, 0x00, 'x',  0x00, 'y',                     // embedded zero ends the string
};

// Taken by value, but the copy shares the caller's controller. Its reads therefore advance the
// caller's stream too. Reaching position 40, the size of kValues, shows that the last string
// consumed all three of its declared bytes even though it ends at the zero.
void ExpectValues(InputStream stream) {
  EXPECT_EQ(stream.ReadShort(), 0x1234);
  EXPECT_EQ(stream.ReadInt(), -2);
  EXPECT_EQ(stream.ReadInt64(), 0x0102030405060708LL);
  EXPECT_EQ(stream.ReadFloat(), 1.5f);
  EXPECT_EQ(stream.ReadDouble(), -2.5);
  EXPECT_EQ(stream.ReadChar(), 'z');
  EXPECT_TRUE(stream.ReadBool());
  EXPECT_EQ(stream.ReadString(), "abc");
  EXPECT_EQ(stream.ReadString(), "");
  EXPECT_EQ(stream.ReadString(), "x");
  EXPECT_EQ(stream.GetPosition(), static_cast<int>(kValues.size()));
}

}  // namespace

TEST(InputStream, TypedReadsFromMemoryAndFile) {
  ExpectValues(MemoryStream(kValues));
  TempDir dir;
  WriteFile(dir / "values", kValues);
  InputStream file(dir / "values");
  ASSERT_TRUE(file.IsValid());
  EXPECT_EQ(file.GetLength(), static_cast<int>(kValues.size()));
  ExpectValues(file);
}

TEST(InputStream, LookAheadReadsLeaveThePosition) {
  TempDir dir;
  WriteFile(dir / "values", kValues);
  // The look-ahead offsets are relative to the current position, 2. Offset 12 reaches byte 14 (the
  // float), 16 reaches byte 18 (the double), 26 reaches byte 28 (the "abc" length), and -2 goes
  // back to the short at byte 0.
  for (InputStream stream : {MemoryStream(kValues), InputStream(dir / "values")}) {
    ASSERT_TRUE(stream.SkipAhead(2));
    EXPECT_EQ(stream.LookAheadReadInt(0), -2);
    EXPECT_EQ(stream.LookAheadReadFloat(12), 1.5f);
    EXPECT_EQ(stream.LookAheadReadDouble(16), -2.5);
    EXPECT_EQ(stream.LookAheadReadShort(-2), 0x1234);
    EXPECT_EQ(stream.LookAheadReadString(26), "abc");
    std::string s = "unchanged";
    // 2 + 40 is past the 40 bytes of data; this form reports failure instead of dying and leaves
    // its output untouched.
    EXPECT_FALSE(stream.LookAheadReadString(40, &s));
    EXPECT_EQ(s, "unchanged");
    EXPECT_EQ(stream.GetPosition(), 2);
  }
}

static int OpenDescriptors() {
  int count = 0;
  // A descriptor counts as open when F_GETFD succeeds on it; only descriptors 0 to 1023 are
  // probed.
  for (int fd = 0; fd < 1024; ++fd) count += fcntl(fd, F_GETFD) != -1;
  return count;
}

TEST(InputStream, FileLookAheadAndSharedPosition) {
  const int open_before = OpenDescriptors();
  TempDir dir;
  std::vector<unsigned char> bytes(20);
  for (int i = 0; i < 20; ++i) bytes[i] = static_cast<unsigned char>(i);
  WriteFile(dir / "bytes", bytes);
  InputStream first(dir / "bytes");
  ASSERT_TRUE(first.SkipAhead(10));
  // From position 10 the offset 4 reads bytes 14 to 17, which hold 0x0E, 0x0F, 0x10 and 0x11,
  // giving 0x11100F0E.
  EXPECT_EQ(first.LookAheadReadInt(4), 0x11100F0E);
  EXPECT_EQ(first.GetPosition(), 10);
  // Copies share the controller, and with it the position; the last one
  // standing still reads.
  InputStream* second = new InputStream(first);
  { InputStream doomed = first; }
  // Reassigning first drops its share of the controller; second keeps it, still at position 10
  // because the look-ahead moved nothing.
  first = InputStream(dir / "missing");
  EXPECT_FALSE(first.IsValid());
  EXPECT_EQ(second->ReadChar(), 10);
  // The temporary directory was created after the first count, so the single extra descriptor is
  // the file that second still holds open.
  EXPECT_EQ(OpenDescriptors(), open_before + 1);
  delete second;  // the last handle closes the file
  EXPECT_EQ(OpenDescriptors(), open_before);
}

TEST(InputStream, MemoryEdges) {
  InputStream five = MemoryStream({1, 2, 3, 4, 5});
  unsigned char buffer[8] = {};
  // With elements of 2 bytes, only 2 whole elements fit in the 5 bytes. 4 bytes are consumed, and
  // the fifth byte is left for a later read.
  EXPECT_EQ(five.ReadData(2, 3, buffer), 2);
  EXPECT_EQ(five.GetPosition(), 4);
  EXPECT_EQ(five.ReadData(0, 3, buffer), 0);  // element size 0 reads nothing
  EXPECT_EQ(five.ReadData(1, -1, buffer), 0);
  EXPECT_FALSE(five.SkipAhead(-5));  // would move before the start
  EXPECT_EQ(five.GetPosition(), 4);
  EXPECT_TRUE(five.SkipAhead(-4));
  EXPECT_EQ(five.LookAheadReadData(-1, 1, 1, buffer), 0);
  // The skip is refused, yet the position stops at the end, 5. The failed backward skip before it
  // left the position unchanged.
  EXPECT_FALSE(five.SkipAhead(100));
  EXPECT_EQ(five.GetPosition(), 5);
  EXPECT_EQ(five.LookAheadReadData(0, 1, 1, buffer), 0);
  // 5 + 0x7FFFFFFF is beyond the int range; the skip is still refused rather than wrapping.
  EXPECT_FALSE(five.SkipAhead(0x7FFFFFFF));
}

TEST(InputStream, FailedStringReads) {
  std::string s = "unchanged";
  // Negative length.
  InputStream negative = MemoryStream({0xFF, 0xFF, 'a'});
  // The length prefix 0xFFFF reads as -1. The two prefix bytes stay consumed.
  EXPECT_FALSE(negative.ReadString(&s));
  EXPECT_EQ(negative.GetPosition(), 2);
  // Length beyond the data: what was read stays consumed.
  InputStream short_data = MemoryStream({0x05, 0x00, 'a', 'b'});
  EXPECT_FALSE(short_data.ReadString(&s));
  EXPECT_EQ(short_data.GetPosition(), 4);
  // A single byte cannot hold the two-byte length prefix. None of the three failures writes to s.
  EXPECT_FALSE(MemoryStream({0x01}).ReadString(&s));
  EXPECT_EQ(s, "unchanged");
}

TEST(InputStream, ReadAllData) {
  InputStream stream = MemoryStream({1, 2, 3, 4, 5, 6});
  ASSERT_TRUE(stream.SkipAhead(2));
  void* data = nullptr;
  // Only the bytes after the current position are returned, in a buffer the caller frees with
  // free.
  ASSERT_EQ(stream.ReadAllData(&data), 4);
  EXPECT_EQ(memcmp(data, "\3\4\5\6", 4), 0);
  free(data);
  ASSERT_EQ(stream.ReadAllData(&data), 0);  // nothing left: still a buffer
  EXPECT_NE(data, nullptr);
  free(data);
}

TEST(InputStream, ReadAllDataOfUnknownLength) {
  // A pipe cannot tell its length: the buffer grows as it reads.
  std::string text(1000, 'q');
  text += "end";
  TempDir dir;
  std::string path = dir / "text";
  std::ofstream(path) << text;
  FILE* pipe = popen(("cat " + path).c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  // Opening the pipe's descriptor through /dev/fd gives a stream with no known length, which
  // GetLength reports as negative.
  InputStream piped("/dev/fd/" + std::to_string(fileno(pipe)));
  ASSERT_TRUE(piped.IsValid());
  EXPECT_LT(piped.GetLength(), 0);
  void* data = nullptr;
  int size = piped.ReadAllData(&data);
  ASSERT_EQ(size, static_cast<int>(text.size()));
  EXPECT_EQ(std::string(static_cast<char*>(data), size), text);
  free(data);
  pclose(pipe);
}

TEST(InputStreamDeathTest, FatalReadsNameTypeAndPosition) {
  struct Case {
    void (*read)(InputStream&);
    const char* message;
  } cases[] = {
      {[](InputStream& s) { s.ReadInt(); }, "int value from input stream at position 2\\."},
      {[](InputStream& s) { s.ReadInt64(); }, "int64 value from input stream at position 2\\."},
      {[](InputStream& s) { s.LookAheadReadShort(3); }, "short value .* at position 5\\."},
      {[](InputStream& s) { s.LookAheadReadDouble(0); }, "double value .* at position 2\\."},
      {[](InputStream& s) { s.SkipAhead(3), s.ReadBool(); }, "bool value .* at position 5\\."},
      {[](InputStream& s) { s.ReadString(); }, "string value .* at position 2\\."},
  };
  for (const Case& c : cases) {
    // The stream over {0, 0, 9, 0, 0} is at position 2, with 3 bytes left. An int needs 4. The
    // look-ahead short at offset 3 is reported at 2 + 3 = 5. The string's prefix 9 asks for more
    // than the 1 byte left, and it is reported at its start, 2. The process ends with code 255.
    EXPECT_EXIT(
        {
          SetFatalErrorHandler(FatalToStderr, false);
          InputStream stream = MemoryStream({0, 0, 9, 0, 0});
          stream.SkipAhead(2);
          c.read(stream);
        },
        testing::ExitedWithCode(255), std::string("Error reading ") + c.message)
        << c.message;
  }
}
