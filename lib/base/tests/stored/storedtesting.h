#pragma once
// Writing values into one portable binary archive and reading them back.

#include <cereal/archives/portable_binary.hpp>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace kelo::testing {

inline std::string writeArchive(const std::function<void(cereal::PortableBinaryOutputArchive&)>& write)
{
    std::ostringstream out;
    {
        cereal::PortableBinaryOutputArchive archive(out);
        write(archive);
    }
    return out.str();
}

inline void readArchive(const std::string& bytes, const std::function<void(cereal::PortableBinaryInputArchive&)>& read)
{
    std::istringstream in(bytes);
    cereal::PortableBinaryInputArchive archive(in);
    read(archive);
    // Every record must take exactly its own bytes.
    if (in.peek() != std::char_traits<char>::eof()) {
        throw std::logic_error("bytes left after reading");
    }
}

// Runs read on every proper prefix of bytes and on every single-byte
// corruption; a read may fail with an exception but must not crash. Returns
// how many prefixes were read without an exception (a complete read of a
// prefix means the record was shorter than the bytes).
template <class Read> int readDamaged(const std::string& bytes, Read read)
{
    int completed = 0;
    const auto attempt = [&](const std::string& damaged) {
        try {
            readArchive(damaged, read);
            return true;
        } catch (...) {
            return false;
        }
    };
    for (std::size_t n = 1; n < bytes.size(); ++n) {
        completed += attempt(bytes.substr(0, n)) ? 1 : 0;
    }
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        for (const unsigned char mask : { 0x01, 0x80, 0xFF }) {
            std::string flipped = bytes;
            flipped[i] = static_cast<char>(static_cast<unsigned char>(flipped[i]) ^ mask);
            attempt(flipped);
        }
    }
    return completed;
}

} // namespace kelo::testing
