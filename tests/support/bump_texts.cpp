/*
 * Builds the byte texts and stdio streams that tests feed to the bump-file readers. random_text
 * mixes kinds of line that cross the line_size piece boundary, token_lines joins token_source
 * tokens, and random_failing_source puts a failure point into a random text. stream_of copies
 * bytes into a temporary file rewound to its start. failing_stream gives fopencookie the caller's
 * failing_source, whose position failing_read advances, so the source must outlive the stream.
 */
#include "bump_texts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tool/storage.h"

namespace tessera {

namespace {

// Gives at most one chunk, never past fail_at or the end of the bytes: with position 0, chunk 100
// and fail_at 30 it gives 30 bytes, then fails. With fail_at past the end it reaches the end and
// gives 0, which stdio takes as end of file.
ssize_t failing_read(void* cookie, char* out, std::size_t size) {
  auto& s = *static_cast<failing_source*>(cookie);
  if (s.position >= s.fail_at) {
    errno = EIO;
    return -1;
  }
  std::size_t n = std::min(
      {size, s.chunk, s.fail_at - s.position, s.bytes.size() - s.position});
  std::memcpy(out, s.bytes.data() + s.position, n);
  s.position += n;
  return static_cast<ssize_t>(n);
}

}  // namespace

std::FILE* stream_of(const std::string& bytes) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) return nullptr;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  return file;
}

std::FILE* failing_stream(failing_source& source) {
  cookie_io_functions_t io{};
  io.read = failing_read;
  return fopencookie(&source, "r", io);
}

std::string random_text(std::mt19937_64& rng) {
  const auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  };
  static const char* const short_lines[] = {
      "1",   "-2.5",    "abc 1 2 3", " x 4", "\t-7e3", "",     "   ",
      "inf", "0x1p3 9", "nan(1) 2",  "+.5",  "1e",     "5 \r", "z"};
  std::string text;
  const std::size_t lines = pick(6);
  for (std::size_t l = 0; l < lines; ++l) {
    switch (pick(7)) {
      case 0: {  // a line near the piece size, ending in a number
        const std::size_t length = line_size - 8 + pick(16);
        text.append(length - 6, ' ');
        text += "123456";
        break;
      }
      case 1: {  // more than two pieces of numbers
        // Appends numbers until the text's offset within a span of 3 * line_size reaches 2 *
        // line_size + 100, so the run crosses piece boundaries.
        while (text.size() % (3 * line_size) < 2 * line_size + 100) {
          text += std::to_string(pick(100000));
          text += pick(8) ? ' ' : '\t';
        }
        break;
      }
      case 2:
        // The length is passed because the literal's zero byte would otherwise end the string at
        // "1 2".
        text += std::string("1 2\0 3", 6);
        break;
      case 3:
        text += "4.5\r";
        break;
      case 4:  // many short lines, over several reads
        for (std::size_t n = 1 + pick(9000); n > 0; --n) {
          text += short_lines[pick(std::size(short_lines))];
          text += '\n';
        }
        break;
      default:
        for (std::size_t n = pick(5); n > 0; --n) {
          text += std::to_string(static_cast<int>(pick(2000)) - 1000);
          text += '.';
          text += std::to_string(pick(100));
          text += ' ';
        }
        if (pick(4) == 0) text += "x 7";
        break;
    }
    // Every line but the last ends in a newline, and the last one does half the time.
    if (l + 1 < lines || pick(2)) text += '\n';
  }
  return text;
}

std::string token_lines(token_source& source, std::mt19937_64& rng, int count) {
  std::string text;
  for (int n = 0; n < count; ++n) {
    text += source.next();
    if (rng() % 3 == 0) text += rng() % 4 ? ' ' : '\n';
  }
  return text;
}

failing_source random_failing_source(std::mt19937_64& rng) {
  failing_source source;
  source.bytes = random_text(rng);
  // fail_at runs from 0 to size + 1. At size, the read after the last byte fails; at size + 1, the
  // stream ends without an error.
  source.fail_at = rng() % (source.bytes.size() + 2);
  source.chunk = 1 + rng() % 70000;
  return source;
}

std::string every_first_byte_text() {
  std::string text;
  for (int c = 0; c < 256; ++c) {
    for (const char* rest : {"1 2", "nf 3", "aN 4", "x1p3 5", "", "\n6"}) {
      text += "x\n";
      text += static_cast<char>(c);
      text += rest;
      text += '\n';
    }
  }
  return text;
}

}  // namespace tessera
