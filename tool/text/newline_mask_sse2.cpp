// Newlines found sixteen bytes a compare with SSE2, which every x86-64
// processor has.
#include "newline_mask.h"

#if TESSERA_SSE2_FORMS
#include <emmintrin.h>

#include "piece_runs.h"

namespace tessera {

namespace {

// The four compares written out: a loop over them costs more
// (docs/performance.md, "Every form in a file of its own").
[[gnu::always_inline]] inline std::uint64_t mask_of(const char* block) {
  const __m128i newline = _mm_set1_epi8('\n');
  const auto bits = [&](std::size_t k) {
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * k));
    // 16 bits, the rest zero.
    return std::uint64_t{static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, newline)))};
  };
  return bits(0) | bits(1) << 16 | bits(2) << 32 | bits(3) << 48;
}

}  // namespace

std::uint64_t newline_mask_sse2(const char* block) { return mask_of(block); }

bool next_run_sse2(char* area, piece_reader& reader, char*& run,
                   std::size_t& length) {
  return next_run_in<mask_of>(area, reader, run, length);
}

const char* skip_pieces_sse2(const char* area, const char* p, const char* end,
                             const piece_filter& filter) {
  return skip_pieces_in<mask_of>(area, p, end, filter);
}

}  // namespace tessera
#endif
