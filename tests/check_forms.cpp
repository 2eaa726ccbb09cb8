// Holds every fast form this build has to the plain one, where GoogleTest
// and OpenSSL are not to be had (a cross build run under an emulator):
// - each record decipher form, and decipher_records as chosen, against
//   decipher_block on the four blocks in turn and the interleave undone,
//   for every count from 0 to 17 and a table's worth, leaving the bytes
//   around the records as they were;
// - each newline mask against a loop over the bytes, on blocks of the
//   bytes a word test could confuse with a newline;
// - each form's next_run against the plain reader's pieces, and its
//   skip_pieces against skip_pieces_plain from every position of a run.
// Prints what it checked, and exits 1 where any form differs.
//   tessera_check_forms
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "crypto/tea_forms.h"
#include "records_in_turn.h"
#include "tool/newline_mask.h"
#include "tool/piece_reader.h"
#include "tool/storage.h"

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
  piece_reader_init(reader);
  char* run = nullptr;
  std::size_t length = 0;
  while (form != nullptr
             ? form->next_run(file, area.data(), reader, run, length)
             : next_piece(file, area.data(), reader, run, length)) {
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
  for (const newline_form* form : newline_forms) {
    if (!form->usable()) {
      std::printf("newline %s: this processor lacks it\n", form->name);
      continue;
    }
    ok = check_mask(*form, rng) && ok;
    ok = check_runs(*form, text, plain) && ok;
    ok = check_skips(*form, text) && ok;
  }
  std::printf(ok ? "every form as the plain one\n" : "forms differ\n");
  return ok ? 0 : 1;
}
