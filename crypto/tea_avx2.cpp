// The record decipher on x86-64 with AVX2: the cycle of tea.cpp, step for
// step, on eight lanes (two records) to a register, four records at a time
// as two chains. Written with intrinsics, since compilers differ in what
// they make of the portable lanes at this width (one keeps them in vector
// registers, another falls back to scalar code). x86-64 is little-endian:
// a record's words in a register are its bytes in order.
#include "tea_forms.h"

#if TESSERA_X86_64_FORMS
#include <immintrin.h>

#include <algorithm>
#include <iterator>

namespace tessera {

namespace {

// Each cycle's sum on eight lanes, a table in memory: the cycle's additions
// of it read it as an operand, where a sum kept in a register costs a
// subtraction a cycle and a sum made a constant a move and a broadcast. The
// cycle waits on its chain of dependent steps, not on instructions, so the
// fewer instructions take no longer (docs/performance.md, "Every form in a
// file of its own").
struct cycle_sums {
  alignas(32) std::uint32_t at[tea_cycles][8];
};
constexpr cycle_sums make_cycle_sums() {
  cycle_sums t{};
  for (int n = 0; n < tea_cycles; ++n) {
    std::fill(std::begin(t.at[n]), std::end(t.at[n]),
              tea_initial_sum - static_cast<std::uint32_t>(n) * tea_delta);
  }
  return t;
}
constexpr cycle_sums cycle_sums_avx2 = make_cycle_sums();

// ((w << 4) + ka) ^ (w + sum) ^ ((w >> 5) + kb), the amount one half of a
// cycle takes from the other word, on eight lanes.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i mix(__m256i w,
                                                               __m256i sum,
                                                               __m256i ka,
                                                               __m256i kb) {
  return _mm256_xor_si256(
      _mm256_xor_si256(_mm256_add_epi32(_mm256_slli_epi32(w, 4), ka),
                       _mm256_add_epi32(w, sum)),
      _mm256_add_epi32(_mm256_srli_epi32(w, 5), kb));
}

// The eight blocks of two records, y words and z words: y words are the
// even words of the 64 bytes, z words the odd ones, gathered with two
// shuffles each.
[[gnu::target("avx2"), gnu::always_inline]] inline void load_pair(
    const std::uint8_t* records, __m256i& y, __m256i& z) {
  const __m256 first = _mm256_castsi256_ps(
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(records)));
  const __m256 second = _mm256_castsi256_ps(_mm256_loadu_si256(
      reinterpret_cast<const __m256i*>(records + record_size)));
  y = _mm256_permute4x64_epi64(_mm256_castps_si256(_mm256_shuffle_ps(
                                   first, second, _MM_SHUFFLE(2, 0, 2, 0))),
                               _MM_SHUFFLE(3, 1, 2, 0));
  z = _mm256_permute4x64_epi64(_mm256_castps_si256(_mm256_shuffle_ps(
                                   first, second, _MM_SHUFFLE(3, 1, 3, 1))),
                               _MM_SHUFFLE(3, 1, 2, 0));
}

// The byte shuffle (a 4 x 4 transpose in each 16 bytes) that turns a
// record's four y words into its first 16 clear bytes, its z words into its
// last 16.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i transpose(
    __m256i words) {
  const __m256i order =
      _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15,  //
                       0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  return _mm256_shuffle_epi8(words, order);
}

[[gnu::target("avx2"), gnu::always_inline]] inline void store_pair(
    std::uint8_t* records, __m256i y, __m256i z) {
  const __m256i ys = transpose(y);
  const __m256i zs = transpose(z);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(records),
                      _mm256_permute2x128_si256(ys, zs, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(records + record_size),
                      _mm256_permute2x128_si256(ys, zs, 0x31));
}

// chains pairs of records, each pair in its own register. The 32 cycles of a
// register are one chain of dependent steps, each too small to keep the
// processor's vector units busy while it waits for the one before, so a second
// independent chain runs in the gaps of the first: four records take far less
// than twice as long as two (docs/performance.md, "Every form in a file of its
// own"). The cycle is unrolled in full: at any smaller factor g++ 12 leaves the
// two-chain loop rolled, with register copies and a branch each cycle.
template <std::size_t chains>
[[gnu::target("avx2")]] void decipher_pairs(std::uint8_t* records) {
  __m256i y[chains];
  __m256i z[chains];
  for (std::size_t c = 0; c < chains; ++c) {
    load_pair(records + c * 2 * record_size, y[c], z[c]);
  }
  const __m256i k0 = _mm256_set1_epi32(static_cast<int>(record_key.k[0]));
  const __m256i k1 = _mm256_set1_epi32(static_cast<int>(record_key.k[1]));
  const __m256i k2 = _mm256_set1_epi32(static_cast<int>(record_key.k[2]));
  const __m256i k3 = _mm256_set1_epi32(static_cast<int>(record_key.k[3]));
  // Seen through an empty asm the table's contents are unknown to the
  // compiler, which would otherwise rebuild each sum as a constant.
  const cycle_sums* sums = &cycle_sums_avx2;
  asm("" : "+r"(sums));
#pragma GCC unroll 32
  for (int n = 0; n < tea_cycles; ++n) {
    const __m256i sum =
        _mm256_load_si256(reinterpret_cast<const __m256i*>(sums->at[n]));
    for (std::size_t c = 0; c < chains; ++c) {
      z[c] = _mm256_sub_epi32(z[c], mix(y[c], sum, k2, k3));
    }
    for (std::size_t c = 0; c < chains; ++c) {
      y[c] = _mm256_sub_epi32(y[c], mix(z[c], sum, k0, k1));
    }
  }
  for (std::size_t c = 0; c < chains; ++c) {
    store_pair(records + c * 2 * record_size, y[c], z[c]);
  }
}

}  // namespace

[[gnu::target("avx2")]] void decipher_records_avx2(std::uint8_t* records,
                                                   std::size_t count) {
  for (; count >= 4; count -= 4, records += 4 * record_size) {
    decipher_pairs<2>(records);
  }
  if (count >= 2) {
    decipher_pairs<1>(records);
    count -= 2;
    records += 2 * record_size;
  }
  if (count != 0) decipher_records_portable(records, count);
}

}  // namespace tessera
#endif
