// decipher_record and decipher_records, which decipher blocks side by side
// in every form of the build (tea_forms.h), held against the scalar
// decipher_block one block after another and against the test-side
// encipher. Each form is its own test case; a form the processor lacks is
// skipped, saying so.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "crypto/tea.h"
#include "crypto/tea_forms.h"
#include "gtk_writer.h"
#include "records_in_turn.h"

using namespace tessera;

namespace {

using bytes = std::vector<std::uint8_t>;

bytes random_records(std::size_t count, std::mt19937& rng) {
  bytes records(count * record_size);
  for (auto& b : records) b = static_cast<std::uint8_t>(rng());
  return records;
}

struct form {
  const char* name;
  records_function decipher;
  bool (*usable)();
};

// So that a failure names the form rather than dumping its bytes.
void PrintTo(const form& f, std::ostream* out) { *out << f.name; }

// decipher_records as the tool calls it, then every form of the build.
std::vector<form> all_forms() {
  std::vector<form> forms = {
      {"dispatched", decipher_records, cpu_has_baseline}};
  for (const tea_form& f : tea_forms) {
    forms.push_back({f.name, f.decipher, f.usable});
  }
  return forms;
}

class TeaRecordsForm : public testing::TestWithParam<form> {
 protected:
  void SetUp() override {
    if (!GetParam().usable()) {
      GTEST_SKIP() << "this processor lacks what the " << GetParam().name
                   << " form needs";
    }
  }
  void decipher(std::uint8_t* records, std::size_t count) const {
    GetParam().decipher(records, count);
  }
};

INSTANTIATE_TEST_SUITE_P(Forms, TeaRecordsForm, testing::ValuesIn(all_forms()),
                         [](const auto& param_info) {
                           return param_info.param.name;
                         });

// Every count from 0 to 17: groups of two and four, every remainder after
// them, several groups in one call. The bytes around the records, before
// and after, are left as they were.
TEST_P(TeaRecordsForm, MatchesBlocksInTurn) {
  std::mt19937 rng(44);
  static constexpr std::size_t guard = 2 * record_size;
  static constexpr std::uint8_t guard_byte = 0xA5;
  // Laid out whole, then filled in: the records between guard bytes.
  const auto guarded = [](const bytes& middle) {
    bytes out(guard + middle.size() + guard, guard_byte);
    std::copy(middle.begin(), middle.end(),
              out.begin() + static_cast<std::ptrdiff_t>(guard));
    return out;
  };
  for (std::size_t count = 0; count <= 17; ++count) {
    for (int round = 0; round < 20; ++round) {
      const bytes records = random_records(count, rng);
      const bytes expected = guarded(records_in_turn(records));
      bytes buffer = guarded(records);
      decipher(buffer.data() + guard, count);
      ASSERT_EQ(buffer, expected) << count << " records, round " << round;
    }
  }
}

// The records sit right after an inaccessible page and right before one,
// so a form that reads or writes even one byte outside them (a full group
// loaded where only part of one is left, say) is stopped by a fault.
TEST_P(TeaRecordsForm, TouchesNothingOutsideTheRecords) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  void* mapped = mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  auto* base = static_cast<std::uint8_t*>(mapped);
  ASSERT_EQ(mprotect(base, page, PROT_NONE), 0);
  ASSERT_EQ(mprotect(base + 2 * page, page, PROT_NONE), 0);
  std::uint8_t* const data = base + page;

  std::mt19937 rng(47);
  for (std::size_t count = 1; count <= 17; ++count) {
    SCOPED_TRACE(std::to_string(count) + " records");
    const bytes records = random_records(count, rng);
    const bytes expected = records_in_turn(records);
    for (std::uint8_t* at : {data, data + page - records.size()}) {
      std::copy(records.begin(), records.end(), at);
      decipher(at, count);
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), at));
    }
  }
  munmap(mapped, 3 * page);
}

// A change in one block changes only that block's record, and in it only
// the bytes i, i + 4, ..., i + 28 of block i: no lane leaks into another,
// whichever register, chain or group the lane falls in.
TEST_P(TeaRecordsForm, LanesStayApart) {
  std::mt19937 rng(45);
  for (std::size_t count = 1; count <= 9; ++count) {
    const bytes base = random_records(count, rng);
    bytes clear = base;
    decipher(clear.data(), count);
    for (std::size_t lane = 0; lane < count * record_blocks; ++lane) {
      SCOPED_TRACE(std::to_string(count) + " records, lane " +
                   std::to_string(lane));
      bytes changed = base;
      changed[lane * tea_block_size + rng() % tea_block_size] ^=
          static_cast<std::uint8_t>(1u << (rng() % 8));
      decipher(changed.data(), count);
      const std::size_t record = lane / record_blocks;
      const std::size_t block = lane % record_blocks;
      bool lane_changed = false;
      for (std::size_t n = 0; n < clear.size(); ++n) {
        const bool in_lane =
            n / record_size == record && (n % record_size) % 4 == block;
        if (in_lane) {
          lane_changed = lane_changed || clear[n] != changed[n];
        } else {
          EXPECT_EQ(clear[n], changed[n]) << "byte " << n;
        }
      }
      EXPECT_TRUE(lane_changed);
    }
  }
}

// decipher_records runs the first form of the table, widest first, that the
// processor can run: under scripts/check-cpu-forms, which emulates
// processors without the wider forms, this and the forms skipped above
// show that the choice sees what the processor has.
TEST(TeaRecords, ChosenFormIsTheWidestUsable) {
  const tea_form* widest = nullptr;
  for (const tea_form& f : tea_forms) {
    if (f.usable()) {
      widest = &f;
      break;
    }
  }
  ASSERT_NE(widest, nullptr);
  EXPECT_EQ(&tea_form_chosen(), widest)
      << "chose " << tea_form_chosen().name << ", expected " << widest->name;
}

// Records made by the test-side writer come back clear, one call a record.
TEST(TeaRecords, DecipherRecordInvertsTheWriter) {
  std::mt19937 rng(46);
  for (int round = 0; round < 100; ++round) {
    clear_record clear;
    for (auto& w : clear) w = static_cast<std::uint32_t>(rng());
    auto record = encipher_record(clear);
    decipher_record(record.data());
    for (std::size_t k = 0; k < clear.size(); ++k) {
      EXPECT_EQ(load32_le(record.data() + 4 * k), clear[k]) << "word " << k;
    }
  }
}

}  // namespace
