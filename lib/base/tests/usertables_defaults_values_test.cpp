// The values of the default tables: the rows at the edges of each table, every
// computed double that must come out exactly, and the rules that generate
// sheets, prices, profiles and tubes.
#include "api/tubeprofilegeometry.h"
#include "data/usertables/defaults/defaulttubetables.h"
#include "usertables_defaults_helpers.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

namespace {

using kelo::rowapi::Type;
using kelo::test::defaultRows;

// Sheets are laid out in blocks, one per material, with the thickness rising from 0.8 within each.
// The cases pin the block edges: 1.0038 fills rows 0 to 13 and ends at 25.0, 1.4301 fills rows 14
// to 24 and ends at 12.0, and AlMg3 starts at row 25. A thickness added to one material shifts the
// rows of the blocks after it.
TEST(DefaultTables, SheetsFollowTheMaterialAndThicknessRule)
{
    const auto sheets = defaultRows<Type::sheet>();
    ASSERT_EQ(sheets.size(), 50u);
    const struct {
        std::size_t row;
        const char* identifier;
        const char* material;
        double thickness;
    } cases[] = {
        { 0, "3000.0x1500.0-1.0038-0.8", "global-1.0038", 0.8 },
        { 13, "3000.0x1500.0-1.0038-25.0", "global-1.0038", 25.0 },
        { 14, "3000.0x1500.0-1.4301-0.8", "global-1.4301", 0.8 },
        { 24, "3000.0x1500.0-1.4301-12.0", "global-1.4301", 12.0 },
        { 25, "3000.0x1500.0-AlMg3-0.8", "global-AlMg3", 0.8 },
        { 49, "3000.0x1500.0-QStE380TM-25.0", "global-QStE380TM", 25.0 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sheets[c.row].identifier, c.identifier) << c.row;
        EXPECT_EQ(sheets[c.row].sheetMaterialId, c.material) << c.row;
        EXPECT_EQ(sheets[c.row].thickness, c.thickness) << c.row;
    }
    // The set shows that the identifiers are unique, which matters because the prices refer to a
    // sheet by this text.
    std::set<QString> identifiers;
    for (const auto& sheet : sheets) {
        identifiers.insert(sheet.identifier);
        EXPECT_EQ(sheet.name, sheet.identifier);
        EXPECT_TRUE(sheet.description.isEmpty());
        EXPECT_EQ(sheet.dimX, 3000.0);
        EXPECT_EQ(sheet.dimY, 1500.0);
        // The thickness is written with one decimal, so 25 becomes 25.0. The hyphen belongs to the
        // compared ending: without it a thickness of 5.0 would also match an identifier that ends
        // in 25.0.
        EXPECT_TRUE(sheet.identifier.endsWith("-" + QString::number(sheet.thickness, 'f', 1)))
            << sheet.identifier.toStdString();
    }
    EXPECT_EQ(identifiers.size(), 50u);

    const auto prices = defaultRows<Type::sheetPrice>();
    ASSERT_EQ(prices.size(), 50u);
    // Prices stand in the same order as the sheets, so the pinned prices below can be read by
    // sheet row: price 13 belongs to the 25.0 sheet of 1.0038 and price 14 to the 0.8 sheet of
    // 1.4301.
    for (std::size_t i = 0; i < prices.size(); ++i) {
        EXPECT_EQ(prices[i].sheetId, sheets[i].identifier) << i;
    }
    EXPECT_EQ(prices[0].pricePerSheet, 19.78);
    EXPECT_EQ(prices[13].pricePerSheet, 631.43);
    EXPECT_EQ(prices[14].pricePerSheet, 76.79);
    EXPECT_EQ(prices[27].pricePerSheet, 87.43); // AlMg3 1.5
    EXPECT_EQ(prices[40].pricePerSheet, 87.43); // QStE380TM 3.0
    EXPECT_EQ(prices[49].pricePerSheet, 737.41);
}

TEST(DefaultTables, DieGroupsKeepTheirExportIdentifiers)
{
    const auto upper = defaultRows<Type::upperDieGroup>();
    const auto lower = defaultRows<Type::lowerDieGroup>();
    ASSERT_EQ(upper.size(), 11u);
    ASSERT_EQ(lower.size(), 20u);
    EXPECT_EQ(upper[1].identifier, "Trumpf_OWR1.0");
    EXPECT_EQ(upper[1].exportIdentifier, "OW210/S R1/28 H240");
    EXPECT_EQ(upper[8].exportIdentifier, "");
    // QString treats a null string and an empty one as equal, so the comparison above cannot tell
    // them apart. This line requires the missing export identifier to be empty but not null.
    EXPECT_FALSE(upper[8].exportIdentifier.isNull());
    EXPECT_EQ(upper[10].radius, 20.0);
    EXPECT_EQ(lower[0].identifier, "Trumpf_EVG04W30");
    EXPECT_EQ(lower[12].identifier, "Trumpf_EVG60W80");
    EXPECT_EQ(lower[16].exportIdentifier, "EV W100/80 R8");
    int emptyExports = 0;
    for (std::size_t i = 0; i < lower.size(); ++i) {
        EXPECT_EQ(lower[i].name, lower[i].identifier);
        emptyExports += lower[i].exportIdentifier.isEmpty() ? 1 : 0;
        // The first row has no predecessor, and i - 1 would wrap around for the unsigned index.
        // The strict comparison also rules out two groups with the same opening width.
        if (i > 0) {
            EXPECT_LT(lower[i - 1].openingWidth, lower[i].openingWidth);
        }
    }
    EXPECT_EQ(emptyExports, 3);
    for (std::size_t i = 1; i < upper.size(); ++i) {
        EXPECT_LT(upper[i - 1].radius, upper[i].radius);
    }
}

// Names are looked up through the translation system when the rows are built, and without a
// translator the key itself comes back. This test therefore needs a process in which no catalogue
// is installed at that moment.
TEST(DefaultTables, NamesAreTranslationKeysWithoutACatalogue)
{
    const auto packagings = defaultRows<Type::packaging>();
    ASSERT_EQ(packagings.size(), 9u);
    EXPECT_EQ(packagings[0].name, "box 1");
    EXPECT_EQ(packagings[3].name, "box 4");
    EXPECT_EQ(packagings[4].identifier, "quarter-europalett");
    // The identifier is written with a hyphen and the translation key with an underscore, so the
    // one cannot stand in for the other.
    EXPECT_EQ(packagings[4].name, "quarter_europalett");
    EXPECT_EQ(packagings[7].name, "europalett 2");
    EXPECT_EQ(packagings[8].dimZ, 62.5);
    EXPECT_EQ(packagings[2].price, 3.125);
    for (std::size_t i = 0; i < packagings.size(); ++i) {
        EXPECT_EQ(packagings[i].tea, 0.0);
        // The first four rows are the boxes and the rest are pallets and the small format. The
        // same border at index 4 separates the two cost rules for transport below.
        EXPECT_EQ(packagings[i].tep, i < 4 ? 0.1 : 0.2);
    }

    const auto surcharges = defaultRows<Type::surcharge>();
    ASSERT_EQ(surcharges.size(), 3u);
    EXPECT_EQ(surcharges[0].name, "production_overhead_factor");
    EXPECT_EQ(surcharges[0].type, "productionOverheadFactor");
    EXPECT_EQ(surcharges[2].value, 0.36);

    const auto transport = defaultRows<Type::transportationCosts>();
    ASSERT_EQ(transport.size(), 9u);
    // Each packaging has one transport row at the same index, with its identifier derived from it:
    // quarter-europalett gives transport-quarter-europalett. A packaging added without its
    // transport row breaks this pairing.
    for (std::size_t i = 0; i < transport.size(); ++i) {
        EXPECT_EQ(transport[i].packagingId, packagings[i].identifier);
        EXPECT_EQ(transport[i].identifier, "transport-" + packagings[i].identifier);
        EXPECT_EQ(transport[i].name, packagings[i].name);
        EXPECT_EQ(transport[i].minDistance, 0.0);
        EXPECT_EQ(transport[i].maxDistance, 10000.0);
        EXPECT_EQ(transport[i].kmFactor, 0.0);
        // For the boxes the fixed costs equal the minimum costs and weight adds nothing per
        // kilometre. The other rows share one set of costs with a factor per kilometre and
        // kilogram.
        if (i < 4) {
            EXPECT_EQ(transport[i].fixedCosts, transport[i].minCosts);
            EXPECT_EQ(transport[i].kmKgFactor, 0.0);
        } else {
            EXPECT_EQ(transport[i].fixedCosts, 14.0);
            EXPECT_EQ(transport[i].minCosts, 35.0);
            EXPECT_EQ(transport[i].kmKgFactor, 0.0006);
        }
    }
}

// Under the English catalogue, as the program installs it for en_US, no
// default name is left as its translation key.
TEST(DefaultTables, NamesComeFromTheInstalledEnglishCatalogue)
{
    // Translators are installed into an application only.
    std::unique_ptr<QCoreApplication> application;
    // Only one application object may exist in a process, so one is made only if the test runner
    // has not done so. QCoreApplication keeps referring to argc and argv for its whole life, which
    // is why they are static. The pointer is declared before the translator and so is destroyed
    // after it.
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "defaults";
        static char* argv[] = { name, nullptr };
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QTranslator english;
    ASSERT_TRUE(english.load(":/translations/kelo_en.qm"));
    // Removes the translator on every way out of the test, including the early return of a failed
    // ASSERT. Otherwise English names would leak into later tests that expect the keys. It is
    // declared after the translator, so it is destroyed first and removes an object that still
    // exists.
    struct Installed {
        explicit Installed(QTranslator* t)
            : translator(t)
        {
            QCoreApplication::installTranslator(translator);
        }
        ~Installed() { QCoreApplication::removeTranslator(translator); }
        QTranslator* translator;
    } installed(&english);

    // The rows have to be fetched after the translator is installed, because their names are fixed
    // when the table is built.
    const auto packagings = defaultRows<Type::packaging>();
    const auto transport = defaultRows<Type::transportationCosts>();
    const char* const packagingNames[] = { "Box 1", "Box 2", "Box 3", "Box 4", "Quarter europalett", "Half europalett",
        "Europalett 1", "Europalett 2", "Small-format" };
    // Both sizes are asserted first, since the loop indexes the two tables by the length of the
    // name list.
    ASSERT_EQ(packagings.size(), std::size(packagingNames));
    ASSERT_EQ(transport.size(), std::size(packagingNames));
    for (std::size_t i = 0; i < std::size(packagingNames); ++i) {
        EXPECT_EQ(packagings[i].name, packagingNames[i]);
        EXPECT_EQ(transport[i].name, packagingNames[i]);
    }

    const auto processes = defaultRows<Type::process>();
    // The gas suffix is kept behind the translated part: the key tube_cutting N2 becomes Tube
    // cutting N2.
    const std::pair<const char*, const char*> processNames[] = {
        { "manufacturingId", "Manufacturing Process" },
        { "semiManufacturedId", "Semimanufactured Product" },
        { "dieBendingId", "Die Bending" },
        { "laserSheetCuttingId", "Laser Cutting" },
        { "tubeCuttingId", "Tube cutting" },
        { "tubeCuttingN2Id", "Tube cutting N2" },
        { "tubeCuttingO2Id", "Tube cutting O2" },
        { "sheetTappingId", "Tapping (sheet)" },
        { "externalPartId", "Purchased Part" },
        { "studWeldingId", "Arc Stud Welding" },
        { "tubeId", "Tube" },
        { "ownProcessId", "Own Process" },
        { "comissioningId", "Commissioning" },
    };
    for (const auto& [identifier, name] : processNames) {
        const auto row = std::find_if(
            processes.begin(), processes.end(), [&](const auto& r) { return r.identifier == identifier; });
        ASSERT_NE(row, processes.end()) << identifier;
        EXPECT_EQ(row->name, name) << identifier;
    }
    // An underscore marks a name that was left as its key. Keys without one, such as tube, slip
    // through this check, which is why tubeId is also compared by its full name above.
    for (const auto& row : processes) {
        EXPECT_FALSE(row.name.contains('_')) << row.identifier.toStdString() << ": " << row.name.toStdString();
    }
}

// The doubles are compared for exact equality on purpose. A formula that is equal on paper but
// multiplies in another order can differ in the last digit and fail here.
TEST(DefaultTables, ComputedDoublesComeOutExactly)
{
    const auto areas = defaultRows<Type::laserSheetCuttingMinArea>();
    ASSERT_EQ(areas.size(), 54u);
    EXPECT_EQ(areas[0].laserSheetCuttingGasId, "O2");
    // The areas fit a circle with 3.14159 as the circle constant: radius 1 gives 3.14159, radius 2
    // gives 12.56636 and radius 7.5 gives 56.25 * 3.14159 = 176.7144375. A more precise constant
    // would change these values.
    EXPECT_EQ(areas[0].area, 0.12566360000000001);
    EXPECT_EQ(areas[1].area, 0.196349375);
    EXPECT_EQ(areas[2].area, 0.44178609374999994);
    EXPECT_EQ(areas[5].area, 3.14159);
    EXPECT_EQ(areas[8].area, 12.56636);
    EXPECT_EQ(areas[9].area, 19.6349375);
    EXPECT_EQ(areas[14].area, 176.7144375);
    // The table opens with O2, and row 15 holds 1.0038 under N2, so these lines pin both the gas
    // and the material at that position.
    EXPECT_EQ(areas[15].sheetCuttingMaterialId, "1.0038");
    EXPECT_EQ(areas[15].laserSheetCuttingGasId, "N2");
    EXPECT_EQ(areas[27].thickness, 25.0);
    EXPECT_EQ(areas[53].sheetCuttingMaterialId, "AlMg3");

    const auto threads = defaultRows<Type::screwThread>();
    const auto tapping = defaultRows<Type::tappingTimeParameters>();
    ASSERT_EQ(threads.size(), 7u);
    ASSERT_EQ(tapping.size(), 7u);
    // The literals carry the rounding of the calculation: 2.0999999999999996 is a different double
    // from 2.1 and must not be tidied up. Each unit time below is a quarter of the depth at the
    // same index, as in 5.25 / 4 = 1.3125, so the two lists change together.
    const double minDepths[] = { 1.5, 2.0999999999999996, 2.4000000000000004, 3, 3.75, 4.5, 5.25 };
    const double unitTimes[] = { 0.375, 0.5249999999999999, 0.6000000000000001, 0.75, 0.9375, 1.125, 1.3125 };
    for (std::size_t i = 0; i < threads.size(); ++i) {
        EXPECT_EQ(threads[i].minDepth, minDepths[i]) << i;
        EXPECT_EQ(threads[i].symmetricTolerance, 0.01);
        EXPECT_EQ(tapping[i].unitTimePerMm, unitTimes[i]) << i;
        EXPECT_EQ(tapping[i].processId, "sheetTappingId");
        EXPECT_EQ(tapping[i].screwThreadId, threads[i].identifier);
    }
    EXPECT_EQ(threads[6].name, "M12");
    EXPECT_EQ(threads[6].coreHoleDiameter, 10.2);
}

TEST(DefaultTables, CuttingSpeedsAndPierceTimesShareTheirKeys)
{
    const auto speeds = defaultRows<Type::laserSheetCuttingSpeed>();
    const auto pierce = defaultRows<Type::laserSheetCuttingPierceTime>();
    ASSERT_EQ(speeds.size(), 49u);
    ASSERT_EQ(pierce.size(), 49u);
    // Speed and pierce time are paired by index, so material, gas and thickness must agree row by
    // row. The last check allows O2 for 1.0038 only.
    for (std::size_t i = 0; i < speeds.size(); ++i) {
        EXPECT_EQ(speeds[i].sheetCuttingMaterialId, pierce[i].sheetCuttingMaterialId);
        EXPECT_EQ(speeds[i].laserSheetCuttingGasId, pierce[i].laserSheetCuttingGasId);
        EXPECT_EQ(speeds[i].thickness, pierce[i].thickness);
        EXPECT_FALSE(speeds[i].laserSheetCuttingGasId == "O2" && speeds[i].sheetCuttingMaterialId != "1.0038");
    }
    EXPECT_EQ(speeds[0].laserSheetCuttingGasId, "N2");
    EXPECT_EQ(speeds[9].thickness, 10.0);
    EXPECT_EQ(speeds[10].laserSheetCuttingGasId, "O2");
    // These times also keep their computed last digits: 0.33999999999999997 is not the double
    // nearest to 0.34.
    EXPECT_EQ(pierce[10].time, 0.33999999999999997);
    EXPECT_EQ(pierce[5].time, 0.44999999999999996);
    EXPECT_EQ(pierce[7].time, 0.8999999999999999);
    EXPECT_EQ(speeds[24].sheetCuttingMaterialId, "1.4301");
    EXPECT_EQ(speeds[24].thickness, 0.8);
    EXPECT_EQ(speeds[25].speed, 11.5);
    EXPECT_EQ(speeds[48].speed, 0.5);
    EXPECT_EQ(pierce[48].time, 3.3);

    // The tube tables hold the same values with the O2 block first.
    const auto tubeSpeeds = defaultRows<Type::tubeCuttingSpeed>();
    const auto tubePierce = defaultRows<Type::tubeCuttingPierceTime>();
    ASSERT_EQ(tubeSpeeds.size(), 49u);
    ASSERT_EQ(tubePierce.size(), 49u);
    // Start rows of the four blocks in each layout. The sheet table has N2 in rows 0 to 9 and O2
    // in rows 10 to 23, while the tube table puts the 14 O2 rows first and N2 from row 14. The
    // blocks for 1.4301 and AlMg3 start at 24 and 38 in both.
    const std::size_t sheetRowOf[] = { 10, 0, 24, 38 }; // first rows of O2, N2, 1.4301, AlMg3 in the sheet table
    const std::size_t tubeRowOf[] = { 0, 14, 24, 38 };
    const char* processes[] = { "default-1.0038-O2", "default-1.0038-N2", "default-1.4301-N2", "default-AlMg3-N2" };
    // The lengths add up to 14 + 10 + 14 + 11 = 49, so each tube row is compared once and the
    // highest index is 38 + 10 = 48. For b = 1 and j = 9, tube row 23 is held against sheet row 9,
    // which has thickness 10.0.
    const std::size_t lengths[] = { 14, 10, 14, 11 };
    for (int b = 0; b < 4; ++b) {
        for (std::size_t j = 0; j < lengths[b]; ++j) {
            const auto& tube = tubeSpeeds[tubeRowOf[b] + j];
            const auto& sheet = speeds[sheetRowOf[b] + j];
            EXPECT_EQ(tube.tubeCuttingProcessId, processes[b]);
            EXPECT_EQ(tube.thickness, sheet.thickness);
            EXPECT_EQ(tube.speed, sheet.speed);
            EXPECT_EQ(tubePierce[tubeRowOf[b] + j].time, pierce[sheetRowOf[b] + j].time);
        }
    }
}

TEST(DefaultTables, TubeProfilesAndTubesFollowTheirRules)
{
    const auto profiles = defaultRows<Type::tubeProfile>();
    ASSERT_EQ(profiles.size(), 150u);
    EXPECT_EQ(profiles[0].identifier, "rect-20x20x2");
    EXPECT_EQ(profiles[0].name, "Rect-20x20x2");
    // The whole JSON text is compared, so the order of the keys, the missing spaces and the number
    // format all count: 20 is written without a decimal point.
    EXPECT_EQ(profiles[0].geometryJson.toStdString(),
        R"({"content":{"dimY":20,"dimZ":20,"serialization_version":0,"thickness":2},"type":"rectangular"})");
    EXPECT_EQ(profiles[49].identifier, "rect-100x100x5");
    EXPECT_EQ(profiles[50].identifier, "circ-20x2");
    EXPECT_EQ(profiles[50].name, "Circ-20x2");
    // The identifier gives the diameter but the geometry stores the outer radius, so circ-20x2 has
    // an outerRadius of 10.
    EXPECT_EQ(profiles[50].geometryJson.toStdString(),
        R"({"content":{"outerRadius":10,"serialization_version":0,"thickness":2},"type":"circular"})");
    EXPECT_EQ(profiles[54].identifier, "circ-25.4x3");
    EXPECT_EQ(profiles[149].identifier, "circ-250x10");
    // Matching text is not enough: each geometry must also be accepted by the parser of the api.
    for (const auto& profile : profiles) {
        EXPECT_TRUE(kelo::api::tubeProfileGeometryFromJson(profile.geometryJson).has_value());
    }

    // Tubes are the product of 3 materials and 150 profiles, 450 in all. The pinned rows show a
    // different specification for each material, and the last part of the identifier is the length
    // that dimX holds.
    const auto tubes = defaultRows<Type::tube>();
    ASSERT_EQ(tubes.size(), 450u);
    EXPECT_EQ(tubes[0].identifier, "1.0038-din-en-10210-1-rect-20x20x2-6000");
    EXPECT_EQ(tubes[150].identifier, "1.4301-din-en-10210-3-rect-20x20x2-6000");
    EXPECT_EQ(tubes[150].tubeSpecificationId, "din-en-10210-3");
    EXPECT_EQ(tubes[449].identifier, "AlMg3-din-en-755-2-circ-250x10-6000");
    for (std::size_t i = 0; i < tubes.size(); ++i) {
        EXPECT_EQ(tubes[i].name, tubes[i].identifier);
        EXPECT_EQ(tubes[i].dimX, 6000.0);
        // The profiles repeat in the same order for each material, so the remainder gives the
        // profile: tube 449 has profile 449 % 150 = 149, which is circ-250x10.
        EXPECT_EQ(tubes[i].tubeProfileId, profiles[i % 150].identifier);
    }
}

TEST(DefaultTables, TubePricesAreRoundedToHalves)
{
    const auto prices = defaultRows<Type::tubePrice>();
    const auto tubes = defaultRows<Type::tube>();
    ASSERT_EQ(prices.size(), 450u);
    const std::pair<const char*, double> pinned[] = {
        { "1.0038-din-en-10210-1-rect-20x20x2-6000", 18.5 },
        { "1.0038-din-en-10210-1-circ-20x2-6000", 14.5 },
        { "1.0038-din-en-10210-1-circ-22x2-6000", 16.0 },
        { "1.4301-din-en-10210-3-rect-20x20x2-6000", 41.5 },
        { "AlMg3-din-en-755-2-rect-20x20x2-6000", 39.0 },
        { "AlMg3-din-en-755-2-circ-250x10-6000", 2045.5 },
    };
    for (const auto& [tubeId, price] : pinned) {
        // The pinned prices are looked up by tube identifier and not by row, so they say nothing
        // about the order. The order is checked in the loop below against the tube table.
        const auto row = std::find_if(prices.begin(), prices.end(), [&](const auto& p) { return p.tubeId == tubeId; });
        ASSERT_NE(row, prices.end()) << tubeId;
        EXPECT_EQ(row->pricePerTube, price) << tubeId;
    }
    double lowest = prices[0].pricePerTube;
    double highest = prices[0].pricePerTube;
    for (std::size_t i = 0; i < prices.size(); ++i) {
        EXPECT_EQ(prices[i].tubeId, tubes[i].identifier);
        // Multiples of 0.5 are exact in a double, so the remainder can be compared with zero
        // without a tolerance.
        EXPECT_EQ(std::fmod(prices[i].pricePerTube, 0.5), 0.0) << i;
        lowest = std::min(lowest, prices[i].pricePerTube);
        highest = std::max(highest, prices[i].pricePerTube);
    }
    // The lowest price is that of the pinned 1.0038 tube circ-20x2. The highest lies above the
    // 2045.5 of the last AlMg3 profile, so it belongs to a row that is not pinned by name.
    EXPECT_EQ(lowest, 14.5);
    EXPECT_EQ(highest, 2180.0);

    // Ties go away from zero in both directions: 18.25 doubled is 36.5, which rounds to 37 and
    // gives 18.5, and -18.25 gives -18.5. Rounding ties to even would give 18.0 instead. Just
    // below the tie, 18.24 doubled is 36.48 and gives 18.0.
    const std::pair<double, double> rounding[] = {
        { 18.25, 18.5 },
        { 18.24, 18.0 },
        { 18.75, 19.0 },
        { 18.31248, 18.5 },
        { 0.0, 0.0 },
        { -18.25, -18.5 },
        { -18.24, -18.0 },
    };
    for (const auto& [raw, rounded] : rounding) {
        EXPECT_EQ(kelo::detail::roundToHalf(raw), rounded) << raw;
    }
}

} // namespace

namespace {

TEST(DefaultTables, SmallTablesAtTheirEdges)
{
    const auto bendTimes = defaultRows<Type::bendTime>();
    ASSERT_EQ(bendTimes.size(), 9u);
    EXPECT_EQ(bendTimes[0].mass, 1.5);
    EXPECT_EQ(bendTimes[0].setupTimePerBend, 0.8);
    EXPECT_EQ(bendTimes[8].mass, 60.0);
    EXPECT_EQ(bendTimes[8].setupTime, 8.0);
    EXPECT_EQ(bendTimes[8].unitTimePerBend, 12.0);
    // The mass classes carry no unit time of their own. The unit time is stated per bend, as the
    // 12.0 in the last row shows.
    for (const auto& row : bendTimes) {
        EXPECT_EQ(row.unitTime, 0.0);
    }

    // QStE380TM is cut and deburred as 1.0038 but bent as itself.
    EXPECT_EQ(defaultRows<Type::sheetCuttingMaterialMapping>()[2].sheetCuttingMaterialId, "1.0038");
    // These single rows are read without a size check of their own, so they rely on the tables
    // having the sizes that the dispatch test pins.
    EXPECT_EQ(
        defaultRows<Type::automaticMechanicalDeburringMaterial>()[2].automaticMechanicalDeburringMaterialId, "1.0038");
    EXPECT_EQ(defaultRows<Type::sheetBendingMaterialMapping>()[2].sheetBendingMaterialId, "QStE380TM");
    // AlMg3 is the last row here, while among the sheets its block comes before the final
    // QStE380TM rows. A row number from one table therefore does not carry over to another.
    EXPECT_EQ(defaultRows<Type::sheetMaterial>()[3].identifier, "global-AlMg3");
    EXPECT_EQ(defaultRows<Type::sheetMaterialDensity>()[3].density, 2660.0);

    const auto maxThickness = defaultRows<Type::laserSheetCuttingMaxThickness>();
    ASSERT_EQ(maxThickness.size(), 1u);
    EXPECT_EQ(maxThickness[0].laserSheetCuttingGasId, "N2");
    EXPECT_EQ(maxThickness[0].maxThickness, 6.0);

    const auto deburring = defaultRows<Type::automaticMechanicalDeburringParameters>();
    ASSERT_EQ(deburring.size(), 3u);
    EXPECT_EQ(deburring[1].speed, 1.8);
    EXPECT_EQ(deburring[2].automaticMechanicalDeburringMaterialId, "AlMg3");

    const auto rates = defaultRows<Type::laserSheetCuttingRate>();
    ASSERT_EQ(rates.size(), 4u);
    // The rates begin with O2, although O2 is the second row of the gas table checked below, so
    // the gas must be matched by identifier and not by position.
    EXPECT_EQ(rates[0].laserSheetCuttingGasId, "O2");
    EXPECT_EQ(rates[0].rate, 95.0);
    EXPECT_EQ(rates[2].rate, 118.0);

    EXPECT_EQ(defaultRows<Type::laserSheetCuttingGas>()[1].name, "O2");
    EXPECT_EQ(defaultRows<Type::sheetBendingMaterial>()[2].name, "QStE380TM");
    EXPECT_EQ(defaultRows<Type::tubeSpecification>()[2].name, "DIN EN 755-2");
    EXPECT_EQ(defaultRows<Type::tubeCuttingProcess>()[0].name, "1.0038 O2");
    // The first mapping row leads to the O2 process, in line with the tube speed table, which also
    // opens with the O2 block.
    EXPECT_EQ(defaultRows<Type::tubeCuttingProcessMapping>()[0].processId, "tubeCuttingO2Id");
}

} // namespace
