// Which fast forms a build holds, decided here once for every unit that has
// them (the record decipher, the bump reader's newline masks), and what the
// processor that runs the build has of the instruction sets they need.
//
// A form for an instruction set that only some processors of an
// architecture have (AVX2, AVX-512F) is built with GCC's and clang's
// target attributes on its own functions, so the build needs no flag of
// its own; the program asks the processor when it runs. A form for an
// instruction set that every processor of the architecture has (SSE2 on
// x86-64, Advanced SIMD on aarch64) is simply built there. Every form
// gives the bytes of the plain one; the vector loads of the forms read
// words in the processor's order, so they are held to little-endian ones.
#pragma once

// x86-64 with GCC or clang: AVX2 (with BMI) and AVX-512F chosen at run time.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TESSERA_X86_64_FORMS 1
#else
#define TESSERA_X86_64_FORMS 0
#endif

// SSE2, part of x86-64 and of 32-bit x86 built for it.
#if defined(__SSE2__) || defined(_M_X64)
#define TESSERA_SSE2_FORMS 1
#else
#define TESSERA_SSE2_FORMS 0
#endif

// Advanced SIMD (NEON), part of every aarch64 processor.
#if defined(__aarch64__) && defined(__ARM_NEON) && defined(__BYTE_ORDER__) && \
    defined(__ORDER_LITTLE_ENDIAN__) &&                                       \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define TESSERA_NEON_FORMS 1
#else
#define TESSERA_NEON_FORMS 0
#endif

// __builtin_shufflevector, the vector types' shuffle in clang and in GCC
// from 12 on.
#if defined(__has_builtin)
#if __has_builtin(__builtin_shufflevector)
#define TESSERA_SHUFFLEVECTOR 1
#endif
#endif

// 128-bit vectors written in GCC's and clang's own vector types, where no
// form of intrinsics is written:
// - ppc64le, whose every processor has VSX; AltiVec's 32 registers hold the
//   integer vectors;
// - 32-bit ARM (ARMv7 on, with a floating-point unit, Linux), whose NEON,
//   with 16 registers, Debian's armhf does not assume. Each of the form's
//   functions is built for NEON by a target attribute, never the file by a
//   flag, which would reach the inline functions of the headers it
//   includes; it runs where the kernel says the processor has NEON. GCC
//   alone: clang 14 builds such a function without NEON.
// Compilers without the shuffle keep the portable form. For the form:
//   TESSERA_VECTOR128_FUNCTION   the attribute each of its functions carries
//   TESSERA_VECTOR128_REGISTER   the asm constraint for a vector's register
//   TESSERA_VECTOR128_REGISTERS  how many of those registers there are
#if defined(__powerpc64__) && defined(__VSX__) && defined(__BYTE_ORDER__) && \
    defined(__ORDER_LITTLE_ENDIAN__) &&                                      \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ &&                             \
    defined(TESSERA_SHUFFLEVECTOR)
#define TESSERA_VECTOR128_FORMS 1
#define TESSERA_VECTOR128_FUNCTION
#define TESSERA_VECTOR128_REGISTER "v"
#define TESSERA_VECTOR128_REGISTERS 32
#elif defined(__arm__) && defined(__linux__) && defined(__GNUC__) && \
    !defined(__clang__) && defined(__ARM_ARCH) && __ARM_ARCH >= 7 && \
    defined(__ARM_FP) && defined(__BYTE_ORDER__) &&                  \
    defined(__ORDER_LITTLE_ENDIAN__) &&                              \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ &&                     \
    defined(TESSERA_SHUFFLEVECTOR)
#define TESSERA_VECTOR128_FORMS 1
#define TESSERA_VECTOR128_FUNCTION [[gnu::target("fpu=neon")]]
#define TESSERA_VECTOR128_REGISTER "w"
#define TESSERA_VECTOR128_REGISTERS 16
#define TESSERA_ARM_NEON_AT_RUN_TIME 1
#include <asm/hwcap.h>
#include <sys/auxv.h>
#else
#define TESSERA_VECTOR128_FORMS 0
#endif

namespace tessera {

// What the processor has, as the compiler's run-time library found it once
// when the program started.
inline bool cpu_has_baseline() { return true; }  // what the build assumes
#if TESSERA_X86_64_FORMS
inline bool cpu_has_avx2() { return __builtin_cpu_supports("avx2"); }
inline bool cpu_has_avx2_bmi() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
}
inline bool cpu_has_avx512f() { return __builtin_cpu_supports("avx512f"); }
#endif
#if defined(TESSERA_ARM_NEON_AT_RUN_TIME)
inline bool cpu_has_vector128() {  // NEON, as the kernel found it
  return (getauxval(AT_HWCAP) & HWCAP_NEON) != 0;
}
#elif TESSERA_VECTOR128_FORMS
inline bool cpu_has_vector128() { return true; }  // in every model
#endif

}  // namespace tessera
