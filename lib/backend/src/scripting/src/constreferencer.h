#pragma once
// The referencer of script-API results that hold no shared object.

namespace kelo::backend::detail {

// Lists nothing and has no state; made on the spot for each conversion.
struct ConstReferencer { };

} // namespace kelo::backend::detail
