// The record decipher on 128-bit vectors written in GCC's and clang's own
// vector types, for processors whose vector registers hold four words and
// for which no form of intrinsics is written (cpu_forms.h says which): the
// cycle of tea.cpp, step for step, on four lanes (one record) to a
// register, four records at a time as four chains (two where there are 16
// vector registers). The build is little-endian: a record's words in a
// register are its bytes in order.
#include "tea_forms.h"

#if TESSERA_VECTOR128_FORMS
#include <cstring>

namespace tessera {

namespace {

using u32x4 = std::uint32_t __attribute__((vector_size(16)));
using u8x16 = std::uint8_t __attribute__((vector_size(16)));

TESSERA_VECTOR128_FUNCTION [[gnu::always_inline]] inline u32x4 splat(
    std::uint32_t word) {
  return u32x4{word, word, word, word};
}

// 16 bytes as four words, least significant byte first, and back: one
// vector load or store each, the bytes lying on no particular boundary.
TESSERA_VECTOR128_FUNCTION [[gnu::always_inline]] inline u32x4 load_words(
    const std::uint8_t* bytes) {
  u32x4 words;
  std::memcpy(&words, bytes, sizeof words);
  return words;
}
TESSERA_VECTOR128_FUNCTION [[gnu::always_inline]] inline void store_words(
    std::uint8_t* bytes, u32x4 words) {
  std::memcpy(bytes, &words, sizeof words);
}

// The byte shuffle (a 4 x 4 transpose) that turns a record's four y words
// into its first 16 clear bytes, its z words into its last 16.
TESSERA_VECTOR128_FUNCTION [[gnu::always_inline]] inline u32x4 transpose(
    u32x4 words) {
  const auto bytes = reinterpret_cast<u8x16>(words);
  return reinterpret_cast<u32x4>(__builtin_shufflevector(
      bytes, bytes, 0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15));
}

// chains records, each in its own pair of registers: a record's y words
// (its even words) in one, its z words in the other. The 32 cycles of a
// record are one chain of dependent steps, too narrow to keep the vector
// units busy alone, so the chains run in each other's gaps.
template <std::size_t chains>
TESSERA_VECTOR128_FUNCTION [[gnu::always_inline]] inline void decipher_chains(
    std::uint8_t* records) {
  u32x4 y[chains];
  u32x4 z[chains];
#pragma GCC unroll 4
  for (std::size_t c = 0; c < chains; ++c) {
    const u32x4 low = load_words(records + c * record_size);
    const u32x4 high = load_words(records + c * record_size + 16);
    y[c] = __builtin_shufflevector(low, high, 0, 2, 4, 6);
    z[c] = __builtin_shufflevector(low, high, 1, 3, 5, 7);
  }
  const u32x4 k0 = splat(record_key.k[0]);
  const u32x4 k1 = splat(record_key.k[1]);
  const u32x4 k2 = splat(record_key.k[2]);
  const u32x4 k3 = splat(record_key.k[3]);
  u32x4 sum = splat(tea_initial_sum);
#pragma GCC unroll 32
  for (int n = 0; n < tea_cycles; ++n) {
#pragma GCC unroll 4
    for (std::size_t c = 0; c < chains; ++c) {
      z[c] -= ((y[c] << 4) + k2) ^ (y[c] + sum) ^ ((y[c] >> 5) + k3);
    }
#pragma GCC unroll 4
    for (std::size_t c = 0; c < chains; ++c) {
      y[c] -= ((z[c] << 4) + k0) ^ (z[c] + sum) ^ ((z[c] >> 5) + k1);
    }
    // Seen through an empty asm each cycle's sum is unknown to the
    // compiler, which would otherwise make it a constant of its own, loaded
    // from memory where one subtraction does; volatile, or it hoists all 32
    // out of the loop over records and spills them (docs/performance.md,
    // "Every form in a file of its own").
    sum -= tea_delta;
    asm volatile("" : "+" TESSERA_VECTOR128_REGISTER(sum));
  }
#pragma GCC unroll 4
  for (std::size_t c = 0; c < chains; ++c) {
    std::uint8_t* out = records + c * record_size;
    store_words(out, transpose(y[c]));
    store_words(out + 16, transpose(z[c]));
  }
}

}  // namespace

TESSERA_VECTOR128_FUNCTION void decipher_records_vector128(
    std::uint8_t* records, std::size_t count) {
  // As many chains as the registers hold: two registers a chain, beside the
  // four key words, the sum and a step's partial results. Four chains in 32
  // registers, two in 16, where four spill (docs/performance.md).
  constexpr std::size_t chains = TESSERA_VECTOR128_REGISTERS / 8;
  for (; count >= chains; count -= chains, records += chains * record_size) {
    decipher_chains<chains>(records);
  }
  for (; count != 0; --count, records += record_size) {
    decipher_chains<1>(records);
  }
}

}  // namespace tessera
#endif
