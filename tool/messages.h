// The only messages Tessera prints, each a format with the path as its one
// %s (the usage message has none). The path is always data, never a format.
// The companion programs print these too for the same failures of the same
// files, tessera-open the three of a refused qel file besides, and each its
// own usage message (companions/messages.h). The phases give a status, and
// only the programs turn it into one of these.
#pragma once

#include "tessera.h"

namespace tessera {

inline constexpr char usage_message[] =
    "Usage: Tessera gtk_file bump_file qel_file\n";
inline constexpr char open_failed[] = "Couldn't open %s\n";
inline constexpr char read_failed[] = "Couldn't read %s\n";
inline constexpr char seek_failed[] = "Couldn't seek in %s\n";
inline constexpr char too_many_entries[] = "Too many entries in %s\n";
inline constexpr char wrong_entry_count[] =
    "Incorrect number of entries in %s\n";
inline constexpr char write_failed[] = "Couldn't write to %s\n";

// tessera-open's, for a qel file that is refused.
inline constexpr char wrong_qel_size[] = "Incorrect size of %s\n";
inline constexpr char sealed_for_other_table[] =
    "Sealed for another table or key: %s\n";
inline constexpr char damaged_values[] =
    "Values don't match their digest in %s\n";

// The message for a phase's failure with the file it read or wrote; null
// for TESSERA_OK and for the statuses no phase gives (a bad argument, a
// buffer too small).
const char* failure_format(tessera_status status);

// Prints the message for status, with path in place of its %s. Like every
// message, it is best effort: the exit status says 1 either way.
void print_failure(tessera_status status, const char* path);

}  // namespace tessera
