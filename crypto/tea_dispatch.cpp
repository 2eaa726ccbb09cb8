// The one place where the record decipher's form is chosen: the widest the
// processor has, asked once, at the first call.
#include <atomic>

#include "tea_forms.h"

namespace {

records_function choose() {
#if TESSERA_X86_64_FORMS
  if (cpu_has_avx512f()) return decipher_records_avx512;
  if (cpu_has_avx2()) return decipher_records_avx2;
  return decipher_records_portable;
#elif TESSERA_NEON_FORMS
  return decipher_records_neon;
#else
  return decipher_records_portable;
#endif
}

// Calls in several threads would at worst choose the same form twice.
std::atomic<records_function> chosen{nullptr};

}  // namespace

records_function tea_form_chosen() {
  records_function form = chosen.load(std::memory_order_relaxed);
  if (form == nullptr) {
    form = choose();
    chosen.store(form, std::memory_order_relaxed);
  }
  return form;
}

void decipher_records(std::uint8_t* records, std::size_t count) {
  tea_form_chosen()(records, count);
}
