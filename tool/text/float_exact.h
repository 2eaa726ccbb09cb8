// The float nearest a number, by integer arithmetic: the bump file's
// conversion calls it for what its fast rules cannot be sure of (long
// numerals, subnormal results, hexadecimal forms). Rounding is IEEE 754's
// to nearest, ties to the even significand: 2^128 - 2^103 and above give
// infinity, 2^-150 and below zero, and the subnormal floats come out in
// full. No result depends on the floating-point environment: a
// flush-to-zero or denormals-are-zero mode, or another rounding mode,
// changes nothing. Results are the bits of a float without its sign, which
// the caller adds; nothing is allocated, and the text is only read.
#pragma once

#include <cstdint>

namespace tessera {

// An exponent as the conversion reads it: once it reaches this size,
// further digits make it no larger. A number whose exponent reaches it is
// infinite or zero however its digits are written, for texts shorter than
// 2^58 bytes (256 PiB, more than any machine holds), whose digits move the
// point by less than that.
constexpr std::int64_t exponent_cap = std::int64_t{1} << 59;

// The float nearest the numeral [numeral_begin, numeral_end) times
// 10^exponent. The numeral is decimal digits with at most one point among
// them, at least one digit; |exponent| is at most 10 * exponent_cap + 9.
std::uint32_t decimal_float_bits(const char* numeral_begin,
                                 const char* numeral_end,
                                 std::int64_t exponent);

// The float nearest (significand + f) * 2^exponent, where f, a fraction of
// the significand's last unit, is 0 unless inexact (then 0 < f < 1, and the
// significand is at least 2^32, so that f lies below the rounding point).
// |exponent| is below 2^63 - 64.
std::uint32_t binary_float_bits(std::uint64_t significand, bool inexact,
                                std::int64_t exponent);

}  // namespace tessera
