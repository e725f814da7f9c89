#pragma once
// Helpers of the user-table tests: rows of every type with a distinct value in
// every member, member-wise comparison, a loop over the 57 types, and a
// builder for hand-made binary data.

#include "data/usertables/anytable.h"
#include "data/usertables/rowlayout.h"
#include "documentgraph/processtype.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

namespace kelo::rowapi::test {

inline constexpr std::size_t typeCount = std::variant_size_v<AnyTable>;

// Calls f.template operator()<Type N>() for each of the 57 types.
template <class F>
void forEachType(F&& f)
{
    [&]<std::size_t... N>(std::index_sequence<N...>) {
        (f.template operator()<static_cast<Type>(N)>(), ...);
    }(std::make_index_sequence<typeCount>());
}

// Row `i` of type N: every member differs from its default, and every text,
// number and process type also from the other members and from the same
// member of the other rows. Texts hold a non-ASCII letter, so that their byte
// length differs from their letter count.
template <Type N>
Row<N> sampleRow(int i)
{
    Row<N> row;
    int position = 0;
    std::apply(
        [&](const auto&... fields) {
            (
                [&](const auto& field) {
                    ++position;
                    auto& value = row.*(field.member);
                    using M = std::remove_cvref_t<decltype(value)>;
                    if constexpr (std::is_same_v<M, QString>) {
                        value = QString::fromUtf8("%1-ä%2").arg(QString::fromUtf8(field.name)).arg(i);
                    } else if constexpr (std::is_same_v<M, double>) {
                        value = i * 10.0 + position + 0.125;
                    } else if constexpr (std::is_same_v<M, std::int32_t>) {
                        value = i * 10 - position;
                    } else if constexpr (std::is_same_v<M, bool>) {
                        value = !value;
                    } else {
                        static_assert(std::is_same_v<M, ProcessType>);
                        value = static_cast<ProcessType>((i * 5 + position) % 56 + 1);
                    }
                }(fields),
                ...);
        },
        RowLayout<N>::fields);
    return row;
}

template <Type N>
Rows<N> sampleRows(int count)
{
    Rows<N> rows;
    for (int i = 0; i < count; ++i) {
        rows.push_back(sampleRow<N>(i));
    }
    return rows;
}

// The members in which two rows differ, by name; empty when they are equal.
template <Type N>
std::string differences(const Row<N>& a, const Row<N>& b)
{
    std::string result;
    std::apply(
        [&](const auto&... fields) {
            ((a.*(fields.member) == b.*(fields.member) ? void() : void(result += std::string(fields.name) + " ")), ...);
        },
        RowLayout<N>::fields);
    return result;
}

template <Type N>
void expectSameRows(const Rows<N>& actual, const Rows<N>& expected, const std::string& what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(differences<N>(actual[i], expected[i]), "") << what << ", row " << i;
    }
}

inline void expectSameTable(const AnyTable& actual, const AnyTable& expected, const std::string& what)
{
    ASSERT_EQ(actual.index(), expected.index()) << what;
    std::visit(
        [&]<Type N>(const Rows<N>& rows) { expectSameRows<N>(rows, std::get<Rows<N>>(expected), what); }, actual);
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
    template <class T>
    Bytes& number(T value)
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
