// The record decipher on x86-64 with AVX-512F: the cycle of tea.cpp, step
// for step, on sixteen lanes (four records) to a register, eight records at
// a time as two chains, and a last group of fewer than four through masked
// loads and stores. x86-64 is little-endian: a record's words in a register
// are its bytes in order.
#include "tea_forms.h"

#if TESSERA_X86_64_FORMS
// g++ 12's AVX-512 intrinsics pass an unused operand made from itself
// (x = x), which its own -Wuninitialized then reports wherever they are
// inlined into this file; nothing is ever read from that operand.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include <algorithm>

namespace tessera {

namespace {

// The form keeps 64-byte registers, which unoptimised code spills to its
// stack frame with aligned moves. AddressSanitizer's use-after-return check
// moves frames to a stack of its own that GCC aligns to 32 bytes only,
// where such a spill faults; so these functions are left out of its
// instrumentation. What they read and write is held to the records by a
// test that puts them between inaccessible pages instead.
#define TESSERA_AVX512 gnu::target("avx512f"), gnu::no_sanitize_address

// ((w << 4) + ka) ^ (w + sum) ^ ((w >> 5) + kb), the amount one half of a
// cycle takes from the other word, on sixteen lanes; one vpternlogd does
// both XORs.
[[TESSERA_AVX512, gnu::always_inline]] inline __m512i mix(__m512i w,
                                                          __m512i sum,
                                                          __m512i ka,
                                                          __m512i kb) {
  constexpr int xor_of_three = 0x96;  // the truth table of a ^ b ^ c
  return _mm512_ternarylogic_epi32(
      _mm512_add_epi32(_mm512_slli_epi32(w, 4), ka), _mm512_add_epi32(w, sum),
      _mm512_add_epi32(_mm512_srli_epi32(w, 5), kb), xor_of_three);
}

// Four records in one register of sixteen lanes, lane 4r + i being block
// i of record r; count (1 to 4) of them are there. The words of absent
// records are masked off: they are neither read nor written (and not even a
// pointer past the records is formed), so a last group of fewer than four
// needs no other path. Where count is a constant the masks fold away.
[[TESSERA_AVX512, gnu::always_inline]] inline void load_four(
    const std::uint8_t* records, std::size_t count, __m512i& y, __m512i& z) {
  // Bit w stands for word w of the 32 (record w / 8).
  const std::uint64_t words = (std::uint64_t{1} << (8 * count)) - 1;
  const std::uint8_t* second = count > 2 ? records + 2 * record_size : records;
  const __m512i first_half =
      _mm512_maskz_loadu_epi32(static_cast<__mmask16>(words), records);
  const __m512i second_half =
      _mm512_maskz_loadu_epi32(static_cast<__mmask16>(words >> 16), second);
  // Block l's y is word 2l, its z word 2l + 1.
  const __m512i even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20,
                                         22, 24, 26, 28, 30);
  const __m512i odd = _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21,
                                        23, 25, 27, 29, 31);
  y = _mm512_permutex2var_epi32(first_half, even, second_half);
  z = _mm512_permutex2var_epi32(first_half, odd, second_half);
}

// The byte shuffle (a 4 x 4 transpose in each 16 bytes) that turns a
// record's four y words into its first 16 clear bytes, its z words into its
// last 16. AVX-512F has no byte shuffle on 64 bytes (that is AVX-512BW), so
// each half of a register goes through AVX2's, which AVX-512F includes.
[[TESSERA_AVX512, gnu::always_inline]] inline __m256i transpose(__m256i words) {
  const __m256i order =
      _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15,  //
                       0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  return _mm256_shuffle_epi8(words, order);
}

[[TESSERA_AVX512, gnu::always_inline]] inline void store_four(
    std::uint8_t* records, std::size_t count, __m512i y, __m512i z) {
  const __m512i ys = _mm512_inserti64x4(
      _mm512_castsi256_si512(transpose(_mm512_castsi512_si256(y))),
      transpose(_mm512_extracti64x4_epi64(y, 1)), 1);
  const __m512i zs = _mm512_inserti64x4(
      _mm512_castsi256_si512(transpose(_mm512_castsi512_si256(z))),
      transpose(_mm512_extracti64x4_epi64(z, 1)), 1);
  // Record r is then 16 bytes of transposed y words and 16 of z words,
  // taken from both with one permute per two records.
  const __m512i first_pair = _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11);
  const __m512i second_pair = _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15);
  // Bit q stands for 8-byte piece q of the 16 (record q / 4).
  const std::uint32_t pieces = (std::uint32_t{1} << (4 * count)) - 1;
  std::uint8_t* second = count > 2 ? records + 2 * record_size : records;
  _mm512_mask_storeu_epi64(records, static_cast<__mmask8>(pieces),
                           _mm512_permutex2var_epi64(ys, first_pair, zs));
  _mm512_mask_storeu_epi64(second, static_cast<__mmask8>(pieces >> 8),
                           _mm512_permutex2var_epi64(ys, second_pair, zs));
}

// chains groups of four records, each group in its own register; the last group
// holds in_last records (1 to 4), the others four. As with AVX2, a second chain
// runs in the gaps of the first; a third brings nothing more
// (docs/performance.md, "Every form in a file of its own"). The sum is counted
// down in a register, one subtraction a cycle, unrolled by eight, which
// measured fewer instructions and less time than the cycle unrolled in full
// with each sum a constant.
template <std::size_t chains>
[[TESSERA_AVX512, gnu::always_inline]] inline void decipher_fours(
    std::uint8_t* records, std::size_t in_last) {
  __m512i y[chains];
  __m512i z[chains];
#pragma GCC unroll 2
  for (std::size_t c = 0; c < chains; ++c) {
    load_four(records + c * 4 * record_size, c + 1 < chains ? 4 : in_last, y[c],
              z[c]);
  }
  const __m512i k0 = _mm512_set1_epi32(static_cast<int>(record_key.k[0]));
  const __m512i k1 = _mm512_set1_epi32(static_cast<int>(record_key.k[1]));
  const __m512i k2 = _mm512_set1_epi32(static_cast<int>(record_key.k[2]));
  const __m512i k3 = _mm512_set1_epi32(static_cast<int>(record_key.k[3]));
  const __m512i step = _mm512_set1_epi32(static_cast<int>(tea_delta));
  __m512i sum = _mm512_set1_epi32(static_cast<int>(tea_initial_sum));
#pragma GCC unroll 8
  for (int n = 0; n < tea_cycles; ++n) {
    for (std::size_t c = 0; c < chains; ++c) {
      z[c] = _mm512_sub_epi32(z[c], mix(y[c], sum, k2, k3));
    }
    for (std::size_t c = 0; c < chains; ++c) {
      y[c] = _mm512_sub_epi32(y[c], mix(z[c], sum, k0, k1));
    }
    sum = _mm512_sub_epi32(sum, step);
  }
#pragma GCC unroll 2
  for (std::size_t c = 0; c < chains; ++c) {
    store_four(records + c * 4 * record_size, c + 1 < chains ? 4 : in_last,
               y[c], z[c]);
  }
}

}  // namespace

[[TESSERA_AVX512]] void decipher_records_avx512(std::uint8_t* records,
                                                std::size_t count) {
  constexpr std::size_t chains = 2;
  for (; count >= 4 * chains; count -= 4 * chains) {
    decipher_fours<chains>(records, 4);
    records += 4 * chains * record_size;
  }
  while (count != 0) {
    const std::size_t here = std::min<std::size_t>(count, 4);
    decipher_fours<1>(records, here);
    count -= here;
    records += here * record_size;
  }
}

}  // namespace tessera
#endif
