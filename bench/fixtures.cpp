/*
 * Builds the benchmark fixtures from std::mt19937 generators with fixed seeds, so each function
 * returns the same values for the same arguments: gtk entries, three families of printed numbers,
 * and bump texts joined from them. Each number generator fills a vector of count strings by
 * printing into a 32-byte buffer. join then lays the strings out one per line or space-separated,
 * and write_bytes puts either kind of byte string on disk, throwing if the stream fails.
 */
#include "fixtures.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>

namespace tessera {

std::vector<gtk_entry> bench_entries(std::size_t count) {
  std::mt19937 rng(4098);
  std::vector<gtk_entry> entries(count);
  // The first field cycles 0, 1, 2 by index (entry 4 gets 1); the second field is the generator's
  // next 32-bit draw.
  for (std::size_t n = 0; n < count; ++n) {
    entries[n] = {static_cast<std::uint32_t>(n % 3),
                  static_cast<std::uint32_t>(rng())};
  }
  return entries;
}

std::vector<std::string> bench_numbers(std::size_t count) {
  std::mt19937 rng(1303);
  std::vector<std::string> numbers(count);
  char text[32];
  for (std::string& number : numbers) {
    // hundredths is below 100000, so the whole part is 0 to 999 and %02u keeps two fraction
    // digits: 12345 prints as 123.45 and 7 as 0.07.
    const unsigned hundredths = static_cast<unsigned>(rng() % 100000);
    std::snprintf(text, sizeof text, "%s%u.%02u", rng() % 2 ? "-" : "",
                  hundredths / 100, hundredths % 100);
    number = text;
  }
  return numbers;
}

std::vector<std::string> printed_numbers(std::size_t count, double bound,
                                         const char* format) {
  std::mt19937 rng(2718);
  std::uniform_real_distribution<double> draw(-bound, bound);
  std::vector<std::string> numbers(count);
  char text[32];
  for (std::string& number : numbers) {
    // The double draw is rounded to float before printing, so the text shows a float's value
    // widened back to double.
    const auto value = static_cast<float>(draw(rng));
    std::snprintf(text, sizeof text, format, static_cast<double>(value));
    number = text;
  }
  return numbers;
}

std::vector<std::string> whole_range_numbers(std::size_t count) {
  std::mt19937 rng(3438);
  std::vector<std::string> numbers(count);
  char text[32];
  for (std::string& number : numbers) {
    float value = 0;
    do {
      // A uniform bit pattern covers every exponent and both signs equally, subnormals included.
      // Patterns with an all-ones exponent (infinities and NaNs) fail isfinite and are drawn
      // again.
      value = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    } while (!std::isfinite(value));
    std::snprintf(text, sizeof text, "%.8e", static_cast<double>(value));
    number = text;
  }
  return numbers;
}

namespace {

std::string join(const std::vector<std::string>& numbers, char separator) {
  std::string text;
  for (const std::string& number : numbers) {
    text += number;
    text += separator;
  }
  // The separator after the last number becomes a newline, so both layouts end in one line break.
  // An empty list gives an empty string.
  if (!text.empty()) text.back() = '\n';
  return text;
}

}  // namespace

std::string bump_one_per_line(const std::vector<std::string>& numbers) {
  return join(numbers, '\n');
}

std::string bump_all_on_one_line(const std::vector<std::string>& numbers) {
  return join(numbers, ' ');
}

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The state check after the write catches both a failed open and a short write; trunc drops
  // whatever the file held before.
  if (!out) throw std::runtime_error("cannot write " + path);
}

void write_bytes(const std::string& path,
                 const std::vector<std::uint8_t>& bytes) {
  write_bytes(path, std::string(bytes.begin(), bytes.end()));
}

}  // namespace tessera
