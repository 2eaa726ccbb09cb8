// The record decipher in plain C++: the cycle on several lanes at once,
// then the byte interleave undone.
#include "tea_forms.h"

namespace tessera {

namespace {

// The blocks of a record are independent of each other and of every other
// record, so the cycle runs on several lanes at once, lane l being block
// l % 4 of record l / 4. The lanes are held in groups of width lanes; each
// statement below is the same operation on the lanes of a group with
// nothing crossing between lanes, which the compiler turns into one vector
// operation on a register holding the group's y (or z) words: four lanes
// fill a 128-bit register, and two groups give two independent chains that
// overlap. Where there are no vector registers it stays scalar code with
// the same results.
template <std::size_t groups, std::size_t width>
[[gnu::always_inline]] inline void decipher_lanes(
    std::uint32_t (&y)[groups][width], std::uint32_t (&z)[groups][width]) {
  const std::uint32_t k0 = record_key.k[0];
  const std::uint32_t k1 = record_key.k[1];
  const std::uint32_t k2 = record_key.k[2];
  const std::uint32_t k3 = record_key.k[3];
  // The sum is kept per lane too, so that it stays in a vector register.
  std::uint32_t sum[width];
  for (std::size_t i = 0; i < width; ++i) sum[i] = tea_initial_sum;
#pragma GCC unroll 8
  for (int n = 0; n < tea_cycles; ++n) {
#pragma GCC unroll 2
    for (std::size_t g = 0; g < groups; ++g) {
      for (std::size_t i = 0; i < width; ++i) {
        z[g][i] -=
            ((y[g][i] << 4) + k2) ^ (y[g][i] + sum[i]) ^ ((y[g][i] >> 5) + k3);
      }
    }
#pragma GCC unroll 2
    for (std::size_t g = 0; g < groups; ++g) {
      for (std::size_t i = 0; i < width; ++i) {
        y[g][i] -=
            ((z[g][i] << 4) + k0) ^ (z[g][i] + sum[i]) ^ ((z[g][i] >> 5) + k1);
      }
    }
    for (std::size_t i = 0; i < width; ++i) sum[i] -= tea_delta;
  }
}

// Deciphers groups * width / 4 records in place, one after another.
template <std::size_t groups, std::size_t width>
[[gnu::always_inline]] inline void decipher_side_by_side(
    std::uint8_t* records) {
  static_assert(width % record_blocks == 0);
  std::uint32_t y[groups][width];
  std::uint32_t z[groups][width];
  for (std::size_t g = 0; g < groups; ++g) {
    for (std::size_t i = 0; i < width; ++i) {
      const std::uint8_t* in = records + (g * width + i) * tea_block_size;
      y[g][i] = load32_le(in);
      z[g][i] = load32_le(in + 4);
    }
  }
  decipher_lanes<groups, width>(y, z);
  // Clear byte 4k + i is clear byte k of block i: bytes 0-3 of a block are
  // its y, least significant first, bytes 4-7 its z. So clear word k takes
  // byte k of each block's y (word 4 + k: of each block's z), block 0
  // lowest.
  constexpr std::size_t count = groups * width / record_blocks;
  for (std::size_t r = 0; r < count; ++r) {
    std::uint8_t* out = records + r * record_size;
    for (std::size_t k = 0; k < 4; ++k) {
      const unsigned shift = 8 * static_cast<unsigned>(k);
      std::uint32_t wy = 0;
      std::uint32_t wz = 0;
      for (std::size_t i = 0; i < record_blocks; ++i) {
        const std::size_t lane = r * record_blocks + i;
        wy |= ((y[lane / width][lane % width] >> shift) & 0xFF) << (8 * i);
        wz |= ((z[lane / width][lane % width] >> shift) & 0xFF) << (8 * i);
      }
      store32_le(out + 4 * k, wy);
      store32_le(out + 16 + 4 * k, wz);
    }
  }
}

}  // namespace

// Two records at a time as two groups of four lanes, then a last odd record
// alone.
void decipher_records_portable(std::uint8_t* records, std::size_t count) {
  for (; count >= 2; count -= 2, records += 2 * record_size) {
    decipher_side_by_side<2, record_blocks>(records);
  }
  if (count != 0) decipher_side_by_side<1, record_blocks>(records);
}

}  // namespace tessera
