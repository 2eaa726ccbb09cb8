// The bump parser's fast paths held against the plain forms they replace:
// each conversion against sscanf(" %f%n") itself and the table of forms;
// the pieces of every run and of the plain reader, with every newline mask,
// against fgets; skipping pieces against its plain form; and whole
// streams, read errors included, against the reference loop in
// tests/support/bump_reference. Any divergence in a value's bits, a count
// of consumed characters, a piece or an outcome fails here.
#include <gtest/gtest.h>

#include <cfenv>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "bump_reference.h"
#include "bump_texts.h"
#include "conversion_table.h"
#include "flush_mode.h"
#include "tool/storage.h"
#include "tool/text/bump_parser.h"
#include "tool/text/float_scan.h"
#include "tool/text/newline_mask.h"
#include "tool/text/piece_reader.h"

using namespace tessera;

namespace {

// The conversion on text[0, size), which the caller has zero-terminated
// at text[size]: alone, and with a newline and white space after it, where
// the digits after a point are read eight at a time.
template <typename Check>
::testing::AssertionResult in_both_settings(const char* text, std::size_t size,
                                            Check check) {
  struct setting {
    const char* name;
    std::size_t padding;
  };
  for (const setting s : {setting{"alone", 0}, setting{"padded", 16}}) {
    std::string copy(text, size);
    if (s.padding != 0) {
      // In two steps: g++ 12 at -O3 warns of an overlap in the operator+
      // of a literal and a temporary string.
      copy += '\n';
      copy.append(s.padding - 1, ' ');
    }
    const scanned_float mine =
        scan_float(copy.data(), copy.data() + copy.size());
    ::testing::AssertionResult result = check(mine);
    if (!result) return result << " (" << s.name << ")";
  }
  return ::testing::AssertionSuccess();
}

std::uint32_t bits_of(float v) { return std::bit_cast<std::uint32_t>(v); }

::testing::AssertionResult differs(const std::string& text, bool converted,
                                   std::uint32_t bits, std::size_t consumed,
                                   const char* other, bool other_converted,
                                   std::uint32_t other_bits,
                                   std::size_t other_consumed) {
  char shown[64];
  std::snprintf(shown, sizeof shown, "%08x/%zu vs %08x/%zu", bits, consumed,
                other_bits, other_consumed);
  return ::testing::AssertionFailure()
         << "text \"" << text << "\": " << (converted ? "converts" : "fails")
         << ", " << other << " " << (other_converted ? "converts" : "fails")
         << " (" << shown << ")";
}

// Compares the conversion with sscanf on text[0, size).
::testing::AssertionResult same_as_sscanf(const char* text, std::size_t size) {
  const reference_scan plain = reference_scan_float(text);
  const auto plain_consumed = static_cast<std::size_t>(plain.consumed);
  return in_both_settings(text, size, [&](const scanned_float& mine) {
    if (mine.converted == plain.converted &&
        (!mine.converted || (bits_of(mine.value) == bits_of(plain.value) &&
                             mine.consumed == plain_consumed))) {
      return ::testing::AssertionSuccess();
    }
    return differs(std::string(text, size), mine.converted, bits_of(mine.value),
                   mine.consumed, "sscanf", plain.converted,
                   bits_of(plain.value), plain_consumed);
  });
}

::testing::AssertionResult same_as_sscanf(const std::string& text) {
  return same_as_sscanf(text.c_str(), text.size());
}

// Each row of the table of forms: the conversion gives what the row says,
// and so does sscanf, so that the rows, which tessera_check_forms holds
// the conversion to on every platform, are what glibc gives.
TEST(BumpScan, TableOfFormsAsWrittenAndAsSscanf) {
  for (const conversion_case& row : conversion_table) {
    const std::string text(row.text);
    SCOPED_TRACE("text \"" + text + "\"");
    EXPECT_TRUE(in_both_settings(
        text.c_str(), text.size(), [&](const scanned_float& mine) {
          if (mine.converted == row.converted &&
              bits_of(mine.value) == row.bits &&
              mine.consumed == row.consumed) {
            return ::testing::AssertionSuccess();
          }
          return differs(text, mine.converted, bits_of(mine.value),
                         mine.consumed, "the table", row.converted, row.bits,
                         row.consumed);
        }));
    const reference_scan plain = reference_scan_float(text.c_str());
    EXPECT_EQ(plain.converted, row.converted);
    EXPECT_EQ(bits_of(plain.value), row.bits);
    EXPECT_EQ(static_cast<std::size_t>(plain.consumed), row.consumed);
  }
}

// The long forms: 400 digits overflow, 300 zeros underflow, 2^-149 written
// out exactly, which converts without a range error, and numerals longer
// than a piece whose leading or trailing zeros the exponent undoes.
TEST(BumpScan, LongFormsMatchSscanf) {
  for (const long_conversion_case& row : long_forms()) {
    EXPECT_TRUE(same_as_sscanf(row.text));
    const scanned_float mine =
        scan_float(row.text.data(), row.text.data() + row.text.size());
    EXPECT_EQ(mine.converted, row.converted);
    EXPECT_EQ(bits_of(mine.value), row.bits);
    EXPECT_EQ(mine.consumed, row.consumed);
  }
}

// Three million tokens a run, a fifth of them near half-way points, each
// against sscanf; the seeds are fixed so a failure repeats.
TEST(BumpScan, GeneratedTokensMatchSscanf) {
  for (unsigned seed : {1u, 2u, 3u}) {
    token_source source(seed);
    int failures = 0;
    for (int n = 0; n < 1000000 && failures < 10; ++n) {
      const std::string token = source.next();
      const auto result = same_as_sscanf(token);
      if (!result) {
        ++failures;
        ADD_FAILURE() << "seed " << seed << " token " << n << ": "
                      << result.message();
      }
    }
  }
}

// A million generated tokens and the table of forms, for the tests of the
// processor's modes below, with what they give in the default mode.
struct mode_texts {
  std::vector<std::string> texts;
  std::vector<scanned_float> plain;
  std::string run;  // all of them on one line, for scan_floats
};

mode_texts texts_in_default_mode() {
  mode_texts t;
  token_source source(4);
  for (int n = 0; n < 1000000; ++n) t.texts.push_back(source.next());
  for (const conversion_case& row : conversion_table) {
    t.texts.emplace_back(row.text);
  }
  for (const std::string& text : t.texts) {
    t.plain.push_back(scan_float(text.c_str(), text.c_str() + text.size()));
    if (t.plain.back().converted && text.find_first_of(" \t\n") == text.npos &&
        text.find('\0') == text.npos) {
      t.run += text;
      t.run += ' ';
    }
  }
  return t;
}

// Each text gives what it gave in the default mode, and so does the run of
// them through scan_floats.
void expect_as_in_default_mode(const mode_texts& t, const char* mode) {
  int failures = 0;
  for (std::size_t n = 0; n < t.texts.size() && failures < 10; ++n) {
    const std::string& text = t.texts[n];
    const scanned_float now =
        scan_float(text.c_str(), text.c_str() + text.size());
    if (now.converted != t.plain[n].converted ||
        bits_of(now.value) != bits_of(t.plain[n].value) ||
        now.consumed != t.plain[n].consumed) {
      ++failures;
      ADD_FAILURE() << mode << ", text \"" << text << "\": "
                    << differs(text, now.converted, bits_of(now.value),
                               now.consumed, "in the default mode",
                               t.plain[n].converted, bits_of(t.plain[n].value),
                               t.plain[n].consumed)
                           .message();
    }
  }
  static std::vector<std::uint8_t> values(4 * 2000000);
  const scanned_run scan =
      scan_floats(t.run.c_str(), t.run.c_str() + t.run.size(), values.data(),
                  values.size() / 4);
  std::size_t n = 0;
  for (std::size_t k = 0; k < t.texts.size() && n < scan.stored; ++k) {
    const std::string& text = t.texts[k];
    if (!t.plain[k].converted || text.find_first_of(" \t\n") != text.npos ||
        text.find('\0') != text.npos) {
      continue;
    }
    ASSERT_EQ(load32_le(values.data() + 4 * n), bits_of(t.plain[k].value))
        << mode << ", in a run: \"" << text << "\"";
    ++n;
  }
}

// The same with the processor flushing subnormal numbers to zero.
TEST(BumpScan, FlushingSubnormalsChangesNothing) {
  if (!set_flush_mode(false)) {
    GTEST_SKIP() << "this build cannot set a flush-to-zero mode";
  }
  const mode_texts t = texts_in_default_mode();
  set_flush_mode(true);
  ASSERT_TRUE(flushes_subnormals());
  expect_as_in_default_mode(t, "flushing");
  set_flush_mode(false);
}

// The same in each other rounding mode, which a program the conversion
// runs in may have set: the fast rules round to nearest or step aside.
TEST(BumpScan, TheRoundingModeChangesNothing) {
  const mode_texts t = texts_in_default_mode();
  const struct {
    int mode;
    const char* name;
  } modes[] = {{FE_UPWARD, "upward"},
               {FE_DOWNWARD, "downward"},
               {FE_TOWARDZERO, "toward zero"}};
  for (const auto& m : modes) {
    ASSERT_EQ(std::fesetround(m.mode), 0) << m.name;
    expect_as_in_default_mode(t, m.name);
    std::fesetround(FE_TONEAREST);
  }
}

// The pieces fgets gives: their bytes up to what it read, measured with
// ftell since a zero byte may sit inside.
std::vector<std::string> fgets_pieces(std::FILE* file) {
  std::vector<std::string> pieces;
  std::vector<char> line(line_size);
  long before = std::ftell(file);
  while (std::fgets(line.data(), static_cast<int>(line_size), file) !=
         nullptr) {
    const long after = std::ftell(file);
    pieces.emplace_back(line.data(), static_cast<std::size_t>(after - before));
    before = after;
  }
  return pieces;
}

// The readers of pieces: the plain one, a piece a call, and the runs, with
// each newline mask form of the build that the processor has, cut after
// each newline.
struct piece_source {
  std::string name;
  const newline_form* form;  // null: the plain reader
};

std::vector<piece_source> piece_sources() {
  std::vector<piece_source> sources = {{"one memchr a piece", nullptr}};
  for (const newline_form& form : newline_forms) {
    if (form.usable()) {
      sources.push_back({std::string("runs, ") + form.name + " masks", &form});
    }
  }
  return sources;
}

std::vector<std::string> reader_pieces(const piece_source& source,
                                       std::FILE* file) {
  std::vector<std::string> pieces;
  std::vector<char> area(line_size);
  piece_reader reader;
  piece_reader_init(reader, file);
  char* text = nullptr;
  std::size_t length = 0;
  while (source.form != nullptr
             ? source.form->next_run(area.data(), reader, text, length)
             : next_piece(area.data(), reader, text, length)) {
    EXPECT_EQ(text[length], '\0');
    EXPECT_GE(text, area.data());
    EXPECT_LE(text + length, area.data() + line_size - 1);
    EXPECT_GT(length, 0u);
    // A run is whole pieces: a newline ends each, and nothing else does.
    std::size_t from = 0;
    for (std::size_t n = 0; n < length; ++n) {
      if (text[n] == '\n' || n + 1 == length) {
        pieces.emplace_back(text + from, n + 1 - from);
        from = n + 1;
      }
    }
    if (source.form == nullptr) {
      EXPECT_EQ(pieces.back().size(), length);
    }
  }
  return pieces;
}

TEST(BumpPieces, CutAsFgetsCuts) {
  std::mt19937_64 rng(7);
  for (int round = 0; round < 60; ++round) {
    const std::string text = random_text(rng);
    std::FILE* b = stream_of(text);
    ASSERT_NE(b, nullptr);
    const auto expected = fgets_pieces(b);
    std::fclose(b);
    for (const piece_source& source : piece_sources()) {
      SCOPED_TRACE("round " + std::to_string(round) + ", " + source.name);
      std::FILE* a = stream_of(text);
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(reader_pieces(source, a), expected);
      EXPECT_FALSE(std::ferror(a));
      std::fclose(a);
    }
  }
}

TEST(BumpPieces, ExactPieceSizes) {
  for (std::size_t length : {line_size - 2, line_size - 1, line_size,
                             line_size + 1, 2 * line_size - 2, 2 * line_size}) {
    for (bool newline : {false, true}) {
      std::string text(length, '7');
      if (newline) text += '\n';
      text += "8\n";
      std::FILE* b = stream_of(text);
      const auto expected = fgets_pieces(b);
      std::fclose(b);
      for (const piece_source& source : piece_sources()) {
        SCOPED_TRACE(std::to_string(length) +
                     (newline ? " + newline, " : ", ") + source.name);
        std::FILE* a = stream_of(text);
        EXPECT_EQ(reader_pieces(source, a), expected);
        std::fclose(a);
      }
    }
  }
}

// The pieces fgets gives on a stream that cannot tell its position: the
// text holds no zero byte, so each piece is as long as its string.
std::vector<std::string> fgets_strings(std::FILE* file) {
  std::vector<std::string> pieces;
  std::vector<char> line(line_size);
  while (std::fgets(line.data(), static_cast<int>(line_size), file) !=
         nullptr) {
    pieces.emplace_back(line.data());
  }
  return pieces;
}

// A read that fails part-way, in chunks of any size: the pieces before the
// failure are given, the one it cut short is not, as with fgets.
TEST(BumpPieces, ReadErrorsCutAsFgetsCuts) {
  std::mt19937_64 rng(17);
  for (int round = 0; round < 60; ++round) {
    failing_source plain;
    plain.bytes = random_text(rng);
    for (char& c : plain.bytes) {
      if (c == 0) c = 'z';
    }
    plain.fail_at = rng() % (plain.bytes.size() + 2);
    plain.chunk = 1 + rng() % 70000;
    failing_source copy = plain;
    std::FILE* b = failing_stream(copy);
    const auto expected = fgets_strings(b);
    EXPECT_EQ(std::ferror(b) != 0, plain.fail_at <= plain.bytes.size());
    std::fclose(b);
    for (const piece_source& source : piece_sources()) {
      SCOPED_TRACE("round " + std::to_string(round) + ", " + source.name +
                   ", fail at " + std::to_string(plain.fail_at) + " of " +
                   std::to_string(plain.bytes.size()));
      failing_source mine = plain;
      std::FILE* a = failing_stream(mine);
      EXPECT_EQ(reader_pieces(source, a), expected);
      EXPECT_EQ(std::ferror(a) != 0, plain.fail_at <= plain.bytes.size());
      std::fclose(a);
    }
  }
}

// Every form of the mask against the bytes themselves, on blocks of the
// bytes a word test could confuse with a newline: its neighbours, the
// same byte with the high bit set, zeros, and newlines side by side. Each
// form is its own test case; a form the processor lacks is skipped, saying
// so (scripts/check-cpu-forms checks which).
class NewlineMaskForm : public testing::TestWithParam<newline_form> {
 protected:
  void SetUp() override {
    if (!GetParam().usable()) {
      GTEST_SKIP() << "this processor lacks what the " << GetParam().name
                   << " form needs";
    }
  }
};

INSTANTIATE_TEST_SUITE_P(Forms, NewlineMaskForm,
                         testing::ValuesIn(newline_forms),
                         [](const auto& param_info) {
                           return std::string(param_info.param.name);
                         });

TEST_P(NewlineMaskForm, MatchesTheBytes) {
  std::mt19937_64 rng(19);
  const char near[] = {'\n', '\n',       0x0b, 0x09, 0x0a | 0x40, char(0x8a),
                       0x00, char(0xff), 0x0e, 0x02, '1',         0x7f};
  for (int round = 0; round < 20000; ++round) {
    char block[64];
    for (char& c : block) c = near[rng() % sizeof near];
    std::uint64_t expected = 0;
    for (std::size_t i = 0; i < 64; ++i) {
      if (block[i] == '\n') expected |= std::uint64_t{1} << i;
    }
    ASSERT_EQ(GetParam().mask(block), expected) << "round " << round;
  }
}

// next_run and skip_pieces use the first form of the table, widest first,
// that the processor can run: under scripts/check-cpu-forms, which
// emulates processors without the wider forms, this and the forms skipped
// above show that the choice sees what the processor has.
TEST(BumpPieces, ChosenMaskIsTheWidestUsable) {
  const newline_form* widest = nullptr;
  for (const newline_form& form : newline_forms) {
    if (form.usable()) {
      widest = &form;
      break;
    }
  }
  ASSERT_NE(widest, nullptr);
  EXPECT_EQ(&newline_form_chosen(), widest)
      << "chose " << newline_form_chosen().name << ", expected "
      << widest->name;
}

// Filters to skip by: none passed over, letters, blank lines, and random
// ones of many row patterns, where the classes take in more characters
// than the filter stops at and pass_over must decide.
std::vector<piece_filter> test_filters(std::mt19937_64& rng) {
  std::vector<piece_filter> filters(5);
  for (int c = 'a'; c <= 'z'; ++c) filters[1].pass_over[c] = true;
  filters[2].pass_over[static_cast<unsigned char>('\n')] = true;
  filters[2].pass_over[static_cast<unsigned char>(' ')] = true;
  for (std::size_t k = 3; k < filters.size(); ++k) {
    for (bool& pass : filters[k].pass_over) pass = rng() % 8 != 0;
  }
  for (piece_filter& filter : filters) classify_piece_filter(filter);
  return filters;
}

// The classes take in every character a filter does not pass over, and no
// other where the rows of 16 make at most eight patterns.
TEST(BumpPieces, FilterClassesHoldWhatTheFilterStopsAt) {
  std::mt19937_64 rng(19);
  std::vector<piece_filter> filters = test_filters(rng);
  piece_filter digits_and_signs{};
  for (bool& pass : digits_and_signs.pass_over) pass = true;
  for (const char c : std::string("0123456789.+-iInN \t\n\v\f\r")) {
    digits_and_signs.pass_over[static_cast<unsigned char>(c)] = false;
  }
  classify_piece_filter(digits_and_signs);
  filters.push_back(digits_and_signs);
  for (std::size_t k = 0; k < filters.size(); ++k) {
    SCOPED_TRACE("filter " + std::to_string(k));
    const piece_filter& f = filters[k];
    std::set<std::vector<bool>> patterns;
    for (int high = 0; high < 16; ++high) {
      std::vector<bool> row;
      for (int low = 0; low < 16; ++low) {
        row.push_back(!f.pass_over[high * 16 + low]);
      }
      if (std::find(row.begin(), row.end(), true) != row.end()) {
        patterns.insert(row);
      }
    }
    for (int c = 0; c < 256; ++c) {
      const bool classed =
          (f.low_classes[c % 16] & f.high_classes[c / 16]) != 0;
      if (!f.pass_over[c]) {
        EXPECT_TRUE(classed) << c;
      }
      if (patterns.size() <= 8) {
        EXPECT_EQ(classed, !f.pass_over[c]) << c;
      }
    }
  }
}

// Skipping the rest of a piece and the pieces a filter passes over, from
// every position of real runs, with the masks and with memchr.
TEST(BumpPieces, SkipPiecesAsThePlainForm) {
  std::mt19937_64 rng(23);
  const std::vector<piece_filter> filters = test_filters(rng);
  for (int round = 0; round < 20; ++round) {
    const std::string text = random_text(rng);
    std::FILE* file = stream_of(text);
    std::vector<char> area(line_size);
    piece_reader reader;
    piece_reader_init(reader, file);
    char* run = nullptr;
    std::size_t length = 0;
    while (next_run(area.data(), reader, run, length)) {
      const char* end = run + length;
      for (std::size_t at = 0; at < length; at += 1 + rng() % 7) {
        for (const piece_filter& filter : filters) {
          const char* plain = skip_pieces_plain(run + at, end, filter);
          for (const newline_form& form : newline_forms) {
            if (!form.usable()) continue;
            ASSERT_EQ(form.skip_pieces(area.data(), run + at, end, filter),
                      plain)
                << form.name << ", round " << round << " at " << at;
          }
          ASSERT_EQ(skip_pieces(area.data(), run + at, end, filter), plain);
        }
      }
    }
    std::fclose(file);
  }
}

// The stream's own error flag is not compared: after one too many values
// the fast reader may already have read ahead into a failing block, which
// no one sees, since the outcome and the message are decided by then.
struct parse_result {
  bump_outcome outcome;
  std::vector<std::uint8_t> table;
};

template <typename Parse>
parse_result parse_with(Parse parse, std::FILE* file, std::uint32_t count) {
  std::vector<std::uint8_t> table(value_table_size, 0xAB);
  std::vector<std::uint8_t> area(line_size);
  const bump_outcome outcome = parse(file, count, table.data(), area.data());
  return {outcome, table};
}

void expect_same(const parse_result& fast, const parse_result& plain) {
  EXPECT_EQ(fast.outcome, plain.outcome);
  EXPECT_TRUE(fast.table == plain.table) << "the value tables differ";
}

std::uint32_t values_in(const std::string& text) {
  std::FILE* file = stream_of(text);
  const parse_result r = parse_with(reference_parse_bump_stream, file,
                                    static_cast<std::uint32_t>(value_capacity));
  std::fclose(file);
  std::uint32_t n = 0;
  while (n < value_capacity &&
         load32_le(r.table.data() + 4 * n) != 0xABABABABu) {
    ++n;
  }
  return n;
}

// The tool's parse and the plain loop's on the same text.
void expect_same_as_plain_loop(const std::string& text, std::uint32_t count) {
  std::FILE* a = stream_of(text);
  std::FILE* b = stream_of(text);
  expect_same(parse_with(parse_bump_stream, a, count),
              parse_with(reference_parse_bump_stream, b, count));
  std::fclose(a);
  std::fclose(b);
}

// Whole streams, with entry_count at the number of values, one below it
// (one too many) and above it (too few).
TEST(BumpStream, SameOutcomeAndValuesAsThePlainLoop) {
  std::mt19937_64 rng(11);
  for (int round = 0; round < 60; ++round) {
    const std::string text = random_text(rng);
    // No run has more than value_capacity entries.
    const std::uint32_t n = values_in(text);
    const auto cap = static_cast<std::uint32_t>(value_capacity);
    for (std::uint32_t count : {n, n == 0 ? 0 : n - 1, std::min(n + 1, cap)}) {
      SCOPED_TRACE("round " + std::to_string(round) + " entry_count " +
                   std::to_string(count));
      expect_same_as_plain_loop(text, count);
    }
  }
}

// Lines of generated tokens, so that every odd form also meets its
// neighbours: what one conversion leaves is where the next one starts.
TEST(BumpStream, GeneratedLinesMatchThePlainLoop) {
  token_source source(5);
  std::mt19937_64 rng(5);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    expect_same_as_plain_loop(token_lines(source, rng, 400),
                              static_cast<std::uint32_t>(value_capacity));
  }
}

// A read that fails part-way: the pieces before the failure are parsed,
// the piece it cut short is not, and the outcome is the read error, as
// with fgets, unless one too many values came first.
TEST(BumpStream, ReadErrorsMatchThePlainLoop) {
  std::mt19937_64 rng(13);
  for (int round = 0; round < 80; ++round) {
    failing_source a = random_failing_source(rng);
    failing_source b = a;
    const std::uint32_t n = values_in(a.bytes);
    const std::uint32_t count = rng() % 2 ? n : n / 2;
    SCOPED_TRACE("round " + std::to_string(round) + " fail at " +
                 std::to_string(a.fail_at) + " of " +
                 std::to_string(a.bytes.size()));
    std::FILE* fa = failing_stream(a);
    std::FILE* fb = failing_stream(b);
    expect_same(parse_with(parse_bump_stream, fa, count),
                parse_with(reference_parse_bump_stream, fb, count));
    std::fclose(fa);
    std::fclose(fb);
  }
}

// Lines that begin with each byte there is, each after a line whose
// conversion fails, where the next line's first character decides whether
// it is passed over: it must be passed over exactly where the plain loop
// converts nothing on it.
TEST(BumpStream, EveryFirstCharacterAsThePlainLoop) {
  const std::string text = every_first_byte_text();
  expect_same_as_plain_loop(text, static_cast<std::uint32_t>(value_capacity));
  expect_same_as_plain_loop(text, values_in(text));
}

TEST(BumpStream, ADirectoryIsAReadError) {
  std::FILE* a = std::fopen("/", "r");
  std::FILE* b = std::fopen("/", "r");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  const parse_result fast = parse_with(parse_bump_stream, a, 0);
  EXPECT_EQ(fast.outcome, bump_outcome::read_error);
  expect_same(fast, parse_with(reference_parse_bump_stream, b, 0));
  std::fclose(a);
  std::fclose(b);
}

}  // namespace
