#include "bump_walk.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/bytes.h"
#include "tool/text/float_scan.h"
#include "tool/text/piece_reader.h"

namespace tessera {

namespace {

// The first byte at or after p that is not white space; the zero that ends
// the text stops it.
const char* skip_space(const char* p) {
  while (is_conversion_space(*p)) ++p;
  return p;
}

// The end of [from, end) without the white space at its end (a newline,
// a carriage return before it).
const char* trim_end(const char* from, const char* end) {
  while (end != from && is_conversion_space(end[-1])) --end;
  return end;
}

// Up to skip_excerpt_size bytes of [from, to) into excerpt.
std::size_t keep(char* excerpt, const char* from, const char* to) {
  const auto size =
      std::min(static_cast<std::size_t>(to - from), skip_excerpt_size);
  std::memcpy(excerpt, from, size);
  return size;
}

bool holds_digit(const char* from, const char* to) {
  return std::any_of(from, to, is_ascii_digit);
}

// Counts a skip and keeps it while there is room.
void record(bump_walk& walk, const bump_skip& skip) {
  if (walk.skips < kept_skips) walk.kept[walk.skips] = skip;
  ++walk.skips;
  if (skip.holds_digit) ++walk.digit_skips;
}

// The piece being read: its text and the place of its first byte.
struct piece_view {
  const char* text;
  const char* end;
  bump_place start;
  bool full;  // 32,767 bytes without a newline: the line may go on
};

bump_place place_of(const piece_view& piece, const char* p) {
  return {piece.start.line,
          piece.start.column + static_cast<std::uint64_t>(p - piece.text)};
}

// A conversion failed at stop, where its white space ended, before the end
// of the piece: either a zero byte ends the piece's text there, or what
// stands there is not a number; the rest of the piece is skipped.
void record_failure(bump_walk& walk, const piece_view& piece,
                    const char* stop) {
  bump_skip skip{};
  skip.place = place_of(piece, stop);
  skip.full_piece = piece.full;
  const char* from = stop;
  if (*stop == 0) {
    // Only text behind the zero is lost; a zero before the newline, or
    // before more zeros and white space, hides nothing.
    from = stop + 1;
    const bool hides_text = std::any_of(from, piece.end, [](char c) {
      return c != 0 && !is_conversion_space(c);
    });
    if (!hides_text) return;
    skip.reason = skip_reason::after_zero_byte;
  } else {
    skip.reason = skip_reason::not_a_number;
  }
  const char* to = trim_end(from, piece.end);
  skip.before = from == piece.text ? char{0} : from[-1];
  skip.length = static_cast<std::size_t>(to - from);
  skip.excerpt_length = keep(skip.excerpt, from, to);
  skip.holds_digit = holds_digit(from, to);
  record(walk, skip);
}

// A token that runs into the end of a piece cut from a longer line, kept
// until the next piece shows whether the token goes on there.
struct cut_token {
  bool pending;
  bool converted;    // it was read as a number; else its failure was the
                     // last skip recorded
  bool holds_digit;  // it holds a digit
  bump_place place;
  std::size_t length;
  std::size_t kept_length;
  char kept[skip_excerpt_size];  // the token's last bytes before the cut
};

// Where the last token the reading looked at runs to the end of a cut
// piece, holds it for the next piece.
void hold_cut_token(cut_token& cut, const piece_view& piece, const char* token,
                    bool converted) {
  cut.pending = false;
  if (!piece.full || token == nullptr) return;
  if (std::any_of(token, piece.end,
                  [](char c) { return c == 0 || is_conversion_space(c); })) {
    return;
  }
  cut.pending = true;
  cut.converted = converted;
  cut.holds_digit = holds_digit(token, piece.end);
  cut.place = place_of(piece, token);
  cut.length = static_cast<std::size_t>(piece.end - token);
  const char* last = piece.end - std::min(cut.length, skip_excerpt_size);
  cut.kept_length = keep(cut.kept, last, piece.end);
}

// The next piece begins with the rest of the held token, if it begins with
// anything but white space: the token was read as two. That is named where
// a part converted or holds a digit, once: text cut in two is only its
// failure, and a cut token that failed has its failure replaced.
// rest_converts says whether the piece's first conversion succeeded.
void settle_cut_token(bump_walk& walk, cut_token& cut, const piece_view& piece,
                      bool rest_converts) {
  if (!cut.pending) return;
  cut.pending = false;
  const char* rest = piece.text;
  while (rest != piece.end && *rest != 0 && !is_conversion_space(*rest)) ++rest;
  if (rest == piece.text) return;
  if (!cut.converted && !cut.holds_digit && !rest_converts &&
      !holds_digit(piece.text, rest)) {
    return;
  }
  bump_skip skip{};
  skip.place = cut.place;
  skip.reason = skip_reason::number_cut;
  skip.holds_digit = true;
  skip.full_piece = true;
  skip.length = cut.length;
  skip.excerpt_length = cut.kept_length;
  std::memcpy(skip.excerpt, cut.kept, cut.kept_length);
  skip.after_cut_length = keep(skip.after_cut, piece.text, rest);
  if (cut.converted) {
    record(walk, skip);
    return;
  }
  if (walk.skips <= kept_skips) walk.kept[walk.skips - 1] = skip;
  if (!cut.holds_digit) ++walk.digit_skips;
}

}  // namespace

void walk_bump_stream(std::FILE* file, std::uint32_t entry_count,
                      std::uint8_t* value_table, std::uint8_t* line_area,
                      bump_walk& walk) {
  walk.values = 0;
  walk.extra_place = {0, 0};
  walk.skips = 0;
  walk.digit_skips = 0;
  // The area is plain bytes; a char view of it is always allowed.
  char* area = reinterpret_cast<char*>(line_area);
  piece_reader reader;
  piece_reader_init(reader);
  cut_token cut{};
  bump_place start{1, 1};
  char* text = nullptr;
  std::size_t length = 0;
  while (next_piece(file, area, reader, text, length)) {
    char* const end = text + length;
    const piece_view piece{text, end, start,
                           length == max_piece && end[-1] != '\n'};
    settle_cut_token(walk, cut, piece,
                     cut.pending && scan_float(text, end).converted);

    // What Tessera's parse does with the piece, one conversion at a time.
    char* p = text;
    const char* token = nullptr;  // the last one a conversion began at
    bool converted = false;       // and whether it converted
    for (;;) {
      const char* at = skip_space(p);
      const scanned_float scanned = scan_float(p, end);
      if (!scanned.converted) {
        if (at != end) {
          record_failure(walk, piece, at);
          token = at;
          converted = false;
        }
        break;
      }
      if (walk.values == entry_count) {
        walk.extra_place = place_of(piece, at);
        walk.outcome = bump_outcome::wrong_count;
        return;
      }
      store32_le(value_table + std::size_t{walk.values} * word_size,
                 std::bit_cast<std::uint32_t>(scanned.value));
      walk.value_places[walk.values++] = place_of(piece, at);
      token = at;
      converted = true;
      p += scanned.consumed;
    }
    hold_cut_token(cut, piece, token, converted);

    if (end[-1] == '\n') {
      start = {start.line + 1, 1};
    } else {
      start.column += length;
    }
  }
  // As in Tessera's parse: the reading stops at the end and on an error,
  // and only the end is fine.
  if (std::ferror(file) != 0) {
    walk.outcome = bump_outcome::read_error;
  } else {
    walk.outcome = walk.values == entry_count ? bump_outcome::ok
                                              : bump_outcome::wrong_count;
  }
}

}  // namespace tessera
