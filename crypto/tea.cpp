/*
 * Deciphers a TEA block by running 32 cycles from tea_initial_sum, each subtracting the mix from
 * z, then y, then tea_delta from the sum; decipher_record hands one record to the dispatched
 * decipher_records.
 */
#include "tea.h"

#include "tea_forms.h"

namespace tessera {

tea_block decipher_block(tea_block block) {
  return tea_decipher(block, record_key);
}

tea_block tea_decipher(tea_block block, const tea_key& key) {
  std::uint32_t y = block.y;
  std::uint32_t z = block.z;
  std::uint32_t sum = tea_initial_sum;
  const auto& k = key.k;
  for (int n = 0; n < tea_cycles; ++n) {
    z -= ((y << 4) + k[2]) ^ (y + sum) ^ ((y >> 5) + k[3]);
    y -= ((z << 4) + k[0]) ^ (z + sum) ^ ((z >> 5) + k[1]);
    sum -= tea_delta;
  }
  return {y, z};
}

void decipher_record(std::uint8_t* record) { decipher_records(record, 1); }

}  // namespace tessera
