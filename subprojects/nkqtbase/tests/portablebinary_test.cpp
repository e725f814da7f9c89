// cereal's portable binary form read from memory, and QString in it: the same
// bytes as cereal's own archives, both byte orders, and data from outside that
// claims more than it holds.
#include "nkqtbase/portablebinarybufferinputarchive.h"
#include "nkqtbase/qstringportablebinary.h"

#include <QString>

#include <cereal/archives/portable_binary.hpp>
#include <cereal/types/vector.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One member for each kind of value in the format. The order in serialize is the order of the
// bytes, and the hand-written byte strings below depend on it.
struct Sample {
    std::uint8_t byte = 0;
    std::int32_t integer = 0;
    std::uint64_t size = 0;
    double number = 0.0;
    QString text;
    std::vector<std::int32_t> list;

    template <class Archive>
    void serialize(Archive& ar)
    {
        ar(byte, integer, size, number, text, list);
    }

    bool operator==(const Sample&) const = default;
};

// The inner block ends the archive before the stream's bytes are taken.
std::string writeCereal(const Sample& sample)
{
    std::ostringstream stream;
    {
        cereal::PortableBinaryOutputArchive archive(stream);
        archive(sample);
    }
    return stream.str();
}

// The archive gets a pointer and a size, so the bytes must outlive it.
Sample readBuffer(const std::string& bytes)
{
    nkqtbase::PortableBinaryBufferInputArchive archive(bytes.data(), bytes.size());
    Sample sample;
    archive(sample);
    return sample;
}

// Catches cereal's exception type alone; anything else escapes and fails the test that called.
std::string readError(const std::string& bytes)
{
    try {
        readBuffer(bytes);
    } catch (const cereal::Exception& error) {
        return error.what();
    }
    return "no error";
}

// The values are picked to show mistakes: 2^40 does not fit into 32 bits, -2 needs its sign, and
// "ü" is one QChar but two bytes in UTF-8.
const Sample sample{7, -2, 1ull << 40, 2.5, QString::fromUtf8("ü"), {1, 2, 3}};

TEST(PortableBinaryBuffer, ReadsWhatCerealWrites)
{
    const std::string bytes = writeCereal(sample);
    EXPECT_EQ(readBuffer(bytes), sample);

    std::istringstream stream(bytes);
    cereal::PortableBinaryInputArchive archive(stream);
    Sample viaCereal;
    archive(viaCereal);
    EXPECT_EQ(viaCereal, sample);
}

TEST(PortableBinaryBuffer, TextIsItsUtf8BytesAfterA64BitLength)
{
    std::ostringstream stream;
    {
        cereal::PortableBinaryOutputArchive archive(stream);
        // A null and an empty QString are both written as length 0, so the data no longer tells
        // them apart.
        archive(QString::fromUtf8("ü"), QString(), QString(""));
    }
    // The 11 bytes are the flag 1, the length 2 in eight bytes and the two bytes of "ü"; the 16
    // zeros are two lengths of 0. The explicit counts are needed because a plain literal would end
    // at its first zero byte.
    EXPECT_EQ(stream.str(), std::string("\x01\x02\0\0\0\0\0\0\0\xC3\xBC", 11) + std::string(16, '\0'));
}

TEST(PortableBinaryBuffer, AFlagOtherThanOneSwapsEveryNumber)
{
    // 1 byte, int32 -2, uint64 2^40, double 2.5, text "ü", two-element list.
    const std::string bigEndian = std::string("\x00\x07", 2) + std::string("\xFF\xFF\xFF\xFE", 4)
        + std::string("\x00\x00\x01\x00\x00\x00\x00\x00", 8) + std::string("\x40\x04\0\0\0\0\0\0", 8)
        + std::string("\0\0\0\0\0\0\0\x02\xC3\xBC", 10) + std::string("\0\0\0\0\0\0\0\x03", 8)
        + std::string("\0\0\0\x01\0\0\0\x02\0\0\0\x03", 12);
    EXPECT_EQ(readBuffer(bigEndian), sample);
    std::string flagTwo = bigEndian;
    // Any flag but 1 must be treated like 0, so the same bytes give the same record.
    flagTwo[0] = '\x02';
    EXPECT_EQ(readBuffer(flagTwo), sample);
}

TEST(PortableBinaryBuffer, EveryTruncationFails)
{
    const std::string bytes = writeCereal(sample);
    // The flag is the first byte read, so empty input already fails on it.
    EXPECT_EQ(readError(""), "Failed to read 1 bytes from input stream! Read 0");
    for (std::size_t length = 1; length < bytes.size(); ++length) {
        EXPECT_NE(readError(bytes.substr(0, length)), "no error") << length;
    }
    // Bytes after the record are left alone and are no error.
    EXPECT_EQ(readError(bytes + "trailing"), "no error");
}

TEST(PortableBinaryBuffer, SizesBeyondTheDataFailBeforeAllocating)
{
    // Flag 1 and byte 7, then zeros for the int32, the uint64 and the double. The next eight bytes
    // are thus the text's length.
    const std::string head = std::string("\x01\x07", 2) + std::string(4 + 8 + 8, '\0');
    // Lowest byte first this is 0x3FFFFFFFFFFFFFFF, or 4611686018427387903, with no byte of text
    // behind it.
    const std::string hugeText = head + std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x3F", 8);
    EXPECT_EQ(readError(hugeText), "Failed to read 4611686018427387903 bytes from input stream! Read 0");

    // The eight zeros are an empty text, so the count of the list comes next, followed by 16 bytes
    // of data.
    const std::string hugeList = head + std::string(8, '\0') + std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8)
        + std::string(16, '\0');
    EXPECT_EQ(readError(hugeList), "Count of 18446744073709551615 elements exceeds the 16 bytes left in the input");
    // Four int32 elements would need 16 bytes: five do not fit.
    const std::string fiveInFour = head + std::string(8, '\0') + std::string("\x05\0\0\0\0\0\0\0", 8)
        + std::string(16, '\0');
    EXPECT_EQ(readError(fiveInFour), "Count of 5 elements exceeds the 16 bytes left in the input");
}

TEST(PortableBinaryBuffer, ABooleanIsAnyByte)
{
    for (const auto& [byte, expected] : {std::pair{'\0', false}, {'\x01', true}, {'\x02', true}, {'\xFF', true}}) {
        const std::string bytes = std::string("\x01", 1) + byte;
        nkqtbase::PortableBinaryBufferInputArchive archive(bytes.data(), bytes.size());
        // Starts as the opposite of the expected value, so a read that leaves it untouched fails.
        bool value = !expected;
        archive(value);
        EXPECT_EQ(value, expected) << int(byte);
    }
}

TEST(PortableBinaryBuffer, CerealsOwnReaderGrowsTextOnlyWithBytesRead)
{
    // The length claims 2147483647 bytes, but only the three of "abc" follow.
    const std::string bytes = std::string("\x01", 1) + std::string("\xFF\xFF\xFF\x7F\0\0\0\0", 8) + "abc";
    std::istringstream stream(bytes);
    cereal::PortableBinaryInputArchive archive(stream);
    QString text;
    EXPECT_THROW(archive(text), cereal::Exception);
}

} // namespace
