#include "open_run.h"

#include <bit>
#include <cstdint>
#include <cstdio>

#include "base/bytes.h"
#include "crypto/md5.h"
#include "messages.h"
#include "program_info.h"
#include "qel_reader.h"
#include "tool/gtk_reader.h"
#include "tool/run.h"
#include "tool/sealing_key.h"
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
  std::uint32_t entry_count = 0;
  std::uint8_t key_area[key_area_size];
  std::uint8_t value_table[value_table_size];
  md5_context digest;
  sealing_key_area sealing_key = initial_sealing_key();

  if (!read_entry_table(gtk_path, key_area, entry_count)) return false;
  digest_entry_keys(digest, sealing_key, key_area, entry_count);
  const bool opened =
      open_qel_file(qel_path, sealing_key.data(), entry_count, value_table);
  wipe_bytes(sealing_key.data() + key_prefix_size, md5_digest_size);
  if (!opened) return false;

  char text[value_text_size];
  for (std::uint32_t n = 0; n < entry_count; ++n) {
    const float value =
        std::bit_cast<float>(load32_le(value_table + n * word_size));
    const std::size_t length = value_text(value, text);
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
