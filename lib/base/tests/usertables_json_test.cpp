// Table JSON documents: the text that tables.toJson writes, and how
// tables.parseJson reads documents of every class version, with the quirks
// that the import scripts rely on.
#include "usertables_fixtures.h"

#include <kelo/base/data/usertables/defaults/defaulttable.h>
#include <kelo/base/data/usertables/rowserialization.h>
#include <kelo/base/data/usertables/tablejson.h>
#include <nkqtbase/archiveconfigurations.h>
#include <nkqtbase/qvariantoutputarchive.h>

#include <QJsonDocument>
#include <QVariant>

#include <cereal/types/vector.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <variant>

namespace {

using namespace kelo::rowapi;
using namespace kelo::rowapi::test;
using kelo::tableFromJson;
using kelo::tableToJson;

// Pins the written text to the character: four blanks for each level, members sorted by name and
// not in row order, the class version in the first row only, and a line break after the closing
// bracket.
TEST(UserTableJson, SurchargeDocument)
{
    // The rows list name, type, value and description in that order, while the document starts
    // each row with the description. No double is exactly 0.1, so the expected 0.1 also shows that
    // the writer gives the short text that reads back to the same double, not a long run of
    // digits.
    const auto text
        = tableToJson(tableOf<Type::surcharge>({ { "production_overhead_factor", "productionOverheadFactor", 0.1, "" },
            { "material_costs_factor", "materialCostsFactor", 0.25, "" } }));
    EXPECT_EQ(text.toStdString(), R"([
    {
        "description": "",
        "name": "production_overhead_factor",
        "serialization_version": 0,
        "type": "productionOverheadFactor",
        "value": 0.1
    },
    {
        "description": "",
        "name": "material_costs_factor",
        "type": "materialCostsFactor",
        "value": 0.25
    }
]
)");
    // A table without rows takes two lines, as in Qt's indented form, and not the shorter []. With
    // no row there is no place for a class version either, so this text says nothing about the
    // type of its table.
    EXPECT_EQ(tableToJson(tableOf<Type::tubeStock>({})).toStdString(), "[\n]\n");
}

// The document as Qt's JSON document writes the value tree of the rows: the
// text that tables.toJson has always given.
QString documentOfValueTree(const AnyTable& table)
{
    // The visitor hands the archive the row vector itself, so neither the variant nor its index
    // enters the tree. The generic lambda is compiled for every row type, which lets one function
    // serve as the reference for all tables.
    return std::visit(
        [](const auto& rows) {
            // The tree must outlive the archive, which fills it through a reference, and is
            // therefore declared outside the inner block.
            QVariant tree;
            {
                // The block ends the archive's life before the tree is read, so whatever the
                // archive still does in its destructor is done by then.
                nkqtbase::PlainTrue<nkqtbase::QVariantOutputArchive> ar(tree);
                ar(rows);
            }
            // Qt returns the document as UTF-8 bytes. They have to be decoded as such, or each
            // text beyond ASCII would differ from the writer's QString.
            return QString::fromUtf8(QJsonDocument::fromVariant(tree).toJson(QJsonDocument::Indented));
        },
        table);
}

// Empty when equal, else the lines around the first difference.
std::string firstDifference(const QString& actual, const QString& expected)
{
    // Comparing line by line keeps a failure readable: the bend deductions below give a document
    // of more than 100000 lines, which a plain comparison of the two texts would print in full.
    const QStringList a = actual.split('\n');
    const QStringList e = expected.split('\n');
    // Runs to the end of the longer text, so that surplus lines on either side are compared too.
    for (int i = 0; i < std::max(a.size(), e.size()); ++i) {
        // A line beyond the end of the shorter text counts as empty, which also keeps the index
        // within the list.
        const QString left = i < a.size() ? a[i] : QString();
        const QString right = i < e.size() ? e[i] : QString();
        if (left != right) {
            return "line " + std::to_string(i) + ": " + left.toStdString() + " instead of " + right.toStdString();
        }
    }
    return {};
}

// Holds the table writer to the output of Qt's own JSON writer, with no expected text spelled out.
// The default tables cover the member names and kinds of all types; the made-up rows after them
// cover the escaping of texts and the formatting of numbers, where two writers are most likely to
// part ways.
TEST(UserTableJson, DocumentIsTheValueTreeDocument)
{
    // The types are numbered from 0 to 56, in step with the alternatives of the variant. A new
    // type needs this bound raised, or its default table is left out of the comparison.
    for (int type = 0; type < 57; ++type) {
        const AnyTable table = kelo::defaultTable(static_cast<Type>(type));
        // The message carries the type's number, since the differing line alone rarely tells which
        // of the tables it came from.
        EXPECT_EQ(firstDifference(tableToJson(table), documentOfValueTree(table)), "") << "default table " << type;
    }

    // Texts that need escaping, characters beyond ASCII, surrogate pairs and
    // surrogates without their partner.
    const QString texts[] = {
        "",
        "plain",
        "quote \" and backslash \\",
        "controls \b\f\n\r\t\x01\x1f\x7f",
        QString::fromUtf8("\xc3\xbc \xe2\x82\xac"),
        QString::fromUtf8("\xf0\x9f\x94\xa7 tool"),
        QString(QChar(0xD83D)) + "x",
        QString("x") + QChar(0xDD27),
        QString(QChar(0xDD27)) + QChar(0xD83D),
    };
    // Whole numbers around the largest a double holds exactly, the thresholds
    // of the exponent form, the extremes, and numbers of every magnitude.
    std::vector<double> numbers = { 0.0, -0.0, 1, -1, 1e5, 1e6, 1234567, 1e15, 1e16, 1.5e16, 1e17, 1e21, 1e22,
        9007199254740992.0, -9007199254740992.0, 9007199254740994.0, 18014398509481984.0, 123456789012345678.0,
        12345678901234567890.0, 0.1, 0.0001, 0.00012, 0.00001, 0.000012, 1e-7, 0.1 + 0.2, 1.0 / 3, -35.065, 1.318,
        5e-324, 2.2250738585072014e-308, std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity() };
    // The fixed seed makes a build use the same numbers on each run, so a failure can be repeated.
    // Each pass of the loop adds three numbers of different character, 12000 in all.
    std::mt19937_64 random(19);
    for (int i = 0; i < 4000; ++i) {
        // Random bits taken as a double spread over all exponents, so very large, very small and
        // now and then NaN values turn up, mostly with 16 or 17 significant digits. The bytes are
        // copied with memcpy because reading an integer through a double pointer is undefined
        // behaviour.
        const std::uint64_t bits = random();
        double value = 0;
        std::memcpy(&value, &bits, sizeof(value));
        numbers.push_back(value);
        // A whole number below 100000 times a power of two from -60 to 59. Such values have few
        // significant bits: 3 with exponent -1 gives 1.5, and 3 with exponent 40 gives the whole
        // number 3298534883328.
        numbers.push_back(std::ldexp(static_cast<double>(random() % 100000), static_cast<int>(random() % 120) - 60));
        // Numbers in steps of a thousandth from -1000 to 999.999, the size of ordinary table
        // values. 1234567 becomes 1234.567 and then about 234.567; the subtraction can leave a
        // rounding error in the last digits, which both writers must show alike.
        numbers.push_back(static_cast<double>(random() % 2000000) / 1000.0 - 1000.0);
    }
    Rows<Type::bendDeduction> rows;
    // One row for each number. The nine texts repeat in turn, so row 9 has the empty text of row 0
    // again, and each text meets many different numbers.
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const QString& text = texts[i % std::size(texts)];
        // Each number is written three times: as thickness in its own row, as bend angle in the
        // row before, and negated as sharp deduction. The modulo gives the last row the first
        // number as its neighbour. Negating also turns 0.0 into -0.0, so the sign of zero is
        // compared in both directions.
        rows.push_back({ text, text, text, numbers[i], numbers[(i + 1) % numbers.size()], 0.5, -numbers[i] });
    }
    const AnyTable bendDeductions = tableOf<Type::bendDeduction>(rows);
    EXPECT_EQ(firstDifference(tableToJson(bendDeductions), documentOfValueTree(bendDeductions)), "");
    // Bend deductions hold no whole-number member, so the 32-bit counts get a table of their own,
    // with zero, a negative number and both ends of the range.
    const AnyTable counts = tableOf<Type::sheetStock>({ { "s", 0 }, { "t", -7 },
        { "u", std::numeric_limits<std::int32_t>::max() }, { "v", std::numeric_limits<std::int32_t>::min() } });
    EXPECT_EQ(firstDifference(tableToJson(counts), documentOfValueTree(counts)), "");
}

// Spells out the values by hand, one kind of member after the other, so that the expected form can
// be read here and does not rest on what Qt's writer does.
TEST(UserTableJson, WrittenMembersAndValues)
{
    // Whole values of a double member are written without a fraction, 3000 and not 3000.0, while
    // 0.8 keeps its digits. The first row carries 3, the current class version of sheets.
    const auto sheet = tableToJson(tableOf<Type::sheet>({ { "s", "n", "m", 3000, 1500, 0.8, "" } })).toStdString();
    EXPECT_EQ(sheet, R"([
    {
        "description": "",
        "dimX": 3000,
        "dimY": 1500,
        "identifier": "s",
        "name": "n",
        "serialization_version": 3,
        "sheetMaterialId": "m",
        "thickness": 0.8
    }
]
)");

    // A process type is written by its name and not by its number, and booleans as the bare words
    // true and false. Searching for fragments leaves the other members of the row open.
    const auto process = tableToJson(
        tableOf<Type::process>({ { "p", "", kelo::ProcessType::laserSheetCutting, "Laser", "", true, false,
            "" } })).toStdString();
    EXPECT_NE(process.find(R"("type": "laserSheetCutting")"), std::string::npos) << process;
    EXPECT_NE(process.find(R"("active": true)"), std::string::npos) << process;
    EXPECT_NE(process.find(R"("childrenActive": false)"), std::string::npos) << process;

    // The geometry is a text that happens to hold JSON. It stays one string with its quotes
    // escaped and does not become a nested object, so the reader gets the very same text back.
    const auto profile
        = tableToJson(tableOf<Type::tubeProfile>({ { "t", "", "", R"({"type":"circular"})" } })).toStdString();
    EXPECT_NE(profile.find(R"("geometryJson": "{\"type\":\"circular\"}")"), std::string::npos) << profile;

    // JSON has no notation for NaN, so the member is kept and its value becomes null.
    const auto nan
        = tableToJson(tableOf<Type::tubePrice>({ { "t", std::numeric_limits<double>::quiet_NaN() } })).toStdString();
    EXPECT_NE(nan.find(R"("pricePerTube": null)"), std::string::npos) << nan;

    const auto stock = tableToJson(tableOf<Type::sheetStock>({ { "s", 3 } })).toStdString();
    // The comma belongs to the searched text: without it, 3.0 or 30 would match as well. One
    // follows because count sorts before the other members.
    EXPECT_NE(stock.find(R"("count": 3,)"), std::string::npos) << stock;
}

// The table a case expects, built where it stands.
template <Type N> std::optional<AnyTable> expected(Rows<N> rows)
{
    // Builds the variant directly inside the optional, so no variant is copied or moved; just the
    // row vector is moved in. The type number doubles as the variant index. An empty list still
    // gives an optional with a value: a table without rows, unlike nullopt.
    return std::optional<AnyTable>(std::in_place, std::in_place_index<static_cast<std::size_t>(N)>, std::move(rows));
}

// One case of the reading test. The requested type is part of the input, because a document does
// not name the type of its rows.
struct Read {
    const char* what;
    Type type;
    const char* json;
    // Without a value, the text must be refused as a whole.
    std::optional<AnyTable> expected;
};

// Runs all reading rules through one list of cases. The first row's version holds for the entire
// document: in "sheets of version 0" the second row says 3, yet is read by the old names and gets
// its name from the identifier. A missing version means the current one, and so does a higher one
// such as 7. The version decides which member names are expected; a missing or ill-typed member
// refuses the whole table, while unknown members are skipped.
TEST(UserTableJson, Reading)
{
    using P = kelo::ProcessType;
    // Most rules do not depend on the row type, so their cases share this small one with a text
    // and a number.
    const auto density = [](const char* id, double value) {
        return expected<Type::sheetMaterialDensity>({ { id, value } });
    };
    const auto none = std::nullopt;
    // Old versions also decide which members count at all. Transportation costs of version 1 keep
    // kmFactor 4, but the distances 5 and 6 in the text are ignored and become 0 and 10000;
    // version 0 sets kmFactor to 0 too. Packagings of version 0 take length 1 as the first
    // dimension and ignore dimX 9, and their weight 9 becomes 0, as it does in version 1. From
    // version 2 on the weight is required, so leaving it out refuses the table.
    const Read cases[] = {
        // Text that is no JSON array is no table, not one without rows.
        { "empty text", Type::surcharge, "", none },
        { "only blanks", Type::surcharge, " \n", none },
        { "no JSON", Type::surcharge, "surcharge", none },
        { "an object", Type::surcharge, R"({"name": "x"})", none },
        { "an open brace", Type::surcharge, "{", none },
        { "a text", Type::surcharge, R"("text")", none },
        { "a number", Type::surcharge, "5", none },
        { "null", Type::surcharge, "null", none },
        { "an array cut short", Type::surcharge,
            R"([{"name": "a", "type": "piece", "value": 1, "description": ""}, {"na)", none },
        { "an array with text after it", Type::surcharge, "[] x", none },
        { "an empty array", Type::surcharge, "[]", expected<Type::surcharge>({}) },
        { "an empty array between blanks", Type::surcharge, " [ ]\n", expected<Type::surcharge>({}) },
        { "a number as row", Type::surcharge, "[1]", none },
        { "null as row", Type::surcharge, "[null]", none },
        { "an empty object as row", Type::surcharge, "[{}]", none },

        { "current names without a version", Type::sheetMaterialDensity,
            R"([{"sheetMaterialId": "st", "density": 7850}])", density("st", 7850) },
        { "old names of version 0", Type::sheetMaterialDensity,
            R"([{"serialization_version": 0, "globalMaterialId": "st", "density": 7850}])", density("st", 7850) },
        { "old names without the version", Type::sheetMaterialDensity,
            R"([{"globalMaterialId": "st", "density": 7850}])", none },
        { "a version on the second row only", Type::sheetMaterialDensity,
            R"([{"sheetMaterialId": "a", "density": 1}, {"serialization_version": 0, "sheetMaterialId": "b", "density": 2}])",
            expected<Type::sheetMaterialDensity>({ { "a", 1 }, { "b", 2 } }) },
        { "a version above the current one", Type::sheetMaterialDensity,
            R"([{"serialization_version": 7, "sheetMaterialId": "st", "density": 1}])", density("st", 1) },
        { "a version that is an object", Type::sheetMaterialDensity,
            R"([{"serialization_version": {}, "sheetMaterialId": "st", "density": 1}])", none },
        // The version is a whole number as the writer writes it, strict as
        // every member is: no text, fraction, boolean or number out of range.
        { "a version that holds no number", Type::sheetMaterialDensity,
            R"([{"serialization_version": "x", "globalMaterialId": "st", "density": 1}])", none },
        { "a version as text", Type::sheetMaterialDensity,
            R"([{"serialization_version": "0", "globalMaterialId": "st", "density": 1}])", none },
        { "a fractional version", Type::sheetMaterialDensity,
            R"([{"serialization_version": 0.5, "globalMaterialId": "st", "density": 1}])", none },
        { "a version as boolean", Type::sheetMaterialDensity,
            R"([{"serialization_version": true, "sheetMaterialId": "st", "density": 1}])", none },
        { "a negative version", Type::sheetMaterialDensity,
            R"([{"serialization_version": -1, "sheetMaterialId": "st", "density": 1}])", none },
        { "a version beyond 32 bits", Type::sheetMaterialDensity,
            R"([{"serialization_version": 4294967296, "sheetMaterialId": "st", "density": 1}])", none },
        { "the largest version", Type::sheetMaterialDensity,
            R"([{"serialization_version": 4294967295, "sheetMaterialId": "st", "density": 1}])", density("st", 1) },
        // A member holds a value of its own JSON kind, or the text is no table.
        { "a number as text", Type::sheetMaterialDensity, R"([{"sheetMaterialId": "st", "density": "7.85"}])", none },
        { "text without a number", Type::sheetMaterialDensity, R"([{"sheetMaterialId": "st", "density": "7,85"}])",
            none },
        { "an empty text as number", Type::sheetMaterialDensity, R"([{"sheetMaterialId": "st", "density": ""}])",
            none },
        { "a number with a unit", Type::sheetMaterialDensity, R"([{"sheetMaterialId": "st", "density": "12 EUR"}])",
            none },
        { "a boolean as number", Type::sheetMaterialDensity, R"([{"sheetMaterialId": "st", "density": true}])", none },
        { "null as whole number", Type::tubeStock, R"([{"tubeId": "t", "count": null}])", none },
        { "an object as number", Type::sheetMaterialDensity, R"([{"sheetMaterialId": "st", "density": {}}])", none },
        { "a number as text member", Type::sheetMaterialDensity, R"([{"sheetMaterialId": 12, "density": 1}])", none },
        { "null as text member", Type::sheetMaterialDensity, R"([{"sheetMaterialId": null, "density": 1}])", none },
        { "a boolean as text member", Type::sheetMaterialDensity, R"([{"sheetMaterialId": false, "density": 1}])",
            none },
        { "a bad value in a later row", Type::sheetMaterialDensity,
            R"([{"sheetMaterialId": "a", "density": 1}, {"sheetMaterialId": "b", "density": "x"}])", none },
        { "a negative number and a fraction", Type::sheetMaterialDensity,
            R"([{"sheetMaterialId": "st", "density": -0.5}])", density("st", -0.5) },
        { "an unknown member", Type::sheetMaterialDensity, R"([{"sheetMaterialId": "st", "density": 1, "x": []}])",
            density("st", 1) },

        { "mapping of version 0 with current names", Type::sheetCuttingMaterialMapping,
            R"([{"serialization_version": 0, "sheetMaterialId": "a", "sheetCuttingMaterialId": "b"}])", none },
        { "mapping of version 0", Type::sheetCuttingMaterialMapping,
            R"([{"serialization_version": 0, "globalMaterialId": "a", "laserSheetCuttingMaterialId": "b"}])",
            expected<Type::sheetCuttingMaterialMapping>({ { "a", "b" } }) },
        { "thickness range of version 1", Type::laserSheetCuttingMaxThickness,
            R"([{"serialization_version": 1, "laserSheetCuttingMaterialId": "m", "laserSheetCuttingGasId": "g",
              "maxThickness": 20, "minThickness": 1}])",
            expected<Type::laserSheetCuttingMaxThickness>({ { "m", "g", 20, 1 } }) },
        { "thickness range of version 0", Type::laserSheetCuttingMaxThickness,
            R"([{"serialization_version": 0, "laserSheetCuttingMaterialId": "m", "laserSheetCuttingGasId": "g",
              "maxThickness": 20, "minThickness": 1}])",
            expected<Type::laserSheetCuttingMaxThickness>({ { "m", "g", 20, 0 } }) },
        { "dimension constraints of version 0", Type::dimensionConstraints,
            R"([{"serialization_version": 0, "processId": "p", "maxX": 1, "maxY": 2, "maxZ": 3}])",
            expected<Type::dimensionConstraints>({ { "p", 0, 0, 0, 1, 2, 3 } }) },
        { "screw thread of version 0", Type::screwThread,
            R"([{"serialization_version": 0, "identifier": "M4", "name": "M4", "coreHoleDiameter": 3.3, "minDepth": 2}])",
            expected<Type::screwThread>({ { "M4", "M4", 3.3, 2, 0.01 } }) },

        { "bend times of version 0, unit time ignored", Type::bendTime,
            R"([{"serialization_version": 0, "mass": 1, "setupTime": 2, "setupTimePerBend": 3, "unitTime": 9,
              "unitTimePerBend": 4}])",
            expected<Type::bendTime>({ { 1, 2, 3, 0, 4 } }) },
        { "bend deductions of version 0", Type::bendDeduction,
            R"([{"serialization_version": 0, "bendMaterialId": "b", "upperDieGroupId": "u", "lowerDieGroupId": "l",
              "thickness": 1, "bendAngle": 90, "innerRadius": 2, "sharpDeduction": -1.5}])",
            expected<Type::bendDeduction>({ { "b", "u", "l", 1, 90, 2, -1.5 } }) },
        { "bend line limits of version 0 with the current name", Type::bendLineConstraint,
            R"([{"serialization_version": 0, "sheetBendingMaterialId": "b", "thickness": 1, "maxNetLength": 2}])",
            none },
        { "die group priority without priority", Type::dieGroupPriority,
            R"([{"upperDieGroupId": "u", "lowerDieGroupId": "l", "sheetBendingMaterialId": "b", "sheetThickness": 1}])",
            none },

        { "sheets of version 0", Type::sheet,
            R"([{"serialization_version": 0, "identifier": "s", "name": "ignored", "globalMaterialId": "m", "length": 3,
              "width": 2, "thickness": 1},
             {"serialization_version": 3, "identifier": "t", "globalMaterialId": "m", "length": 3, "width": 2,
              "thickness": 1}])",
            expected<Type::sheet>({ { "s", "s", "m", 3, 2, 1, "" }, { "t", "t", "m", 3, 2, 1, "" } }) },
        { "sheets of version 1", Type::sheet,
            R"([{"serialization_version": 1, "identifier": "s", "name": "n", "description": "d", "globalMaterialId": "m",
              "length": 3, "width": 2, "thickness": 1}])",
            expected<Type::sheet>({ { "s", "n", "m", 3, 2, 1, "d" } }) },
        { "sheets of version 2", Type::sheet,
            R"([{"serialization_version": 2, "identifier": "s", "name": "n", "description": "d", "globalMaterialId": "m",
              "dimX": 3, "dimY": 2, "thickness": 1}])",
            expected<Type::sheet>({ { "s", "n", "m", 3, 2, 1, "d" } }) },
        { "sheet moduli of version 0", Type::sheetModulus,
            R"([{"serialization_version": 0, "sheetId": "s", "xModulus": 0.5, "yModulus": 0.5, "applyToAll": true}])",
            expected<Type::sheetModulus>({ { "s", 0.5, 0, false } }) },
        { "sheet moduli of version 1", Type::sheetModulus,
            R"([{"serialization_version": 1, "sheetId": "s", "xModulus": 0.5, "yModulus": 0.25, "applyToAll": true}])",
            expected<Type::sheetModulus>({ { "s", 0.5, 0.25, false } }) },
        { "upper die groups of version 0", Type::upperDieGroup,
            R"([{"serialization_version": 0, "identifier": "u", "radius": 1}])",
            expected<Type::upperDieGroup>({ { "u", "u", "", 1 } }) },
        { "lower die groups of version 1", Type::lowerDieGroup,
            R"([{"serialization_version": 1, "identifier": "l", "openingWidth": 8, "name": "n", "exportIdentifier": "x"}])",
            expected<Type::lowerDieGroup>({ { "l", "n", "", 8 } }) },

        { "packagings of version 0", Type::packaging,
            R"([{"serialization_version": 0, "identifier": "b", "name": "Box", "length": 1, "width": 2, "height": 3,
              "dimX": 9, "maxWeight": 4, "price": 5, "tr": 6, "tep": 7, "tea": 8, "packagingWeight": 9}])",
            expected<Type::packaging>({ { "b", "Box", 1, 2, 3, 4, 5, 6, 7, 8, 0 } }) },
        { "packagings of version 1", Type::packaging,
            R"([{"serialization_version": 1, "identifier": "b", "name": "Box", "dimX": 1, "dimY": 2, "dimZ": 3,
              "maxWeight": 4, "price": 5, "tr": 6, "tep": 7, "tea": 8, "packagingWeight": 9}])",
            expected<Type::packaging>({ { "b", "Box", 1, 2, 3, 4, 5, 6, 7, 8, 0 } }) },
        { "packagings of version 2 without weight", Type::packaging,
            R"([{"serialization_version": 2, "identifier": "b", "name": "Box", "dimX": 1, "dimY": 2, "dimZ": 3,
              "maxWeight": 4, "price": 5, "tr": 6, "tep": 7, "tea": 8}])",
            none },
        { "transportation costs of version 0", Type::transportationCosts,
            R"([{"serialization_version": 0, "packagingId": "p", "fixedCosts": 1, "minCosts": 2, "kmKgFactor": 3}])",
            expected<Type::transportationCosts>({ { "", "", "p", 1, 2, 3, 0, 0, 10000 } }) },
        { "transportation costs of version 1", Type::transportationCosts,
            R"([{"serialization_version": 1, "packagingId": "p", "fixedCosts": 1, "minCosts": 2, "kmKgFactor": 3,
              "identifier": "i", "name": "n", "kmFactor": 4, "minDistance": 5, "maxDistance": 6}])",
            expected<Type::transportationCosts>({ { "i", "n", "p", 1, 2, 3, 4, 0, 10000 } }) },
        { "processes of version 0", Type::process,
            R"([{"serialization_version": 0, "identifier": "p", "parentIdentifier": "", "type": "tubeCutting", "name": "n",
              "active": false, "childrenActive": true, "description": ""}])",
            expected<Type::process>({ { "p", "", P::tubeCutting, "n", "", false, true, "" } }) },
        { "processes of version 1 without cost centre", Type::process,
            R"([{"serialization_version": 1, "identifier": "p", "parentIdentifier": "", "type": "tubeCutting", "name": "n",
              "active": false, "childrenActive": true, "description": ""}])",
            none },
        { "process type in other letter case", Type::process,
            R"([{"identifier": "p", "parentIdentifier": "", "type": "TubeCutting", "name": "n", "costCenter": "",
              "active": false, "childrenActive": true, "description": ""}])",
            none },
        { "process type as number", Type::process,
            R"([{"identifier": "p", "parentIdentifier": "", "type": 56, "name": "n", "costCenter": "",
              "active": false, "childrenActive": true, "description": ""}])",
            none },
        { "tube stock", Type::tubeStock, R"([{"tubeId": "t", "count": 3}])",
            expected<Type::tubeStock>({ { "t", 3 } }) },
        { "a fraction as whole number", Type::tubeStock, R"([{"tubeId": "t", "count": 2.5}])", none },
        { "a whole number as text", Type::tubeStock, R"([{"tubeId": "t", "count": "3"}])", none },
        { "a whole number beyond 32 bits", Type::tubeStock, R"([{"tubeId": "t", "count": 4294967296}])", none },
        { "a boolean as number 1", Type::process,
            R"([{"identifier": "p", "parentIdentifier": "", "type": "tubeCutting", "name": "n", "costCenter": "",
              "active": 1, "childrenActive": true, "description": ""}])",
            none },
        { "a boolean as text", Type::process,
            R"([{"identifier": "p", "parentIdentifier": "", "type": "tubeCutting", "name": "n", "costCenter": "",
              "active": "false", "childrenActive": true, "description": ""}])",
            none },
        { "setting values stay text", Type::setting, R"([{"key": "k", "value": "true"}])",
            expected<Type::setting>({ { "k", "true" } }) },
    };
    for (const auto& c : cases) {
        // The case texts are UTF-8 in the source and are decoded here, as the reader takes a
        // QString.
        const auto read = tableFromJson(c.type, QString::fromUtf8(c.json));
        // Compares just whether there is a table. A mismatch ends the test, because the step below
        // reads the expected table whenever one was read and would otherwise reach into an empty
        // optional.
        ASSERT_EQ(read.has_value(), c.expected.has_value()) << c.what;
        if (read) {
            // Compares type and rows, and names the members that differ.
            expectSameTable(*read, *c.expected, c.what);
        }
    }
}

// A number that is not finite is written as null, which reads back as NaN:
// the writer's text of a table holding one stays a table of its type.
TEST(UserTableJson, ANumberThatIsNotFiniteReadsBackAsNaN)
{
    const double inf = std::numeric_limits<double>::infinity();
    // All three values end up as the same null, so the sign of an infinity is lost on the way.
    for (const double value : { std::numeric_limits<double>::quiet_NaN(), inf, -inf }) {
        // Adds the value to each failure message in this pass, which would otherwise look alike
        // for all three.
        SCOPED_TRACE(value);
        // The second row holds an ordinary number, to show that a null in one row leaves the rows
        // after it intact.
        const QString text = tableToJson(tableOf<Type::tubePrice>({ { "t", value }, { "u", 2.5 } }));
        const auto read = tableFromJson(Type::tubePrice, text);
        ASSERT_TRUE(read.has_value()) << text.toStdString();
        // Picks the rows by the type's number, which is the index in the variant; std::get throws
        // if the reader returned a table of another type.
        const auto& rows = std::get<static_cast<std::size_t>(Type::tubePrice)>(*read);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].tubeId, "t");
        // NaN is unequal even to itself, so a comparison of whole tables would report a difference
        // here. That is why the members are checked one by one.
        EXPECT_TRUE(std::isnan(rows[0].pricePerTube));
        EXPECT_EQ(rows[1].pricePerTube, 2.5);
        // Writing what was read gives the same text again: infinity becomes null, null becomes
        // NaN, and NaN becomes null. After the first writing, further rounds change nothing.
        EXPECT_EQ(tableToJson(*read), text);
    }
}

// A document cut anywhere before its closing bracket (a file written or copied
// only in part) is no table: it must never stand for a table without rows.
TEST(UserTableJson, ADocumentCutShortIsNoTable)
{
    // Three rows, so that many cuts fall behind one or two complete rows. Those are the tempting
    // ones: a lenient reader could return the rows it had seen so far.
    const QString text = tableToJson(tableOf<Type::surcharge>({ { "a", "productionOverheadFactor", 0.1, "" },
        { "b", "materialCostsFactor", 0.25, "" }, { "c", "piece", 2, "fee" } }));
    // The uncut text has to be a table first. Otherwise the refusals below could come from some
    // other error in it and would prove nothing about the cuts.
    ASSERT_TRUE(tableFromJson(Type::surcharge, text).has_value());
    // Only a line break follows the last bracket. A cut behind the bracket would leave a complete
    // array, which is rightly a table, so the loop stops short of it.
    const qsizetype closing = text.lastIndexOf(']');
    for (qsizetype length = 0; length < closing; ++length) {
        // Length 0 is the empty text, which is refused as well. The loop goes on after a failure,
        // so one run lists each length that was wrongly accepted.
        EXPECT_FALSE(tableFromJson(Type::surcharge, text.left(length)).has_value()) << "cut at " << length;
    }
}

// An empty array fits each type, so it shows that the type of the result comes from the request
// alone and not from the content.
TEST(UserTableJson, OnlyTheRequestedTypeIsRead)
{
    // 57 is one past the last type. The reader has to answer such a number with no table, even
    // though the text itself is a valid array.
    EXPECT_FALSE(tableFromJson(static_cast<Type>(57), "[]").has_value());
    const auto read = tableFromJson(Type::dieGroupPriority, "[]");
    // Stops here when nothing was read, since the next line looks into the optional.
    ASSERT_TRUE(read.has_value());
    // The index is written as a plain number, so the test also fails when the order of the types
    // changes and dieGroupPriority moves away from 47.
    EXPECT_EQ(read->index(), 47u);
}

} // namespace
