#pragma once
// One group of a DXF text: its code and its value line.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace nkgeo::d2::dxf {

// The alternative's index is part of the interface: integer, double, bytes.
using Value = std::variant<std::int32_t, double, std::string>;

struct Group {
    std::int32_t code = 0;
    Value value;

    friend bool operator==(const Group&, const Group&) = default;
};

// One entity, table entry, object or the value groups of one header variable, in file order.
using GroupVector = std::vector<Group>;

} // namespace nkgeo::d2::dxf
