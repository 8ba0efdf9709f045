/*
 * Table-driven tests of the string-to-value parsers in Tarn/Utils.h. Each checked form returns
 * success and writes its output only on success, so every case starts from a sentinel and expects
 * it back after a rejection. The tests pin down what is accepted: no sign but a leading minus, no
 * spaces, no exponent, and a leading zero only when the caller allows it. Negative zero is always
 * rejected. The one-argument forms return the value directly, and on bad input they stop the
 * process with a message that names the failed check.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

#include "Tarn/Base.h"
#include "Tarn/Utils.h"

namespace {

// The leading_zeros flag only gates a zero in front of another digit, so "0" passes even with the
// flag off.
TEST(ToInt, Table) {
  struct Case {
    const char* s;
    int base;
    bool leading_zeros;
    bool ok;
    int value;
  };
  // Digits above 9 are letters in either case, so "zZ" in base 36 is 35*36+35 = 1295. A digit that
  // is not below the base fails, like 2 in base 2. Bases outside 2..36 fail.
  const Case cases[] = {
      {"0", 10, false, true, 0},
      {"42", 10, false, true, 42},
      {"-5", 10, true, true, -5},
      {"-0", 10, true, false, 0},
      {"-05", 10, true, false, 0},
      {"007", 10, false, false, 0},
      {"007", 10, true, true, 7},
      {"ff", 16, true, true, 255},
      {"FF", 16, true, true, 255},
      {"FF", 10, true, false, 0},
      {"zZ", 36, true, true, 35 * 36 + 35},
      {"102", 2, true, false, 0},
      {"2147483647", 10, true, true, INT_MAX},
      {"2147483648", 10, true, false, 0},
      {"-2147483648", 10, true, true, INT_MIN},
      {"-2147483649", 10, true, false, 0},
      // Twenty digits that wrap a 64-bit accumulator back into range.
      {"18446744073709551617", 10, true, false, 0},
      {"7fffffff", 16, true, true, INT_MAX},
      {"", 10, true, false, 0},
      {"-", 10, true, false, 0},
      {"+5", 10, true, false, 0},
      {" 5", 10, true, false, 0},
      {"5 ", 10, true, false, 0},
      {"1.0", 10, true, false, 0},
      {"12", 1, true, false, 0},
      {"12", 37, true, false, 0},
  };
  for (const Case& c : cases) {
    // The sentinel 12345 shows that a failed parse leaves the output alone.
    int value = 12345;
    EXPECT_EQ(ToInt(c.s, &value, c.base, c.leading_zeros), c.ok) << c.s << " base " << c.base;
    EXPECT_EQ(value, c.ok ? c.value : 12345) << c.s;
  }
}

TEST(ToShort, RangeOfAShort) {
  short value = 9;
  EXPECT_TRUE(ToShort("-32768", &value, 10, false));
  EXPECT_EQ(value, -32768);
  EXPECT_TRUE(ToShort("7fff", &value, 16, false));
  EXPECT_EQ(value, 32767);
  EXPECT_FALSE(ToShort("32768", &value, 10, false));
  EXPECT_FALSE(ToShort("-32769", &value, 10, false));
  // The value is still 32767 from the earlier successful hex parse.
  EXPECT_FALSE(ToShort("x", &value, 10, false));
  EXPECT_EQ(value, 32767);
}

// Pointers are bare hex with at most 2*sizeof(void*) digits. An empty string is accepted and gives
// null.
TEST(ToPointer, HexDigitsUpToAnAddress) {
  void* p = &p;
  EXPECT_TRUE(ToPointer("", &p));
  EXPECT_EQ(p, nullptr);
  EXPECT_TRUE(ToPointer("DeadBeef", &p));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p), 0xdeadbeefu);
  // A real address written in lower-case hex, as markup carries it.
  int object;
  char text[32];
  // %llx prints lower-case hex with no prefix, which is the form ToPointer reads back.
  snprintf(text, sizeof(text), "%llx",
           static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&object)));
  EXPECT_TRUE(ToPointer(text, &p));
  EXPECT_EQ(p, &object);
  EXPECT_FALSE(ToPointer(std::string(2 * sizeof(void*) + 1, '1'), &p));
  EXPECT_FALSE(ToPointer("12g4", &p));
  // The failed calls above leave p at &object.
  EXPECT_FALSE(ToPointer("0x12", &p));
  EXPECT_EQ(p, &object);
}

TEST(ToDouble, Table) {
  struct Case {
    const char* s;
    bool ok;
    double value;
  };
  // "." alone parses as 0. A zero before a digit is rejected, and so is any negative zero.
  const Case cases[] = {
      {"0", true, 0},      {"0.5", true, 0.5},   {"5.", true, 5},      {".", true, 0},
      {".25", true, 0.25}, {"-1.5", true, -1.5}, {"-0.5", true, -0.5}, {"123", true, 123},
      {"05", false, 0},    {"-05", false, 0},    {"-0", false, 0},     {"-0.0", false, 0},
      {"-", false, 0},     {"", false, 0},       {"1.2.3", false, 0},  {"1e5", false, 0},
      {"+1", false, 0},    {" 1", false, 0},     {"1,5", false, 0},    {"nan", false, 0},
      {"0x1", false, 0},   {"00.5", false, 0},
  };
  for (const Case& c : cases) {
    double value = 77;
    EXPECT_EQ(ToDouble(c.s, &value), c.ok) << c.s;
    EXPECT_EQ(value, c.ok ? c.value : 77) << c.s;
  }
  double value = 77;
  // A 1 followed by 400 zeros is 1e400, which is beyond a double, so the checked form fails.
  EXPECT_FALSE(ToDouble("1" + std::string(400, '0'), &value));  // beyond a double
  EXPECT_EQ(ToDouble("1.5x"), 1.5);                             // the unchecked form is atof
}

TEST(ToFloat, NarrowsOrFails) {
  float value = 7;
  EXPECT_TRUE(ToFloat("0.25", &value));
  EXPECT_EQ(value, 0.25f);
  // 1e39 is above the largest float, about 3.4e38.
  EXPECT_FALSE(ToFloat("1" + std::string(39, '0'), &value));  // beyond a float
  EXPECT_FALSE(ToFloat("-0", &value));
  EXPECT_EQ(value, 0.25f);
}

TEST(ToCharAndToBool, Table) {
  // A char is either one quoted character, with no escapes, or a decimal code from 0 to 255. "065"
  // is accepted only because leading zeros are allowed here.
  const std::pair<const char*, int> chars[] = {
      {"'a'", 'a'}, {"'''", '\''}, {"'\\'", '\\'}, {"'\n'", '\n'}, {"'\t'", '\t'},
      {"65", 'A'},  {"0", 0},      {"255", 255},   {"065", 'A'},
  };
  for (auto [s, code] : chars) {
    char c = 0;
    EXPECT_TRUE(ToChar(s, &c, true)) << s;
    EXPECT_EQ(static_cast<unsigned char>(c), code) << s;
  }
  char c = 'z';
  for (const char* s : {"256", "-1", "'ab'", "''", "a", "", "065x"})
    EXPECT_FALSE(ToChar(s, &c, true)) << s;
  EXPECT_FALSE(ToChar("065", &c, false));
  EXPECT_EQ(c, 'z');

  bool b = false;
  EXPECT_TRUE(ToBool("true", &b));
  EXPECT_TRUE(b);
  EXPECT_TRUE(ToBool("false", &b));
  EXPECT_FALSE(b);
  for (const char* s : {"True", "1", "", "true ", "yes"}) EXPECT_FALSE(ToBool(s, &b)) << s;
}

// Sends fatal messages to standard error, where EXPECT_DEATH matches them.
void fatalToStderr(const std::string& message) {
  fputs(message.c_str(), stderr);
}

TEST(ConversionsDeathTest, AssertingForms) {
  EXPECT_EQ(ToInt("-12", 10), -12);
  // Base 8: "012" is 1*8+2 = 10.
  EXPECT_EQ(ToInt("012", 8), 10);
  EXPECT_EQ(ToPointer("10"), reinterpret_cast<void*>(16));
  EXPECT_EQ(ToChar("'x'"), 'x');
  EXPECT_TRUE(ToBool("true"));
  const std::pair<void (*)(), const char*> cases[] = {
      {[] { ToInt("x", 10); }, "ToInt\\(s, &result, base, true\\)"},
      {[] { ToPointer(std::string(2 * sizeof(void*) + 1, '1')); }, "ToPointer\\(s, &result\\)"},
      {[] { ToChar("256"); }, "ToChar\\(s, &result, true\\)"},
      {[] { ToBool("yes"); }, "ToBool\\(s, &result\\)"},
  };
  for (auto [call, condition] : cases) {
    // The regex escapes the parentheses of the quoted condition. Each call must die naming the
    // checked form it wraps.
    EXPECT_DEATH(
        {
          SetFatalErrorHandler(fatalToStderr, false);
          call();
        },
        std::string("Assertion failed on line #[0-9]+ of file fendle/tarn/src/Utils.cpp:\n\n") +
            condition + "\\.");
  }
}

}  // namespace
