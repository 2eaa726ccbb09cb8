/* A program of another project, built against an installed libtessera:
 * reads the table and the bump file it is given, seals the values to the
 * bytes Tessera wrote for them, opens them again, and gets each failure as
 * its status, with its outputs left as they were.
 *   consumer GTK BUMP QEL WORK_DIR
 * QEL is what Tessera wrote for GTK and BUMP; WORK_DIR holds no file named
 * missing.gtk. Prints one line per failed check and exits 1 if any. */
#include <tessera.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Records of 32 KiB and more, off the stack. */
static tessera_table table, from_bytes, other;
static float values[TESSERA_MAX_ENTRIES], opened[TESSERA_MAX_ENTRIES];
static int failures;

static void check(int ok, const char* what) {
  if (!ok) {
    printf("FAILED: %s\n", what);
    ++failures;
  }
}

/* The whole file, or exits. */
static unsigned char* slurp(const char* path, size_t* size) {
  FILE* file = fopen(path, "rb");
  unsigned char* bytes;
  long end;
  if (!file || fseek(file, 0, SEEK_END) != 0 || (end = ftell(file)) < 0 ||
      fseek(file, 0, SEEK_SET) != 0) {
    printf("cannot read %s\n", path);
    exit(1);
  }
  bytes = malloc((size_t)end + 1);
  if (!bytes || fread(bytes, 1, (size_t)end, file) != (size_t)end) {
    printf("cannot read %s\n", path);
    exit(1);
  }
  fclose(file);
  *size = (size_t)end;
  return bytes;
}

/* The status of a call that must fail, and opened[] must be as it was. */
static void expect_status(int status, int expected, const char* what) {
  static float untouched[TESSERA_MAX_ENTRIES];
  char line[200];
  snprintf(line, sizeof line, "%s: status %d (%s), expected %d (%s)", what,
           status, tessera_status_text(status), expected,
           tessera_status_text(expected));
  check(status == expected, line);
  snprintf(line, sizeof line, "%s: its output changed", what);
  check(memcmp(opened, untouched, sizeof opened) == 0, line);
}

int main(int argc, char** argv) {
  size_t gtk_size, bump_size, qel_size, size;
  unsigned char *gtk, *qel, *sealed, *changed;
  char *bump, path[4096];
  if (argc != 5) {
    printf("usage: consumer GTK BUMP QEL WORK_DIR\n");
    return 2;
  }
  gtk = slurp(argv[1], &gtk_size);
  bump = (char*)slurp(argv[2], &bump_size);
  qel = slurp(argv[3], &qel_size);

  check(strcmp(tessera_version(), TESSERA_VERSION_STRING) == 0,
        "tessera_version() is the header's version");
  check(tessera_load_table_file(argv[1], &table) == TESSERA_OK, "gtk file read");
  check(tessera_load_table(gtk, gtk_size, &from_bytes) == TESSERA_OK &&
            memcmp(&table, &from_bytes, sizeof table) == 0,
        "the gtk bytes give the file's table");
  check(table.entry_count > 1, "the table has more than one entry");
  check(tessera_read_values_file(argv[2], &table, values) == TESSERA_OK,
        "bump file read");
  check(tessera_read_values(bump, bump_size, &table, opened) == TESSERA_OK &&
            memcmp(values, opened, table.entry_count * sizeof *values) == 0,
        "the bump text gives the file's values");
  memset(opened, 0, sizeof opened);

  size = tessera_sealed_size(&table);
  check(size == TESSERA_SEALED_HEADER_SIZE + 4 * (size_t)table.entry_count &&
            size == qel_size,
        "tessera_sealed_size is the size of Tessera's qel file");
  sealed = malloc(size);
  changed = malloc(size);
  if (!sealed || !changed) return 1;
  check(tessera_seal(&table, values, sealed, size) == TESSERA_OK &&
            memcmp(sealed, qel, size) == 0,
        "sealed to the bytes Tessera wrote");
  snprintf(path, sizeof path, "%s/sealed.qel", argv[4]);
  check(tessera_seal_file(&table, values, path) == TESSERA_OK, "qel file written");
  free(qel);
  qel = slurp(path, &qel_size);
  check(qel_size == size && memcmp(qel, sealed, size) == 0,
        "the qel file holds the sealed bytes");
  check(tessera_open(&table, sealed, size, opened) == TESSERA_OK &&
            memcmp(opened, values, table.entry_count * sizeof *values) == 0,
        "opened to the values sealed");
  memset(opened, 0, sizeof opened);
  check(tessera_open_file(&table, argv[3], opened) == TESSERA_OK &&
            memcmp(opened, values, table.entry_count * sizeof *values) == 0,
        "Tessera's qel file opened to the values");
  memset(opened, 0, sizeof opened);

  /* Each failure as its status; opened[] is all zero throughout. */
  snprintf(path, sizeof path, "%s/missing.gtk", argv[4]);
  expect_status(tessera_load_table_file(path, (tessera_table*)opened),
                TESSERA_ERROR_OPEN, "missing gtk file");
  expect_status(tessera_load_table(gtk, 3, (tessera_table*)opened),
                TESSERA_ERROR_READ, "gtk of 3 bytes");
  expect_status(tessera_read_values("1\n", 2, &table, opened),
                TESSERA_ERROR_WRONG_COUNT, "one value for several entries");
  expect_status(tessera_open(&table, sealed, size - 1, opened),
                TESSERA_ERROR_WRONG_SIZE, "qel one byte short");
  other = table;
  other.keys[0] ^= 1;
  expect_status(tessera_open(&other, sealed, size, opened),
                TESSERA_ERROR_OTHER_TABLE, "another table's key");
  memcpy(changed, sealed, size);
  changed[size - 1] ^= 0x40;
  expect_status(tessera_open(&table, changed, size, opened),
                TESSERA_ERROR_VALUES_CHANGED, "a value changed");
  expect_status(tessera_seal(&table, values, opened, size - 1),
                TESSERA_ERROR_BUFFER_TOO_SMALL, "capacity one byte short");
  expect_status(tessera_seal(NULL, values, opened, size),
                TESSERA_ERROR_BAD_ARGUMENT, "no table");
  check(tessera_status_text(-1) != NULL && tessera_status_text(999) != NULL,
        "a text for numbers that are no status");

  tessera_wipe_table(&other);
  memset(&from_bytes, 0, sizeof from_bytes);
  check(memcmp(&other, &from_bytes, sizeof other) == 0, "the table wiped");
  free(gtk);
  free(bump);
  free(qel);
  free(sealed);
  free(changed);
  if (failures) return 1;
  printf("sealed %u values to Tessera's bytes, opened them, every failure as its status\n",
         (unsigned)table.entry_count);
  return 0;
}
