#pragma once
// Page orientation of generated documents.

#include <nkcore/nkenum/nkenum.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace kelo {

enum class DocumentOrientation : std::int32_t {
    portrait,
    landscape,
};

inline constexpr nkenum::Entry<DocumentOrientation> documentOrientationNames[] = {
    { DocumentOrientation::portrait, "portrait" },
    { DocumentOrientation::landscape, "landscape" },
};

constexpr std::span<const nkenum::Entry<DocumentOrientation>> enumEntries(DocumentOrientation)
{
    return documentOrientationNames;
}
constexpr std::string_view toString(DocumentOrientation value)
{
    return nkenum::nameIn(enumEntries(value), value);
}

} // namespace kelo
