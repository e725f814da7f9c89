#pragma once
// The archives of table blobs and of the table cache. They write the layout of
// cereal's portable binary archive (a byte-order flag, 64-bit sizes, a class
// version before the first object of each versioned type, UTF-8 strings with a
// 64-bit byte length) straight into memory, and read it back with the checks
// that bytes from outside need: sizes are bounded by the bytes left, a boolean
// is any non-zero byte, a process type outside its range fails the read, and
// rows of a class version newer than this program's are refused.

#include <kelo/base/data/usertables/anytable.h>
#include <kelo/base/data/usertables/tablekeys.h>
#include <kelo/base/documentgraph/processtype.h>
#include <nkcore/classversions.h>
#include <nkcore/nkexception.h>

#include <QByteArray>
#include <QString>

#include <cereal/cereal.hpp>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace kelo::detail {

inline constexpr std::size_t rowTypeCount = nkenum::count<rowapi::Type>();

class TableBlobOutputArchive : public cereal::OutputArchive<TableBlobOutputArchive, cereal::AllowEmptyClassElision> {
public:
    // Appends to `out`, starting with the flag 1: the numbers are little-endian.
    // The bytes are complete once the archive is destroyed.
    explicit TableBlobOutputArchive(QByteArray& out)
        : OutputArchive(this)
        , m_out(out)
        , m_used(static_cast<std::size_t>(out.size()))
        , m_capacity(m_used)
    {
        const std::uint8_t littleEndian = 1;
        writeBytes(&littleEndian, 1);
    }

    TableBlobOutputArchive(const TableBlobOutputArchive&) = delete;
    TableBlobOutputArchive& operator=(const TableBlobOutputArchive&) = delete;

    ~TableBlobOutputArchive() { m_out.resize(static_cast<int>(m_used)); }

    void writeBytes(const void* data, std::size_t size)
    {
        std::memcpy(room(size), data, size);
        m_used += size;
    }

    template <class T> [[gnu::always_inline]] void writeNumber(T value)
    {
        char* target = room(sizeof(T));
        std::memcpy(target, &value, sizeof(T));
        if constexpr (std::endian::native != std::endian::little) {
            std::reverse(target, target + sizeof(T));
        }
        m_used += sizeof(T);
    }

    // The byte length of the UTF-8 form, then the bytes. Texts of ASCII
    // characters alone, nearly all of them, are written without an
    // intermediate copy.
    void writeText(const QString& text)
    {
        const auto length = static_cast<std::size_t>(text.size());
        char* target = room(sizeof(std::uint64_t) + length);
        if (!narrowAscii(reinterpret_cast<const char16_t*>(text.constData()), length, target + sizeof(std::uint64_t))) {
            const QByteArray utf8 = text.toUtf8();
            writeNumber(static_cast<std::uint64_t>(utf8.size()));
            writeBytes(utf8.constData(), static_cast<std::size_t>(utf8.size()));
            return;
        }
        writeNumber(static_cast<std::uint64_t>(length));
        m_used += length;
    }

    // The class version of rows of type N, written before the first of them
    // in this archive.
    std::uint32_t rowClassVersion(std::size_t type, std::uint32_t version)
    {
        if (!m_rowVersionWritten[type]) {
            m_rowVersionWritten[type] = true;
            writeNumber(version);
        }
        return version;
    }

private:
    // Copies UTF-16 units below 0x80 as bytes; false, with `out` partly
    // written, at the first unit that is not ASCII.
    static bool narrowAscii(const char16_t* units, std::size_t length, char* out)
    {
        std::size_t i = 0;
#if defined(__SSE2__)
        const __m128i highBits = _mm_set1_epi16(static_cast<short>(0xFF80));
        for (; i + 8 <= length; i += 8) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(chunk, highBits), _mm_setzero_si128())) != 0xFFFF) {
                return false;
            }
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(chunk, chunk));
        }
#endif
        for (; i < length; ++i) {
            if (units[i] >= 0x80) {
                return false;
            }
            out[i] = static_cast<char>(units[i]);
        }
        return true;
    }

    // Room for `size` more bytes at the end, not yet counted as written.
    char* room(std::size_t size)
    {
        if (m_capacity - m_used < size) {
            grow(size);
        }
        return m_data + m_used;
    }

    [[gnu::noinline]] void grow(std::size_t size)
    {
        const std::size_t needed = m_used + size;
        if (needed > static_cast<std::size_t>(INT_MAX)) {
            throw cereal::Exception("Failed to write " + std::to_string(size) + " bytes to output stream! Wrote 0");
        }
        const std::size_t doubled = std::min<std::size_t>(2 * m_capacity, INT_MAX);
        m_capacity = std::max({ needed, doubled, std::size_t { 256 } });
        m_out.resize(static_cast<int>(m_capacity));
        m_data = m_out.data();
    }

    QByteArray& m_out;
    char* m_data = nullptr;
    std::size_t m_used;
    std::size_t m_capacity;
    std::array<bool, rowTypeCount> m_rowVersionWritten {};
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

    void readBytes(void* out, std::size_t size) { std::memcpy(out, takeBytes(size), size); }

    // A view of the next `size` bytes, which are then skipped.
    [[gnu::always_inline]] const char* takeBytes(std::size_t size)
    {
        if (size > remaining()) [[unlikely]] {
            failRead(size);
        }
        const char* start = m_pos;
        m_pos += size;
        return start;
    }

    template <class T> [[gnu::always_inline]] T readNumber()
    {
        const char* bytes = takeBytes(sizeof(T));
        T value;
        if (m_swap) {
            char swapped[sizeof(T)];
            std::reverse_copy(bytes, bytes + sizeof(T), swapped);
            std::memcpy(&value, swapped, sizeof(T));
        } else {
            std::memcpy(&value, bytes, sizeof(T));
        }
        return value;
    }

    QString readText() { return makeText(takeText()); }

    // Tables repeat the same identifiers in row after row: a member whose
    // bytes equal those of the same member in the row before gets the same
    // shared text instead of a new one.
    [[gnu::always_inline]] QString readText(std::size_t column)
    {
        const std::string_view bytes = takeText();
        if (column >= columnCount) {
            return makeText(bytes);
        }
        SharedText& previous = m_previousTexts[column];
        if (previous.bytes.data() == nullptr || !sameBytes(previous.bytes, bytes)) {
            previous.bytes = bytes;
            previous.text = makeText(bytes);
        }
        return previous.text;
    }

    // The class version of rows of type N: read before the first of them in
    // this archive, kept for the later ones.
    std::uint32_t rowClassVersion(std::size_t type)
    {
        std::optional<std::uint32_t>& version = m_rowVersions[type];
        if (!version) {
            version = readNumber<std::uint32_t>();
        }
        return *version;
    }

private:
    static constexpr std::size_t columnCount = 32;

    struct SharedText {
        std::string_view bytes;
        QString text;
    };

    // Identifiers are short: compared in two overlapping words where they
    // fit, without a call.
    [[gnu::always_inline]] static bool sameBytes(std::string_view a, std::string_view b)
    {
        const std::size_t size = a.size();
        if (size != b.size()) {
            return false;
        }
        if (size >= 8 && size <= 16) {
            return word<std::uint64_t>(a.data()) == word<std::uint64_t>(b.data())
                && word<std::uint64_t>(a.data() + size - 8) == word<std::uint64_t>(b.data() + size - 8);
        }
        if (size >= 4 && size < 8) {
            return word<std::uint32_t>(a.data()) == word<std::uint32_t>(b.data())
                && word<std::uint32_t>(a.data() + size - 4) == word<std::uint32_t>(b.data() + size - 4);
        }
        return std::memcmp(a.data(), b.data(), size) == 0;
    }

    template <class Word> static Word word(const char* bytes)
    {
        Word value;
        std::memcpy(&value, bytes, sizeof(value));
        return value;
    }

    [[noreturn, gnu::cold, gnu::noinline]] void failRead(std::size_t size)
    {
        const std::size_t available = remaining();
        m_pos = m_end;
        throw cereal::Exception(
            "Failed to read " + std::to_string(size) + " bytes from input stream! Read " + std::to_string(available));
    }

    [[noreturn, gnu::cold, gnu::noinline]] static void failTextSize(std::uint64_t size)
    {
        throw cereal::Exception("String too long: " + std::to_string(size) + " bytes");
    }

    // The UTF-8 bytes of the next text.
    std::string_view takeText()
    {
        const auto size = readNumber<std::uint64_t>();
        if (size > static_cast<std::uint64_t>(INT_MAX)) [[unlikely]] {
            failTextSize(size);
        }
        const auto length = static_cast<std::size_t>(size);
        return { takeBytes(length), length };
    }

    static QString makeText(std::string_view bytes)
    {
        return QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size()));
    }

    const char* m_pos;
    const char* m_end;
    bool m_swap = false;
    std::array<std::optional<std::uint32_t>, rowTypeCount> m_rowVersions {};
    std::array<SharedText, columnCount> m_previousTexts {};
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
    ar.writeText(text);
}

inline void CEREAL_LOAD_FUNCTION_NAME(TableBlobInputArchive& ar, QString& text)
{
    text = ar.readText();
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

template <class M> constexpr std::size_t encodedMemberSize()
{
    if constexpr (std::is_same_v<M, bool>) {
        return 1;
    } else if constexpr (std::is_same_v<M, std::int32_t> || std::is_same_v<M, ProcessType>) {
        return 4;
    } else {
        static_assert(std::is_same_v<M, double> || std::is_same_v<M, QString>);
        return 8; // a double, or the length of a text
    }
}

// The fewest bytes a row of type N takes, in any class version: the members
// of version 0, every text empty. A stored row count must fit the bytes left
// by this measure before any row is allocated.
template <rowapi::Type N> constexpr std::size_t minimumEncodedRowSize()
{
    return std::apply(
        [](const auto&... fields) {
            return ((fields.since == 0 ? encodedMemberSize<typename std::remove_cvref_t<decltype(fields)>::value_type>()
                                       : 0)
                + ... + 0);
        },
        rowapi::RowLayout<N>::fields);
}

// Rows. Their members go straight between the row and the bytes, in the
// order and with the version rules of the row's layout; the class version is
// looked up once per table, not per row.

template <class M> [[gnu::always_inline]] inline void writeRowMember(TableBlobOutputArchive& ar, const M& value)
{
    if constexpr (std::is_same_v<M, QString>) {
        ar.writeText(value);
    } else if constexpr (std::is_same_v<M, bool>) {
        ar.writeNumber<std::uint8_t>(value ? 1 : 0);
    } else if constexpr (std::is_same_v<M, ProcessType>) {
        ar.writeNumber(static_cast<std::int32_t>(value));
    } else {
        static_assert(std::is_same_v<M, double> || std::is_same_v<M, std::int32_t>);
        ar.writeNumber(value);
    }
}

template <class M>
[[gnu::always_inline]] inline void readRowMember(TableBlobInputArchive& ar, M& value, std::size_t column)
{
    if constexpr (std::is_same_v<M, QString>) {
        value = ar.readText(column);
    } else if constexpr (std::is_same_v<M, bool>) {
        value = ar.readNumber<std::uint8_t>() != 0;
    } else if constexpr (std::is_same_v<M, ProcessType>) {
        const auto number = ar.readNumber<std::int32_t>();
        if (number < 0 || static_cast<std::size_t>(number) >= nkenum::count<ProcessType>()) {
            throw NKCerealException("Process type out of range: " + std::to_string(number));
        }
        value = static_cast<ProcessType>(number);
    } else {
        static_assert(std::is_same_v<M, double> || std::is_same_v<M, std::int32_t>);
        value = ar.readNumber<M>();
    }
}

template <rowapi::Type N> void writeRow(TableBlobOutputArchive& ar, const rowapi::Row<N>& row, std::uint32_t version)
{
    std::apply(
        [&](const auto&... fields) {
            ((version >= fields.since ? writeRowMember(ar, row.*(fields.member)) : void()), ...);
        },
        rowapi::RowLayout<N>::fields);
}

template <rowapi::Type N> void readRow(TableBlobInputArchive& ar, rowapi::Row<N>& row, std::uint32_t version)
{
    using Layout = rowapi::RowLayout<N>;
    [&]<std::size_t... Column>(std::index_sequence<Column...>)
    {
        ((version >= std::get<Column>(Layout::fields).since
                 ? readRowMember(ar, row.*(std::get<Column>(Layout::fields).member), Column)
                 : void()),
            ...);
    }
    (std::make_index_sequence<std::tuple_size_v<std::remove_cvref_t<decltype(Layout::fields)>>>());
    if constexpr (requires { Layout::afterLoad(row, version); }) {
        Layout::afterLoad(row, version);
    }
}

// The rows of a table after its row count: the class version where this
// archive has not carried it yet, then the rows.
template <rowapi::Type N, class A>
void writeRows(TableBlobOutputArchive& ar, const std::vector<rowapi::Row<N>, A>& rows)
{
    if (rows.empty()) {
        return;
    }
    const std::uint32_t version = ar.rowClassVersion(static_cast<std::size_t>(N), rowapi::tableVersion(N));
    for (const auto& row : rows) {
        writeRow<N>(ar, row, version);
    }
}

// Rows of a class version above this program's were written by a newer one,
// whose members this program cannot know: they are refused
// (nkcore::NewerClassVersion), not read in the current layout.
[[noreturn, gnu::cold, gnu::noinline]] inline void refuseNewerRows(rowapi::Type type, std::uint32_t version)
{
    nkcore::throwNewerClassVersion("kelo::rowapi::Row<kelo::rowapi::Type::" + std::string(rowapi::typeName(type)) + ">",
        version, rowapi::tableVersion(type));
}

// Fills rows already sized to the stored count.
template <rowapi::Type N, class A> void readRows(TableBlobInputArchive& ar, std::vector<rowapi::Row<N>, A>& rows)
{
    if (rows.empty()) {
        return;
    }
    const std::uint32_t version = ar.rowClassVersion(static_cast<std::size_t>(N));
    if (version > rowapi::tableVersion(N)) [[unlikely]] {
        refuseNewerRows(N, version);
    }
    for (auto& row : rows) {
        readRow<N>(ar, row, version);
    }
}

template <rowapi::Type N, class A>
void CEREAL_SAVE_FUNCTION_NAME(TableBlobOutputArchive& ar, const std::vector<rowapi::Row<N>, A>& rows)
{
    ar.writeNumber(static_cast<std::uint64_t>(rows.size()));
    writeRows<N>(ar, rows);
}

template <rowapi::Type N, class A>
void CEREAL_LOAD_FUNCTION_NAME(TableBlobInputArchive& ar, std::vector<rowapi::Row<N>, A>& rows)
{
    const auto size = ar.readNumber<std::uint64_t>();
    if (size > ar.remaining() / minimumEncodedRowSize<N>()) {
        throw cereal::Exception(
            "Element count " + std::to_string(size) + " exceeds the " + std::to_string(ar.remaining()) + " bytes left");
    }
    rows.assign(static_cast<std::size_t>(size), rowapi::Row<N> {});
    readRows<N>(ar, rows);
}

} // namespace kelo::detail

CEREAL_REGISTER_ARCHIVE(kelo::detail::TableBlobOutputArchive)
CEREAL_REGISTER_ARCHIVE(kelo::detail::TableBlobInputArchive)
CEREAL_SETUP_ARCHIVE_TRAITS(kelo::detail::TableBlobInputArchive, kelo::detail::TableBlobOutputArchive)
