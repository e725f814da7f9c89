// The default bend deductions read from the embedded resource: the shape the
// rest of the program relies on, the rows that are fixed, and what a broken
// resource gives.
#include "usertables_defaults_helpers.h"

#include <kelo/base/data/usertables/defaults/defaultbenddeductions.h>
#include <kelo/base/data/usertables/tableblob.h>
#include <kelo/js/resourcetrees.h>

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace {

using kelo::rowapi::Type;
using BendRow = kelo::rowapi::Row<Type::bendDeduction>;

// The order of the members matters as well as their values: tuples compare from left to right, so
// the sort check below expects material first, then upper die, lower die and thickness. Reordering
// them would test a different sort order.
std::tuple<QString, QString, QString, double> groupKey(const BendRow& row)
{
    return { row.sheetBendingMaterialId, row.upperDieGroupId, row.lowerDieGroupId, row.thickness };
}

// Doubles are compared exactly, so an expected value has to be the literal that the JSON number
// parses to. The checks are non-fatal, so one call reports every field that differs.
void expectRow(const BendRow& row, const char* material, const char* upper, const char* lower, double thickness,
    double angle, double radius, double deduction)
{
    EXPECT_EQ(row.sheetBendingMaterialId, material);
    EXPECT_EQ(row.upperDieGroupId, upper);
    EXPECT_EQ(row.lowerDieGroupId, lower);
    EXPECT_EQ(row.thickness, thickness);
    EXPECT_EQ(row.bendAngle, angle);
    EXPECT_EQ(row.innerRadius, radius);
    EXPECT_EQ(row.sharpDeduction, deduction);
}

// The counts and extremes here are tied to the table's content, so a deliberate change to the rows
// has to update them too. The run list built first carries the later checks on order, angles and
// group sizes.
TEST(DefaultBendDeductions, ResourceHasTheTablesShape)
{
    const auto rows = kelo::test::defaultRows<Type::bendDeduction>();
    // Fatal, because the fixed indexes and rows.back() below need a filled table.
    ASSERT_EQ(rows.size(), 11029u);

    expectRow(rows[0], "1.0038", "Trumpf_OWR0.5", "Trumpf_EVG04W30", 0.5, 10.59, 6.3, -0.053);
    expectRow(rows[1], "1.0038", "Trumpf_OWR0.5", "Trumpf_EVG04W30", 0.5, 22.33, 3.0, -0.125);
    expectRow(rows[2], "1.0038", "Trumpf_OWR0.5", "Trumpf_EVG04W30", 0.5, 34.19, 1.9, -0.215);
    expectRow(rows.back(), "QStE380TM", "Trumpf_OWR4.0", "Trumpf_EVG90W80", 15.0, 90.0, 12.1, -25.6);

    std::vector<std::pair<std::size_t, std::size_t>> groups; // first row, row count
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The empty check has to come first, since back() on an empty vector is undefined. Only
        // neighbouring rows are merged, so a key that returns after another key opens a second
        // group.
        if (groups.empty() || groupKey(rows[i]) != groupKey(rows[groups.back().first])) {
            // The count starts at 0 because the increment below also counts the row that opens the
            // group: three rows with one key go from {0, 0} to {0, 3}.
            groups.emplace_back(i, 0);
        }
        ++groups.back().second;
    }
    ASSERT_EQ(groups.size(), 531u);

    // Group sizes: from 1 to 71 rows, most often 17 to 23.
    std::map<std::size_t, int> groupsBySize;
    for (const auto& group : groups) {
        ++groupsBySize[group.second];
    }
    // The map is ordered by size, so its first and last keys are the smallest and largest group.
    EXPECT_EQ(groupsBySize.begin()->first, 1u);
    EXPECT_EQ(groupsBySize.rbegin()->first, 71u);
    // The number of groups stands first in the pair so that sorting ranks by frequency, with the
    // size only breaking ties.
    std::vector<std::pair<int, std::size_t>> bySizeFrequency; // (groups, size)
    for (const auto& [size, count] : groupsBySize) {
        bySizeFrequency.emplace_back(count, size);
    }
    // Sorting through reverse iterators leaves the vector in descending order, the most frequent
    // size in front.
    std::sort(bySizeFrequency.rbegin(), bySizeFrequency.rend());
    ASSERT_GE(bySizeFrequency.size(), 7u);
    std::set<std::size_t> mostFrequent;
    int inCommonRange = 0;
    for (std::size_t i = 0; i < 7; ++i) {
        mostFrequent.insert(bySizeFrequency[i].second);
        inCommonRange += bySizeFrequency[i].first;
    }
    EXPECT_EQ(mostFrequent, (std::set<std::size_t> { 17, 18, 19, 20, 21, 22, 23 }));
    // Integer division makes the bound 265 for 531 groups, so at least 266 must have one of these
    // seven sizes.
    EXPECT_GT(inCommonRange, static_cast<int>(groups.size()) / 2);

    int endingAt180 = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const auto [first, count] = groups[g];
        // Strictly less, not merely ordered: this also proves that no key is split over two
        // separate runs.
        if (g > 0) {
            // Texts compare by UTF-16 code units, so "Trumpf_OWR10.0" sorts before "Trumpf_OWR4.0".
            EXPECT_LT(groupKey(rows[groups[g - 1].first]), groupKey(rows[first])) << "group " << g;
        }
        EXPECT_GE(count, 1u);
        EXPECT_LE(count, 71u);
        int at90 = 0;
        for (std::size_t i = first; i < first + count; ++i) {
            // Angles must rise strictly, which rules out a duplicate angle within a group. The
            // first row has no predecessor in its group and is skipped.
            if (i > first) {
                EXPECT_LT(rows[i - 1].bendAngle, rows[i].bendAngle) << "row " << i;
            }
            at90 += rows[i].bendAngle == 90.0 ? 1 : 0;
        }
        EXPECT_EQ(at90, 1) << "group " << g;
        // With rising angles the last row holds the group's largest one, so this counts the groups
        // that reach 180 degrees; the other 243 of 531 stop earlier.
        endingAt180 += rows[first + count - 1].bendAngle == 180.0 ? 1 : 0;
    }
    EXPECT_EQ(endingAt180, 288);

    const auto [minAngle, maxAngle]
        = std::minmax_element(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.bendAngle < b.bendAngle; });
    const auto [minRadius, maxRadius]
        = std::minmax_element(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.innerRadius < b.innerRadius; });
    const auto [minDeduction, maxDeduction] = std::minmax_element(
        rows.begin(), rows.end(), [](auto& a, auto& b) { return a.sharpDeduction < b.sharpDeduction; });
    EXPECT_EQ(minAngle->bendAngle, 0.1);
    EXPECT_EQ(maxAngle->bendAngle, 180.0);
    EXPECT_EQ(minRadius->innerRadius, 0.05);
    EXPECT_EQ(maxRadius->innerRadius, 3172.5);
    EXPECT_EQ(minDeduction->sharpDeduction, -35.065);
    EXPECT_EQ(maxDeduction->sharpDeduction, 1.318);

    std::set<QString> materials;
    std::set<double> thicknesses;
    std::set<double> qsteThicknesses;
    for (const auto& row : rows) {
        materials.insert(row.sheetBendingMaterialId);
        thicknesses.insert(row.thickness);
        if (row.sheetBendingMaterialId == "QStE380TM") {
            qsteThicknesses.insert(row.thickness);
        }
    }
    EXPECT_EQ(materials, (std::set<QString> { "1.0038", "1.4301", "AlMg3", "QStE380TM" }));
    EXPECT_EQ(thicknesses,
        (std::set<double> {
            0.5, 1.0, 1.25, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0, 4.5, 5.0, 6.0, 6.4, 8.0, 10.0, 12.0, 12.7, 15.0 }));
    // count() on a set gives 0 or 1, so the sum is zero only if all three thicknesses are absent
    // for this material.
    EXPECT_EQ(qsteThicknesses.count(4.5) + qsteThicknesses.count(6.4) + qsteThicknesses.count(12.7), 0u);

    // The stainless group that the bending calculation examples use.
    const std::tuple<QString, QString, QString, double> stainless { "1.4301", "Trumpf_OWR1.0", "Trumpf_EVG10W30", 2.0 };
    const std::tuple<double, double, double> pinned[]
        = { { 10.08, 18.7, -0.2 }, { 90.0, 1.9, -3.685 }, { 180.0, 1.0, -0.674 } };
    for (const auto& [angle, radius, deduction] : pinned) {
        // The init capture turns the structured binding into an ordinary variable, as a lambda
        // cannot capture the binding itself before C++20.
        const auto row = std::find_if(rows.begin(), rows.end(),
            [&, angle = angle](const BendRow& r) { return groupKey(r) == stainless && r.bendAngle == angle; });
        // Fatal, so that a missing angle does not lead to dereferencing the end iterator.
        ASSERT_NE(row, rows.end()) << angle;
        EXPECT_EQ(row->innerRadius, radius);
        EXPECT_EQ(row->sharpDeduction, deduction);
    }
}

TEST(DefaultBendDeductions, MalformedJsonGivesNoRows)
{
    using kelo::detail::bendDeductionsFromJson;
    const char* row = R"({"sheetBendingMaterialId": "1.0038", "upperDieGroupId": "u", "lowerDieGroupId": "l",
                          "thickness": 1, "bendAngle": 90, "innerRadius": 1.5, "sharpDeduction": -2})";
    // Starting from a QByteArray makes each + a concatenation; two plain char pointers could not
    // be added.
    const auto one = bendDeductionsFromJson(QByteArray("[") + row + "]");
    ASSERT_TRUE(one.has_value());
    ASSERT_EQ(one->size(), 1u);
    expectRow((*one)[0], "1.0038", "u", "l", 1, 90, 1.5, -2);

    // An empty array is a successful read of zero rows, distinct from the empty optional that the
    // failures below give.
    const auto empty = bendDeductionsFromJson("[]");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());

    // In turn: missing members, a complete row with one key renamed, an array where a number
    // belongs, and an element that is no object. Each must reject the whole input.
    const char* failures[] = {
        R"([{"sheetBendingMaterialId": "1.0038"}])",
        R"([{"bendMaterialId": "1.0038", "upperDieGroupId": "u", "lowerDieGroupId": "l", "thickness": 1,
            "bendAngle": 90, "innerRadius": 1.5, "sharpDeduction": -2}])",
        R"([{"sheetBendingMaterialId": "1.0038", "upperDieGroupId": "u", "lowerDieGroupId": "l", "thickness": [],
            "bendAngle": 90, "innerRadius": 1.5, "sharpDeduction": -2}])",
        R"([1])",
    };
    for (const char* json : failures) {
        EXPECT_FALSE(bendDeductionsFromJson(json).has_value()) << json;
    }
    // Text that is no array reads as no rows at all.
    for (const char* json : { "", "{", "{}", "not json" }) {
        // Both outcomes are accepted, and the short circuit keeps an empty optional from being
        // dereferenced.
        const auto rows = bendDeductionsFromJson(json);
        EXPECT_TRUE(!rows.has_value() || rows->empty()) << json;
    }
}

} // namespace

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so callers have to
// check the content. For the JSON below, one of the two fatal checks then stops the test.
QByteArray resource(const QString& path)
{
    kelo::initResourceTrees();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The binary form that is read holds exactly the rows of the JSON resource,
// bit for bit, in the order of the JSON text.
TEST(DefaultBendDeductions, BinaryResourceHoldsTheJsonRows)
{
    const auto fromJson
        = kelo::detail::bendDeductionsFromJson(resource(QStringLiteral(":/tables/bend_deductions.json")));
    ASSERT_TRUE(fromJson.has_value());
    ASSERT_FALSE(fromJson->empty());
    const QByteArray blob = resource(QStringLiteral(":/tables/bend_deductions.blob"));
    // Changing the JSON rows, their order or the blob layout breaks this equality until the stored
    // blob is regenerated to match.
    EXPECT_EQ(blob, kelo::tableToBlob<Type::bendDeduction>(*fromJson));
    const auto table = kelo::defaultBendDeductionTable();
    EXPECT_EQ(kelo::anyTableToBlob(table), blob);
}

} // namespace
