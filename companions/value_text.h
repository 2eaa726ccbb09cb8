// A sealed value as text that Tessera reads back to the same float: the
// fewest significant digits that do, so that 0.001 prints as 0.001 and not
// 0.00100000005. tessera-open prints a qel file's values so, and
// tessera-check its listing.
#pragma once

#include <cstddef>

// Room for the longest text: "-1.17549435e-38" and its terminating zero.
constexpr std::size_t value_text_size = 24;

// Writes the text of value to text, zero-terminated, and returns its
// length. A finite value is printed with "%.1g", "%.2g" and so on, and the
// first that the bump file's conversion reads back to value's bits is
// kept; nine digits always do. Infinities are "inf" and "-inf", NaNs "nan"
// and "-nan", the same on every platform, whatever the C library's printf
// spells them; a NaN's payload has no text, so it reads back as the quiet
// NaN of its sign.
std::size_t value_text(float value, char (&text)[value_text_size]);
