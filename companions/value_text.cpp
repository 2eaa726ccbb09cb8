#include "value_text.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "tool/text/float_scan.h"

namespace tessera {

namespace {

// Nine significant digits tell every float from its neighbours, subnormals
// included.
constexpr int max_digits = 9;

// The decimal exponents of the plain form whatever its length: 0.0001 to
// 999999. Below, 0.00001 would make the reader count zeros where 1e-05
// says it, as printf's %g and most languages print it; above, 1e+06 is
// %g's form too.
constexpr int plain_lowest_exponent = -4;
constexpr int plain_highest_exponent = 5;

// Room for printf's nine digits of any float ("1.17549435e-38") and for
// either form of a text before one is chosen: the exponent form has at
// most 15 characters, and the plain form is written only where it is
// short (plain_length_at_least).
constexpr std::size_t form_size = 24;

// d[0].d[1]d[2]... times 10 to the exponent.
struct decimal {
  char digits[max_digits];
  int count;
  int exponent;
};

// The decimal of count significant digits nearest to magnitude, as printf
// rounds it.
decimal printed_decimal(float magnitude, int count) {
  char printed[form_size];  // "d.dddddddde+dd", which always fits
  static_cast<void>(std::snprintf(printed, sizeof printed, "%.*e", count - 1,
                                  static_cast<double>(magnitude)));
  decimal d{};
  const char* p = printed;
  for (; *p != 'e'; ++p) {
    if (*p != '.') d.digits[d.count++] = *p;
  }
  const bool negative = p[1] == '-';
  int exponent = 0;
  for (p += 2; *p != 0; ++p) exponent = exponent * 10 + (*p - '0');
  d.exponent = negative ? -exponent : exponent;
  return d;
}

// The next decimal of as many digits above d: 1.29 gives 1.30, 9.99 gives
// 1.00 with the exponent one higher.
decimal next_decimal_up(decimal d) {
  int n = d.count - 1;
  while (n >= 0 && d.digits[n] == '9') d.digits[n--] = '0';
  if (n >= 0) {
    ++d.digits[n];
  } else {
    d.digits[0] = '1';
    ++d.exponent;
  }
  return d;
}

// The decimal of count significant digits nearest to magnitude, from the
// nearest of nine (nine, which printed_decimal gave): the digits dropped
// say which way to round, but where they are exactly a half, 5 and zeros,
// the nine were rounded themselves, and printf is asked again.
decimal nearest_decimal(const decimal& nine, float magnitude, int count) {
  if (count >= max_digits) return nine;
  decimal d = nine;
  d.count = count;
  const char first_dropped = nine.digits[count];
  bool rest_zero = true;
  for (int n = count + 1; n < max_digits; ++n) {
    rest_zero = rest_zero && nine.digits[n] == '0';
  }
  if (first_dropped < '5') return d;
  if (first_dropped > '5' || !rest_zero) return next_decimal_up(d);
  return printed_decimal(magnitude, count);
}

// 1.5e+23, -2e-05: the digits of d as printf's %e writes them, with at
// least two digits of exponent.
std::size_t exponent_form(const decimal& d, bool negative,
                          char (&text)[form_size]) {
  char* out = text;
  if (negative) *out++ = '-';
  *out++ = d.digits[0];
  if (d.count > 1) *out++ = '.';
  for (int n = 1; n < d.count; ++n) *out++ = d.digits[n];
  *out++ = 'e';
  *out++ = d.exponent < 0 ? '-' : '+';
  const int exponent = d.exponent < 0 ? -d.exponent : d.exponent;
  if (exponent >= 100) *out++ = static_cast<char>('0' + exponent / 100);
  *out++ = static_cast<char>('0' + exponent / 10 % 10);
  *out++ = static_cast<char>('0' + exponent % 10);
  *out = 0;
  return static_cast<std::size_t>(out - text);
}

// 300, 4294967296, 12.5, 0.001: the digits of d without an exponent. An
// integer is written with its exact digits: as many as d's with zeros
// after them, and nearer the value (16777216, not 16777220).
std::size_t plain_form(const decimal& d, float magnitude, bool negative,
                       char (&text)[form_size]) {
  char* out = text;
  if (negative) *out++ = '-';
  if (d.exponent >= d.count - 1) {
    out += std::snprintf(out, form_size - 1, "%.0f",
                         static_cast<double>(magnitude));
    return static_cast<std::size_t>(out - text);
  }
  if (d.exponent < 0) {
    *out++ = '0';
    *out++ = '.';
    for (int n = d.exponent + 1; n < 0; ++n) *out++ = '0';
  }
  for (int n = 0; n < d.count; ++n) {
    if (n == d.exponent + 1 && n != 0) *out++ = '.';
    *out++ = d.digits[n];
  }
  *out = 0;
  return static_cast<std::size_t>(out - text);
}

// The plain form's length, or one less: an integer just below a power of
// ten may have one digit fewer than its decimal's exponent gives, so the
// exponent alone is the least it can have.
std::size_t plain_length_at_least(const decimal& d, bool negative) {
  const std::size_t sign = negative ? 1 : 0;
  const auto digits = static_cast<std::size_t>(d.count);
  if (d.exponent >= d.count - 1) {
    return static_cast<std::size_t>(d.exponent) + sign;
  }
  if (d.exponent >= 0) return digits + 1 + sign;
  return digits + 1 + static_cast<std::size_t>(-d.exponent) + sign;
}

// The form people write d in: plain within the exponents above, and
// elsewhere where it is no longer than the exponent form.
std::size_t chosen_form(const decimal& d, float magnitude, bool negative,
                        char (&text)[form_size]) {
  const std::size_t length = exponent_form(d, negative, text);
  const bool plain_range = d.exponent >= plain_lowest_exponent &&
                           d.exponent <= plain_highest_exponent;
  if (!plain_range && plain_length_at_least(d, negative) > length) {
    return length;
  }
  char plain[form_size];
  const std::size_t plain_length = plain_form(d, magnitude, negative, plain);
  if (!plain_range && length < plain_length) return length;
  std::memcpy(text, plain, plain_length + 1);
  return plain_length;
}

// Whether the bump file's conversion reads the whole of text back to bits.
bool reads_back(char (&text)[form_size], std::size_t length,
                std::uint32_t bits) {
  const scanned_float back = scan_float(text, text + length);
  return back.converted && back.consumed == length &&
         std::bit_cast<std::uint32_t>(back.value) == bits;
}

// The text of value with count significant digits, where one reads back.
// The nearest decimal of count digits does wherever any does, but for a
// power of two: the float below it is nearer than the one above, so the
// values that read back reach half as far below it as above, and the
// nearest decimal may fall short below where the next one up reads back.
bool text_of_digits(float value, const decimal& nine, int count,
                    char (&text)[form_size], std::size_t& length) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = std::signbit(value);
  const float magnitude = std::fabs(value);
  constexpr std::uint32_t fraction_bits = 0x007FFFFF;
  decimal d = nearest_decimal(nine, magnitude, count);
  length = chosen_form(d, magnitude, negative, text);
  if (reads_back(text, length, bits)) return true;
  if ((bits & fraction_bits) != 0) return false;
  d = next_decimal_up(d);
  length = chosen_form(d, magnitude, negative, text);
  return reads_back(text, length, bits);
}

std::size_t copy_text(const char* from, char (&text)[value_text_size]) {
  const std::size_t length = std::strlen(from);
  std::memcpy(text, from, length + 1);
  return length;
}

}  // namespace

std::size_t value_text(float value, char (&text)[value_text_size]) {
  if (!std::isfinite(value)) {
    const bool negative = std::signbit(value);
    if (std::isnan(value)) return copy_text(negative ? "-nan" : "nan", text);
    return copy_text(negative ? "-inf" : "inf", text);
  }
  // If count digits read back, so do more: search for the fewest, keeping
  // the text of the fewest found so far. Nine always do.
  const decimal nine = printed_decimal(std::fabs(value), max_digits);
  char fewest[form_size];
  std::size_t length = 0;
  bool found = false;
  int low = 1;
  int high = max_digits;
  while (low < high) {
    const int count = (low + high) / 2;
    char tried[form_size];
    if (text_of_digits(value, nine, count, tried, length)) {
      std::memcpy(fewest, tried, length + 1);
      found = true;
      high = count;
    } else {
      low = count + 1;
    }
  }
  if (!found) {
    static_cast<void>(text_of_digits(value, nine, max_digits, fewest, length));
  }
  return copy_text(fewest, text);
}

}  // namespace tessera
