// The bump parser's fast paths held against the plain forms they replace:
// each conversion against sscanf(" %f%n") itself; the
// pieces of every run and of the plain reader, with every newline mask,
// against fgets; skipping pieces against its plain form; and whole
// streams, read errors included, against the reference loop in
// tests/support/bump_reference. Any divergence in a value's bits, a count
// of consumed characters, a piece or an outcome fails here.
#include <gtest/gtest.h>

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

#include "bump_reference.h"
#include "bump_texts.h"
#include "crypto/bytes.h"
#include "tool/bump_parser.h"
#include "tool/float_scan.h"
#include "tool/newline_mask.h"
#include "tool/piece_reader.h"
#include "tool/storage.h"

namespace {

// Compares the conversion with sscanf on text[0, size), which the caller
// has zero-terminated at text[size]: on the text alone, and with a newline
// and white space after it, where the digits after a point are read eight
// at a time. The conversion gets its own copy, since it may put a zero over
// a newline for a while.
::testing::AssertionResult same_as_sscanf(const char* text, std::size_t size) {
  const reference_scan plain = reference_scan_float(text);
  const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
  struct form {
    const char* name;
    std::size_t padding;
  };
  for (const form f : {form{"alone", 0}, form{"padded", 16}}) {
    std::string copy(text, size);
    if (f.padding != 0) copy += "\n" + std::string(f.padding - 1, ' ');
    char* end = copy.data() + copy.size();
    const scanned_float mine = scan_float(copy.data(), end);
    if (mine.converted == plain.converted &&
        (!mine.converted ||
         (bits(mine.value) == bits(plain.value) &&
          mine.consumed == static_cast<std::size_t>(plain.consumed)))) {
      continue;
    }
    char shown[64];
    std::snprintf(shown, sizeof shown, "%08x/%zu vs %08x/%d", bits(mine.value),
                  mine.consumed, bits(plain.value), plain.consumed);
    return ::testing::AssertionFailure()
           << "text \"" << std::string(text, size) << "\", " << f.name << ": "
           << (mine.converted ? "converts" : "fails") << ", sscanf "
           << (plain.converted ? "converts" : "fails") << " (" << shown << ")";
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult same_as_sscanf(const std::string& text) {
  return same_as_sscanf(text.c_str(), text.size());
}

// Every form the C library treats in its own way, and the plain forms
// beside them: white space, signs, points, exponents without digits,
// hexadecimal, infinities, NaNs, the edges of the float range, rounding.
const char* const tricky[] = {
    "1",
    " 1",
    "\t\v\f\r\n1",
    "1-2",
    "1.5.5",
    ".5",
    "5.",
    ".",
    "-",
    "+",
    "+.",
    "-.5",
    "+5",
    "+-5",
    "-+5",
    "++5",
    "--5",
    "- 1",
    "+ 1",
    "00012",
    "1e",
    "1e+",
    "1e-",
    "1ex",
    "1e 5",
    "1e+-5",
    "1ee5",
    "1e5",
    "1E-3x",
    "1e5e5",
    "5.e5",
    "1.e",
    ".e5",
    "0e",
    "0E+",
    "-1e",
    "+1e-",
    "1.5e",
    "1.5E",
    "1e+5e",
    "1e-0",
    "0x",
    "0x1p3",
    "0X1P+3",
    "-0x1p3",
    "+0x1p3",
    "0x1.8",
    "0x.8p1",
    "0x.",
    "0x.p1",
    "0xg",
    "0x 1",
    "0x1e",
    "0x1p",
    "0x1p-",
    "0x1.fffffffp127",
    "0x1p-149",
    "0x1p-150",
    "00x1",
    ".0x1",
    "inf",
    "INF",
    "+inf",
    "-inf",
    "infx",
    "infinity",
    "INFINITY",
    "infinit",
    "in",
    "i",
    "Inf",
    "nan",
    "NaN",
    "nanx",
    "nan(123)",
    "nan(0x7f)",
    "nan(abc_9)",
    "nan()",
    "nan(",
    "nan(1 2)",
    "-nan",
    "+nan",
    "n",
    "N",
    "3.4028235e38",
    "3.4028236e38",
    "3.40282356779733661637539395458142568448e38",
    "3.40282356779733661637539395458142568447e38",
    "1e39",
    "-1e39",
    "1.1754944e-38",
    "1e-39",
    "1e-46",
    "1.4e-45",
    "7e-46",
    "7.1e-46",
    "-1e-50",
    "0.1",
    "16777217",
    "-0",
    "1,5",
    "x1",
    "",
    "   ",
    "\n",
    "1e99999999999999999999",
    "1e-99999999999999999999",
    "0e99999999999999999999",
    "0.0000000000000000000000000000000000000001",
    "123456789012345678901234567890",
    "-.0",
    "0.",
    "1\n",
    "1\r\n",
    "e5",
    "E",
    ("\x80"
     "1"),
    "1\x80",
    "٣",
    // Where the double nearest the text is a float's half-way point, the
    // double's rounding to a float would be a second rounding: 2^30 + 64
    // lies half-way between 2^30 and 2^30 + 128.
    "1073741888",
    "1073741888.0000001",
    "1073741887.9999999",
    "-1073741888.00000001",
    "1073741952",
    "1.073741888e9",
    "10737418880000001e-7",
    "0.50000002980232238769531250",
    "0.5000000298023224",
    "0.5000000298023223",
    // The fast form's bounds: 19 digits and 20, 2^53 and one more, powers
    // of ten 1e22 and 1e23, leading zeros that count as digits.
    "1234567890123456789",
    "12345678901234567890",
    "9007199254740992",
    "9007199254740993",
    "1e22",
    "1e23",
    "1e-22",
    "1e-23",
    "9007199254740993e-22",
    "0000000000000000001",
    "00000000000000000001",
    // 20 digits wrap a 64-bit integer: 2^64 is 0 modulo 2^64, 2^64 + 1 is 1.
    "18446744073709551616",
    "18446744073709551617",
    "1844674407370955161.7",
    "-0.18446744073709551617e1",
    "-0.0",
    "+0e5",
    "0e99999999999999999999",
    "000000000000000000000000",
    // The edges of the double powers of ten, 10^-64 to 10^38, and of the
    // float range beyond them: overflow to infinity, underflow to zero,
    // subnormals, the largest float and its half-way point to infinity.
    "1e38",
    "1e-64",
    "1e-65",
    "9999999999999999999e-64",
    "1000000000000000000e-64",
    "9999999999999999999e19",
    "1e-50",
    "7.00649232e-46",
    "7.006492321624085354618647916449580656401e-46",
    "7.006492321624085354618647916449580656402e-46",
    "1.40129846e-45",
    "-1.40129846e-45",
    "2.80259693e-45",
    "1e-40",
    "-2.5e-42",
    "1.17549421e-38",
    "1.17549435e-38",
    "3.40282347e+38",
    "3.4028234e38",
    "340282346638528859811704183484516925440",
    "340282356779733661637539395458142568448",
    "340282356779733661637539395458142568447",
    "-340282356779733661637539395458142568448",
    "1234567890123456789012345678901234567890123456789",
    "-1234567890123456789012345678901234567890123456789",
    // Mantissas around 2^63, where the signed conversion to a double ends.
    "9223372036854775807",
    "9223372036854775808",
    "9999999999999999999",
    "922337203685477580.8e-3",
    // Zeros at every scale keep their sign.
    "0e-64",
    "-0e38",
    "-0.000e-70",
    "0e400",
};

TEST(BumpScan, TrickyFormsMatchSscanf) {
  for (const char* text : tricky) EXPECT_TRUE(same_as_sscanf(text));

  // The long forms: 400 digits overflow, 300 zeros underflow, and 2^-149
  // written out exactly, which converts without a range error.
  std::string digits;
  for (int n = 0; n < 40; ++n) digits += "1234567890";
  EXPECT_TRUE(same_as_sscanf(digits));
  EXPECT_TRUE(same_as_sscanf("0." + std::string(300, '0') + "1"));
  EXPECT_TRUE(same_as_sscanf(
      "0.0000000000000000000000000000000000000000000014012984643248170709237"
      "29583289916131280261941876515771757068283889791082685860601486638188"
      "0629"));
}

TEST(BumpScan, AZeroByteEndsTheText) {
  const char cases[][8] = {"1\0 2",
                           "1\0e5",
                           "1e\0+5",
                           " \0 1",
                           "-\0 1",
                           "0x\0"
                           "1",
                           "in\0f",
                           "1.\0"
                           "5"};
  for (const auto& text : cases) {
    // Passed with the whole buffer as its text: the zero inside ends it.
    EXPECT_TRUE(same_as_sscanf(text, sizeof text - 1));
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
  for (const newline_form* form : newline_forms) {
    if (form->usable()) {
      sources.push_back({std::string("runs, ") + form->name + " masks", form});
    }
  }
  return sources;
}

std::vector<std::string> reader_pieces(const piece_source& source,
                                       std::FILE* file) {
  std::vector<std::string> pieces;
  std::vector<char> area(line_size);
  piece_reader reader;
  piece_reader_init(reader);
  char* text = nullptr;
  std::size_t length = 0;
  while (source.form != nullptr
             ? source.form->next_run(file, area.data(), reader, text, length)
             : next_piece(file, area.data(), reader, text, length)) {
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
class NewlineMaskForm : public testing::TestWithParam<const newline_form*> {
 protected:
  void SetUp() override {
    if (!GetParam()->usable()) {
      GTEST_SKIP() << "this processor lacks what the " << GetParam()->name
                   << " form needs";
    }
  }
};

INSTANTIATE_TEST_SUITE_P(Forms, NewlineMaskForm,
                         testing::ValuesIn(newline_forms),
                         [](const auto& param_info) {
                           return std::string(param_info.param->name);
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
    ASSERT_EQ(GetParam()->mask(block), expected) << "round " << round;
  }
}

// next_run and skip_pieces use the first form of the table, widest first,
// that the processor can run: under scripts/check-cpu-forms, which
// emulates processors without the wider forms, this and the forms skipped
// above show that the choice sees what the processor has.
TEST(BumpPieces, ChosenMaskIsTheWidestUsable) {
  const newline_form* widest = nullptr;
  for (const newline_form* form : newline_forms) {
    if (form->usable()) {
      widest = form;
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
    piece_reader_init(reader);
    char* run = nullptr;
    std::size_t length = 0;
    while (next_run(file, area.data(), reader, run, length)) {
      const char* end = run + length;
      for (std::size_t at = 0; at < length; at += 1 + rng() % 7) {
        for (const piece_filter& filter : filters) {
          const char* plain = skip_pieces_plain(run + at, end, filter);
          for (const newline_form* form : newline_forms) {
            if (!form->usable()) continue;
            ASSERT_EQ(form->skip_pieces(area.data(), run + at, end, filter),
                      plain)
                << form->name << ", round " << round << " at " << at;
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
