// Helpers shared by the fuzz harnesses: a private directory for the files a
// harness writes, standard output captured per call, and a check that stops
// the fuzzer with a message when a harness's assertion fails.
//
// The harnesses may use the heap; only the tool's own run may not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tessera {

// A fresh directory, made on first use and removed at exit.
const std::string& fuzz_dir();

// Writes size bytes to path, replacing any earlier file; stops on failure.
void write_bytes(const std::string& path, const std::uint8_t* data,
                 std::size_t size);
std::vector<std::uint8_t> read_bytes(const std::string& path);
bool file_exists(const std::string& path);

// A whole run's inputs, as the run and check harnesses take them: bytes 0-3
// little-endian give the gtk file's size (cut to what is there); the gtk
// file follows, and the rest is the bump file. Both are written to files in
// fuzz_dir; qel names the output beside them.
struct run_inputs {
  const std::uint8_t* gtk_data;
  std::size_t gtk_size;
  const std::uint8_t* bump_data;
  std::size_t bump_size;
  std::string gtk;
  std::string bump;
  std::string qel;
};

// False, writing nothing, where the input is too short for the layout.
bool write_run_inputs(const std::uint8_t* data, std::size_t size,
                      run_inputs& inputs);

// Standard output goes to a file in fuzz_dir from the first call on, so the
// harness can read back what one call printed without the cost of a
// terminal. begin_capture forgets what was printed before.
void begin_capture();
std::string end_capture();

// One of Tessera's messages with path in place of its %s.
std::string message_for(const char* format, const std::string& path);

// Prints what went wrong and aborts, which libFuzzer reports as a crash and
// keeps the input that caused it.
[[noreturn]] void fuzz_fail(const char* what, const std::string& detail = {});
inline void fuzz_check(bool holds, const char* what,
                       const std::string& detail = {}) {
  if (!holds) fuzz_fail(what, detail);
}

}  // namespace tessera
