#pragma once
// The file formats that scenes and assemblies can be exported to.

#include <nkcore/nkenum/nkenum.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace kelo {

enum class FileType : std::int32_t {
    svg,
    dxf,
    step,
    png,
    geo,
};

inline constexpr nkenum::Entry<FileType> fileTypeNames[] = {
    { FileType::svg, "svg" },
    { FileType::dxf, "dxf" },
    { FileType::step, "step" },
    { FileType::png, "png" },
    { FileType::geo, "geo" },
};

constexpr std::span<const nkenum::Entry<FileType>> enumEntries(FileType)
{
    return fileTypeNames;
}
constexpr std::string_view toString(FileType value)
{
    return nkenum::nameIn(enumEntries(value), value);
}

} // namespace kelo
