// The companion programs' own texts, each a format with the path as its one
// %s (the usage messages have none). Their gtk file failures print Tessera's
// messages for the same file (tool/messages.h).
#pragma once

namespace tessera {

// tessera-open
inline constexpr char open_usage_message[] =
    "Usage: tessera-open gtk_file qel_file\n";

// tessera-table
inline constexpr char table_usage_message[] = "Usage: tessera-table gtk_file\n";

// tessera-check
inline constexpr char check_usage_message[] =
    "Usage: tessera-check [--list] [--strict] gtk_file bump_file\n";

}  // namespace tessera
