// A sealed value as people write it, and as text that Tessera reads back to
// the same float: the fewest significant digits that do, so that 0.001
// prints as 0.001 and not 0.00100000005, and 300 as 300. tessera-open
// prints a qel file's values so, and tessera-check its listing.
#pragma once

#include <cstddef>

namespace tessera {

// Room for the longest text: "-1.17549435e-38", "-0.000123456789" and
// their terminating zero.
constexpr std::size_t value_text_size = 24;

// Writes the text of value to text, zero-terminated, and returns its
// length. A finite value gets the shortest significant digits that the bump
// file's conversion reads back to value's bits (the nearest such, where
// several are as short; nine digits always do), in one of two forms:
//   - plain, 300, -660, 808320, 0.001, 0.0001, wherever the value lies from
//     0.0001 up to below 1,000,000, and elsewhere where it is no longer than
//     the exponent form (16777216, 4294967296, the exact integer);
//   - with an exponent, as printf's %e writes it (6.02e+23, 1e-05, 1e+06),
//     where that is shorter outside that range.
// This is the text std::to_chars gives for a float, but for the plain form
// kept from 0.0001 to 1,000,000, where to_chars would write 1e-04 and
// 1e+05; it needs the C library alone, where to_chars for floats lives in
// the C++ runtime, which the programs do not load.
// Infinities are "inf" and "-inf", NaNs "nan" and "-nan", the same on every
// platform, whatever the C library's printf spells them; a NaN's payload
// has no text, so it reads back as the quiet NaN of its sign.
std::size_t value_text(float value, char (&text)[value_text_size]);

}  // namespace tessera
