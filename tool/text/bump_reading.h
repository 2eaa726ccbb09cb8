// The one loop that reads a bump file's values: runs of pieces from the
// piece reader, numbers converted one after another across each run, and,
// where a conversion fails, the rest of its piece skipped with the pieces
// after it that cannot hold a number.
//
// An observer is told where everything came from: Tessera's own parse
// leaves it empty (no_observer, which the compiler removes), and
// tessera-check builds its places and skips from it. The observer's calls,
// in order, for each run:
//   run(text, end)            a run of pieces, text[0, end), is read;
//   value_starts(n)           room to note where values n, n + 1, ... begin
//                             (after their white space), or null;
//   values(first, count)      values first to first + count - 1 were
//                             stored, their starts noted;
//   skip(stop, resume)        the conversion at stop failed (a zero byte or
//                             what is not a number), and reading goes on
//                             at resume: the start of the next piece that
//                             may hold a number, or end;
//   extra(at)                 a value beyond entry_count begins at at, and
//                             the reading stops;
//   run_done()                the run is read: the last call while its
//                             text is still in the line area.
// Every pointer lies in the run last given, which stays in the line area
// until run_done.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bump_parser.h"
#include "float_scan.h"
#include "piece_reader.h"
#include "tool/storage.h"

namespace tessera {

// A piece that begins with what is neither white space nor the start of a
// number holds no value: its first conversion fails at once. Such pieces
// (lines of text, most of all) are passed over where the newlines are
// found. What may begin a number is the conversion's own rule.
constexpr piece_filter make_no_number_filter() {
  piece_filter filter{};
  for (int c = 0; c < 256; ++c) {
    const auto character = static_cast<char>(c);
    filter.pass_over[c] =
        !is_conversion_space(character) && !can_begin_number(character);
  }
  classify_piece_filter(filter);
  return filter;
}
inline constexpr piece_filter holds_no_number = make_no_number_filter();

// Tessera's own observer: nothing to note.
struct no_observer {
  void run(const char* /*text*/, const char* /*end*/) {}
  static constexpr const char** value_starts(std::size_t /*first*/) {
    return nullptr;
  }
  void values(std::size_t /*first*/, std::size_t /*count*/) {}
  void skip(const char* /*stop*/, const char* /*resume*/) {}
  void extra(const char* /*at*/) {}
  void run_done() {}
};

template <typename Observer>
bump_outcome read_bump_pieces(piece_reader& reader, std::uint32_t entry_count,
                              std::uint8_t* value_table,
                              std::uint8_t* line_area, Observer& observer) {
  // The area is plain bytes; a char view of it is always allowed.
  char* area = reinterpret_cast<char*>(line_area);
  std::size_t stored = 0;
  char* run = nullptr;
  std::size_t length = 0;
  while (next_run(area, reader, run, length)) {
    const char* const end = run + length;
    observer.run(run, end);
    const char* p = run;
    for (;;) {
      const char** starts = observer.value_starts(stored);
      std::uint8_t* const values = value_table + stored * word_size;
      const std::size_t room = entry_count - stored;
      const scanned_run scan = starts == nullptr
                                   ? scan_floats(p, end, values, room)
                                   : scan_floats(p, end, values, room, starts);
      observer.values(stored, scan.stored);
      stored += scan.stored;
      if (scan.overflowed) {
        observer.extra(scan.stop);
        return bump_outcome::wrong_count;
      }
      if (scan.stop == end) break;
      // A conversion failed: the rest of its piece is skipped, and the
      // pieces after it that cannot hold a number.
      p = skip_pieces(area, scan.stop, end, holds_no_number);
      observer.skip(scan.stop, p);
      if (p == end) break;
    }
    observer.run_done();
  }
  // Like fgets, next_run stops both at the end and on an error; only the
  // end is fine.
  if (piece_reader_failed(reader)) return bump_outcome::read_error;
  return stored == entry_count ? bump_outcome::ok : bump_outcome::wrong_count;
}

}  // namespace tessera
