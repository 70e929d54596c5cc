#ifndef QUORVANE_CONVERSION_LAYOUTS_LAYOUTS_H_
#define QUORVANE_CONVERSION_LAYOUTS_LAYOUTS_H_

#include <memory>
#include <string_view>

#include "conversion/listing_layout.h"

namespace quorvane {

// One per assembler, each in a file of its own: the layout when `head`, the
// listing's first lines, shows that assembler wrote it, else nullptr.
std::unique_ptr<ListingLayout> TryAvrasm2Layout(std::string_view head);
std::unique_ptr<ListingLayout> TryAvraLayout(std::string_view head);
std::unique_ptr<ListingLayout> TryGavrasmLayout(std::string_view head);
std::unique_ptr<ListingLayout> TryXasmavrLayout(std::string_view head);

}  // namespace quorvane

#endif  // QUORVANE_CONVERSION_LAYOUTS_LAYOUTS_H_
