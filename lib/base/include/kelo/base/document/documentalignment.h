#pragma once
// Horizontal alignment of paragraphs, barcodes, images and table cells in generated documents.

#include <nkcore/nkenum/nkenum.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace kelo {

enum class DocumentAlignment : std::int32_t {
    left,
    center,
    right,
};

inline constexpr nkenum::Entry<DocumentAlignment> documentAlignmentNames[] = {
    { DocumentAlignment::left, "left" },
    { DocumentAlignment::center, "center" },
    { DocumentAlignment::right, "right" },
};

constexpr std::span<const nkenum::Entry<DocumentAlignment>> enumEntries(DocumentAlignment)
{
    return documentAlignmentNames;
}
constexpr std::string_view toString(DocumentAlignment value)
{
    return nkenum::nameIn(enumEntries(value), value);
}

} // namespace kelo
