// The default process table and the tables that refer to the default rows by
// identifier: every reference among the defaults finds its row.
#include "usertables_defaults_helpers.h"

#include <kelo/base/data/processtree/processgraph.h>
#include <kelo/base/data/processtree/processhierarchy.h>

#include <QSet>

#include <gtest/gtest.h>

namespace {

using kelo::rowapi::Type;
using kelo::test::defaultRows;

// Collects one column of a default table through a pointer to member. The result is a set: equal
// values collapse and the row order is lost, so it serves membership and equality checks but says
// nothing about row counts. The table is built again on each call.
template <Type N, class Member> QSet<QString> column(Member member)
{
    QSet<QString> values;
    for (const auto& row : defaultRows<N>()) {
        values.insert(row.*member);
    }
    return values;
}

TEST(DefaultProcessTable, IsAValidHierarchyNamedByKeys)
{
    const auto rows = defaultRows<Type::process>();
    ASSERT_EQ(rows.size(), 57u);
    EXPECT_TRUE(kelo::isValidProcessHierarchy(rows));
    // The graph is an optional and is asserted before use. Its counts fit a forest: 57 rows, two
    // of them without a parent, leave 57 - 2 = 55 edges from parent to child. Adding a child
    // process raises both numbers by one, adding a root raises only the vertices.
    const auto graph = kelo::createProcessGraph(rows);
    ASSERT_TRUE(graph.has_value());
    EXPECT_EQ(graph->numVertices(), 57u);
    EXPECT_EQ(graph->numEdges(), 55u);

    // The names are the untranslated keys, so this list holds only while no translator is
    // installed. The identifiers are matched letter for letter. comissioningId keeps this spelling
    // because the rate table refers to the process by it.
    const std::pair<const char*, const char*> names[] = {
        { "manufacturingId", "process_manufacturing" },
        { "tubeCuttingId", "tube_cutting" },
        { "tubeCuttingN2Id", "tube_cutting N2" },
        { "tubeCuttingO2Id", "tube_cutting O2" },
        { "tubeId", "tube" },
        { "ownProcessId", "own_process" },
        { "comissioningId", "commission" },
        { "externalPartId", "process_externalpart" },
        { "userDefinedThreadingId", "process_userdefined_threading" },
    };
    for (const auto& [identifier, name] : names) {
        const auto row
            = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.identifier == identifier; });
        // The search returns the end iterator when the identifier is absent, and that must not be
        // dereferenced, so the test stops here instead of going on to the name.
        ASSERT_NE(row, rows.end()) << identifier;
        EXPECT_EQ(row->name, name) << identifier;
    }

    int roots = 0;
    QStringList inactive;
    QSet<QString> identifiers;
    // One pass gathers the roots, the inactive rows and the identifiers seen so far. The parent
    // check relies on that last set holding earlier rows only: the row's own identifier is
    // inserted after the check, so a row that names itself or a later row as its parent fails.
    for (const auto& row : rows) {
        roots += row.parentIdentifier.isEmpty() ? 1 : 0;
        if (!row.active) {
            inactive << row.identifier;
        }
        EXPECT_TRUE(row.childrenActive);
        EXPECT_TRUE(row.costCenter.isEmpty());
        EXPECT_TRUE(row.description.isEmpty());
        // Depth-first pre-order: a parent stands before its children.
        EXPECT_TRUE(row.parentIdentifier.isEmpty() || identifiers.contains(row.parentIdentifier))
            << row.identifier.toStdString();
        identifiers.insert(row.identifier);
    }
    EXPECT_EQ(roots, 2);
    // The set drops duplicates, so a size equal to the 57 rows proves that no identifier occurs
    // twice.
    EXPECT_EQ(identifiers.size(), 57);
    // The lists are compared element by element in table order. Moving an inactive process to
    // another place among the inactive ones fails here, just as switching one on or off does.
    EXPECT_EQ(inactive,
        QStringList({ "manufacturingId", "formingId", "bendFormingId", "sheetBendingId", "sheetMetalFoldingId",
            "cuttingId", "removalOperationId", "sheetCuttingId", "plasmaSheetCuttingId", "waterJetSheetCuttingId",
            "tubeCuttingId", "userDefinedMachiningId", "mechanicalDeburringId" }));
    // These two rows are pinned by position, so inserting or removing a process ahead of them
    // shifts the index and has to be followed here.
    EXPECT_EQ(rows[13].type, kelo::ProcessType::tubeCutting);
    EXPECT_EQ(rows[49].type, kelo::ProcessType::manufacturing);
    // This asks the graph instead of the row. dieBendingId is not in the inactive list above, and
    // the graph has to report it as active too.
    EXPECT_TRUE(kelo::isProcessActive("dieBendingId", *graph));
}

TEST(DefaultProcessTable, RatesAndFallbacksKeepTheirCommonOrder)
{
    // The three tables have 39, 38 and 32 rows, so one index does not mean the same process in
    // each: row 14 is dieBendingId in the rates but laserSheetCuttingId in the setup times. The
    // rows are therefore pinned for each table on its own.
    const auto rates = defaultRows<Type::processRate>();
    const auto setup = defaultRows<Type::processSetupTimeFallback>();
    const auto unit = defaultRows<Type::processUnitTimeFallback>();
    ASSERT_EQ(rates.size(), 39u);
    ASSERT_EQ(setup.size(), 38u);
    ASSERT_EQ(unit.size(), 32u);
    EXPECT_EQ(rates[0].processId, "comissioningId");
    EXPECT_EQ(rates[14].processId, "dieBendingId");
    EXPECT_EQ(rates[37].processId, "tubeCuttingO2Id");
    EXPECT_EQ(rates[37].rate, 125.0);
    EXPECT_EQ(rates[38].rate, 135.0);
    EXPECT_EQ(setup[14].processId, "laserSheetCuttingId");
    EXPECT_EQ(setup[14].time, 9.0);
    // A setup time of zero is stored as a row of its own, not left out of the table.
    EXPECT_EQ(setup[11].time, 0.0);
    EXPECT_EQ(unit[5].time, 0.5);
    EXPECT_EQ(unit[31].processId, "slideGrindingId");
    EXPECT_EQ(unit[31].time, 1.0);
}

TEST(DefaultTables, EveryReferenceAmongTheDefaultsFindsItsRow)
{
    using R = kelo::rowapi::Row<Type::sheetMaterialDensity>;
    // The identifier sets below are the targets of the references. They are named locals because
    // several cases share them, such as sheetMaterials for the density, mapping, deburring and
    // sheet rows, and each is built only once.
    const auto sheetMaterials = column<Type::sheetMaterial>(&kelo::rowapi::Row<Type::sheetMaterial>::identifier);
    const auto cuttingMaterials
        = column<Type::sheetCuttingMaterial>(&kelo::rowapi::Row<Type::sheetCuttingMaterial>::identifier);
    const auto bendingMaterials
        = column<Type::sheetBendingMaterial>(&kelo::rowapi::Row<Type::sheetBendingMaterial>::identifier);
    const auto gases = column<Type::laserSheetCuttingGas>(&kelo::rowapi::Row<Type::laserSheetCuttingGas>::identifier);
    const auto processes = column<Type::process>(&kelo::rowapi::Row<Type::process>::identifier);
    const auto threads = column<Type::screwThread>(&kelo::rowapi::Row<Type::screwThread>::identifier);
    const auto upperGroups = column<Type::upperDieGroup>(&kelo::rowapi::Row<Type::upperDieGroup>::identifier);
    const auto lowerGroups = column<Type::lowerDieGroup>(&kelo::rowapi::Row<Type::lowerDieGroup>::identifier);
    const auto tubeMaterials = column<Type::tubeMaterial>(&kelo::rowapi::Row<Type::tubeMaterial>::identifier);
    const auto tubeProfiles = column<Type::tubeProfile>(&kelo::rowapi::Row<Type::tubeProfile>::identifier);
    const auto tubeSpecifications
        = column<Type::tubeSpecification>(&kelo::rowapi::Row<Type::tubeSpecification>::identifier);
    const auto tubes = column<Type::tube>(&kelo::rowapi::Row<Type::tube>::identifier);
    const auto tubeProcesses
        = column<Type::tubeCuttingProcess>(&kelo::rowapi::Row<Type::tubeCuttingProcess>::identifier);

    // Each case pairs a column of references with the identifiers it must point into. The
    // references are owned by the case, while the targets are only referred to, so the sets above
    // have to live as long as the array. The label tells the cases apart in a failure message.
    const struct {
        const char* what;
        QSet<QString> references;
        const QSet<QString>& targets;
    } cases[] = {
        { "density", column<Type::sheetMaterialDensity>(&R::sheetMaterialId), sheetMaterials },
        { "cutting mapping from",
            column<Type::sheetCuttingMaterialMapping>(
                &kelo::rowapi::Row<Type::sheetCuttingMaterialMapping>::sheetMaterialId),
            sheetMaterials },
        { "cutting mapping to",
            column<Type::sheetCuttingMaterialMapping>(
                &kelo::rowapi::Row<Type::sheetCuttingMaterialMapping>::sheetCuttingMaterialId),
            cuttingMaterials },
        { "bending mapping from",
            column<Type::sheetBendingMaterialMapping>(
                &kelo::rowapi::Row<Type::sheetBendingMaterialMapping>::sheetMaterialId),
            sheetMaterials },
        { "bending mapping to",
            column<Type::sheetBendingMaterialMapping>(
                &kelo::rowapi::Row<Type::sheetBendingMaterialMapping>::sheetBendingMaterialId),
            bendingMaterials },
        { "deburring",
            column<Type::automaticMechanicalDeburringMaterial>(
                &kelo::rowapi::Row<Type::automaticMechanicalDeburringMaterial>::sheetMaterialId),
            sheetMaterials },
        { "sheet", column<Type::sheet>(&kelo::rowapi::Row<Type::sheet>::sheetMaterialId), sheetMaterials },
        { "speed material",
            column<Type::laserSheetCuttingSpeed>(
                &kelo::rowapi::Row<Type::laserSheetCuttingSpeed>::sheetCuttingMaterialId),
            cuttingMaterials },
        { "speed gas",
            column<Type::laserSheetCuttingSpeed>(
                &kelo::rowapi::Row<Type::laserSheetCuttingSpeed>::laserSheetCuttingGasId),
            gases },
        { "min area gas",
            column<Type::laserSheetCuttingMinArea>(
                &kelo::rowapi::Row<Type::laserSheetCuttingMinArea>::laserSheetCuttingGasId),
            gases },
        { "max thickness gas",
            column<Type::laserSheetCuttingMaxThickness>(
                &kelo::rowapi::Row<Type::laserSheetCuttingMaxThickness>::laserSheetCuttingGasId),
            gases },
        { "rate gas",
            column<Type::laserSheetCuttingRate>(
                &kelo::rowapi::Row<Type::laserSheetCuttingRate>::laserSheetCuttingGasId),
            gases },
        { "process rate", column<Type::processRate>(&kelo::rowapi::Row<Type::processRate>::processId), processes },
        { "setup fallback",
            column<Type::processSetupTimeFallback>(&kelo::rowapi::Row<Type::processSetupTimeFallback>::processId),
            processes },
        { "unit fallback",
            column<Type::processUnitTimeFallback>(&kelo::rowapi::Row<Type::processUnitTimeFallback>::processId),
            processes },
        { "tapping process",
            column<Type::tappingTimeParameters>(&kelo::rowapi::Row<Type::tappingTimeParameters>::processId),
            processes },
        { "tapping thread",
            column<Type::tappingTimeParameters>(&kelo::rowapi::Row<Type::tappingTimeParameters>::screwThreadId),
            threads },
        { "bend material", column<Type::bendDeduction>(&kelo::rowapi::Row<Type::bendDeduction>::sheetBendingMaterialId),
            bendingMaterials },
        { "bend upper", column<Type::bendDeduction>(&kelo::rowapi::Row<Type::bendDeduction>::upperDieGroupId),
            upperGroups },
        { "bend lower", column<Type::bendDeduction>(&kelo::rowapi::Row<Type::bendDeduction>::lowerDieGroupId),
            lowerGroups },
        { "tube material", column<Type::tube>(&kelo::rowapi::Row<Type::tube>::tubeMaterialId), tubeMaterials },
        { "tube profile", column<Type::tube>(&kelo::rowapi::Row<Type::tube>::tubeProfileId), tubeProfiles },
        { "tube specification", column<Type::tube>(&kelo::rowapi::Row<Type::tube>::tubeSpecificationId),
            tubeSpecifications },
        { "tube price", column<Type::tubePrice>(&kelo::rowapi::Row<Type::tubePrice>::tubeId), tubes },
        { "tube density",
            column<Type::tubeMaterialDensity>(&kelo::rowapi::Row<Type::tubeMaterialDensity>::tubeMaterialId),
            tubeMaterials },
        { "tube mapping process",
            column<Type::tubeCuttingProcessMapping>(&kelo::rowapi::Row<Type::tubeCuttingProcessMapping>::processId),
            processes },
        { "tube mapping cutting",
            column<Type::tubeCuttingProcessMapping>(
                &kelo::rowapi::Row<Type::tubeCuttingProcessMapping>::tubeCuttingProcessId),
            tubeProcesses },
        { "tube speed",
            column<Type::tubeCuttingSpeed>(&kelo::rowapi::Row<Type::tubeCuttingSpeed>::tubeCuttingProcessId),
            tubeProcesses },
    };
    for (const auto& c : cases) {
        // An empty column would pass the loop below without checking anything, so it counts as a
        // failure. It also ends the test, and the cases after it are then not run.
        ASSERT_FALSE(c.references.isEmpty()) << c.what;
        // The check goes one way: each reference needs a row, but a row may stay without a
        // reference. The max thickness table names only N2, for example, although the gas table
        // has two rows, and that passes.
        for (const QString& reference : c.references) {
            EXPECT_TRUE(c.targets.contains(reference)) << c.what << ": " << reference.toStdString();
        }
    }
    // Every die group of the tool tables is used by some bend deduction.
    EXPECT_EQ(column<Type::bendDeduction>(&kelo::rowapi::Row<Type::bendDeduction>::upperDieGroupId), upperGroups);
    // Equality of the sets is stricter than the case above: a lower die group that no bend
    // deduction names fails as well. The 11029 deduction rows collapse to the distinct groups,
    // which must be exactly those of the tool table.
    EXPECT_EQ(column<Type::bendDeduction>(&kelo::rowapi::Row<Type::bendDeduction>::lowerDieGroupId), lowerGroups);
}

} // namespace
