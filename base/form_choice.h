// The choice of a fast form: the first of a table, widest first, that the
// processor can run, asked once, at the first call, and kept. The record
// decipher and the newline masks each keep such a table (tea_forms.h,
// newline_mask.h); a table's last form runs on every processor.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <iterator>

namespace tessera {

// Form is a record with a member `bool (*usable)()`. Calls in several
// threads would at worst choose the same form twice.
template <typename Form, std::size_t count>
const Form& chosen_form(std::atomic<const Form*>& chosen,
                        const Form (&forms)[count]) {
  static_assert(count > 0, "a table holds at least the plain form");
  const Form* form = chosen.load(std::memory_order_relaxed);
  if (form == nullptr) {
    form = std::find_if(std::begin(forms), std::end(forms),
                        [](const Form& f) { return f.usable(); });
    if (form == std::end(forms)) form = &forms[count - 1];
    chosen.store(form, std::memory_order_relaxed);
  }
  return *form;
}

}  // namespace tessera
