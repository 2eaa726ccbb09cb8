// Newlines found eight bytes at a time in 64-bit words: the form for every
// processor.
#include "base/bytes.h"
#include "newline_mask.h"
#include "piece_runs.h"

namespace tessera {

namespace {

// A byte of w ^ 0x0a0a... is zero exactly where w holds a newline, and the
// high bit of each byte of `zero` says so (this form, unlike the shorter
// (t - 0x01...) & ~t, has no borrow that marks the byte above a zero). The
// multiply gathers the eight high bits into the top byte, byte k to bit
// 56 + k, with no two products meeting.
std::uint64_t newline_bits_of_word(std::uint64_t w) {
  constexpr std::uint64_t ones = 0x0101010101010101;
  constexpr std::uint64_t low7 = 0x7f7f7f7f7f7f7f7f;
  const std::uint64_t t = w ^ (ones * '\n');
  const std::uint64_t zero = ~(((t & low7) + low7) | t) & ~low7;
  return ((zero >> 7) * 0x0102040810204080) >> 56;
}

[[gnu::always_inline]] inline std::uint64_t mask_of(const char* block) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(block);
  std::uint64_t mask = 0;
  for (std::size_t k = 0; k < newline_block_size / 8; ++k) {
    mask |= newline_bits_of_word(load64_le(bytes + 8 * k)) << (8 * k);
  }
  return mask;
}

}  // namespace

std::uint64_t newline_mask_words(const char* block) { return mask_of(block); }

bool next_run_words(char* area, piece_reader& reader, char*& run,
                    std::size_t& length) {
  return next_run_in<mask_of>(area, reader, run, length);
}

const char* skip_pieces_words(const char* area, const char* p, const char* end,
                              const piece_filter& filter) {
  return skip_pieces_in<mask_of>(area, p, end, filter);
}

}  // namespace tessera
