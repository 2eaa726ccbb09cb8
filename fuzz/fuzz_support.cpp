/*
 * Gives every harness its shared plumbing: a private temporary directory, byte files written and
 * read back, standard output captured into a file, and a fuzz input split into a gtk file and a
 * bump file. fuzz_dir is made once and removed at exit, and every helper that names a file goes
 * through it. A capture is begin_capture, the call under test, then end_capture, which returns
 * only what was printed in between.
 */
#include "fuzz_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/bytes.h"

namespace tessera {

namespace {

void remove_dir() {
  // At exit nothing can be reported, so a failed removal is ignored.
  std::error_code ignored;
  std::filesystem::remove_all(fuzz_dir(), ignored);
}

}  // namespace

const std::string& fuzz_dir() {
  static const std::string dir = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tessera-fuzz-XXXXXX")
            .string();
    // mkdtemp fills the XXXXXX in pattern's own buffer in place, so pattern is already the
    // directory's name.
    if (mkdtemp(pattern.data()) == nullptr) fuzz_fail("mkdtemp failed");
    return pattern;
  }();
  // Registered once, and only after dir exists, so remove_dir never deletes a directory that was
  // not made.
  static const bool cleanup_registered = std::atexit(remove_dir) == 0;
  (void)cleanup_registered;
  return dir;
}

void write_bytes(const std::string& path, const std::uint8_t* data,
                 std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  // An empty write skips fwrite, so data may be null when size is 0.
  const bool ok = file != nullptr &&
                  (size == 0 || std::fwrite(data, 1, size, file) == size);
  // fclose runs whenever the file opened, even after a short write, so the stream is closed before
  // fuzz_fail.
  if (file == nullptr || std::fclose(file) != 0 || !ok) {
    fuzz_fail("cannot write", path);
  }
}

std::vector<std::uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fuzz_fail("cannot read", path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool file_exists(const std::string& path) {
  return std::filesystem::exists(path);
}

void begin_capture() {
  // The redirect happens once; later calls reuse the same file instead of truncating it again.
  static const bool redirected =
      std::freopen((fuzz_dir() + "/stdout").c_str(), "w+", stdout) != nullptr;
  if (!redirected) fuzz_fail("cannot redirect standard output");
  if (std::fflush(stdout) != 0) fuzz_fail("cannot flush standard output");
  // Rewinding makes each capture write from offset 0. If an earlier capture left 50 bytes and this
  // one writes 10, ftell gives 10 and only those are read.
  std::rewind(stdout);
}

std::string end_capture() {
  if (std::fflush(stdout) != 0) fuzz_fail("cannot flush standard output");
  const long size = std::ftell(stdout);
  if (size < 0) fuzz_fail("ftell on standard output failed");
  std::string text(static_cast<std::size_t>(size), '\0');
  // pread reads from offset 0 without moving the stream's position; the fflush above has already
  // put the bytes in the file.
  if (size > 0 && pread(fileno(stdout), text.data(), text.size(), 0) != size) {
    fuzz_fail("cannot read back standard output");
  }
  return text;
}

std::string message_for(const char* format, const std::string& path) {
  // Every format holds one %s at most; the path is put in as data.
  std::string text = format;
  const std::size_t at = text.find("%s");
  // Only the first %s is replaced. The search runs before the path goes in, so a %s inside the
  // path is left as it is.
  if (at != std::string::npos) text.replace(at, 2, path);
  return text;
}

void fuzz_fail(const char* what, const std::string& detail) {
  // Nothing more can be done if this fails too; abort says enough.
  static_cast<void>(std::fprintf(stderr, "harness assertion failed: %s %s\n",
                                 what, detail.c_str()));
  std::abort();
}

bool write_run_inputs(const std::uint8_t* data, std::size_t size,
                      run_inputs& inputs) {
  constexpr std::size_t size_field = 4;  // the gtk file's size
  if (size < size_field) return false;
  const std::size_t rest = size - size_field;
  // The size is cut to what follows the field. With size 10 and a field of 100, rest is 6: the gtk
  // file is 6 bytes and the bump file is empty.
  inputs.gtk_size = std::min<std::size_t>(load32_le(data), rest);
  inputs.gtk_data = data + size_field;
  inputs.bump_data = inputs.gtk_data + inputs.gtk_size;
  inputs.bump_size = rest - inputs.gtk_size;
  inputs.gtk = fuzz_dir() + "/input.gtk";
  inputs.bump = fuzz_dir() + "/input.bump";
  inputs.qel = fuzz_dir() + "/output.qel";
  write_bytes(inputs.gtk, inputs.gtk_data, inputs.gtk_size);
  write_bytes(inputs.bump, inputs.bump_data, inputs.bump_size);
  return true;
}

}  // namespace tessera
