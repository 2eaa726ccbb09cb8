// The likely causes of a bump file's skipped text, in the user's words:
// what a spreadsheet or an editor wrote that Tessera does not read as
// numbers, what Tessera does with it and what to write instead.
// tessera-check prints one line for each cause it sees, once per file.
//
// They are guesses about the file, made from the skip records alone
// (bump_walk.h), never about its reading: the values, places and outcome
// stay as the walk found them. Each rule asks for digits, so a comment or
// other text without digits is never called a mistake:
//   - a UTF-8 byte-order mark: the file's first skip, at 1:1, begins with
//     EF BB BF;
//   - UTF-16 or UTF-32 text: the first skip begins with the byte-order
//     mark of either (FF FE, FE FF, FF FE 00 00, 00 00 FE FF), or a skip's
//     text has a zero byte between every two characters (UTF-16) or three
//     before every one (UTF-32), as ASCII digits written so have;
//   - decimal commas: text skipped right after a digit begins with a comma
//     and digits (1,5), and the digits end the number there: at the end,
//     at white space or at another separator, not at a point or a comma,
//     which make the comma a separator (1.5,2.25 and 1,2,3);
//   - a separator that is not white space: text skipped right after a
//     digit begins with ';', ',' or '|' before a number, or holds one
//     between a digit and a number.
// Skips that only the count records (beyond the kept ones) go unseen.
#pragma once

#include <cstddef>

#include "bump_walk.h"

namespace tessera {

// What a text encoding of two or four bytes a character looks like.
enum class wide_text { none, utf16, utf32 };

struct bump_causes {
  bool utf8_mark;  // the file begins with a UTF-8 byte-order mark
  wide_text wide;  // the file is UTF-16 or UTF-32 text
  bool decimal_commas;
  char separator;  // the first separator seen between values, or 0
};

// At most this many lines: one per cause.
constexpr std::size_t most_cause_lines = 4;

// Nothing seen yet.
void bump_causes_init(bump_causes& causes);

// Looks at one skip record, in file order.
void note_skip(bump_causes& causes, const bump_skip& skip);

// Prints one line for each cause seen, "bump_path: ...". Returns how many.
std::size_t print_causes(const char* bump_path, const bump_causes& causes);

}  // namespace tessera
