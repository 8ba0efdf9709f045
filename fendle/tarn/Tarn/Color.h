// A colour as four floats in 0 to 1.
#pragma once

struct Color {
  float r, g, b, a;

  constexpr Color() : r(1), g(1), b(1), a(1) {}
  constexpr Color(float red, float green, float blue, float alpha = 1)
      : r(red), g(green), b(blue), a(alpha) {}
};
