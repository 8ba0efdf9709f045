#include "Tarn/Utils.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "Tarn/Base.h"

namespace {

// The value of a digit in bases up to 36, or -1.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool ToInt(const std::string& s, int* result, int base, bool allow_leading_zeros) {
  if (base < 2 || base > 36) return false;
  const bool negative = !s.empty() && s[0] == '-';
  size_t i = negative ? 1 : 0;
  // An empty string or a lone "-" has no digits.
  if (i == s.size()) return false;
  // A zero first digit is refused after a minus ("-0", "-05"). Unless leading zeros are allowed,
  // it is also refused when more digits follow ("05"). A lone "0" always passes.
  if (s[i] == '0' && (negative || (!allow_leading_zeros && i + 1 < s.size()))) return false;

  // Checked after every digit, so that a long string cannot wrap into range.
  const int64_t limit = negative ? -int64_t{INT32_MIN} : INT32_MAX;
  int64_t value = 0;
  for (; i < s.size(); i++) {
    int digit = DigitValue(s[i]);
    if (digit < 0 || digit >= base) return false;
    value = value * base + digit;
    // The negative limit is one larger, so "-2147483648" passes at 2147483648, while "2147483648"
    // stops here.
    if (value > limit) return false;
  }
  *result = static_cast<int>(negative ? -value : value);
  return true;
}

int ToInt(const std::string& s, int base) {
  int result = 0;
  ASSERT(ToInt(s, &result, base, true));
  return result;
}

bool ToShort(const std::string& s, short* result, int base, bool allow_leading_zeros) {
  int value;
  if (!ToInt(s, &value, base, allow_leading_zeros)) return false;
  if (value < -32768 || value > 32767) return false;
  *result = static_cast<short>(value);
  return true;
}

bool ToPointer(const std::string& s, void** result) {
  // As many digits as an address of this platform has.
  if (s.size() > 2 * sizeof(void*)) return false;
  // Digits are hex in either case, with no prefix or sign. An empty string yields a null pointer.
  uintptr_t value = 0;
  for (char c : s) {
    int digit = DigitValue(c);
    if (digit < 0 || digit >= 16) return false;
    value = value * 16 + digit;
  }
  *result = reinterpret_cast<void*>(value);
  return true;
}

void* ToPointer(const std::string& s) {
  void* result = nullptr;
  ASSERT(ToPointer(s, &result));
  return result;
}

bool ToDouble(const std::string& s, double* result) {
  if (s.empty()) return false;
  const size_t start = s[0] == '-' ? 1 : 0;
  // As in ToInt, a leading zero may only come before the point: "0.5" passes, while "05" and
  // "00.1" fail.
  if (s.size() - start >= 2 && s[start] == '0' && s[start + 1] != '.') return false;
  bool seen_point = false;
  for (size_t i = start; i < s.size(); i++) {
    // At most one point is accepted, and no exponent, inner sign or space, so "1e5" and "1.2.3"
    // fail.
    if (s[i] == '.' && !seen_point) {
      seen_point = true;
    } else if (s[i] < '0' || s[i] > '9') {
      return false;
    }
  }
  double value = atof(s.c_str());
  // A negative zero such as "-0", "-0.0" or a lone "-" is refused, in line with ToInt's refusal of
  // "-0".
  if (value == 0 && s[0] == '-') return false;
  // Digits beyond the range of a double are not a value of it.
  if (!std::isfinite(value)) return false;
  *result = value;
  return true;
}

double ToDouble(const std::string& s) {
  // Unlike the other one-argument forms this one does no check, and atof gives 0 for text it
  // cannot read.
  return atof(s.c_str());
}

bool ToFloat(const std::string& s, float* result) {
  double value;
  // A finite double beyond FLT_MAX in magnitude has no float value.
  if (!ToDouble(s, &value) || std::fabs(value) > FLT_MAX) return false;
  *result = static_cast<float>(value);
  return true;
}

bool ToChar(const std::string& s, char* result, bool allow_leading_zeros) {
  // A quoted single character such as 'x' is taken as it is. Otherwise the text is a decimal code
  // from 0 to 255, so "65" gives 'A'.
  if (s.size() == 3 && s[0] == '\'' && s[2] == '\'') {
    *result = s[1];
    return true;
  }
  int value;
  if (!ToInt(s, &value, 10, allow_leading_zeros) || value < 0 || value > 255) return false;
  *result = static_cast<char>(value);
  return true;
}

char ToChar(const std::string& s) {
  char result = 0;
  ASSERT(ToChar(s, &result, true));
  return result;
}

bool ToBool(const std::string& s, bool* result) {
  // Only the exact lowercase words match, so "True" and "1" fail.
  if (s != "true" && s != "false") return false;
  *result = s == "true";
  return true;
}

bool ToBool(const std::string& s) {
  bool result = false;
  ASSERT(ToBool(s, &result));
  return result;
}
