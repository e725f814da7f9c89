/*
 * Checks code page handling at three levels: the conversion tables themselves, toUtf8 on short
 * byte strings, and parse on whole drawings. The drawing tests place one non-ASCII byte in a
 * layer, a text and two block names, then vary only the header to see whether and how that byte is
 * converted.
 */
#include "codepagetables.h"

#include <nkgeo/d2/dxf/codepageconvert.h>
#include <nkgeo/d2/dxf/parse.h>

#include <gtest/gtest.h>

#include <string>

using namespace nkgeo::d2::dxf;
namespace tables = nkgeo::d2::dxf::codepage_convert::tables;

namespace {

// Counts the entries that differ from the undefined marker, which makes the table size independent
// of how many codes the page really maps.
std::size_t defined(const std::uint16_t* table, std::size_t size)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < size; ++i) {
        n += table[i] != tables::undefined ? 1 : 0;
    }
    return n;
}

// The generated tables must hold exactly the published mappings, no vendor or user additions.
TEST(DxfCodePages, GeneratedTablesHoldThePublishedMappings)
{
    struct Case {
        const char* page;
        const std::uint16_t* single;
        std::size_t singles;
        // Null for the single-byte pages, which skips the pair check below.
        const std::uint16_t* pairs;
        std::size_t pairCount;
    };
    const Case cases[] = {
        { "874", tables::cp874Single, 225, nullptr, 0 },
        { "1250", tables::cp1250Single, 251, nullptr, 0 },
        { "1251", tables::cp1251Single, 255, nullptr, 0 },
        { "1252", tables::cp1252Single, 251, nullptr, 0 },
        { "1253", tables::cp1253Single, 239, nullptr, 0 },
        { "1254", tables::cp1254Single, 249, nullptr, 0 },
        { "1255", tables::cp1255Single, 233, nullptr, 0 },
        { "1256", tables::cp1256Single, 256, nullptr, 0 },
        { "1257", tables::cp1257Single, 244, nullptr, 0 },
        { "1258", tables::cp1258Single, 247, nullptr, 0 },
        { "932", tables::cp932Single, 191, tables::cp932Pairs, 7724 },
        { "936", tables::cp936Single, 129, tables::cp936Pairs, 21791 },
        { "949", tables::cp949Single, 128, tables::cp949Pairs, 17048 },
        { "950", tables::cp950Single, 128, tables::cp950Pairs, 13503 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(defined(c.single, 256), c.singles) << c.page;
        // ASCII must map to itself in every page, the double-byte ones included.
        for (int b = 0; b < 0x80; ++b) {
            EXPECT_EQ(c.single[b], b) << c.page;
        }
        if (c.pairs) {
            // 32768 entries are 128 lead bytes from 0x80 up, times 256 trail bytes.
            EXPECT_EQ(defined(c.pairs, 32768), c.pairCount) << c.page;
        }
    }
    EXPECT_EQ(tables::cp1252Single[0x80], 0x20AC);
    EXPECT_EQ(tables::cp1252Single[0x9F], 0x0178);
    EXPECT_EQ(tables::cp1251Single[0xC0], 0x0410);
    EXPECT_EQ(tables::cp1251Single[0x88], 0x20AC);
    EXPECT_EQ(tables::cp1250Single[0x8A], 0x0160);
    EXPECT_EQ(tables::cp936Single[0x80], 0x20AC);
    // A pair is found at (lead - 0x80) * 256 + trail, so bytes B0 A1 give 0x30 * 256 + 0xA1 =
    // 12449.
    EXPECT_EQ(tables::cp936Pairs[(0xB0 - 0x80) * 256 + 0xA1], 0x554A);
    EXPECT_EQ(tables::cp932Single[0xB1], 0xFF71);
    EXPECT_EQ(tables::cp932Pairs[(0x82 - 0x80) * 256 + 0xA0], 0x3042);
    EXPECT_EQ(tables::cp932Pairs[(0x81 - 0x80) * 256 + 0x5F], 0xFF3C);
}

std::string utf8(int page, const std::string& bytes)
{
    return codepage_convert::toUtf8(page, bytes.data(), bytes.data() + bytes.size());
}

TEST(DxfCodePages, ConvertersDropWhatThePageDoesNotDefine)
{
    // Byte E4 becomes two UTF-8 bytes and 80 the three of the euro sign, while 81 has no mapping
    // in 1252 and vanishes without a replacement character.
    EXPECT_EQ(utf8(1252, "a\xE4\x80\x81z"),
        "a\xC3\xA4\xE2\x82\xAC"
        "z");
    EXPECT_EQ(utf8(932, "\x82\xA0"), "\xE3\x81\x82");
    // A lead byte at the end of the input has no trail byte and is dropped.
    EXPECT_EQ(utf8(932, "A\x82"), "A");
    // An undefined pair does not always lose both bytes: after lead 85 the letter A survives,
    // whereas 81 followed by a space leaves nothing.
    EXPECT_EQ(utf8(932, "\x85\x41"), "A");
    EXPECT_EQ(utf8(932, "\x81\x20"), "");
    // In page 936 the byte 80 stands alone as the euro sign and must not be taken as a lead byte.
    EXPECT_EQ(utf8(936, "\x80"), "\xE2\x82\xAC");
    // A page without a table is reported by an exception, even when the text is plain ASCII.
    EXPECT_THROW(utf8(437, "x"), codepage_convert::UnsupportedCodePage);
    EXPECT_THROW(utf8(65001, "x"), codepage_convert::UnsupportedCodePage);
}

// Builds a minimal drawing with the given name as layer, as text content and, after a B, as block
// name. The second block's name has an extra byte 81, so the two names become equal exactly when
// conversion drops that byte. A header that is not empty must end with a newline.
std::string drawing(const std::string& header, const std::string& layer)
{
    return "0\nSECTION\n2\nHEADER\n" + header + "0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\n"
        + layer + "\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\n" + layer
        + "\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB" + layer + "\n8\n" + layer + "\n0\nENDBLK\n0\nBLOCK\n2\nB"
        + layer + "\x81\n0\nENDBLK\n0\nENDSEC\n";
}

TEST(DxfCodePages, VersionAndCodePageDecideTheConversion)
{
    struct Case {
        std::string header;
        std::string expected; // the layer name after reading
        std::size_t blocks; // 1 when the byte 0x81, undefined in the page, is dropped from a name
    };
    // Conversion needs a non-empty string in $ACADVER; an absent, integer or empty one leaves the
    // bytes alone. AC1021 and AC1032 also stay raw, even with a code page given, while odd strings
    // such as AC or R2000 are converted like AC1018. Without a recognised page, E4 turns into what
    // 1252 gives, and the lower-case ansi_1251 counts as unrecognised. Page 1251 defines byte 81,
    // so there both blocks remain.
    const Case cases[] = {
        { "", "\xE4", 2 },
        { "9\n$ACADVER\n70\n5\n", "\xE4", 2 },
        { "9\n$ACADVER\n1\n\n", "\xE4", 2 },
        { "9\n$ACADVER\n1\nAC1018\n", "\xC3\xA4", 1 },
        { "9\n$ACADVER\n1\nAC1021\n9\n$DWGCODEPAGE\n3\nANSI_1251\n", "\xE4", 2 },
        { "9\n$ACADVER\n1\nAC1032\n", "\xE4", 2 },
        { "9\n$ACADVER\n1\nAC\n", "\xC3\xA4", 1 },
        { "9\n$ACADVER\n1\nAC1015 \n", "\xC3\xA4", 1 },
        { "9\n$ACADVER\n1\nR2000\n", "\xC3\xA4", 1 },
        { "9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\nANSI_1251\n", "\xD0\xB4", 2 },
        { "9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\nansi_1251\n", "\xC3\xA4", 1 },
    };
    for (const auto& c : cases) {
        const auto parsed = parse(drawing(c.header, "\xE4"));
        ASSERT_TRUE(parsed) << c.header;
        // The layer record starts directly with its name, while the entity below keeps its type at
        // index 0 and so has its text at index 1.
        EXPECT_EQ(std::get<std::string>(parsed->tables.at(TableName::LAYER).at(0).at(0).value), c.expected) << c.header;
        EXPECT_EQ(std::get<std::string>(parsed->entities.at(0).at(1).value), c.expected) << c.header;
        // Names differing only in undefined bytes merge: the first by old name survives. The layer stays.
        ASSERT_EQ(parsed->blocks.size(), c.blocks) << c.header;
        const auto& block = parsed->blocks.at("B" + c.expected);
        EXPECT_EQ(block.layer, "\xE4") << c.header;
    }
    // The header itself is never converted.
    const auto parsed = parse(drawing("9\n$ACADVER\n1\nAC1015\n9\n$PROJECTNAME\n1\n\xE4\n", "x"));
    ASSERT_TRUE(parsed);
    // Index 0 is $ACADVER, so $PROJECTNAME is at 1. AC1015 does switch conversion on, which makes
    // the unchanged byte meaningful.
    EXPECT_EQ(parsed->headerVariables.at(1).groups.at(0), (Group { 1, std::string("\xE4") }));
}

} // namespace
