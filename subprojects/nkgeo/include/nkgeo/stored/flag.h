#pragma once
// Reading a bool of a binary archive from untrusted data: the stored byte is
// taken as a number, so a damaged byte reads as true instead of becoming a bool
// that holds no bool value.

#include <cereal/cereal.hpp>

#include <cstdint>

namespace nkgeo::stored {

template <class Archive> bool loadFlag(Archive& ar)
{
    std::uint8_t byte = 0;
    ar(byte);
    return byte != 0;
}

} // namespace nkgeo::stored
