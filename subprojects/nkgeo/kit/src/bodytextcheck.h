#pragma once
// A structural check of the kit's body text before the kit reads it. The kit's
// reader trusts its input: a wrong type code or count makes it dereference null
// curves, loop or allocate without bound. This check walks the same grammar
// over the tokens and accepts only what the reader can take without harm.

#include <string_view>

namespace nkgeo::kit::detail {

bool isReadableBodyText(std::string_view kitText);

} // namespace nkgeo::kit::detail
