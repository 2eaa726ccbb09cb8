// Bump texts and streams for the tests that hold the bump file's readings
// against each other: generated tokens and texts, and streams over bytes,
// one of them failing part-way.
#pragma once

#include <sys/types.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>

namespace tessera {

// Tokens of five kinds, the first three after the probe that checked the
// rules: free text over the characters that matter to the conversion,
// decimal numbers with long mantissas and exponents (sometimes with no
// digits) and a trailing character, long digit strings at the edges of the
// float range; floats from the whole range as they are printed; and the
// half-way points between floats and their close neighbours, where the
// fast form must hand the number on or round it as the C library does.
class token_source {
 public:
  explicit token_source(unsigned seed) : rng_(seed) {}

  std::string next() {
    std::string t;
    if (pick(4) == 0) t += spaces[pick(sizeof spaces - 1)];
    switch (pick(5)) {
      case 0:
        free_text(t);
        break;
      case 1:
        decimal(t);
        break;
      case 2:
        edge(t);
        break;
      case 3:
        printed_float(t);
        break;
      default:
        near_half_way(t);
        break;
    }
    return t;
  }

 private:
  // With the characters either side of the digits, which a test of eight
  // at a time could take for digits.
  static constexpr char alphabet[] = "0123456789.eE+-xXpPinfaINFA(),\t\n /:";
  static constexpr char spaces[] = " \t\v\f\r\n";
  static constexpr char trailing[] = "eE+-.x,5 \tpi/:\x7f\xb0\xba";

  std::size_t pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
  }
  void digits(std::string& t, std::size_t count) {
    for (std::size_t n = 0; n < count; ++n)
      t += static_cast<char>('0' + pick(10));
  }
  void free_text(std::string& t) {
    const std::size_t length = 1 + pick(12);
    for (std::size_t n = 0; n < length; ++n) {
      t += alphabet[pick(sizeof alphabet - 1)];
    }
  }
  void decimal(std::string& t) {
    if (pick(3) == 0) t += pick(2) ? '-' : '+';
    digits(t, pick(12));
    if (pick(2)) {
      t += '.';
      digits(t, pick(12));
    }
    if (pick(2)) {
      t += pick(2) ? 'e' : 'E';
      if (pick(2)) t += pick(2) ? '-' : '+';
      if (pick(5)) t += std::to_string(pick(60));
    }
    if (pick(2)) t += trailing[pick(sizeof trailing - 1)];
  }
  void edge(std::string& t) {
    static const char* const stems[] = {
        "3.40282356779733661637539395458142568",  // half-way to overflow
        "1.17549435082228750796873653722224568",  // smallest normal
        "1.40129846432481707092372958328991613",  // smallest subnormal
        "7.00649232162408535461864791644958065",  // half of it
        "16777216",
        "0.1000000000000000055511151231257827021181583404541015"};
    if (pick(4) == 0) t += '-';
    t += stems[pick(std::size(stems))];
    digits(t, pick(8));
    static const char* const exponents[] = {"e38", "e-38", "e-45", "e-46",
                                            "",    "e+38", "e-39", "e37"};
    t += exponents[pick(std::size(exponents))];
    if (pick(3) == 0) t += trailing[pick(sizeof trailing - 1)];
  }

  // Any finite float, subnormals included, drawn as a bit pattern and
  // printed as tessera-open and the benchmarks print them.
  void printed_float(std::string& t) {
    float value = 0;
    do {
      value = std::bit_cast<float>(static_cast<std::uint32_t>(rng_()));
    } while (!std::isfinite(value));
    static const char* const formats[] = {"%.8e", "%.9g", "%.6g", "%.3e"};
    char text[48];
    std::snprintf(text, sizeof text, formats[pick(std::size(formats))],
                  static_cast<double>(value));
    t += text;
  }

  // A float's half-way point to its neighbour, anywhere in the float range
  // (subnormals and the point half-way to infinity included), or a double
  // a few dozen units in the last place from it, written with 14 to 19
  // significant digits: the numbers whose double product lies within, at or
  // just beyond the fast form's margin, and now and then nudged by one in
  // the last digit.
  void near_half_way(std::string& t) {
    // A float's significand has 24 bits: m + 0.5 is half-way to m + 1. The
    // subnormals have 23 at the exponent of the smallest normal.
    const int binary_exponent = static_cast<int>(pick(278)) - 150;
    const bool subnormal = binary_exponent < -126;
    const auto mantissa = static_cast<double>(
        subnormal ? pick(1u << 23) : (1u << 23) + pick(1u << 23));
    double value =
        std::ldexp(mantissa + 0.5, (subnormal ? -126 : binary_exponent) - 23);
    if (pick(4) != 0) {
      const auto steps = static_cast<std::int64_t>(pick(129)) - 64;
      value = std::bit_cast<double>(std::bit_cast<std::uint64_t>(value) +
                                    static_cast<std::uint64_t>(steps));
    }
    if (pick(4) == 0) value = -value;
    char text[48];
    std::snprintf(text, sizeof text, pick(2) ? "%.*g" : "%.*e",
                  static_cast<int>(13 + pick(6)), value);
    t += text;
    if (pick(3) == 0) {
      std::size_t last = t.find_last_of("0123456789", t.find_first_of("eE"));
      if (last != std::string::npos) {
        t[last] = t[last] == '9' ? '8' : static_cast<char>(t[last] + 1);
      }
    }
  }

  std::mt19937_64 rng_;
};

// A stream over bytes: a real temporary file, so that reads behave as
// they do on a bump file.
std::FILE* stream_of(const std::string& bytes);

// A stream that gives its bytes in chunks of the given size and fails with
// EIO once fail_at bytes have been given (never, if beyond the end).
struct failing_source {
  std::string bytes;
  std::size_t position = 0;
  std::size_t fail_at = 0;
  std::size_t chunk = 0;
};

std::FILE* failing_stream(failing_source& source);

// Bump texts built to cross the piece size and fill many reads: lines of
// every length around 32,767 characters, numbers straddling a cut, runs of
// thousands of short lines, lines of text, zero bytes, carriage returns,
// blank lines, a last line without a newline.
std::string random_text(std::mt19937_64& rng);

// count generated tokens, each followed now and then by a space or a
// newline, so that every odd form meets its neighbours: what one
// conversion leaves is where the next one starts.
std::string token_lines(token_source& source, std::mt19937_64& rng, int count);

// A random text behind a stream that fails at a random byte, in chunks of a
// random size.
failing_source random_failing_source(std::mt19937_64& rng);

// Lines that begin with each byte there is, each after a line whose
// conversion fails, where the next line's first character decides whether
// the line is passed over.
std::string every_first_byte_text();

}  // namespace tessera
