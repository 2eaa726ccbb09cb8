// The C++ standard library as the oracle of a value's text: std::to_chars
// gives the shortest text that reads back to a float (the nearest such
// where several are as short), plain or with an exponent, whichever is
// shorter. The companions print the same, but for the plain form kept from
// 0.0001 up to below 1,000,000 (companions/value_text.h). Test code only:
// to_chars for floats lives in the C++ runtime, which the programs do not
// load.
#pragma once

#include <charconv>
#include <cmath>
#include <string>

namespace tessera {

inline std::string standard_value_text(float value) {
  char text[64];  // the plain form of the largest float is 40 characters
  const float magnitude = std::fabs(value);
  const std::to_chars_result written =
      magnitude >= 1e-4f && magnitude < 1e6f
          ? std::to_chars(text, text + sizeof text, value,
                          std::chars_format::fixed)
          : std::to_chars(text, text + sizeof text, value);
  return std::string(text, written.ptr);
}

}  // namespace tessera
