/*
 * Builds gtk files for tests. entry_record turns each entry into eight clear words, and
 * encipher_record turns any clear record into 32 enciphered bytes. It stores the words
 * little-endian, regroups those bytes into four 8-byte blocks and enciphers each block with
 * tea_encipher. make_gtk then places the enciphered header and entry records at fixed offsets in a
 * buffer prefilled with the layout's filler.
 */
#include "gtk_writer.h"

#include <algorithm>

#include "base/bytes.h"

namespace tessera {

namespace {

// Round constant: added to sum once per cycle in tea_encipher.
constexpr std::uint32_t delta = 0x9E3779B9;

}  // namespace

tea_block tea_encipher(tea_block block, const tea_key& key) {
  std::uint32_t y = block.y;
  std::uint32_t z = block.z;
  std::uint32_t sum = 0;
  // Each cycle updates y from z, then z from the new y, so the two lines cannot be swapped.
  for (int n = 0; n < 32; ++n) {
    sum += delta;
    y += ((z << 4) + key.k[0]) ^ (z + sum) ^ ((z >> 5) + key.k[1]);
    z += ((y << 4) + key.k[2]) ^ (y + sum) ^ ((y >> 5) + key.k[3]);
  }
  return {y, z};
}

std::array<std::uint8_t, record_size> encipher_record(const clear_record& clear,
                                                      const tea_key& key) {
  std::uint8_t clear_bytes[record_size];
  for (std::size_t k = 0; k < 8; ++k) store32_le(clear_bytes + 4 * k, clear[k]);

  std::array<std::uint8_t, record_size> out{};
  for (std::size_t i = 0; i < 4; ++i) {
    std::uint8_t block[8];
    // Clear byte 4k + i is byte i of word k, so block i gathers byte i of every word: block 0
    // holds the lowest byte of w0 through w7.
    for (std::size_t k = 0; k < 8; ++k) block[k] = clear_bytes[4 * k + i];
    const tea_block b =
        tea_encipher({load32_le(block), load32_le(block + 4)}, key);
    store32_le(out.data() + 8 * i, b.y);
    store32_le(out.data() + 8 * i + 4, b.z);
  }
  return out;
}

clear_record entry_record(const gtk_entry& entry) {
  // Equal to key ^ 0xA5A5A5A5, so the decoy never equals the key.
  const std::uint32_t decoy = ~entry.key ^ 0x5A5A5A5Au;
  clear_record r{};
  r[0] = entry.kind;
  r[1] = entry.kind == 1 ? decoy : entry.key;
  r[2] = 0x22222222u ^ entry.key;
  r[3] = entry.kind == 1 ? entry.key : decoy;
  for (std::size_t k = 4; k < 8; ++k) {
    // Words 4 to 7 differ from each other: for k = 4 the mask is 0x04040404, for k = 7 it is
    // 0x07070707.
    r[k] = static_cast<std::uint32_t>(0x01010101u * k) ^ entry.key;
  }
  return r;
}

std::vector<std::uint8_t> make_gtk(const std::vector<gtk_entry>& entries,
                                   const gtk_layout& layout) {
  constexpr std::size_t leading = 8;
  constexpr std::size_t slot = 2 * record_size;  // record, then unread bytes
  // With gap 0 the table starts at 40. Three entries give a file of 40 + 3 * 64 = 232 bytes, with
  // entry n at 40 + 64n and the second 32 bytes of each slot left as filler.
  const std::size_t table = leading + record_size + layout.gap;
  // Laid out whole and filled in place: the filler stays wherever no record
  // goes.
  std::vector<std::uint8_t> file(table + entries.size() * slot, layout.filler);

  clear_record header{};
  for (std::size_t k = 0; k < 8; ++k) {
    header[k] = 0x0BADF00Du + static_cast<std::uint32_t>(k);
  }
  // Word 5 is the count a reader takes from the header. The override lets a header claim more
  // entries than the file holds.
  header[5] = layout.header_count_set
                  ? layout.header_count
                  : static_cast<std::uint32_t>(entries.size());
  const auto head = encipher_record(header);
  std::copy(head.begin(), head.end(), file.begin() + leading);

  for (std::size_t n = 0; n < entries.size(); ++n) {
    const auto record = encipher_record(entry_record(entries[n]));
    std::copy(record.begin(), record.end(),
              file.begin() + static_cast<std::ptrdiff_t>(table + n * slot));
  }
  return file;
}

std::vector<std::uint32_t> entry_keys(const std::vector<gtk_entry>& entries) {
  std::vector<std::uint32_t> keys;
  keys.reserve(entries.size());
  for (const gtk_entry& entry : entries) keys.push_back(entry.key);
  return keys;
}

}  // namespace tessera
