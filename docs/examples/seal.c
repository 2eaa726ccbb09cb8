/* Seals the values of a bump file to the table of a gtk file, opens the
 * sealed file again, and shows what a changed byte does.
 *   seal gtk_file bump_file qel_file */
#include <stdio.h>

#include <tessera.h>

/* A table is 32 KiB: records this large are kept off the stack. */
static tessera_table table;
static float values[TESSERA_MAX_ENTRIES];
static float opened[TESSERA_MAX_ENTRIES];
static unsigned char qel[TESSERA_SEALED_HEADER_SIZE + 4 * TESSERA_MAX_ENTRIES];

static int fail(const char* what, int status) {
  printf("%s: %s (status %d)\n", what, tessera_status_text(status), status);
  tessera_wipe_table(&table);
  return 1;
}

int main(int argc, char** argv) {
  int status;
  size_t size;
  uint32_t n;
  if (argc != 4) {
    printf("usage: seal gtk_file bump_file qel_file\n");
    return 2;
  }
  status = tessera_load_table_file(argv[1], &table);
  if (status != TESSERA_OK) return fail(argv[1], status);
  status = tessera_read_values_file(argv[2], &table, values);
  if (status != TESSERA_OK) return fail(argv[2], status);
  status = tessera_seal_file(&table, values, argv[3]);
  if (status != TESSERA_OK) return fail(argv[3], status);
  status = tessera_open_file(&table, argv[3], opened);
  if (status != TESSERA_OK) return fail(argv[3], status);

  printf("libtessera %s: %u values sealed and opened\n", tessera_version(),
         (unsigned)table.entry_count);
  for (n = 0; n < table.entry_count; ++n) /* 9 digits give a float back */
    printf("%u %u %.9g\n", (unsigned)n, (unsigned)table.kinds[n], opened[n]);

  /* The same values sealed in memory, then one byte of them changed. */
  size = tessera_sealed_size(&table);
  status = tessera_seal(&table, values, qel, sizeof qel);
  if (status != TESSERA_OK) return fail("sealing in memory", status);
  qel[size - 1] ^= 1;
  status = tessera_open(&table, qel, size, opened);
  printf("a changed byte: %s (status %d)\n", tessera_status_text(status),
         status);
  status = tessera_open(&table, qel, size - 1, opened);
  printf("a byte short: %s (status %d)\n", tessera_status_text(status),
         status);

  tessera_wipe_table(&table);
  return 0;
}
