#pragma once
// The image formats a generated document can embed.

#include <nkcore/nkenum/nkenum.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace kelo {

enum class DocumentImageType : std::int32_t {
    png,
    svg,
};

inline constexpr nkenum::Entry<DocumentImageType> documentImageTypeNames[] = {
    { DocumentImageType::png, "png" },
    { DocumentImageType::svg, "svg" },
};

constexpr std::span<const nkenum::Entry<DocumentImageType>> enumEntries(DocumentImageType)
{
    return documentImageTypeNames;
}
constexpr std::string_view toString(DocumentImageType value)
{
    return nkenum::nameIn(enumEntries(value), value);
}

} // namespace kelo
