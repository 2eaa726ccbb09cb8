/*
 * Shared --help and --version handling for the companion programs, and the check that standard
 * output took everything. print_help and print_version print, then return flushed(), so their exit
 * status also reports a failed write. answer_info_request acts only on a command line of exactly
 * one argument, so "--help extra" falls through to the caller's own parsing.
 */
#include "program_info.h"

#include <cstdio>
#include <cstring>

#include "base/bytes.h"
#include "crypto/md5.h"
#include "tessera_keys.h"
#include "tessera_version.h"
#include "tool/run.h"

namespace tessera {

namespace {

int flushed() { return standard_output_reached() ? run_succeeded : run_failed; }

// Changing it changes every build's fingerprint.
constexpr char fingerprint_label[] = "Tessera keys fingerprint 1";

}  // namespace

bool standard_output_reached() {
  // fflush pushes out anything buffered so a late write error, such as a full disk, is seen;
  // ferror also catches errors from earlier writes whose results were ignored.
  return std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
}

int print_help(const program_info& info) {
  static_cast<void>(std::fputs(info.usage, stdout));
  static_cast<void>(std::fputs(info.about, stdout));
  return flushed();
}

void keys_fingerprint(const std::uint8_t* record_key,
                      const std::uint8_t* prefix,
                      char (&out)[keys_fingerprint_digits + 1]) {
  md5_context ctx;
  md5_init(ctx);
  // The label with its terminating zero, so no label is another's prefix.
  md5_update(ctx, reinterpret_cast<const std::uint8_t*>(fingerprint_label),
             sizeof fingerprint_label);
  md5_update(ctx, record_key, sizeof record_key_bytes);
  md5_update(ctx, prefix, sizeof key_prefix);
  std::uint8_t digest[md5_digest_size];
  md5_final(digest, ctx);
  constexpr char digits[] = "0123456789abcdef";
  // Each of the first keys_fingerprint_digits / 2 digest bytes becomes two hex digits, high nibble
  // first; e.g. byte 0x1f gives "1f".
  for (std::size_t n = 0; n < keys_fingerprint_digits / 2; ++n) {
    out[2 * n] = digits[digest[n] >> 4];
    out[2 * n + 1] = digits[digest[n] & 0xF];
  }
  out[keys_fingerprint_digits] = '\0';
  wipe_bytes(digest, sizeof digest);
}

int print_version(const program_info& info) {
  char fingerprint[keys_fingerprint_digits + 1];
  keys_fingerprint(record_key_bytes, key_prefix, fingerprint);
  std::printf("%s %s\nkeys %s, %s\n", info.name, version_text, fingerprint,
              tessera_keys_generated ? "generated for its build tree"
                                     : "given to its build");
  return flushed();
}

bool answer_info_request(const program_info& info, int argc,
                         const char* const* argv, int& status) {
  if (argc != 2) return false;
  if (std::strcmp(argv[1], "--help") == 0) {
    status = print_help(info);
    return true;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    status = print_version(info);
    return true;
  }
  return false;
}

}  // namespace tessera
