// The walk of a bump file held against Tessera's own parse, and the places
// it gives. The walk must store the same values and come to the same
// outcome as parse_bump_stream on every input, read errors included: it is
// what tessera-check says Tessera does.
#include "companions/bump_walk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bump_texts.h"
#include "tool/storage.h"
#include "tool/text/bump_parser.h"

using namespace tessera;

namespace {

struct walked {
  bump_outcome outcome;
  std::vector<std::uint8_t> table;
  std::unique_ptr<bump_walk> walk;
};

walked walk_text(std::FILE* file, std::uint32_t count) {
  walked w{bump_outcome::ok, std::vector<std::uint8_t>(value_table_size, 0xAB),
           std::make_unique<bump_walk>()};
  std::vector<std::uint8_t> area(line_size);
  walk_bump_stream(file, count, w.table.data(), area.data(), *w.walk);
  w.outcome = w.walk->outcome;
  return w;
}

walked walk_text(const std::string& text, std::uint32_t count) {
  std::FILE* file = stream_of(text);
  walked w = walk_text(file, count);
  std::fclose(file);
  return w;
}

// Tessera's parse of the same stream: outcome and value table.
struct parsed {
  bump_outcome outcome;
  std::vector<std::uint8_t> table;
};

parsed parse_text(std::FILE* file, std::uint32_t count) {
  parsed p{bump_outcome::ok, std::vector<std::uint8_t>(value_table_size, 0xAB)};
  std::vector<std::uint8_t> area(line_size);
  p.outcome = parse_bump_stream(file, count, p.table.data(), area.data());
  return p;
}

void expect_as_tessera(const std::string& text, std::uint32_t count) {
  std::FILE* a = stream_of(text);
  std::FILE* b = stream_of(text);
  const walked w = walk_text(a, count);
  const parsed p = parse_text(b, count);
  std::fclose(a);
  std::fclose(b);
  EXPECT_EQ(w.outcome, p.outcome);
  EXPECT_TRUE(w.table == p.table) << "the value tables differ";
  // Every stored value has a place, and the places keep file order.
  for (std::uint32_t n = 0; n < w.walk->values; ++n) {
    const bump_place& at = w.walk->value_places[n];
    ASSERT_GE(at.line, 1u);
    ASSERT_GE(at.column, 1u);
    if (n > 0) {
      const bump_place& before = w.walk->value_places[n - 1];
      ASSERT_TRUE(at.line > before.line ||
                  (at.line == before.line && at.column > before.column));
    }
  }
}

// At the number of values the file holds, one below (one too many) and one
// above (too few), and at the most a table can have.
void expect_as_tessera_at_every_count(const std::string& text) {
  const auto cap = static_cast<std::uint32_t>(value_capacity);
  const std::uint32_t n = walk_text(text, cap).walk->values;
  for (std::uint32_t count : {n, n == 0 ? 0 : n - 1, std::min(n + 1, cap)}) {
    SCOPED_TRACE("entry_count " + std::to_string(count));
    expect_as_tessera(text, count);
  }
}

TEST(BumpWalk, StoresWhatTesserasParseStores) {
  std::mt19937_64 rng(29);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    expect_as_tessera_at_every_count(random_text(rng));
  }
}

// Generated tokens side by side, so that every odd form meets its
// neighbours, and lines that begin with every byte there is.
TEST(BumpWalk, StoresWhatTesserasParseStoresOfEveryForm) {
  token_source source(31);
  std::mt19937_64 rng(31);
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    expect_as_tessera_at_every_count(token_lines(source, rng, 400));
  }
  expect_as_tessera_at_every_count(every_first_byte_text());
}

TEST(BumpWalk, ReadErrorsEndItAsTheyEndTesserasParse) {
  std::mt19937_64 rng(37);
  for (int round = 0; round < 80; ++round) {
    failing_source a = random_failing_source(rng);
    failing_source b = a;
    const std::uint32_t n =
        walk_text(a.bytes, static_cast<std::uint32_t>(value_capacity))
            .walk->values;
    const std::uint32_t count = rng() % 2 ? n : n / 2;
    SCOPED_TRACE("round " + std::to_string(round) + " fail at " +
                 std::to_string(a.fail_at) + " of " +
                 std::to_string(a.bytes.size()));
    std::FILE* fa = failing_stream(a);
    std::FILE* fb = failing_stream(b);
    const walked w = walk_text(fa, count);
    const parsed p = parse_text(fb, count);
    std::fclose(fa);
    std::fclose(fb);
    EXPECT_EQ(w.outcome, p.outcome);
    EXPECT_TRUE(w.table == p.table) << "the value tables differ";
  }
}

// What a walk is expected to report of a small text.
struct skip_seen {
  std::uint64_t line;
  std::uint64_t column;
  skip_reason reason;
  const char* excerpt;  // for a cut: the bytes before it
  bool holds_digit;
};

struct place_case {
  const char* label;
  std::string text;
  std::uint32_t entry_count;
  bump_outcome outcome;
  std::vector<bump_place> values;
  std::vector<skip_seen> skips;
  bump_place extra;  // {0, 0} where no value is one too many
};

std::string spaces_then(std::size_t count, const std::string& rest) {
  return std::string(count, ' ') + rest;
}

const std::vector<place_case>& place_cases() {
  using r = skip_reason;
  static const std::vector<place_case> cases = {
      {"a comma for a point",
       "1,5 2 3\n",
       3,
       bump_outcome::wrong_count,
       {{1, 1}},
       {{1, 2, r::not_a_number, ",5 2 3", true}},
       {0, 0}},
      {"a comment line, then values",
       "# measured on Monday\n1 2\n",
       2,
       bump_outcome::ok,
       {{2, 1}, {2, 3}},
       {{1, 1, r::not_a_number, "# measured on Monday", false}},
       {0, 0}},
      {"a stray letter ends its line",
       "1 2\n3 x 4\r\n5\n",
       5,
       bump_outcome::wrong_count,
       {{1, 1}, {1, 3}, {2, 1}, {3, 1}},
       {{2, 3, r::not_a_number, "x 4", true}},
       {0, 0}},
      {"a zero byte ends its line's text",
       std::string("1 2\0 3\n4\n", 9),
       4,
       bump_outcome::wrong_count,
       {{1, 1}, {1, 3}, {2, 1}},
       {{1, 4, r::after_zero_byte, " 3", true}},
       {0, 0}},
      {"a zero byte before the newline hides nothing",
       std::string("1 2\0\n", 5),
       2,
       bump_outcome::ok,
       {{1, 1}, {1, 3}},
       {},
       {0, 0}},
      {"numbers that run into each other",
       "1-2 1.5.5\n",
       4,
       bump_outcome::ok,
       {{1, 1}, {1, 2}, {1, 5}, {1, 8}},
       {},
       {0, 0}},
      {"one value too many",
       "1 2\n 3\n",
       2,
       bump_outcome::wrong_count,
       {{1, 1}, {1, 3}},
       {},
       {2, 2}},
      {"a number across the cut of a long line",
       spaces_then(line_size - 3, "123456 7\n"),
       3,
       bump_outcome::ok,
       {{1, line_size - 2}, {1, line_size}, {1, line_size + 5}},
       {{1, line_size - 2, r::number_cut, "12", true}},
       {0, 0}},
      // Where the part before a cut fails, the cut is named in place of
      // the failure, once.
      {"a sign cut from its number",
       spaces_then(line_size - 2, "-5\n"),
       1,
       bump_outcome::ok,
       {{1, line_size}},
       {{1, line_size - 1, r::number_cut, "-", true}},
       {0, 0}},
      {"text with a digit cut before a number",
       spaces_then(line_size - 3, "x12 3\n"),
       2,
       bump_outcome::ok,
       {{1, line_size}, {1, line_size + 2}},
       {{1, line_size - 2, r::number_cut, "x1", true}},
       {0, 0}},
      {"text cut in two is no number",
       spaces_then(line_size - 4, "abcdef 1\n"),
       0,
       bump_outcome::ok,
       {},
       {{1, line_size - 3, r::not_a_number, "abc", false},
        {1, line_size, r::not_a_number, "def 1", true}},
       {0, 0}},
      {"text skips only to the end of its piece of a long line",
       std::string("x ") + spaces_then(line_size - 3, " 9 8\n"),
       2,
       bump_outcome::ok,
       {{1, line_size + 1}, {1, line_size + 3}},
       {{1, 1, r::not_a_number, "x", false}},
       {0, 0}},
  };
  return cases;
}

TEST(BumpWalk, NamesThePlaceOfEveryValueAndSkip) {
  for (const place_case& c : place_cases()) {
    SCOPED_TRACE(c.label);
    expect_as_tessera(c.text, c.entry_count);
    const walked w = walk_text(c.text, c.entry_count);
    const bump_walk& walk = *w.walk;
    EXPECT_EQ(walk.outcome, c.outcome);
    ASSERT_EQ(walk.values, c.values.size());
    for (std::size_t n = 0; n < c.values.size(); ++n) {
      SCOPED_TRACE("value " + std::to_string(n));
      EXPECT_EQ(walk.value_places[n].line, c.values[n].line);
      EXPECT_EQ(walk.value_places[n].column, c.values[n].column);
    }
    EXPECT_EQ(walk.extra_place.line, c.extra.line);
    EXPECT_EQ(walk.extra_place.column, c.extra.column);
    ASSERT_EQ(walk.skips, c.skips.size());
    for (std::size_t n = 0; n < c.skips.size(); ++n) {
      SCOPED_TRACE("skip " + std::to_string(n));
      const bump_skip& seen = walk.kept[n];
      EXPECT_EQ(seen.place.line, c.skips[n].line);
      EXPECT_EQ(seen.place.column, c.skips[n].column);
      EXPECT_EQ(seen.reason, c.skips[n].reason);
      EXPECT_EQ(std::string(seen.excerpt, seen.excerpt_length),
                c.skips[n].excerpt);
      EXPECT_EQ(seen.holds_digit, c.skips[n].holds_digit);
    }
  }
}

// The "holds a digit" mark: '0' to '9' and nothing else, neither the bytes
// just below and above them ('/' and ':') nor those whose low seven bits
// are a digit's.
TEST(BumpWalk, OnlyZeroToNineMarkADigit) {
  struct digit_case {
    const char* text;
    bool holds_digit;
  };
  const digit_case cases[] = {
      {"x/", false},        {"x:", false}, {"x/:/", false},
      {"x\xb0\xb9", false}, {"x0", true},  {"x9", true},
  };
  for (const digit_case& c : cases) {
    SCOPED_TRACE(c.text);
    const walked w = walk_text(std::string(c.text) + "\n", 0);
    ASSERT_EQ(w.walk->skips, 1u);
    EXPECT_EQ(w.walk->kept[0].holds_digit, c.holds_digit);
    EXPECT_EQ(w.walk->digit_skips, c.holds_digit ? 1u : 0u);
  }
}

// The byte before skipped text: the end of the value read there, white
// space, or none at the start of a line and after a zero byte.
TEST(BumpWalk, KeepsTheByteBeforeTheSkippedText) {
  struct before_case {
    std::string text;
    char before;
  };
  const before_case cases[] = {
      {"1,5\n", '1'},
      {"1.5 ;2\n", ' '},
      {"x 1\n", 0},
      {std::string("1\0 5\n", 5), 0},
  };
  for (const before_case& c : cases) {
    SCOPED_TRACE(c.text);
    const walked w = walk_text(c.text, 1);
    ASSERT_EQ(w.walk->skips, 1u);
    EXPECT_EQ(w.walk->kept[0].before, c.before);
  }
}

// A number cut at a piece boundary is read as two; both parts are kept.
TEST(BumpWalk, ACutKeepsBothParts) {
  const walked w = walk_text(spaces_then(line_size - 3, "123456 7\n"), 3);
  ASSERT_EQ(w.walk->skips, 1u);
  const bump_skip& cut = w.walk->kept[0];
  EXPECT_EQ(std::string(cut.after_cut, cut.after_cut_length), "3456");
  EXPECT_EQ(cut.length, 2u);
}

// Long skipped text is kept shortened and measured whole; past the first
// kept_skips skips, the rest are counted.
TEST(BumpWalk, StorageStaysFixed) {
  const std::string long_text(5000, 'z');
  std::string one_then_text = "1 ";
  one_then_text += long_text;
  one_then_text += '\n';
  const walked shortened = walk_text(one_then_text, 1);
  ASSERT_EQ(shortened.walk->skips, 1u);
  EXPECT_EQ(shortened.walk->kept[0].length, long_text.size());
  EXPECT_EQ(shortened.walk->kept[0].excerpt_length, skip_excerpt_size);

  std::string many;
  for (std::size_t n = 0; n < 3 * kept_skips; ++n) {
    many += 'x';
    many += std::to_string(n);
    many += '\n';
  }
  const walked counted = walk_text(many, 0);
  EXPECT_EQ(counted.walk->skips, 3 * kept_skips);
  EXPECT_EQ(counted.walk->kept[kept_skips - 1].place.line, kept_skips);
}

}  // namespace
