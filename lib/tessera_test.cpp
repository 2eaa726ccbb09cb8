// The C interface against the programs it is the library of: the same
// tables, values and sealed bytes as Tessera's own reading and writing, a
// status for every failure, outputs left as they were when a call fails,
// and calls that hold on a small stack and on many threads at once.
#include "tessera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfenv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <pthread.h>
#endif

#include "gtk_writer.h"
#include "process.h"
#include "temp_dir.h"

using namespace tessera;

namespace {

// Tables are 32 KiB: on the heap in the tests, so that the stack a test
// runs the library on holds only what the library itself takes.
std::unique_ptr<tessera_table> filled_table(std::uint8_t fill) {
  auto table = std::make_unique<tessera_table>();
  std::memset(table.get(), fill, sizeof *table);
  return table;
}

bool same_bytes(const tessera_table& a, const tessera_table& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

std::vector<gtk_entry> numbered_entries(std::size_t n) {
  std::vector<gtk_entry> entries;
  for (std::size_t i = 0; i < n; ++i) {
    const auto k = static_cast<std::uint32_t>(i);
    entries.push_back(
        {k % 4 == 3 ? 0xFFFFFFFFu : k % 3, 0x9E3779B9u * (k + 1)});
  }
  return entries;
}

std::string bump_text_for(std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) {
    text += std::to_string(static_cast<double>(i) * 1.25 - 7.5) + "e-1";
    text += i % 5 == 4 ? "\n" : " ";
  }
  return text;
}

std::vector<std::uint32_t> bits(const std::vector<float>& values) {
  std::vector<std::uint32_t> b;
  for (float v : values) b.push_back(std::bit_cast<std::uint32_t>(v));
  return b;
}

class Library : public temp_dir_test {
 protected:
  // A gtk file for the entries, under the build's keys, on disk and in
  // memory, and the table it reads to.
  std::unique_ptr<tessera_table> table_of(const std::vector<gtk_entry>& entries,
                                          std::string& gtk_path) {
    gtk_path = write_file("t.gtk", make_gtk(entries));
    auto table = filled_table(0);
    EXPECT_EQ(tessera_load_table_file(gtk_path.c_str(), table.get()),
              TESSERA_OK);
    return table;
  }
};

TEST(LibraryInfo, VersionAndStatusTexts) {
  EXPECT_STREQ(tessera_version(), TESSERA_VERSION_STRING);
  std::vector<std::string> texts;
  for (int status = TESSERA_OK; status <= TESSERA_ERROR_BUFFER_TOO_SMALL;
       ++status) {
    ASSERT_NE(tessera_status_text(status), nullptr);
    texts.emplace_back(tessera_status_text(status));
    EXPECT_FALSE(texts.back().empty()) << status;
  }
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(std::unique(texts.begin(), texts.end()), texts.end())
      << "two statuses with one text";
  for (int status : {-1, 12, 1000, INT_MIN, INT_MAX}) {
    ASSERT_NE(tessera_status_text(status), nullptr) << status;
  }
  // The values are part of the interface: they never change.
  EXPECT_EQ(TESSERA_ERROR_OPEN, 1);
  EXPECT_EQ(TESSERA_ERROR_VALUES_CHANGED, 9);
  EXPECT_EQ(TESSERA_ERROR_BUFFER_TOO_SMALL, 11);
}

// A table reads as Tessera reads it, from a file and from its bytes alike;
// the entries after entry_count are zero.
TEST_F(Library, LoadsTablesFromFilesAndMemory) {
  for (std::size_t n : {0u, 1u, 7u, 64u, 65u, 4098u}) {
    SCOPED_TRACE("entries " + std::to_string(n));
    const auto entries = numbered_entries(n);
    const auto gtk = make_gtk(entries);
    const std::string file = write_file("t.gtk", gtk);
    auto from_file = filled_table(0xCC);
    auto from_memory = filled_table(0x33);
    ASSERT_EQ(tessera_load_table_file(file.c_str(), from_file.get()),
              TESSERA_OK);
    ASSERT_EQ(tessera_load_table(gtk.data(), gtk.size(), from_memory.get()),
              TESSERA_OK);
    EXPECT_TRUE(same_bytes(*from_file, *from_memory));
    ASSERT_EQ(from_file->entry_count, n);
    for (std::size_t i = 0; i < TESSERA_MAX_ENTRIES; ++i) {
      const gtk_entry expected = i < n ? entries[i] : gtk_entry{0, 0};
      ASSERT_EQ(from_file->kinds[i], expected.kind) << "entry " << i;
      ASSERT_EQ(from_file->keys[i], expected.key) << "entry " << i;
    }
  }
}

TEST_F(Library, TableFailuresLeaveTheTableAsItWas) {
  gtk_layout too_many;
  too_many.header_count_set = true;
  too_many.header_count = TESSERA_MAX_ENTRIES + 1;
  gtk_layout longer;
  longer.header_count_set = true;
  longer.header_count = 3;
  auto short_header = make_gtk(numbered_entries(0));
  short_header.resize(39);
  const struct {
    const char* name;
    std::vector<std::uint8_t> gtk;
    int status;
  } cases[] = {
      {"no bytes", {}, TESSERA_ERROR_READ},
      {"39 bytes", short_header, TESSERA_ERROR_READ},
      {"4,099 entries", make_gtk({}, too_many), TESSERA_ERROR_TOO_MANY_ENTRIES},
      {"a table longer than the file", make_gtk({}, longer),
       TESSERA_ERROR_SEEK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = write_file("t.gtk", c.gtk);
    auto table = filled_table(0xA5);
    const auto before = filled_table(0xA5);
    EXPECT_EQ(tessera_load_table_file(file.c_str(), table.get()), c.status);
    EXPECT_EQ(tessera_load_table(c.gtk.data(), c.gtk.size(), table.get()),
              c.status);
    EXPECT_TRUE(same_bytes(*table, *before));
  }
  auto table = filled_table(0xA5);
  EXPECT_EQ(tessera_load_table_file(path("missing.gtk").c_str(), table.get()),
            TESSERA_ERROR_OPEN);
  EXPECT_TRUE(same_bytes(*table, *filled_table(0xA5)));
}

// Values read as Tessera reads them, from a file and from text in memory
// alike, zero bytes and carriage returns included; a wrong count leaves the
// values as they were.
TEST_F(Library, ReadsValuesFromFilesAndMemory) {
  std::string gtk;
  const auto table = table_of(numbered_entries(3), gtk);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    std::string text;
    int status;
    std::vector<float> values;
  } cases[] = {
      {"two lines", "1 2\n3\n", TESSERA_OK, {1, 2, 3}},
      {"CR LF and blank lines",
       "\r\n1.5\r\n\r\n-2\r\n1e3\r\n",
       TESSERA_OK,
       {1.5f, -2, 1000}},
      {"text skipped to the end of its line",
       "1 2 x 9\n3",
       TESSERA_OK,
       {1, 2, 3}},
      {"a zero byte ends a line's text",
       std::string("1 2\0 7\n3", 8),
       TESSERA_OK,
       {1, 2, 3}},
      {"numbers run together", "1-2.5.5", TESSERA_OK, {1, -2.5f, 0.5f}},
      {"too few", "1 2", TESSERA_ERROR_WRONG_COUNT, {nan, nan, nan}},
      {"too many", "1 2 3 4", TESSERA_ERROR_WRONG_COUNT, {nan, nan, nan}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = write_text("b.bump", c.text);
    std::vector<float> from_file(3, nan);
    std::vector<float> from_memory(3, nan);
    EXPECT_EQ(
        tessera_read_values_file(file.c_str(), table.get(), from_file.data()),
        c.status);
    EXPECT_EQ(tessera_read_values(c.text.data(), c.text.size(), table.get(),
                                  from_memory.data()),
              c.status);
    EXPECT_EQ(bits(from_file), bits(c.values));
    EXPECT_EQ(bits(from_memory), bits(c.values));
  }
  std::vector<float> values(3, nan);
  EXPECT_EQ(tessera_read_values_file(path("missing.bump").c_str(), table.get(),
                                     values.data()),
            TESSERA_ERROR_OPEN);
  EXPECT_EQ(tessera_read_values_file(dir_.string().c_str(), table.get(),
                                     values.data()),
            TESSERA_ERROR_READ);
  EXPECT_EQ(bits(values), bits({nan, nan, nan}));
}

// A number cut where a line longer than 32,767 bytes is read in pieces is
// read as two, in memory as from a file.
TEST_F(Library, LongLinesAreReadInPiecesInMemoryToo) {
  std::string gtk;
  const auto table = table_of(numbered_entries(2), gtk);
  const std::string text = std::string(32767 - 2, ' ') + "29.5\n";
  std::vector<float> values(2);
  ASSERT_EQ(
      tessera_read_values(text.data(), text.size(), table.get(), values.data()),
      TESSERA_OK);
  EXPECT_EQ(bits(values), bits({29.0f, 0.5f}));
}

// The host program's rounding mode is its own: the values are those of
// the default mode, and the mode is as it was after the call.
TEST_F(Library, ReadsValuesTheSameInAnyRoundingMode) {
  std::string gtk;
  const auto table = table_of(numbered_entries(4), gtk);
  const std::string text = "0.1 -2.621e-16 4.97737736443458832e-11 1e-40";
  std::vector<float> nearest(4);
  ASSERT_EQ(tessera_read_values(text.data(), text.size(), table.get(),
                                nearest.data()),
            TESSERA_OK);
  for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(mode), 0);
    std::vector<float> values(4);
    const int status = tessera_read_values(text.data(), text.size(),
                                           table.get(), values.data());
    const int after = std::fegetround();
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(status, TESSERA_OK);
    EXPECT_EQ(after, mode);
    EXPECT_EQ(bits(values), bits(nearest)) << "mode " << mode;
  }
}

// Sealed in memory or to a file, the bytes are the ones Tessera writes for
// the same gtk and bump files, and they open to the same values.
TEST_F(Library, SealsTheBytesTesseraSeals) {
  for (std::size_t n : {0u, 1u, 5u, 4098u}) {
    SCOPED_TRACE("entries " + std::to_string(n));
    std::string gtk;
    const auto table = table_of(numbered_entries(n), gtk);
    const std::string bump = write_text("t.bump", bump_text_for(n));
    const std::string qel = path("t.qel");
    const process_result run = run_tool({gtk, bump, qel});
    ASSERT_EQ(run.status, 0) << run.out;
    const std::vector<std::uint8_t> sealed_by_tessera = read_file(qel);

    std::vector<float> values(n);
    ASSERT_EQ(
        tessera_read_values_file(bump.c_str(), table.get(), values.data()),
        TESSERA_OK);
    ASSERT_EQ(tessera_sealed_size(table.get()), 32 + 4 * n);
    std::vector<std::uint8_t> sealed(tessera_sealed_size(table.get()));
    ASSERT_EQ(
        tessera_seal(table.get(), values.data(), sealed.data(), sealed.size()),
        TESSERA_OK);
    EXPECT_EQ(sealed, sealed_by_tessera);
    const std::string library_qel = path("library.qel");
    ASSERT_EQ(
        tessera_seal_file(table.get(), values.data(), library_qel.c_str()),
        TESSERA_OK);
    EXPECT_EQ(read_file(library_qel), sealed_by_tessera);

    std::vector<float> opened(n, -1.0f);
    ASSERT_EQ(
        tessera_open(table.get(), sealed.data(), sealed.size(), opened.data()),
        TESSERA_OK);
    EXPECT_EQ(bits(opened), bits(values));
    std::fill(opened.begin(), opened.end(), -1.0f);
    ASSERT_EQ(tessera_open_file(table.get(), qel.c_str(), opened.data()),
              TESSERA_OK);
    EXPECT_EQ(bits(opened), bits(values));
  }
}

// Values are sealed bit for bit: a NaN's payload, -0, subnormals.
TEST_F(Library, SealsEveryBitOfAValue) {
  std::string gtk;
  const auto table = table_of(numbered_entries(4), gtk);
  const std::vector<float> values = {std::bit_cast<float>(0x7fc0dead),
                                     std::bit_cast<float>(0xff812345), -0.0f,
                                     std::numeric_limits<float>::denorm_min()};
  std::vector<std::uint8_t> sealed(tessera_sealed_size(table.get()));
  ASSERT_EQ(
      tessera_seal(table.get(), values.data(), sealed.data(), sealed.size()),
      TESSERA_OK);
  std::vector<float> opened(4);
  ASSERT_EQ(
      tessera_open(table.get(), sealed.data(), sealed.size(), opened.data()),
      TESSERA_OK);
  EXPECT_EQ(bits(opened), bits(values));
}

// Each check of the opening, in memory and from a file, refuses with its
// own status and leaves the values as they were.
TEST_F(Library, OpeningRefusesWhatWasNotSealedForTheTable) {
  std::string gtk;
  const auto table = table_of(numbered_entries(3), gtk);
  const std::vector<float> values = {1.5f, -2.0f, 3.25f};
  std::vector<std::uint8_t> sealed(tessera_sealed_size(table.get()));
  ASSERT_EQ(
      tessera_seal(table.get(), values.data(), sealed.data(), sealed.size()),
      TESSERA_OK);
  auto other_entries = numbered_entries(3);
  other_entries[1].key ^= 1;
  const auto other_gtk = make_gtk(other_entries);
  auto other = filled_table(0);
  ASSERT_EQ(tessera_load_table(other_gtk.data(), other_gtk.size(), other.get()),
            TESSERA_OK);

  auto byte_flipped = [&](std::size_t at) {
    auto copy = sealed;
    copy[at] ^= 0x01;
    return copy;
  };
  auto resized = [&](std::size_t size) {
    auto copy = sealed;
    copy.resize(size, 0);
    return copy;
  };
  const struct {
    const char* name;
    const tessera_table* table;
    std::vector<std::uint8_t> qel;
    int status;
  } cases[] = {
      {"one byte short", table.get(), resized(sealed.size() - 1),
       TESSERA_ERROR_WRONG_SIZE},
      {"one byte long", table.get(), resized(sealed.size() + 1),
       TESSERA_ERROR_WRONG_SIZE},
      {"no bytes", table.get(), {}, TESSERA_ERROR_WRONG_SIZE},
      {"an entry digest byte changed", table.get(), byte_flipped(5),
       TESSERA_ERROR_OTHER_TABLE},
      {"another table", other.get(), sealed, TESSERA_ERROR_OTHER_TABLE},
      {"a value digest byte changed", table.get(), byte_flipped(20),
       TESSERA_ERROR_VALUES_CHANGED},
      {"a value byte changed", table.get(), byte_flipped(sealed.size() - 1),
       TESSERA_ERROR_VALUES_CHANGED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const float untouched = -7.0f;
    std::vector<float> opened(3, untouched);
    EXPECT_EQ(tessera_open(c.table, c.qel.data(), c.qel.size(), opened.data()),
              c.status);
    const std::string file = write_file("t.qel", c.qel);
    EXPECT_EQ(tessera_open_file(c.table, file.c_str(), opened.data()),
              c.status);
    EXPECT_EQ(bits(opened), bits({untouched, untouched, untouched}));
  }
  std::vector<float> opened(3);
  EXPECT_EQ(tessera_open_file(table.get(), path("missing.qel").c_str(),
                              opened.data()),
            TESSERA_ERROR_OPEN);
}

TEST_F(Library, SealingChecksItsRoomAndItsFile) {
  std::string gtk;
  const auto table = table_of(numbered_entries(2), gtk);
  const float values[] = {1, 2};
  const std::size_t size = tessera_sealed_size(table.get());
  std::vector<std::uint8_t> room(size, 0x5A);
  EXPECT_EQ(tessera_seal(table.get(), values, room.data(), size - 1),
            TESSERA_ERROR_BUFFER_TOO_SMALL);
  EXPECT_EQ(room, std::vector<std::uint8_t>(size, 0x5A));
  EXPECT_EQ(tessera_seal(table.get(), values, room.data(), size), TESSERA_OK);
  EXPECT_EQ(tessera_seal_file(table.get(), values,
                              path("no such folder/t.qel").c_str()),
            TESSERA_ERROR_OPEN);
#ifdef __linux__
  EXPECT_EQ(tessera_seal_file(table.get(), values, "/dev/full"),
            TESSERA_ERROR_WRITE);
#endif
}

// Null pointers and a table over the most entries are refused, and nothing
// is written; no values needs no pointer for them.
TEST_F(Library, BadArguments) {
  std::string gtk;
  const auto table = table_of(numbered_entries(1), gtk);
  auto over = filled_table(0);
  over->entry_count = TESSERA_MAX_ENTRIES + 1;
  auto empty = filled_table(0);
  const char text[] = "1";
  float value = 0;
  std::uint8_t qel[64] = {};
  const std::string file = path("t.qel");
  const int bad = TESSERA_ERROR_BAD_ARGUMENT;
  EXPECT_EQ(tessera_load_table_file(nullptr, table.get()), bad);
  EXPECT_EQ(tessera_load_table_file(gtk.c_str(), nullptr), bad);
  EXPECT_EQ(tessera_load_table(nullptr, 40, table.get()), bad);
  EXPECT_EQ(tessera_load_table(text, 1, nullptr), bad);
  EXPECT_EQ(tessera_read_values_file(nullptr, table.get(), &value), bad);
  EXPECT_EQ(tessera_read_values_file(gtk.c_str(), nullptr, &value), bad);
  EXPECT_EQ(tessera_read_values_file(gtk.c_str(), table.get(), nullptr), bad);
  EXPECT_EQ(tessera_read_values_file(gtk.c_str(), over.get(), &value), bad);
  EXPECT_EQ(tessera_read_values(nullptr, 1, table.get(), &value), bad);
  EXPECT_EQ(tessera_read_values(text, 1, table.get(), nullptr), bad);
  EXPECT_EQ(tessera_read_values(text, 1, over.get(), &value), bad);
  EXPECT_EQ(tessera_sealed_size(nullptr), 0u);
  EXPECT_EQ(tessera_sealed_size(over.get()), 0u);
  EXPECT_EQ(tessera_seal(nullptr, &value, qel, sizeof qel), bad);
  EXPECT_EQ(tessera_seal(table.get(), nullptr, qel, sizeof qel), bad);
  EXPECT_EQ(tessera_seal(table.get(), &value, nullptr, sizeof qel), bad);
  EXPECT_EQ(tessera_seal(over.get(), &value, qel, sizeof qel), bad);
  EXPECT_EQ(tessera_seal_file(table.get(), &value, nullptr), bad);
  EXPECT_EQ(tessera_seal_file(table.get(), nullptr, file.c_str()), bad);
  EXPECT_EQ(tessera_open(table.get(), nullptr, 36, &value), bad);
  EXPECT_EQ(tessera_open(table.get(), qel, 36, nullptr), bad);
  EXPECT_EQ(tessera_open(over.get(), qel, 36, &value), bad);
  EXPECT_EQ(tessera_open_file(table.get(), nullptr, &value), bad);
  EXPECT_EQ(tessera_open_file(nullptr, file.c_str(), &value), bad);
  EXPECT_FALSE(exists(file));
  EXPECT_EQ(std::vector<std::uint8_t>(qel, qel + sizeof qel),
            std::vector<std::uint8_t>(sizeof qel, 0));
  // A table of no entries takes no values, and its qel file is 32 bytes.
  EXPECT_EQ(tessera_read_values(nullptr, 0, empty.get(), nullptr), TESSERA_OK);
  EXPECT_EQ(tessera_seal(empty.get(), nullptr, qel, 32), TESSERA_OK);
  EXPECT_EQ(tessera_open(empty.get(), qel, 32, nullptr), TESSERA_OK);
  tessera_wipe_table(nullptr);
}

TEST_F(Library, WipingATableZeroesEveryByte) {
  std::string gtk;
  auto table = table_of(numbered_entries(9), gtk);
  tessera_wipe_table(table.get());
  EXPECT_TRUE(same_bytes(*table, *filled_table(0)));
}

// Every function, through all it does for the largest table, on a thread
// whose stack is 64 KiB: the library keeps its own storage within that.
// (Under a sanitizer's instrumentation frames are larger; not there.)
#if (defined(__unix__) || defined(__APPLE__)) && \
    !defined(__SANITIZE_ADDRESS__) && !defined(TESSERA_TEST_SANITIZED)
struct small_stack_work {
  const tessera_table* table;
  const std::uint8_t* gtk;
  std::size_t gtk_size;
  const char* gtk_path;
  const char* bump_path;
  const char* bump_text;
  std::size_t bump_size;
  const char* qel_path;
  float* values;
  std::uint8_t* qel;
  tessera_table* scratch;
  int failures;
};

void* run_every_function(void* argument) {
  auto& w = *static_cast<small_stack_work*>(argument);
  const std::size_t size = tessera_sealed_size(w.table);
  const int statuses[] = {
      tessera_load_table_file(w.gtk_path, w.scratch),
      tessera_load_table(w.gtk, w.gtk_size, w.scratch),
      tessera_read_values_file(w.bump_path, w.table, w.values),
      tessera_read_values(w.bump_text, w.bump_size, w.table, w.values),
      tessera_seal(w.table, w.values, w.qel, size),
      tessera_seal_file(w.table, w.values, w.qel_path),
      tessera_open(w.table, w.qel, size, w.values),
      tessera_open_file(w.table, w.qel_path, w.values),
  };
  for (int status : statuses) w.failures += status != TESSERA_OK;
  tessera_wipe_table(w.scratch);
  return nullptr;
}

TEST_F(Library, EveryFunctionRunsOnA64KiBStack) {
  std::string gtk;
  const auto entries = numbered_entries(TESSERA_MAX_ENTRIES);
  const auto gtk_bytes = make_gtk(entries);
  const auto table = table_of(entries, gtk);
  const std::string text = bump_text_for(TESSERA_MAX_ENTRIES);
  const std::string bump = write_text("t.bump", text);
  const std::string qel = path("t.qel");
  std::vector<float> values(TESSERA_MAX_ENTRIES);
  std::vector<std::uint8_t> sealed(tessera_sealed_size(table.get()));
  auto scratch = filled_table(0);
  small_stack_work work{table.get(),   gtk_bytes.data(), gtk_bytes.size(),
                        gtk.c_str(),   bump.c_str(),     text.data(),
                        text.size(),   qel.c_str(),      values.data(),
                        sealed.data(), scratch.get(),    0};
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, 64 * 1024), 0);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes, run_every_function, &work), 0);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
  pthread_attr_destroy(&attributes);
  EXPECT_EQ(work.failures, 0);
}
#endif

// Calls on different records at once, on several threads, give what one
// thread alone gives.
TEST_F(Library, CallsOnManyThreadsAtOnce) {
  constexpr std::size_t threads = 4;
  struct job {
    std::vector<std::uint8_t> gtk;
    std::string text;
    std::vector<std::uint8_t> expected;
    std::vector<std::uint8_t> sealed;
    bool ok = false;
  };
  std::vector<job> jobs(threads);
  for (std::size_t t = 0; t < threads; ++t) {
    auto entries = numbered_entries(1000 + t);
    jobs[t].gtk = make_gtk(entries);
    jobs[t].text = bump_text_for(entries.size());
    auto table = filled_table(0);
    ASSERT_EQ(
        tessera_load_table(jobs[t].gtk.data(), jobs[t].gtk.size(), table.get()),
        TESSERA_OK);
    std::vector<float> values(entries.size());
    ASSERT_EQ(tessera_read_values(jobs[t].text.data(), jobs[t].text.size(),
                                  table.get(), values.data()),
              TESSERA_OK);
    jobs[t].expected.resize(tessera_sealed_size(table.get()));
    ASSERT_EQ(tessera_seal(table.get(), values.data(), jobs[t].expected.data(),
                           jobs[t].expected.size()),
              TESSERA_OK);
  }
  std::vector<std::thread> running;
  for (job& j : jobs) {
    running.emplace_back([&j] {
      for (int round = 0; round < 20; ++round) {
        auto table = filled_table(0);
        std::vector<float> values(TESSERA_MAX_ENTRIES);
        j.sealed.assign(j.expected.size(), 0);
        j.ok = tessera_load_table(j.gtk.data(), j.gtk.size(), table.get()) ==
                   TESSERA_OK &&
               tessera_read_values(j.text.data(), j.text.size(), table.get(),
                                   values.data()) == TESSERA_OK &&
               tessera_seal(table.get(), values.data(), j.sealed.data(),
                            j.sealed.size()) == TESSERA_OK &&
               tessera_open(table.get(), j.sealed.data(), j.sealed.size(),
                            values.data()) == TESSERA_OK &&
               j.sealed == j.expected;
        if (!j.ok) return;
      }
    });
  }
  for (std::thread& t : running) t.join();
  for (std::size_t t = 0; t < threads; ++t) {
    EXPECT_TRUE(jobs[t].ok) << "thread " << t;
  }
}

}  // namespace
