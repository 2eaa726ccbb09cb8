#include "piece_reader.h"

#include <algorithm>
#include <cstring>

#include "piece_runs.h"

namespace tessera {

void piece_reader_init(piece_reader& reader, std::FILE* file) {
  reader = {file, nullptr, 0, 0, 0, 0, 0, false};
}

void piece_reader_init(piece_reader& reader, const char* text,
                       std::size_t size) {
  reader = {nullptr, text, size, 0, 0, 0, 0, false};
}

bool piece_reader_failed(const piece_reader& reader) {
  return reader.file != nullptr && std::ferror(reader.file) != 0;
}

namespace {

// Up to wanted bytes of what follows into `into`: a read of the stream, or
// a copy of the text in memory; fewer only at the end or on a read error.
std::size_t read_into(piece_reader& r, char* into, std::size_t wanted) {
  if (r.file != nullptr) return std::fread(into, 1, wanted, r.file);
  const std::size_t got = std::min(wanted, r.text_left);
  if (got != 0) std::memcpy(into, r.text, got);
  r.text += got;
  r.text_left -= got;
  return got;
}

}  // namespace

// Kept out of line: it runs once per 32 KB.
void refill(char* area, piece_reader& r) {
  const std::size_t unread = r.end - r.begin;
  std::memmove(area, area + r.begin, unread);
  const std::size_t wanted = max_piece - unread;
  const std::size_t got = read_into(r, area + unread, wanted);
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

no_newline without_newline(const piece_reader& r, std::size_t& stop) {
  const std::size_t unread = r.end - r.begin;
  if (unread >= max_piece) {
    stop = r.begin + max_piece;  // a long line's next piece
    return no_newline::cut_at;
  }
  if (!r.drained) return no_newline::read_more;
  // Nothing left; or the last piece, which a read error cut short.
  if (unread == 0 || piece_reader_failed(r)) return no_newline::finished;
  stop = r.end;  // the last line, without a newline
  return no_newline::cut_at;
}

bool next_piece(char* area, piece_reader& reader, char*& piece,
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
      const no_newline next = without_newline(reader, stop);
      if (next == no_newline::finished) return false;
      if (next == no_newline::read_more) {
        refill(area, reader);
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
