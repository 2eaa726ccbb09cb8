#include "float_exact.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <limits>

#include "powers_of_ten.h"

namespace tessera {

namespace {

constexpr std::uint32_t infinity_bits = 0x7f800000;
constexpr int significand_bits = 23;  // stored; a normal float has 24
constexpr std::uint32_t significand_mask =
    (std::uint32_t{1} << significand_bits) - 1;
// A float's value is M * 2^e: for the subnormals M is the stored bits and
// e is -149; above them M has the hidden bit 2^23 and e is the stored
// exponent field minus 150.
constexpr int min_exponent = -149;
constexpr int exponent_bias = 150;

// ---- Big integers ----
//
// Unsigned, 32-bit limbs, least significant first, in a fixed array large
// enough for every product the comparison below makes (its comment gives
// the sizes). 32-bit limbs with 64-bit products work the same on every
// processor, 32-bit ones included.
constexpr std::size_t big_limbs = 24;  // 768 bits
constexpr int limb_bits = 32;

struct big_number {
  std::uint32_t limb[big_limbs];
  std::size_t used;  // limbs in use, the top one nonzero; 0 for zero
};

void big_set(big_number& b, std::uint64_t value) {
  b.used = 0;
  for (; value != 0; value >>= limb_bits) {
    b.limb[b.used++] = static_cast<std::uint32_t>(value);
  }
}

// b = b * factor + addend. A carry beyond the array would be dropped; the
// sizes below never come near it.
void big_multiply_add(big_number& b, std::uint32_t factor,
                      std::uint32_t addend) {
  std::uint64_t carry = addend;
  for (std::size_t n = 0; n < b.used; ++n) {
    const std::uint64_t product = std::uint64_t{b.limb[n]} * factor + carry;
    b.limb[n] = static_cast<std::uint32_t>(product);
    carry = product >> limb_bits;
  }
  if (carry != 0 && b.used < big_limbs) {
    b.limb[b.used++] = static_cast<std::uint32_t>(carry);
  }
}

// b = b * 5^power: 5^13 is the largest power of five below 2^32.
void big_multiply_power_of_five(big_number& b, std::int64_t power) {
  constexpr std::uint32_t five_to_the[] = {
      1,     5,      25,      125,     625,      3125,      15625,
      78125, 390625, 1953125, 9765625, 48828125, 244140625, 1220703125};
  constexpr std::int64_t step = 13;
  for (; power >= step; power -= step) {
    big_multiply_add(b, five_to_the[step], 0);
  }
  big_multiply_add(b, five_to_the[static_cast<std::size_t>(power)], 0);
}

// b = b * 2^bits. Limbs are moved from the top down, so that each is read
// before it is written over.
void big_shift_left(big_number& b, std::int64_t bits) {
  if (b.used == 0 || bits <= 0) return;
  const auto words = static_cast<std::size_t>(bits / limb_bits);
  const auto rest = static_cast<unsigned>(bits % limb_bits);
  // b.used + words limbs, and one for what the top limb pushes out.
  std::size_t used = std::min(b.used + words + 1, big_limbs);
  for (std::size_t n = used; n-- > words;) {
    const std::size_t from = n - words;
    const std::uint32_t high = from < b.used ? b.limb[from] : 0;
    const std::uint32_t low =
        from >= 1 && from - 1 < b.used ? b.limb[from - 1] : 0;
    b.limb[n] = rest == 0 ? high : (high << rest | low >> (limb_bits - rest));
  }
  for (std::size_t n = 0; n < std::min(words, big_limbs); ++n) b.limb[n] = 0;
  while (used > 0 && b.limb[used - 1] == 0) --used;
  b.used = used;
}

int big_compare(const big_number& a, const big_number& b) {
  if (a.used != b.used) return a.used < b.used ? -1 : 1;
  for (std::size_t n = a.used; n-- > 0;) {
    if (a.limb[n] != b.limb[n]) return a.limb[n] < b.limb[n] ? -1 : 1;
  }
  return 0;
}

// ---- Decimal numerals ----
//
// Significant digits kept of a numeral, and the rest seen only as zero or
// not. A float's half-way point, or the one between the largest float and
// 2^128, is an odd multiple k * 2^q of a power of two with k < 2^25 and
// -150 <= q: for q >= 0 an integer below 2^128, at most 39 digits; for q <
// 0, k * 5^-q / 10^-q, whose significant digits are those of k * 5^-q, at
// most 2^25 * 5^150 < 10^113: 113 digits. So every half-way point h is a
// multiple of 10^(L - 112), L the place of its leading digit. Cut a
// number x to its first 120 significant digits, T, and x lies in
// [T, T + u), u the unit of T's last digit, 10^(Lx - 119); every h in
// [T, T + u] has L >= Lx and is a multiple of u, so none lies strictly
// inside. Where digits were cut that were not all zero, a digit 1 after
// the 120 (T + u / 10) lies strictly inside as x does, on the same side of
// every half-way point and equal to none: it rounds as x does.
constexpr std::size_t kept_digits = 120;

// A numeral of at most kept_digits + 1 digits, d1 d2 ... dn with d1 != 0,
// standing for the integer D, and its scale: the number is D * 10^scale.
struct decimal_digits {
  std::uint8_t digit[kept_digits + 1];
  std::size_t count;
  std::int64_t scale;
};

// The float at or just below a positive normal double, from its bits alone
// (a conversion of the double would flush a subnormal result under
// flush-to-zero); infinity from 2^128 up.
std::uint32_t float_bits_at_or_below(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const int exponent = static_cast<int>(bits >> 52) - 1023;
  const std::uint64_t significand =
      (bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52;
  if (exponent >= 128) return infinity_bits;
  if (exponent >= -126) {
    return static_cast<std::uint32_t>(exponent + 127) << significand_bits |
           static_cast<std::uint32_t>(significand >> 29 & significand_mask);
  }
  // A subnormal's unit is 2^-149; the significand's is 2^(exponent - 52).
  const int shift = -97 - exponent;
  return shift < 64 ? static_cast<std::uint32_t>(significand >> shift) : 0;
}

// A first guess within a few floats of the nearest: the first 19 digits
// times a double power of ten. Only the number of comparisons below
// depends on it, never the result.
std::uint32_t first_guess(const decimal_digits& d) {
  constexpr std::size_t guess_digits = 19;  // below 2^64
  const std::size_t used = std::min(d.count, guess_digits);
  std::uint64_t leading = 0;
  for (std::size_t n = 0; n < used; ++n) leading = leading * 10 + d.digit[n];
  const std::int64_t power =
      d.scale + static_cast<std::int64_t>(d.count - used);
  return float_bits_at_or_below(
      static_cast<double>(leading) *
      power_of_ten(static_cast<std::ptrdiff_t>(power)));
}

// The number D * 10^scale, held as two integers, and the half-way point
// above the float of the given bits, (2M + 1) * 2^(e - 1), compared.
// Multiplied through by 5^-scale where scale < 0, the number is
// `scaled` * 2^scale and the point (2M + 1) * `fives` * 2^(e - 1), where
// `scaled` is D * 5^scale or D and `fives` 1 or 5^-scale; the side with the
// larger power of two is shifted by the difference, and the two integers
// compared. Sizes, with D below 10^121 (2^402), -166 <= scale <= 38 and -149
// <= e <= 104: for scale >= 0, D * 5^scale is below 10^39 (2^130), shifted
// at most 188 places; for scale < 0, D shifted at most 149 places (551
// bits); the point's side at most 2^25 * 5^166 (411 bits) shifted at most
// 269 places (680 bits). All fit big_limbs.
int compare_with_half_way(const big_number& scaled, const big_number& fives,
                          std::int64_t scale, std::uint32_t bits) {
  const std::uint32_t field = bits >> significand_bits;
  const std::uint32_t stored = bits & significand_mask;
  const std::uint32_t m = field == 0 ? stored : stored | (significand_mask + 1);
  const int e =
      field == 0 ? min_exponent : static_cast<int>(field) - exponent_bias;
  big_number number = scaled;
  big_number point = fives;
  big_multiply_add(point, 2 * m + 1, 0);
  const std::int64_t shift = scale - (e - 1);
  if (shift > 0) {
    big_shift_left(number, shift);
  } else {
    big_shift_left(point, -shift);
  }
  return big_compare(number, point);
}

// The digits of [numeral, end) that decide the float, with their scale;
// count 0 where the numeral is zero.
decimal_digits significant_digits(const char* numeral, const char* end,
                                  std::int64_t exponent) {
  decimal_digits d{};
  bool after_point = false;
  bool inexact = false;
  // The place of the first significant digit: the number is 0.d1 d2 ...
  // times 10^place (times 10^exponent).
  std::int64_t place = 0;
  for (const char* p = numeral; p != end; ++p) {
    if (*p == '.') {
      after_point = true;
      continue;
    }
    const auto digit = static_cast<std::uint8_t>(*p - '0');
    if (d.count == 0 && digit == 0) {
      if (after_point) --place;  // 0.00d: the zeros move the place
      continue;
    }
    if (!after_point) ++place;
    if (d.count < kept_digits) {
      d.digit[d.count++] = digit;
    } else if (digit != 0) {
      inexact = true;
    }
  }
  if (d.count == 0) return d;
  if (inexact) {
    d.digit[d.count++] = 1;  // strictly between the cut and the next unit
  } else {
    while (d.digit[d.count - 1] == 0) --d.count;  // d1 is not 0
  }
  d.scale = place + exponent - static_cast<std::int64_t>(d.count);
  return d;
}

}  // namespace

std::uint32_t decimal_float_bits(const char* numeral_begin,
                                 const char* numeral_end,
                                 std::int64_t exponent) {
  const decimal_digits d =
      significant_digits(numeral_begin, numeral_end, exponent);
  if (d.count == 0) return 0;
  // The number lies in [10^leading, 10^(leading + 1)): from 10^39 up it is
  // beyond 2^128, below 10^-46 it is below 2^-150 (7.006e-46), half the
  // smallest subnormal, and rounds to zero.
  const std::int64_t leading = d.scale + static_cast<std::int64_t>(d.count) - 1;
  if (leading >= 39) return infinity_bits;
  if (leading <= -47) return 0;

  big_number scaled{};
  big_set(scaled, 0);
  for (std::size_t n = 0; n < d.count; ++n) {
    big_multiply_add(scaled, 10, d.digit[n]);
  }
  big_number fives{};
  big_set(fives, 1);
  if (d.scale >= 0) {
    big_multiply_power_of_five(scaled, d.scale);
  } else {
    big_multiply_power_of_five(fives, -d.scale);
  }

  // The nearest float is the one whose half-way points below and above
  // enclose the number; at a half-way point itself, the even one. From
  // the first guess, step up while the number lies above the point above
  // (or on it, from an odd float), then down while it lies below the point
  // below (or on it, from an odd float). Float bits are in the order of
  // their values, infinity (as 2^128) last.
  std::uint32_t bits = first_guess(d);
  while (bits < infinity_bits) {
    const int above = compare_with_half_way(scaled, fives, d.scale, bits);
    if (above < 0 || (above == 0 && (bits & 1) == 0)) break;
    ++bits;
  }
  while (bits > 0) {
    const int below = compare_with_half_way(scaled, fives, d.scale, bits - 1);
    if (below > 0 || (below == 0 && (bits & 1) == 0)) break;
    --bits;
  }
  return bits;
}

std::uint32_t binary_float_bits(std::uint64_t significand, bool inexact,
                                std::int64_t exponent) {
  if (significand == 0) return 0;
  const int top = std::numeric_limits<std::uint64_t>::digits - 1 -
                  std::countl_zero(significand);
  // The number lies in [2^magnitude, 2^(magnitude + 1)).
  const std::int64_t magnitude = exponent + top;
  if (magnitude >= 128) return infinity_bits;
  if (magnitude < -150) return 0;  // below half the smallest subnormal
  // The unit of the float's last place: 2^(magnitude - 23), but never
  // below the subnormals' 2^-149. The significand's last bit is 2^exponent,
  // so shift = unit - exponent places of it fall below the float: at most
  // top + 1 <= 64 (where magnitude is -150), and at least 1 where the
  // number is inexact, whose significand has 33 bits or more.
  const std::int64_t unit =
      std::max<std::int64_t>(magnitude - significand_bits, min_exponent);
  const std::int64_t shift = unit - exponent;
  std::uint64_t kept = 0;
  if (shift <= 0) {
    kept = significand << -shift;  // exact, and below 2^24
  } else {
    constexpr std::int64_t all = 64;
    const std::uint64_t below =
        shift == all ? significand
                     : significand & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    kept = shift == all ? 0 : significand >> shift;
    // Above half, or half and more below it, or half from an odd float.
    if (below > half || (below == half && (inexact || (kept & 1) != 0))) {
      ++kept;
    }
  }
  // A normal float's bits are (unit + 150) << 23 plus its 23 stored bits,
  // and kept holds the hidden bit 2^23 besides: one more in the exponent
  // field, hence unit + 149. A subnormal's unit is 2^-149 and kept is
  // below 2^23, its bits as they stand. A round up to 2^24 carries into
  // the exponent field, and at the top into infinity's bits.
  return (static_cast<std::uint32_t>(unit - min_exponent) << significand_bits) +
         static_cast<std::uint32_t>(kept);
}

}  // namespace tessera
