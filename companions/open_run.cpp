/*
 * Implements tessera-open: run_open answers --help or --version, checks for exactly two paths,
 * then open_sealed loads the table from gtk_file, opens qel_file with it into a float array, and
 * prints the table's entry_count values one per line through value_text. Each failure prints its
 * message and gives status 1; success also needs standard output to have taken every line.
 */
#include "open_run.h"

#include <cstdint>
#include <cstdio>
#include <span>

#include "messages.h"
#include "program_info.h"
#include "tessera.h"
#include "tool/messages.h"
#include "tool/run.h"
#include "tool/signals.h"
#include "tool/storage.h"
#include "value_text.h"

namespace tessera {

namespace {

constexpr int expected_argc = 3;  // the program and two paths

constexpr program_info open_info = {
    "tessera-open", open_usage_message,
    "Checks that qel_file is whole, was sealed for the table in gtk_file by\n"
    "a build with the same keys, and was not changed since; then prints its\n"
    "values, one a line, each as the shortest text that Tessera reads back\n"
    "to the same value, so the output is a bump file for the same table.\n"
    "Exit status 0 when every value was printed; 1 after a message.\n"};

bool open_sealed(const char* gtk_path, const char* qel_path) {
  tessera_table table;
  float values[value_capacity];

  int status = tessera_load_table_file(gtk_path, &table);
  if (status != TESSERA_OK) {
    print_failure(static_cast<tessera_status>(status), gtk_path);
    return false;
  }
  status = tessera_open_file(&table, qel_path, values);
  // Read out before the wipe, since the print loop still needs the count after the table is gone.
  const std::uint32_t entry_count = table.entry_count;
  tessera_wipe_table(&table);
  if (status != TESSERA_OK) {
    print_failure(static_cast<tessera_status>(status), qel_path);
    return false;
  }

  char text[value_text_size];
  for (const float value : std::span(values, entry_count)) {
    const std::size_t length = value_text(value, text);
    // value_text returns the length without a newline, so the newline goes in the byte after the
    // text and one write sends both; value_text_size must leave room past the longest text.
    text[length] = '\n';
    static_cast<void>(std::fwrite(text, 1, length + 1, stdout));
  }
  // Values that never reached standard output (a full disk) fail the run.
  return standard_output_reached();
}

}  // namespace

int run_open(int argc, const char* const* argv) {
  ignore_write_signals();
  int status = run_failed;
  if (answer_info_request(open_info, argc, argv, status)) return status;
  if (argc != expected_argc) {
    // Like every message, the usage line is best effort: the status says 1.
    static_cast<void>(std::fputs(open_usage_message, stdout));
    return run_failed;
  }
  return open_sealed(argv[1], argv[2]) ? run_succeeded : run_failed;
}

}  // namespace tessera
