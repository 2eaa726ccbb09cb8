// The one place where the newline mask's form is chosen: the widest the
// processor has, asked once, at the first call.
#include <algorithm>
#include <atomic>
#include <iterator>

#include "newline_mask.h"

namespace {

// The first form of the table (newline_mask.h), widest first, that this
// processor can run; the last one runs everywhere.
const newline_form& choose() {
  const auto* form =
      std::find_if(std::begin(newline_forms), std::end(newline_forms),
                   [](const newline_form* f) { return f->usable(); });
  return form != std::end(newline_forms) ? **form : newline_words;
}

// Calls in several threads would at worst choose the same form twice.
std::atomic<const newline_form*> chosen{nullptr};

}  // namespace

const newline_form& newline_form_chosen() {
  const newline_form* form = chosen.load(std::memory_order_relaxed);
  if (form == nullptr) {
    form = &choose();
    chosen.store(form, std::memory_order_relaxed);
  }
  return *form;
}

bool next_run(std::FILE* file, char* area, piece_reader& reader, char*& run,
              std::size_t& length) {
  return newline_form_chosen().next_run(file, area, reader, run, length);
}

const char* skip_pieces(const char* area, const char* p, const char* end,
                        const piece_filter& filter) {
  return newline_form_chosen().skip_pieces(area, p, end, filter);
}
