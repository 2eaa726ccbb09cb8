#include "qel_writer.h"

#include <cstdio>

#include "base/bytes.h"
#include "crypto/rc4.h"
#include "storage.h"

namespace tessera {

namespace {

bool write_exactly(std::FILE* file, const std::uint8_t* data,
                   std::size_t size) {
  return std::fwrite(data, 1, size, file) == size;
}

}  // namespace

void seal_qel(const std::uint8_t* sealing_key, const std::uint8_t* value_digest,
              const std::uint8_t* value_table, std::uint32_t entry_count,
              std::uint8_t* sealed) {
  // One keystream across the three pieces, in file order.
  rc4_state cipher;
  rc4_setup(cipher, sealing_key);
  rc4_crypt(cipher, sealed, md5_digest_size,
            sealing_key + rc4_key_size - md5_digest_size);
  rc4_crypt(cipher, sealed + md5_digest_size, md5_digest_size, value_digest);
  rc4_crypt(cipher, sealed + qel_header_size,
            std::size_t{entry_count} * word_size, value_table);
  wipe_bytes(&cipher, sizeof cipher);
}

tessera_status write_qel_file(const char* qel_path,
                              const std::uint8_t* sealing_key,
                              const std::uint8_t* value_digest,
                              const std::uint8_t* value_table,
                              std::uint32_t entry_count) {
  const std::size_t values_size = std::size_t{entry_count} * word_size;
  std::uint8_t sealed[qel_header_size + value_table_size];
  seal_qel(sealing_key, value_digest, value_table, entry_count, sealed);

  std::FILE* file = std::fopen(qel_path, "wb");
  if (file == nullptr) return TESSERA_ERROR_OPEN;
  // The three pieces in turn, the later ones not written once one falls
  // short. A full disk may show only when the buffer is flushed or the file
  // closed.
  const bool written =
      write_exactly(file, sealed, md5_digest_size) &&
      write_exactly(file, sealed + md5_digest_size, md5_digest_size) &&
      write_exactly(file, sealed + qel_header_size, values_size) &&
      std::fflush(file) == 0;
  const bool closed = std::fclose(file) == 0;
  return written && closed ? TESSERA_OK : TESSERA_ERROR_WRITE;
}

}  // namespace tessera
