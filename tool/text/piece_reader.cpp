#include "piece_reader.h"

#include <cstring>

#include "piece_runs.h"

namespace tessera {

void piece_reader_init(piece_reader& reader) { reader = {0, 0, 0, 0, false}; }

// Kept out of line: it runs once per 32 KB.
void refill(std::FILE* file, char* area, piece_reader& r) {
  const std::size_t unread = r.end - r.begin;
  std::memmove(area, area + r.begin, unread);
  const std::size_t wanted = max_piece - unread;
  const std::size_t got = std::fread(area + unread, 1, wanted, file);
  r.begin = 0;
  r.end = unread + got;
  const std::size_t boundary =
      (r.end / newline_block_size + 1) * newline_block_size;
  std::memset(area + r.end, 0, boundary - r.end);
  r.drained = got < wanted;
}

void give(char* area, piece_reader& r, std::size_t stop, char*& text,
          std::size_t& length) {
  text = area + r.begin;
  length = stop - r.begin;
  r.begin = stop;
  r.cut = stop;
  r.held = area[stop];
  area[stop] = 0;
}

no_newline without_newline(std::FILE* file, const piece_reader& r,
                           std::size_t& stop) {
  const std::size_t unread = r.end - r.begin;
  if (unread >= max_piece) {
    stop = r.begin + max_piece;  // a long line's next piece
    return no_newline::cut_at;
  }
  if (!r.drained) return no_newline::read_more;
  // Nothing left; or the last piece, which a read error cut short.
  if (unread == 0 || std::ferror(file) != 0) return no_newline::finished;
  stop = r.end;  // the last line, without a newline
  return no_newline::cut_at;
}

bool next_piece(std::FILE* file, char* area, piece_reader& reader, char*& piece,
                std::size_t& length) {
  area[reader.cut] = reader.held;
  for (;;) {
    std::size_t stop = 0;
    const void* newline =
        std::memchr(area + reader.begin, '\n', reader.end - reader.begin);
    if (newline != nullptr) {
      stop =
          static_cast<std::size_t>(static_cast<const char*>(newline) - area) +
          1;
    } else {
      const no_newline next = without_newline(file, reader, stop);
      if (next == no_newline::finished) return false;
      if (next == no_newline::read_more) {
        refill(file, area, reader);
        continue;
      }
    }
    give(area, reader, stop, piece, length);
    return true;
  }
}

const char* skip_pieces_plain(const char* p, const char* end,
                              const piece_filter& filter) {
  for (;;) {
    const void* newline =
        std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    if (newline == nullptr) return end;
    p = static_cast<const char*>(newline) + 1;
    if (!filter.pass_over[static_cast<unsigned char>(*p)]) return p;
  }
}

}  // namespace tessera
