// The entry function of tessera-check: tessera-check [--list] [--strict]
// gtk_file bump_file.
//
// Reads gtk_file exactly as Tessera does (same checks, same messages) and
// bump_file as Tessera does (bump_walk.h), writes nothing, and prints on
// standard output, one line each:
//
//   bump_file:LINE:COLUMN: ...   every place where the reading skipped text
//                                (the first 100; then how many more)
//   bump_file: ...               the likely causes of those skips, one line
//                                each (bump_causes.h)
//   (with --list, the entries: below)
//   bump_file:LINE:COLUMN: ...   where the first value beyond the table is
//   bump_file: ...               how many values are missing, if any
//   bump_file: ...               the outcome: the values read, the entries
//                                the table has, and whether Tessera would
//                                seal the file
//
// With --list, one line per entry comes before the count and the outcome:
// index, entry kind, entry key (as tessera-table prints them), the value as
// it would be sealed (as tessera-open prints it) and LINE:COLUMN where it
// began, or "missing".
//
// The return value is the exit status: 0 exactly when Tessera would write a
// qel file from these two inputs, 1 otherwise, also when standard output
// could not take every line. With --strict, 1 also where skipped text holds
// a digit (a value may be lost), which the outcome line then says.
#pragma once

namespace tessera {

int run_check(int argc, const char* const* argv);

}  // namespace tessera
