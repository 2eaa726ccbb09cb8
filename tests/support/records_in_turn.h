// The record decipher's plain form, which every fast form is held against:
// the four blocks of each record deciphered in turn, then the interleave
// undone (clear byte 4k + i is byte k of block i).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/bytes.h"
#include "crypto/tea.h"

namespace tessera {

inline std::vector<std::uint8_t> records_in_turn(
    const std::vector<std::uint8_t>& records) {
  std::vector<std::uint8_t> out(records.size());
  for (std::size_t r = 0; r < records.size(); r += record_size) {
    for (std::size_t i = 0; i < record_blocks; ++i) {
      const std::uint8_t* in = records.data() + r + i * tea_block_size;
      const tea_block b = decipher_block({load32_le(in), load32_le(in + 4)});
      std::uint8_t clear[tea_block_size];
      store32_le(clear, b.y);
      store32_le(clear + 4, b.z);
      for (std::size_t k = 0; k < tea_block_size; ++k) {
        out[r + 4 * k + i] = clear[k];
      }
    }
  }
  return out;
}

}  // namespace tessera
