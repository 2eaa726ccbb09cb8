// The one place where the newline mask's form is chosen: the widest the
// processor has, asked once, at the first call.
#include <atomic>

#include "base/form_choice.h"
#include "newline_mask.h"

namespace tessera {

namespace {

std::atomic<const newline_form*> chosen{nullptr};

}  // namespace

const newline_form& newline_form_chosen() {
  return chosen_form(chosen, newline_forms);
}

bool next_run(char* area, piece_reader& reader, char*& run,
              std::size_t& length) {
  return newline_form_chosen().next_run(area, reader, run, length);
}

const char* skip_pieces(const char* area, const char* p, const char* end,
                        const piece_filter& filter) {
  return newline_form_chosen().skip_pieces(area, p, end, filter);
}

}  // namespace tessera
