// Reads a bump file as Tessera does and says where everything came from:
// the place of every value, and every place where the reading skipped
// text. tessera-check prints it.
//
// The walk is the plain twin of Tessera's bump parser: the same pieces
// (next_piece, one piece of at most 32,767 bytes through a newline at a
// time, as fgets gives them) and the same conversion (scan_float), so it
// stores the same values and comes to the same outcome on every input; the
// tests and the differential fuzzer hold the two together. Where Tessera
// stops, it stops: at one value too many, or at the end of the file or a
// read error. All storage is the caller's and fixed in size; the file is
// read once, in time linear in its size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "tool/storage.h"
#include "tool/text/bump_parser.h"

namespace tessera {

// A place in the bump file: line and column counted from 1, the column in
// bytes.
struct bump_place {
  std::uint64_t line;
  std::uint64_t column;
};

// The digits of the "holds a digit" mark: '0' to '9', nothing around them.
constexpr bool is_ascii_digit(char c) {
  return static_cast<unsigned char>(c - '0') <= 9;
}

// Why the reading skipped text.
enum class skip_reason {
  not_a_number,     // a conversion failed there: the rest of the piece goes
  after_zero_byte,  // a zero byte ends a piece's text
  number_cut,       // a long line's cut into pieces fell inside a token,
                    // of which a part converted or holds a digit
};

// Skipped text is kept up to this many bytes (the rest is counted).
constexpr std::size_t skip_excerpt_size = 40;

struct bump_skip {
  bump_place place;  // where the skipped text (or the cut token) begins
  skip_reason reason;
  bool holds_digit;    // the skipped text holds a digit: a value may be
                       // lost; always set for a cut, whose parts were read
                       // apart
  bool full_piece;     // the skip ran to the end of a piece of 32,767 bytes
                       // without a newline: the line may go on, and the
                       // reading takes it up again in the next piece
  std::size_t length;  // bytes skipped, the newline left out; for a cut,
                       // the bytes before the cut
  char before;  // the byte just before the skipped text on its piece: the
                // end of the value converted there, white space, or 0 at
                // the start of the piece and after a zero byte
  std::size_t excerpt_length;
  char excerpt[skip_excerpt_size];  // the first bytes of the skipped text
  // For a cut only: the token's first bytes after the cut.
  std::size_t after_cut_length;
  char after_cut[skip_excerpt_size];
};

// The skips kept in full; any beyond are only counted.
constexpr std::size_t kept_skips = 100;

struct bump_walk {
  bump_outcome outcome;
  std::uint32_t values;                     // values stored, at most the count
  bump_place value_places[value_capacity];  // where each stored value began
  bump_place extra_place;                   // the first value too many
  std::uint64_t skips;                      // skips in all
  std::uint64_t digit_skips;                // of them, those holding a digit
  bump_skip kept[kept_skips];               // the first of them
};

// Reads the open stream as parse_bump_stream does: the same value table and
// outcome, and walk filled in. line_area (line_size bytes) is scratch.
void walk_bump_stream(std::FILE* file, std::uint32_t entry_count,
                      std::uint8_t* value_table, std::uint8_t* line_area,
                      bump_walk& walk);

}  // namespace tessera
