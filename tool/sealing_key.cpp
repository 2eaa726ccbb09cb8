/*
 * Completes a sealing key in place by digesting the table's entry keys into its second half.
 */
#include "sealing_key.h"

#include "storage.h"

namespace tessera {

void digest_entry_keys(md5_context& digest, sealing_key_area& area,
                       const std::uint8_t* key_area,
                       std::uint32_t entry_count) {
  md5_init(digest);
  // The count is widened before multiplying by word_size, so two entries digest 8 bytes.
  md5_update(digest, key_area, std::size_t{entry_count} * word_size);
  // The digest lands after key_prefix, leaving bytes 0-15 untouched.
  md5_final(area.data() + key_prefix_size, digest);
}

}  // namespace tessera
