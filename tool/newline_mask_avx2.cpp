// Newlines found thirty-two bytes a compare with AVX2, on x86-64 processors
// that have it, and BMI for the bit scans.
#include "newline_mask.h"

#if TESSERA_X86_64_FORMS
#include <immintrin.h>

#include "piece_runs.h"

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

}  // namespace

[[gnu::target("avx2")]] std::uint64_t newline_mask_avx2(const char* block) {
  return mask_of(block);
}

[[gnu::target("avx2,bmi")]] bool next_run_avx2(std::FILE* file, char* area,
                                               piece_reader& reader, char*& run,
                                               std::size_t& length) {
  return next_run_in<mask_of>(file, area, reader, run, length);
}

[[gnu::target("avx2,bmi")]] const char* skip_pieces_avx2(
    const char* area, const char* p, const char* end,
    const piece_filter& filter) {
  return skip_pieces_in<mask_of>(area, p, end, filter);
}
#endif
