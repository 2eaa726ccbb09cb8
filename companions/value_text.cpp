#include "value_text.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "tool/float_scan.h"

namespace {

// Nine significant digits tell every float from its neighbours, subnormals
// included.
constexpr int max_digits = 9;

std::size_t copy_text(const char* spelling, char (&text)[value_text_size]) {
  const std::size_t length = std::strlen(spelling);
  std::memcpy(text, spelling, length + 1);
  return length;
}

}  // namespace

std::size_t value_text(float value, char (&text)[value_text_size]) {
  if (!std::isfinite(value)) {
    const bool negative = std::signbit(value);
    if (std::isnan(value)) return copy_text(negative ? "-nan" : "nan", text);
    return copy_text(negative ? "-inf" : "inf", text);
  }
  const auto bits = std::bit_cast<std::uint32_t>(value);
  std::size_t length = 0;
  for (int digits = 1; digits <= max_digits; ++digits) {
    const int written = std::snprintf(text, value_text_size, "%.*g", digits,
                                      static_cast<double>(value));
    length = static_cast<std::size_t>(written);
    // The conversion reads the text as Tessera reads a bump file.
    const scanned_float back = scan_float(text, text + length);
    if (back.converted && back.consumed == length &&
        std::bit_cast<std::uint32_t>(back.value) == bits) {
      break;
    }
  }
  return length;
}
