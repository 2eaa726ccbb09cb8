// The C interface of include/tessera.h over Tessera's own phases: the same
// reading of gtk and bump files, the same sealing and the same checks as
// the programs, with the failure as a status instead of a message.
//
// Every phase writes into storage of its own here, on the stack (at most
// the 32 KiB line area and a 16 KiB value table at once), and the caller's
// outputs are written only once the phase has succeeded: a failing call
// leaves them as they were.
#include "tessera.h"

#include <bit>
#include <cstddef>
#include <cstdint>

#include "base/bytes.h"
#include "crypto/md5.h"
#include "tool/gtk_reader.h"
#include "tool/qel_reader.h"
#include "tool/qel_writer.h"
#include "tool/sealing_key.h"
#include "tool/storage.h"
#include "tool/text/bump_parser.h"
#include "tool/text/piece_reader.h"

namespace tessera {

namespace {

static_assert(TESSERA_MAX_ENTRIES == value_capacity);
static_assert(TESSERA_SEALED_HEADER_SIZE == qel_header_size);

bool valid(const tessera_table* table) {
  return table != nullptr && table->entry_count <= value_capacity;
}

// A run of count items at data: null only where there are none.
bool valid_run(const void* data, std::size_t count) {
  return data != nullptr || count == 0;
}

// Entry keys and kinds as read_entry_table gives them, into the table:
// the entries after entry_count zero, the key bytes wiped.
void fill_table(tessera_table& table, std::uint32_t entry_count,
                std::uint8_t* key_bytes, const std::uint32_t* kinds) {
  table.entry_count = entry_count;
  for (std::uint32_t n = 0; n < value_capacity; ++n) {
    const bool entry = n < entry_count;
    table.kinds[n] = entry ? kinds[n] : 0;
    table.keys[n] = entry ? load32_le(key_bytes + n * word_size) : 0;
  }
  wipe_bytes(key_bytes, std::size_t{entry_count} * word_size);
}

// key_prefix followed by the digest of the table's entry keys, each 4
// bytes little-endian, in table order: the key the table's qel files are
// sealed under, formed as Tessera forms it.
constexpr std::size_t keys_per_chunk = 64;
void form_sealing_key(const tessera_table& table, sealing_key_area& key) {
  key = initial_sealing_key();
  md5_context digest;
  md5_init(digest);
  std::uint8_t chunk[keys_per_chunk * word_size];
  for (std::uint32_t n = 0; n < table.entry_count;) {
    std::size_t in_chunk = 0;
    for (; in_chunk < keys_per_chunk && n < table.entry_count;
         ++in_chunk, ++n) {
      store32_le(chunk + in_chunk * word_size, table.keys[n]);
    }
    md5_update(digest, chunk, in_chunk * word_size);
  }
  md5_final(key.data() + key_prefix_size, digest);
  wipe_bytes(chunk, sizeof chunk);
}

// The values as the value table holds them: 4 bytes each, little-endian,
// bit for bit.
void stage_values(const float* values, std::uint32_t count,
                  std::uint8_t* value_table) {
  for (std::uint32_t n = 0; n < count; ++n) {
    store32_le(value_table + n * word_size,
               std::bit_cast<std::uint32_t>(values[n]));
  }
}

void give_values(const std::uint8_t* value_table, std::uint32_t count,
                 float* values) {
  for (std::uint32_t n = 0; n < count; ++n) {
    values[n] = std::bit_cast<float>(load32_le(value_table + n * word_size));
  }
}

// value_digest: the MD5 of the value table's 4 * count bytes.
void digest_values(const std::uint8_t* value_table, std::uint32_t count,
                   std::uint8_t* value_digest) {
  md5_context digest;
  md5_init(digest);
  md5_update(digest, value_table, std::size_t{count} * word_size);
  md5_final(value_digest, digest);
}

// What sealing values to a table takes, formed from both: the values as
// the qel file holds them, their digest and the RC4 key, which the caller
// wipes once sealed.
struct sealing_parts {
  std::uint8_t value_table[value_table_size];
  std::uint8_t value_digest[md5_digest_size];
  sealing_key_area key;
};

void form_sealing_parts(const tessera_table& table, const float* values,
                        sealing_parts& parts) {
  stage_values(values, table.entry_count, parts.value_table);
  digest_values(parts.value_table, table.entry_count, parts.value_digest);
  form_sealing_key(table, parts.key);
}

// The values into a value table of our own, handed to the caller only when
// all of them are there.
tessera_status read_values_from(piece_reader& reader,
                                const tessera_table& table, float* values) {
  std::uint8_t line_area[line_size];
  std::uint8_t value_table[value_table_size];
  const bump_outcome outcome =
      parse_bump(reader, table.entry_count, value_table, line_area);
  if (outcome == bump_outcome::ok) {
    give_values(value_table, table.entry_count, values);
  }
  return status_of(outcome);
}

}  // namespace

}  // namespace tessera

using namespace tessera;

extern "C" {

const char* tessera_version(void) { return TESSERA_VERSION_STRING; }

const char* tessera_status_text(int status) {
  switch (status) {
    case TESSERA_OK:
      return "success";
    case TESSERA_ERROR_OPEN:
      return "a file cannot be opened";
    case TESSERA_ERROR_READ:
      return "a gtk file is too short for its header or a slot, or a read "
             "failed";
    case TESSERA_ERROR_SEEK:
      return "a gtk file is shorter than its entry table, or cannot seek";
    case TESSERA_ERROR_TOO_MANY_ENTRIES:
      return "a gtk header gives more than 4098 entries";
    case TESSERA_ERROR_WRONG_COUNT:
      return "the bump text does not hold exactly one value per entry";
    case TESSERA_ERROR_WRITE:
      return "not every byte reached the qel file";
    case TESSERA_ERROR_WRONG_SIZE:
      return "the qel file is not 32 + 4 * entry_count bytes";
    case TESSERA_ERROR_OTHER_TABLE:
      return "the qel file was sealed for another table or key";
    case TESSERA_ERROR_VALUES_CHANGED:
      return "the qel file's values don't match their digest";
    case TESSERA_ERROR_BAD_ARGUMENT:
      return "a bad argument: a null pointer or a table over 4098 entries";
    case TESSERA_ERROR_BUFFER_TOO_SMALL:
      return "the buffer is smaller than the sealed size";
    default:
      return "an unknown status";
  }
}

int tessera_load_table_file(const char* gtk_path, tessera_table* table) {
  if (gtk_path == nullptr || table == nullptr)
    return TESSERA_ERROR_BAD_ARGUMENT;
  std::uint8_t key_bytes[value_table_size];
  std::uint32_t kinds[value_capacity];
  std::uint32_t entry_count = 0;
  const tessera_status status =
      read_entry_table(gtk_path, key_bytes, entry_count, kinds);
  if (status == TESSERA_OK) fill_table(*table, entry_count, key_bytes, kinds);
  return status;
}

int tessera_load_table(const void* gtk, size_t size, tessera_table* table) {
  if (!valid_run(gtk, size) || table == nullptr) {
    return TESSERA_ERROR_BAD_ARGUMENT;
  }
  std::uint8_t key_bytes[value_table_size];
  std::uint32_t kinds[value_capacity];
  std::uint32_t entry_count = 0;
  const tessera_status status =
      read_entry_bytes(static_cast<const std::uint8_t*>(gtk), size, key_bytes,
                       entry_count, kinds);
  if (status == TESSERA_OK) fill_table(*table, entry_count, key_bytes, kinds);
  return status;
}

int tessera_read_values_file(const char* bump_path, const tessera_table* table,
                             float* values) {
  if (bump_path == nullptr || !valid(table) ||
      !valid_run(values, table->entry_count)) {
    return TESSERA_ERROR_BAD_ARGUMENT;
  }
  // Binary mode and no buffer of the stream's own, as Tessera reads it.
  std::FILE* file = std::fopen(bump_path, "rb");
  if (file == nullptr) return TESSERA_ERROR_OPEN;
  static_cast<void>(std::setvbuf(file, nullptr, _IONBF, 0));
  piece_reader reader;
  piece_reader_init(reader, file);
  const tessera_status status = read_values_from(reader, *table, values);
  // Closing a stream that was only read loses nothing; its result is moot.
  static_cast<void>(std::fclose(file));
  return status;
}

int tessera_read_values(const char* text, size_t size,
                        const tessera_table* table, float* values) {
  if (!valid_run(text, size) || !valid(table) ||
      !valid_run(values, table->entry_count)) {
    return TESSERA_ERROR_BAD_ARGUMENT;
  }
  piece_reader reader;
  piece_reader_init(reader, text, size);
  return read_values_from(reader, *table, values);
}

size_t tessera_sealed_size(const tessera_table* table) {
  if (!valid(table)) return 0;
  return qel_header_size + std::size_t{table->entry_count} * word_size;
}

int tessera_seal(const tessera_table* table, const float* values, void* qel,
                 size_t capacity) {
  if (!valid(table) || !valid_run(values, table->entry_count) ||
      qel == nullptr) {
    return TESSERA_ERROR_BAD_ARGUMENT;
  }
  if (capacity < tessera_sealed_size(table)) {
    return TESSERA_ERROR_BUFFER_TOO_SMALL;
  }
  sealing_parts parts;
  form_sealing_parts(*table, values, parts);
  seal_qel(parts.key.data(), parts.value_digest, parts.value_table,
           table->entry_count, static_cast<std::uint8_t*>(qel));
  wipe_bytes(parts.key.data(), parts.key.size());
  return TESSERA_OK;
}

int tessera_seal_file(const tessera_table* table, const float* values,
                      const char* qel_path) {
  if (!valid(table) || !valid_run(values, table->entry_count) ||
      qel_path == nullptr) {
    return TESSERA_ERROR_BAD_ARGUMENT;
  }
  sealing_parts parts;
  form_sealing_parts(*table, values, parts);
  const tessera_status status =
      write_qel_file(qel_path, parts.key.data(), parts.value_digest,
                     parts.value_table, table->entry_count);
  wipe_bytes(parts.key.data(), parts.key.size());
  return status;
}

int tessera_open(const tessera_table* table, const void* qel, size_t size,
                 float* values) {
  if (!valid(table) || !valid_run(qel, size) ||
      !valid_run(values, table->entry_count)) {
    return TESSERA_ERROR_BAD_ARGUMENT;
  }
  std::uint8_t value_table[value_table_size];
  sealing_key_area key;
  form_sealing_key(*table, key);
  const tessera_status status =
      open_qel_bytes(static_cast<const std::uint8_t*>(qel), size, key.data(),
                     table->entry_count, value_table);
  wipe_bytes(key.data(), key.size());
  if (status == TESSERA_OK)
    give_values(value_table, table->entry_count, values);
  return status;
}

int tessera_open_file(const tessera_table* table, const char* qel_path,
                      float* values) {
  if (!valid(table) || qel_path == nullptr ||
      !valid_run(values, table->entry_count)) {
    return TESSERA_ERROR_BAD_ARGUMENT;
  }
  std::uint8_t value_table[value_table_size];
  sealing_key_area key;
  form_sealing_key(*table, key);
  const tessera_status status =
      open_qel_file(qel_path, key.data(), table->entry_count, value_table);
  wipe_bytes(key.data(), key.size());
  if (status == TESSERA_OK)
    give_values(value_table, table->entry_count, values);
  return status;
}

void tessera_wipe_table(tessera_table* table) {
  if (table != nullptr) wipe_bytes(table, sizeof *table);
}

}  // extern "C"
