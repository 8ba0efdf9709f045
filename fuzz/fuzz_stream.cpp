// Runs a script of stream operations, taken from the input's first bytes,
// over a memory stream of the rest.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Tarn/InputStream.h"

namespace {

// Bytes left between the current position and the end, which TypedRead uses to tell whether a
// whole value is there to read.
int Remaining(InputStream& stream) {
  return stream.GetLength() - stream.GetPosition();
}

// Typed reads end the program when the value is not all there, so they run
// only where it is.
void TypedRead(InputStream& stream, int kind, int offset) {
  // Indexed by kind % 7 in the same order as the switch below: short, int, int64, float, double,
  // char and bool.
  static const int kSizes[] = {2, 4, 8, 4, 8, 1, 1};
  int size = kSizes[kind % 7];
  // A zero offset picks the plain Read call; any other offset picks the LookAhead variant at that
  // offset.
  bool look_ahead = offset != 0;
  // A value runs only when it fits past the offset: with 10 bytes remaining, offset 4 and kind 2
  // (8 bytes), 10 - 4 = 6 < 8, so nothing is read.
  if (offset < 0 || Remaining(stream) - offset < size) return;
  switch (kind % 7) {
    case 0:
      look_ahead ? (void)stream.LookAheadReadShort(offset) : (void)stream.ReadShort();
      break;
    case 1:
      look_ahead ? (void)stream.LookAheadReadInt(offset) : (void)stream.ReadInt();
      break;
    case 2:
      look_ahead ? (void)stream.LookAheadReadInt64(offset) : (void)stream.ReadInt64();
      break;
    case 3:
      look_ahead ? (void)stream.LookAheadReadFloat(offset) : (void)stream.ReadFloat();
      break;
    case 4:
      look_ahead ? (void)stream.LookAheadReadDouble(offset) : (void)stream.ReadDouble();
      break;
    case 5:
      look_ahead ? (void)stream.LookAheadReadChar(offset) : (void)stream.ReadChar();
      break;
    default:
      look_ahead ? (void)stream.LookAheadReadBool(offset) : (void)stream.ReadBool();
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Empty input has no length byte for the script, and the upper bound keeps every size inside the
  // int the controller takes.
  if (size < 1 || size > (1 << 16)) return 0;
  // The first byte sets the script length, clipped to what follows: size 5 and data[0] = 200 give
  // a 4-byte script and an empty stream.
  size_t script_size = std::min<size_t>(data[0], size - 1);
  const uint8_t* script = data + 1;
  InputStream stream(new MemoryInputStreamController(
      script + script_size, static_cast<int>(size - 1 - script_size), false));
  InputStream copy = stream;
  uint8_t buffer[64];
  std::string text;
  // Each operation takes three script bytes; one or two bytes left over at the end are ignored.
  for (size_t i = 0; i + 2 < script_size; i += 3) {
    // a is read as signed, -128 to 127, so negative skips and offsets are tried too; op and b stay
    // unsigned.
    int op = script[i], a = static_cast<int8_t>(script[i + 1]), b = script[i + 2];
    switch (op % 8) {
      case 0:
        stream.SkipAhead(a);
        break;
      case 1: {  // element sizes 0 to 8, never more than the buffer holds
        int element = b % 9;
        stream.ReadData(element, std::min(a & 0x3F, 64 / std::max(element, 1)), buffer);
        break;
      }
      case 2:
        // The count 64 / (element + 1) keeps the read inside buffer: element 8 gives 7 elements,
        // 56 bytes.
        copy.LookAheadReadData(a, b % 9, 64 / (b % 9 + 1), buffer);
        break;
      case 3:
        TypedRead(stream, b, 0);
        break;
      case 4:
        // a is the look-ahead offset here; TypedRead drops negative ones.
        TypedRead(copy, b, a);
        break;
      case 5:
        (void)stream.ReadString(&text);
        break;
      case 6:
        (void)copy.LookAheadReadString(a, &text);
        break;
      default: {
        void* all = nullptr;
        int read = stream.ReadAllData(&all);
        // Touching the last byte returned reads the far end of whatever ReadAllData handed back.
        if (read > 0) buffer[0] = static_cast<uint8_t*>(all)[read - 1];
        // free accepts a null pointer, so this runs even when read is zero or negative.
        free(all);
        break;
      }
    }
  }
  return 0;
}
