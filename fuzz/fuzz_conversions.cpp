// Feeds arbitrary text to the strict conversions and checks each accepted
// value against the C library's reading of the same text.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Tarn/Utils.h"

namespace {

void expect(bool condition) {
  if (!condition) abort();
}

// The text is a value only when the C library reads all of it.
bool readsWhole(const std::string& s, const char* end) {
  return end == s.c_str() + s.size();
}

void checkInt(const std::string& s, int base, bool allow_leading_zeros) {
  int value = 0;
  if (!ToInt(s, &value, base, allow_leading_zeros)) return;
  char* end;
  errno = 0;
  long long expected = strtoll(s.c_str(), &end, base);
  expect(errno == 0 && readsWhole(s, end) && expected == value);
  expect(ToInt(s, base) == value);
  short small;
  if (ToShort(s, &small, base, allow_leading_zeros))
    expect(small == value);
  else
    expect(value < -32768 || value > 32767);
}

void checkPointer(const std::string& s) {
  void* value = nullptr;
  if (!ToPointer(s, &value)) return;
  char* end;
  unsigned long long expected = s.empty() ? 0 : strtoull(s.c_str(), &end, 16);
  expect(s.empty() || (readsWhole(s, end) && s[0] != '-' && s[0] != '+'));
  expect(reinterpret_cast<uintptr_t>(value) == expected);
}

void checkDouble(const std::string& s) {
  double value = 0;
  if (!ToDouble(s, &value)) return;
  expect(value == atof(s.c_str()));
  float narrow = 0;
  if (ToFloat(s, &narrow)) expect(narrow == static_cast<float>(value));
}

void checkChar(const std::string& s, bool allow_leading_zeros) {
  char value = 0;
  if (!ToChar(s, &value, allow_leading_zeros)) return;
  expect(ToChar(s) == value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the base and the leading-zero rule.
  const int base = 2 + data[0] % 35;
  const bool allow_leading_zeros = data[0] & 0x80;
  const std::string s(reinterpret_cast<const char*>(data) + 1, size - 1);
  checkInt(s, base, allow_leading_zeros);
  checkInt(s, 10, allow_leading_zeros);
  checkPointer(s);
  checkDouble(s);
  checkChar(s, allow_leading_zeros);
  bool flag;
  if (ToBool(s, &flag)) expect(flag == (s == "true"));
  return 0;
}
