#pragma once
// Single bytes of the project-file archives read strictly: a damaged byte is a
// read error rather than a bool of undefined value.

#include <cereal/archives/portable_binary.hpp>

#include <cstdint>

namespace kelo::stored {

inline void saveFlag(cereal::PortableBinaryOutputArchive& ar, bool value)
{
    ar(static_cast<std::uint8_t>(value ? 1 : 0));
}

inline bool loadFlag(cereal::PortableBinaryInputArchive& ar)
{
    std::uint8_t byte = 0;
    ar(byte);
    if (byte > 1) {
        throw cereal::Exception("Invalid bool value");
    }
    return byte == 1;
}

// The byte in front of an optional value: 1 when the value is absent.
inline void savePresence(cereal::PortableBinaryOutputArchive& ar, bool present)
{
    saveFlag(ar, !present);
}

inline bool loadPresence(cereal::PortableBinaryInputArchive& ar)
{
    return !loadFlag(ar);
}

} // namespace kelo::stored
