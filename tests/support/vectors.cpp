/*
 * Parses one vector file into numbered lines of name=value fields, skipping blank lines and lines
 * that start with '#'.
 */
#include "vectors.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tessera {

std::vector<vector_line> read_vectors(const std::string& name) {
  const std::string path = std::string(TESSERA_VECTOR_DIR) + "/" + name;
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<vector_line> lines;
  std::string text;
  // number counts skipped lines as well, so line_number is the line in the file.
  for (int number = 1; std::getline(in, text); ++number) {
    if (text.empty() || text[0] == '#') continue;
    vector_line line{number, {}};
    std::istringstream fields(text);
    std::string field;
    while (fields >> field) {
      const auto eq = field.find('=');
      if (eq == std::string::npos)
        throw std::runtime_error("bad field in " + path);
      // A field repeated on one line keeps its last value; the value may be empty.
      line.fields[field.substr(0, eq)] = field.substr(eq + 1);
    }
    lines.push_back(std::move(line));
  }
  // A file with only comments or blank lines throws as well.
  if (lines.empty()) throw std::runtime_error("no vectors in " + path);
  return lines;
}

}  // namespace tessera
