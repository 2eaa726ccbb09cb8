/*
 * Reads whitespace-separated floats from a text file line by line, stores each one's bit pattern
 * little-endian in a table, and reports whether exactly the expected count arrived; the second
 * function scans one float from a string.
 */
#include "bump_reference.h"

#include <bit>

#include "base/bytes.h"
#include "tool/storage.h"

namespace tessera {

bump_outcome reference_parse_bump_stream(std::FILE* file,
                                         std::uint32_t entry_count,
                                         std::uint8_t* value_table,
                                         std::uint8_t* line_area) {
  char* line = reinterpret_cast<char*>(line_area);
  std::uint32_t count = 0;
  while (std::fgets(line, static_cast<int>(line_size), file) != nullptr) {
    int position = 0;
    float value = 0;
    int consumed = 0;
    // %n records how many characters were consumed, so position moves past each number; scanning
    // stops at the first non-number, and the rest of that line is ignored.
    while (std::sscanf(line + position, " %f%n", &value, &consumed) == 1) {
      // An extra value returns before any store, so the table is never written past entry_count.
      if (count == entry_count) return bump_outcome::wrong_count;
      store32_le(value_table + count * word_size,
                 std::bit_cast<std::uint32_t>(value));
      ++count;
      position += consumed;
    }
  }
  if (std::ferror(file) != 0) return bump_outcome::read_error;
  // Too few values also gives wrong_count.
  return count == entry_count ? bump_outcome::ok : bump_outcome::wrong_count;
}

reference_scan reference_scan_float(const char* text) {
  float value = 0;
  int consumed = 0;
  const bool converted = std::sscanf(text, " %f%n", &value, &consumed) == 1;
  // On failure, value and consumed are reported as zero.
  return {converted, converted ? value : 0.0f, converted ? consumed : 0};
}

}  // namespace tessera
