// The bump file's conversion: what the C library's sscanf(text, " %f%n")
// gives, on every input, without calling it for the forms numbers are
// written in.
//
// A fast form stands in front of the C library. It skips white space and
// reads a decimal number once; where the number has at most 19 digits and
// a power of ten the float range can use, it converts it through one double
// multiplication whose error is bounded, wherever no float half-way point
// lies within that bound. Everything else (hexadecimal forms, infinities,
// NaNs, longer numbers, numbers near a half-way point) goes to sscanf
// itself. Nothing is allocated, and the text is only read, but for the
// newline that a call of sscanf finds a zero in place of while it runs.
#pragma once

#include <cstddef>
#include <cstdint>

// The conversion's white space, which " %f" skips: the six characters of
// the C locale (the tool never changes the locale), the space and '\t'
// '\n' '\v' '\f' '\r', which are 9 to 13.
constexpr bool is_conversion_space(char c) {
  return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
}

// The result of one " %f%n" conversion.
struct scanned_float {
  bool converted;        // false where sscanf returns 0 or EOF
  float value;           // 0 unless converted
  std::size_t consumed;  // what %n stores: white space included
};

// Gives what sscanf(text, " %f%n", ...) gives. end is the end of the text
// and must hold a zero (*end == 0); a zero byte before it ends the text
// there, as it ends sscanf's. Where sscanf itself is called, a newline in
// the text is replaced by a zero for the call and then put back.
scanned_float scan_float(char* text, char* end);

// What converting numbers one after another came to.
struct scanned_run {
  std::size_t stored;  // values stored, at most room
  bool overflowed;     // one more number converted after room were stored
  char* stop;          // where the conversion that failed began, after its
                       // white space; end once only white space is left
};

// Converts numbers one after another from text, each where the last one
// ended, until a conversion fails, storing each in values as 4 bytes,
// little-endian, up to room of them; a number converted beyond that ends
// the scan with overflowed set. text[0, end) is a run of pieces read with
// fgets, laid end to end, each ending with its newline but perhaps the
// last, and *end == 0: the values are those of sscanf(" %f%n") on each
// piece in turn, as long as no conversion fails. A newline is white space
// to the conversion, so skipping it and the white space after it finds the
// number that a fresh conversion at the start of the next piece finds.
scanned_run scan_floats(char* text, char* end, std::uint8_t* values,
                        std::size_t room);
