#include "float_scan.h"

#include <bit>
#include <iterator>
#include <limits>

#include "base/bytes.h"
#include "float_exact.h"
#include "powers_of_ten.h"
#include "tool/storage.h"

// The fast rules' rounding argument needs IEEE 754 arithmetic as the
// processor does it: -ffast-math may reorder it, and its start-up code
// flushes subnormal results to zero, which would seal other values.
#if defined(__FAST_MATH__)
#error \
    "Tessera's bump file conversion needs IEEE 754 arithmetic; build without -ffast-math"
#endif

namespace tessera {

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
  const char* after;
  std::uint32_t bits;
};

constexpr conversion failed{nullptr, 0};

constexpr std::uint32_t sign_bit = std::uint32_t{1} << 31;
constexpr std::uint32_t infinity_bits = 0x7f800000;
constexpr std::uint32_t quiet_nan_bits = 0x7fc00000;

// ---- The fast rules ----
//
// A decimal number of at most 19 digits is an integer m, which fits 64
// bits, times a power of ten 10^k. The fast rules convert it through a
// double where the double's error cannot change the float, and hand the
// number to float_exact where they cannot be sure.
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
//
// Neither rule meets a subnormal number, as operand or result: the exact
// rule's results lie inside the normal floats, and the bounded rule leaves
// those below the smallest normal float to float_exact. So a processor
// that flushes subnormal results to zero, or reads subnormal operands as
// zero, computes what any other does.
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

// The exact rule's result, m * 10^k or m / 10^-k, lies between 1e-22 and
// 2^53 * 1e22 < 2^127, inside the normal floats. Every float half-way point
// there is a double, and a value on one side of it never rounds to the
// other; the half-way points are the doubles whose 29 bits below float
// precision are 1 followed by zeros, and those go to float_exact. (Where
// the processor holds the result with more bits first, as the x87 does, the
// same holds of each rounding in turn.)
constexpr std::uint64_t below_float_precision = (std::uint64_t{1} << 29) - 1;
constexpr std::uint64_t half_way = std::uint64_t{1} << 28;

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
// to a float is not defined in C++. d - margin must not lie below the
// smallest normal float, whose neighbours below are subnormal.
constexpr std::uint64_t largest_float_as_double =
    std::bit_cast<std::uint64_t>(double{std::numeric_limits<float>::max()});
constexpr std::uint64_t smallest_normal_float_as_double =
    std::bit_cast<std::uint64_t>(double{std::numeric_limits<float>::min()});

// Adds the digits at q to mantissa, one by one, and moves q past them.
[[gnu::always_inline]] inline void add_digits(const char*& q,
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
[[gnu::always_inline]] inline void add_digits_by_word(const char*& q,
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
  const char* end;
  std::uint64_t mantissa;
};
[[gnu::noinline]] digits_added add_digits_near_end(const char* q,
                                                   std::uint64_t mantissa) {
  add_digits(q, mantissa);
  return {q, mantissa};
}

// The digits of a decimal number, both sides of its point, as one integer.
// (cppcheck 2.10 loses the members' uses inside the namespace.)
struct numeral {
  std::uint64_t mantissa;  // wraps beyond 19 digits, then unused
  // cppcheck-suppress unusedStructMember
  std::ptrdiff_t digits;  // how many, both sides of the point
  // cppcheck-suppress unusedStructMember
  std::ptrdiff_t after_point;  // how many of them follow the point
};

// The numeral at q, and q moved past it; none (0 digits) where q holds no
// digit or the 0x of a hexadecimal form. The digits after a point are read
// a word at a time where eight characters of the text follow it: there are
// most of a number's digits, where the ones before it are often few.
[[gnu::always_inline]] inline numeral read_numeral(const char*& q,
                                                   const char* end) {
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

// The exponent after the marker ('e', 'E', or a hexadecimal form's 'p',
// 'P'): its value, up to the cap, and where it ends. A marker with no
// digits after it is still part of the number, with at most one sign: "1e"
// and "1e+" are 1, as 1e0.
struct exponent_part {
  const char* after;
  std::int64_t value;
};
[[gnu::always_inline]] inline exponent_part read_exponent(const char* marker) {
  const char* after = marker + 1;
  const bool negative = *after == '-';
  if (negative || *after == '+') ++after;
  std::int64_t exponent = 0;
  for (; is_digit(*after); ++after) {
    if (exponent < exponent_cap) {
      exponent = 10 * exponent + digit_value(*after);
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
// within the margin rounds otherwise, or lies beyond the largest float or
// below the smallest normal one.
bool bounded_to_float(std::uint64_t mantissa, std::ptrdiff_t scale,
                      std::uint32_t& bits) {
  const double near = as_double(mantissa) * power_of_ten(scale);
  const std::uint64_t at = std::bit_cast<std::uint64_t>(near);
  if (at >= largest_float_as_double - margin ||
      at < smallest_normal_float_as_double + margin) {
    return false;
  }
  const float low = static_cast<float>(std::bit_cast<double>(at - margin));
  const float high = static_cast<float>(std::bit_cast<double>(at + margin));
  bits = std::bit_cast<std::uint32_t>(low);
  return bits == std::bit_cast<std::uint32_t>(high);
}

// A decimal number that the common case below does not take: its
// exponent, if any, is read from q, the end of its numeral [first, q).
// Where it has at most 19 digits, its mantissa below 2^63, by the exact
// rule where it applies, else by the bounded one; float_exact where
// neither applies or is sure. Out of line, and the numeral's parts passed
// one by one, so that they stay in registers on the way.
[[gnu::noinline]] conversion convert_scaled(const char* first, const char* q,
                                            std::uint64_t mantissa,
                                            std::ptrdiff_t digits,
                                            std::ptrdiff_t after_point,
                                            std::uint32_t sign, bool nearest) {
  const char* const numeral_end = q;
  std::int64_t exponent = 0;
  if (*q == 'e' || *q == 'E') {
    const exponent_part part = read_exponent(q);
    q = part.after;
    exponent = part.value;
  }
  if (nearest && digits <= max_digits &&
      mantissa <= std::uint64_t{std::numeric_limits<std::int64_t>::max()}) {
    // Zero is zero at any scale, with its sign.
    if (mantissa == 0) return {q, sign};
    const std::int64_t scale = exponent - after_point;
    std::uint32_t bits = 0;
    if (mantissa <= max_exact_mantissa && scale >= -max_exact_power &&
        scale <= max_exact_power) {
      const double m = as_double(mantissa);
      const double power = exact_powers_of_ten[static_cast<std::size_t>(
          scale < 0 ? -scale : scale)];
      if (exact_to_float(scale < 0 ? m / power : m * power, bits)) {
        return {q, bits | sign};
      }
    } else if (scale >= min_power_of_ten && scale <= max_power_of_ten &&
               bounded_to_float(mantissa, static_cast<std::ptrdiff_t>(scale),
                                bits)) {
      return {q, bits | sign};
    }
  }
  return {q, decimal_float_bits(first, numeral_end, exponent) | sign};
}

// ---- Hexadecimal forms, infinities and NaNs ----

// A hexadecimal digit's value, or 16 for any other character.
constexpr unsigned hex_value(char c) {
  if (is_digit(c)) return digit_value(c);
  const auto letter = static_cast<unsigned char>((c | 0x20) - 'a');
  return letter < 6 ? letter + 10u : 16u;
}

// A hexadecimal significand as its digits are read: the first 16
// significant digits, 61 to 64 bits; whether any digit after them is not
// 0; and the power of two of its last digit.
struct hex_significand {
  std::uint64_t bits;
  bool inexact;
  std::int64_t exponent;
};

void add_hex_digit(hex_significand& s, unsigned value, bool after_point) {
  if (s.bits == 0 && value == 0) {
    if (after_point) s.exponent -= 4;  // 0x0.0d: the zeros move the point
  } else if (s.bits >> 60 == 0) {
    s.bits = s.bits << 4 | value;
    if (after_point) s.exponent -= 4;
  } else {
    if (!after_point) s.exponent += 4;
    s.inexact = s.inexact || value != 0;
  }
}

// The hexadecimal form at p, its "0x" or "0X".
[[gnu::noinline]] conversion convert_hexadecimal(const char* p,
                                                 std::uint32_t sign) {
  const char* const body = p + 2;
  const char* q = body;
  hex_significand s{0, false, 0};
  bool digits = false;
  bool point = false;
  for (;; ++q) {
    const unsigned value = hex_value(*q);
    if (value < 16) {
      digits = true;
      add_hex_digit(s, value, point);
    } else if (*q == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (q == body) return failed;  // "0x" and no digit or point after it
  if (digits && (*q == 'p' || *q == 'P')) {
    const exponent_part part = read_exponent(q);
    q = part.after;
    s.exponent += part.value;
  }
  return {q, binary_float_bits(s.bits, s.inexact, s.exponent) | sign};
}

// Whether the text at p begins with word, in any case; word is lower case
// letters. The text's terminating zero matches no letter.
bool begins_with_word(const char* p, const char* word) {
  for (; *word != 0; ++p, ++word) {
    if ((*p | 0x20) != *word) return false;
  }
  return true;
}

// "inf", "infinity" or "nan" at p, in any case: an infinity or the quiet
// NaN, with the sign given. Past "inf", an 'i' must begin "inity".
[[gnu::noinline]] conversion convert_word(const char* p, std::uint32_t sign) {
  if ((*p | 0x20) == 'n') {
    if (!begins_with_word(p, "nan")) return failed;
    return {p + 3, quiet_nan_bits | sign};
  }
  if (!begins_with_word(p, "inf")) return failed;
  if ((p[3] | 0x20) != 'i') return {p + 3, infinity_bits | sign};
  if (!begins_with_word(p + 3, "inity")) return failed;
  return {p + 8, infinity_bits | sign};
}

// ---- One conversion ----

// One conversion at p, where the white space ends. The common case, a
// decimal of at most 15 digits without an exponent, goes by the exact rule
// here; other decimals go to convert_scaled, and the other forms to their
// own functions. The fast rules count on the processor rounding to
// nearest: where it does not (nearest is false), every decimal goes to
// float_exact, which rounds in integers.
template <bool nearest>
[[gnu::always_inline]] inline conversion convert_fast(const char* p,
                                                      const char* end) {
  const char* q = p;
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
      // No decimal numeral: a hexadecimal form ("0x"), an infinity or a
      // NaN may still follow; nothing else can (a lone point or sign, a
      // sign before text, any other character).
      const char c = *first;
      if (!can_follow_sign(c) || c == '.') return failed;
      if (c == '0') return convert_hexadecimal(first, sign);
      return convert_word(first, sign);
    }
    return convert_scaled(first, q, n.mantissa, n.digits, n.after_point, sign,
                          nearest);
  }
  // At most 15 digits, so at most 15 places after the point.
  std::uint32_t bits = 0;
  if (!nearest || !exact_to_float(as_double(n.mantissa) /
                                      exact_powers_of_ten[n.after_point],
                                  bits)) [[unlikely]] {
    return {q, decimal_float_bits(first, q, 0) | sign};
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

const char* skip_space(const char* p) {
  while (white.at[static_cast<unsigned char>(*p)]) ++p;
  return p;
}

// Whether the processor rounds to nearest, C's default, which the fast
// rules count on. A program the conversion runs in may have set another
// mode (fesetround); asked at each call, as the mode is the calling
// thread's. 2^-80 is below the last place of a double and of the x87's
// 64-bit significand alike, so only rounding to nearest leaves both sums
// at 1; and the narrowing to float is asked on its own, since an emulator
// (valgrind) may round sums to nearest whatever the mode yet narrow by it.
bool rounds_to_nearest() {
  volatile double one = 1.0;
  volatile double below_last_place = 0x1p-80;
  volatile double above_float_one = 1.0 + 0x1p-40;
  volatile double below_float_one = 1.0 - 0x1p-40;
  return one + below_last_place == one && one - below_last_place == one &&
         static_cast<float>(above_float_one) == 1.0f &&
         static_cast<float>(below_float_one) == 1.0f;
}

conversion convert_one(const char* p, const char* end) {
  return rounds_to_nearest() ? convert_fast<true>(p, end)
                             : convert_fast<false>(p, end);
}

}  // namespace

scanned_float scan_float(const char* text, const char* end) {
  const conversion c = convert_one(skip_space(text), end);
  if (c.after == nullptr) return {false, 0.0f, 0};
  return {true, std::bit_cast<float>(c.bits),
          static_cast<std::size_t>(c.after - text)};
}

namespace {

// Both forms of scan_floats, the one that notes where values begin and the
// one that does not, from the same loop.
template <bool note_starts, bool nearest>
[[gnu::always_inline]] inline scanned_run convert_run(const char* text,
                                                      const char* end,
                                                      std::uint8_t* values,
                                                      std::size_t room,
                                                      const char** starts) {
  std::size_t stored = 0;
  const char* p = text;
  for (;;) {
    p = skip_space(p);
    const conversion c = convert_fast<nearest>(p, end);
    if (c.after == nullptr) return {stored, false, p};
    if (stored == room) return {stored, true, p};
    store32_le(values + stored * word_size, c.bits);
    if constexpr (note_starts) starts[stored] = p;
    ++stored;
    p = c.after;
  }
}

}  // namespace

scanned_run scan_floats(const char* text, const char* end, std::uint8_t* values,
                        std::size_t room) {
  return rounds_to_nearest()
             ? convert_run<false, true>(text, end, values, room, nullptr)
             : convert_run<false, false>(text, end, values, room, nullptr);
}

scanned_run scan_floats(const char* text, const char* end, std::uint8_t* values,
                        std::size_t room, const char** starts) {
  return rounds_to_nearest()
             ? convert_run<true, true>(text, end, values, room, starts)
             : convert_run<true, false>(text, end, values, room, starts);
}

}  // namespace tessera
