/*
 * Tries each assembler's recogniser in a fixed order and returns the first layout that accepts the
 * head, or nullptr when none does.
 */
#include "conversion/layouts/layouts.h"

namespace quorvane {

std::unique_ptr<ListingLayout> RecogniseLayout(std::string_view head) {
  using Try = std::unique_ptr<ListingLayout> (*)(std::string_view);
  for (Try attempt :
       {TryAvrasm2Layout, TryAvraLayout, TryGavrasmLayout, TryXasmavrLayout}) {
    if (std::unique_ptr<ListingLayout> layout = attempt(head)) return layout;
  }
  return nullptr;
}

}  // namespace quorvane
