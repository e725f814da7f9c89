#pragma once
// The archives of table blobs and of the table cache. They write the layout of
// cereal's portable binary archive (a byte-order flag, 64-bit sizes, a class
// version before the first object of each versioned type, UTF-8 strings with a
// 64-bit byte length) straight into memory, and read it back with the checks
// that bytes from outside need: sizes are bounded by the bytes left, a boolean
// is any non-zero byte, and a process type outside its range fails the read.

#include <kelo/base/documentgraph/processtype.h>

#include <QByteArray>
#include <QString>

#include <cereal/cereal.hpp>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace kelo::detail {

class TableBlobOutputArchive : public cereal::OutputArchive<TableBlobOutputArchive, cereal::AllowEmptyClassElision> {
public:
    // Appends to `out`, starting with the flag 1: the numbers are little-endian.
    explicit TableBlobOutputArchive(QByteArray& out)
        : OutputArchive(this)
        , m_out(out)
    {
        const std::uint8_t littleEndian = 1;
        writeBytes(&littleEndian, 1);
    }

    void writeBytes(const void* data, std::size_t size)
    {
        m_out.append(static_cast<const char*>(data), static_cast<int>(size));
    }

    template <class T> void writeNumber(T value)
    {
        char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        if constexpr (std::endian::native != std::endian::little) {
            std::reverse(bytes, bytes + sizeof(T));
        }
        writeBytes(bytes, sizeof(T));
    }

private:
    QByteArray& m_out;
};

class TableBlobInputArchive : public cereal::InputArchive<TableBlobInputArchive, cereal::AllowEmptyClassElision> {
public:
    // Reads the byte-order flag: 1 means little-endian data, anything else
    // big-endian. The bytes must outlive the archive.
    TableBlobInputArchive(const char* data, std::size_t size)
        : InputArchive(this)
        , m_pos(data)
        , m_end(data + size)
    {
        std::uint8_t flag = 0;
        readBytes(&flag, 1);
        const bool dataLittleEndian = flag == 1;
        m_swap = dataLittleEndian != (std::endian::native == std::endian::little);
    }

    std::size_t remaining() const noexcept { return static_cast<std::size_t>(m_end - m_pos); }

    void readBytes(void* out, std::size_t size)
    {
        const std::size_t available = std::min(size, remaining());
        if (available < size) {
            m_pos = m_end;
            throw cereal::Exception("Failed to read " + std::to_string(size) + " bytes from input stream! Read "
                + std::to_string(available));
        }
        std::memcpy(out, m_pos, size);
        m_pos += size;
    }

    // A view of the next `size` bytes, which are then skipped.
    const char* takeBytes(std::size_t size)
    {
        const char* start = m_pos;
        if (size > remaining()) {
            const std::size_t available = remaining();
            m_pos = m_end;
            throw cereal::Exception("Failed to read " + std::to_string(size) + " bytes from input stream! Read "
                + std::to_string(available));
        }
        m_pos += size;
        return start;
    }

    template <class T> T readNumber()
    {
        char bytes[sizeof(T)];
        readBytes(bytes, sizeof(T));
        if (m_swap) {
            std::reverse(bytes, bytes + sizeof(T));
        }
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

private:
    const char* m_pos;
    const char* m_end;
    bool m_swap = false;
};

// Numbers. A boolean is one byte; any byte other than 0 reads as true.
template <class T>
requires std::is_arithmetic_v<T>
void CEREAL_SAVE_FUNCTION_NAME(TableBlobOutputArchive& ar, const T& value)
{
    if constexpr (std::is_same_v<T, bool>) {
        ar.writeNumber<std::uint8_t>(value ? 1 : 0);
    } else {
        ar.writeNumber(value);
    }
}

template <class T>
requires std::is_arithmetic_v<T>
void CEREAL_LOAD_FUNCTION_NAME(TableBlobInputArchive& ar, T& value)
{
    if constexpr (std::is_same_v<T, bool>) {
        value = ar.readNumber<std::uint8_t>() != 0;
    } else {
        value = ar.readNumber<T>();
    }
}

// Names exist only in the text forms.
template <class Archive, class T>
CEREAL_ARCHIVE_RESTRICT(TableBlobInputArchive, TableBlobOutputArchive)
CEREAL_SERIALIZE_FUNCTION_NAME(Archive& ar, cereal::NameValuePair<T>& nvp)
{
    ar(nvp.value);
}

template <class Archive, class T>
CEREAL_ARCHIVE_RESTRICT(TableBlobInputArchive, TableBlobOutputArchive)
CEREAL_SERIALIZE_FUNCTION_NAME(Archive& ar, cereal::SizeTag<T>& tag)
{
    ar(tag.size);
}

// The process type travels as its number; a number that names no process type
// is refused rather than stored into the enum.
inline void CEREAL_SAVE_FUNCTION_NAME(TableBlobOutputArchive& ar, const kelo::ProcessType& value)
{
    ar.writeNumber(static_cast<std::int32_t>(value));
}

inline void CEREAL_LOAD_FUNCTION_NAME(TableBlobInputArchive& ar, kelo::ProcessType& value)
{
    const auto number = ar.readNumber<std::int32_t>();
    if (number < 0 || static_cast<std::size_t>(number) >= nkenum::count<kelo::ProcessType>()) {
        throw cereal::Exception("Process type out of range: " + std::to_string(number));
    }
    value = static_cast<kelo::ProcessType>(number);
}

inline void CEREAL_SAVE_FUNCTION_NAME(TableBlobOutputArchive& ar, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    ar.writeNumber(static_cast<std::uint64_t>(utf8.size()));
    ar.writeBytes(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

inline void CEREAL_LOAD_FUNCTION_NAME(TableBlobInputArchive& ar, QString& text)
{
    const auto size = ar.readNumber<std::uint64_t>();
    if (size > static_cast<std::uint64_t>(INT_MAX)) {
        throw cereal::Exception("String too long: " + std::to_string(size) + " bytes");
    }
    const char* bytes = ar.takeBytes(static_cast<std::size_t>(size));
    text = QString::fromUtf8(bytes, static_cast<int>(size));
}

// Sequences. Every element of the tables and cache entries takes at least
// this many bytes, so a stored count can reserve no more than the bytes left
// can fill; data that really hold the count still get one allocation.
inline constexpr std::size_t minimumElementBytes = 8;

template <class T, class A> void CEREAL_SAVE_FUNCTION_NAME(TableBlobOutputArchive& ar, const std::vector<T, A>& values)
{
    ar(cereal::make_size_tag(static_cast<cereal::size_type>(values.size())));
    for (const T& value : values) {
        ar(value);
    }
}

template <class T, class A> void CEREAL_LOAD_FUNCTION_NAME(TableBlobInputArchive& ar, std::vector<T, A>& values)
{
    cereal::size_type size = 0;
    ar(cereal::make_size_tag(size));
    if (size > ar.remaining()) {
        throw cereal::Exception(
            "Element count " + std::to_string(size) + " exceeds the " + std::to_string(ar.remaining()) + " bytes left");
    }
    values.clear();
    values.reserve(std::min(static_cast<std::size_t>(size), ar.remaining() / minimumElementBytes));
    for (cereal::size_type i = 0; i < size; ++i) {
        values.emplace_back();
        ar(values.back());
    }
}

} // namespace kelo::detail

CEREAL_REGISTER_ARCHIVE(kelo::detail::TableBlobOutputArchive)
CEREAL_REGISTER_ARCHIVE(kelo::detail::TableBlobInputArchive)
CEREAL_SETUP_ARCHIVE_TRAITS(kelo::detail::TableBlobInputArchive, kelo::detail::TableBlobOutputArchive)
