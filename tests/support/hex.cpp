/*
 * Converts between hex text and bytes. Input may be upper or lower case, output is always
 * lowercase, and any odd length or non-hex character throws std::invalid_argument.
 */
#include "hex.h"

#include <stdexcept>

namespace tessera {

namespace {

int nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  throw std::invalid_argument("not a hex digit");
}

}  // namespace

std::vector<std::uint8_t> from_hex(std::string_view hex) {
  if (hex.size() % 2 != 0) throw std::invalid_argument("odd hex length");
  std::vector<std::uint8_t> bytes(hex.size() / 2);
  // Byte n comes from characters 2n and 2n + 1: "a5" gives 0xA5.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    bytes[n] = static_cast<std::uint8_t>(nibble(hex[2 * n]) << 4 |
                                         nibble(hex[2 * n + 1]));
  }
  return bytes;
}

std::string to_hex(const std::uint8_t* data, std::size_t size) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * size);
  for (std::size_t n = 0; n < size; ++n) {
    // High nibble first, so 0x0F becomes "0f".
    text += digits[data[n] >> 4];
    text += digits[data[n] & 15];
  }
  return text;
}

}  // namespace tessera
