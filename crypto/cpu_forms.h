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

// 128-bit vectors written in GCC's and clang's own vector types, for a
// processor that has them in every model and no form of intrinsics of its
// own: ppc64le (VSX, with AltiVec's integer operations). Compilers without
// the shuffle keep the portable form. TESSERA_VECTOR128_REGISTER is the
// asm constraint for a register that holds such a vector.
#if defined(__powerpc64__) && defined(__VSX__) && defined(__BYTE_ORDER__) && \
    defined(__ORDER_LITTLE_ENDIAN__) &&                                      \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ &&                             \
    defined(TESSERA_SHUFFLEVECTOR)
#define TESSERA_VECTOR128_FORMS 1
#define TESSERA_VECTOR128_REGISTER "v"  // AltiVec's: the integer operations'
#else
#define TESSERA_VECTOR128_FORMS 0
#endif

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
