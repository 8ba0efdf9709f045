// String and number helpers of the host framework. Misuse is reported through
// CHECK; none of these returns an error value.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "Tarn/Base.h"

// printf-style formatting of any length. Not re-entrant: a nested call (from a
// signal handler or a second thread) is a failed check.
std::string StringPrintf(const char* format, ...) TARN_PRINTF(1, 2);

// Compact display of a number: "3.14", "12.5", "0.50", "123", "1,234".
std::string prettyFloatFormat(float x);
// What a default std::ostream writes for x: "1.5", "1e+10".
std::string stringFromLongdouble(long double x);
// The Roman numeral of rid + 1, for rid from 0 to roman_max().
std::string roman_number(int rid);
int roman_max();

// Float bit strings: the four bytes of a little-endian IEEE float as eight
// lower-case hex digits in memory order ("0000803f" for 1.0f).
void checkEndian();
std::string rawstrFromFloat(float x);
float floatFromString(const std::string& x);

// Reads the next line with content: the comment from the first '#' on is cut,
// white space is trimmed at both ends, empty lines are skipped. Every physical
// line read adds 1 to *linecount when it is given. Test the stream for the end.
std::istream& getLineStripped(std::istream& in, std::string* line, int* linecount);
// Splits at any of the delimiters; runs of them count as one, no empty tokens.
std::vector<std::string> tokenize(const std::string& s, const std::string& delimiters);
// Splits at every single delimiter and keeps the empty tokens between them (but
// adds none for a final delimiter); the scan stops at the first zero byte.
std::vector<std::string> tokenize_withempty(const std::string& s, const std::string& delimiters);

// The value of one hex digit of either case; anything else is a failed check.
int fromHex(char c);
std::vector<int> sti(const std::vector<std::string>& v);
std::vector<float> stf(const std::vector<std::string>& v);

// a mod b, never negative for positive b.
int modurot(int a, int b);
float lerp(float a, float b, float t);
// Relative comparison: a and b have the same sign and differ by a ratio of at
// most 1 + e.
bool withinEpsilon(float a, float b, float e);
