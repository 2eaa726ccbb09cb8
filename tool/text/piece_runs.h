// The piece reader's runs and skips over any way of finding newlines 64
// bytes at a time: the rules of piece_reader.cpp that each newline mask
// form (newline_mask.h) builds with its mask inlined. Internal to the
// piece reader and its forms.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "piece_reader.h"
#include "tool/storage.h"

namespace tessera {

// Newlines are searched for in blocks of 64 bytes at offsets from the
// area's start that are multiples of 64, so no block reaches past the area.
constexpr std::size_t newline_block_size = 64;
static_assert(line_size % newline_block_size == 0,
              "blocks must tile the line area");

// Bit i set where block[i] == '\n', for the 64 bytes at block.
using mask_function = std::uint64_t (*)(const char* block);

// Bit i set where block[i] may stop a skip under filter: at least wherever
// the filter does not pass over block[i].
using stop_function = std::uint64_t (*)(const char* block,
                                        const piece_filter& filter);

// For the forms that cannot look classes up many bytes at a time: any
// character may stop a skip, and pass_over decides for each.
[[gnu::always_inline]] inline std::uint64_t any_may_stop(
    const char* /*block*/, const piece_filter& /*filter*/) {
  return ~std::uint64_t{0};
}

// What fgets does with the text from r.begin when no newline ends it:
// cuts it after max_piece characters if that many are read, gives it whole
// at the end of the file, gives nothing more after a read error or once
// nothing is left, or else reads on.
enum class no_newline { cut_at, read_more, finished };
no_newline without_newline(const piece_reader& r, std::size_t& stop);

// Moves the unread text to the front of the area and fills it behind with
// one large read, leaving room for the terminating zero, and zeros the
// bytes after the text up to the next block boundary.
void refill(char* area, piece_reader& r);

// Gives area[r.begin, stop), zero-terminated until the next call.
void give(char* area, piece_reader& r, std::size_t stop, char*& text,
          std::size_t& length);

// The last newline in area[begin, end), or end where there is none. The
// bytes from end to the next block boundary are zeros (refill sees to
// it), so no newline shows beyond end.
template <mask_function mask_of>
[[gnu::always_inline]] inline std::size_t last_newline(const char* area,
                                                       std::size_t begin,
                                                       std::size_t end) {
  constexpr std::uint64_t all_bits = ~std::uint64_t{0};
  if (begin == end) return end;
  std::size_t block = (end - 1) / newline_block_size * newline_block_size;
  for (;;) {
    std::uint64_t mask = mask_of(area + block);
    if (block < begin) mask &= all_bits << (begin - block);
    if (mask != 0) {
      return block + newline_block_size - 1 -
             static_cast<std::size_t>(std::countl_zero(mask));
    }
    if (block <= begin) return end;
    block -= newline_block_size;
  }
}

// next_run with the mask of one form.
template <mask_function mask_of>
[[gnu::always_inline]] inline bool next_run_in(char* area, piece_reader& r,
                                               char*& run,
                                               std::size_t& length) {
  area[r.cut] = r.held;
  for (;;) {
    // Every piece from r.begin through the last newline read ends at a
    // newline and is no longer than max_piece: the unread text never is.
    std::size_t stop = last_newline<mask_of>(area, r.begin, r.end);
    if (stop != r.end) {
      ++stop;
    } else {
      const no_newline next = without_newline(r, stop);
      if (next == no_newline::finished) return false;
      if (next == no_newline::read_more) {
        refill(area, r);
        continue;
      }
    }
    give(area, r, stop, run, length);
    return true;
  }
}

// The first of the places in block marked in starts whose character the
// filter does not pass over, or null where there is none.
[[gnu::always_inline]] inline const char* first_stop(
    const char* block, std::uint64_t starts, const piece_filter& filter) {
  while (starts != 0) {
    const char* next = block + std::countr_zero(starts);
    starts &= starts - 1;
    if (!filter.pass_over[static_cast<unsigned char>(*next)]) return next;
  }
  return nullptr;
}

// skip_pieces with the mask of one form. Works on the starts of pieces:
// bit i of `starts` is set where block[i] follows a newline, the newline
// mask shifted up by one, with the top bit carried into the next block.
// The first block is looked up start by start: after a failed conversion
// the next piece is often one that may hold a number. In the blocks after
// it only the starts where a character may stop a skip (stops_of) are
// looked up, so that a block of lines the filter passes over costs no
// look-up at all where the form finds those characters by class.
//
// No newline lies at or after the run's end (next_run ends a run after its
// last newline, and the zeros after the text hold none), so a start is at
// most end; at end it meets the zero that ends the run, and a filter that
// passes over a zero finds no newline after it.
template <mask_function mask_of, stop_function stops_of = any_may_stop>
[[gnu::always_inline]] inline const char* skip_pieces_in(
    const char* area, const char* p, const char* end,
    const piece_filter& filter) {
  constexpr std::uint64_t all_bits = ~std::uint64_t{0};
  const auto at = static_cast<std::size_t>(p - area);
  const char* block = area + at / newline_block_size * newline_block_size;
  std::uint64_t newlines =
      mask_of(block) & (all_bits << (at % newline_block_size));
  const char* stop = first_stop(block, newlines << 1, filter);
  while (stop == nullptr) {
    const std::uint64_t carried = newlines >> 63;
    block += newline_block_size;
    if (block >= end) return end;
    newlines = mask_of(block);
    const std::uint64_t starts = newlines << 1 | carried;
    if (starts != 0) {
      stop = first_stop(block, starts & stops_of(block, filter), filter);
    }
  }
  return stop;
}

}  // namespace tessera
