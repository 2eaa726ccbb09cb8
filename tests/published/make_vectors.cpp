// Writes the published vectors, the set in vectors/ at the top of the tree:
//   make_vectors OUT_DIR   (OUT_DIR must be empty or not exist yet)
// Each gtk file is written by the test-side writer, each bump file from the
// texts below; the qel files, messages and exit statuses are what Tessera's
// own run and tessera-open's give for them, run in this process in OUT_DIR
// with the file names as paths. manifest.json lists it all and says what
// each field means.
//
// Everything here is built with the vectors' own test keys
// (keys/tessera_keys.h), the tool's library included, so the set comes out
// the same whatever keys the build was configured with. The test suite runs
// this program and compares its output with the committed set byte for
// byte; scripts/make-vectors refreshes the committed set.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "companions/open_run.h"
#include "crypto/md5.h"
#include "gtk_writer.h"
#include "hex.h"
#include "tessera.h"
#include "tessera_keys.h"
#include "tool/gtk_reader.h"
#include "tool/messages.h"
#include "tool/qel_reader.h"
#include "tool/qel_writer.h"
#include "tool/run.h"
#include "tool/sealing_key.h"
#include "tool/storage.h"

using namespace tessera;

namespace {

namespace fs = std::filesystem;
using bytes = std::vector<std::uint8_t>;

// Where standard output goes while a run is captured; removed at the end.
constexpr char capture_file[] = "stdout.capture";
// A header record ends here: a shorter gtk file has no entry_count.
constexpr std::size_t header_end = gtk_leading_size + record_size;

// The glibc reading of number forms beyond plain decimals (hexadecimal,
// infinities, NaN spellings, an exponent marker without digits).
constexpr char glibc[] = "glibc";

void write_file(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}
void write_file(const fs::path& path, const bytes& content) {
  write_file(path, std::string(content.begin(), content.end()));
}
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
bytes read_file(const fs::path& path) {
  const std::string text = read_text(path);
  return {text.begin(), text.end()};
}

// Runs one call with standard output going to a file, and returns its
// result; out receives everything the call printed.
int run_captured(const std::function<int()>& call, std::string& out) {
  if (std::freopen(capture_file, "wb", stdout) == nullptr) {
    throw std::runtime_error("cannot capture standard output");
  }
  const int status = call();
  if (std::fflush(stdout) != 0) throw std::runtime_error("cannot flush");
  out = read_text(capture_file);
  return status;
}

// A program's entry function run on args, the program name first.
int run_program(int (*entry)(int, const char* const*),
                const std::vector<std::string>& args, std::string& out) {
  std::vector<const char*> argv(args.size() + 1, nullptr);
  std::transform(args.begin(), args.end(), argv.begin(),
                 [](const std::string& arg) { return arg.c_str(); });
  return run_captured(
      [&] { return entry(static_cast<int>(args.size()), argv.data()); }, out);
}

constexpr char hex_digits[] = "0123456789abcdef";

// A word as 8 hex digits, most significant first.
std::string word_hex(std::uint32_t word) {
  std::string text(8, '0');
  for (std::size_t n = 0; n < text.size(); ++n) {
    text[n] = hex_digits[(word >> (28 - 4 * n)) & 15];
  }
  return text;
}
std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

std::string json_string(std::string_view text) {
  std::string json = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (c == '\n') {
      json += "\\n";
    } else if (static_cast<unsigned char>(c) < 0x20) {
      json += "\\u00";
      json += hex_digits[static_cast<unsigned char>(c) >> 4];
      json += hex_digits[c & 15];
    } else {
      json += c;
    }
  }
  return json + "\"";
}
// items, count_per_line to a line, each line indented by indent spaces.
std::string json_list(const std::vector<std::string>& items,
                      std::size_t count_per_line, const std::string& indent) {
  if (items.empty()) return "[]";
  std::string json = "[";
  for (std::size_t n = 0; n < items.size(); ++n) {
    json += n % count_per_line == 0 ? "\n" + indent : " ";
    json += items[n];
    if (n + 1 < items.size()) json += ",";
  }
  return json + "\n" + indent.substr(2) + "]";
}

// The same numbers on every host: a small linear congruential generator
// (the constants of Numerical Recipes).
struct lcg {
  std::uint32_t state;
  std::uint32_t next() {
    state = state * 1664525u + 1013904223u;
    return state;
  }
};

// count entries of the kinds 1, 0, 2 and an arbitrary word in turn, with
// keys from seed.
std::vector<gtk_entry> numbered_entries(std::size_t count, std::uint32_t seed) {
  lcg random{seed};
  std::vector<gtk_entry> entries;
  for (std::size_t n = 0; n < count; ++n) {
    const std::uint32_t any_kind = random.next();
    static constexpr std::uint32_t kinds[] = {1, 0, 2};
    const std::uint32_t kind = n % 4 < 3 ? kinds[n % 4] : any_kind;
    entries.push_back({kind, random.next()});
  }
  return entries;
}

struct table_spec {
  std::string name;  // the file is name.gtk
  std::string about;
  std::vector<gtk_entry> entries;
  gtk_layout layout;
  std::size_t cut_to = 0;  // when not 0, only the first cut_to bytes
};

// A bump file's text and the values it gives, where they are written out.
struct bump_spec {
  std::string name;  // the file is name.bump
  std::string text;
  std::vector<std::uint32_t> values;  // empty: not checked here
};

struct seal_spec {
  std::string name;
  std::string about;
  std::string table;  // a table_spec's name
  std::string bump;   // a bump_spec's name
  const char* follows_c_library = nullptr;
};

struct open_spec {
  std::string name;
  std::string about;
  std::string table;
  std::string qel;  // the file's name, .qel included
};

struct vector_set {
  std::vector<table_spec> tables;
  std::vector<bump_spec> bumps;
  std::vector<seal_spec> seals;
  std::vector<open_spec> opens;
};

// The case of that name in list (tables or bump files).
template <typename described>
const described& named(const std::vector<described>& list,
                       const std::string& name) {
  const auto found =
      std::find_if(list.begin(), list.end(),
                   [&](const described& item) { return item.name == name; });
  if (found == list.end()) throw std::runtime_error("nothing named " + name);
  return *found;
}

// A bump text of one number a line, with the bits each must give.
bump_spec one_a_line(
    const std::string& name,
    const std::vector<std::pair<std::string, std::uint32_t>>& numbers) {
  bump_spec bump{name, "", {}};
  for (const auto& [text, value] : numbers) {
    bump.text += text + "\n";
    bump.values.push_back(value);
  }
  return bump;
}

// The largest table's values: floats from the whole range, NaNs and
// infinities aside, each printed with the nine digits that read back to
// the same float, with the separators varied.
bump_spec largest_bump(std::size_t count) {
  bump_spec bump{"largest", "", {}};
  lcg random{24};
  static constexpr const char* separators[] = {" ", "\n", "\t", "\r\n", "  "};
  while (bump.values.size() < count) {
    const std::uint32_t word = random.next();
    if ((word & 0x7F800000u) == 0x7F800000u) continue;
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%.9g",
                                     double{std::bit_cast<float>(word)});
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof text) {
      throw std::runtime_error("cannot print a value");
    }
    bump.text += text;
    bump.text += separators[bump.values.size() % std::size(separators)];
    bump.values.push_back(word);
  }
  return bump;
}

// A line longer than one piece (32,767 bytes, what one read of the line
// buffer takes), with 12345 cut in two at the piece's end.
bump_spec long_line_bump() {
  constexpr std::size_t piece = line_size - 1;
  std::string text = "1 2";
  text.append(piece - 3 - text.size(), ' ');
  text += "12345 6\n7\n";
  return {"long-line",
          text,
          {bits(1), bits(2), bits(123), bits(45), bits(6), bits(7)}};
}

vector_set published_set() {
  vector_set set;
  const float smallest_normal = 1.17549435e-38f;
  set.bumps = {
      {"empty", "# no number on this line\n\n", {}},
      {"one", "-2.25\n", {bits(-2.25f)}},
      {"kinds",
       "1 2 3 4 5 6 7\n",
       {bits(1), bits(2), bits(3), bits(4), bits(5), bits(6), bits(7)}},
      {"kinds-6", "1 2 3 4 5 6\n", {}},
      {"kinds-8", "1 2 3 4 5 6 7 8\n", {}},
      {"gap", "-1.5 0 1e10\n", {bits(-1.5f), bits(0), bits(1e10f)}},
      largest_bump(value_capacity),
      {"crlf",
       "1.5\r\n-2.25\r\n\r\n3e2\r\n",
       {bits(1.5f), bits(-2.25f), bits(300)}},
      long_line_bump(),
      {"zero-byte",
       std::string("1 2\0 3 4\n5\n", 11),
       {bits(1), bits(2), bits(5)}},
      {"skipped-text",
       "1 2 x 3\n4, 5\n6\n",
       {bits(1), bits(2), bits(4), bits(6)}},
      {"number-ends",
       "1-2 1.5.5\n",
       {bits(1), bits(-2), bits(1.5f), bits(0.5f)}},
      // The two long numbers are 2^-150 and 3 * 2^-150 written out exactly:
      // half-way between 0 and the smallest subnormal, and between it and
      // the next; 340282356779733661637539395458142568448 is half-way
      // between the largest float and 2^128.
      one_a_line(
          "floats",
          {{"-0", 0x80000000u},
           {"0.1", 0x3dcccccdu},
           {"1.4e-45", 0x00000001u},
           {"7.1e-46", 0x00000001u},
           {"7e-46", 0x00000000u},
           {"1e-46", 0x00000000u},
           {"-1e-46", 0x80000000u},
           {"7.00649232162408535461864791644958065640130970938257885878534141"
            "944895541342930300743319094181060791015625e-46",
            0x00000000u},
           {"2.10194769648722560638559437493487419692039291281477365763560242"
            "5834686624028790902229957282543182373046875e-45",
            0x00000002u},
           {"1.1754944e-38", bits(smallest_normal)},
           {"3.4028235e38", 0x7f7fffffu},
           {"340282356779733661637539395458142568447", 0x7f7fffffu},
           {"340282356779733661637539395458142568448", 0x7f800000u},
           {"16777217", 0x4b800000u},
           {"16777219", 0x4b800002u}}),
      {"c-library",
       "0x1p-149\n0X1.FFFFFEP+127\n-0x1.8p1\n0x.8p1\n"
       "inf\n-INF\nInfinity\nnan\n-NaN\n"
       "1e 5\nnan(123) 9\ninfinit 9\n2\n",
       {0x00000001u, 0x7f7fffffu, 0xc0400000u, 0x3f800000u, 0x7f800000u,
        0xff800000u, 0x7f800000u, 0x7fc00000u, 0xffc00000u, bits(1), bits(5),
        0x7fc00000u, bits(2)}},
  };

  const std::vector<gtk_entry> kinds = {{0, 0x6b1f03c2u},
                                        {1, 0x00c0ffeeu},
                                        {2, 0xd4e5f607u},
                                        {257, 0x3a2b1c0du},
                                        {0x01000000u, 0x90817263u},
                                        {0xFFFFFFFFu, 0x0000002au},
                                        {1, 0xfedcba98u}};
  std::vector<gtk_entry> another = kinds;
  another[3].key ^= 1;
  gtk_layout gap;
  gap.gap = 100;
  gap.filler = 0x5C;
  gtk_layout count_4099;
  count_4099.header_count_set = true;
  count_4099.header_count = value_capacity + 1;
  gtk_layout one_slot_short;
  one_slot_short.header_count_set = true;
  one_slot_short.header_count = 3;
  set.tables = {
      {"empty", "no entries: the file ends with the header", {}, {}, 0},
      {"one", "one entry, of kind 1", {{1, 0x7e55e4a0u}}, {}, 0},
      {"kinds",
       "seven entries whose kinds are 0, 1, 2, 257, 0x01000000, 0xffffffff "
       "and 1: only kind 1 takes its key from word 3; 257 has a low byte of "
       "1 and 0x01000000 is 1 read big-endian, and both take word 1",
       kinds,
       {},
       0},
      {"another",
       "the kinds table with entry 3's key changed: what was sealed for "
       "kinds is not for this table",
       another,
       {},
       0},
      {"gap",
       "three entries, with 100 unread bytes between the header and the "
       "table: the table is found from the end of the file",
       numbered_entries(3, 3), gap, 0},
      {"largest",
       "4,098 entries, the most a table may have",
       numbered_entries(value_capacity, 4098),
       {},
       0},
      {"count-4099",
       "a header giving 4,099 entries, one more than allowed",
       {},
       count_4099,
       0},
      {"short",
       "39 bytes, one short of the header record",
       {{1, 0x7e55e4a0u}},
       {},
       header_end - 1},
      {"short-table", "a header giving 3 entries and a file holding 2 slots",
       numbered_entries(2, 2), one_slot_short, 0},
  };
  // The bump file cases' tables, as many entries as their files give values.
  for (const char* name : {"crlf", "long-line", "zero-byte", "skipped-text",
                           "number-ends", "floats", "c-library"}) {
    const std::size_t count = named(set.bumps, name).values.size();
    set.tables.push_back(
        {name,
         std::to_string(count) + " entries for " + name + ".bump",
         numbered_entries(count, static_cast<std::uint32_t>(set.tables.size())),
         {},
         0});
  }

  set.seals = {
      {"empty",
       "no entries and a bump file without a number: a qel file of the two "
       "digests alone",
       "empty", "empty"},
      {"one", "one entry, of kind 1", "one", "one"},
      {"kinds", "every rule of the entry kind", "kinds", "kinds"},
      {"gap", "unread bytes between the header and the table", "gap", "gap"},
      {"largest", "4,098 entries and values", "largest", "largest"},
      {"crlf", "lines ending in CR LF, and a blank one", "crlf", "crlf"},
      {"long-line",
       "a line of more than 32,767 bytes, read in pieces of 32,767: 12345 is "
       "cut at the piece's end and gives 123 and 45",
       "long-line", "long-line"},
      {"zero-byte", "a zero byte ends its line's text: 3 and 4 are not read",
       "zero-byte", "zero-byte"},
      {"skipped-text",
       "text that is not a number skips the rest of its line: x 3, and , 5",
       "skipped-text", "skipped-text"},
      {"number-ends",
       "a number ends where it cannot go on: 1-2 gives 1 and -2, 1.5.5 gives "
       "1.5 and 0.5",
       "number-ends", "number-ends"},
      {"floats",
       "rounding to single precision: -0, 0.1, the smallest subnormal and "
       "what rounds to it or to zero, half-way ties between subnormals "
       "(down to 0, up to 2 units) and between normals (16777217 down, "
       "16777219 up), the smallest normal, the largest float and the "
       "half-way point above it, which rounds to infinity",
       "floats", "floats"},
      {"c-library",
       "forms read as the C library reads them: hexadecimal, infinities, "
       "NaN spellings (sign kept, no payload: nan(123) gives nan and the "
       "rest of its line is skipped), 1e 5 (an exponent marker without "
       "digits is taken with its number: 1, then 5) and infinit (not a "
       "number: its line is skipped)",
       "c-library", "c-library", glibc},
      {"short-gtk", "a gtk file too short for its header", "short", "one"},
      {"short-table", "a gtk file shorter than its entry table", "short-table",
       "one"},
      {"count-4099", "a header giving more than 4,098 entries", "count-4099",
       "one"},
      {"too-few-values", "six values for seven entries", "kinds", "kinds-6"},
      {"too-many-values", "eight values for seven entries", "kinds", "kinds-8"},
  };

  set.opens = {
      {"open-kinds", "the kinds qel file opened with its own table", "kinds",
       "kinds.qel"},
      {"open-truncated", "the kinds qel file without its last byte", "kinds",
       "kinds-truncated.qel"},
      {"open-longer", "the kinds qel file with one byte more", "kinds",
       "kinds-longer.qel"},
      {"open-changed-value",
       "the kinds qel file with one bit of value 2 changed", "kinds",
       "kinds-changed.qel"},
      {"open-another-table",
       "the kinds qel file opened with a table of other keys", "another",
       "kinds.qel"},
  };
  return set;
}

// ---- Writing the files and running the programs on them.

// call on each item of list, in order (each may write files that later ones
// read), the results in a list.
template <typename list_type, typename call_type>
std::vector<std::string> in_turn(const list_type& list, call_type call) {
  std::vector<std::string> results;
  std::for_each(std::begin(list), std::end(list),
                [&](const auto& item) { results.push_back(call(item)); });
  return results;
}

// The entries a table holds as the programs read it, or the line they
// print when they refuse it.
struct table_reading {
  bool read = false;
  std::vector<gtk_entry> entries;
  std::string refusal;
};

table_reading read_table(const std::string& path) {
  std::uint8_t key_area[key_area_size];
  std::uint32_t kinds[value_capacity];
  std::uint32_t entry_count = 0;
  table_reading reading;
  reading.read = run_captured(
                     [&] {
                       const tessera_status status = read_entry_table(
                           path.c_str(), key_area, entry_count, kinds);
                       print_failure(status, path.c_str());
                       return status == TESSERA_OK ? 0 : 1;
                     },
                     reading.refusal) == 0;
  // cppcheck-suppress unsignedLessThanZero ; entry_count is set in the lambda
  for (std::uint32_t n = 0; reading.read && n < entry_count; ++n) {
    reading.entries.push_back({kinds[n], load32_le(key_area + n * word_size)});
  }
  return reading;
}

std::string table_json(const table_spec& table) {
  bytes file = make_gtk(table.entries, table.layout);
  if (table.cut_to != 0) file.resize(table.cut_to);
  const std::string file_name = table.name + ".gtk";
  write_file(file_name, file);

  const table_reading reading = read_table(file_name);
  const auto same = [](const gtk_entry& a, const gtk_entry& b) {
    return a.kind == b.kind && a.key == b.key;
  };
  if (reading.read &&
      !std::equal(reading.entries.begin(), reading.entries.end(),
                  table.entries.begin(), table.entries.end(), same)) {
    throw std::runtime_error(file_name + " reads otherwise than written");
  }
  const bool has_header = file.size() >= header_end;
  const std::uint32_t entry_count =
      table.layout.header_count_set
          ? table.layout.header_count
          : static_cast<std::uint32_t>(table.entries.size());

  std::vector<std::string> entries(table.entries.size());
  std::transform(table.entries.begin(), table.entries.end(), entries.begin(),
                 [](const gtk_entry& entry) {
                   // In steps: g++ 12 at -O3 takes "[" + a temporary for
                   // an overlapping copy (-Wrestrict).
                   std::string pair = "[";
                   pair += std::to_string(entry.kind);
                   pair += ", ";
                   pair += json_string(word_hex(entry.key));
                   pair += "]";
                   return pair;
                 });
  return "{\n      \"file\": " + json_string(file_name) +
         ",\n      \"about\": " + json_string(table.about) +
         ",\n      \"size\": " + std::to_string(file.size()) +
         ",\n      \"entry_count\": " +
         (has_header ? std::to_string(entry_count) : "null") +
         ",\n      \"refused\": " +
         (reading.read ? "null" : json_string(reading.refusal)) +
         ",\n      \"entries\": " +
         (reading.read ? json_list(entries, 1, "        ") : "null") +
         "\n    }";
}

std::string digest_hex(const std::uint8_t* data, std::size_t size) {
  md5_context digest;
  md5_init(digest);
  md5_update(digest, data, size);
  std::uint8_t out[md5_digest_size];
  md5_final(out, digest);
  return to_hex(out, sizeof out);
}

// A program's arguments, on one line.
std::string json_args(const std::vector<std::string>& args) {
  std::string json = "[";
  for (const std::string& arg : args) {
    if (json.size() > 1) json += ", ";
    json += json_string(arg);
  }
  return json + "]";
}

// What a sealed qel file holds in the clear, as tessera-open's reader takes
// it from the file under the sealing key of the entries the table was
// written with.
struct clear_qel {
  std::string entry_digest;
  std::string value_digest;
  std::vector<std::uint32_t> values;
};

clear_qel open_sealed(const std::string& qel,
                      const std::vector<gtk_entry>& entries) {
  const auto entry_count = static_cast<std::uint32_t>(entries.size());
  bytes keys(entries.size() * word_size);
  for (std::size_t n = 0; n < entries.size(); ++n) {
    store32_le(keys.data() + n * word_size, entries[n].key);
  }
  sealing_key_area sealing_key = initial_sealing_key();
  md5_context digest;
  digest_entry_keys(digest, sealing_key, keys.data(), entry_count);

  std::uint8_t value_table[value_table_size] = {};
  std::string refusal;
  const int status = run_captured(
      [&] {
        const tessera_status opened = open_qel_file(
            qel.c_str(), sealing_key.data(), entry_count, value_table);
        print_failure(opened, qel.c_str());
        return opened == TESSERA_OK ? 0 : 1;
      },
      refusal);
  if (status != 0) throw std::runtime_error(qel + ": " + refusal);

  clear_qel clear;
  clear.entry_digest =
      to_hex(sealing_key.data() + key_prefix_size, md5_digest_size);
  clear.value_digest = digest_hex(value_table, keys.size());
  for (std::size_t n = 0; n < entries.size(); ++n) {
    clear.values.push_back(load32_le(value_table + n * word_size));
  }
  return clear;
}

// What the library's C interface comes to on the same files as a program:
// the program's own message for a failure, without its newline; empty for
// success.
std::string message_of(int status, const std::string& path) {
  const char* format = failure_format(static_cast<tessera_status>(status));
  if (format == nullptr) return "";
  const int size = std::snprintf(nullptr, 0, format, path.c_str());
  std::string message(static_cast<std::size_t>(size) + 1, '\0');
  (void)std::snprintf(message.data(), message.size(), format, path.c_str());
  message.resize(message.size() - 2);  // the zero and the newline
  return message;
}

// Loads the table of a gtk file through the C interface, from the file and
// from its bytes, which must come to the same.
int library_table(const std::string& gtk, tessera_table& table) {
  const int status = tessera_load_table_file(gtk.c_str(), &table);
  if (fs::exists(gtk)) {
    const bytes file = read_file(gtk);
    auto again = std::make_unique<tessera_table>();
    if (tessera_load_table(file.data(), file.size(), again.get()) != status ||
        (status == TESSERA_OK &&
         std::memcmp(again.get(), &table, sizeof table) != 0)) {
      throw std::runtime_error(gtk +
                               ": the library reads it otherwise in memory");
    }
  }
  return status;
}

// A run of Tessera, the same through the C interface: the same failure, or
// the same values (from the file and from its text in memory) sealed to the
// same bytes, in memory and to a file.
void seal_through_library(const std::vector<std::string>& args,
                          const std::string& printed) {
  auto table = std::make_unique<tessera_table>();
  std::string message;
  int status = library_table(args[0], *table);
  if (status != TESSERA_OK) {
    message = message_of(status, args[0]);
  } else {
    // One more than the table's entries: never a null pointer, also for a
    // table of none.
    std::vector<float> values(table->entry_count + std::size_t{1});
    std::vector<float> from_text(values.size());
    status =
        tessera_read_values_file(args[1].c_str(), table.get(), values.data());
    const bytes text = read_file(args[1]);
    if (tessera_read_values(reinterpret_cast<const char*>(text.data()),
                            text.size(), table.get(),
                            from_text.data()) != status ||
        std::memcmp(values.data(), from_text.data(),
                    values.size() * sizeof(float)) != 0) {
      throw std::runtime_error(args[1] +
                               ": the library reads it otherwise in memory");
    }
    if (status != TESSERA_OK) {
      message = message_of(status, args[1]);
    } else {
      bytes sealed(tessera_sealed_size(table.get()));
      const std::string file = args[2] + ".library";
      if (tessera_seal(table.get(), values.data(), sealed.data(),
                       sealed.size()) != TESSERA_OK ||
          tessera_seal_file(table.get(), values.data(), file.c_str()) !=
              TESSERA_OK ||
          sealed != read_file(args[2]) || read_file(file) != sealed) {
        throw std::runtime_error(args[2] + ": the library seals other bytes");
      }
      fs::remove(file);
    }
  }
  tessera_wipe_table(table.get());
  if (message != printed.substr(0, printed.find('\n'))) {
    throw std::runtime_error(args[2] + ": the library says \"" + message +
                             "\" where Tessera printed \"" + printed + "\"");
  }
}

// A run of tessera-open, the same through the C interface: the same
// refusal, from the file and from its bytes, or the file opened.
void open_through_library(const std::vector<std::string>& args,
                          const std::string& printed, int program_status) {
  auto table = std::make_unique<tessera_table>();
  int status = library_table(args[0], *table);
  std::string message;
  if (status != TESSERA_OK) {
    message = message_of(status, args[0]);
  } else {
    std::vector<float> values(table->entry_count);
    status = tessera_open_file(table.get(), args[1].c_str(), values.data());
    const bytes sealed = read_file(args[1]);
    if (tessera_open(table.get(), sealed.data(), sealed.size(),
                     values.data()) != status) {
      throw std::runtime_error(args[1] +
                               ": the library opens it otherwise in memory");
    }
    message = message_of(status, args[1]);
  }
  tessera_wipe_table(table.get());
  const bool same = status == TESSERA_OK
                        ? program_status == 0
                        : message + "\n" == printed && program_status == 1;
  if (!same) {
    throw std::runtime_error(args[1] + ": the library says \"" + message +
                             "\" where tessera-open printed \"" + printed +
                             "\"");
  }
}

std::string seal_json(const vector_set& set, const seal_spec& seal) {
  const table_spec& table = named(set.tables, seal.table);
  const bump_spec& bump = named(set.bumps, seal.bump);
  const std::string qel = seal.name + ".qel";
  const std::vector<std::string> args = {table.name + ".gtk",
                                         bump.name + ".bump", qel};
  std::string printed;
  const int status =
      run_program(run_tessera, {"Tessera", args[0], args[1], args[2]}, printed);
  const bool sealed = status == 0;
  if (sealed != fs::exists(qel)) {
    throw std::runtime_error(seal.name + ": status and qel file disagree");
  }
  seal_through_library(args, printed);

  clear_qel clear;
  if (sealed) clear = open_sealed(qel, table.entries);
  if (sealed && !bump.values.empty() && clear.values != bump.values) {
    throw std::runtime_error(seal.name + ": other values than " + bump.name +
                             ".bump should give");
  }
  std::vector<std::string> values(clear.values.size());
  std::transform(
      clear.values.begin(), clear.values.end(), values.begin(),
      [](std::uint32_t value) { return json_string(word_hex(value)); });
  return "{\n      \"name\": " + json_string(seal.name) +
         ",\n      \"about\": " + json_string(seal.about) +
         ",\n      \"follows_c_library\": " +
         (seal.follows_c_library == nullptr
              ? "null"
              : json_string(seal.follows_c_library)) +
         ",\n      \"args\": " + json_args(args) +
         ",\n      \"status\": " + std::to_string(status) +
         ",\n      \"stdout\": " + json_string(printed) +
         ",\n      \"qel\": " + (sealed ? json_string(qel) : "null") +
         ",\n      \"entry_digest\": " +
         (sealed ? json_string(clear.entry_digest) : "null") +
         ",\n      \"value_digest\": " +
         (sealed ? json_string(clear.value_digest) : "null") +
         ",\n      \"values\": " +
         (sealed ? json_list(values, 8, "        ") : "null") + "\n    }";
}

// The damaged copies of kinds.qel that tessera-open must refuse.
void write_damaged_qel_files() {
  const bytes whole = read_file("kinds.qel");
  bytes truncated = whole;
  truncated.pop_back();
  write_file("kinds-truncated.qel", truncated);
  bytes longer = whole;
  longer.push_back(0);
  write_file("kinds-longer.qel", longer);
  bytes changed = whole;
  changed.at(qel_header_size + 2 * word_size) ^= 0x10;
  write_file("kinds-changed.qel", changed);
}

std::string open_json(const open_spec& open) {
  const std::vector<std::string> args = {open.table + ".gtk", open.qel};
  std::string printed;
  const int status =
      run_program(run_open, {"tessera-open", args[0], args[1]}, printed);
  open_through_library(args, printed, status);
  return "{\n      \"name\": " + json_string(open.name) +
         ",\n      \"about\": " + json_string(open.about) +
         ",\n      \"args\": " + json_args(args) +
         ",\n      \"status\": " + std::to_string(status) +
         ",\n      \"stdout\": " + json_string(printed) + "\n    }";
}

std::string key_hex(const std::uint8_t* key) { return to_hex(key, 16); }

// What the manifest's fields mean, at its top, for a reader in any
// language.
const char* const description[] = {
    "Published vectors of Tessera's three files: gtk tables, bump files, and "
    "the qel files that Tessera seals from them, with what Tessera and "
    "tessera-open print and their exit status. A program that reads or "
    "writes these files shows it agrees with Tessera by agreeing on every "
    "case here. docs/formats.md describes the formats and how to use this "
    "set.",
    "Every file named here lies beside this manifest. Run a case in a "
    "directory holding its files under these names, with its args as given: "
    "the messages name the paths as given.",
    "keys: the record_key and key_prefix every file here was made with, 32 "
    "hex digits each, the 16 bytes in order. They are test keys, published "
    "for these vectors only; no build has them unless configured with them.",
    "tables: every gtk file, with its size in bytes. entry_count is the "
    "header's count, null where the file is too short to hold a header. "
    "refused is the line that every program reading the table prints when "
    "it refuses it, null where the table is read; entries are then the "
    "entries in table order, each [kind, key]: the kind as an unsigned "
    "decimal, the key as 8 hex digits of the 32-bit word, most significant "
    "first (the file holds words little-endian).",
    "seal: runs of Tessera gtk_file bump_file qel_file, with Tessera's exit "
    "status and everything it prints (stdout). Where it seals, qel is the "
    "file it writes, byte for byte; entry_digest and value_digest are the "
    "clear digests, 32 hex digits in byte order; values are the clear "
    "values in bump file order, each as 8 hex digits of its IEEE 754 "
    "single-precision bits, most significant first (3fc00000 is 1.5; the "
    "qel file holds it as the bytes 00 00 c0 3f). Where it refuses, qel, "
    "the digests and values are null and no qel file is written. "
    "follows_c_library names the C library whose reading of number forms "
    "beyond plain decimals the case's bump file takes (hexadecimal, "
    "infinities, NaN spellings, an exponent marker without digits); null "
    "where the case holds plain decimals only.",
    "open: runs of tessera-open gtk_file qel_file, with its exit status and "
    "everything it prints.",
    "Made by tests/published/make_vectors.cpp (scripts/make-vectors); "
    "Tessera's test suite makes the set again and compares it with these "
    "files byte for byte.",
};

void write_set(const fs::path& dir) {
  if (fs::exists(dir) && !fs::is_empty(dir)) {
    throw std::runtime_error(dir.string() + " is not empty");
  }
  fs::create_directories(dir);
  fs::current_path(dir);

  const vector_set set = published_set();
  const std::vector<std::string> tables = in_turn(set.tables, table_json);
  std::for_each(set.bumps.begin(), set.bumps.end(), [](const bump_spec& bump) {
    write_file(bump.name + ".bump", bump.text);
  });
  const std::vector<std::string> seals = in_turn(
      set.seals, [&](const seal_spec& seal) { return seal_json(set, seal); });
  write_damaged_qel_files();
  const std::vector<std::string> opens = in_turn(set.opens, open_json);
  const std::vector<std::string> lines = in_turn(description, json_string);
  const std::string manifest =
      "{\n  \"description\": " + json_list(lines, 1, "    ") +
      ",\n  \"keys\": {\n    \"about\": " +
      json_string(
          "test keys, published with these vectors; never a build's own") +
      ",\n    \"record_key\": " + json_string(key_hex(record_key_bytes)) +
      ",\n    \"key_prefix\": " + json_string(key_hex(key_prefix)) +
      "\n  },\n  \"tables\": " + json_list(tables, 1, "    ") +
      ",\n  \"seal\": " + json_list(seals, 1, "    ") +
      ",\n  \"open\": " + json_list(opens, 1, "    ") + "\n}\n";

  // Nothing is printed from here on; the capture file goes with the stream.
  static_cast<void>(std::fclose(stdout));
  fs::remove(capture_file);
  write_file("manifest.json", manifest);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_vectors OUT_DIR\n";
    return 2;
  }
  try {
    write_set(fs::absolute(argv[1]));
  } catch (const std::exception& failure) {
    std::cerr << "make_vectors: " << failure.what() << "\n";
    return 1;
  }
  return 0;
}
