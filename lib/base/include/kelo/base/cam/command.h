#pragma once
// Commands of a transform step, applied one after the other to its assembly.

#include <kelo/base/geometryentity/geometryentity.h>
#include <nkgeo/vector.h>

#include <cstdint>
#include <variant>
#include <vector>

namespace kelo::cam {

enum class CommandType : std::int32_t {
    setColor,
};

template <CommandType T> struct CommandContent;

// Paints the named faces; red, green and blue from 0 to 1.
template <> struct CommandContent<CommandType::setColor> {
    std::vector<GeometryEntity> entities;
    nkgeo::Vector3d color;
    friend bool operator==(const CommandContent&, const CommandContent&) = default;
};

using Command = std::variant<CommandContent<CommandType::setColor>>;

} // namespace kelo::cam
