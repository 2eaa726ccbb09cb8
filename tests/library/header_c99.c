/* include/tessera.h as a C99 program sees it, included twice: every name
 * declared, with the types a C caller uses. Compiled alone, with every
 * warning an error, by the header_c99 test. */
#include "tessera.h"
#include "tessera.h"

/* Static storage zero-fills the record, so reading its fields below is defined, and count comes to
   zero. */
static tessera_table table;
static float values[TESSERA_MAX_ENTRIES];
/* Sized as the sealed header plus four bytes for each of the most entries a table may have. */
static unsigned char sealed[TESSERA_SEALED_HEADER_SIZE + 4 * TESSERA_MAX_ENTRIES];

int main(void) {
  /* Each pointer's type must match the function's declaration exactly: any difference draws an
     incompatible-pointer warning, which this compile makes an error. */
  const char* (*version)(void) = tessera_version;
  const char* (*status_text)(int) = tessera_status_text;
  int (*load_file)(const char*, tessera_table*) = tessera_load_table_file;
  int (*load)(const void*, size_t, tessera_table*) = tessera_load_table;
  int (*read_file)(const char*, const tessera_table*, float*) =
      tessera_read_values_file;
  int (*read)(const char*, size_t, const tessera_table*, float*) =
      tessera_read_values;
  size_t (*sealed_size)(const tessera_table*) = tessera_sealed_size;
  int (*seal)(const tessera_table*, const float*, void*, size_t) = tessera_seal;
  int (*seal_file)(const tessera_table*, const float*, const char*) =
      tessera_seal_file;
  int (*open)(const tessera_table*, const void*, size_t, float*) =
      tessera_open;
  int (*open_file)(const tessera_table*, const char*, float*) =
      tessera_open_file;
  void (*wipe)(tessera_table*) = tessera_wipe_table;
  tessera_status status = TESSERA_OK;
  /* Touches the count and the first kind and key, so each field must exist with an integer type. */
  uint32_t count = table.entry_count + table.kinds[0] + table.keys[0];
  (void)version;
  (void)status_text;
  (void)load_file;
  (void)load;
  (void)read_file;
  (void)read;
  (void)sealed_size;
  (void)seal;
  (void)seal_file;
  (void)open;
  (void)open_file;
  (void)wipe;
  (void)values;
  (void)sealed;
  /* Multiplying by zero still requires the version to be an integer constant, without changing the
     exit status. */
  return (int)status + (int)count + TESSERA_VERSION_NUMBER * 0;
}
