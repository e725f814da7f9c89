#pragma once
// Bools of portable binary archives are read strictly: a byte other than 0
// or 1 is a read error. Archives come from outside, and a damaged byte would
// otherwise become a bool of undefined value. Every stored form includes this
// (through sequence.h), so that all readers of the program agree on it.

#include <cereal/archives/portable_binary.hpp>

#include <cstdint>

namespace cereal {

inline void CEREAL_LOAD_FUNCTION_NAME(PortableBinaryInputArchive& ar, bool& value)
{
    std::uint8_t byte = 0;
    ar.template loadBinary<sizeof(std::uint8_t)>(&byte, sizeof(std::uint8_t));
    if (byte > 1) {
        throw Exception("Invalid bool value");
    }
    value = byte == 1;
}

} // namespace cereal
