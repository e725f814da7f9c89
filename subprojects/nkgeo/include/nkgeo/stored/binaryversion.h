#pragma once
// The class-version check of bindings shared by the portable binary archive
// and the value archives. In a binary archive the version is the writer's, so
// one above the program's means a form this program cannot read, and reading
// on would take the bytes out of step. A value tree without a version entry
// reports the largest version to mean "the newest form", so the check is made
// in binary archives only.

#include <nkcore/classversions.h>

#include <cereal/archives/portable_binary.hpp>

#include <cstdint>
#include <string_view>
#include <type_traits>

namespace nkgeo::stored {

template <class Archive> void refuseNewerInBinary(nkcore::KnownClassVersion type, std::uint32_t version)
{
    if constexpr (std::is_same_v<Archive, cereal::PortableBinaryInputArchive>) {
        nkcore::refuseNewerClassVersion(type, version);
    }
}

} // namespace nkgeo::stored
