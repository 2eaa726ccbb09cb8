#include "bump_walk.h"

#include <algorithm>
#include <cstring>

#include "base/bytes.h"
#include "tool/text/bump_reading.h"
#include "tool/text/float_scan.h"
#include "tool/text/piece_reader.h"

namespace tessera {

namespace {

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

// What the reading does, as the bump file's places: the observer of
// Tessera's own loop (tool/text/bump_reading.h). It keeps the piece that
// holds the place last asked for, and moves on through the run, piece by
// piece, as the places move on; the loop's places only ever move forward.
struct walk_observer {
  bump_walk& walk;
  const char* starts[value_capacity] = {};  // where each value began
  const char* run_end = nullptr;
  piece_view piece{};           // the piece of the run holding the last place
  bump_place next_start{1, 1};  // the place of the next run's first byte
  cut_token cut{};              // a token run into the end of a cut piece
  bool settling = false;  // cut is pending, and the run's first conversion
                          // will tell whether the rest after the cut
                          // converts
  const char* token = nullptr;   // the last token the reading looked at in
  bool token_converted = false;  // piece, and whether it converted

  // The place of the byte after a piece: the next line's first where a
  // newline ends it, else further on in the same line.
  static bump_place start_after(const piece_view& before) {
    if (before.end[-1] == '\n') return {before.start.line + 1, 1};
    return {before.start.line,
            before.start.column +
                static_cast<std::uint64_t>(before.end - before.text)};
  }

  piece_view piece_starting(const char* text, bump_place start) const {
    const auto* newline = static_cast<const char*>(
        std::memchr(text, '\n', static_cast<std::size_t>(run_end - text)));
    const char* end = newline != nullptr ? newline + 1 : run_end;
    const auto length = static_cast<std::size_t>(end - text);
    return {text, end, start, length == max_piece && end[-1] != '\n'};
  }

  // Moves on to the piece that holds p. A token the reading looked at last
  // in the piece left behind is held where that piece was cut from a
  // longer line.
  void move_to(const char* p) {
    while (p >= piece.end && piece.end != run_end) leave_piece();
  }

  void leave_piece() {
    hold_cut_token(cut, piece, token, token_converted);
    token = nullptr;
    piece = piece_starting(piece.end, start_after(piece));
  }

  // The first conversion of a run after a cut says whether the rest of the
  // cut token converts.
  void settle(bool rest_converts) {
    if (!settling) return;
    settling = false;
    settle_cut_token(walk, cut, piece, rest_converts);
  }

  void run(const char* text, const char* end) {
    run_end = end;
    piece = piece_starting(text, next_start);
    // Where the run begins with white space or a zero byte, the rest of a
    // cut token is no token: nothing to settle.
    settling = cut.pending && *text != 0 && !is_conversion_space(*text);
    if (!settling) cut.pending = false;
  }

  const char** value_starts(std::size_t first) { return starts + first; }

  void values(std::size_t first, std::size_t count) {
    if (count == 0) return;
    settle(true);
    for (std::size_t n = first; n < first + count; ++n) {
      move_to(starts[n]);
      walk.value_places[n] = place_of(piece, starts[n]);
      token = starts[n];
      token_converted = true;
    }
    walk.values = static_cast<std::uint32_t>(first + count);
  }

  void skip(const char* stop, const char* resume) {
    settle(false);
    move_to(stop);
    record_failure(walk, piece, stop);
    token = stop;
    token_converted = false;
    // The pieces passed over, each beginning with what is no number.
    while (piece.end < resume) {
      leave_piece();
      record_failure(walk, piece, piece.text);
      token = piece.text;
      token_converted = false;
    }
  }

  void extra(const char* at) {
    settle(true);
    move_to(at);
    walk.extra_place = place_of(piece, at);
  }

  // Before the line area takes the next run: the place where it begins,
  // and the token its last piece may leave cut.
  void run_done() {
    move_to(run_end - 1);
    hold_cut_token(cut, piece, token, token_converted);
    token = nullptr;
    next_start = start_after(piece);
  }
};

}  // namespace

void walk_bump_stream(std::FILE* file, std::uint32_t entry_count,
                      std::uint8_t* value_table, std::uint8_t* line_area,
                      bump_walk& walk) {
  walk.values = 0;
  walk.extra_place = {0, 0};
  walk.skips = 0;
  walk.digit_skips = 0;
  walk_observer observer{walk};
  piece_reader reader;
  piece_reader_init(reader, file);
  walk.outcome =
      read_bump_pieces(reader, entry_count, value_table, line_area, observer);
}

}  // namespace tessera
