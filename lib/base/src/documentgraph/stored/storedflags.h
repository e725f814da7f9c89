#pragma once
// Single bytes of the project-file archives read strictly: a damaged byte is a
// read error rather than a bool of undefined value.

#include <cereal/archives/portable_binary.hpp>

#include <array>
#include <cstddef>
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

// Presence bytes gathered and written to the archive in one piece: the same
// bytes as one savePresence each. Anything else written in between must be
// preceded by flush().
class PresenceBytes {
public:
    explicit PresenceBytes(cereal::PortableBinaryOutputArchive& ar)
        : m_ar(ar)
    {
    }
    PresenceBytes(const PresenceBytes&) = delete;
    PresenceBytes& operator=(const PresenceBytes&) = delete;

    void add(bool present)
    {
        if (m_count == m_bytes.size()) {
            flush();
        }
        m_bytes[m_count++] = present ? 0 : 1;
    }
    void flush()
    {
        if (m_count != 0) {
            m_ar(cereal::binary_data(m_bytes.data(), m_count));
            m_count = 0;
        }
    }

private:
    cereal::PortableBinaryOutputArchive& m_ar;
    std::array<std::uint8_t, 32> m_bytes {};
    std::size_t m_count = 0;
};

} // namespace kelo::stored
