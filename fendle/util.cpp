#include "fendle/util.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <sstream>

#include "fendle/debug.h"

namespace {

bool inthread = false;
// vsnprintf reporting -1 this many times in a row is an error in the format
// (glibc reports -1 only for text it cannot encode), not a short buffer.
constexpr int kMaxFailedTries = 16;

// The failure path formats its own messages, so a check that fails inside
// StringPrintf releases the buffer before it reports.
#define STRINGPRINTF_CHECK(condition)                               \
  do {                                                              \
    if (!(condition)) {                                             \
      inthread = false;                                             \
      LOG("Error at %s:%d - %s\n", __FILE__, __LINE__, #condition); \
      HandleFailure(__FILE__, __LINE__);                            \
    }                                                               \
  } while (0)

// Never destroyed: exit-time code and the failure path may still format.
std::vector<char>& scratchBuffer() {
  static std::vector<char>* buf = new std::vector<char>(2, 0);
  return *buf;
}

}  // namespace

std::string StringPrintf(const char* format, ...) {
  STRINGPRINTF_CHECK(!inthread);
  inthread = true;
  std::vector<char>& buf = scratchBuffer();
  int done = 0;
  int failures = 0;
  bool noresize = false;
  do {
    if (done != 0 && !noresize) buf.resize(buf.size() * 2);
    va_list args;
    va_start(args, format);
    done = vsnprintf(buf.data(), buf.size() - 1, format, args);
    va_end(args);
    if (done < 0) {
      STRINGPRINTF_CHECK(++failures < kMaxFailedTries);
      done = -1;
    }
    if (done >= static_cast<int>(buf.size())) {
      STRINGPRINTF_CHECK(noresize == false);
      STRINGPRINTF_CHECK(buf[buf.size() - 2] == 0);
      buf.resize(done + 2);
      noresize = true;
      done = -1;
    }
  } while (done == static_cast<int>(buf.size()) - 1 || done == -1);
  STRINGPRINTF_CHECK(done < (int)buf.size());
  std::string result(buf.data(), done);
  STRINGPRINTF_CHECK(inthread);
  inthread = false;
  return result;
}

std::string prettyFloatFormat(float x) {
  std::string s = StringPrintf("%.2f", x);
  // The sign stays out of the digit count and the grouping.
  std::string sign;
  if (!s.empty() && s[0] == '-') {
    sign = "-";
    s.erase(0, 1);
  }
  while (s.size() > 4 && s.back() != '.') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s.find('.') == std::string::npos) {
    for (int n = static_cast<int>(s.size()); n > 3; n -= 3) s.insert(n - 3, ",");
  }
  return sign + s;
}

std::string stringFromLongdouble(long double x) {
  std::ostringstream out;
  out << x;
  return out.str();
}

std::string roman_number(int rid) {
  CHECK(rid >= 0);
  rid++;
  CHECK(rid < 40);
  std::string out;
  for (; rid > 9; rid -= 10) out += "X";
  if (rid == 9) {
    out += "IX";
    rid = 0;
  } else if (rid > 4) {
    out += "V";
    rid -= 5;
  } else if (rid == 4) {
    out += "IV";
    rid = 0;
  }
  out.append(rid, 'I');
  return out;
}

int roman_max() {
  return 38;
}

void checkEndian() {
  float j = 12.0f;
  CHECK(reinterpret_cast<unsigned char*>(&j)[3] == 65);
}

std::string rawstrFromFloat(float x) {
  checkEndian();
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&x);
  std::string beef;
  for (int i = 0; i < 4; i++) beef += StringPrintf("%02x", bytes[i]);
  CHECK(beef.size() == 8);
  return beef;
}

float floatFromString(const std::string& x) {
  CHECK(x.size() == 8);
  float rv;
  unsigned char* bytes = reinterpret_cast<unsigned char*>(&rv);
  for (int i = 0; i < 4; i++) {
    // Out of range unless sscanf stores a value, so nothing is read uninitialised.
    unsigned int v = 256;
    CHECK(sscanf(x.c_str() + i * 2, "%2x", &v));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wtype-limits"
    CHECK(v >= 0 && v < 256);
#pragma GCC diagnostic pop
    bytes[i] = static_cast<unsigned char>(v);
  }
  CHECK(rawstrFromFloat(rv) == x);
  return rv;
}

int modurot(int a, int b) {
  CHECK(b != 0);
  // In 64 bits, so that the shift of a large negative a cannot overflow.
  long long wide = a;
  if (wide < 0) wide += b * (-wide / b + 1);
  return static_cast<int>(wide % b);
}

float lerp(float a, float b, float t) {
  return static_cast<float>(static_cast<double>(a) * (1 - t) + t * b);
}

bool withinEpsilon(float a, float b, float e) {
  CHECK(e >= 0);
  if (a == b) return true;
  float r = a / b;
  if (r < 0) return false;
  if (std::fabs(r) < 1) r = 1 / r;
  return r - 1 <= e;
}
