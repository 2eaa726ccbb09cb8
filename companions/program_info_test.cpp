// The fingerprint of a build's keys, which --version prints: fixed for a
// pair of keys (sites compare it across builds and versions), changed by
// any change of either key, and holding neither.
#include "companions/program_info.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hex.h"

using namespace tessera;

namespace {

std::string fingerprint_of(const std::vector<std::uint8_t>& record_key,
                           const std::vector<std::uint8_t>& prefix) {
  char out[keys_fingerprint_digits + 1];
  keys_fingerprint(record_key.data(), prefix.data(), out);
  return out;
}

// MD5 of "Tessera keys fingerprint 1", its zero byte, record_key and
// key_prefix, as `openssl md5` gives it; the first 8 digits.
struct fingerprint_case {
  const char* name;
  const char* record_key;
  const char* prefix;
  const char* fingerprint;
};
constexpr fingerprint_case fixed[] = {
    {"zero keys", "00000000000000000000000000000000",
     "00000000000000000000000000000000", "b4137461"},
    {"counting and falling", "000102030405060708090a0b0c0d0e0f",
     "f0e1d2c3b4a5968778695a4b3c2d1e0f", "b5048cf2"},
};

TEST(KeysFingerprint, FixedForAPairOfKeys) {
  for (const fingerprint_case& c : fixed) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fingerprint_of(from_hex(c.record_key), from_hex(c.prefix)),
              c.fingerprint);
  }
}

// Every bit of either key counts, the keys are not interchangeable, and the
// fingerprint is no run of either key's digits.
TEST(KeysFingerprint, ChangesWithEitherKeyAndHoldsNeither) {
  const std::vector<std::uint8_t> record_key =
      from_hex("3a7c1e9f0b5d2c8e4f6a1b3d5e7f9c0a");
  const std::vector<std::uint8_t> prefix =
      from_hex("c4d2e0f8a6b4c2d0e8f6a4b2c0d8e6f4");
  const std::string base = fingerprint_of(record_key, prefix);
  ASSERT_EQ(base.size(), keys_fingerprint_digits);
  EXPECT_EQ(base.find_first_not_of("0123456789abcdef"), std::string::npos);
  for (const std::string& key : {to_hex(record_key), to_hex(prefix)}) {
    EXPECT_EQ(key.find(base), std::string::npos)
        << "the fingerprint is part of a key";
    for (std::size_t n = 0; n + 4 <= key.size(); ++n) {
      EXPECT_EQ(base.find(key.substr(n, 4)), std::string::npos)
          << "the fingerprint holds key digits " << n << " to " << n + 3;
    }
  }
  EXPECT_NE(fingerprint_of(prefix, record_key), base) << "keys swapped";
  for (int which = 0; which < 2; ++which) {
    for (std::size_t bit = 0; bit < 8 * record_key.size(); ++bit) {
      std::vector<std::uint8_t> changed_record = record_key;
      std::vector<std::uint8_t> changed_prefix = prefix;
      std::vector<std::uint8_t>& changed =
          which == 0 ? changed_record : changed_prefix;
      changed[bit / 8] ^= static_cast<std::uint8_t>(1U << (bit % 8));
      EXPECT_NE(fingerprint_of(changed_record, changed_prefix), base)
          << (which == 0 ? "record_key" : "key_prefix") << " bit " << bit;
    }
  }
}

}  // namespace
