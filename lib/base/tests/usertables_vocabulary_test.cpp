/*
 * Checks the display texts of the tables: their names, their column headers and the names of the
 * error kinds. The texts go through Qt's translation lookup, so they are tested with no
 * translator, with one that echoes each request, and with the English catalogue. Installed
 * translators belong to the application object that all tests of the suite share, so a test that
 * installs one has to remove it again.
 */
#include <kelo/base/data/usertables/tabletypelist.h>
#include <kelo/base/data/usertables/tablevocabulary.h>
#include <kelo/js/resourcetrees.h>

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace kelo;
using rowapi::Type;

// Answers every lookup with its context and key, to show which were asked.
class EchoTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        return QString("%1/%2").arg(context, source);
    }
    // A QTranslator that has loaded no catalogue reports itself as empty; this one has no file but
    // does have answers.
    bool isEmpty() const override { return false; }
};

class TableVocabulary : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QCoreApplication keeps referring to argc and argv, so both must outlive this function;
        // hence static.
        static int argc = 1;
        static char name[] = "vocabulary";
        static char* argv[] = { name, nullptr };
        application = std::make_unique<QCoreApplication>(argc, argv);
        initResourceTrees();
    }
    // Ends the application here instead of leaving it to the destruction of static objects after
    // main.
    static void TearDownTestSuite() { application.reset(); }

    static inline std::unique_ptr<QCoreApplication> application;
};

template <Type N> void expectHeaderPerMember()
{
    // The header count is checked in both forms, with the type fixed at compile time and chosen at
    // run time, since either could fall out of step with the row's members.
    EXPECT_EQ(rowapi::columnHeaders<N>().size(), rowapi::memberCount<N>);
    EXPECT_EQ(rowapi::columnHeaders(N).size(), rowapi::memberCount<N>) << rowapi::typeName(N);
}

TEST_F(TableVocabulary, OneHeaderPerMember)
{
#define KELO_CHECK(TYPE) expectHeaderPerMember<Type::TYPE>();
    KELO_ROWAPI_TABLE_TYPES(KELO_CHECK)
#undef KELO_CHECK
    EXPECT_TRUE(rowapi::columnHeaders(static_cast<Type>(57)).empty());
    EXPECT_TRUE(rowapi::tableDisplayName(static_cast<Type>(-1)).isEmpty());
}

TEST_F(TableVocabulary, EnglishWithoutACatalogue)
{
    EXPECT_EQ(rowapi::tableDisplayName(Type::sheet), "Sheets");
    EXPECT_EQ(rowapi::tableDisplayName<Type::sheetMaterial>(), "Sheets - Material");
    EXPECT_EQ(rowapi::columnHeaders(Type::sheetMaterialDensity),
        (std::vector<QString> { "Sheet - Material", "Density [kg / m³]" }));
    EXPECT_EQ(rowapi::columnHeaders<Type::bendTimeParameters>()[9], "Unit time delta per bend");
    EXPECT_EQ(rowapi::columnHeaders(Type::transportationCosts)[3], "Fixed costs [Currency]");
    EXPECT_EQ(tableErrorDisplayNames(),
        (std::array<QString, 4> {
            "Referring entry missing", "Referred entry missing", "Value invalid", "Unique member collision" }));
    EXPECT_TRUE(rowapi::tableDisplayName(Type::setting).isEmpty());
    // A setting table has no texts, but still gets one empty header for each of its two members,
    // so callers can index headers by column.
    EXPECT_EQ(rowapi::columnHeaders(Type::setting), std::vector<QString>(2));
}

TEST_F(TableVocabulary, LooksUpEveryCallInItsContext)
{
    {
        EchoTranslator echo;
        QCoreApplication::installTranslator(&echo);
        // Table names and column headers are looked up in different contexts, so a key is found
        // only under its own.
        EXPECT_EQ(rowapi::tableDisplayName(Type::sheet), "kelo::TableNames/sheets");
        EXPECT_EQ(rowapi::columnHeaders(Type::sheet)[0], "kelo::Tables/identifier");
        EXPECT_EQ(tableErrorDisplayNames()[3], "kelo::Tables/unique_member_collision");
        EXPECT_TRUE(rowapi::tableDisplayName(Type::setting).isEmpty()); // never looked up
        QCoreApplication::removeTranslator(&echo);
    }
    EXPECT_EQ(rowapi::tableDisplayName(Type::sheet), "Sheets"); // nothing kept from before
}

TEST_F(TableVocabulary, EnglishCatalogueHoldsTheTexts)
{
    QTranslator english;
    ASSERT_TRUE(english.load(":/translations/kelo_en.qm"));
    struct Case {
        const char* context;
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        { "kelo::TableNames", "sheets_material", "Sheets - Material" },
        { "kelo::Tables", "unit_time_per_bend_factor", "Unit time delta per bend" },
        { "kelo::Tables", "pricePerSheet", "Price per sheet [Currency]" },
        { "kelo::Tables", "value_invalid", "Value invalid" },
        { "kelo::Tables", "min_contour_area_in_mm_pow_2", "Area [mm²]" },
    };
    for (const Case& c : cases) {
        // Asks the catalogue directly, before it is installed, so a missing entry can't be hidden
        // by the fallback text.
        EXPECT_EQ(english.translate(c.context, c.key), QString::fromUtf8(c.text)) << c.key;
    }
    // Installed, the catalogue gives what the fallback gives.
    std::vector<std::vector<QString>> fallback;
    // The fallback texts must be gathered before the catalogue is installed, or the comparison
    // below would set the catalogue against itself. The table name is appended to the headers so
    // that one comparison per type covers both.
    for (int type = 0; type < 57; ++type) {
        fallback.push_back(rowapi::columnHeaders(static_cast<Type>(type)));
        fallback.back().push_back(rowapi::tableDisplayName(static_cast<Type>(type)));
    }
    QCoreApplication::installTranslator(&english);
    for (int type = 0; type < 57; ++type) {
        auto texts = rowapi::columnHeaders(static_cast<Type>(type));
        texts.push_back(rowapi::tableDisplayName(static_cast<Type>(type)));
        EXPECT_EQ(texts, fallback[static_cast<std::size_t>(type)]) << type;
    }
    QCoreApplication::removeTranslator(&english);
}

} // namespace
