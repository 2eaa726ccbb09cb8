/*
 * Implements tessera-check: parse_options reads the command line, then check loads the table from
 * gtk_file, walks bump_file as Tessera reads it, and prints the kept skips, their likely causes,
 * every entry with --list, and last the outcome. No single write is checked; run_check asks once
 * at the end whether everything reached standard output. The status is success only when
 * print_outcome says Tessera would seal the file and that output arrived.
 */
#include "check_run.h"

#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/bytes.h"
#include "bump_causes.h"
#include "bump_walk.h"
#include "messages.h"
#include "program_info.h"
#include "tessera.h"
#include "tool/messages.h"
#include "tool/run.h"
#include "tool/signals.h"
#include "tool/storage.h"
#include "tool/text/piece_reader.h"
#include "value_text.h"

namespace tessera {

namespace {

constexpr program_info check_info = {
    "tessera-check", check_usage_message,
    "Reads gtk_file and bump_file as Tessera does, and writes nothing.\n"
    "Prints, in this order:\n"
    "  bump_file:LINE:COLUMN: for every place where the reading skipped text,\n"
    "    marked where that text holds a digit (a value may be lost);\n"
    "  a line for each likely cause of those skips, with what to do instead:\n"
    "    a byte-order mark, UTF-16 or UTF-32 text, decimal commas, values\n"
    "    separated by ';', ',' or '|';\n"
    "  with --list, one line per entry: index, entry kind, entry key, the\n"
    "    value as it would be sealed, and LINE:COLUMN where it began;\n"
    "  where a value beyond the table's entries begins, or how many values\n"
    "    are missing;\n"
    "  a last line saying whether Tessera would seal bump_file.\n"
    "Exit status 0 exactly when Tessera would seal bump_file: the answer to\n"
    "whether a run of Tessera will succeed. With --strict, 1 also where\n"
    "skipped text holds a digit: for a build script that must stop on any\n"
    "value that may be lost, even where the count comes out right.\n"};

// Standard output is judged once, at the end (ferror and the flush), so
// no single write is checked.
void put(const char* text) { static_cast<void>(std::fputs(text, stdout)); }
void put(char c) { static_cast<void>(std::putchar(c)); }

// Prints text[0, length) between quotes, each byte that is not printable
// ASCII (and the quote and the backslash) escaped as C spells it.
void print_quoted(const char* text, std::size_t length) {
  put('"');
  for (std::size_t n = 0; n < length; ++n) {
    // Cast to unsigned char so bytes from 0x80 up compare as 128 to 255 and print as two hex
    // digits.
    const auto c = static_cast<unsigned char>(text[n]);
    switch (c) {
      case '"':
        put("\\\"");
        break;
      case '\\':
        put("\\\\");
        break;
      case '\t':
        put("\\t");
        break;
      case '\n':
        put("\\n");
        break;
      case '\r':
        put("\\r");
        break;
      default:
        // Space (0x20) through '~' (0x7E) print as they are; DEL and every byte from 0x80 up are
        // escaped, e.g. byte 0xC3 prints as \xc3.
        if (c >= 0x20 && c < 0x7F) {
          put(static_cast<char>(c));
        } else {
          std::printf("\\x%02x", static_cast<unsigned>(c));
        }
        break;
    }
  }
  put('"');
}

void print_place(const char* bump_path, const bump_place& place) {
  std::printf("%s:%" PRIu64 ":%" PRIu64 ": ", bump_path, place.line,
              place.column);
}

// One line per skip: the place, the reason, then the skipped text quoted. A cut number returns
// early, since it shows the text on both sides of the cut instead of a length and a digit note.
void print_skip(const char* bump_path, const bump_skip& skip) {
  print_place(bump_path, skip.place);
  switch (skip.reason) {
    case skip_reason::not_a_number:
      if (skip.full_piece) {
        std::printf("not a number, skipped to the end of its %zu-byte piece: ",
                    max_piece);
      } else {
        put("not a number, skipped to the end of the line: ");
      }
      break;
    case skip_reason::after_zero_byte:
      put("a zero byte ends the line's text, skipped after it: ");
      break;
    case skip_reason::number_cut:
      std::printf(
          "a number cut in two where the line is read in %zu-byte pieces, "
          "read apart: ",
          max_piece);
      // A leading "..." marks that the text before the cut is longer than the part shown.
      if (skip.length > skip.excerpt_length) put("...");
      print_quoted(skip.excerpt, skip.excerpt_length);
      put(" | ");
      print_quoted(skip.after_cut, skip.after_cut_length);
      put('\n');
      return;
  }
  print_quoted(skip.excerpt, skip.excerpt_length);
  // Text longer than its excerpt adds the full length, e.g. a 300-byte skip ends in "... (300
  // bytes)".
  if (skip.length > skip.excerpt_length) {
    std::printf("... (%zu bytes)", skip.length);
  }
  if (skip.holds_digit) put(", holds a digit: a value may be lost");
  put('\n');
}

// Prints index, kind and key (as 8 zero-padded hex digits), then, for indexes below the values
// read, the little-endian word at index * word_size taken bit for bit as a float, and where it
// began. With 5 values read, index 5 onward prints "missing".
void print_entry(std::uint32_t index, std::uint32_t kind, std::uint32_t key,
                 const std::uint8_t* value_table, const bump_walk& walk) {
  std::printf("%" PRIu32 " %" PRIu32 " %08" PRIx32 " ", index, kind, key);
  if (index >= walk.values) {
    put("missing\n");
    return;
  }
  char text[value_text_size];
  value_text(std::bit_cast<float>(load32_le(value_table + index * word_size)),
             text);
  const bump_place& place = walk.value_places[index];
  std::printf("%s %" PRIu64 ":%" PRIu64 "\n", text, place.line, place.column);
}

// Tessera's message for bump_path, inside a line of its own: its text
// without the newline.
void print_tessera_message(const char* format, const char* bump_path) {
  // Splits the format at its first %s and prints the part before, the path, and the part after
  // without its last character, so the format must hold %s and end in a newline; "cannot read
  // %s\n" with b.txt prints "cannot read b.txt".
  const char* slot = std::strstr(format, "%s");
  const std::size_t tail = std::strlen(slot + 2) - 1;  // the newline left out
  std::printf("%.*s%s%.*s", static_cast<int>(slot - format), format, bump_path,
              static_cast<int>(tail), slot + 2);
}

// "1 value", "2 values": count and the word that goes with it.
void print_count(std::uint32_t count, const char* one, const char* many) {
  std::printf("%" PRIu32 " %s", count, count == 1 ? one : many);
}

// The lines on the count of values and the outcome; true where Tessera
// would seal the file, and with strict only where no skipped text holds a
// digit either.
bool print_outcome(const char* bump_path, std::uint32_t entry_count,
                   const bump_walk& walk, bool strict) {
  // A place line of 0 stands for no value beyond the entries, so a wrong count with a place means
  // one too many; without one it means too few, e.g. 10 entries and 7 values prints "3 values
  // missing".
  if (walk.outcome == bump_outcome::wrong_count && walk.extra_place.line != 0) {
    print_place(bump_path, walk.extra_place);
    put("one value more than the table's ");
    print_count(entry_count, "entry", "entries");
    put(", where Tessera stops reading\n");
  } else if (walk.outcome == bump_outcome::wrong_count) {
    std::printf("%s: ", bump_path);
    print_count(entry_count - walk.values, "value", "values");
    put(" missing\n");
  }

  std::printf("%s: ", bump_path);
  if (walk.outcome == bump_outcome::read_error) {
    put("a read failed after ");
    print_count(walk.values, "value", "values");
  } else {
    // Reading stops at the first extra value, so the count read is not the file's full count.
    if (walk.extra_place.line != 0) put("more than ");
    print_count(walk.values, "value", "values");
    put(" for ");
    print_count(entry_count, "entry", "entries");
  }
  switch (walk.outcome) {
    case bump_outcome::ok:
      put(": Tessera would seal it");
      // With --strict a sealable file still fails where any skipped text held a digit; this line
      // ends with its own newline and returns, so the closing ")\n" below is not printed.
      if (strict && walk.digit_skips != 0) {
        put(", but a value may be lost: skipped text holds a digit in ");
        std::printf("%" PRIu64 " %s (--strict)\n", walk.digit_skips,
                    walk.digit_skips == 1 ? "place" : "places");
        return false;
      }
      put('\n');
      return true;
    case bump_outcome::wrong_count:
      put(": Tessera would refuse it (");
      print_tessera_message(wrong_entry_count, bump_path);
      break;
    case bump_outcome::read_error:
      put(": Tessera would refuse it (");
      print_tessera_message(read_failed, bump_path);
      break;
  }
  // Tessera's message ends with its newline; the outcome line with ")".
  put(")\n");
  return false;
}

struct check_options {
  bool list;
  bool strict;
  const char* gtk_path;
  const char* bump_path;
};

// Options first or anywhere before "--": --list, --strict, and --help or
// --version, which answer at once. Anything else that begins with '-'
// (but "-" alone) is a mistake.
enum class parsed { check, answered, wrong };

// Resets options first; status is set only for --help or --version. An argument is an option only
// before "--" and where it starts with '-' and has a second character, so "-" alone is a path.
// Exactly two paths: "a --list b" parses, "a b c" does not.
parsed parse_options(int argc, const char* const* argv, check_options& options,
                     int& status) {
  options = {false, false, nullptr, nullptr};
  const char* paths[2] = {nullptr, nullptr};
  int path_count = 0;
  bool options_end = false;
  for (int n = 1; n < argc; ++n) {
    const char* arg = argv[n];
    if (!options_end && arg[0] == '-' && arg[1] != 0) {
      if (std::strcmp(arg, "--") == 0) {
        options_end = true;
      } else if (std::strcmp(arg, "--list") == 0) {
        options.list = true;
      } else if (std::strcmp(arg, "--strict") == 0) {
        options.strict = true;
      } else if (std::strcmp(arg, "--help") == 0) {
        status = print_help(check_info);
        return parsed::answered;
      } else if (std::strcmp(arg, "--version") == 0) {
        status = print_version(check_info);
        return parsed::answered;
      } else {
        return parsed::wrong;
      }
      continue;
    }
    // A third path fails at once, before later arguments are seen, so "a b c --help" is wrong, not
    // answered.
    if (path_count == 2) return parsed::wrong;
    paths[path_count++] = arg;
  }
  if (path_count != 2) return parsed::wrong;
  options.gtk_path = paths[0];
  options.bump_path = paths[1];
  return parsed::check;
}

// Returns what print_outcome returns, or false after a failure message. The table is wiped on
// every path once loaded: before the open failure message, and after the entries are listed, its
// last use.
bool check(const check_options& options) {
  tessera_table table;
  const int loaded = tessera_load_table_file(options.gtk_path, &table);
  if (loaded != TESSERA_OK) {
    print_failure(static_cast<tessera_status>(loaded), options.gtk_path);
    return false;
  }
  // Copied out because the table is wiped before print_outcome needs the count.
  const std::uint32_t entry_count = table.entry_count;

  // Read as Tessera reads it: in binary mode, unbuffered.
  std::FILE* file = std::fopen(options.bump_path, "rb");
  if (file == nullptr) {
    tessera_wipe_table(&table);
    print_failure(TESSERA_ERROR_OPEN, options.bump_path);
    return false;
  }
  // setvbuf has to come before any read on the stream, hence right after fopen.
  static_cast<void>(std::setvbuf(file, nullptr, _IONBF, 0));
  std::uint8_t value_table[value_table_size];
  std::uint8_t line_area[line_size];
  bump_walk walk;
  walk_bump_stream(file, entry_count, value_table, line_area, walk);
  static_cast<void>(std::fclose(file));

  // walk.kept holds at most kept_skips skips, so the loop stops at the smaller of skips and
  // kept_skips; the rest are only counted below, e.g. kept_skips + 30 skips prints "30 more".
  for (std::uint64_t n = 0; n < walk.skips && n < kept_skips; ++n) {
    print_skip(options.bump_path, walk.kept[n]);
  }
  if (walk.skips > kept_skips) {
    std::printf("%s: %" PRIu64 " more skipped places not shown\n",
                options.bump_path, walk.skips - kept_skips);
  }
  bump_causes causes;
  bump_causes_init(causes);
  // Causes are judged from the kept skips only, so later skips add nothing to them.
  for (std::uint64_t n = 0; n < walk.skips && n < kept_skips; ++n) {
    note_skip(causes, walk.kept[n]);
  }
  static_cast<void>(print_causes(options.bump_path, causes));
  if (options.list) {
    for (std::uint32_t n = 0; n < entry_count; ++n) {
      print_entry(n, table.kinds[n], table.keys[n], value_table, walk);
    }
  }
  tessera_wipe_table(&table);
  return print_outcome(options.bump_path, entry_count, walk, options.strict);
}

}  // namespace

int run_check(int argc, const char* const* argv) {
  ignore_write_signals();
  check_options options;
  int status = run_failed;
  switch (parse_options(argc, argv, options, status)) {
    case parsed::answered:
      return status;
    case parsed::wrong:
      // Like every message, the usage line is best effort: the status says 1.
      static_cast<void>(std::fputs(check_usage_message, stdout));
      return run_failed;
    case parsed::check:
      break;
  }
  // The output check runs even where check failed, flushing every line; success needs both the
  // seal and the output.
  const bool would_seal = check(options);
  // A line that never reached standard output fails the run.
  const bool printed = standard_output_reached();
  return would_seal && printed ? run_succeeded : run_failed;
}

}  // namespace tessera
