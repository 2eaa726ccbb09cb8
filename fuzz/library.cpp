// Fuzzes the C interface's byte entry points (include/tessera.h) on an
// arbitrary gtk file and bump text, in the layout of the run harness:
// bytes 0-3 little-endian give the gtk file's size (cut to what is there),
// the gtk file follows, and the rest is the bump text.
//
// Beyond "no crash, no sanitizer report, no leak" it asserts:
// - every call gives one of the statuses its function can give, and a
//   failing call leaves its output as it was (tables and values are
//   pre-filled with a fill that no call writes);
// - a table read from the bytes is the one the model of the format gives
//   (gtk_model.h), or the model's failure;
// - where the bump text gives exactly entry_count values, they seal to
//   tessera_sealed_size bytes, open again to the same bits, and the sealed
//   bytes with any one byte changed, or one byte short, are refused with
//   the status of the check that sees it; where the text gives another
//   count, opening the text itself as a qel file is refused.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "base/bytes.h"
#include "fuzz_support.h"
#include "gtk_model.h"
#include "tessera.h"
#include "tool/messages.h"

using namespace tessera;

namespace {

constexpr std::uint8_t fill = 0xA7;

std::size_t qel_size_of(std::uint32_t entry_count) {
  return TESSERA_SEALED_HEADER_SIZE + std::size_t{entry_count} * 4;
}

bool filled(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  for (std::size_t n = 0; n < size; ++n) {
    if (bytes[n] != fill) return false;
  }
  return true;
}

int expected_table_status(const gtk_expectation& expected) {
  if (expected.failure == nullptr) return TESSERA_OK;
  if (expected.failure == read_failed) return TESSERA_ERROR_READ;
  if (expected.failure == seek_failed) return TESSERA_ERROR_SEEK;
  return TESSERA_ERROR_TOO_MANY_ENTRIES;
}

void check_sealing(const tessera_table& table, const float* values) {
  const std::size_t size = tessera_sealed_size(&table);
  fuzz_check(size == qel_size_of(table.entry_count), "wrong sealed size");
  std::vector<std::uint8_t> sealed(size);
  fuzz_check(tessera_seal(&table, values, sealed.data(), size - 1) ==
                 TESSERA_ERROR_BUFFER_TOO_SMALL,
             "a buffer one byte short was taken");
  fuzz_check(tessera_seal(&table, values, sealed.data(), size) == TESSERA_OK,
             "sealing failed");
  // Never a null pointer, also for a table of no entries.
  const std::size_t room = table.entry_count + std::size_t{1};
  std::vector<float> opened(room);
  fuzz_check(
      tessera_open(&table, sealed.data(), size, opened.data()) == TESSERA_OK &&
          std::memcmp(opened.data(), values,
                      table.entry_count * sizeof(float)) == 0,
      "what was sealed does not open to the same bits");
  fuzz_check(tessera_open(&table, sealed.data(), size - 1, opened.data()) ==
                 TESSERA_ERROR_WRONG_SIZE,
             "a qel file one byte short was not refused for its size");
  // One changed byte: in the entry digest the table is another, after it
  // the values no longer match their digest.
  const std::size_t at = (std::size_t{sealed[size / 2]} * 131 + size) % size;
  sealed[at] ^= 0x20;
  std::vector<float> kept(room);
  std::memset(kept.data(), fill, kept.size() * sizeof(float));
  const int refused = tessera_open(&table, sealed.data(), size, kept.data());
  fuzz_check(refused == (at < TESSERA_SEALED_HEADER_SIZE / 2
                             ? TESSERA_ERROR_OTHER_TABLE
                             : TESSERA_ERROR_VALUES_CHANGED),
             "a changed byte was not refused by the check that sees it");
  fuzz_check(filled(kept.data(), kept.size() * sizeof(float)),
             "a refused qel file wrote values");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 4) return -1;  // not in the layout; libFuzzer drops it
  const std::size_t gtk_size = std::min<std::size_t>(load32_le(data), size - 4);
  const std::uint8_t* gtk = data + 4;
  const char* text = reinterpret_cast<const char*>(gtk + gtk_size);
  const std::size_t text_size = size - 4 - gtk_size;

  auto table = std::make_unique<tessera_table>();
  std::memset(table.get(), fill, sizeof *table);
  const int loaded = tessera_load_table(gtk, gtk_size, table.get());
  const gtk_expectation expected = model_gtk(gtk, gtk_size);
  fuzz_check(loaded == expected_table_status(expected),
             "another status than the model's");
  if (loaded != TESSERA_OK) {
    fuzz_check(filled(table.get(), sizeof *table),
               "a refused table was written");
    return 0;
  }
  fuzz_check(table->entry_count == expected.entry_count, "wrong entry_count");
  for (std::uint32_t n = 0; n < TESSERA_MAX_ENTRIES; ++n) {
    const std::uint32_t key = n < table->entry_count ? expected.keys[n] : 0;
    fuzz_check(table->keys[n] == key, "wrong entry key");
  }

  // One more than the table wants: room for a stray write past the end,
  // and never a null pointer for a table of no entries.
  std::vector<float> values(table->entry_count + std::size_t{1});
  std::memset(values.data(), fill, values.size() * sizeof(float));
  const int read =
      tessera_read_values(text, text_size, table.get(), values.data());
  fuzz_check(read == TESSERA_OK || read == TESSERA_ERROR_WRONG_COUNT,
             "reading values gave another status");
  if (read == TESSERA_OK) {
    fuzz_check(filled(&values[table->entry_count], sizeof(float)),
               "a value written past entry_count");
    check_sealing(*table, values.data());
  } else {
    fuzz_check(filled(values.data(), values.size() * sizeof(float)),
               "values written where the count was wrong");
    const int opened =
        tessera_open(table.get(), text, text_size, values.data());
    fuzz_check(
        opened != TESSERA_OK || text_size == qel_size_of(table->entry_count),
        "arbitrary text opened as a qel file");
  }
  tessera_wipe_table(table.get());
  return 0;
}
