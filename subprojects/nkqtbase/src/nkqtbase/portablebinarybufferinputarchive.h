#pragma once
// Reads cereal's portable binary form from bytes held in memory. It reads what
// cereal's PortableBinaryInputArchive reads, byte for byte, but it knows how
// many bytes are left, so data from outside can never make it allocate more
// than the data could fill:
// - a size (element count, text length) that the bytes left cannot hold fails
//   before anything is allocated;
// - a boolean is any byte, read as byte != 0 (a byte other than 0 or 1 stored
//   straight into a bool is undefined behaviour).
// The bytes must outlive the archive; nothing is copied.

#include <cereal/archives/portable_binary.hpp>
#include <cereal/cereal.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace nkqtbase {

class PortableBinaryBufferInputArchive
    : public cereal::InputArchive<PortableBinaryBufferInputArchive, cereal::AllowEmptyClassElision> {
public:
    // Reads the leading endianness byte: 1 is little-endian, as this program
    // writes; any other value byte-swaps every later number.
    PortableBinaryBufferInputArchive(const char* data, std::size_t size);

    // The bytes that follow, swapped in units of DataSize when the data's byte
    // order is not the machine's; fails when fewer are left.
    template <std::size_t DataSize>
    void loadBinary(void* data, std::size_t size)
    {
        if (size == 0) {
            return;
        }
        std::memcpy(data, take(size), size);
        if constexpr (DataSize > 1) {
            if (m_swap) {
                auto* bytes = static_cast<unsigned char*>(data);
                for (std::size_t i = 0; i < size; i += DataSize) {
                    cereal::portable_binary_detail::swap_bytes<DataSize>(bytes + i);
                }
            }
        }
    }

    // The next `size` bytes as they stand, without a copy.
    std::string_view loadBytes(std::size_t size)
    {
        const char* bytes = take(size);
        return {bytes, size};
    }

    std::size_t bytesLeft() const noexcept { return m_size - m_position; }

    // Refuses a count of elements that the bytes left cannot hold when every
    // element takes at least `elementBytes` bytes and `extraBytes` more follow
    // once any element does.
    void checkCount(std::uint64_t count, std::size_t elementBytes, std::size_t extraBytes = 0) const;

private:
    const char* take(std::size_t size);

    const char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_position = 0;
    bool m_swap = false;
};

template <class T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
void CEREAL_LOAD_FUNCTION_NAME(PortableBinaryBufferInputArchive& ar, T& value)
{
    static_assert(!std::is_floating_point_v<T> || std::numeric_limits<T>::is_iec559,
                  "portable binary holds IEEE 754 numbers only");
    ar.template loadBinary<sizeof(T)>(&value, sizeof(T));
}

inline void CEREAL_LOAD_FUNCTION_NAME(PortableBinaryBufferInputArchive& ar, bool& value)
{
    std::uint8_t byte = 0;
    ar.loadBinary<1>(&byte, 1);
    value = byte != 0;
}

template <class T>
void CEREAL_SERIALIZE_FUNCTION_NAME(PortableBinaryBufferInputArchive& ar, cereal::NameValuePair<T>& pair)
{
    ar(pair.value);
}

template <class T>
void CEREAL_SERIALIZE_FUNCTION_NAME(PortableBinaryBufferInputArchive& ar, cereal::SizeTag<T>& tag)
{
    ar(tag.size);
}

template <class T>
void CEREAL_LOAD_FUNCTION_NAME(PortableBinaryBufferInputArchive& ar, cereal::BinaryData<T>& data)
{
    using Element = std::remove_pointer_t<T>;
    ar.template loadBinary<sizeof(Element)>(data.data, static_cast<std::size_t>(data.size));
}

// Every element takes at least one byte, so a count above the bytes left is
// refused before the vector grows. Vectors of records that know a larger
// lower bound check it themselves.
template <class T, class Allocator>
void CEREAL_LOAD_FUNCTION_NAME(PortableBinaryBufferInputArchive& ar, std::vector<T, Allocator>& vector)
{
    cereal::size_type count = 0;
    ar(cereal::make_size_tag(count));
    ar.checkCount(count, std::is_arithmetic_v<T> ? sizeof(T) : 1);
    vector.resize(static_cast<std::size_t>(count));
    for (auto&& element : vector) {
        ar(element);
    }
}

} // namespace nkqtbase

// cereal checks every load_minimal against the save_minimal of the matching
// output archive.
template <>
struct cereal::traits::detail::get_output_from_input<nkqtbase::PortableBinaryBufferInputArchive> {
    using type = cereal::PortableBinaryOutputArchive;
};
