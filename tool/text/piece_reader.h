// Cuts a stream into the pieces std::fgets(area, line_size, file) would
// give: at most line_size - 1 characters, through a newline; a piece cut
// short by a read error is not given, as fgets drops it. The stream is read
// in large blocks into the line area itself, so the text stays where it
// was read.
//
// next_run gives the pieces many at a time: a run of them laid end to end,
// in which every newline ends a piece and nothing else does, so that the
// pieces are the run cut after each newline. Newlines are found 64 bytes
// at a time as a bit mask, in the widest form the processor has
// (newline_mask.h lists them). next_piece, one memchr a piece, is the
// plain form beside it, and skip_pieces_plain beside skip_pieces; tests
// hold them against each other and against fgets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "tool/storage.h"

namespace tessera {

// The longest piece: fgets keeps one byte of the line area for the
// terminating zero. A piece this long without a newline was cut from a
// longer line, which goes on in the next piece.
constexpr std::size_t max_piece = line_size - 1;

struct piece_reader {
  std::FILE* file;        // the stream read, or null for text in memory
  const char* text;       // the text in memory not read yet
  std::size_t text_left;  // its size
  std::size_t begin;      // the unread text is area[begin, end)
  std::size_t end;
  std::size_t cut;  // where the terminating zero of what was last given is
  char held;        // the character the zero replaced
  bool drained;     // no more reads: end of file or a read error
};

// Sets the reader up to read an open stream from where it stands.
void piece_reader_init(piece_reader& reader, std::FILE* file);

// Sets the reader up to read size bytes of text in memory as if they were
// a file: zero bytes are text like any other, and the size alone ends it.
// The text is copied into the line area a block at a time, never written.
void piece_reader_init(piece_reader& reader, const char* text,
                       std::size_t size);

// Whether the reading stopped on a read error rather than at the end: only
// a stream has those.
bool piece_reader_failed(const piece_reader& reader);

// Gives the next run of pieces, zero-terminated in area (run[length] ==
// 0), and true; or false once fgets would give a null pointer: at the end
// of the file, or on a read error; piece_reader_failed tells the two
// apart. area is the line_size bytes of the line area and must not be
// changed between calls, except inside the run last given.
bool next_run(char* area, piece_reader& reader, char*& run,
              std::size_t& length);

// The same, one piece at a time: the pieces the runs are made of.
bool next_piece(char* area, piece_reader& reader, char*& piece,
                std::size_t& length);

// The first characters of pieces that a caller has no use for, and the
// same by classes of their two halves (nibbles), for the forms that look
// at 32 bytes at a time: character c may stop a skip only where
// low_classes[c % 16] & high_classes[c / 16] is not zero.
struct piece_filter {
  bool pass_over[256];  // indexed by the character as unsigned char
  std::uint8_t low_classes[16];
  std::uint8_t high_classes[16];
};

// Fills the classes in from pass_over: one class bit for each pattern the
// rows of 16 characters with the same high half make of what the filter
// does not pass over. Up to eight patterns this is exact; the rows beyond
// share the last class, so that a few characters more may stop a skip and
// are then passed over by pass_over itself.
constexpr void classify_piece_filter(piece_filter& filter) {
  constexpr unsigned most_classes = 8;   // the bits of a class byte
  unsigned patterns[most_classes] = {};  // 16 bits each
  unsigned used = 0;
  for (unsigned high = 0; high < 16; ++high) {
    unsigned row = 0;
    for (unsigned low = 0; low < 16; ++low) {
      if (!filter.pass_over[high * 16 + low]) row |= 1u << low;
    }
    filter.high_classes[high] = 0;
    if (row == 0) continue;
    unsigned k = 0;
    while (k < used && patterns[k] != row) ++k;
    if (k == used) {
      if (used < most_classes) {
        ++used;
      } else {
        k = most_classes - 1;
      }
    }
    patterns[k] |= row;
    filter.high_classes[high] = static_cast<std::uint8_t>(1u << k);
  }
  for (unsigned low = 0; low < 16; ++low) {
    unsigned classes = 0;
    for (unsigned k = 0; k < used; ++k) {
      if ((patterns[k] >> low & 1u) != 0) classes |= 1u << k;
    }
    filter.low_classes[low] = static_cast<std::uint8_t>(classes);
  }
}

// For p inside a run that next_run gave: the start of the first piece
// after the one that holds p whose first character the filter does not
// pass over, or end, the end of the run, where there is none. area is the
// line area the run lies in; the filter's classes must be filled in.
const char* skip_pieces(const char* area, const char* p, const char* end,
                        const piece_filter& filter);
const char* skip_pieces_plain(const char* p, const char* end,
                              const piece_filter& filter);

}  // namespace tessera
