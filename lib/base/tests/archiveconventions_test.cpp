/*
 * Pins the bytes that cereal's portable binary archive produces for Qt texts, named value maps,
 * shared pointers, optionals and variants, and checks how such bytes are read back. The tests go
 * through write and read, which wrap one archive around a string, and compare either with literal
 * bytes or with what Qt itself makes of the same JSON text. Damaged, truncated and foreign input
 * is covered as well, so a change in the stored format or in the handling of bad data shows up
 * here.
 */
#include <kelo/base/documentgraph/stored/qtbinary.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cereal/archives/portable_binary.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/optional.hpp>
#include <cereal/types/variant.hpp>
#include <cereal/types/vector.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <sstream>

namespace {

struct First {
    std::int32_t value = 0;
    // The version parameter goes unused, but its presence is what makes cereal store a class
    // version with the type.
    template <class Archive> void serialize(Archive& archive, std::uint32_t) { archive(value); }
};
struct Second {
    QString text;
    template <class Archive> void serialize(Archive& archive, std::uint32_t) { archive(text); }
};

} // namespace

// The macro specialises a cereal template and has to stand at global scope, so the unnamed
// namespace is closed before it and reopened after it. The versions differ from each other and
// from cereal's default of 0, which makes them recognisable in the bytes.
CEREAL_CLASS_VERSION(First, 7)
CEREAL_CLASS_VERSION(Second, 2)

namespace {

template <class... T> std::string write(const T&... values)
{
    std::ostringstream out;
    {
        // cereal guarantees complete output only once the archive is destroyed, hence the inner
        // scope before the string is taken.
        cereal::PortableBinaryOutputArchive archive(out);
        archive(values...);
    }
    return out.str();
}

// Values that were written together must be read in one call, because the archive keeps the
// pointer ids and class versions it has already met, and a new archive expects the byte order mark
// first.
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
    // As a signed char, C3 would widen to a negative int and print as FFFFFFC3. The buffer holds
    // two digits, a space and the terminator.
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
    // The mark 01 stands for little-endian data, followed by the count in eight bytes, low byte
    // first. The count is 2 although the text has one character.
    EXPECT_EQ(hex(write(QString::fromUtf8("ä"))), "01 02 00 00 00 00 00 00 00 C3 A4");
    QString back;
    read(write(QString::fromUtf8("Grüße, 寿司")), back);
    EXPECT_EQ(back, QString::fromUtf8("Grüße, 寿司"));
}

// A text is made of its bytes as Qt makes one of a byte array: no bytes give
// a null text, and a zero byte ends it; short and long texts alike.
TEST(ArchiveConventions, TextReadsAsQtMakesOneOfItsBytes)
{
    // Builds the record by hand, so reading is tested apart from writing. A size of 302, for
    // instance, gives the count bytes 2E 01 followed by six zero bytes.
    const auto stored = [](const std::string& bytes) {
        std::string archive(1, '\x01');
        const auto size = static_cast<std::uint64_t>(bytes.size());
        for (int i = 0; i < 8; ++i) {
            archive += static_cast<char>((size >> (8 * i)) & 0xFF);
        }
        return archive + bytes;
    };
    const std::string longText(300, 'x');
    const struct {
        std::string bytes;
        QString expected;
        bool null;
    } cases[] = {
        { "", QString(), true },
        { std::string("ab\0cd", 5), "ab", false },
        { std::string("\0cd", 3), "", false },
        { std::string(256, 'y'), QString(256, 'y'), false },
        { longText + std::string("\0z", 2), QString::fromStdString(longText), false },
        { "Gr\xC3\xBC\xC3\x9F"
          "e",
            QString::fromUtf8("Grüße"), false },
    };
    for (const auto& c : cases) {
        // Starting from a filled text shows that reading no bytes really resets it to null.
        QString back = "stale";
        read(stored(c.bytes), back);
        EXPECT_EQ(back, c.expected) << c.bytes.size();
        // Qt treats a null and an empty text as equal, so the comparison above cannot tell them
        // apart.
        EXPECT_EQ(back.isNull(), c.null) << c.bytes.size();
        EXPECT_EQ(back, QString::fromUtf8(QByteArray(c.bytes.data(), static_cast<int>(c.bytes.size()))));
    }
}

TEST(ArchiveConventions, NamedValueMapIsIndentedJsonText)
{
    // The 13 bytes are the byte order mark, eight bytes of count and four of text. The length is
    // given because the literal contains zero bytes.
    EXPECT_EQ(write(QVariantMap {}), std::string("\x01\x04\0\0\0\0\0\0\0{\n}\n", 13));
    const QVariantMap map { { "b", 1 }, { "a", QVariantMap { { "x", "y" } } } };
    const auto bytes = write(map);
    const std::string json = "{\n    \"a\": {\n        \"x\": \"y\"\n    },\n    \"b\": 1\n}\n";
    // The first nine bytes, mark and count, are skipped. The keys come out sorted, since
    // QVariantMap orders them.
    EXPECT_EQ(bytes.substr(9), json);
    QVariantMap back;
    read(bytes, back);
    EXPECT_EQ(back, map);

    // Text that is no JSON must empty the target map, not leave its earlier entry in place.
    QVariantMap garbage { { "keep", 1 } };
    read(write(QString("not json")), garbage);
    EXPECT_TRUE(garbage.isEmpty());
}

// Qt's own reading of a map's text, the reference for the reader.
QVariantMap qtRead(const QByteArray& text)
{
    const auto document = QJsonDocument::fromJson(text);
    // Text that does not parse and valid JSON that is no object, such as [1], both give an empty
    // map.
    return document.isObject() ? document.object().toVariantMap() : QVariantMap();
}

// Equal values of equal types: 1 and 1.0 compare equal as variants.
void expectSameMap(const QVariantMap& actual, const QVariantMap& expected, const std::string& name)
{
    EXPECT_EQ(actual, expected) << name;
    ASSERT_EQ(actual.keys(), expected.keys()) << name;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        EXPECT_EQ(actual[it.key()].userType(), it.value().userType()) << name << " " << it.key().toStdString();
    }
}

TEST(ArchiveConventions, MapTextsAreQtsJsonWhateverTheValues)
{
    const QVariantMap maps[] = {
        { { "a", 1 } },
        { { "", "" }, { " ~", "x y ~ {}[]:,'/<>&" }, { "null text", QString() } },
        { { "b", true }, { "a", false }, { "c", -0 } },
        { { "int", std::numeric_limits<int>::min() }, { "uint", std::numeric_limits<unsigned>::max() } },
        { { "a", 999999 }, { "b", -999999 }, { "c", 1000000 }, { "d", 10000000 }, { "e", -10000000 }, { "f", 1234567 },
            { "g", 0 }, { "h", 100000 } },
        { { "long", std::numeric_limits<qlonglong>::max() }, { "min", std::numeric_limits<qlonglong>::min() + 1 },
            { "big", qlonglong { 123456789012345678 } } },
        { { "ulong", std::numeric_limits<qulonglong>::max() }, { "small", qulonglong { 5 } } },
        { { "d", 1.5 }, { "whole", 2.0 }, { "f", 0.1f } },
        { { "quote", "say \"hi\"" }, { "slash", "a\\b" }, { "tab", "a\tb" }, { "del", "\x7F" } },
        { { "umlaut", QString::fromUtf8("Müller") }, { QString::fromUtf8("schlüssel"), 1 } },
        { { "Key", 1 }, { "key", 2 }, { "_", 3 } },
        { { "null", QVariant() }, { "list", QVariantList { 1, "x" } }, { "map", QVariantMap { { "x", 1 } } } },
        { { "strings", QStringList { "a" } }, { "bytes", QByteArray("b") } },
        // Long texts, and a value Qt has to write after them.
        { { QString(200, 'k'), QString(700, 'v') }, { "short", QString(127, 's') }, { "n", 12 } },
        { { "a", QString(600, 'x') }, { "b", 1.5 } },
    };
    for (const auto& map : maps) {
        const auto expected = QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Indented);
        const auto bytes = write(map);
        const auto name = expected.toStdString();
        EXPECT_EQ(bytes.substr(9), expected.toStdString());
        QVariantMap back;
        read(bytes, back);
        // The reference is Qt's reading of the text and not the original map, because JSON does
        // not keep every type: a QByteArray comes back as a text, a QStringList as a list of
        // variants.
        expectSameMap(back, qtRead(expected), name);
    }

    // Texts near the common form, read as Qt reads them.
    const char* texts[] = {
        "{\n    \"a\": 1\n}\n",
        "{\n    \"a\": -0,\n    \"b\": 007\n}\n",
        "{\n    \"a\": 01\n}\n",
        "{\n    \"a\": 123456789012345678,\n    \"b\": 1234567890123456789\n}\n",
        "{\n    \"a\": 99999999999999999999\n}\n",
        "{\n    \"a\": 1.5,\n    \"b\": 1e3,\n    \"c\": -\n}\n",
        "{\n    \"b\": 1,\n    \"a\": 2\n}\n",
        "{\n    \"a\": 1,\n    \"a\": 2\n}\n",
        "{\n    \"a\": \"x\\ny\",\n    \"b\": \"\\u00e4\"\n}\n",
        "{\n    \"a\": \"\xC3\xA4\",\n    \"b\": \"\xC3\"\n}\n",
        "{\n    \"a\": tru\n}\n",
        "{\n    \"a\": true,\n}\n",
        "{\n    \"a\": true\n}\nx",
        "{\n    \"a\": true\n}",
        "{\"a\":1,\"b\":\"x\"}",
        "{\n    \"a\": null,\n    \"b\": [\n    ],\n    \"c\": {\n    }\n}\n",
        "{\n  \"a\": 1\n}\n",
        "{\n}\n",
        "{\n    \"a\": \"\x01\"\n}\n",
        "[1]",
    };
    // The text record as it stands in a file: byte order, byte count, bytes.
    const auto readText = [](const std::string& text) {
        std::string record("\x01", 1);
        const std::uint64_t size = text.size();
        record.append(reinterpret_cast<const char*>(&size), sizeof size).append(text);
        // The stale entry has to vanish even when the text is unreadable, as qtRead returns an
        // empty map then.
        QVariantMap back { { "stale", 1 } };
        read(record, back);
        return back;
    };
    for (const char* text : texts) {
        expectSameMap(readText(text), qtRead(QByteArray(text)), text);
    }

    // Every truncation and single-byte change of a common map's text.
    const auto common = write(QVariantMap { { "a", -12 }, { "b", true }, { "c", "x'y" }, { "d", false } }).substr(9);
    // Runs from the empty text to the one that lacks only its final line break.
    for (std::size_t n = 0; n < common.size(); ++n) {
        const auto text = common.substr(0, n);
        expectSameMap(readText(text), qtRead(QByteArray::fromStdString(text)), text);
    }
    for (std::size_t i = 0; i < common.size(); ++i) {
        // Each mask flips one bit: 0x01 turns the digit 1 into 0, 0x20 turns { into [ and b into
        // B, and 0x80 yields a byte that is not valid UTF-8 among its ASCII neighbours.
        for (const unsigned char mask : { 0x01, 0x02, 0x08, 0x20, 0x80 }) {
            auto text = common;
            text[i] = static_cast<char>(static_cast<unsigned char>(text[i]) ^ mask);
            expectSameMap(readText(text), qtRead(QByteArray::fromStdString(text)), text);
        }
    }
}

TEST(ArchiveConventions, VersionsAtFirstOccurrenceAndPointerIdsAcrossTypes)
{
    const auto first = std::make_shared<First>(First { 5 });
    const auto second = std::make_shared<Second>(Second { "s" });
    const std::shared_ptr<First> none;
    const auto bytes = write(first, second, first, none, first, std::vector<First> { { 1 }, { 2 } });
    // Ids take four bytes, low byte first. In 0x80000001 the top bit says that the object itself
    // follows; a later plain 1 refers back to it, and 0 is the null pointer. The ids are counted
    // across types, so the Second gets 2.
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
    // These compare addresses: the repeated pointers must share one object again, not hold equal
    // copies.
    EXPECT_EQ(a, c);
    EXPECT_EQ(a, e);
    EXPECT_FALSE(d);
    EXPECT_EQ(a->value, 5);
    EXPECT_EQ(b->text, "s");
    EXPECT_EQ(list[1].value, 2);
}

TEST(ArchiveConventions, OptionalAbsentIsOne)
{
    // The leading flag means absent, so it is 1 for an empty optional and 0 in front of a value.
    EXPECT_EQ(hex(write(std::optional<std::int32_t> {})), "01 01");
    EXPECT_EQ(hex(write(std::optional<std::int32_t> { 3 })), "01 00 03 00 00 00");
}

TEST(ArchiveConventions, VariantIndexErrors)
{
    using V = std::variant<std::int32_t, double>;
    // Index 1 takes four bytes, then 2.0 follows as eight bytes with its highest byte, 40, at the
    // end.
    EXPECT_EQ(hex(write(V { 2.0 })), "01 01 00 00 00 00 00 00 00 00 00 00 40");
    // Index 2 is one past the last alternative and fails the upper bound check. The four FF bytes
    // are -1 as a signed index, which passes that check and fails while the alternatives are
    // walked.
    const std::pair<std::string, std::string> cases[] = {
        { std::string("\x01\x02\0\0\0", 5), "Invalid 'index' selector when deserializing std::variant" },
        { std::string("\x01\xff\xff\xff\xff", 5), "Error traversing variant during load" },
    };
    for (const auto& [bytes, message] : cases) {
        V v;
        try {
            read(bytes, v);
            // Unlike FAIL, this does not leave the test, so the remaining case still runs.
            ADD_FAILURE() << "no exception for " << hex(bytes);
        } catch (const cereal::Exception& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
}

TEST(ArchiveConventions, ForeignByteOrderIsSwappedAndShortDataFails)
{
    std::int32_t value = 0;
    // The mark 00 announces big-endian data, so 00 00 01 02 must come out as 258.
    read(std::string("\x00\x00\x00\x01\x02", 5), value);
    EXPECT_EQ(value, 0x0102);
    // The twelve bytes below are the mark, a count of 2^63 - 1 and three bytes of text. The
    // literal is split so that the a is not taken as a further digit of the hex escape before it.
    QString text;
    // A count far beyond the data fails without taking that much memory.
    EXPECT_THROW(read(std::string("\x01\xff\xff\xff\xff\xff\xff\xff\x7f"
                                  "abc",
                          12),
                     text),
        cereal::Exception);
}

} // namespace
