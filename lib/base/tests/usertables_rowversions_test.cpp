// Rows read from script values under the class version of the first row: the
// older layouts, what they leave to the default row, and how the version
// itself is read.
#include <kelo/base/data/usertables/rowserialization.h>
#include <kelo/base/data/usertables/tablescriptvalue.h>
#include <nkqtbase/archiveconfigurations.h>
#include <nkqtbase/qvariantinputarchive.h>

#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace {

using namespace kelo::rowapi;

// Wraps the rows as a script value of type N and reads them through the public entry point. The
// content goes in unchanged, so a test controls the version entry of each row.
template <Type N> Rows<N> readRows(const QVariantList& rows)
{
    // typeName gives characters with a length, so the length is passed on and no terminating zero
    // is relied on.
    nkqtbase::Plain<nkqtbase::QVariantInputArchive> archive(QVariant(QVariantMap {
        { "type", QString::fromUtf8(typeName(N).data(), int(typeName(N).size())) }, { "content", rows } }));
    return std::get<static_cast<std::size_t>(N)>(kelo::tableFromScriptValue(archive));
}

// Returns the text of the reading error, or a marker that no error text equals. Only
// NKCerealException is caught; another exception would escape and fail the test.
template <Type N> std::string failure(const QVariantList& rows)
{
    try {
        readRows<N>(rows);
    } catch (const NKCerealException& e) {
        return e.what();
    }
    return "<no failure>";
}

// The row is taken by value, so the shared constants below stay without a version. A version
// already in the row is replaced.
QVariantMap withVersion(QVariantMap row, const QVariant& version)
{
    row.insert("serialization_version", version);
    return row;
}

// The two layouts share only "identifier" and "thickness". Reading one under the version of the
// other therefore fails at the first name that is missing.
const QVariantMap sheetV0 { { "identifier", "S1" }, { "globalMaterialId", "st" }, { "length", 3000 }, { "width", 1500 },
    { "thickness", 2 } };
const QVariantMap sheetNewest { { "identifier", "S2" }, { "name", "Sheet" }, { "description", "d" },
    { "sheetMaterialId", "al" }, { "dimX", 2000 }, { "dimY", 1000 }, { "thickness", 1 } };

TEST(UserTableRowVersions, TheFirstRowsVersionHoldsForTheWholeList)
{
    // Version 0: old names, the name copied from the identifier, no description;
    // the second row's own version is not read.
    const auto old = readRows<Type::sheet>({ withVersion(sheetV0, 0u), withVersion(sheetV0, 3u) });
    // The second row states version 3 but has only the old names, so it could not be read if its
    // own version counted.
    ASSERT_EQ(old.size(), 2u);
    for (const auto& row : old) {
        EXPECT_EQ(row.identifier, "S1");
        EXPECT_EQ(row.name, "S1");
        EXPECT_EQ(row.description, "");
        EXPECT_EQ(row.sheetMaterialId, "st");
        EXPECT_EQ(row.dimX, 3000.0);
        EXPECT_EQ(row.dimY, 1500.0);
    }
    // Without a version every row needs the current names.
    EXPECT_EQ(readRows<Type::sheet>({ sheetNewest }).front().sheetMaterialId, "al");
    // The first row has no version, which selects the current names for the whole list. The second
    // row then passes "identifier" and fails at "name", the first current name it lacks.
    EXPECT_EQ(failure<Type::sheet>({ sheetNewest, sheetV0 }), "stackPush: No name \"name\" in map");
    // The reverse case: version 0 asks for the old names, and a row in the newest layout has no
    // "globalMaterialId".
    EXPECT_EQ(failure<Type::sheet>({ withVersion(sheetNewest, 0u) }), "stackPush: No name \"globalMaterialId\" in map");
    // A version above the current one reads the newest layout.
    EXPECT_EQ(readRows<Type::sheet>({ withVersion(sheetNewest, 7u) }).front().name, "Sheet");
}

TEST(UserTableRowVersions, HowTheVersionIsRead)
{
    // This type has two layouts without a single name in common, so success or failure tells which
    // one was used.
    const QVariantMap mapping { { "sheetMaterialId", "a" }, { "sheetCuttingMaterialId", "b" } };
    const QVariantMap oldMapping { { "globalMaterialId", "a" }, { "laserSheetCuttingMaterialId", "b" } };
    struct Case {
        QVariant version;
        bool oldLayout;
    };
    // Version 0 selects the old layout, and 1 or more the current one, up to the largest unsigned
    // value. A text that is no number, such as "abc", counts as 0 and raises no error.
    const std::vector<Case> cases {
        { QVariant(1u), false },
        { QVariant(2), false },
        { QVariant(4294967295u), false },
        { QVariant("0"), true },
        { QVariant("abc"), true },
        { QVariant(0.0), true },
    };
    for (const Case& c : cases) {
        // Each row has the names of the layout that its version should select; a version read
        // differently would show up as a missing name.
        const QVariantMap row = withVersion(c.oldLayout ? oldMapping : mapping, c.version);
        EXPECT_EQ(failure<Type::sheetCuttingMaterialMapping>({ row }), "<no failure>")
            << c.version.toString().toStdString();
    }
    // A map or a list has no conversion to a number. Unlike "abc", it does not fall back to 0 but
    // fails the read.
    EXPECT_EQ(failure<Type::sheetCuttingMaterialMapping>({ withVersion(mapping, QVariantMap {}) }),
        "No conversion to unsigned int");
    EXPECT_EQ(failure<Type::sheetCuttingMaterialMapping>({ withVersion(mapping, QVariantList { 1 }) }),
        "No conversion to unsigned int");
}

TEST(UserTableRowVersions, OlderLayoutsLeaveMembersToTheDefaultRow)
{
    // Members the old layout does not hold keep the default row's values, even
    // when the row carries the key.
    const auto thread = readRows<Type::screwThread>(
        { withVersion({ { "identifier", "M4" }, { "name", "M4" }, { "coreHoleDiameter", 3.3 }, { "minDepth", 5 },
                          { "symmetricTolerance", 0.2 } },
            0u) });
    // The row says 0.2, but version 0 does not read this member, so the default 0.01 remains.
    EXPECT_EQ(thread.front().symmetricTolerance, 0.01);

    const auto constraints = readRows<Type::dimensionConstraints>(
        { withVersion({ { "processId", "p" }, { "minX", 1 }, { "minY", 1 }, { "minZ", 1 }, { "maxX", 9 }, { "maxY", 8 },
                          { "maxZ", 7 } },
            0u) });
    // The minimum of 1 in the row is ignored while the maxima are read, so maxZ is 7 and minX
    // stays 0.
    EXPECT_EQ(constraints.front().minX, 0.0);
    EXPECT_EQ(constraints.front().maxZ, 7.0);

    const auto bendTime = readRows<Type::bendTime>({ withVersion(
        { { "mass", 1 }, { "setupTime", 2 }, { "setupTimePerBend", 3 }, { "unitTime", 4 }, { "unitTimePerBend", 5 } },
        0u) });
    // Of the members given, unitTime is the one checked as unknown to version 0: its 4 is dropped,
    // and the 5 that follows still reaches unitTimePerBend.
    EXPECT_EQ(bendTime.front().unitTime, 0.0);
    EXPECT_EQ(bendTime.front().unitTimePerBend, 5.0);

    const auto transport = readRows<Type::transportationCosts>({ withVersion(
        { { "packagingId", "p" }, { "fixedCosts", 1 }, { "minCosts", 2 }, { "kmKgFactor", 3 }, { "identifier", "t" },
            { "name", "T" }, { "kmFactor", 4 }, { "minDistance", 50 }, { "maxDistance", 60 } },
        1u) });
    // Version 1 already reads kmFactor but not the distances, so 50 and 60 are dropped in favour
    // of the defaults 0 and 10000.
    EXPECT_EQ(transport.front().minDistance, 0.0);
    EXPECT_EQ(transport.front().maxDistance, 10000.0);
    EXPECT_EQ(transport.front().kmFactor, 4.0);

    const auto modulus = readRows<Type::sheetModulus>(
        { withVersion({ { "sheetId", "s" }, { "xModulus", 0.5 }, { "yModulus", 0.25 }, { "applyToAll", true } }, 1u) });
    EXPECT_FALSE(modulus.front().applyToAll);
    EXPECT_EQ(modulus.front().yModulus, 0.25);
    // Falling back to the default row is reserved for older layouts. Without a version the current
    // layout applies, and there a missing applyToAll is an error.
    EXPECT_EQ(
        failure<Type::sheetModulus>({ QVariantMap { { "sheetId", "s" }, { "xModulus", 0.5 }, { "yModulus", 0.25 } } }),
        "stackPush: No name \"applyToAll\" in map");

    const auto dieGroup
        = readRows<Type::upperDieGroup>({ withVersion({ { "identifier", "U1" }, { "radius", 0.8 } }, 0u) });
    // A name that the old layout lacks is not left empty here but copied from the identifier, as
    // with sheets, while exportIdentifier keeps its empty default.
    EXPECT_EQ(dieGroup.front().name, "U1");
    EXPECT_EQ(dieGroup.front().exportIdentifier, "");
}

TEST(UserTableRowVersions, ValuesConvertToTheMemberKind)
{
    // Plain values convert in both directions: the number 12 becomes the text "12", and the text
    // "7" the number 7. "many" silently becomes 0, and the rows after it are still read.
    const auto stock = readRows<Type::sheetStock>({ QVariantMap { { "sheetId", 12 }, { "count", "7" } },
        QVariantMap { { "sheetId", "s" }, { "count", "many" } }, QVariantMap { { "sheetId", "s" }, { "count", 3 } } });
    ASSERT_EQ(stock.size(), 3u);
    EXPECT_EQ(stock[0].sheetId, "12");
    EXPECT_EQ(stock[0].count, 7);
    EXPECT_EQ(stock[1].count, 0);
    // Only a value without any conversion to int, such as a map, fails the read.
    EXPECT_EQ(failure<Type::sheetStock>({ QVariantMap { { "sheetId", "s" }, { "count", QVariantMap {} } } }),
        "No conversion to int");
    // Member names are case-sensitive: "DimX" does not stand in for "dimX".
    EXPECT_EQ(
        failure<Type::upperDieUnit>({ QVariantMap { { "upperDieId", "u" }, { "DimX", 1 }, { "multiplicity", 1 } } }),
        "stackPush: No name \"dimX\" in map");

    const QVariantMap process { { "identifier", "p" }, { "parentIdentifier", "" }, { "type", "Sheet" }, { "name", "P" },
        { "costCenter", "" }, { "active", true }, { "childrenActive", true }, { "description", "" } };
    // The names of process types are case-sensitive too, so "Sheet" is refused.
    EXPECT_EQ(failure<Type::process>({ process }), "Error loading NKenum: bad string");
    QVariantMap badActive = process;
    // With the type spelled "sheet" the failure is no longer about the enumeration, but about the
    // list given for active, which has no conversion to bool.
    badActive.insert("type", "sheet");
    badActive.insert("active", QVariantList {});
    EXPECT_EQ(failure<Type::process>({ badActive }), "No conversion to bool");
}

} // namespace
