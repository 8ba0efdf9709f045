/*
 * Unit tests for the fendle utility functions: printf-style formatting into a std::string, number
 * and float formatting, Roman numerals, raw float bit strings, line reading, tokenizing, hex and
 * list parsing, wrap-around modulus, lerp and an epsilon comparison. Most cases are tables checked
 * in a loop, with the value streamed into the failure message so a failing row names itself. Each
 * death test matches the text a failed CHECK prints, built by failedCheck, so it proves which
 * condition stopped the process and not merely that it died.
 */
#include <gtest/gtest.h>
#include <printf.h>

#include <cstdio>
#include <cstring>
#include <sstream>

#include "fendle/util.h"

namespace {

// The message of a failed CHECK with the given condition text, as a regex.
std::string failedCheck(const std::string& condition) {
  // The prefix allows any lower-case source file under fendle/ and any line number, so the test
  // doesn't depend on where the CHECK sits.
  std::string re = "Error at fendle/[a-z_]+\\.cpp:[0-9]+ - ";
  for (char c : condition) {
    // Regex metacharacters in the condition text are escaped one by one; for example "++failures <
    // kMaxFailedTries" becomes "\+\+failures < kMaxFailedTries".
    if (strchr("\\^$.|?*+()[]{}", c)) re += '\\';
    re += c;
  }
  return re;
}

TEST(StringPrintf, MatchesSnprintfAcrossBufferGrowth) {
  EXPECT_EQ(StringPrintf("%s", ""), "");
  EXPECT_EQ(StringPrintf("%d", 7), "7");
  // The scratch buffer persists, so growing lengths cross every resize path:
  // exact growth, the one-byte miss, and reuse of a grown buffer.
  for (int n : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 100, 5000, 3, 5001, 10007}) {
    // The 'y' in the middle of the run catches output that has the right length but was copied
    // from the wrong part of the buffer.
    std::string text(n, 'x');
    text[n / 2] = 'y';
    char expected[64];
    // 64 bytes covers the longest suffix here, "<10007|3335.667>".
    snprintf(expected, sizeof(expected), "<%d|%.3f>", n, n / 3.0);
    EXPECT_EQ(StringPrintf("%s<%d|%.3f>", text.c_str(), n, n / 3.0), text + expected) << n;
  }
}

// A printf handler for the custom %W conversion that calls StringPrintf again from inside a
// StringPrintf call; it returns what fputs returns as the count it wrote.
int nestedPrint(FILE* stream, const printf_info*, const void* const*) {
  return fputs(StringPrintf("%d", 1).c_str(), stream);
}

// Tells glibc that %W takes one int argument, so the 0 passed below is consumed.
int nestedArgs(const printf_info*, size_t n, int* argtypes, int*) {
  if (n > 0) argtypes[0] = PA_INT;
  return 1;
}

TEST(StringPrintfDeathTest, NestedCallAndEncodingErrorsFail) {
  // Keeping the format in a variable keeps compile-time format checking from seeing the
  // nonstandard %W; the nested call must fail the !inthread CHECK.
  EXPECT_DEATH(
      {
        register_printf_specifier('W', nestedPrint, nestedArgs);
        const char* format = "%W";
        StringPrintf(format, 0);
      },
      failedCheck("!inthread"));
  // A wide character the C locale cannot encode: vsnprintf reports -1 forever.
  EXPECT_DEATH(StringPrintf("%ls", L"\u00e9"), failedCheck("++failures < kMaxFailedTries"));
}

// A log formatter that itself formats with StringPrintf, so it only works if the failing call has
// already let go of the shared buffer.
std::string formatThroughStringPrintf(const char*, int, const std::string& message) {
  return StringPrintf("formatted: %s", message.c_str());
}

TEST(StringPrintfDeathTest, FailedCheckReleasesTheBufferForTheFailurePath) {
  // The failure path formats its messages with StringPrintf too.
  EXPECT_DEATH(
      {
        SetLogFormatter(formatThroughStringPrintf, false);
        StringPrintf("%ls", L"\u00e9");
      },
      "formatted: " + failedCheck("++failures < kMaxFailedTries"));
}

TEST(PrettyFloatFormat, Table) {
  const std::pair<float, const char*> cases[] = {
      {3.14159f, "3.14"}, {12.5f, "12.5"},        {0.5f, "0.50"},       {123.45f, "123"},
      {1234.5f, "1,234"}, {1234567, "1,234,567"}, {999.999f, "1,000"},  {0, "0.00"},
      {-12.3f, "-12.3"},  {-123.4f, "-123"},      {-1234.5f, "-1,234"},
  };
  // The table shows three significant digits below 1000 and whole numbers with comma groups from
  // 1000 on; 999.999 rounds up to "1,000" and zero prints as "0.00".
  for (auto [x, text] : cases) EXPECT_EQ(prettyFloatFormat(x), text) << x;
}

TEST(StringFromLongdouble, WritesWhatAStreamWrites) {
  // Each value is compared with a default-formatted ostringstream, so the result follows the
  // stream's default six-significant-digit style, such as "1e+10".
  for (long double x : {1.5L, 1e10L, 0.0L, -2.25L, 123456789.0L, 1.0L / 3}) {
    std::ostringstream out;
    out << x;
    EXPECT_EQ(stringFromLongdouble(x), out.str());
  }
  EXPECT_EQ(stringFromLongdouble(1.5L), "1.5");
  EXPECT_EQ(stringFromLongdouble(1e10L), "1e+10");
}

TEST(RomanNumber, Table) {
  const std::pair<int, const char*> cases[] = {
      {0, "I"}, {2, "III"}, {3, "IV"}, {4, "V"}, {8, "IX"}, {9, "X"}, {13, "XIV"}, {38, "XXXIX"},
  };
  // The argument is zero-based: 0 gives "I" and the highest accepted argument, 38, gives "XXXIX".
  for (auto [rid, text] : cases) EXPECT_EQ(roman_number(rid), text) << rid;
  EXPECT_EQ(roman_max(), 38);
}

TEST(RomanNumberDeathTest, OutOfRange) {
  EXPECT_DEATH(roman_number(39), failedCheck("rid < 40"));
  EXPECT_DEATH(roman_number(-1), failedCheck("rid >= 0"));
}

TEST(FloatBitStrings, RoundTrip) {
  // The text is the float's bytes in memory order, two lower-case hex digits per byte.
  EXPECT_EQ(rawstrFromFloat(1.0f), "0000803f");
  EXPECT_EQ(rawstrFromFloat(-2.0f), "000000c0");
  EXPECT_EQ(floatFromString("000000c0"), -2.0f);
  // Compared with memcmp rather than ==, so -0.0 must keep its sign bit and a denormal such as
  // 1e-40 its exact bits.
  for (float x : {0.0f, -0.0f, 1e-40f, 3.14159f, -1e38f}) {
    float back = floatFromString(rawstrFromFloat(x));
    EXPECT_EQ(memcmp(&back, &x, sizeof(x)), 0) << x;
  }
}

TEST(FloatBitStringsDeathTest, RefusesNonCanonicalText) {
  // Upper-case digits parse but don't write back to the same text, so the round-trip CHECK rejects
  // them.
  EXPECT_DEATH(floatFromString("000000C0"), failedCheck("rawstrFromFloat(rv) == x"));
  EXPECT_DEATH(floatFromString("00"), failedCheck("x.size() == 8"));
  EXPECT_DEATH(floatFromString("0000zz3f"), failedCheck("sscanf(x.c_str() + i * 2, \"%2x\", &v)"));
  // %2x accepts the sign in "-1", so the range CHECK rather than the sscanf CHECK catches it.
  EXPECT_DEATH(floatFromString("00-1803f"), failedCheck("v >= 0 && v < 256"));
  EXPECT_DEATH(floatFromString(std::string("00\0\0803f", 8)), failedCheck("v >= 0 && v < 256"));
}

TEST(GetLineStripped, SkipsCommentsAndBlanksAndCountsEveryLine) {
  std::istringstream in("\n  # comment\n  key=1 # note\r\n\t\xc3\xa9t\xc3\xa9 \r\nlast");
  std::string line;
  int count = 0;
  // The first call passes the empty line and the comment line and counts them with the line it
  // returns, so count reaches 3.
  ASSERT_TRUE(getLineStripped(in, &line, &count));
  EXPECT_EQ(line, "key=1");
  EXPECT_EQ(count, 3);
  // With a null counter the line is still read and the count stays 3; the trailing \r, the tab and
  // the space are stripped and the UTF-8 bytes kept.
  ASSERT_TRUE(getLineStripped(in, &line, nullptr));
  EXPECT_EQ(line, "\xc3\xa9t\xc3\xa9");
  ASSERT_TRUE(getLineStripped(in, &line, &count));
  EXPECT_EQ(line, "last");
  // The unterminated last line is still returned, and the next call reports the end.
  EXPECT_EQ(count, 4);
  EXPECT_FALSE(getLineStripped(in, &line, &count));
}

TEST(Tokenize, Table) {
  using V = std::vector<std::string>;
  struct Case {
    std::string s, delimiters;
    V tokens, with_empty;
  };
  const Case cases[] = {
      {"a,,b,", ",", {"a", "b"}, {"a", "", "b"}},
      {",a,,b,", ",", {"a", "b"}, {"", "a", "", "b"}},
      {"a  b", " ", {"a", "b"}, {"a", "", "b"}},
      {"", ",", {}, {}},
      {",,,", ",", {}, {"", "", ""}},
      {"a/b:c", "/:", {"a", "b", "c"}, {"a", "b", "c"}},
      {"\xc3\xa9 x", " ", {"\xc3\xa9", "x"}, {"\xc3\xa9", "x"}},
      {std::string("a,b\0,c", 6), ",", {"a", std::string("b\0", 2), "c"}, {"a", "b"}},
  };
  // The table shows tokenize dropping empty tokens, while tokenize_withempty keeps empty tokens
  // between delimiters but not one after a trailing delimiter, and stops at the embedded NUL that
  // tokenize keeps.
  for (const Case& c : cases) {
    EXPECT_EQ(tokenize(c.s, c.delimiters), c.tokens) << c.s;
    EXPECT_EQ(tokenize_withempty(c.s, c.delimiters), c.with_empty) << c.s;
  }
}

TEST(Numbers, HexDigitsAndLists) {
  const std::string digits = "0123456789abcdefABCDEF";
  const int values[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                        11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
  for (size_t i = 0; i < digits.size(); i++) EXPECT_EQ(fromHex(digits[i]), values[i]) << digits[i];
  // Unparsable text becomes 0 and "4.9" is cut to 4, not rounded.
  EXPECT_EQ(sti({"12", "-3", "x", "4.9"}), (std::vector<int>{12, -3, 0, 4}));
  EXPECT_EQ(stf({"1.5", "-2", "x"}), (std::vector<float>{1.5f, -2.0f, 0.0f}));
}

TEST(NumbersDeathTest, BadHexDigit) {
  // Anything outside 0-9, a-f and A-F, including a byte above 127, fails the CHECK(0).
  for (char c : {'g', ' ', '\xe9'}) EXPECT_DEATH(fromHex(c), failedCheck("0")) << c;
}

TEST(Modurot, NeverNegativeForPositiveModulus) {
  const int cases[][3] = {
      {-1, 5, 4},
      {-5, 5, 0},
      {7, 5, 2},
      {0, 3, 0},
      {-6, 5, 4},
      {-2147483647, 2, 1},
      {-2147483647 - 1, 3, 1},
      {2147483647, 10, 7},
  };
  // The result lies in [0, b) even for INT_MIN, which is 1 mod 3 since -2147483648 = -715827883 *
  // 3 + 1.
  for (auto& c : cases) EXPECT_EQ(modurot(c[0], c[1]), c[2]) << c[0] << " mod " << c[1];
}

TEST(ModurotDeathTest, ZeroModulus) {
  EXPECT_DEATH(modurot(3, 0), failedCheck("b != 0"));
}

TEST(Lerp, EndsAndMiddle) {
  EXPECT_EQ(lerp(2, 6, 0), 2);
  EXPECT_EQ(lerp(2, 6, 1), 6);
  // 2 + (6 - 2) * 0.25 = 3.
  EXPECT_EQ(lerp(2, 6, 0.25f), 3);
  EXPECT_EQ(lerp(-1, 1, 0.5f), 0);
}

TEST(WithinEpsilon, Table) {
  struct Case {
    float a, b, e;
    bool within;
  };
  const Case cases[] = {
      {1, 1.05f, 0.1f, true}, {1.05f, 1, 0.1f, true},  {1, 2, 0.5f, false},
      {2, 1, 1, true},        {-1, 1, 10, false},      {0, 5, 100, false},
      {0, 0, 0, true},        {-2, -2.1f, 0.1f, true}, {5, 0, 100, false},
  };
  // The table shows that values of opposite sign, or zero against non-zero, are never within any
  // epsilon, while 2 and 1 are within 1 and 0 equals 0 with an epsilon of 0.
  for (const Case& c : cases)
    EXPECT_EQ(withinEpsilon(c.a, c.b, c.e), c.within) << c.a << " " << c.b;
}

TEST(WithinEpsilonDeathTest, NegativeEpsilon) {
  EXPECT_DEATH(withinEpsilon(1, 1, -1), failedCheck("e >= 0"));
}

}  // namespace
