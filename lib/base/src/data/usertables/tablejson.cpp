/*
 * Writes user tables as JSON text and reads them back. Writing takes the rows through a list of
 * members, sorted by name and kept per table type, and appends the characters to one growing
 * UTF-16 buffer that becomes the returned string. Reading parses with Qt, checks the version in
 * the first row and hands the value tree to an archive that fills the rows. The two functions for
 * a type known at run time forward to the templates, by std::visit when writing and by a table of
 * function pointers when reading. Unreadable text gives an empty optional, not an exception.
 */
#include <kelo/base/data/usertables/rowserialization.h>
#include <kelo/base/data/usertables/tablejson.h>
#include <kelo/base/data/usertables/tabletypelist.h>
#include <nkqtbase/archiveconfigurations.h>
#include <nkqtbase/qvariantinputarchive.h>
#include <nkqtbase/qvariantoutputarchive.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QVariant>

#include <cereal/types/vector.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace kelo {

using rowapi::Type;

namespace {

// The document is written straight from the rows in the layout of Qt's
// indented JSON documents, byte for byte what QJsonDocument makes of the
// rows' value tree, without building that tree.

// The document's characters, written into the text that holds it in the end.
class JsonOut {
public:
    // The size is a first guess in UTF-16 units, not a limit: every append checks the room and
    // grows the buffer when it runs short.
    explicit JsonOut(std::size_t expected) { grow(expected); }

    // The step through unsigned char keeps a byte above 0x7F from being sign-extended into a unit
    // such as 0xFFE9.
    JsonOut& operator+=(char c)
    {
        room(1)[0] = static_cast<unsigned char>(c);
        ++m_used;
        return *this;
    }

    JsonOut& operator+=(std::string_view ascii)
    {
        append(ascii.data(), ascii.size());
        return *this;
    }

    void append(const char* ascii, std::size_t size)
    {
        char16_t* target = room(size);
        for (std::size_t i = 0; i < size; ++i) {
            target[i] = static_cast<unsigned char>(ascii[i]);
        }
        m_used += size;
    }

    void append(std::size_t count, char c)
    {
        char16_t* target = room(count);
        std::fill(target, target + count, static_cast<char16_t>(static_cast<unsigned char>(c)));
        m_used += count;
    }

    void appendUnit(char16_t unit)
    {
        room(1)[0] = unit;
        ++m_used;
    }

    // The units must not lie in this object's own buffer, since making room can move it before the
    // copy starts.
    void appendUnits(const char16_t* units, std::size_t size)
    {
        std::copy(units, units + size, room(size));
        m_used += size;
    }

    // Cuts the text from its capacity down to the units written, then gives it away. Nothing may
    // be appended afterwards: m_data and the counters still describe the buffer that has left.
    QString take()
    {
        m_text.resize(static_cast<int>(m_used));
        return std::move(m_text);
    }

private:
    // Returns where the next units go without counting them, so the caller has to fill them and
    // then raise m_used itself. The pointer holds until the next growth. The subtraction cannot
    // wrap because m_used never exceeds m_capacity.
    char16_t* room(std::size_t size)
    {
        if (m_capacity - m_used < size) {
            grow(size);
        }
        return m_data + m_used;
    }

    // At least doubles the buffer, so that many small appends cause few reallocations. With 250
    // units used of 256 and 10 more wanted, it takes max(260, 512) = 512. The pointer is fetched
    // again after the resize because the characters may have moved.
    void grow(std::size_t size)
    {
        m_capacity = std::max(m_used + size, 2 * m_capacity);
        m_text.resize(static_cast<int>(m_capacity));
        m_data = reinterpret_cast<char16_t*>(m_text.data());
    }

    // Its length equals m_capacity while writing, so writes through m_data stay inside the string;
    // take() sets the real length.
    QString m_text;
    // Kept so that an append does not go through QString's non-const access, which checks for
    // sharing on each call.
    char16_t* m_data = nullptr;
    std::size_t m_used = 0;
    std::size_t m_capacity = 0;
};

// Writes the text in quotes and escapes just what has to be escaped: quote, backslash, control
// characters below 0x20 and lone surrogates. Other characters, among them 0x7F and everything
// beyond ASCII, go out unchanged.
template <class Out> void appendJsonText(Out& out, const QString& text)
{
    out += '"';
    const auto* units = reinterpret_cast<const char16_t*>(text.constData());
    const auto length = static_cast<std::size_t>(text.size());
    static constexpr char hexDigits[] = "0123456789abcdef";
    const auto appendEscape = [&out](char16_t unit) {
        out += "\\u";
        out += hexDigits[(unit >> 12) & 0xF];
        out += hexDigits[(unit >> 8) & 0xF];
        out += hexDigits[(unit >> 4) & 0xF];
        out += hexDigits[unit & 0xF];
    };
    for (std::size_t i = 0; i < length; ++i) {
        const char16_t unit = units[i];
        if (unit < 0x80) {
            if (unit >= 0x20 && unit != '"' && unit != '\\') {
                out += static_cast<char>(unit);
                continue;
            }
            out += '\\';
            switch (unit) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '\b':
                out += 'b';
                break;
            case '\f':
                out += 'f';
                break;
            case '\n':
                out += 'n';
                break;
            case '\r':
                out += 'r';
                break;
            case '\t':
                out += 't';
                break;
            default:
                out += "u00";
                out += hexDigits[unit >> 4];
                out += hexDigits[unit & 0xF];
            }
        } else if (unit < 0xD800 || unit > 0xDFFF) {
            out.appendUnit(unit);
        } else if (unit < 0xDC00 && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // A complete pair is copied as it is. The index steps over the low half here and over
            // the high half in the loop header, so the low half is not taken for a lone one.
            out.appendUnits(units + i, 2);
            ++i;
        } else {
            // A surrogate without its partner has no UTF-8 form.
            appendEscape(unit);
        }
    }
    out += '"';
}

// The longest 64-bit value, -9223372036854775808, has 20 characters, so the conversion cannot run
// out of its 24 and the result needs no error check.
template <class Out> void appendJsonInteger(Out& out, std::int64_t value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
    out.append(digits, static_cast<std::size_t>(end - digits));
}

// A number as QJsonDocument writes it: whole numbers that a double holds
// exactly as integers, others in the shortest form that reads back as the
// same double, in exponent form where that is shorter ("1e+16", "1e-05").
template <class Out> void appendJsonNumber(Out& out, double value)
{
    // JSON has no notation for infinity or NaN. The reader therefore meets a null where such a
    // number was written.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    const bool whole = std::trunc(value) == value;
    constexpr double exactIntegerLimit = 9007199254740992.0; // 2^53
    // Within this limit the cast to a 64-bit integer is exact. Negative zero comes this way too
    // and is written as 0.
    if (whole && std::abs(value) <= exactIntegerLimit) {
        appendJsonInteger(out, static_cast<std::int64_t>(value));
        return;
    }
    // Larger whole numbers below 2^64 keep the positional form.
    constexpr double positionalLimit = 18446744073709551616.0; // 2^64
    // 1e16 is whole and below the limit, so it is written as a 1 with sixteen zeros, while 1e20 is
    // left to the cutoff below and becomes 1e+20.
    const bool positional = whole && std::abs(value) < positionalLimit;
    // The shortest form of a double has at most 17 significant digits; with sign, point and a
    // three-digit exponent that is 24 characters, so neither this buffer nor digits can overflow.
    char scientific[32];
    const auto end
        = std::to_chars(scientific, scientific + sizeof(scientific), value, std::chars_format::scientific).ptr;
    // d[.ddd]e±x: the significant digits and the decimal exponent.
    const char* cursor = scientific;
    const bool negative = *cursor == '-';
    if (negative) {
        ++cursor;
    }
    char digits[20];
    int digitCount = 0;
    for (; *cursor != 'e'; ++cursor) {
        if (*cursor != '.') {
            digits[digitCount++] = *cursor;
        }
    }
    int exponent = 0;
    // std::from_chars accepts a minus but no plus, so a plus is stepped over together with the e.
    // From e-05 it reads -5, from e+20 it reads 20.
    std::from_chars(cursor + (cursor[1] == '+' ? 2 : 1), end, exponent);
    // Counts the digits in front of the decimal point; zero or less means that zeros follow the
    // point first. 12.5 is 1.25e+01, so its digits are 125 and the point stands after 2 of them.
    const int pointPosition = exponent + 1;

    // The exponent form starts where padding with zeros would take more room. 1e20 has one digit,
    // so the cutoff is 1 + 4 + 1 = 6 and exponent 20 passes it. 2^64 has the 17 digits
    // 18446744073709552, so the cutoff is 22, exponent 19 stays below it and three zeros are
    // appended. For numbers below 1 the test against -4 decides alone.
    int cutoff = 6;
    if (pointPosition > 0) {
        cutoff = digitCount + 4 + (pointPosition > 100 ? 2 : 1);
    }
    if (negative) {
        out += '-';
    }
    if (!positional && (exponent < -4 || exponent >= cutoff)) {
        out += digits[0];
        if (digitCount > 1) {
            out += '.';
            out.append(digits + 1, static_cast<std::size_t>(digitCount - 1));
        }
        out += exponent < 0 ? "e-" : "e+";
        const int magnitude = std::abs(exponent);
        // The exponent has at least two digits: 0.00001 becomes 1e-05, while 0.0001, with exponent
        // -4, is still written out.
        if (magnitude < 10) {
            out += '0';
        }
        appendJsonInteger(out, magnitude);
    } else if (pointPosition <= 0) {
        // 0.00125 has the digits 125 and point position -2, which gives the leading part, two
        // zeros and then the digits.
        out += "0.";
        out.append(static_cast<std::size_t>(-pointPosition), '0');
        out.append(digits, static_cast<std::size_t>(digitCount));
    } else if (pointPosition < digitCount) {
        out.append(digits, static_cast<std::size_t>(pointPosition));
        out += '.';
        out.append(digits + pointPosition, static_cast<std::size_t>(digitCount - pointPosition));
    } else {
        // The digits end before the point does, so zeros fill the gap up to it.
        out.append(digits, static_cast<std::size_t>(digitCount));
        out.append(static_cast<std::size_t>(pointPosition - digitCount), '0');
    }
}

// Picks the notation from the member's exact type at compile time, so a bool cannot slip into the
// integer branch by conversion. A row member of a new type stops the build at the assertion until
// it gets a branch here.
template <class M> void appendJsonValue(JsonOut& out, const M& value)
{
    if constexpr (std::is_same_v<M, QString>) {
        appendJsonText(out, value);
    } else if constexpr (std::is_same_v<M, bool>) {
        out += value ? "true" : "false";
    } else if constexpr (std::is_same_v<M, ProcessType>) {
        const std::string_view name = nkenum::nameIn(enumEntries(value), value);
        // Enumerator names are identifiers, so they are quoted without passing through the
        // escaping of appendJsonText.
        out += '"';
        out.append(name.data(), name.size());
        out += '"';
    } else if constexpr (std::is_same_v<M, std::int32_t>) {
        appendJsonInteger(out, value);
    } else {
        static_assert(std::is_same_v<M, double>);
        appendJsonNumber(out, value);
    }
}

// The members of a row in the order of their names, the class version among
// them under "serialization_version".
template <Type T> struct JsonMembers {
    using RowType = rowapi::Row<T>;
    using Writer = void (*)(JsonOut&, const RowType&);
    static constexpr std::size_t versionMember = std::numeric_limits<std::size_t>::max();

    // A null writer marks the class version, which belongs to the table and not to a row;
    // tableToJson tests for it and writes the number itself.
    struct Member {
        QString name;
        std::string key; // the name quoted, with the separator
        std::size_t field;
        Writer write;
    };

    std::vector<Member> members;

    // Adds one member per field of the row layout, under the name the field has in the current
    // table version. The lambdas capture nothing and so convert to plain function pointers, with
    // the field index fixed at compile time.
    JsonMembers()
    {
        const std::uint32_t version = rowapi::tableVersion(T);
        [&]<std::size_t... F>(std::index_sequence<F...>)
        {
            (add(QString::fromLatin1(std::get<F>(rowapi::RowLayout<T>::fields).nameIn(version)), F,
                 [](JsonOut& out, const RowType& row) {
                     appendJsonValue(out, row.*(std::get<F>(rowapi::RowLayout<T>::fields).member));
                 }),
                ...);
        }
        (std::make_index_sequence<std::tuple_size_v<std::remove_cvref_t<decltype(rowapi::RowLayout<T>::fields)>>>());
        add(QStringLiteral("serialization_version"), versionMember, nullptr);
        // QJsonDocument writes an object's keys in sorted order, so the fields have to leave their
        // layout order for the text to match. The version lands wherever its name sorts, not at
        // the front.
        std::stable_sort(
            members.begin(), members.end(), [](const Member& a, const Member& b) { return a.name < b.name; });
    }

    // The key is built before the name is moved into the member; the other way round it would be
    // built from a moved-from string. The eight spaces are the indentation of a member within a
    // row, whose braces have four.
    void add(QString name, std::size_t field, Writer write)
    {
        // Member names are plain identifiers: nothing in them needs escaping.
        std::string key = "        \"" + name.toStdString() + "\": ";
        members.push_back({ std::move(name), std::move(key), field, write });
    }
};

} // namespace

template <Type T> QString tableToJson(const rowapi::Rows<T>& rows)
{
    // Without a row there is no place for the class version, so the text of an empty table carries
    // none.
    if (rows.empty()) {
        return QStringLiteral("[\n]\n");
    }
    // Built at the first table of this type that has rows and then shared by later calls, which
    // just read it. C++ makes this initialisation safe between threads.
    static const JsonMembers<T> layout;
    const std::string version = std::to_string(rowapi::tableVersion(T));
    // 256 units per row is an estimate that spares most growth; longer rows merely make the buffer
    // grow.
    JsonOut out(rows.size() * 256);
    out += "[\n";
    for (std::size_t index = 0; index < rows.size(); ++index) {
        out += "    {\n";
        bool firstMember = true;
        for (const auto& member : layout.members) {
            // Only the first row carries the class version.
            if (member.write == nullptr && index != 0) {
                continue;
            }
            // The comma goes in front of a member and depends on a flag, not on the position,
            // because the skipped version may be the first member of the later rows.
            if (!firstMember) {
                out += ",\n";
            }
            firstMember = false;
            out += member.key;
            if (member.write == nullptr) {
                out += version;
            } else {
                member.write(out, rows[index]);
            }
        }
        // JSON allows no comma after the last element, so the last row closes without one.
        out += index + 1 == rows.size() ? "\n    }\n" : "\n    },\n";
    }
    out += "]\n";
    return out.take();
}

// The lambda's template parameter recovers the table type from whichever alternative the variant
// holds.
QString tableToJson(const rowapi::AnyTable& table)
{
    return std::visit([]<Type N>(const rowapi::Rows<N>& rows) { return tableToJson<N>(rows); }, table);
}

template <Type T> std::optional<rowapi::Rows<T>> tableFromJson(const QString& text)
{
    // Only a whole JSON array is a table: text cut short, an object or a lone
    // value is no table, not one without rows.
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        return std::nullopt;
    }
    // The archive would take any value that converts to a number as the
    // version ("3", 2.5, true); the text holds it as the writer writes it.
    const QJsonArray elements = document.array();
    if (!elements.isEmpty()) {
        // A first element that is not an object turns into an empty one here. Like a row without a
        // version, it passes this test and is left to the archive.
        const QJsonValue version = elements.first().toObject().value(QLatin1String("serialization_version"));
        if (!version.isUndefined() && !rowapi::detail::isTableTextVersion(version.toVariant())) {
            return std::nullopt;
        }
    }
    try {
        // Whatever the archive throws on a missing or unsuitable value ends in the catch below, so
        // a caller gets all rows or nothing.
        nkqtbase::PlainTrue<nkqtbase::QVariantInputArchive> ar(document.toVariant());
        rowapi::Rows<T> rows;
        ar(rows);
        return rows;
    } catch (...) {
        return std::nullopt;
    }
}

// An empty result has two causes that the caller cannot tell apart: a number that is no table
// type, or text that the type's reader refuses.
std::optional<rowapi::AnyTable> tableFromJson(Type type, const QString& text)
{
    // Tables are built in place: a move of the 57-way variant costs more to
    // compile than all the rest of this file.
    using Reader = std::optional<rowapi::AnyTable> (*)(const QString&);
    // The position N serves both as the enumerator's value and as the index of the variant's
    // alternative, so the alternatives of AnyTable have to stand in the order of Type. The unary
    // plus turns each lambda into the function pointer that the array holds.
    static constexpr auto readers = []<std::size_t... N>(std::index_sequence<N...>)
    {
        return std::array<Reader, sizeof...(N)> { +[](const QString& json) -> std::optional<rowapi::AnyTable> {
            auto rows = tableFromJson<static_cast<Type>(N)>(json);
            if (!rows) {
                return std::nullopt;
            }
            return std::optional<rowapi::AnyTable>(std::in_place, std::in_place_index<N>, std::move(*rows));
        }... };
    }
    (std::make_index_sequence<std::variant_size_v<rowapi::AnyTable>>());
    // A negative type wraps to a huge unsigned index, so the one comparison below refuses it along
    // with numbers past the end.
    const auto index = static_cast<std::size_t>(static_cast<std::int32_t>(type));
    if (index >= readers.size()) {
        return std::nullopt;
    }
    return readers[index](text);
}

#define KELO_INSTANTIATE_JSON(name)                                                                                    \
    template QString tableToJson<Type::name>(const rowapi::Rows<Type::name>&);                                         \
    template std::optional<rowapi::Rows<Type::name>> tableFromJson<Type::name>(const QString&);
// The template bodies stand in this source file, so they are instantiated here for the listed
// types to let other sources link to them.
KELO_ROWAPI_TABLE_TYPES(KELO_INSTANTIATE_JSON)
#undef KELO_INSTANTIATE_JSON

} // namespace kelo
