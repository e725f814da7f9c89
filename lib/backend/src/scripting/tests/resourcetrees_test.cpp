// The embedded resource trees: registration, translation catalogues, document
// resources and the default bend-deduction table.
#include <kelo/js/resourcetrees.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QResource>
#include <QTranslator>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// A resource that does not open is recorded as a failure, but the test goes on with an empty
// array. ASSERT_TRUE cannot be used here, because it needs a function that returns void.
QByteArray readResource(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

TEST(ResourceTrees, TheScriptModuleTreeIsRegisteredBelowJs)
{
    kelo::initResourceTrees();
    for (const char* path : { ":/js/lib/script_args.js", ":/js/lib/shared_data.js" }) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(readResource(path).contains("export function"));
    }
}

TEST(ResourceTrees, RegisteringAgainLeavesOneCopy)
{
    // Both lists are taken before the repeated calls, so the trees must be registered by this
    // point. Starting from empty lists, the comparisons below would fail.
    const QStringList before = QDir(":/js/lib").entryList(QDir::Files);
    const QStringList translations = QDir(":/translations").entryList(QDir::Files);
    kelo::initResourceTrees();
    kelo::initResourceTrees();
    EXPECT_EQ(QDir(":/js/lib").entryList(QDir::Files), before);
    // Equal lists would also result if a file had been listed twice from the start; the count
    // rules that out.
    EXPECT_EQ(QDir(":/js/lib").entryList(QDir::Files).count("script_args.js"), 1);
    EXPECT_EQ(QDir(":/translations").entryList(QDir::Files), translations);
    EXPECT_EQ(QDir(":/js/thirdparty").entryList(QDir::Files).count("jquery.min.js"), 1);
}

TEST(ResourceTrees, ReportLibrariesAreThePublishedFiles)
{
    struct Case {
        const char* path;
        qint64 size;
        bool compressed;
    };
    // The published builds, byte for byte; stored compressed where zlib saves
    // at least 70 percent.
    const std::vector<Case> cases {
        { ":/js/thirdparty/three.min.js", 598346, true },
        { ":/js/thirdparty/tween.umd.js", 32203, true },
        { ":/js/thirdparty/jquery.min.js", 89664, false },
        { ":/js/thirdparty/polyfill.min.js", 99276, false },
        { ":/js/thirdparty/polyfill.js", 239690, true },
        { ":/js/thirdparty/popper.min.js", 21233, false },
        { ":/js/thirdparty/tooltip.min.js", 6468, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // QFile hands out the unpacked bytes, so this is the size of the published file even where
        // the resource is stored compressed.
        EXPECT_EQ(readResource(c.path).size(), c.size);
        // Two truth values are compared: a case with `compressed` false demands only that the
        // algorithm is not zlib.
        EXPECT_EQ(QResource(c.path).compressionAlgorithm() == QResource::ZlibCompression, c.compressed);
    }
    EXPECT_EQ(QResource(":/js/resources_npm.js").compressionAlgorithm(), QResource::ZlibCompression);
    EXPECT_EQ(QResource(":/tables/bend_deductions.json").compressionAlgorithm(), QResource::ZlibCompression);
    // One file for each row of `cases`, so a library added to the folder without a row there fails
    // here.
    EXPECT_EQ(QDir(":/js/thirdparty").entryList(QDir::Files).size(), 7);
    const QByteArray addOns = readResource(":/js/resources_npm.js");
    for (const char* name : { "EffectComposer", "RenderPass", "ShaderPass", "OutlinePass", "CopyShader", "FXAAShader",
             "Line2", "LineMaterial", "LineSegments2", "LineSegmentsGeometry", "LegacyJSONLoader", "WEBGL" }) {
        SCOPED_TRACE(name);
        // The trailing " = " asks for the assignment that defines the add-on. A mere use of the
        // name, or a longer name that begins with it, does not count.
        EXPECT_TRUE(addOns.contains(QByteArray("THREE.") + name + " = "));
    }
}

TEST(ResourceTrees, EveryLanguageHasItsTwoCatalogues)
{
    const QStringList programLanguages { "bg", "cs", "da", "de", "el", "en", "en_GB", "es", "et", "fi", "fr", "hu",
        "it", "ja", "ko", "lt", "lv", "nl", "pl", "pt", "ro", "ru", "sk", "sl", "sv", "tr", "zh" };
    QStringList expected;
    for (const QString& language : programLanguages) {
        expected << "kelo_" + language + ".qm";
        // Chinese is named differently in the two sets: "zh" gives kelo_zh.qm but
        // nkcommonqt_zh_CN.qm.
        expected << "nkcommonqt_" + (language == "zh" ? QStringLiteral("zh_CN") : language) + ".qm";
    }
    // Traditional Chinese exists in this set alone, which makes 27 * 2 + 1 = 55 files.
    expected << "nkcommonqt_zh_TW.qm";
    // The names were appended in pairs, while entryList() returns them by name. The lists are
    // compared element by element, so a missing catalogue fails as well as an extra one.
    expected.sort();
    EXPECT_EQ(QDir(":/translations").entryList(QDir::Files, QDir::Name), expected);
}

TEST(ResourceTrees, CataloguesLoadWithQtsLocaleFallback)
{
    struct Case {
        const char* locale;
        const char* base;
        bool loads;
        QString language;
    };
    // `language` is what the loaded catalogue says of itself, not the locale asked for. For de_AT
    // there is no kelo_de_AT.qm, so the search shortens the name to kelo_de.qm, which reports
    // de_DE. In the same way zh_TW ends at kelo_zh.qm for one base but finds its own file for the
    // other. For sw_KE nothing fits, and the language stays empty.
    const std::vector<Case> cases {
        { "de_AT", "kelo", true, "de_DE" },
        { "zh_CN", "kelo", true, "zh_CN" },
        { "zh_CN", "nkcommonqt", true, "zh_CN" },
        { "zh_TW", "kelo", true, "zh_CN" },
        { "zh_TW", "nkcommonqt", true, "zh_TW" },
        { "ko_KR", "kelo", true, "ko_KR" },
        { "en_US", "kelo", true, "en_US" },
        { "en_GB", "kelo", true, "en_GB" },
        { "sw_KE", "kelo", false, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.base);
        QTranslator translator;
        EXPECT_EQ(translator.load(QLocale(c.locale), c.base, "_", ":/translations", ".qm"), c.loads);
        EXPECT_EQ(translator.language(), c.language);
    }
}

TEST(ResourceTrees, TheEnglishCatalogueWordsTheScriptTexts)
{
    QTranslator english;
    ASSERT_TRUE(english.load(QLocale("en_US"), "kelo", "_", ":/translations", ".qm"));
    // The source text is an identifier, found under its context. translate() returns a null string
    // for an unknown pair, so a renamed context or key fails here.
    EXPECT_EQ(english.translate("kelo::backend::JsUtil", "setup_time"), "Setup time");
    EXPECT_EQ(english.translate("kelo::backend::JsUtil", "max_acceleration_in_m_per_s_pow_2"),
        QString::fromUtf8("Max acceleration in m/s²"));
    // The Korean catalogue is valid but empty.
    QTranslator korean;
    // Loading succeeds even without any message, so only isEmpty() shows that nothing is
    // translated.
    ASSERT_TRUE(korean.load(QLocale("ko_KR"), "kelo", "_", ":/translations", ".qm"));
    EXPECT_TRUE(korean.isEmpty());
}

TEST(ResourceTrees, DocumentResourcesArePresent)
{
    for (const char* path : { ":/css/joiningview.css", ":/css/popper.css", ":/svg/joiningview_mouse_help.svg",
             ":/svg/joiningview_touch_help.svg", ":/logo/korvalia_no_r.svg", ":/logo/documentLogo" }) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(readResource(path).isEmpty());
    }
    EXPECT_TRUE(readResource(":/logo/documentLogo").contains("keloPdfLogo"));
    const QByteArray css = readResource(":/css/joiningview.css");
    // The declarations are searched for as written, quotes and spaces included, so reformatting
    // the style sheet fails here.
    EXPECT_TRUE(css.contains("font-family: \"roboto\"") && css.contains("url(\"robotoRegular.ttf\")"));
    EXPECT_TRUE(css.contains("font-family: \"glyphicons\"") && css.contains("url(\"glyphicons2.otf\")"));
}

// Reads and parses the table once for the whole suite, since it has over 11,000 rows. The tests
// share the result and must not change it. The raw text is kept beside the rows for the test of
// the layout.
class BendDeductionTable : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        text = new QByteArray(readResource(":/tables/bend_deductions.json"));
        // Text that does not parse gives an empty array, which the row count in the first test
        // reports.
        rows = new QJsonArray(QJsonDocument::fromJson(*text).array());
    }
    static void TearDownTestSuite()
    {
        delete rows;
        delete text;
    }

    static QByteArray* text;
    static QJsonArray* rows;
};

QByteArray* BendDeductionTable::text = nullptr;
QJsonArray* BendDeductionTable::rows = nullptr;

using GroupKey = std::tuple<QString, QString, QString, double>;

// The angle is left out: rows that differ only in angle, radius or deduction belong to one group.
// Thickness can be compared exactly, because equal decimals parse to equal doubles.
GroupKey groupOf(const QJsonObject& row)
{
    return { row["sheetBendingMaterialId"].toString(), row["upperDieGroupId"].toString(),
        row["lowerDieGroupId"].toString(), row["thickness"].toDouble() };
}

TEST_F(BendDeductionTable, HasTheRowsAndGroupsOfTheTable)
{
    ASSERT_EQ(rows->size(), 11029);
    int at90 = 0;
    int groups = 0;
    int endingAt180 = 0;
    std::set<GroupKey> seen;
    std::set<QString> materials;
    std::set<QString> uppers;
    std::set<QString> lowers;
    std::set<double> thicknesses;
    for (int i = 0; i < rows->size(); ++i) {
        const QJsonObject row = rows->at(i).toObject();
        ASSERT_EQ(row.size(), 7);
        const double angle = row["bendAngle"].toDouble();
        at90 += angle == 90.0;
        const GroupKey key = groupOf(row);
        // The index tests come first so that neither neighbour is read outside the array. Row 0
        // thus begins a group and the last row ends one.
        const bool first = i == 0 || groupOf(rows->at(i - 1).toObject()) != key;
        const bool last = i + 1 == rows->size() || groupOf(rows->at(i + 1).toObject()) != key;
        if (first) {
            ++groups;
            // The rows of a group lie together.
            EXPECT_TRUE(seen.insert(key).second);
        } else {
            // Strictly less, so an angle cannot occur twice in a group.
            EXPECT_LT(rows->at(i - 1).toObject()["bendAngle"].toDouble(), angle) << i;
        }
        endingAt180 += last && angle == 180.0;
        materials.insert(std::get<0>(key));
        uppers.insert(std::get<1>(key));
        lowers.insert(std::get<2>(key));
        thicknesses.insert(std::get<3>(key));
        // A missing or non-numeric angle reads as 0 and fails this lower bound; the same holds for
        // the radius below.
        EXPECT_GE(angle, 0.1);
        EXPECT_LE(angle, 180.0);
        EXPECT_GE(row["innerRadius"].toDouble(), 0.05);
        EXPECT_LE(row["innerRadius"].toDouble(), 3172.5);
        EXPECT_GE(row["sharpDeduction"].toDouble(), -35.065);
        EXPECT_LE(row["sharpDeduction"].toDouble(), 1.318);
    }
    EXPECT_EQ(groups, 531);
    // With no angle repeated in a group, 531 rows at 90 degrees in 531 groups mean that each group
    // has exactly one.
    EXPECT_EQ(at90, 531);
    // The other 243 groups stop at a smaller angle, as the table's last row does at 90.
    EXPECT_EQ(endingAt180, 288);
    EXPECT_EQ(materials, (std::set<QString> { "1.0038", "1.4301", "AlMg3", "QStE380TM" }));
    EXPECT_EQ(uppers.size(), 11u);
    EXPECT_EQ(lowers.size(), 20u);
    EXPECT_EQ(thicknesses.size(), 18u);
}

TEST_F(BendDeductionTable, HoldsKnownDeductionsAndBeginsAndEndsWithKnownRows)
{
    struct Case {
        const char* material;
        const char* upper;
        const char* lower;
        double thickness;
        double angle;
        double radius;
        double deduction;
    };
    // One choice of material, dies and thickness at three angles. The radius falls from 18.7 to
    // 1.0, but the deduction is largest in size at 90 degrees, so a mix-up of rows shows.
    const std::vector<Case> cases {
        { "1.4301", "Trumpf_OWR1.0", "Trumpf_EVG10W30", 2.0, 10.08, 18.7, -0.2 },
        { "1.4301", "Trumpf_OWR1.0", "Trumpf_EVG10W30", 2.0, 90.0, 1.9, -3.685 },
        { "1.4301", "Trumpf_OWR1.0", "Trumpf_EVG10W30", 2.0, 180.0, 1.0, -0.674 },
    };
    auto matches = [](const QJsonObject& row, const Case& c) {
        return row["sheetBendingMaterialId"] == c.material && row["upperDieGroupId"] == c.upper
            && row["lowerDieGroupId"] == c.lower && row["thickness"].toDouble() == c.thickness
            && row["bendAngle"].toDouble() == c.angle && row["innerRadius"].toDouble() == c.radius
            && row["sharpDeduction"].toDouble() == c.deduction;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_TRUE(
            std::any_of(rows->begin(), rows->end(), [&](const QJsonValue& v) { return matches(v.toObject(), c); }));
    }
    // The end rows are checked by position, whereas the cases above may lie anywhere in the table.
    EXPECT_TRUE(
        matches(rows->first().toObject(), { "1.0038", "Trumpf_OWR0.5", "Trumpf_EVG04W30", 0.5, 10.59, 6.3, -0.053 }));
    EXPECT_TRUE(
        matches(rows->last().toObject(), { "QStE380TM", "Trumpf_OWR4.0", "Trumpf_EVG90W80", 15.0, 90.0, 12.1, -25.6 }));
}

TEST_F(BendDeductionTable, WritesOneObjectPerLineWithItsMembersInOrder)
{
    // The raw text is needed here: parsing drops the spacing, and QJsonObject does not keep the
    // order of the members.
    const QList<QByteArray> lines = text->split('\n');
    ASSERT_GT(lines.size(), 2);
    EXPECT_EQ(lines[0], "[");
    // Each number takes a space and then eight columns with three decimals, so 0.5 is written as
    // three spaces and 0.500. The comma that separates the rows ends the line.
    EXPECT_EQ(lines[1],
        "\t{\"sheetBendingMaterialId\": \"1.0038\", \"upperDieGroupId\": \"Trumpf_OWR0.5\", "
        "\"lowerDieGroupId\": \"Trumpf_EVG04W30\", \"thickness\":    0.500, \"bendAngle\":   10.590, "
        "\"innerRadius\":    6.300, \"sharpDeduction\":   -0.053},");
}

} // namespace
