#include "qel_reader.h"

#include <cstdio>

#include "base/bytes.h"
#include "crypto/md5.h"
#include "crypto/rc4.h"
#include "sealing_key.h"

namespace tessera {

namespace {

// No early exit: how long the comparison takes does not tell how many
// leading bytes of the digest were right.
bool same_digest(const std::uint8_t* a, const std::uint8_t* b) {
  std::uint8_t difference = 0;
  for (std::size_t n = 0; n < md5_digest_size; ++n) {
    difference = static_cast<std::uint8_t>(difference | (a[n] ^ b[n]));
  }
  return difference == 0;
}

}  // namespace

tessera_status open_qel_bytes(const std::uint8_t* sealed, std::size_t size,
                              const std::uint8_t* sealing_key,
                              std::uint32_t entry_count,
                              std::uint8_t* value_table) {
  const std::size_t values_size = std::size_t{entry_count} * word_size;
  if (size != qel_header_size + values_size) return TESSERA_ERROR_WRONG_SIZE;

  // One keystream across the file, as it was enciphered.
  std::uint8_t header[qel_header_size];
  rc4_state cipher;
  rc4_setup(cipher, sealing_key);
  rc4_crypt(cipher, header, qel_header_size, sealed);
  rc4_crypt(cipher, value_table, values_size, sealed + qel_header_size);
  wipe_bytes(&cipher, sizeof cipher);

  if (!same_digest(header, sealing_key + key_prefix_size)) {
    return TESSERA_ERROR_OTHER_TABLE;
  }
  std::uint8_t value_digest[md5_digest_size];
  md5_context digest;
  md5_init(digest);
  md5_update(digest, value_table, values_size);
  md5_final(value_digest, digest);
  if (!same_digest(header + md5_digest_size, value_digest)) {
    return TESSERA_ERROR_VALUES_CHANGED;
  }
  return TESSERA_OK;
}

tessera_status open_qel_file(const char* qel_path,
                             const std::uint8_t* sealing_key,
                             std::uint32_t entry_count,
                             std::uint8_t* value_table) {
  const std::size_t expected_size =
      qel_header_size + std::size_t{entry_count} * word_size;
  std::uint8_t sealed[qel_capacity + 1];  // room for the one byte too many

  std::FILE* file = std::fopen(qel_path, "rb");
  if (file == nullptr) return TESSERA_ERROR_OPEN;
  // Asks for one byte more than a whole file holds: getting exactly the
  // expected count means the file ends there, without measuring it first.
  const std::size_t got = std::fread(sealed, 1, expected_size + 1, file);
  const bool failed = std::ferror(file) != 0;
  // Closing a stream that was only read loses nothing; its result is moot.
  static_cast<void>(std::fclose(file));
  if (failed) return TESSERA_ERROR_READ;
  return open_qel_bytes(sealed, got, sealing_key, entry_count, value_table);
}

}  // namespace tessera
