// The piece reader's ways of finding newlines 64 bytes at a time, each in a
// file of its own, for the choice (newline_mask_dispatch.cpp) and for the
// tests that hold each against the bytes and the plain reader. The bump
// parser calls next_run and skip_pieces alone (piece_reader.h).
//
// Each form gives newline_mask_FORM, bit i set where block[i] == '\n' for
// the 64 bytes at block, and next_run and skip_pieces built on that mask.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "base/cpu_forms.h"
#include "piece_reader.h"

namespace tessera {

// 64-bit words, everywhere (newline_mask_words.cpp).
std::uint64_t newline_mask_words(const char* block);
bool next_run_words(char* area, piece_reader& reader, char*& run,
                    std::size_t& length);
const char* skip_pieces_words(const char* area, const char* p, const char* end,
                              const piece_filter& filter);
#if TESSERA_SSE2_FORMS
// Sixteen bytes a compare (newline_mask_sse2.cpp).
std::uint64_t newline_mask_sse2(const char* block);
bool next_run_sse2(char* area, piece_reader& reader, char*& run,
                   std::size_t& length);
const char* skip_pieces_sse2(const char* area, const char* p, const char* end,
                             const piece_filter& filter);
#endif
#if TESSERA_X86_64_FORMS
// Thirty-two bytes a compare, with BMI's bit scans (newline_mask_avx2.cpp).
std::uint64_t newline_mask_avx2(const char* block);
bool next_run_avx2(char* area, piece_reader& reader, char*& run,
                   std::size_t& length);
const char* skip_pieces_avx2(const char* area, const char* p, const char* end,
                             const piece_filter& filter);
#endif

struct newline_form {
  const char* name;
  std::uint64_t (*mask)(const char* block);
  bool (*next_run)(char* area, piece_reader& reader, char*& run,
                   std::size_t& length);
  const char* (*skip_pieces)(const char* area, const char* p, const char* end,
                             const piece_filter& filter);
  bool (*usable)();  // whether this processor can run it
};

// Every form of this build, widest first: the first usable one is the one
// to choose, and the last, 64-bit words, runs everywhere.
inline constexpr newline_form newline_forms[] = {
#if TESSERA_X86_64_FORMS
    {"avx2", newline_mask_avx2, next_run_avx2, skip_pieces_avx2,
     cpu_has_avx2_bmi},
#endif
#if TESSERA_SSE2_FORMS
    {"sse2", newline_mask_sse2, next_run_sse2, skip_pieces_sse2,
     cpu_has_baseline},
#endif
    {"words", newline_mask_words, next_run_words, skip_pieces_words,
     cpu_has_baseline},
};

// The form next_run and skip_pieces use: the widest this processor has,
// chosen at the first call.
const newline_form& newline_form_chosen();

}  // namespace tessera
