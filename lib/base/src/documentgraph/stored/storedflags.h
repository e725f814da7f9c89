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

// A shared member whose stored form this program does not write: only null is
// accepted, stored as pointer id 0.
template <class Pointer> void saveNullPointer(cereal::PortableBinaryOutputArchive& ar, const Pointer& pointer)
{
    if (pointer) {
        throw cereal::Exception("Cannot store this shared member");
    }
    ar(std::uint32_t { 0 });
}

inline void loadNullPointer(cereal::PortableBinaryInputArchive& ar)
{
    std::uint32_t id = 0;
    ar(id);
    if (id != 0) {
        throw cereal::Exception("Cannot read this shared member");
    }
}

} // namespace kelo::stored
