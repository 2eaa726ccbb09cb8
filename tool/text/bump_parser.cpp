#include "bump_parser.h"

#include <cstdio>

#include "bump_reading.h"
#include "piece_reader.h"

namespace tessera {

tessera_status status_of(bump_outcome outcome) {
  switch (outcome) {
    case bump_outcome::ok:
      return TESSERA_OK;
    case bump_outcome::wrong_count:
      return TESSERA_ERROR_WRONG_COUNT;
    case bump_outcome::read_error:
      return TESSERA_ERROR_READ;
  }
  return TESSERA_ERROR_READ;
}

bump_outcome parse_bump(piece_reader& reader, std::uint32_t entry_count,
                        std::uint8_t* value_table, std::uint8_t* line_area) {
  no_observer none;
  return read_bump_pieces(reader, entry_count, value_table, line_area, none);
}

bump_outcome parse_bump_stream(std::FILE* file, std::uint32_t entry_count,
                               std::uint8_t* value_table,
                               std::uint8_t* line_area) {
  piece_reader reader;
  piece_reader_init(reader, file);
  return parse_bump(reader, entry_count, value_table, line_area);
}

bump_outcome parse_bump_text(const char* text, std::size_t size,
                             std::uint32_t entry_count,
                             std::uint8_t* value_table,
                             std::uint8_t* line_area) {
  piece_reader reader;
  piece_reader_init(reader, text, size);
  return parse_bump(reader, entry_count, value_table, line_area);
}

tessera_status read_bump_values(const char* bump_path,
                                std::uint32_t entry_count,
                                std::uint8_t* value_table,
                                std::uint8_t* line_area) {
  // Binary mode, so that every platform reads the same bytes: in text mode
  // Windows would turn CR LF into LF, which changes nothing here, but would
  // also end the file at the first ^Z (0x1A) byte.
  std::FILE* file = std::fopen(bump_path, "rb");
  if (file == nullptr) return TESSERA_ERROR_OPEN;
  // Every read is a large one straight into the line area, so the stream
  // needs no buffer of its own; with one, each read of 32,767 bytes would
  // be two, and a copy. Should this fail, the buffered stream reads the
  // same bytes.
  static_cast<void>(std::setvbuf(file, nullptr, _IONBF, 0));
  const bump_outcome outcome =
      parse_bump_stream(file, entry_count, value_table, line_area);
  // Closing a stream that was only read loses nothing; its result is moot.
  static_cast<void>(std::fclose(file));
  return status_of(outcome);
}

}  // namespace tessera
