// Reads the bump file: white-space separated floats, exactly entry_count of
// them, converted as glibc's sscanf(" %f%n") does on lines read with fgets.
//
// A line longer than the line buffer is read in pieces, each parsed on its
// own; a zero byte ends a line's text; where a conversion fails the rest of
// the line is skipped.
//
// The reading and the conversion are faster forms of fgets and glibc's
// sscanf that give the same pieces, values, counts and outcomes on every
// input, whatever the C library: the pieces come from piece_reader.h, the
// conversions from float_scan.h. The loop over them is bump_reading.h,
// which Tessera runs as it stands and tessera-check with an observer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "tessera.h"

namespace tessera {

struct piece_reader;

// What parsing a bump file came to; each failure has one status.
enum class bump_outcome {
  ok,           // exactly entry_count values stored
  wrong_count,  // too few at the end, or one too many converted
  read_error,   // a read failed before the end of the file
};

// TESSERA_OK, TESSERA_ERROR_WRONG_COUNT or TESSERA_ERROR_READ.
tessera_status status_of(bump_outcome outcome);

// Opens and parses the file at bump_path: on TESSERA_OK the value table
// (value_table_size bytes) holds entry_count floats, 4 bytes each,
// little-endian, in file order. Otherwise TESSERA_ERROR_OPEN or the
// outcome's status; nothing is printed. line_area (line_size bytes) is
// scratch. The file is closed before returning.
tessera_status read_bump_values(const char* bump_path,
                                std::uint32_t entry_count,
                                std::uint8_t* value_table,
                                std::uint8_t* line_area);

// The parse of read_bump_values on a stream already open, so that other
// readers of the same bytes can be compared with it.
bump_outcome parse_bump_stream(std::FILE* file, std::uint32_t entry_count,
                               std::uint8_t* value_table,
                               std::uint8_t* line_area);

// The parse of the pieces a reader gives, from wherever it reads them.
bump_outcome parse_bump(piece_reader& reader, std::uint32_t entry_count,
                        std::uint8_t* value_table, std::uint8_t* line_area);

// The same parse of a bump file's size bytes in memory, zero bytes
// included: what read_bump_values gives for a file holding them.
bump_outcome parse_bump_text(const char* text, std::size_t size,
                             std::uint32_t entry_count,
                             std::uint8_t* value_table,
                             std::uint8_t* line_area);

}  // namespace tessera
