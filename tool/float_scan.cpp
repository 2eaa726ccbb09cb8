#include "float_scan.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>

#include "crypto/bytes.h"
#include "storage.h"

// The fast form's rounding argument needs IEEE 754 arithmetic as the
// processor does it: -ffast-math may reorder it, and its start-up code
// flushes subnormal results to zero, which would seal other values.
#if defined(__FAST_MATH__)
#error \
    "Tessera's bump file conversion needs IEEE 754 arithmetic; build without -ffast-math"
#endif

namespace {

constexpr bool is_digit(char c) {
  return static_cast<unsigned char>(c - '0') <= 9;
}

constexpr unsigned digit_value(char c) {
  return static_cast<unsigned char>(c - '0');
}

// What one conversion gives: the end of the number, or null where the
// conversion fails, and the float's bits.
struct conversion {
  char* after;
  std::uint32_t bits;
};

constexpr conversion failed{nullptr, 0};

// ---- The C library ----

// sscanf(text, " %f%n") itself, at text where its white space ends: the
// contract, for every text the fast form does not take. sscanf measures its
// whole text before it converts anything, so the newline that ends text's
// piece is made a zero for the call: no number goes on past a newline, and
// the rest of a long run is not measured at every call.
[[gnu::noinline]] conversion by_c_library(char* text, char* end) {
  auto* newline = static_cast<char*>(
      std::memchr(text, '\n', static_cast<std::size_t>(end - text)));
  if (newline != nullptr) *newline = 0;
  float value = 0;
  int consumed = 0;
  const int converted = std::sscanf(text, " %f%n", &value, &consumed);
  if (newline != nullptr) *newline = '\n';
  if (converted != 1) return failed;
  return {text + consumed, std::bit_cast<std::uint32_t>(value)};
}

// ---- The fast form ----
//
// A decimal number of at most 19 digits is an integer m, which fits 64
// bits, times a power of ten 10^k. The fast form converts it through a
// double where the double's error cannot change the float, by one of two
// rules, and hands the number to the C library where it cannot be sure.
//
// Exact: where m and 10^k are both exact in a double (m <= 2^53, |k| <=
// 22), m * 10^k or m / 10^-k rounds once, to nearest, so rounding that
// double to a float gives what rounding the exact value gives, unless the
// double is itself a float half-way point. This is Clinger's fast path
// ("How to Read Floating Point Numbers Accurately", PLDI 1990), and it
// takes the short decimals data is mostly written in.
//
// Bounded: any other m below 2^63 and 10^k within the float range's reach
// is one multiplication by a double power of ten, whose error is bounded;
// where every value within that bound rounds to the same float, so does the
// exact one.
static_assert(std::numeric_limits<double>::is_iec559 &&
                  std::numeric_limits<float>::is_iec559,
              "the rounding argument needs IEEE 754 binary formats");

// 10^0 to 10^22: every one is exact in a double, since 5^22 < 2^53.
constexpr double exact_powers_of_ten[] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::ptrdiff_t max_exact_power = 22;
constexpr std::uint64_t max_exact_mantissa = std::uint64_t{1} << 53;
// 15 digits are always exact (10^15 < 2^53); 19 always fit 64 bits.
constexpr std::ptrdiff_t max_exact_digits = 15;
constexpr std::ptrdiff_t max_digits = 19;
// An exponent is read up to this size; any larger one is far outside the
// fast form's reach, so its exact value does not matter there.
constexpr int exponent_cap = 100000;

// The exact rule's result, m * 10^k or m / 10^-k, lies between 1e-22 and
// 2^53 * 1e22 < 2^127, inside the normal floats. Every float half-way point
// there is a double, and a value on one side of it never rounds to the
// other; the half-way points are the doubles whose 29 bits below float
// precision are 1 followed by zeros, and those go to the C library. (Where
// the processor holds the result with more bits first, as the x87 does, the
// same holds of each rounding in turn.)
constexpr std::uint64_t below_float_precision = (std::uint64_t{1} << 29) - 1;
constexpr std::uint64_t half_way = std::uint64_t{1} << 28;

// 10^-64 to 10^38: at 19 digits, half the smallest subnormal float, below
// which everything rounds to zero, is 7006492321624085354 * 10^-64; above
// 10^38 even one digit is beyond the largest float.
constexpr std::ptrdiff_t min_power = -64;
constexpr std::ptrdiff_t max_power = 38;
constexpr double powers_of_ten_double[] = {
    1e-64, 1e-63, 1e-62, 1e-61, 1e-60, 1e-59, 1e-58, 1e-57, 1e-56, 1e-55, 1e-54,
    1e-53, 1e-52, 1e-51, 1e-50, 1e-49, 1e-48, 1e-47, 1e-46, 1e-45, 1e-44, 1e-43,
    1e-42, 1e-41, 1e-40, 1e-39, 1e-38, 1e-37, 1e-36, 1e-35, 1e-34, 1e-33, 1e-32,
    1e-31, 1e-30, 1e-29, 1e-28, 1e-27, 1e-26, 1e-25, 1e-24, 1e-23, 1e-22, 1e-21,
    1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10,
    1e-9,  1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,
    1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,
    1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22,  1e23,
    1e24,  1e25,  1e26,  1e27,  1e28,  1e29,  1e30,  1e31,  1e32,  1e33,  1e34,
    1e35,  1e36,  1e37,  1e38};
static_assert(std::size(powers_of_ten_double) == max_power - min_power + 1);

// How far the bounded rule's double d = m * 10^k may lie from the exact
// value. Three roundings make it: m to a double (exact up to 2^53, else the
// nearest double or, as C++ allows, the next one), the literal 10^k (the
// nearest double, or the next one), the product (the nearest; on the x87 a
// 64-bit product rounded again to 53 bits). Together they stay below
// 2.6 * 2^-52 of the value, less than 6 units in the last place of d.
// Stepping 16 in d's bit pattern moves it at least 8 units (down across a
// power of two the units halve), so the exact value lies between
// d - margin and d + margin; where both round to the same float, so does
// the exact value, since rounding never reverses the order of two values.
// A half-way point falls between them for about one number in 16 million.
constexpr std::uint64_t margin = 16;
// d + margin must stay within the float range: converting a larger double
// to a float is not defined in C++.
constexpr std::uint64_t largest_float_as_double =
    std::bit_cast<std::uint64_t>(double{std::numeric_limits<float>::max()});

constexpr std::uint32_t sign_bit = std::uint32_t{1} << 31;

// Adds the digits at q to mantissa, one by one, and moves q past them.
[[gnu::always_inline]] inline void add_digits(char*& q,
                                              std::uint64_t& mantissa) {
  while (is_digit(*q)) mantissa = 10 * mantissa + digit_value(*q++);
}

// ---- Eight digits a word ----
//
// The test for eight digits and their value from three multiplies are the
// SWAR technique of simdjson and fast_float (D. Lemire, "Number Parsing at
// a Gigabyte per Second", Software: Practice and Experience 51(8), 2021).
// A 64-bit word holds eight characters in text order, the first as its
// lowest byte, whatever the host's byte order (load64_le). In w ^ 0x3030...
// a digit's byte is its value, 0 to 9, and adding 0x76 sets the high bit of
// a byte from 10 up, as does the byte's own high bit; so the lowest byte
// whose high bit not_digits sets is the first that is not a digit. (A byte
// from 0x8a up carries into the next, but only into bytes after a non-digit,
// which no caller looks at; below the first non-digit nothing carries.)
constexpr std::uint64_t zero_digits = 0x3030303030303030;

constexpr std::uint64_t not_digits(std::uint64_t d) {
  return ((d + 0x7676767676767676) | d) & 0x8080808080808080;
}

// The value of the digit bytes of v, the lowest byte the most significant
// digit: pairs, then fours, then all eight combined by multiplies.
constexpr std::uint64_t value_of_digits(std::uint64_t v) {
  v = v * 10 + (v >> 8);
  return ((v & 0x000000ff000000ff) * (100 + (std::uint64_t{1000000} << 32)) +
          ((v >> 16) & 0x000000ff000000ff) *
              (1 + (std::uint64_t{10000} << 32))) >>
         32;
}

constexpr std::uint64_t powers_of_ten[] = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// Adds the digits at q to mantissa, up to eight of them from one word and
// any after those one by one, and moves q past them. At least eight
// characters from q on are the text's.
[[gnu::always_inline]] inline void add_digits_by_word(char*& q,
                                                      std::uint64_t& mantissa) {
  const std::uint64_t d =
      load64_le(reinterpret_cast<const std::uint8_t*>(q)) ^ zero_digits;
  const std::uint64_t ends = not_digits(d);
  if (ends == 0) [[unlikely]] {  // eight digits, and maybe more
    mantissa = mantissa * powers_of_ten[8] + value_of_digits(d);
    q += 8;
    add_digits(q, mantissa);
    return;
  }
  // The digits as the top bytes of the word, zeros below them.
  const int digit_bits = std::countr_zero(ends) & ~7;
  if (digit_bits == 0) return;
  mantissa = mantissa * powers_of_ten[digit_bits / 8] +
             value_of_digits(d << (64 - digit_bits));
  q += digit_bits / 8;
}

// add_digits where fewer than eight characters of the text are left: the
// end of the digits and the mantissa with them. Out of line, so that the
// compiler does not read the first of them before it knows which way the
// digits are read (clang then keeps that byte, and assembles the word from
// eight loads of a byte each); values in and out, so that nothing of the
// caller's is kept in memory for it.
struct digits_added {
  char* end;
  std::uint64_t mantissa;
};
[[gnu::noinline]] digits_added add_digits_near_end(char* q,
                                                   std::uint64_t mantissa) {
  add_digits(q, mantissa);
  return {q, mantissa};
}

// The digits of a decimal number, both sides of its point, as one integer.
struct numeral {
  std::uint64_t mantissa;      // wraps beyond 19 digits, then unused
  std::ptrdiff_t digits;       // how many, both sides of the point
  std::ptrdiff_t after_point;  // how many of them follow the point
};

// The numeral at q, and q moved past it; none (0 digits) where q holds no
// digit or the 0x of a hexadecimal form. The digits after a point are read
// a word at a time where eight characters of the text follow it: there are
// most of a number's digits, where the ones before it are often few.
[[gnu::always_inline]] inline numeral read_numeral(char*& q, const char* end) {
  const char* const start = q;
  std::uint64_t mantissa = 0;
  add_digits(q, mantissa);
  std::ptrdiff_t digits = q - start;
  std::ptrdiff_t after_point = 0;
  if (*q == '.') {
    const char* const fraction = ++q;
    if (end - q >= 8) {
      add_digits_by_word(q, mantissa);
    } else {
      const digits_added added = add_digits_near_end(q, mantissa);
      q = added.end;
      mantissa = added.mantissa;
    }
    after_point = q - fraction;
    digits += after_point;
  } else if (digits == 1 && mantissa == 0 && (*q == 'x' || *q == 'X'))
      [[unlikely]] {
    digits = 0;  // the 0x of a hexadecimal form: no decimal numeral
  }
  return {mantissa, digits, after_point};
}

// The exponent after the 'e' or 'E' at marker: its value, up to the cap,
// and where it ends. A marker with no digits after it is still part of the
// number, with at most one sign: "1e" and "1e+" are 1, as 1e0.
struct exponent_part {
  char* after;
  std::ptrdiff_t value;
};
exponent_part read_exponent(char* marker) {
  char* after = marker + 1;
  const bool negative = *after == '-';
  if (negative || *after == '+') ++after;
  std::ptrdiff_t exponent = 0;
  for (; is_digit(*after); ++after) {
    if (exponent < exponent_cap) {
      exponent =
          10 * exponent + static_cast<std::ptrdiff_t>(digit_value(*after));
    }
  }
  return {after, negative ? -exponent : exponent};
}

// The exact rule: the float nearest exact, which is mantissa * 10^scale
// or mantissa / 10^-scale rounded once (mantissa <= 2^53, |scale| <= 22),
// or false at a half-way point.
[[gnu::always_inline]] inline bool exact_to_float(double exact,
                                                  std::uint32_t& bits) {
  if ((std::bit_cast<std::uint64_t>(exact) & below_float_precision) == half_way)
      [[unlikely]] {
    return false;
  }
  bits = std::bit_cast<std::uint32_t>(static_cast<float>(exact));
  return true;
}

double as_double(std::uint64_t mantissa) {
  return static_cast<double>(static_cast<std::int64_t>(mantissa));
}

// The bounded rule: the float nearest mantissa * 10^scale, for 0 <
// mantissa < 2^63 and scale within the table, or false where a value
// within the margin rounds otherwise or beyond the largest float.
bool bounded_to_float(std::uint64_t mantissa, std::ptrdiff_t scale,
                      std::uint32_t& bits) {
  const double near =
      as_double(mantissa) * powers_of_ten_double[scale - min_power];
  const std::uint64_t at = std::bit_cast<std::uint64_t>(near);
  if (at >= largest_float_as_double - margin) return false;
  const float low = static_cast<float>(std::bit_cast<double>(at - margin));
  const float high = static_cast<float>(std::bit_cast<double>(at + margin));
  bits = std::bit_cast<std::uint32_t>(low);
  return bits == std::bit_cast<std::uint32_t>(high);
}

// A decimal number of at most 19 digits, its mantissa below 2^63, that the
// common case below does not take: its exponent, if any, is read from q.
// By the exact rule where it applies, else by the bounded one; the C
// library where neither is sure.
conversion convert_scaled(char* p, char* q, const numeral& n,
                          std::uint32_t sign, char* end) {
  std::ptrdiff_t scale = -n.after_point;
  if (*q == 'e' || *q == 'E') {
    const exponent_part exponent = read_exponent(q);
    q = exponent.after;
    scale += exponent.value;
  }
  // Zero is zero at any scale, with its sign.
  if (n.mantissa == 0) return {q, sign};
  std::uint32_t bits = 0;
  bool sure = false;
  if (n.mantissa <= max_exact_mantissa && scale >= -max_exact_power &&
      scale <= max_exact_power) {
    const double m = as_double(n.mantissa);
    sure = exact_to_float(scale < 0 ? m / exact_powers_of_ten[-scale]
                                    : m * exact_powers_of_ten[scale],
                          bits);
  } else if (scale >= min_power && scale <= max_power) {
    sure = bounded_to_float(n.mantissa, scale, bits);
  }
  if (!sure) return by_c_library(p, end);
  return {q, bits | sign};
}

// One conversion at p, where the white space ends, as the C library gives
// it. The common case, a decimal of at most 15 digits without an exponent,
// goes by the exact rule here; other decimals of at most 19 digits go to
// convert_scaled, and every other text to the C library.
[[gnu::always_inline]] inline conversion convert_fast(char* p, char* end) {
  char* q = p;
  std::uint32_t sign = 0;
  if (*q == '-') {
    sign = sign_bit;
    ++q;
  } else if (*q == '+') {
    ++q;
  }
  const char* const first = q;
  const numeral n = read_numeral(q, end);
  if (static_cast<std::size_t>(n.digits - 1) >= max_exact_digits || *q == 'e' ||
      *q == 'E') [[unlikely]] {
    if (n.digits == 0) {
      // No decimal numeral. A hexadecimal form ("0x"), an infinity or a NaN
      // may still follow, and the C library decides those; nothing else
      // can begin a number (a lone point or sign, a sign before text, any
      // other character), and the C library would say the same.
      const char c = *first;
      if (c == '0' || c == 'i' || c == 'I' || c == 'n' || c == 'N') {
        return by_c_library(p, end);
      }
      return failed;
    }
    // More than 19 digits, or a mantissa of 2^63 or more, which the signed
    // conversion to a double cannot take: the C library decides.
    if (n.digits > max_digits ||
        n.mantissa > std::uint64_t{std::numeric_limits<std::int64_t>::max()}) {
      return by_c_library(p, end);
    }
    return convert_scaled(p, q, n, sign, end);
  }
  // At most 15 digits, so at most 15 places after the point.
  std::uint32_t bits = 0;
  if (!exact_to_float(
          as_double(n.mantissa) / exact_powers_of_ten[n.after_point], bits))
      [[unlikely]] {
    return by_c_library(p, end);
  }
  return {q, bits | sign};
}

// White space, as a table: the common case is one character of it.
struct space_table {
  bool at[256];
};
constexpr space_table make_space_table() {
  space_table t{};
  for (int c = 0; c < 256; ++c)
    t.at[c] = is_conversion_space(static_cast<char>(c));
  return t;
}
constexpr space_table white = make_space_table();

char* skip_space(char* p) {
  while (white.at[static_cast<unsigned char>(*p)]) ++p;
  return p;
}

}  // namespace

scanned_float scan_float(char* text, char* end) {
  const conversion c = convert_fast(skip_space(text), end);
  if (c.after == nullptr) return {false, 0.0f, 0};
  return {true, std::bit_cast<float>(c.bits),
          static_cast<std::size_t>(c.after - text)};
}

scanned_run scan_floats(char* text, char* end, std::uint8_t* values,
                        std::size_t room) {
  std::size_t stored = 0;
  char* p = text;
  for (;;) {
    p = skip_space(p);
    const conversion c = convert_fast(p, end);
    if (c.after == nullptr) return {stored, false, p};
    if (stored == room) return {stored, true, p};
    store32_le(values + stored * word_size, c.bits);
    ++stored;
    p = c.after;
  }
}
