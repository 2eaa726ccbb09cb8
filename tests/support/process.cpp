/*
 * Runs a program of this build as a child process and collects its standard output, standard error
 * and exit status. An optional TESSERA_WRAPPER command goes in front. run_program builds the
 * argument list, sets up pipes or an output file, and forks. start_child redirects descriptors,
 * changes directory and sets the file size limit before exec, and exits with 127 if any step
 * fails. The parent then polls both pipes to end of file, closing the optional leaving reader at
 * its first event, and waits for the child.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace tessera {

std::string binary_from_env(const char* variable, const char* built) {
  const char* from_env = std::getenv(variable);
  // An empty value counts as unset.
  return from_env != nullptr && *from_env != '\0' ? from_env : built;
}

std::string tool_binary() {
  return binary_from_env("TESSERA_BINARY", TESSERA_BINARY_PATH);
}

bool wrapped() {
  const char* wrapper = std::getenv("TESSERA_WRAPPER");
  // A value of only spaces counts as no wrapper, matching run_program, which splits it into no
  // words.
  return wrapper != nullptr &&
         std::string(wrapper).find_first_not_of(' ') != std::string::npos;
}

process_result run_tool(const std::vector<std::string>& args,
                        const process_options& options) {
  return run_program(tool_binary(), args, options);
}

namespace {

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void start_child(char* const* argv, int out_fd, int err_fd,
                              const process_options& options) {
  // After this the child's 1 and 2 are the chosen descriptors. Closing the originals is skipped
  // when they already are 1 or 2, since that would close the redirected stream.
  if (dup2(out_fd, STDOUT_FILENO) < 0 || dup2(err_fd, STDERR_FILENO) < 0) {
    _exit(127);
  }
  if (out_fd != STDOUT_FILENO) close(out_fd);
  if (err_fd != STDERR_FILENO) close(err_fd);
  // The child never keeps the leaving reader open itself.
  if (options.leaving_reader >= 0) close(options.leaving_reader);
  if (!options.working_dir.empty() && chdir(options.working_dir.c_str()) != 0) {
    _exit(127);
  }
  if (options.file_size_limit) {
    // Soft and hard limits are both set, so the child cannot raise its limit.
    const rlimit limit{static_cast<rlim_t>(*options.file_size_limit),
                       static_cast<rlim_t>(*options.file_size_limit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
  }
  // A bare name is searched on the PATH; if exec returns, the parent sees status 127.
  execvp(argv[0], argv);
  _exit(127);
}

}  // namespace

process_result run_program(const std::string& program,
                           const std::vector<std::string>& args,
                           const process_options& options) {
  std::vector<std::string> command;
  // The wrapper's first word becomes argv[0], so the wrapper is the process started.
  if (const char* wrapper = std::getenv("TESSERA_WRAPPER")) {
    std::istringstream words(wrapper);
    for (std::string word; words >> word;) command.push_back(word);
  }
  // The child may start elsewhere: a relative path with a directory in it
  // is taken from here, a bare name is still looked up on the PATH.
  command.push_back(program.find('/') == std::string::npos
                        ? program
                        : std::filesystem::absolute(program).string());
  command.insert(command.end(), args.begin(), args.end());

  std::vector<char*> argv;
  // argv points into command's strings, which stay alive and unchanged until exec.
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);

  int out_pipe[2];
  int err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
    throw std::runtime_error("pipe failed");
  }
  int child_out = out_pipe[1];
  // With the read end closed before the fork, the child's writes to standard output meet a pipe
  // with no reader.
  if (options.output == child_output::dead_pipe) {
    close(out_pipe[0]);
    out_pipe[0] = -1;
  } else if (options.output == child_output::to_file) {
    close(out_pipe[0]);
    close(out_pipe[1]);
    out_pipe[0] = -1;
    // O_CLOEXEC applies only to this descriptor; the copy dup2 makes at 1 in the child is kept
    // across exec.
    child_out = open(options.output_file.c_str(),
                     O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (child_out < 0) {
      throw std::runtime_error("cannot create " + options.output_file);
    }
  }

  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    if (out_pipe[0] >= 0) close(out_pipe[0]);
    close(err_pipe[0]);
    start_child(argv.data(), child_out, err_pipe[1], options);
  }
  // The parent drops its write ends. Otherwise reads would never see end of file and the loop
  // would not finish.
  close(child_out);
  close(err_pipe[1]);

  // Standard output and error are read until the child has closed both;
  // the leaving reader is watched alongside and closed at its first byte.
  process_result result{{}, {}, -1};
  pollfd fds[3] = {{out_pipe[0], POLLIN, 0},
                   {err_pipe[0], POLLIN, 0},
                   {options.leaving_reader, POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  // When standard output is not a pipe, fds[0] holds -1, which poll skips, and only standard error
  // is counted.
  int open_pipes = out_pipe[0] >= 0 ? 2 : 1;
  while (open_pipes > 0) {
    if (poll(fds, 3, -1) < 0) throw std::runtime_error("poll failed");
    // Any event, data or hangup, closes the leaving reader.
    if (fds[2].fd >= 0 && fds[2].revents != 0) {
      close(fds[2].fd);
      fds[2].fd = -1;
    }
    for (int n = 0; n < 2; ++n) {
      if (fds[n].fd < 0 || fds[n].revents == 0) continue;
      char buffer[4096];
      // A read of 0 (end of file) or an error closes that pipe and stops watching it.
      const ssize_t got = read(fds[n].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[n]->append(buffer, static_cast<std::size_t>(got));
      } else {
        close(fds[n].fd);
        fds[n].fd = -1;
        --open_pipes;
      }
    }
  }
  if (fds[2].fd >= 0) close(fds[2].fd);
  int status = 0;
  waitpid(child, &status, 0);
  // A normal exit gives its code; a child killed by SIGPIPE (13) gives 141.
  result.status =
      WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace tessera
