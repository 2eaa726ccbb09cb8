// The bump file's conversion: what sscanf(text, " %f%n") gives with the C
// library Tessera was first built on (glibc), decided here on every C
// library: which characters a number takes, whether it converts, and its
// float, bit for bit.
//
// White space is skipped first. Then a number is an optional sign followed
// by one of:
// - a decimal numeral: digits with at most one point among them, at least
//   one digit (".5" and "5." convert, "." does not), then perhaps an
//   exponent: 'e' or 'E', at most one sign, and digits. The marker and its
//   sign are taken even with no digit after them, and the exponent is then
//   0: "1e", "1e+" and "1e 5" give 1 and leave what follows the marker and
//   its sign;
// - a hexadecimal one: "0x" or "0X", then hexadecimal digits with at most
//   one point among them, then perhaps a binary exponent, 'p' or 'P', at
//   most one sign and decimal digits, taken as the decimal exponent is but
//   only after at least one digit. "0x" followed by neither a digit nor a
//   point is no number ("0x", "0xg", "0x 1" fail); "0x." is 0;
// - "inf" or "infinity" in any case; a text that goes on past "inf" with
//   an 'i' must be "infinity", else it is no number ("infinit" fails);
// - "nan" in any case, the quiet NaN 0x7fc00000 with the sign given; a
//   parenthesised payload after it is not taken ("nan(1)" gives a NaN and
//   leaves "(1)").
// Anything else is no number: a sign alone or before anything but the
// above, a lone point, any other character. The float is the one nearest
// the number, ties to the even one; beyond the largest float from the
// half-way point to 2^128 on it is infinity, and below half the smallest
// subnormal zero, each with the number's sign.
//
// Short decimals, as data is mostly written, go by fast rules over a double
// whose error is bounded, and the rest by integer arithmetic
// (float_exact.h); no result depends on the floating-point environment
// (flush-to-zero, denormals-are-zero). Nothing is allocated, and the text
// is only read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessera {

// The conversion's white space, which " %f" skips: the six characters of
// the C locale (the tool never changes the locale), the space and '\t'
// '\n' '\v' '\f' '\r', which are 9 to 13.
constexpr bool is_conversion_space(char c) {
  return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
}

// What can follow a number's sign, or begin a number without one: a
// digit, a point, or the i or n of inf or nan, in either case.
constexpr bool can_follow_sign(char c) {
  return static_cast<unsigned char>(c - '0') <= 9 || c == '.' || c == 'i' ||
         c == 'I' || c == 'n' || c == 'N';
}

// What can begin a number: after white space, a conversion fails at once
// at any other character.
constexpr bool can_begin_number(char c) {
  return c == '+' || c == '-' || can_follow_sign(c);
}

// The result of one " %f%n" conversion.
struct scanned_float {
  bool converted;        // false where sscanf returns 0 or EOF
  float value;           // 0 unless converted
  std::size_t consumed;  // what %n stores: white space included
};

// Gives what glibc's sscanf(text, " %f%n", ...) gives. end is the end of the
// text and must hold a zero (*end == 0); a zero byte before it ends the text
// there, as it ends sscanf's.
scanned_float scan_float(const char* text, const char* end);

// What converting numbers one after another came to.
struct scanned_run {
  std::size_t stored;  // values stored, at most room
  bool overflowed;     // one more number converted after room were stored
  const char* stop;    // where the conversion that failed began, after its
                       // white space; end once only white space is left
};

// Converts numbers one after another from text, each where the last one
// ended, until a conversion fails, storing each in values as 4 bytes,
// little-endian, up to room of them; a number converted beyond that ends
// the scan with overflowed set. text[0, end) is a run of pieces read with
// fgets, laid end to end, each ending with its newline but perhaps the
// last, and *end == 0: the values are those of glibc's sscanf(" %f%n") on each
// piece in turn, as long as no conversion fails. A newline is white space
// to the conversion, so skipping it and the white space after it finds the
// number that a fresh conversion at the start of the next piece finds.
scanned_run scan_floats(const char* text, const char* end, std::uint8_t* values,
                        std::size_t room);

// The same, and where each value stored began, after its white space:
// starts[n] for values[4n] (room entries).
scanned_run scan_floats(const char* text, const char* end, std::uint8_t* values,
                        std::size_t room, const char** starts);

}  // namespace tessera
