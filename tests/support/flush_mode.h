// The processor's flush-to-zero and denormals-are-zero modes, which
// programs built for audio, games or number crunching often run in (and
// which -ffast-math's start-up code sets): on x86 with SSE the FTZ and DAZ
// bits of MXCSR, on aarch64 FPCR.FZ, on 32-bit ARM with a VFP unit
// FPSCR.FZ (both flush operands and results alike). Elsewhere (x87-only
// 32-bit x86, POWER, s390x) there is no such mode to set here.
#pragma once

#include <bit>
#include <cstdint>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace tessera {

// Sets both modes on or off for the calling thread; false where this
// build knows no way to.
inline bool set_flush_mode(bool on) {
#if defined(__SSE__) || defined(_M_X64)
  constexpr unsigned flush_to_zero = 0x8000;
  constexpr unsigned denormals_are_zero = 0x0040;
  constexpr unsigned both = flush_to_zero | denormals_are_zero;
  const unsigned csr = _mm_getcsr();
  _mm_setcsr(on ? csr | both : csr & ~both);
  return true;
#elif defined(__aarch64__)
  constexpr std::uint64_t flush_to_zero = std::uint64_t{1} << 24;
  std::uint64_t fpcr = 0;
  asm volatile("mrs %0, fpcr" : "=r"(fpcr));
  fpcr = on ? fpcr | flush_to_zero : fpcr & ~flush_to_zero;
  asm volatile("msr fpcr, %0" : : "r"(fpcr));
  return true;
#elif defined(__arm__) && defined(__ARM_FP)
  constexpr std::uint32_t flush_to_zero = std::uint32_t{1} << 24;
  std::uint32_t fpscr = 0;
  asm volatile("vmrs %0, fpscr" : "=r"(fpscr));
  fpscr = on ? fpscr | flush_to_zero : fpscr & ~flush_to_zero;
  asm volatile("vmsr fpscr, %0" : : "r"(fpscr));
  return true;
#else
  static_cast<void>(on);
  return false;
#endif
}

// Whether the processor flushes now: a product that is subnormal comes out
// as zero, and so does a subnormal operand times one.
inline bool flushes_subnormals() {
  volatile float small = 1e-30f;
  volatile float smaller = 1e-10f;
  volatile float one = 1.0f;
  volatile float subnormal = std::bit_cast<float>(std::uint32_t{1});
  const float product = small * smaller;
  const float kept = subnormal * one;
  return product == 0.0f && kept == 0.0f;
}

}  // namespace tessera
