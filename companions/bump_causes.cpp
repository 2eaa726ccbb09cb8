#include "bump_causes.h"

#include <cstdio>
#include <cstring>

namespace tessera {

namespace {

// The separators spreadsheets and data tools write between values where
// they do not write white space.
constexpr char value_separators[] = ",;|";

bool is_separator(char c) {
  return c != 0 && std::memchr(value_separators, c,
                               sizeof value_separators - 1) != nullptr;
}

bool begins_with(const bump_skip& skip, const char* bytes, std::size_t size) {
  return skip.excerpt_length >= size &&
         std::memcmp(skip.excerpt, bytes, size) == 0;
}

// A byte-order mark of UTF-16 or UTF-32 at the start of the file. A file
// that begins with a zero byte has its first skip begin after it.
wide_text wide_mark(const bump_skip& skip) {
  if (skip.reason == skip_reason::after_zero_byte) {
    return begins_with(skip, "\0\xfe\xff", 3) ? wide_text::utf32
                                              : wide_text::none;
  }
  if (begins_with(skip, "\xff\xfe\0\0", 4)) return wide_text::utf32;
  if (begins_with(skip, "\xff\xfe", 2) || begins_with(skip, "\xfe\xff", 2)) {
    return wide_text::utf16;
  }
  return wide_text::none;
}

// Whether the bytes of text hold characters exactly at the positions of
// one phase of every stride bytes, and zeros everywhere else.
bool characters_every(const char* text, std::size_t size, std::size_t stride,
                      std::size_t phase) {
  for (std::size_t n = 0; n < size; ++n) {
    if ((n % stride == phase) != (text[n] != 0)) return false;
  }
  return true;
}

// ASCII written as UTF-16 has a zero byte between every two characters,
// as UTF-32 has three; two characters at least tell.
wide_text wide_pattern(const char* text, std::size_t size) {
  constexpr std::size_t utf16_bytes = 2;
  constexpr std::size_t utf32_bytes = 4;
  if (size >= 2 * utf16_bytes) {
    for (std::size_t phase = 0; phase < utf16_bytes; ++phase) {
      if (characters_every(text, size, utf16_bytes, phase)) {
        return wide_text::utf16;
      }
    }
  }
  if (size >= 2 * utf32_bytes) {
    for (std::size_t phase = 0; phase < utf32_bytes; ++phase) {
      if (characters_every(text, size, utf32_bytes, phase)) {
        return wide_text::utf32;
      }
    }
  }
  return wide_text::none;
}

// A number begins at p, after blanks: a digit, or a sign or a point before
// one.
bool number_follows(const char* p, const char* end) {
  while (p != end && (*p == ' ' || *p == '\t')) ++p;
  if (p != end && (*p == '+' || *p == '-')) ++p;
  if (p != end && *p == '.') ++p;
  return p != end && is_ascii_digit(*p);
}

// The comma at p is a decimal comma: digits follow it and end the number
// there, not at a point or another comma.
bool decimal_comma_at(const char* p, const char* end) {
  const char* q = p + 1;
  if (q == end || !is_ascii_digit(*q)) return false;
  while (q != end && is_ascii_digit(*q)) ++q;
  return q == end || (*q != ',' && *q != '.');
}

// Text skipped right after a value that ended in a digit, where it begins
// with a separator: a row of values written for a spreadsheet.
void note_row(bump_causes& causes, const bump_skip& skip) {
  const char* text = skip.excerpt;
  const char* end = text + skip.excerpt_length;
  if (!is_ascii_digit(skip.before) || text == end || !is_separator(*text)) {
    return;
  }
  char row_separator = 0;
  for (const char* p = text; p != end; ++p) {
    const char left = p == text ? skip.before : p[-1];
    if (!is_separator(*p) || !is_ascii_digit(left)) continue;
    if (*p == ',' && row_separator != ',' && decimal_comma_at(p, end)) {
      causes.decimal_commas = true;
    } else if (number_follows(p + 1, end)) {
      if (row_separator == 0) row_separator = *p;
      if (causes.separator == 0) causes.separator = *p;
    }
  }
}

}  // namespace

void bump_causes_init(bump_causes& causes) {
  causes = {false, wide_text::none, false, 0};
}

void note_skip(bump_causes& causes, const bump_skip& skip) {
  if (skip.reason == skip_reason::number_cut) return;
  if (skip.place.line == 1 && skip.place.column == 1) {
    if (skip.reason == skip_reason::not_a_number &&
        begins_with(skip, "\xef\xbb\xbf", 3)) {
      causes.utf8_mark = true;
    }
    if (causes.wide == wide_text::none) causes.wide = wide_mark(skip);
  }
  if (causes.wide == wide_text::none) {
    causes.wide = wide_pattern(skip.excerpt, skip.excerpt_length);
  }
  if (skip.reason == skip_reason::not_a_number) note_row(causes, skip);
}

std::size_t print_causes(const char* bump_path, const bump_causes& causes) {
  std::size_t lines = 0;
  if (causes.utf8_mark) {
    std::printf(
        "%s: begins with a UTF-8 byte-order mark, three bytes that Tessera "
        "reads as text, not a number, so its first line is skipped: save the "
        "file as plain text without a byte-order mark\n",
        bump_path);
    ++lines;
  }
  if (causes.wide != wide_text::none) {
    const bool utf16 = causes.wide == wide_text::utf16;
    std::printf(
        "%s: is %s text, %s bytes a character: Tessera reads it byte by "
        "byte, and a zero byte ends a line's text, so values are lost: save "
        "the file as plain text (UTF-8) without a byte-order mark\n",
        bump_path, utf16 ? "UTF-16" : "UTF-32", utf16 ? "two" : "four");
    ++lines;
  }
  if (causes.decimal_commas) {
    std::printf(
        "%s: decimal commas, as in 1,5: Tessera reads a number only up to "
        "its comma and skips the rest of the line: write a point, as in 1.5\n",
        bump_path);
    ++lines;
  }
  if (causes.separator != 0) {
    std::printf(
        "%s: values separated by '%c', not by white space: Tessera reads a "
        "value only up to the '%c' and skips the rest of the line: separate "
        "values with spaces or newlines\n",
        bump_path, causes.separator, causes.separator);
    ++lines;
  }
  return lines;
}

}  // namespace tessera
