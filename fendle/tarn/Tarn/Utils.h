// Strict text-to-value conversions. The checking forms return false, leaving
// *result unchanged, unless the whole string is exactly a value of the type;
// the asserting forms return the value and assert that it parsed.
#pragma once

#include <string>

// Digits of base 2 to 36 (either case above 9), an optional leading '-'; "-0"
// fails, and so does a leading zero unless allow_leading_zeros.
[[nodiscard]] bool ToInt(const std::string& s, int* result, int base, bool allow_leading_zeros);
int ToInt(const std::string& s, int base);
[[nodiscard]] bool ToShort(const std::string& s, short* result, int base, bool allow_leading_zeros);

// Up to 8 hex digits of either case; the empty string is null.
[[nodiscard]] bool ToPointer(const std::string& s, void** result);
void* ToPointer(const std::string& s);

// Digits with at most one '.', an optional leading '-', no leading zero before
// another digit; a negative zero fails.
[[nodiscard]] bool ToDouble(const std::string& s, double* result);
// atof, unchecked.
double ToDouble(const std::string& s);
[[nodiscard]] bool ToFloat(const std::string& s, float* result);

// A quoted character ("'a'") or a character code from 0 to 255.
[[nodiscard]] bool ToChar(const std::string& s, char* result, bool allow_leading_zeros);
char ToChar(const std::string& s);

// Exactly "true" or "false".
[[nodiscard]] bool ToBool(const std::string& s, bool* result);
bool ToBool(const std::string& s);
