#include "nkqtbase/portablebinarybufferinputarchive.h"

#include <cereal/details/helpers.hpp>

namespace nkqtbase {

PortableBinaryBufferInputArchive::PortableBinaryBufferInputArchive(const char* data, std::size_t size)
    : cereal::InputArchive<PortableBinaryBufferInputArchive, cereal::AllowEmptyClassElision>(this)
    , m_data(data)
    , m_size(data != nullptr ? size : 0)
{
    std::uint8_t littleEndian = 0;
    loadBinary<1>(&littleEndian, 1);
    const bool machineLittleEndian = cereal::portable_binary_detail::is_little_endian();
    m_swap = (static_cast<std::uint8_t>(machineLittleEndian ? 1 : 0) ^ littleEndian) != 0;
}

void PortableBinaryBufferInputArchive::checkCount(std::uint64_t count, std::size_t elementBytes,
                                                  std::size_t extraBytes) const
{
    if (count == 0) {
        return;
    }
    const std::size_t left = bytesLeft();
    const std::size_t perElement = elementBytes > 0 ? elementBytes : 1;
    if (left < extraBytes || count > (left - extraBytes) / perElement) {
        throw cereal::Exception("Count of " + std::to_string(count) + " elements exceeds the " + std::to_string(left)
                                + " bytes left in the input");
    }
}

const char* PortableBinaryBufferInputArchive::take(std::size_t size)
{
    const std::size_t left = bytesLeft();
    if (size > left) {
        m_position = m_size;
        throw cereal::Exception("Failed to read " + std::to_string(size) + " bytes from input stream! Read "
                                + std::to_string(left));
    }
    const char* bytes = m_data + m_position;
    m_position += size;
    return bytes;
}

} // namespace nkqtbase
