// The conversion's table of forms: texts, and what the bump file's
// conversion gives for each, written out: whether a number converts, its
// float's bits and the characters it takes, white space included. Every
// row is what glibc's sscanf(text, " %f%n") gives, which the GoogleTest
// suite checks row by row (tool/text/bump_parser_fast_test.cpp); and
// tessera_check_forms holds the conversion to the rows on every platform
// and C library, asking none of them (tests/check_forms.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessera {

struct conversion_case {
  std::string_view text;  // a zero byte in it ends the text there
  bool converted;
  std::uint32_t bits;    // 0 unless converted
  std::size_t consumed;  // 0 unless converted
};

// Every form the conversion treats in a way of its own, and the plain
// forms beside them: white space, signs, points, exponents without digits,
// hexadecimal forms, infinities, NaNs, the edges of the float range,
// rounding.
inline constexpr conversion_case conversion_table[] = {
    {"1", true, 0x3f800000, 1},
    {" 1", true, 0x3f800000, 2},
    {"\t\v\f\r\n1", true, 0x3f800000, 6},
    {"1-2", true, 0x3f800000, 1},
    {"1.5.5", true, 0x3fc00000, 3},
    {".5", true, 0x3f000000, 2},
    {"5.", true, 0x40a00000, 2},
    {".", false, 0, 0},
    {"-", false, 0, 0},
    {"+", false, 0, 0},
    {"+.", false, 0, 0},
    {"-.5", true, 0xbf000000, 3},
    {"+5", true, 0x40a00000, 2},
    {"+-5", false, 0, 0},
    {"-+5", false, 0, 0},
    {"++5", false, 0, 0},
    {"--5", false, 0, 0},
    {"- 1", false, 0, 0},
    {"+ 1", false, 0, 0},
    {"00012", true, 0x41400000, 5},
    {"1e", true, 0x3f800000, 2},
    {"1e+", true, 0x3f800000, 3},
    {"1e-", true, 0x3f800000, 3},
    {"1ex", true, 0x3f800000, 2},
    {"1e 5", true, 0x3f800000, 2},
    {"1e+-5", true, 0x3f800000, 3},
    {"1ee5", true, 0x3f800000, 2},
    {"1e5", true, 0x47c35000, 3},
    {"1E-3x", true, 0x3a83126f, 4},
    {"1e5e5", true, 0x47c35000, 3},
    {"5.e5", true, 0x48f42400, 4},
    {"1.e", true, 0x3f800000, 3},
    {".e5", false, 0, 0},
    {"0e", true, 0x00000000, 2},
    {"0E+", true, 0x00000000, 3},
    {"-1e", true, 0xbf800000, 3},
    {"+1e-", true, 0x3f800000, 4},
    {"1.5e", true, 0x3fc00000, 4},
    {"1.5E", true, 0x3fc00000, 4},
    {"1e+5e", true, 0x47c35000, 4},
    {"1e-0", true, 0x3f800000, 4},
    {"0x", false, 0, 0},
    {"0x1p3", true, 0x41000000, 5},
    {"0X1P+3", true, 0x41000000, 6},
    {"-0x1p3", true, 0xc1000000, 6},
    {"+0x1p3", true, 0x41000000, 6},
    {"0x1.8", true, 0x3fc00000, 5},
    {"0x.8p1", true, 0x3f800000, 6},
    {"0x.", true, 0x00000000, 3},
    {"0x.p1", true, 0x00000000, 3},
    {"0xg", false, 0, 0},
    {"0x 1", false, 0, 0},
    {"0x1e", true, 0x41f00000, 4},
    {"0x1p", true, 0x3f800000, 4},
    {"0x1p-", true, 0x3f800000, 5},
    {"0x1.fffffffp127", true, 0x7f800000, 15},
    {"0x1p-149", true, 0x00000001, 8},
    {"0x1p-150", true, 0x00000000, 8},
    {"00x1", true, 0x00000000, 2},
    {".0x1", true, 0x00000000, 2},
    {"inf", true, 0x7f800000, 3},
    {"INF", true, 0x7f800000, 3},
    {"+inf", true, 0x7f800000, 4},
    {"-inf", true, 0xff800000, 4},
    {"infx", true, 0x7f800000, 3},
    {"infinity", true, 0x7f800000, 8},
    {"INFINITY", true, 0x7f800000, 8},
    {"infinit", false, 0, 0},
    {"in", false, 0, 0},
    {"i", false, 0, 0},
    {"Inf", true, 0x7f800000, 3},
    {"nan", true, 0x7fc00000, 3},
    {"NaN", true, 0x7fc00000, 3},
    {"nanx", true, 0x7fc00000, 3},
    {"nan(123)", true, 0x7fc00000, 3},
    {"nan(0x7f)", true, 0x7fc00000, 3},
    {"nan(abc_9)", true, 0x7fc00000, 3},
    {"nan()", true, 0x7fc00000, 3},
    {"nan(", true, 0x7fc00000, 3},
    {"nan(1 2)", true, 0x7fc00000, 3},
    {"-nan", true, 0xffc00000, 4},
    {"+nan", true, 0x7fc00000, 4},
    {"n", false, 0, 0},
    {"N", false, 0, 0},
    {"3.4028235e38", true, 0x7f7fffff, 12},
    {"3.4028236e38", true, 0x7f800000, 12},
    {"3.40282356779733661637539395458142568448e38", true, 0x7f800000, 43},
    {"3.40282356779733661637539395458142568447e38", true, 0x7f7fffff, 43},
    {"1e39", true, 0x7f800000, 4},
    {"-1e39", true, 0xff800000, 5},
    {"1.1754944e-38", true, 0x00800000, 13},
    {"1e-39", true, 0x000ae398, 5},
    {"1e-46", true, 0x00000000, 5},
    {"1.4e-45", true, 0x00000001, 7},
    {"7e-46", true, 0x00000000, 5},
    {"7.1e-46", true, 0x00000001, 7},
    {"-1e-50", true, 0x80000000, 6},
    {"0.1", true, 0x3dcccccd, 3},
    {"16777217", true, 0x4b800000, 8},
    {"-0", true, 0x80000000, 2},
    {"1,5", true, 0x3f800000, 1},
    {"x1", false, 0, 0},
    {"", false, 0, 0},
    {"   ", false, 0, 0},
    {"\n", false, 0, 0},
    {"1e99999999999999999999", true, 0x7f800000, 22},
    {"1e-99999999999999999999", true, 0x00000000, 23},
    {"0e99999999999999999999", true, 0x00000000, 22},
    {"0.0000000000000000000000000000000000000001", true, 0x000116c2, 42},
    {"123456789012345678901234567890", true, 0x6fc77488, 30},
    {"-.0", true, 0x80000000, 3},
    {"0.", true, 0x00000000, 2},
    {"1\n", true, 0x3f800000, 1},
    {"1\r\n", true, 0x3f800000, 1},
    {"e5", false, 0, 0},
    {"E", false, 0, 0},
    {"\2001", false, 0, 0},
    {"1\200", true, 0x3f800000, 1},
    {"\331\243", false, 0, 0},
    // Where the double nearest the text is a float's half-way point, the
    // double's rounding to a float would be a second rounding: 2^30 + 64
    // lies half-way between 2^30 and 2^30 + 128.
    {"1073741888", true, 0x4e800000, 10},
    {"1073741888.0000001", true, 0x4e800001, 18},
    {"1073741887.9999999", true, 0x4e800000, 18},
    {"-1073741888.00000001", true, 0xce800001, 20},
    {"1073741952", true, 0x4e800001, 10},
    {"1.073741888e9", true, 0x4e800000, 13},
    {"10737418880000001e-7", true, 0x4e800001, 20},
    {"0.50000002980232238769531250", true, 0x3f000000, 28},
    {"0.5000000298023224", true, 0x3f000001, 18},
    {"0.5000000298023223", true, 0x3f000000, 18},
    // The fast rules' bounds: 19 digits and 20, 2^53 and one more, powers
    // of ten 1e22 and 1e23, leading zeros that count as digits.
    {"1234567890123456789", true, 0x5d891088, 19},
    {"12345678901234567890", true, 0x5f2b54aa, 20},
    {"9007199254740992", true, 0x5a000000, 16},
    {"9007199254740993", true, 0x5a000000, 16},
    {"1e22", true, 0x64078678, 4},
    {"1e23", true, 0x65a96816, 4},
    {"1e-22", true, 0x1af1c901, 5},
    {"1e-23", true, 0x19416d9a, 5},
    {"9007199254740993e-22", true, 0x3571c901, 20},
    {"0000000000000000001", true, 0x3f800000, 19},
    {"00000000000000000001", true, 0x3f800000, 20},
    // 20 digits wrap a 64-bit integer: 2^64 is 0 modulo 2^64, 2^64 + 1 is 1.
    {"18446744073709551616", true, 0x5f800000, 20},
    {"18446744073709551617", true, 0x5f800000, 20},
    {"1844674407370955161.7", true, 0x5dcccccd, 21},
    {"-0.18446744073709551617e1", true, 0xbfec1e4a, 25},
    {"-0.0", true, 0x80000000, 4},
    {"+0e5", true, 0x00000000, 4},
    {"000000000000000000000000", true, 0x00000000, 24},
    // The edges of the double powers of ten, 10^-64 to 10^38, and of the
    // float range beyond them: overflow to infinity, underflow to zero,
    // subnormals, the largest float and its half-way point to infinity.
    {"1e38", true, 0x7e967699, 4},
    {"1e-64", true, 0x00000000, 5},
    {"1e-65", true, 0x00000000, 5},
    {"9999999999999999999e-64", true, 0x00000001, 23},
    {"1000000000000000000e-64", true, 0x00000000, 23},
    {"9999999999999999999e19", true, 0x7e967699, 22},
    {"1e-50", true, 0x00000000, 5},
    {"7.00649232e-46", true, 0x00000000, 14},
    {"7.006492321624085354618647916449580656401e-46", true, 0x00000000, 45},
    {"7.006492321624085354618647916449580656402e-46", true, 0x00000001, 45},
    {"1.40129846e-45", true, 0x00000001, 14},
    {"-1.40129846e-45", true, 0x80000001, 15},
    {"2.80259693e-45", true, 0x00000002, 14},
    // Subnormal results, which a processor that flushes them to zero would
    // lose.
    {"1e-40", true, 0x000116c2, 5},
    {"-2.5e-42", true, 0x800006f8, 8},
    {"1.17549421e-38", true, 0x007fffff, 14},
    {"1.17549435e-38", true, 0x00800000, 14},
    {"3.40282347e+38", true, 0x7f7fffff, 14},
    {"3.4028234e38", true, 0x7f7fffff, 12},
    {"340282346638528859811704183484516925440", true, 0x7f7fffff, 39},
    {"340282356779733661637539395458142568448", true, 0x7f800000, 39},
    {"340282356779733661637539395458142568447", true, 0x7f7fffff, 39},
    {"-340282356779733661637539395458142568448", true, 0xff800000, 40},
    {"1234567890123456789012345678901234567890123456789", true, 0x7f800000, 49},
    {"-1234567890123456789012345678901234567890123456789", true, 0xff800000,
     50},
    // Mantissas around 2^63, where the signed conversion to a double ends.
    {"9223372036854775807", true, 0x5f000000, 19},
    {"9223372036854775808", true, 0x5f000000, 19},
    {"9999999999999999999", true, 0x5f0ac723, 19},
    {"922337203685477580.8e-3", true, 0x5851b717, 23},
    // Zeros at every scale keep their sign.
    {"0e-64", true, 0x00000000, 5},
    {"-0e38", true, 0x80000000, 5},
    {"-0.000e-70", true, 0x80000000, 10},
    {"0e400", true, 0x00000000, 5},
    // Hexadecimal forms: points, markers and signs in every place, the
    // exponent's reach, long significands rounded, subnormals, overflow.
    {"-0x.", true, 0x80000000, 4},
    {"+0x.", true, 0x00000000, 4},
    {"0x..", true, 0x00000000, 3},
    {"0x.p", true, 0x00000000, 3},
    {"0X.P1", true, 0x00000000, 3},
    {"0x.8.", true, 0x3f000000, 4},
    {"0x1.8.8", true, 0x3fc00000, 5},
    {"0xp1", false, 0, 0},
    {"0xP", false, 0, 0},
    {"-0x", false, 0, 0},
    {"0x1p1.5", true, 0x40000000, 5},
    {"0x1P+", true, 0x3f800000, 5},
    {"0x1e+5", true, 0x41f00000, 4},
    {"0x1p+-5", true, 0x3f800000, 5},
    {"0x1pp", true, 0x3f800000, 4},
    {"0x1p1p", true, 0x40000000, 5},
    {"0x.e", true, 0x3f600000, 4},
    {"0x.ep2", true, 0x40600000, 6},
    {"0x1p1a", true, 0x40000000, 5},
    {"0x1ep5", true, 0x44700000, 6},
    {"0x0", true, 0x00000000, 3},
    {"0x0p99999999999", true, 0x00000000, 15},
    {"0x1p-99999999999999999999", true, 0x00000000, 25},
    {"0x1p99999999999999999999", true, 0x7f800000, 24},
    {"0x0.0000000000000000000001p100", true, 0x45800000, 30},
    {"0x1.000001", true, 0x3f800000, 10},
    {"0x1.0000010000000000000001", true, 0x3f800001, 26},
    {"0x1.0000030", true, 0x3f800002, 11},
    {"0x.1p-145", true, 0x00000001, 9},
    {"0x1.8p-149", true, 0x00000002, 10},
    {"0x1.0000000000000000000000000000001p-150", true, 0x00000001, 40},
    {"0x1g", true, 0x3f800000, 3},
    {"0x1.", true, 0x3f800000, 4},
    {"0x.0", true, 0x00000000, 4},
    {"0xg.", false, 0, 0},
    {"0x-1", false, 0, 0},
    {"0x+1", false, 0, 0},
    {"0xx1", false, 0, 0},
    {"0x1.fffffe", true, 0x3fffffff, 10},
    {"0x1.ffffffp127", true, 0x7f800000, 14},
    {"0x1.fffffefffffffp127", true, 0x7f7fffff, 21},
    {"0x1.ffffff0p127", true, 0x7f800000, 15},
    {"0x1.fffffep127", true, 0x7f7fffff, 14},
    {"0xffffffp104", true, 0x7f7fffff, 12},
    {"0x1p-126", true, 0x00800000, 8},
    {"0x1.fffffcp-127", true, 0x007fffff, 15},
    {"0x123456789abcdef0123p-10", true, 0x5e91a2b4, 25},
    {"0xFFFFFFFFFFFFFFFFFFFF", true, 0x67800000, 22},
    {"0x8000008000000000000000001", true, 0x71000001, 27},
    {"0x8000008000000000000000000", true, 0x71000000, 27},
    // Infinities and NaNs with every sign and case, and what stops them.
    {"-infinity", true, 0xff800000, 9},
    {"+INFINITY", true, 0x7f800000, 9},
    {"INFINITYx", true, 0x7f800000, 8},
    {"infinityinfinity", true, 0x7f800000, 8},
    {"infi", false, 0, 0},
    {"infin", false, 0, 0},
    {"infinite", false, 0, 0},
    {"+-inf", false, 0, 0},
    {"-in", false, 0, 0},
    {"-i", false, 0, 0},
    {"- inf", false, 0, 0},
    {"NAN(", true, 0x7fc00000, 3},
    {"na", false, 0, 0},
    {"nanan", true, 0x7fc00000, 3},
    {"-NaN(1)", true, 0xffc00000, 4},
    {"-nan(123)", true, 0xffc00000, 4},
    {"+nAn", true, 0x7fc00000, 4},
    {"nan1", true, 0x7fc00000, 3},
    {"-n", false, 0, 0},
    // More decimal forms: points, markers and signs in every place.
    {"..5", false, 0, 0},
    {".5.", true, 0x3f000000, 2},
    {"1e5.5", true, 0x47c35000, 3},
    {"1.e+", true, 0x3f800000, 4},
    {"1.e-5", true, 0x3727c5ac, 5},
    {".e", false, 0, 0},
    {"-.e5", false, 0, 0},
    {"+.5e+", true, 0x3f000000, 5},
    {"1E5E5", true, 0x47c35000, 3},
    {"e", false, 0, 0},
    {"-e5", false, 0, 0},
    {"0.e", true, 0x00000000, 3},
    {"00.00e-0", true, 0x00000000, 8},
    {"1e+ 5", true, 0x3f800000, 3},
    {"1e0005", true, 0x47c35000, 6},
    {"5e-000000000000000000000000000000000000001", true, 0x3f000000, 42},
    {"1.000000000000000000001e 5", true, 0x3f800000, 24},
    // Subnormal results, which a processor that flushes them to zero would
    // lose.
    {"1.1754942e-38", true, 0x007fffff, 13},
    {"12345678901234567e-55", true, 0x000d7179, 21},
    {"-7.1e-46", true, 0x80000001, 8},
    {"4.2e-45", true, 0x00000003, 7},
    {"1e-45", true, 0x00000001, 5},
    {"9.99999e-39", true, 0x006ce3e7, 11},
    // Long numerals, where the first 120 significant digits decide, and
    // whether any digit after them is not 0: 2^-150 (half the smallest
    // subnormal, 105 digits) and 2^128 - 2^103 (half-way from the largest
    // float to 2^128), each exact and a little above and below, with the
    // deciding digit at the 121st place and beyond.
    {"100000000000000000000000000000000000001e-38", true, 0x3f800000, 43},
    {"0."
     "0000000000000000000000000000000000000000000007006492321624085354618647916"
     "4495806564013097093825788587853414194020957e0",
     true, 0x00000000, 120},
    {"7."
     "0064923216240853546186479164495806564013097093825788587853414194489554134"
     "2930300743319094181060791015625e-46",
     true, 0x00000000, 110},
    {"7."
     "0064923216240853546186479164495806564013097093825788587853414194489554134"
     "2930300743319094181060791015625000000000000000001e-46",
     true, 0x00000001, 128},
    {"7."
     "0064923216240853546186479164495806564013097093825788587853414194489554134"
     "2930300743319094181060791015624999999999999999999e-46",
     true, 0x00000000, 128},
    {"3."
     "4028235677973366163753939545814256844800000000000000000000000000000000000"
     "0000000000000000000000000000000000000000000000000001e38",
     true, 0x7f800000, 130},
    {"3."
     "4028235677973366163753939545814256844799999999999999999999999999999999999"
     "999999999999999999999999999999999999999999999999999e38",
     true, 0x7f7fffff, 129},
    {"7006492321624085354618647916449580656401309709382578858785341419448955413"
     "429303007433190941810607910156250000000000000001e-166",
     true, 0x00000001, 126},
    {"7006492321624085354618647916449580656401309709382578858785341419448955413"
     "429303007433190941810607910156250000000000000000000e-169",
     true, 0x00000000, 129},
    {"7006492321624085354618647916449580656401309709382578858785341419448955413"
     "429303007433190941810607910156250000000000000000001e-169",
     true, 0x00000001, 129},
    {"0."
     "0000000000000000000000000000000000000000000007006492321624085354618647916"
     "4495806564013097093825788587853414194489554134293030074331909418106079101"
     "56250000000000000001",
     true, 0x00000001, 168},
    // A zero byte ends the text, wherever it stands.
    {{"1\0 2", 4}, true, 0x3f800000, 1},
    {{"1\0e5", 4}, true, 0x3f800000, 1},
    {{"1e\0+5", 5}, true, 0x3f800000, 2},
    {{" \0 1", 4}, false, 0, 0},
    {{"-\0 1", 4}, false, 0, 0},
    {{"0x\0"
      "1",
      4},
     false,
     0,
     0},
    {{"in\0f", 4}, false, 0, 0},
    {{"1.\0"
      "5",
      4},
     true,
     0x3f800000,
     2},
};

// Forms too long to write out, with what they give.
struct long_conversion_case {
  std::string text;
  bool converted;
  std::uint32_t bits;
  std::size_t consumed;
};

// 400 digits (infinity); "0.", 300 zeros and a 1 (zero); 2^-149 written
// out exactly (the smallest subnormal); and numerals longer than a piece
// of the bump file, whose leading zeros, trailing zeros or last digit the
// rest undoes or decides.
inline std::vector<long_conversion_case> long_forms() {
  constexpr std::size_t zeros = 40000;
  const std::string many(zeros, '0');
  std::string digits;
  for (int n = 0; n < 40; ++n) digits += "1234567890";
  // 2^-149 exactly: 44 zeros after the point, then 105 digits.
  const std::string smallest_subnormal =
      "0." + std::string(44, '0') +
      "14012984643248170709237295832899161312802619418765157717570682838897"
      "9108268586060148663818836212158203125";
  return {
      {digits, true, 0x7f800000, 400},
      {"0." + std::string(300, '0') + "1", true, 0, 303},
      {smallest_subnormal, true, 0x00000001, smallest_subnormal.size()},
      {"0." + many + "1e40001", true, 0x3f800000, zeros + 9},
      {"1" + many + "e-40000", true, 0x3f800000, zeros + 8},
      {"1." + many + "1", true, 0x3f800000, zeros + 3},
      // Just above the half-way point between 2^24 and 2^24 + 2.
      {"16777217." + many + "1", true, 0x4b800001, zeros + 10},
      {"16777217." + many, true, 0x4b800000, zeros + 9},
      {"0x" + many + "1p-4", true, 0x3d800000, zeros + 6},
      {"0x0." + many + "1p160000", true, 0x3d800000, zeros + 12},
      {"0x1.000001" + many + "1", true, 0x3f800001, zeros + 11},
  };
}

}  // namespace tessera
