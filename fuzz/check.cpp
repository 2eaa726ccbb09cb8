// Fuzzes tessera-check, run_check, on an arbitrary gtk file and bump file,
// beside a whole Tessera run on the same two files.
//
// Input layout: as the run harness's (fuzz/run.cpp), whose seeds it
// shares: bytes 0-3 little-endian give the gtk file's size (cut to what is
// there); the gtk file follows, and the rest is the bump file. An input of
// odd size is checked with --list, one whose size has bit 1 set with
// --strict.
//
// Beyond "no crash, no sanitizer report, no leak" it asserts:
// - tessera-check's status is Tessera's (the qel file is always one that
//   can be written), and it writes no file; with --strict, also 1 where
//   Tessera would seal, exactly where a skip shown holds a digit or is a
//   cut, or more skips are counted than shown, and then its last line says
//   why;
// - where Tessera's one message is about the gtk file or opening the bump
//   file, tessera-check prints exactly that message; where it is about the
//   bump file's count or reading, tessera-check's last line names it;
// - where Tessera seals, the last line says it would;
// - the output stays bounded whatever the bump file holds: at most the 100
//   kept skips, one line for the rest, one per likely cause, one on the
//   count and the outcome (and one per entry with --list), none longer than
//   400 bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "companions/bump_causes.h"
#include "companions/bump_walk.h"
#include "companions/check_run.h"
#include "fuzz_support.h"
#include "tool/messages.h"
#include "tool/run.h"

using namespace tessera;

namespace {

constexpr std::size_t longest_line = 400;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t end = text.find('\n', from);
    fuzz_check(end != std::string::npos, "output does not end in a newline");
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Tessera's message, its newline dropped, in tessera-check's last line.
std::string inline_message(const std::string& message) {
  return "(" + message.substr(0, message.size() - 1) + ")";
}

// A skip line, "PATH:LINE:COLUMN: ...", that marks a place where a value
// may be lost: one holding a digit, or a cut.
bool marks_a_loss(const std::string& line, const std::string& path) {
  if (line.compare(0, path.size() + 1, path + ":") != 0) return false;
  std::size_t at = path.size() + 1;
  for (int field = 0; field < 2; ++field) {
    const std::size_t digits = line.find_first_not_of("0123456789", at);
    if (digits == at || digits == std::string::npos || line[digits] != ':') {
      return false;
    }
    at = digits + 1;
  }
  return line.compare(at, 21, " a number cut in two ") == 0 ||
         ends_with(line, ", holds a digit: a value may be lost");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  run_inputs inputs;
  // Not in the layout: libFuzzer drops the input.
  if (!write_run_inputs(data, size, inputs)) return -1;
  const std::string& gtk = inputs.gtk;
  const std::string& bump = inputs.bump;
  const std::string& qel = inputs.qel;
  static_cast<void>(std::remove(qel.c_str()));

  const bool list = size % 2 == 1;
  const bool strict = size / 2 % 2 == 1;
  std::vector<const char*> check_argv = {"tessera-check"};
  if (list) check_argv.push_back("--list");
  if (strict) check_argv.push_back("--strict");
  check_argv.push_back(gtk.c_str());
  check_argv.push_back(bump.c_str());
  begin_capture();
  const int checked =
      run_check(static_cast<int>(check_argv.size()), check_argv.data());
  const std::string said = end_capture();
  fuzz_check(!file_exists(qel), "tessera-check wrote a file");

  const char* seal_argv[] = {"Tessera", gtk.c_str(), bump.c_str(), qel.c_str()};
  begin_capture();
  const int sealed = run_tessera(4, seal_argv);
  const std::string message = end_capture();

  const std::vector<std::string> lines = lines_of(said);
  fuzz_check(!lines.empty(), "tessera-check printed nothing");
  const std::string& last = lines.back();
  const bool strict_failed =
      strict && sealed == run_succeeded && checked == run_failed;
  fuzz_check(checked == sealed || strict_failed,
             "tessera-check's status is not Tessera's:",
             said + "/ Tessera: " + message);
  if (strict && sealed == run_succeeded) {
    bool lost = false;
    bool unseen = false;
    for (const std::string& line : lines) {
      lost = lost || marks_a_loss(line, bump);
      unseen = unseen || ends_with(line, " more skipped places not shown");
    }
    fuzz_check(lost ? strict_failed : !strict_failed || unseen,
               "--strict and the skips shown disagree:", said);
  }
  if (strict_failed) {
    fuzz_check(ends_with(last, " (--strict)") &&
                   last.find(": Tessera would seal it, but a value may be "
                             "lost: ") != std::string::npos,
               "--strict failed without saying why:", last);
  } else if (sealed == run_succeeded) {
    fuzz_check(ends_with(last, ": Tessera would seal it"),
               "no seal in the last line:", last);
  } else if (message == message_for(wrong_entry_count, bump) ||
             message == message_for(read_failed, bump)) {
    fuzz_check(ends_with(last, inline_message(message)),
               "Tessera's message is not in the last line:", last);
  } else {
    fuzz_check(said == message, "not Tessera's message:", said);
  }

  std::size_t most_lines = kept_skips + 3 + most_cause_lines;
  if (list) most_lines += value_capacity;
  fuzz_check(lines.size() <= most_lines,
             "too many lines:", std::to_string(lines.size()));
  for (const std::string& line : lines) {
    fuzz_check(line.size() <= longest_line + gtk.size() + bump.size(),
               "a line too long:", line);
  }
  return 0;
}
