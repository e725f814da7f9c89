#pragma once
// Helpers of the user-table tests: rows of every type with a distinct value in
// every member, member-wise comparison, a loop over the 57 types, and a
// builder for hand-made binary data.

#include <kelo/base/data/usertables/anytable.h>
#include <kelo/base/data/usertables/rowlayout.h>
#include <kelo/base/documentgraph/processtype.h>

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

namespace kelo::rowapi::test {

inline constexpr std::size_t typeCount = std::variant_size_v<AnyTable>;

// Calls f.template operator()<Type N>() for each of the 57 types.
template <class F> void forEachType(F&& f)
{
    [&]<std::size_t... N>(std::index_sequence<N...>)
    {
        (f.template operator()<static_cast<Type>(N)>(), ...);
    }
    (std::make_index_sequence<typeCount>());
}

namespace detail {

// One member of sample row `i`; `position` counts the members from 1. Plain
// overloads, not per-row-type code: 57 row types share them.
inline void sample(QString& value, const char* name, int i, int)
{
    value = QString::fromUtf8("%1-ä%2").arg(QString::fromUtf8(name)).arg(i);
}
inline void sample(double& value, const char*, int i, int position)
{
    value = i * 10.0 + position + 0.125;
}
inline void sample(std::int32_t& value, const char*, int i, int position)
{
    value = i * 10 - position;
}
inline void sample(bool& value, const char*, int, int)
{
    value = !value;
}
inline void sample(ProcessType& value, const char*, int i, int position)
{
    value = static_cast<ProcessType>((i * 5 + position) % 56 + 1);
}

inline void noteDifference(std::string& result, const char* name, bool same)
{
    if (!same) {
        result += std::string(name) + " ";
    }
}

} // namespace detail

// Row `i` of type N: every member differs from its default, and every text,
// number and process type also from the other members and from the same
// member of the other rows. Texts hold a non-ASCII letter, so that their byte
// length differs from their letter count.
template <Type N> Row<N> sampleRow(int i)
{
    Row<N> row;
    int position = 0;
    std::apply([&](const auto&... fields) { (detail::sample(row.*(fields.member), fields.name, i, ++position), ...); },
        RowLayout<N>::fields);
    return row;
}

template <Type N> AnyTable tableOf(Rows<N> rows)
{
    return AnyTable(std::in_place_index<static_cast<std::size_t>(N)>, std::move(rows));
}

// A set of tables. Copying or moving the 57-way variant is slow to compile, so
// the tests leave it to this one function and make no copies of their own.
AnyTables tablesOf(std::initializer_list<AnyTable> tables);

template <Type N> Rows<N> sampleRows(int count)
{
    Rows<N> rows;
    for (int i = 0; i < count; ++i) {
        rows.push_back(sampleRow<N>(i));
    }
    return rows;
}

// The members in which two rows differ, by name; empty when they are equal.
template <Type N> std::string differences(const Row<N>& a, const Row<N>& b)
{
    std::string result;
    std::apply(
        [&](const auto&... fields) {
            (detail::noteDifference(result, fields.name, a.*(fields.member) == b.*(fields.member)), ...);
        },
        RowLayout<N>::fields);
    return result;
}

// What differs between two tables of rows; empty when they are equal.
template <Type N> std::string rowsDifferences(const Rows<N>& actual, const Rows<N>& expected)
{
    if (actual.size() != expected.size()) {
        return std::to_string(actual.size()) + " rows instead of " + std::to_string(expected.size());
    }
    std::string result;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        const auto row = differences<N>(actual[i], expected[i]);
        if (!row.empty()) {
            result += "row " + std::to_string(i) + ": " + row;
        }
    }
    return result;
}

std::string tableDifferences(const AnyTable& actual, const AnyTable& expected);

template <Type N> void expectSameRows(const Rows<N>& actual, const Rows<N>& expected, const std::string& what)
{
    EXPECT_EQ(rowsDifferences<N>(actual, expected), "") << what;
}

inline void expectSameTable(const AnyTable& actual, const AnyTable& expected, const std::string& what)
{
    EXPECT_EQ(tableDifferences(actual, expected), "") << what;
}

// Hand-made portable binary data, in either byte order.
class Bytes {
public:
    explicit Bytes(bool bigEndian = false)
        : m_bigEndian(bigEndian)
    {
        m_bytes.append(bigEndian ? '\0' : '\1');
    }

    Bytes& u8(std::uint8_t value) { return raw(&value, 1); }
    Bytes& i32(std::int32_t value) { return number(value); }
    Bytes& u32(std::uint32_t value) { return number(value); }
    Bytes& u64(std::uint64_t value) { return number(value); }
    Bytes& f64(double value) { return number(value); }
    Bytes& text(const char* utf8)
    {
        const auto size = std::strlen(utf8);
        u64(size);
        return raw(utf8, size);
    }

    const QByteArray& bytes() const { return m_bytes; }
    operator const QByteArray&() const { return m_bytes; }

private:
    template <class T> Bytes& number(T value)
    {
        char data[sizeof(T)];
        std::memcpy(data, &value, sizeof(T));
        if (m_bigEndian == (std::endian::native == std::endian::little)) {
            std::reverse(data, data + sizeof(T));
        }
        return raw(data, sizeof(T));
    }

    Bytes& raw(const void* data, std::size_t size)
    {
        m_bytes.append(static_cast<const char*>(data), static_cast<int>(size));
        return *this;
    }

    QByteArray m_bytes;
    bool m_bigEndian = false;
};

inline std::string hex(const QByteArray& bytes)
{
    return bytes.toHex(' ').toStdString();
}

} // namespace kelo::rowapi::test
