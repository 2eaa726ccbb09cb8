// Fixture files for the benchmarks and bench/run-costs: a table of the
// largest size a run accepts, its entry keys, and bump texts in the two
// layouts that cost differently (one value a line, and all values on one
// line), of short numbers and of numbers as tessera-open prints them.
// Seeded, so every run measures the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gtk_writer.h"

namespace tessera {

std::vector<gtk_entry> bench_entries(std::size_t count);

// count numbers of the form -12.34 (one to three digits before the point,
// two after, a sign on about half), so that 4,098 of them on one line still
// fit one 32,767-character piece.
std::vector<std::string> bench_numbers(std::size_t count);

// count floats drawn uniformly from (-bound, bound) and printed with
// format, one printf conversion of a double: "%.9g" over 1000 gives
// -123.456787 (nine significant digits, as tessera-open writes them),
// "%.3g" over 9 gives -4.56.
std::vector<std::string> printed_numbers(std::size_t count, double bound,
                                         const char* format);

// count finite floats across the whole float range, subnormals included,
// each drawn as a uniform 32-bit pattern (NaNs and infinities drawn again)
// and printed with "%.8e" (-1.23456789e-17), the shortest form that reads
// back to every float. Two in five of them lie beyond 1e+-22 of their nine
// digits, where no single exact double operation reaches them.
std::vector<std::string> whole_range_numbers(std::size_t count);

std::string bump_one_per_line(const std::vector<std::string>& numbers);
std::string bump_all_on_one_line(const std::vector<std::string>& numbers);

void write_bytes(const std::string& path, const std::string& bytes);
void write_bytes(const std::string& path,
                 const std::vector<std::uint8_t>& bytes);

}  // namespace tessera
