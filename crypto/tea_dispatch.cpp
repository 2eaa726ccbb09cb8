// The one place where the record decipher's form is chosen: the widest the
// processor has, asked once, at the first call.
#include <algorithm>
#include <atomic>
#include <iterator>

#include "tea_forms.h"

namespace {

// The first form of the table (tea_forms.h), widest first, that this
// processor can run; the last one runs everywhere.
records_function choose() {
  const auto* form = std::find_if(std::begin(tea_forms), std::end(tea_forms),
                                  [](const tea_form& f) { return f.usable(); });
  return form != std::end(tea_forms) ? form->decipher
                                     : decipher_records_portable;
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
