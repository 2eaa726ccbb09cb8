// The record decipher's forms, each in a file of its own, for the choice
// (tea_dispatch.cpp) and for the tests and benchmarks that hold each form
// against decipher_block. The tool's units call decipher_records alone.
//
//   tea_portable.cpp  plain C++ lanes, everywhere
//   tea_avx2.cpp      x86-64 with AVX2
//   tea_avx512.cpp    x86-64 with AVX-512F
//   tea_neon.cpp      aarch64 (Advanced SIMD)
//   tea_vector128.cpp ppc64le, 32-bit ARM with NEON (the compiler's vector
//                     types)
//
// Each takes count records (any count, 0 included) and gives what count
// decipher_record calls give, touching no byte outside them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/cpu_forms.h"
#include "tea.h"

namespace tessera {

// The cycle's constants, shared by every form.
constexpr std::uint32_t tea_delta = 0x9E3779B9;  // TEA's key schedule constant
constexpr int tea_cycles = 32;
constexpr std::uint32_t tea_initial_sum = tea_delta * tea_cycles;  // mod 2^32

using records_function = void (*)(std::uint8_t* records, std::size_t count);

// Two records at a time as two groups of four lanes, which compilers keep
// in vector registers where the processor has them.
void decipher_records_portable(std::uint8_t* records, std::size_t count);
#if TESSERA_X86_64_FORMS
// Four records at a time as two chains of eight lanes.
void decipher_records_avx2(std::uint8_t* records, std::size_t count);
// Eight records at a time as two chains of sixteen lanes.
void decipher_records_avx512(std::uint8_t* records, std::size_t count);
#endif
#if TESSERA_NEON_FORMS
// Four records at a time as four chains of four lanes.
void decipher_records_neon(std::uint8_t* records, std::size_t count);
#endif
#if TESSERA_VECTOR128_FORMS
// Four records at a time as four chains of four lanes (two and two where
// there are 16 registers).
void decipher_records_vector128(std::uint8_t* records, std::size_t count);
#endif

// Every form of this build, widest first: the first usable one is the one
// to choose.
struct tea_form {
  const char* name;
  records_function decipher;
  bool (*usable)();  // whether this processor can run it
};
inline constexpr tea_form tea_forms[] = {
#if TESSERA_X86_64_FORMS
    {"avx512", decipher_records_avx512, cpu_has_avx512f},
    {"avx2", decipher_records_avx2, cpu_has_avx2},
#endif
#if TESSERA_NEON_FORMS
    {"neon", decipher_records_neon, cpu_has_baseline},
#endif
#if TESSERA_VECTOR128_FORMS
    {"vector128", decipher_records_vector128, cpu_has_vector128},
#endif
    {"portable", decipher_records_portable, cpu_has_baseline},
};

// The form decipher_records runs: the widest this processor has, chosen at
// the first call.
const tea_form& tea_form_chosen();

}  // namespace tessera
