/*
 * Turns a phase's failure status into its message format and prints it, with the failing file's
 * path filling the format's one %s.
 */
#include "messages.h"

#include <cstdio>

namespace tessera {

// TESSERA_OK and the statuses no phase gives fall through to null, as does any value outside the
// enumeration.
const char* failure_format(tessera_status status) {
  switch (status) {
    case TESSERA_ERROR_OPEN:
      return open_failed;
    case TESSERA_ERROR_READ:
      return read_failed;
    case TESSERA_ERROR_SEEK:
      return seek_failed;
    case TESSERA_ERROR_TOO_MANY_ENTRIES:
      return too_many_entries;
    case TESSERA_ERROR_WRONG_COUNT:
      return wrong_entry_count;
    case TESSERA_ERROR_WRITE:
      return write_failed;
    case TESSERA_ERROR_WRONG_SIZE:
      return wrong_qel_size;
    case TESSERA_ERROR_OTHER_TABLE:
      return sealed_for_other_table;
    case TESSERA_ERROR_VALUES_CHANGED:
      return damaged_values;
    case TESSERA_OK:
    case TESSERA_ERROR_BAD_ARGUMENT:
    case TESSERA_ERROR_BUFFER_TOO_SMALL:
      break;
  }
  return nullptr;
}

// The path is passed only as printf's argument, never as the format; a null format prints nothing.
void print_failure(tessera_status status, const char* path) {
  const char* format = failure_format(status);
  if (format != nullptr) std::printf(format, path);
}

}  // namespace tessera
