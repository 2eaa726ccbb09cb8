// include/tessera.h as a C++ program sees it, included twice: the names
// with C linkage, outside any namespace, and the record a plain aggregate.
// Compiled alone, with every warning an error, by the header_cxx test.
#include "tessera.h"

#include <type_traits>

static_assert(std::is_standard_layout_v<tessera_table> &&
              std::is_trivially_copyable_v<tessera_table>);
static_assert(sizeof(tessera_table) == 4 + 8 * TESSERA_MAX_ENTRIES);
static_assert(
    std::is_same_v<decltype(&tessera_seal),
                   int (*)(const tessera_table*, const float*, void*, size_t)>);
static_assert(TESSERA_ERROR_BUFFER_TOO_SMALL == 11);

int main() {
  tessera_table table{};
  return static_cast<int>(tessera_sealed_size(nullptr) + table.entry_count);
}
