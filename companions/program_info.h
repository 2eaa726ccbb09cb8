// --help and --version for the companion programs. Tessera itself has
// neither: any command line but three paths is its usage message and
// status 1, as scripts rely on.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessera {

// What a companion program says of itself.
struct program_info {
  const char* name;   // as it is installed: "tessera-open"
  const char* usage;  // the usage message, newline included
  const char* about;  // a few lines on what it does, each with its newline
};

// Whether everything printed so far reached standard output: flushed
// without error. No message can say otherwise, since messages go there
// too; only the exit status can.
bool standard_output_reached();

// Prints the usage message and the lines on what the program does.
// Returns the exit status: 0, or 1 when standard output could not take it.
int print_help(const program_info& info);

// The fingerprint of a build's keys: the first 4 bytes of the MD5 of a
// fixed label, record_key and key_prefix, as 8 lowercase hex digits. It
// tells two builds' keys apart without showing them: 32 bits of a digest
// leave every 256-bit pair of keys possible. The label keeps it apart from
// every other digest of the keys. The digest is wiped.
constexpr std::size_t keys_fingerprint_digits = 8;
void keys_fingerprint(const std::uint8_t* record_key,
                      const std::uint8_t* prefix,
                      char (&out)[keys_fingerprint_digits + 1]);

// Prints the program's name and the project's version on one line, then
// the fingerprint of the program's own keys and whether they were
// generated for its build tree, with the same status:
//   tessera-open 1.0.0
//   keys 1f0c9e2a, generated for its build tree
int print_version(const program_info& info);

// Where the command line is the program's name and "--help" or "--version"
// alone, answers it and sets status; otherwise returns false.
bool answer_info_request(const program_info& info, int argc,
                         const char* const* argv, int& status);

}  // namespace tessera
