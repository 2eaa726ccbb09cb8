// Writes the qel file: entry_digest (16 bytes), value_digest (16 bytes) and
// the entry_count values (4 bytes each), enciphered as one RC4 keystream
// under the 32-byte sealing key, whose bytes 16-31 are entry_digest.
#pragma once

#include <cstddef>
#include <cstdint>

#include "crypto/md5.h"
#include "tessera.h"

namespace tessera {

constexpr std::size_t qel_header_size = 2 * md5_digest_size;

// The qel file's 32 + 4 * entry_count bytes, into sealed: entry_digest
// (bytes 16-31 of sealing_key), value_digest and the value table,
// enciphered as one keystream under the 32 bytes of sealing_key.
void seal_qel(const std::uint8_t* sealing_key, const std::uint8_t* value_digest,
              const std::uint8_t* value_table, std::uint32_t entry_count,
              std::uint8_t* sealed);

// Creates or truncates qel_path and writes the qel file's bytes. Gives
// TESSERA_OK only when every byte reached the file, flush and close
// included; otherwise TESSERA_ERROR_OPEN or _WRITE, keeping what was
// written. Nothing is printed.
tessera_status write_qel_file(const char* qel_path,
                              const std::uint8_t* sealing_key,
                              const std::uint8_t* value_digest,
                              const std::uint8_t* value_table,
                              std::uint32_t entry_count);

}  // namespace tessera
