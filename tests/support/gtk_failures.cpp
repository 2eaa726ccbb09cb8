/*
 * Writes malformed gtk files into a directory, each paired with a label and the printf-style
 * message expected for it. with_path puts a path into that message's %s. make_gtk builds the files
 * from the given entries, and counting overrides the header count for some of them. write throws
 * if a file cannot be written.
 */
#include "gtk_failures.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>

#include "tool/storage.h"

namespace tessera {

namespace {

std::string write(const std::filesystem::path& file,
                  const std::vector<std::uint8_t>& content) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(content.data()),
            static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
  return file.string();
}

gtk_layout counting(std::uint32_t count) {
  gtk_layout layout;
  layout.header_count_set = true;
  layout.header_count = count;
  return layout;
}

}  // namespace

std::vector<gtk_failure> write_gtk_failures(
    const std::filesystem::path& dir, const std::vector<gtk_entry>& entries) {
  const std::vector<std::uint8_t> whole = make_gtk(entries);
  // The header claims one entry more than the file holds.
  const auto one_slot_more = static_cast<std::uint32_t>(entries.size() + 1);
  // The smallest count past value_capacity.
  constexpr auto too_many = static_cast<std::uint32_t>(value_capacity + 1);
  return {
      {"missing", (dir / "missing.gtk").string(), "Couldn't open %s\n"},
      {"a missing path that looks like a format",
       (dir / "100%s%n%d.gtk").string(), "Couldn't open %s\n"},
      {"empty", write(dir / "empty.gtk", {}), "Couldn't read %s\n"},
      {"39 bytes",
       write(dir / "short.gtk", {whole.begin(), whole.begin() + 39}),
       "Couldn't read %s\n"},
      {"a directory", dir.string(), "Couldn't read %s\n"},
      {"more entries than the file holds",
       write(dir / "beyond.gtk", make_gtk(entries, counting(one_slot_more))),
       "Couldn't seek in %s\n"},
      {"4,099 entries",
       write(dir / "too-many.gtk", make_gtk(entries, counting(too_many))),
       "Too many entries in %s\n"},
      {"0xFFFFFFFF entries",
       write(dir / "huge.gtk", make_gtk(entries, counting(0xFFFFFFFFu))),
       "Too many entries in %s\n"},
  };
}

// Only the first %s is replaced. A format without one makes find return npos, so replace throws
// std::out_of_range.
std::string with_path(const char* format, const std::string& path) {
  std::string text = format;
  return text.replace(text.find("%s"), 2, path);
}

}  // namespace tessera
