// Newlines found thirty-two bytes a compare with AVX2, on x86-64 processors
// that have it, and BMI for the bit scans.
#include "newline_mask.h"

#if TESSERA_X86_64_FORMS
#include <immintrin.h>

#include "piece_runs.h"

namespace tessera {

namespace {

// Not forced inline: it can be inlined only into code built for AVX2,
// which is where it is used.
[[gnu::target("avx2")]] inline std::uint64_t mask_of(const char* block) {
  const __m256i newline = _mm256_set1_epi8('\n');
  const __m256i low =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
  const __m256i high =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
  const auto low_bits = static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(low, newline)));
  const auto high_bits = static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(high, newline)));
  return std::uint64_t{low_bits} | std::uint64_t{high_bits} << 32;
}

// Bits set where the 32 bytes at half may stop a skip: each byte's classes
// looked up by its two halves in the filter's two tables of 16, the two
// looked up at once for all 32 bytes.
[[gnu::target("avx2")]] inline std::uint32_t stops_of_half(const char* half,
                                                           __m256i low_table,
                                                           __m256i high_table) {
  const __m256i nibble = _mm256_set1_epi8(0x0f);
  const __m256i bytes =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(half));
  const __m256i low = _mm256_and_si256(bytes, nibble);
  const __m256i high = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble);
  const __m256i classes =
      _mm256_and_si256(_mm256_shuffle_epi8(low_table, low),
                       _mm256_shuffle_epi8(high_table, high));
  const __m256i none = _mm256_cmpeq_epi8(classes, _mm256_setzero_si256());
  return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(none));
}

[[gnu::target("avx2")]] inline std::uint64_t stops_of(
    const char* block, const piece_filter& filter) {
  const __m256i low_table = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(filter.low_classes)));
  const __m256i high_table = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(filter.high_classes)));
  return std::uint64_t{stops_of_half(block, low_table, high_table)} |
         std::uint64_t{stops_of_half(block + 32, low_table, high_table)} << 32;
}

}  // namespace

[[gnu::target("avx2")]] std::uint64_t newline_mask_avx2(const char* block) {
  return mask_of(block);
}

[[gnu::target("avx2,bmi")]] bool next_run_avx2(char* area, piece_reader& reader,
                                               char*& run,
                                               std::size_t& length) {
  return next_run_in<mask_of>(area, reader, run, length);
}

[[gnu::target("avx2,bmi")]] const char* skip_pieces_avx2(
    const char* area, const char* p, const char* end,
    const piece_filter& filter) {
  return skip_pieces_in<mask_of, stops_of>(area, p, end, filter);
}

}  // namespace tessera
#endif
