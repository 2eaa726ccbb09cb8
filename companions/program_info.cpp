#include "program_info.h"

#include <cstdio>
#include <cstring>

#include "tessera_version.h"
#include "tool/run.h"

namespace {

int flushed() { return standard_output_reached() ? run_succeeded : run_failed; }

}  // namespace

bool standard_output_reached() {
  return std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
}

int print_help(const program_info& info) {
  static_cast<void>(std::fputs(info.usage, stdout));
  static_cast<void>(std::fputs(info.about, stdout));
  return flushed();
}

int print_version(const program_info& info) {
  std::printf("%s %s\n", info.name, tessera_version);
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
