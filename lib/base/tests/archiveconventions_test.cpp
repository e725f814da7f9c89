#include <kelo/base/documentgraph/stored/qtbinary.h>

#include <cereal/archives/portable_binary.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/optional.hpp>
#include <cereal/types/variant.hpp>
#include <cereal/types/vector.hpp>
#include <gtest/gtest.h>

#include <sstream>

namespace {

struct First {
    std::int32_t value = 0;
    template <class Archive> void serialize(Archive& archive, std::uint32_t) { archive(value); }
};
struct Second {
    QString text;
    template <class Archive> void serialize(Archive& archive, std::uint32_t) { archive(text); }
};

} // namespace

CEREAL_CLASS_VERSION(First, 7)
CEREAL_CLASS_VERSION(Second, 2)

namespace {

template <class... T> std::string write(const T&... values)
{
    std::ostringstream out;
    {
        cereal::PortableBinaryOutputArchive archive(out);
        archive(values...);
    }
    return out.str();
}

template <class... T> void read(const std::string& bytes, T&... values)
{
    std::istringstream in(bytes);
    cereal::PortableBinaryInputArchive archive(in);
    archive(values...);
}

std::string hex(const std::string& bytes)
{
    std::string result;
    char buffer[4];
    for (const unsigned char c : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02X ", c);
        result += buffer;
    }
    if (!result.empty()) {
        result.pop_back();
    }
    return result;
}

TEST(ArchiveConventions, TextIsUtf8ByteCountAndBytes)
{
    EXPECT_EQ(hex(write(QString::fromUtf8("ä"))), "01 02 00 00 00 00 00 00 00 C3 A4");
    QString back;
    read(write(QString::fromUtf8("Grüße, 寿司")), back);
    EXPECT_EQ(back, QString::fromUtf8("Grüße, 寿司"));
}

TEST(ArchiveConventions, NamedValueMapIsIndentedJsonText)
{
    EXPECT_EQ(write(QVariantMap {}), std::string("\x01\x04\0\0\0\0\0\0\0{\n}\n", 13));
    const QVariantMap map { { "b", 1 }, { "a", QVariantMap { { "x", "y" } } } };
    const auto bytes = write(map);
    const std::string json = "{\n    \"a\": {\n        \"x\": \"y\"\n    },\n    \"b\": 1\n}\n";
    EXPECT_EQ(bytes.substr(9), json);
    QVariantMap back;
    read(bytes, back);
    EXPECT_EQ(back, map);

    QVariantMap garbage { { "keep", 1 } };
    read(write(QString("not json")), garbage);
    EXPECT_TRUE(garbage.isEmpty());
}

TEST(ArchiveConventions, VersionsAtFirstOccurrenceAndPointerIdsAcrossTypes)
{
    const auto first = std::make_shared<First>(First { 5 });
    const auto second = std::make_shared<Second>(Second { "s" });
    const std::shared_ptr<First> none;
    const auto bytes = write(first, second, first, none, first, std::vector<First> { { 1 }, { 2 } });
    EXPECT_EQ(hex(bytes),
        "01 "
        "01 00 00 80 07 00 00 00 05 00 00 00 " // id 1 first: version 7, value
        "02 00 00 80 02 00 00 00 01 00 00 00 00 00 00 00 73 " // id 2 of another type
        "01 00 00 00 00 00 00 00 01 00 00 00 " // later occurrences, null
        "02 00 00 00 00 00 00 00 01 00 00 00 02 00 00 00"); // no version before the list's elements
    std::shared_ptr<First> a;
    std::shared_ptr<Second> b;
    std::shared_ptr<First> c;
    std::shared_ptr<First> d;
    std::shared_ptr<First> e;
    std::vector<First> list;
    read(bytes, a, b, c, d, e, list);
    EXPECT_EQ(a, c);
    EXPECT_EQ(a, e);
    EXPECT_FALSE(d);
    EXPECT_EQ(a->value, 5);
    EXPECT_EQ(b->text, "s");
    EXPECT_EQ(list[1].value, 2);
}

TEST(ArchiveConventions, OptionalAbsentIsOne)
{
    EXPECT_EQ(hex(write(std::optional<std::int32_t> {})), "01 01");
    EXPECT_EQ(hex(write(std::optional<std::int32_t> { 3 })), "01 00 03 00 00 00");
}

TEST(ArchiveConventions, VariantIndexErrors)
{
    using V = std::variant<std::int32_t, double>;
    EXPECT_EQ(hex(write(V { 2.0 })), "01 01 00 00 00 00 00 00 00 00 00 00 40");
    const std::pair<std::string, std::string> cases[] = {
        { std::string("\x01\x02\0\0\0", 5), "Invalid 'index' selector when deserializing std::variant" },
        { std::string("\x01\xff\xff\xff\xff", 5), "Error traversing variant during load" },
    };
    for (const auto& [bytes, message] : cases) {
        V v;
        try {
            read(bytes, v);
            ADD_FAILURE() << "no exception for " << hex(bytes);
        } catch (const cereal::Exception& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
}

TEST(ArchiveConventions, ForeignByteOrderIsSwappedAndShortDataFails)
{
    std::int32_t value = 0;
    read(std::string("\x00\x00\x00\x01\x02", 5), value);
    EXPECT_EQ(value, 0x0102);
    QString text;
    // A count far beyond the data fails without taking that much memory.
    EXPECT_THROW(read(std::string("\x01\xff\xff\xff\xff\xff\xff\xff\x7f"
                                  "abc",
                          12),
                     text),
        cereal::Exception);
}

} // namespace
