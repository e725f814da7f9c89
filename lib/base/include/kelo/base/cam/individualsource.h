#pragma once
// One occurrence of a source node's geometry inside its target's assembly.

#include <memory>

namespace nkgeo::d3 {
class Assembly;
}

namespace kelo::cam {

struct IndividualSource {
    std::shared_ptr<const nkgeo::d3::Assembly> assembly;
};

} // namespace kelo::cam
