// The one place where the record decipher's form is chosen: the widest the
// processor has, asked once, at the first call.
#include <atomic>

#include "base/form_choice.h"
#include "tea_forms.h"

namespace tessera {

namespace {

std::atomic<const tea_form*> chosen{nullptr};

}  // namespace

const tea_form& tea_form_chosen() { return chosen_form(chosen, tea_forms); }

void decipher_records(std::uint8_t* records, std::size_t count) {
  tea_form_chosen().decipher(records, count);
}

}  // namespace tessera
