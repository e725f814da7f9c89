#pragma once
// The kinds of input that can be added to a document graph.

#include <nkcore/nkenum/nkenum.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace kelo {

enum class InputType : std::int32_t {
    undefined,
    documentGraph,
    assembly,
    layered,
    twoDimRep,
};

inline constexpr nkenum::Entry<InputType> inputTypeNames[] = {
    { InputType::undefined, "undefined" },
    { InputType::documentGraph, "documentGraph" },
    { InputType::assembly, "assembly" },
    { InputType::layered, "layered" },
    { InputType::twoDimRep, "twoDimRep" },
};

constexpr std::span<const nkenum::Entry<InputType>> enumEntries(InputType)
{
    return inputTypeNames;
}
constexpr std::string_view toString(InputType value)
{
    return nkenum::nameIn(enumEntries(value), value);
}

} // namespace kelo
