#include <QFontDatabase>
#include <QFontMetricsF>
#include <QRawFont>

#include <gtest/gtest.h>
#include <nkcommonqt/renderers/code128barcode.h>

#include <string>
#include <vector>

namespace {

using nkcommonqt::renderers::Code128Barcode;
using nkcommonqt::renderers::Code128CodeSet;

std::u16string chars(const QString& s)
{
    return s.toStdU16String();
}

TEST(Code128Barcode, EncodesStartDataCheckAndStop)
{
    struct Case {
        Code128CodeSet set;
        QString text;
        std::u16string expected;
    };
    const std::vector<Case> cases {
        // 104 mod 103 = 1: the check is the symbol of value 1.
        { Code128CodeSet::B, QString(), u"\u00d1!\u00d3" },
        { Code128CodeSet::A, QString(), u"\u00d0 \u00d3" },
        // 104 + 33 + 2 * 17 = 171, check 68.
        { Code128CodeSet::B, QStringLiteral("A1"), u"\u00d1A1d\u00d3" },
        // 104 + 94 = 198, check 95: the first of the high symbols.
        { Code128CodeSet::B, QStringLiteral("~"), u"\u00d1~\u00c8\u00d3" },
        // Lower case is outside set A: two underscores, (103 + 63 + 126) mod 103 = 86.
        { Code128CodeSet::A, QStringLiteral("ab"), u"\u00d0__v\u00d3" },
        // An umlaut and a line break keep their places as "_" (63): 104 + 63 + 2 * 63 = 293, check 87.
        { Code128CodeSet::B, QString::fromUtf8("\xc3\xa4\n"), u"\u00d1__w\u00d3" },
    };
    for (const Case& c : cases) {
        Code128Barcode code;
        code.setCodeSet(c.set);
        EXPECT_EQ(chars(code.encode(c.text)), c.expected) << c.text.toStdString();
    }
}

// A character beyond the basic plane is one character, whatever it takes in
// UTF-16: one "_". A code unit of such a pair standing alone is one as well.
TEST(Code128Barcode, CharactersBeyondTheBasicPlaneAreOneUnderscore)
{
    struct Case {
        QString text;
        std::u16string expected;
    };
    const std::vector<Case> cases {
        // 104 + 65 + 2 * 63 + 3 * 66 = 493, check 81.
        { QString::fromUtf8("a\xf0\x9f\x94\xa9"
                            "b"),
            u"\u00d1a_bq\u00d3" },
        // 104 + 63 = 167, check 64.
        { QString::fromUtf8("\xf0\x9f\x94\xa9"), u"\u00d1_`\u00d3" },
        // Two in a row: 104 + 63 + 126 = 293, check 87.
        { QString::fromUtf8("\xf0\x9f\x94\xa9\xf0\x9f\x98\x80"), u"\u00d1__w\u00d3" },
        { QString(QChar(0xd83d)), u"\u00d1_`\u00d3" },
        { QString(QChar(0xdca9)), u"\u00d1_`\u00d3" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chars(Code128Barcode().encode(c.text)), c.expected) << c.text.toStdString();
    }
}

TEST(Code128Barcode, DefaultsToSetBInTheBarcodeFamily)
{
    const Code128Barcode code;
    EXPECT_EQ(code.codeSet(), Code128CodeSet::B);
    EXPECT_EQ(code.font().family(), QStringLiteral("Code 128"));
}

TEST(Code128Barcode, CheckOfALongTextStaysInRange)
{
    // Positions and values multiply up beyond 32 bits for texts of millions of characters.
    const QString text(3'000'000, QChar(u'~'));
    const QString encoded = Code128Barcode().encode(text);
    ASSERT_EQ(encoded.size(), text.size() + 3);
    long long sum = 104;
    for (long long i = 1; i <= text.size(); ++i) {
        sum = (sum + i * 94) % 103;
    }
    const int value = static_cast<int>(sum);
    EXPECT_EQ(encoded.at(encoded.size() - 2).unicode(), value < 95 ? 0x20 + value : value + 105);
}

TEST(Code128Font, IsRegisteredUnderItsFamilyWithAGlyphForEverySymbol)
{
    ASSERT_TRUE(nkcommonqt::renderers::registerCode128Font());
    EXPECT_TRUE(QFontDatabase().families().contains(QStringLiteral("Code 128")));
    const QRawFont font(nkcommonqt::renderers::code128FontData(), 110);
    ASSERT_TRUE(font.isValid());
    EXPECT_EQ(font.familyName(), QStringLiteral("Code 128"));
    // 11 modules a symbol, 13 for the stop; the font's em is 11 modules.
    for (char16_t u = 0x20; u <= 0x7e; ++u) {
        EXPECT_TRUE(font.supportsCharacter(QChar(u))) << int(u);
    }
    for (char16_t u = 0xc8; u <= 0xd3; ++u) {
        EXPECT_TRUE(font.supportsCharacter(QChar(u))) << int(u);
        const auto glyphs = font.glyphIndexesForString(QString(QChar(u)));
        ASSERT_EQ(glyphs.size(), 1);
        const double advance = font.advancesForGlyphIndexes(glyphs).front().x();
        EXPECT_NEAR(advance, u == 0xd3 ? 130.0 : 110.0, 0.5) << int(u);
    }
    EXPECT_FALSE(font.supportsCharacter(QChar(u'\u00c7')));
}

} // namespace
