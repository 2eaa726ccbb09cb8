#include "gtk_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#ifndef _WIN32
#include <stdio.h>  // fseeko
#include <sys/types.h>
#endif

#include "base/bytes.h"
#include "crypto/tea.h"
#include "storage.h"

namespace tessera {

namespace {

constexpr std::uint32_t kind_with_key_in_w3 = 1;

// Where the gtk file's bytes come from: an open stream, or the whole file
// in memory. Reads and the seek behave alike on both: a read comes back
// short past the end, and the seek fails before the start.
struct gtk_source {
  std::FILE* file;            // null for a file in memory
  const std::uint8_t* bytes;  // the file in memory
  std::size_t size;
  std::size_t at;  // where the next read of bytes begins
};

// The table lies at the end of the file, and the file may be larger than a
// long can count. Where long has 32 bits (Windows, 32-bit hosts) a C
// library may refuse fseek on such a file even for a short step back, as
// the new position would not fit a long (the BSDs' does), so the seek
// takes a 64-bit offset.
#ifdef _WIN32
bool seek_file_from_end(std::FILE* file, std::int64_t offset) {
  return _fseeki64(file, offset, SEEK_END) == 0;
}
#else
static_assert(sizeof(off_t) >= sizeof(std::int64_t),
              "files past 2 GiB need 64-bit file offsets");
bool seek_file_from_end(std::FILE* file, std::int64_t offset) {
  return fseeko(file, static_cast<off_t>(offset), SEEK_END) == 0;
}
#endif

// Back from the end by back bytes.
bool seek_from_end(gtk_source& source, std::uint64_t back) {
  if (source.file != nullptr) {
    return seek_file_from_end(source.file, -static_cast<std::int64_t>(back));
  }
  if (back > source.size) return false;
  source.at = source.size - static_cast<std::size_t>(back);
  return true;
}

bool read_exactly(gtk_source& source, std::uint8_t* buffer, std::size_t size) {
  if (source.file != nullptr) {
    return std::fread(buffer, 1, size, source.file) == size;
  }
  if (source.size - source.at < size) return false;
  std::memcpy(buffer, source.bytes + source.at, size);
  source.at += size;
  return true;
}

// The clear entry record's key and kind, stored as entry n's.
void store_entry(const std::uint8_t* clear, std::uint32_t n,
                 std::uint8_t* key_area, std::uint32_t* entry_kinds) {
  const std::uint32_t kind = load32_le(clear);
  const std::uint32_t key = kind == kind_with_key_in_w3
                                ? load32_le(clear + 3 * word_size)
                                : load32_le(clear + 1 * word_size);
  store32_le(key_area + n * word_size, key);
  if (entry_kinds != nullptr) entry_kinds[n] = kind;
}

tessera_status read_entries(gtk_source& source, std::uint8_t* key_area,
                            std::uint32_t& entry_count,
                            std::uint32_t* entry_kinds) {
  std::uint8_t scratch[slots_per_read * slot_size];
  static_assert(sizeof scratch >= gtk_leading_size + record_size);

  // The leading bytes and the header record in one read: either falling
  // short is the same failure.
  if (!read_exactly(source, scratch, gtk_leading_size + record_size)) {
    return TESSERA_ERROR_READ;
  }
  std::uint8_t* const header = scratch + gtk_leading_size;
  decipher_records(header, 1);
  const std::uint32_t count = load32_le(header + word_size * entry_count_word);
  if (count > value_capacity) return TESSERA_ERROR_TOO_MANY_ENTRIES;

  if (!seek_from_end(source, std::uint64_t{count} * slot_size)) {
    return TESSERA_ERROR_SEEK;
  }

  // Up to slots_per_read slots a read. Each read is checked, and a short
  // one is the same failure wherever it falls. The records are then moved
  // together, record r from slot r's first half to bytes 32r to 32r + 31,
  // which hold only halves already moved or never examined, and deciphered
  // in one call.
  for (std::uint32_t n = 0; n < count;) {
    const std::uint32_t in_hand =
        std::min<std::uint32_t>(count - n, slots_per_read);
    if (!read_exactly(source, scratch, in_hand * slot_size)) {
      return TESSERA_ERROR_READ;
    }
    for (std::size_t r = 1; r < in_hand; ++r) {
      std::memcpy(scratch + r * record_size, scratch + r * slot_size,
                  record_size);
    }
    decipher_records(scratch, in_hand);
    for (std::uint32_t r = 0; r < in_hand; ++r, ++n) {
      store_entry(scratch + r * record_size, n, key_area, entry_kinds);
    }
  }
  entry_count = count;
  return TESSERA_OK;
}

}  // namespace

tessera_status read_entry_stream(std::FILE* file, std::uint8_t* key_area,
                                 std::uint32_t& entry_count,
                                 std::uint32_t* entry_kinds) {
  gtk_source source{file, nullptr, 0, 0};
  return read_entries(source, key_area, entry_count, entry_kinds);
}

tessera_status read_entry_bytes(const std::uint8_t* gtk, std::size_t size,
                                std::uint8_t* key_area,
                                std::uint32_t& entry_count,
                                std::uint32_t* entry_kinds) {
  gtk_source source{nullptr, gtk, size, 0};
  return read_entries(source, key_area, entry_count, entry_kinds);
}

tessera_status read_entry_table(const char* gtk_path, std::uint8_t* key_area,
                                std::uint32_t& entry_count,
                                std::uint32_t* entry_kinds) {
  std::FILE* file = std::fopen(gtk_path, "rb");
  if (file == nullptr) return TESSERA_ERROR_OPEN;
  const tessera_status status =
      read_entry_stream(file, key_area, entry_count, entry_kinds);
  // Closing a stream that was only read loses nothing; its result is moot.
  static_cast<void>(std::fclose(file));
  return status;
}

}  // namespace tessera
