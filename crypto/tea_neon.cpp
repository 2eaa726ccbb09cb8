// The record decipher on aarch64 with Advanced SIMD, which every aarch64
// processor has: the cycle of tea.cpp, step for step, on four lanes (one
// record) to a register, four records at a time as four chains. The build
// is little-endian (cpu_forms.h): a record's words in a register are its
// bytes in order.
#include "tea_forms.h"

#if TESSERA_NEON_FORMS
#include <arm_neon.h>

namespace tessera {

namespace {

// ((w << 4) + ka) ^ (w + sum) ^ ((w >> 5) + kb), the amount one half of a
// cycle takes from the other word, on four lanes.
[[gnu::always_inline]] inline uint32x4_t mix(uint32x4_t w, uint32x4_t sum,
                                             uint32x4_t ka, uint32x4_t kb) {
  return veorq_u32(
      veorq_u32(vaddq_u32(vshlq_n_u32(w, 4), ka), vaddq_u32(w, sum)),
      vsraq_n_u32(kb, w, 5));
}

// chains records, each in its own pair of registers: one load gathers a
// record's y words (its even words) into one and its z words into the
// other. The 32 cycles of a record are one chain of dependent steps, too
// narrow to keep the vector units busy alone, so the chains run in each
// other's gaps.
template <std::size_t chains>
[[gnu::always_inline]] inline void decipher_chains(std::uint8_t* records) {
  uint32x4_t y[chains];
  uint32x4_t z[chains];
#pragma GCC unroll 4
  for (std::size_t c = 0; c < chains; ++c) {
    const uint32x4x2_t words = vld2q_u32(
        reinterpret_cast<const std::uint32_t*>(records + c * record_size));
    y[c] = words.val[0];
    z[c] = words.val[1];
  }
  const uint32x4_t k0 = vdupq_n_u32(record_key.k[0]);
  const uint32x4_t k1 = vdupq_n_u32(record_key.k[1]);
  const uint32x4_t k2 = vdupq_n_u32(record_key.k[2]);
  const uint32x4_t k3 = vdupq_n_u32(record_key.k[3]);
  const uint32x4_t step = vdupq_n_u32(tea_delta);
  uint32x4_t sum = vdupq_n_u32(tea_initial_sum);
#pragma GCC unroll 32
  for (int n = 0; n < tea_cycles; ++n) {
#pragma GCC unroll 4
    for (std::size_t c = 0; c < chains; ++c) {
      z[c] = vsubq_u32(z[c], mix(y[c], sum, k2, k3));
    }
#pragma GCC unroll 4
    for (std::size_t c = 0; c < chains; ++c) {
      y[c] = vsubq_u32(y[c], mix(z[c], sum, k0, k1));
    }
    // Seen through an empty asm each cycle's sum is unknown to the
    // compiler, which would otherwise make it a constant of its own,
    // loaded with two instructions where one subtraction does; volatile,
    // or it hoists all 32 out of the loop over records and spills them
    // (docs/performance.md, "Every form in a file of its own").
    sum = vsubq_u32(sum, step);
    asm volatile("" : "+w"(sum));
  }
  // The byte shuffle (a 4 x 4 transpose) that turns a record's four y
  // words into its first 16 clear bytes, its z words into its last 16.
  constexpr std::uint8_t order[16] = {0, 4, 8,  12, 1, 5, 9,  13,
                                      2, 6, 10, 14, 3, 7, 11, 15};
  const uint8x16_t transpose = vld1q_u8(order);
#pragma GCC unroll 4
  for (std::size_t c = 0; c < chains; ++c) {
    std::uint8_t* out = records + c * record_size;
    vst1q_u8(out, vqtbl1q_u8(vreinterpretq_u8_u32(y[c]), transpose));
    vst1q_u8(out + 16, vqtbl1q_u8(vreinterpretq_u8_u32(z[c]), transpose));
  }
}

}  // namespace

void decipher_records_neon(std::uint8_t* records, std::size_t count) {
  constexpr std::size_t chains = 4;
  for (; count >= chains; count -= chains, records += chains * record_size) {
    decipher_chains<chains>(records);
  }
  for (; count != 0; --count, records += record_size) {
    decipher_chains<1>(records);
  }
}

}  // namespace tessera
#endif
