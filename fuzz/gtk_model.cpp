/*
 * Works out what reading a gtk file must give. It deciphers the header record that follows the
 * leading bytes to get the entry count and checks that count against the cap. It then takes count
 * slots from the end of the file, deciphers each one and picks out its key.
 */
#include "gtk_model.h"

#include <cstring>

#include "base/bytes.h"
#include "crypto/tea.h"
#include "tool/gtk_reader.h"
#include "tool/messages.h"
#include "tool/storage.h"

namespace tessera {

gtk_expectation model_gtk(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t header_end = gtk_leading_size + record_size;
  // A file too short for the header fails with count 0 and no keys.
  if (size < header_end) return {read_failed, 0, {}};

  std::uint8_t record[record_size];
  std::memcpy(record, data + gtk_leading_size, record_size);
  decipher_record(record);
  const std::uint32_t count = load32_le(record + word_size * entry_count_word);
  if (count > value_capacity) return {too_many_entries, count, {}};

  // The table ends the file; a table longer than the file cannot be found.
  const std::size_t table_size = std::size_t{count} * slot_size;
  // The count is already at most value_capacity, so the product cannot overflow. The table may
  // overlap the header as long as it fits in the file.
  if (table_size > size) return {seek_failed, count, {}};

  gtk_expectation result{nullptr, count, {}};
  const std::uint8_t* slot = data + (size - table_size);
  for (std::uint32_t n = 0; n < count; ++n, slot += slot_size) {
    std::memcpy(record, slot, record_size);
    decipher_record(record);
    // A first word of 1 puts the key in word 3; any other value puts it in word 1.
    const bool key_in_w3 = load32_le(record) == 1;
    result.keys.push_back(load32_le(record + (key_in_w3 ? 3 : 1) * word_size));
  }
  return result;
}

}  // namespace tessera
