// A value's text held against the standard library's shortest text, and
// against Tessera's own reading of it: what tessera-open prints, a value a
// line, must read back to the very bits it was printed from, so that
// tessera-open g q > b2 && Tessera g b2 q2 && cmp q q2 holds.
//
// Every one of the 2^32 bit patterns, on all cores (about 40 minutes of
// processor time; docs/checking.md):
//   build/tests/companions_test --gtest_filter='ValueText.DISABLED_*'
//     --gtest_also_run_disabled_tests
#include "companions/value_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "base/bytes.h"
#include "bump_texts.h"
#include "tool/storage.h"
#include "tool/text/bump_parser.h"
#include "value_oracle.h"

using namespace tessera;

namespace {

float float_of(std::uint32_t bits) { return std::bit_cast<float>(bits); }

std::string text_of(float value) {
  char text[value_text_size];
  const std::size_t length = value_text(value, text);
  return std::string(text, length);
}

// Each form, where the plain form gives way to the exponent, the extremes.
TEST(ValueText, WritesValuesAsPeopleWriteThem) {
  using limits = std::numeric_limits<float>;
  struct text_case {
    float value;
    const char* text;
  };
  const text_case cases[] = {
      // The README's example, and numbers as written.
      {1.5f, "1.5"},
      {-2.25f, "-2.25"},
      {300.0f, "300"},
      {-660.0f, "-660"},
      {808320.0f, "808320"},
      {6.02e23f, "6.02e+23"},
      {0.001f, "0.001"},
      {-0.0045f, "-0.0045"},
      {7.0f, "7"},
      {0.1f, "0.1"},
      {1.0f / 3.0f, "0.33333334"},
      {std::nextafter(1.0f, 2.0f), "1.0000001"},
      // Plain from 0.0001 up to below 1,000,000, whatever the length.
      {0.0001f, "0.0001"},
      {std::nextafter(0.0001f, 0.0f), "9.999999e-05"},
      {1e-5f, "1e-05"},
      {1.5e-5f, "1.5e-05"},
      {100000.0f, "100000"},
      {999999.94f, "999999.94"},
      {1e6f, "1e+06"},
      {2.5e6f, "2500000"},  // no longer than 2.5e+06
      // Beyond, plain where no longer, with an integer's exact digits.
      {16777216.0f, "16777216"},
      {4294967296.0f, "4294967296"},
      {1e10f, "1e+10"},
      {-1e9f, "-1e+09"},
      // Zeros and the extremes.
      {0.0f, "0"},
      {-0.0f, "-0"},
      {limits::denorm_min(), "1e-45"},
      {-limits::denorm_min(), "-1e-45"},
      {float_of(0x007FFFFF), "1.1754942e-38"},  // the largest subnormal
      {limits::min(), "1.1754944e-38"},
      {limits::max(), "3.4028235e+38"},
      {-limits::max(), "-3.4028235e+38"},
      // Powers of two whose nearest decimal of eight digits falls below
      // what reads back, where the next one up reads back.
      {float_of(0x0F800000), "1.2621775e-29"},
      {float_of(0x6B000000), "1.5474251e+26"},
      {float_of(0x6C800000), "1.2379401e+27"},
      // Not finite: one spelling everywhere.
      {limits::infinity(), "inf"},
      {-limits::infinity(), "-inf"},
      {float_of(0x7FC00000), "nan"},
      {float_of(0xFFC00000), "-nan"},
      {float_of(0x7F800001), "nan"},
      {float_of(0xFFFFFFFF), "-nan"},
  };
  for (const text_case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text_of(c.value), c.text);
  }
}

// What held of a set of bit patterns.
struct round_trip_report {
  std::uint64_t checked = 0;
  std::uint64_t other_text = 0;    // not the standard library's text
  std::uint64_t other_bits = 0;    // read back to other bits
  std::vector<std::string> first;  // the first few of either, for a reader
};

void note(round_trip_report& report, std::uint32_t bits,
          const std::string& why) {
  constexpr std::size_t kept = 10;
  if (report.first.size() < kept) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08x: ", static_cast<unsigned>(bits));
    report.first.push_back(hex + why);
  }
}

// The values of patterns (none a NaN), at most a table's worth, printed as
// tessera-open prints them, a value a line, and read as Tessera reads a
// bump file: every value must come back with its bits, and every text must
// be the standard library's.
void check_table(const std::vector<std::uint32_t>& patterns,
                 round_trip_report& report) {
  std::string bump;
  for (const std::uint32_t bits : patterns) {
    const std::string text = text_of(float_of(bits));
    const std::string standard = standard_value_text(float_of(bits));
    if (text != standard) {
      ++report.other_text;
      note(report, bits, text + " where the standard text is " + standard);
    }
    bump += text;
    bump += '\n';
  }
  std::vector<std::uint8_t> table(value_table_size);
  std::vector<std::uint8_t> area(line_size);
  std::FILE* file = stream_of(bump);
  ASSERT_NE(file, nullptr);
  const auto count = static_cast<std::uint32_t>(patterns.size());
  const bump_outcome outcome =
      parse_bump_stream(file, count, table.data(), area.data());
  std::fclose(file);
  ASSERT_EQ(outcome, bump_outcome::ok);
  for (std::uint32_t n = 0; n < count; ++n) {
    if (load32_le(table.data() + std::size_t{n} * word_size) != patterns[n]) {
      ++report.other_bits;
      note(report, patterns[n], "reads back as another float");
    }
  }
  report.checked += count;
}

// Every pattern from first, stride apart, below last, NaNs left out,
// checked a table at a time.
void check_patterns(std::uint64_t first, std::uint64_t last,
                    std::uint64_t stride, round_trip_report& report) {
  std::vector<std::uint32_t> patterns;
  for (std::uint64_t n = first; n < last; n += stride) {
    const auto bits = static_cast<std::uint32_t>(n);
    if (std::isnan(float_of(bits))) continue;
    patterns.push_back(bits);
    if (patterns.size() == value_capacity) {
      check_table(patterns, report);
      patterns.clear();
    }
  }
  if (!patterns.empty()) check_table(patterns, report);
}

void expect_all_held(const round_trip_report& report) {
  for (const std::string& line : report.first) ADD_FAILURE() << line;
  EXPECT_EQ(report.other_text, 0u);
  EXPECT_EQ(report.other_bits, 0u);
}

constexpr std::uint64_t every_pattern = std::uint64_t{1} << 32;

// A sample of the whole range, every power of two and its neighbours (where
// the values that read back reach less far below than above), and the ends
// of the subnormals.
TEST(ValueText, ReadsBackToItsBitsAsTheStandardLibraryWritesIt) {
  round_trip_report report;
  check_patterns(0, every_pattern, 16381, report);  // a prime stride
  std::vector<std::uint32_t> edges;
  for (std::uint32_t exponent = 0; exponent <= 0xFF; ++exponent) {
    for (std::uint32_t sign : {0u, 0x80000000u}) {
      const std::uint32_t power = sign | exponent << 23;
      for (std::uint32_t step = 0; step < 3; ++step) {
        edges.push_back(power + step);
        if ((power & 0x7FFFFFFF) != 0) edges.push_back(power - 1 - step);
      }
    }
  }
  edges.erase(
      std::remove_if(edges.begin(), edges.end(),
                     [](std::uint32_t b) { return std::isnan(float_of(b)); }),
      edges.end());
  for (std::size_t n = 0; n < edges.size(); n += value_capacity) {
    const auto end = std::min(edges.size(), n + value_capacity);
    check_table({edges.begin() + static_cast<std::ptrdiff_t>(n),
                 edges.begin() + static_cast<std::ptrdiff_t>(end)},
                report);
  }
  EXPECT_GT(report.checked, 262000u);
  expect_all_held(report);
}

// Every bit pattern but the NaNs, on every core: run by hand (above).
TEST(ValueText, DISABLED_EveryFloatReadsBackToItself) {
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<round_trip_report> reports(threads);
  std::vector<std::thread> workers;
  const std::uint64_t share = every_pattern / threads + 1;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&reports, t, share] {
      const std::uint64_t first = t * share;
      check_patterns(first, std::min(first + share, every_pattern), 1,
                     reports[t]);
    });
  }
  round_trip_report all;
  for (unsigned t = 0; t < threads; ++t) {
    workers[t].join();
    all.checked += reports[t].checked;
    all.other_text += reports[t].other_text;
    all.other_bits += reports[t].other_bits;
    all.first.insert(all.first.end(), reports[t].first.begin(),
                     reports[t].first.end());
  }
  std::printf(
      "%llu floats that are not NaNs: %llu other texts, %llu read "
      "back to other bits\n",
      static_cast<unsigned long long>(all.checked),
      static_cast<unsigned long long>(all.other_text),
      static_cast<unsigned long long>(all.other_bits));
  EXPECT_EQ(all.checked, every_pattern - 2 * ((std::uint64_t{1} << 23) - 1));
  expect_all_held(all);
}

}  // namespace
