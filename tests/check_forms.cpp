// Holds every fast form this build has to the plain one, where GoogleTest
// and OpenSSL are not to be had (a cross build run under an emulator):
// - each record decipher form, and decipher_records as chosen, against
//   decipher_block on the four blocks in turn and the interleave undone,
//   for every count from 0 to 17 and a table's worth, leaving the bytes
//   around the records as they were;
// - each newline mask against a loop over the bytes, on blocks of the
//   bytes a word test could confuse with a newline;
// - each form's next_run against the plain reader's pieces, and its
//   skip_pieces against skip_pieces_plain from every position of a run;
// - the bump file's conversion against the table of forms, whose
//   expectations are written in it (tests/support/conversion_table.h),
//   and against exact rounding on numbers from the whole float range: each
//   float written out exactly, in its shortest form and in hexadecimal
//   reads back as itself, and each half-way point to the next float reads
//   as the even one of the two, and a hair above or below it as the float
//   on that side. The expectations come from the floats themselves, not
//   from the C library, so they hold on every one. Then all of it again
//   with the processor flushing subnormal numbers to zero, where this
//   build can set that mode (tests/support/flush_mode.h).
// Prints what it checked, and exits 1 where any form differs.
//   tessera_check_forms
#include <algorithm>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "conversion_table.h"
#include "crypto/tea_forms.h"
#include "flush_mode.h"
#include "records_in_turn.h"
#include "tool/storage.h"
#include "tool/text/float_scan.h"
#include "tool/text/newline_mask.h"
#include "tool/text/piece_reader.h"

using namespace tessera;

namespace {

using bytes = std::vector<std::uint8_t>;

bool differs(const char* what, const std::string& where) {
  std::printf("check-forms: %s differs from the plain form (%s)\n", what,
              where.c_str());
  return false;
}

bool check_records(const char* name, records_function decipher,
                   std::mt19937& rng) {
  constexpr std::size_t guard = 2 * record_size;
  constexpr std::uint8_t guard_byte = 0xA5;
  std::vector<std::size_t> counts;
  for (std::size_t count = 0; count <= 17; ++count) counts.push_back(count);
  counts.push_back(value_capacity + 1);  // a table and its header
  std::size_t checked = 0;
  for (const std::size_t count : counts) {
    for (int round = 0; round < 8; ++round) {
      bytes records(count * record_size);
      for (auto& b : records) b = static_cast<std::uint8_t>(rng());
      // Laid out whole, then filled in: the records between guard bytes.
      bytes expected(guard + records.size() + guard, guard_byte);
      bytes buffer = expected;
      const bytes clear = records_in_turn(records);
      std::copy(clear.begin(), clear.end(), expected.begin() + guard);
      std::copy(records.begin(), records.end(), buffer.begin() + guard);
      decipher(buffer.data() + guard, count);
      if (buffer != expected) {
        return differs(name, std::to_string(count) + " records, round " +
                                 std::to_string(round));
      }
      checked += count;
    }
  }
  std::printf("tea %s: %zu records as decipher_block gives them\n", name,
              checked);
  return true;
}

bool check_mask(const newline_form& form, std::mt19937& rng) {
  const char near[] = {'\n', '\n',       0x0b, 0x09, 0x0a | 0x40, char(0x8a),
                       0x00, char(0xff), 0x0e, 0x02, '1',         0x7f};
  constexpr int rounds = 20000;
  for (int round = 0; round < rounds; ++round) {
    char block[64];
    for (char& c : block) c = near[rng() % sizeof near];
    std::uint64_t expected = 0;
    for (std::size_t i = 0; i < 64; ++i) {
      if (block[i] == '\n') expected |= std::uint64_t{1} << i;
    }
    if (form.mask(block) != expected) {
      return differs(form.name, "mask, round " + std::to_string(round));
    }
  }
  std::printf("newline %s: %d blocks as the bytes say\n", form.name, rounds);
  return true;
}

// Lines of every kind the bump reader meets, over several reads, with a
// line longer than a piece and a last line without a newline.
std::string sample_text(std::mt19937& rng) {
  static const char* const lines[] = {
      "1", "-2.5", "abc 1 2 3", " x 4", "", "   ", "4.5\r", "z", "7 8", "nan"};
  std::string text;
  for (int n = 0; n < 20000; ++n) {
    text += lines[rng() % std::size(lines)];
    text += '\n';
  }
  text.append(line_size + 100, '5');
  text += "\n9";
  return text;
}

// The pieces of text as read by next or, without one, by next_piece.
bool pieces_of(const std::string& text, const newline_form* form,
               std::vector<std::string>& pieces) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr ||
      std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
    std::printf("check-forms: cannot write a temporary file\n");
    return false;
  }
  std::rewind(file);
  std::vector<char> area(line_size);
  piece_reader reader;
  piece_reader_init(reader, file);
  char* run = nullptr;
  std::size_t length = 0;
  while (form != nullptr ? form->next_run(area.data(), reader, run, length)
                         : next_piece(area.data(), reader, run, length)) {
    std::size_t from = 0;
    for (std::size_t n = 0; n < length; ++n) {
      if (run[n] == '\n' || n + 1 == length) {
        pieces.emplace_back(run + from, n + 1 - from);
        from = n + 1;
      }
    }
  }
  std::fclose(file);
  return true;
}

bool check_runs(const newline_form& form, const std::string& text,
                const std::vector<std::string>& plain) {
  std::vector<std::string> pieces;
  if (!pieces_of(text, &form, pieces)) return false;
  if (pieces != plain) return differs(form.name, "next_run");
  std::printf("newline %s: %zu pieces as the plain reader cuts them\n",
              form.name, pieces.size());
  return true;
}

bool check_skips(const newline_form& form, const std::string& text) {
  piece_filter none{};
  classify_piece_filter(none);
  piece_filter letters{};
  for (int c = 'a'; c <= 'z'; ++c) letters.pass_over[c] = true;
  classify_piece_filter(letters);
  // A run as next_run gives one: whole pieces, the zeros after them.
  std::vector<char> area(line_size);
  const std::size_t length =
      text.rfind('\n', std::min(text.size(), line_size - 1) - 1) + 1;
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length),
            area.begin());
  const char* end = area.data() + length;
  std::size_t checked = 0;
  for (const piece_filter& filter : {none, letters}) {
    for (const char* p = area.data(); p < end; ++p, ++checked) {
      if (form.skip_pieces(area.data(), p, end, filter) !=
          skip_pieces_plain(p, end, filter)) {
        return differs(form.name,
                       "skip_pieces at " + std::to_string(p - area.data()));
      }
    }
  }
  std::printf("newline %s: skip_pieces from %zu places as the plain form\n",
              form.name, checked);
  return true;
}

// ---- The conversion ----

// What the conversion gives for text (a zero after it is added), alone
// and with a newline and white space after it, where the digits after a
// point are read eight at a time; false where either differs from what is
// expected.
bool converts_as(std::string_view text, bool converted, std::uint32_t bits,
                 std::size_t consumed) {
  for (const std::size_t padding : {std::size_t{0}, std::size_t{16}}) {
    std::string copy(text);
    if (padding != 0) {
      // In two steps: g++ 12 at -O3 warns of an overlap in the operator+
      // of a literal and a temporary string.
      copy += '\n';
      copy.append(padding - 1, ' ');
    }
    const scanned_float got =
        scan_float(copy.c_str(), copy.c_str() + copy.size());
    const auto got_bits = std::bit_cast<std::uint32_t>(got.value);
    if (got.converted != converted || got_bits != bits ||
        got.consumed != consumed) {
      char shown[96];
      std::snprintf(
          shown, sizeof shown, "%s %08x after %zu, expected %s %08x after %zu",
          got.converted ? "converts" : "fails", got_bits, got.consumed,
          converted ? "converts" : "fails", bits, consumed);
      const std::string excerpt(text.substr(0, 60));
      std::printf("check-forms: the conversion of \"%s\"%s%s: %s\n",
                  excerpt.c_str(), text.size() > 60 ? "..." : "",
                  padding != 0 ? " and white space" : "", shown);
      return false;
    }
  }
  return true;
}

// Writes value with to_chars as format gives it (precision < 0: the
// shortest form), behind prefix.
template <typename T>
std::string written(T value, std::chars_format format, int precision,
                    const char* prefix = "") {
  char text[400];
  const std::to_chars_result r =
      precision < 0
          ? std::to_chars(text, text + sizeof text, value, format)
          : std::to_chars(text, text + sizeof text, value, format, precision);
  std::string s(prefix);
  if (r.ec == std::errc{}) s.append(text, r.ptr);
  return s;
}

// The double d bits further on.
double double_step(double d, int steps) {
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(d) +
                               static_cast<std::uint64_t>(steps));
}

// A text and the float it must give.
struct reading {
  std::string text;
  std::uint32_t bits;
};

// The texts of one finite float f (bits, sign clear) and what each must
// read as: f exactly (enough digits for any float's exact value, 112 at
// most), in its shortest form, in hexadecimal; the half-way point to the
// next float exactly (the even one of the two: a double holds it, and 200
// digits write any double of the float range exactly), and a double's
// unit above and below it. Then the same texts negated.
void add_readings(std::uint32_t bits, std::vector<reading>& readings) {
  constexpr std::uint32_t sign_bit = std::uint32_t{1} << 31;
  const float f = std::bit_cast<float>(bits);
  const auto next = bits + 1;  // the next float, infinity after the largest
  const double half_way =
      next == 0x7f800000u
          ? 0x1.fffffep127 + 0x1p103
          : (double{f} + double{std::bit_cast<float>(next)}) / 2;
  const std::uint32_t even = (bits & 1) == 0 ? bits : next;
  const reading plain[] = {
      {written(double{f}, std::chars_format::scientific, 150), bits},
      {written(f, std::chars_format::general, -1), bits},
      {written(f, std::chars_format::hex, -1, "0x"), bits},
      {written(half_way, std::chars_format::scientific, 200), even},
      {written(double_step(half_way, 1), std::chars_format::scientific, 200),
       next},
      {written(double_step(half_way, -1), std::chars_format::scientific, 200),
       bits},
  };
  for (const reading& r : plain) {
    readings.push_back(r);
    readings.push_back({"-" + r.text, r.bits | sign_bit});
  }
}

// Floats from the whole range: the edges (zero and the smallest
// subnormals, the border of the normal floats, the largest float), every
// power of two, and bit patterns drawn at random, a quarter of them
// subnormal; and their readings. Made before any mode is set: the
// library that writes them out computes in floating point.
std::vector<reading> whole_range_readings(std::size_t& floats) {
  std::vector<std::uint32_t> bits;
  for (std::uint32_t b = 0; b < 300; ++b) {
    bits.push_back(b);
    bits.push_back(0x00800000 - 150 + b);
    bits.push_back(0x7f7fffff - b);
  }
  for (std::uint32_t exponent = 0; exponent < 255; ++exponent) {
    bits.push_back(exponent << 23);
  }
  std::mt19937 rng(31);
  constexpr int drawn = 6000;
  for (int n = 0; n < drawn;) {
    const std::uint32_t b = rng() & 0x7fffffff;
    if ((b & 0x7f800000) == 0x7f800000) continue;  // not finite
    bits.push_back(n++ % 4 == 0 ? b & 0x007fffff : b);
  }
  std::vector<reading> readings;
  for (const std::uint32_t b : bits) add_readings(b, readings);
  floats = bits.size();
  return readings;
}

// The table, the long forms and the readings of the whole range.
bool check_conversion(const char* setting, const std::vector<reading>& readings,
                      std::size_t floats) {
  std::size_t rows = 0;
  for (const conversion_case& row : conversion_table) {
    if (!converts_as(row.text, row.converted, row.bits, row.consumed)) {
      return false;
    }
    ++rows;
  }
  for (const long_conversion_case& row : long_forms()) {
    if (!converts_as(row.text, row.converted, row.bits, row.consumed)) {
      return false;
    }
    ++rows;
  }
  std::printf("conversion%s: %zu forms as the table says\n", setting, rows);
  for (const reading& r : readings) {
    if (!converts_as(r.text, true, r.bits, r.text.size())) return false;
  }
  std::printf(
      "conversion%s: %zu texts of %zu floats of the whole range as exact "
      "rounding gives them\n",
      setting, readings.size(), floats);
  return true;
}

// The conversion as it is, and with the processor flushing subnormal
// numbers to zero where this build can make it.
bool check_conversions() {
  std::size_t floats = 0;
  const std::vector<reading> readings = whole_range_readings(floats);
  bool ok = check_conversion("", readings, floats);
  if (!set_flush_mode(true)) {
    std::printf("conversion, flushing subnormals: this build cannot set it\n");
    return ok;
  }
  if (!flushes_subnormals()) {
    set_flush_mode(false);
    std::printf(
        "check-forms: flush-to-zero was set, but a subnormal product did "
        "not come out as zero\n");
    return false;
  }
  ok = check_conversion(", flushing subnormals", readings, floats) && ok;
  set_flush_mode(false);
  return ok;
}

}  // namespace

int main() {
  std::mt19937 rng(2024);
  bool ok = check_records("dispatched", decipher_records, rng);
  for (const tea_form& form : tea_forms) {
    if (!form.usable()) {
      std::printf("tea %s: this processor lacks it\n", form.name);
      continue;
    }
    ok = check_records(form.name, form.decipher, rng) && ok;
  }
  std::mt19937 text_rng(7);
  const std::string text = sample_text(text_rng);
  std::vector<std::string> plain;
  ok = pieces_of(text, nullptr, plain) && ok;
  for (const newline_form& form : newline_forms) {
    if (!form.usable()) {
      std::printf("newline %s: this processor lacks it\n", form.name);
      continue;
    }
    ok = check_mask(form, rng) && ok;
    ok = check_runs(form, text, plain) && ok;
    ok = check_skips(form, text) && ok;
  }
  ok = check_conversions() && ok;
  std::printf(ok ? "every form as the plain one\n" : "forms differ\n");
  return ok ? 0 : 1;
}
