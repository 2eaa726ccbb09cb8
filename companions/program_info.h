// --help and --version for the companion programs. Tessera itself has
// neither: any command line but three paths is its usage message and
// status 1, as scripts rely on.
#pragma once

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

// Prints the program's name and the project's version on one line, with
// the same status.
int print_version(const program_info& info);

// Where the command line is the program's name and "--help" or "--version"
// alone, answers it and sets status; otherwise returns false.
bool answer_info_request(const program_info& info, int argc,
                         const char* const* argv, int& status);
