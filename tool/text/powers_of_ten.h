// Powers of ten as doubles, for the bump file's conversion: the fast rules
// of float_scan.cpp multiply by them, and float_exact.cpp takes its first
// guess from them.
#pragma once

#include <cstddef>
#include <iterator>

namespace tessera {

// 10^-64 to 10^38: at 19 digits, half the smallest subnormal float, below
// which everything rounds to zero, is 7006492321624085354 * 10^-64; above
// 10^38 even one digit is beyond the largest float. Each literal is the
// double nearest the power, or (as C++ allows) a neighbour of it; every
// one is a normal double.
constexpr std::ptrdiff_t min_power_of_ten = -64;
constexpr std::ptrdiff_t max_power_of_ten = 38;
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
static_assert(std::size(powers_of_ten_double) ==
              max_power_of_ten - min_power_of_ten + 1);

// 10^power for power in [min_power_of_ten, max_power_of_ten].
constexpr double power_of_ten(std::ptrdiff_t power) {
  return powers_of_ten_double[power - min_power_of_ten];
}

}  // namespace tessera
