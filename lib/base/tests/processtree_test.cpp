// The tree of process types, the hierarchy check of process tables, the
// process graph and the activity rule.
#include "data/processtree/processrowcomparison.h"

#include <kelo/base/data/processtree/processgraph.h>
#include <kelo/base/data/processtree/processhierarchy.h>
#include <kelo/base/data/processtree/processtypehierarchy.h>
#include <kelo/base/documentgraph/graphqueries.h>
#include <kelo/base/documentgraph/translater.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using kelo::ProcessRow;
using kelo::ProcessRows;
using P = kelo::ProcessType;
using W = kelo::cam::WorkStepType;

// Fields not passed here keep the defaults of ProcessRow. Later tests lean on that: clearing
// `active` on such a row must make it unequal to the untouched one, and setting a cost center must
// not.
ProcessRow row(const char* identifier, const char* parent, P type, bool childrenActive = true)
{
    ProcessRow r;
    r.identifier = identifier;
    r.parentIdentifier = parent;
    r.type = type;
    r.childrenActive = childrenActive;
    return r;
}

// The table is taken by value, so a base table shared by many cases stays as it was while each
// case gets its own extended copy. The extra rows go to the end, which keeps the indices of the
// existing rows.
ProcessRows withRows(ProcessRows rows, std::initializer_list<ProcessRow> more)
{
    rows.insert(rows.end(), more);
    return rows;
}

TEST(ProcessTypeHierarchy, TablesAndQueries)
{
    // Every type has a parent whose chain ends at undefined; a child can have a
    // lower number than its parent.
    for (int i = 0; i < kelo::processTypeCount; ++i) {
        const auto type = static_cast<P>(i);
        // Number 0 is part of the loop but does not count as a valid type, so code that loops over
        // the whole range has to expect one type that no row may carry.
        EXPECT_EQ(kelo::isValidProcessType(type), i != 0);
        const auto ancestors = kelo::ancestorProcessTypes(type);
        if (type != P::undefined) {
            // Must stop the test on an empty list, since back() and front() below are undefined on
            // an empty vector.
            ASSERT_FALSE(ancestors.empty());
            EXPECT_EQ(ancestors.back(), P::undefined);
            EXPECT_EQ(ancestors.front(), kelo::parentProcessType(type));
        }
    }
    EXPECT_EQ(kelo::parentProcessType(P::sheetBending), P::bendForming);
    EXPECT_EQ(kelo::parentProcessType(P::dieBending), P::sheetBending);
    EXPECT_EQ(kelo::parentProcessType(P::tubeCutting), P::removalOperation);
    // The root is its own parent, so a loop that climbs with parentProcessType has to stop at
    // undefined itself; waiting for a type without a parent would never end.
    EXPECT_EQ(kelo::parentProcessType(P::undefined), P::undefined);
    // The work step type is set per type and cannot be worked out from the tree: powderCoating and
    // sprayPainting are both children of coating, yet one maps to transform and the other to
    // userDefined.
    EXPECT_EQ(kelo::processTypeWorkStepType(P::powderCoating), W::transform);
    EXPECT_EQ(kelo::processTypeWorkStepType(P::sprayPainting), W::userDefined);
    EXPECT_EQ(kelo::processTypeWorkStepType(P::manufacturing), W::userDefined);
    EXPECT_EQ(kelo::processTypeWorkStepType(P::semiManufactured), W::undefined);
    EXPECT_EQ(kelo::processTypeWorkStepType(P::userDefinedTube), W::userDefinedBase);
    EXPECT_EQ(kelo::processTypeWorkStepType(P::tube), W::tube);
    EXPECT_EQ(kelo::processTypeWorkStepType(P::tubeCutting), W::tubeCutting);
    EXPECT_EQ(kelo::processTypeWorkStepType(P::packaging), W::packaging);
    EXPECT_EQ(kelo::processTypeWorkStepType(P::sheetMetalFolding), W::sheetBending);

    using V = std::vector<P>;
    EXPECT_EQ(
        kelo::childProcessTypes(P::undefined), (V { P::manufacturing, P::semiManufactured, P::userDefinedBaseType }));
    EXPECT_EQ(kelo::childProcessTypes(P::sheetBending), (V { P::dieBending, P::sheetMetalFolding }));
    // Ancestors run from the nearest to the farthest, and the type itself is not among them.
    EXPECT_EQ(kelo::ancestorProcessTypes(P::laserSheetCutting),
        (V { P::sheetCutting, P::removalOperation, P::cutting, P::manufacturing, P::undefined }));
    EXPECT_EQ(kelo::ancestorProcessTypes(P::manufacturing), (V { P::undefined }));
    EXPECT_EQ(kelo::ancestorProcessTypes(P::undefined), V {});
    EXPECT_EQ(kelo::descendantProcessTypes(P::coating), (V { P::sprayPainting, P::powderCoating }));
    // The order does not put parents before their children: resistanceWelding and studWelding
    // belong to weldingWithPressure, as the appending call below shows, but stand ahead of it. The
    // comparison is of vectors, so a change of order fails too.
    EXPECT_EQ(kelo::descendantProcessTypes(P::joiningByWelding),
        (V { P::migWelding, P::magWelding, P::tigWelding, P::plasmaWelding, P::resistanceWelding, P::studWelding,
            P::autogenousWelding, P::arcWelding, P::gasShieldedWelding, P::laserWelding, P::weldingWithPressure }));
    EXPECT_EQ(kelo::descendantProcessTypes(P::tubeCutting), V {});
    V appended { P::tube };
    // This overload adds to the vector it is given and does not clear it, so the tube put in
    // beforehand stays in front.
    kelo::descendantProcessTypes(P::weldingWithPressure, appended);
    EXPECT_EQ(appended, (V { P::tube, P::resistanceWelding, P::studWelding }));

    // The relation is strict. Although undefined is its own parent, it is not its own ancestor,
    // and neither is any other type tested here.
    EXPECT_FALSE(kelo::isAncestorProcessType(P::undefined, P::undefined));
    EXPECT_TRUE(kelo::isAncestorProcessType(P::undefined, P::tube));
    EXPECT_TRUE(kelo::isAncestorProcessType(P::cutting, P::laserSheetCutting));
    EXPECT_FALSE(kelo::isAncestorProcessType(P::laserSheetCutting, P::laserSheetCutting));
    EXPECT_FALSE(kelo::isAncestorProcessType(P::joining, P::laserSheetCutting));
}

TEST(ProcessTypeHierarchy, TranslaterNamesEveryTypeOnce)
{
    const auto names = kelo::Translater::processTypeNames();
    ASSERT_EQ(names.size(), 57u);
    // A set drops repeats, so 57 entries in both the list and the set mean that no type is named
    // twice.
    std::set<P> types;
    for (const auto& [type, name] : names) {
        types.insert(type);
        EXPECT_FALSE(name.isEmpty());
    }
    EXPECT_EQ(types.size(), 57u);
    // Pins positions in the list as well as its content: inserting or reordering a name before
    // these entries fails here.
    EXPECT_EQ(names[39].first, P::userDefinedMachining);
    EXPECT_EQ(names[42].first, P::mechanicalDeburring);
    const kelo::Translater translater;
    EXPECT_EQ(translater.processTypeName(P::externalPart), "process_externalpart");
    EXPECT_EQ(translater.processTypeName(P::tubeCutting), "tube_cutting");
    // A number outside the enumeration yields an empty name, not an error.
    EXPECT_EQ(translater.processTypeName(static_cast<P>(99)), "");
}

TEST(ProcessHierarchy, ValidTablesFollowTheTypeTree)
{
    // One chain from the root type down, each row's type being the child of its parent row's type.
    // The last row repeats the type of its parent, which is allowed as a refinement. The cases
    // below each change this table in one respect.
    const ProcessRows t = {
        row("m", "", P::manufacturing),
        row("c", "m", P::cutting),
        row("r", "c", P::removalOperation),
        row("s", "r", P::sheetCutting),
        row("l", "s", P::laserSheetCutting),
        row("l2", "l", P::laserSheetCutting),
    };
    ProcessRows sUnderM = t;
    // Row 3 is "s". The parent type of sheetCutting is removalOperation, so hanging it directly
    // under a manufacturing row skips two levels.
    sUnderM[3].parentIdentifier = "m";
    ProcessRows wrongCase = t;
    wrongCase[1].parentIdentifier = "M";

    // Together the cases fix this rule: a type may have one row whose parent is of another type,
    // or one root, and further rows of that type must hang below a row of the same type. So "l3"
    // beside "l" fails while "l2" below "l" passes. With types numbered 0 to 56, 57 is the first
    // number out of range.
    const struct {
        const char* what;
        ProcessRows rows;
        bool valid;
    } cases[] = {
        { "empty", {}, true },
        { "T", t, true },
        { "two base rows", withRows(t, { row("l3", "s", P::laserSheetCutting) }), false },
        { "two roots", withRows(t, { row("m2", "", P::manufacturing) }), false },
        { "refined root", withRows(t, { row("m2", "m", P::manufacturing) }), true },
        { "second root type", withRows(t, { row("m2", "m", P::manufacturing), row("x", "", P::semiManufactured) }),
            true },
        { "wrong parent type", sUnderM, false },
        { "non-root type as root", withRows(t, { row("x", "", P::sheetCutting) }), false },
        { "unknown parent", withRows(t, { row("x", "nobody", P::milling) }), false },
        { "parent differs in case", wrongCase, false },
        { "undefined root", withRows(t, { row("u", "", P::undefined) }), false },
        { "undefined leaf", withRows(t, { row("u", "l", P::undefined) }), false },
        { "own parent", withRows(t, { row("self", "self", P::milling) }), true },
        { "type out of range", withRows(t, { row("x", "m", static_cast<P>(57)) }), false },
        { "negative type", withRows(t, { row("x", "m", static_cast<P>(-1)) }), false },
        { "empty identifier as parent", withRows(t, { row("", "m", P::joining) }), false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kelo::isValidProcessHierarchy(c.rows), c.valid) << c.what;
        // The verdict must not depend on row order, so children listed ahead of their parents are
        // checked as well.
        ProcessRows reversed(c.rows.rbegin(), c.rows.rend());
        EXPECT_EQ(kelo::isValidProcessHierarchy(reversed), c.valid) << c.what << " (reversed)";
    }

    // With two rows of one identifier, the first one is the parent.
    const ProcessRows duplicate = { row("m", "", P::manufacturing), row("c", "m", P::cutting),
        row("c", "m", P::coating), row("x", "c", P::machining) };
    EXPECT_EQ(kelo::findParentProcess(duplicate[3], duplicate), std::optional<std::size_t>(1));
    // A root row gives the size of the table, here 4, while nullopt means that no fitting parent
    // exists. The result must be compared with the size before it is used as an index.
    EXPECT_EQ(kelo::findParentProcess(duplicate[0], duplicate), std::optional<std::size_t>(4));
    // Only the first row named "c" is considered. The second one is of type coating and would suit
    // sprayPainting, but the first is of type cutting, so the answer is no parent.
    EXPECT_EQ(kelo::findParentProcess(row("y", "c", P::sprayPainting), duplicate), std::nullopt);
}

TEST(ProcessGraph, BuildsAForestOfDistinctRows)
{
    EXPECT_EQ(kelo::createProcessGraph({})->numVertices(), 0u);

    ProcessRows rows = { row("m", "", P::manufacturing), row("c", "m", P::cutting), row("j", "m", P::joining),
        row("a", "j", P::assembling) };
    auto graph = kelo::createProcessGraph(rows);
    ASSERT_TRUE(graph.has_value());
    ASSERT_EQ(graph->numVertices(), 4u);
    EXPECT_EQ(graph->numEdges(), 3u);
    EXPECT_EQ((*graph)[0].identifier, "m");
    // Arcs run from parent to child: vertex 2 is "j" and vertex 3 is "a".
    EXPECT_TRUE(graph->arc(2, 3).has_value());

    // A child named before its parent: the parent still gets the lower number.
    graph = kelo::buildProcessGraph({ row("a", "j", P::assembling), row("j", "", P::joining) });
    ASSERT_TRUE(graph.has_value());
    EXPECT_EQ((*graph)[0].identifier, "j");

    // Rows differing only in cost center share one vertex.
    ProcessRow cost = rows[1];
    cost.costCenter = "4711";
    graph = kelo::buildProcessGraph(withRows(rows, { cost }));
    ASSERT_TRUE(graph.has_value());
    // Five rows, four vertices: merging follows row equality, which ignores the cost center.
    EXPECT_EQ(graph->numVertices(), 4u);

    // An unknown parent makes a root; create rejects it, build accepts it.
    const ProcessRows orphan = withRows(rows, { row("o", "gone", P::milling) });
    EXPECT_FALSE(kelo::createProcessGraph(orphan).has_value());
    graph = kelo::buildProcessGraph(orphan);
    ASSERT_TRUE(graph.has_value());
    EXPECT_EQ(graph->numVertices(), 5u);

    // Parent links that run in a circle give no graph.
    EXPECT_FALSE(kelo::buildProcessGraph({ row("a", "b", P::milling), row("b", "a", P::milling) }).has_value());
    // A sound root beside the circle does not help: "m" could be placed, but a, b and c wait on
    // one another, and the whole graph is refused instead of being returned without them.
    EXPECT_FALSE(kelo::buildProcessGraph({ row("m", "", P::manufacturing), row("a", "c", P::milling),
                                             row("b", "a", P::milling), row("c", "b", P::milling) })
                     .has_value());
}

TEST(ProcessGraph, RowsByDepthAndTheVerticesOfARow)
{
    EXPECT_TRUE(kelo::processRowsByDepth(kelo::ProcessGraph()).empty());

    // Children added before their parents, two roots, and a vertex reached
    // both directly from a root and through a child of it: it is as deep as
    // its longest chain of parents.
    kelo::ProcessGraph graph;
    const auto deep = graph.addVertex(row("aa", "b", P::milling));
    const auto b = graph.addVertex(row("b", "z", P::cutting));
    const auto a = graph.addVertex(row("a", "z", P::coating));
    const auto z = graph.addVertex(row("z", "", P::manufacturing));
    const auto y = graph.addVertex(row("y", "", P::manufacturing));
    const auto c = graph.addVertex(row("c", "y", P::joining));
    graph.addArc(z, b);
    graph.addArc(z, a);
    graph.addArc(y, c);
    graph.addArc(b, deep);
    // This arc alone would put "aa" at depth 1, between "a" and "b". The chain z, b, aa makes it
    // depth 2, so it comes last.
    graph.addArc(z, deep);
    std::vector<std::string> order;
    for (const auto& r : kelo::processRowsByDepth(graph)) {
        order.push_back(r.identifier.toStdString());
    }
    // Within one depth the rows are sorted by identifier, not by vertex number: "y" precedes "z"
    // and "a" precedes "b" although each was added later.
    EXPECT_EQ(order, (std::vector<std::string> { "y", "z", "a", "b", "c", "aa" }));

    // Every vertex holding an equal row, ascending.
    ProcessRow other = row("a", "z", P::coating);
    other.costCenter = "4711";
    // addVertex does not merge equal rows as buildProcessGraph does, so the graph now holds two
    // vertices for one row. The new one has no arcs, and the lookup must find it all the same.
    const auto twin = graph.addVertex(other);
    EXPECT_EQ(
        kelo::processVerticesOfRow(graph, row("a", "z", P::coating)), (nkstd::vector<nkgraph::Vertex> { a, twin }));
    EXPECT_EQ(kelo::processVerticesOfRow(graph, row("aa", "b", P::milling)), (nkstd::vector<nkgraph::Vertex> { deep }));
    EXPECT_TRUE(kelo::processVerticesOfRow(graph, row("e", "b", P::milling)).empty());
}

TEST(ProcessGraph, ActivityFollowsChildrenActiveUpToTheRoot)
{
    const ProcessRows rows = { row("m", "", P::manufacturing), row("c", "m", P::cutting, false),
        row("r", "c", P::removalOperation), row("j", "m", P::joining), row("s", "", P::semiManufactured, false) };
    const auto graph = kelo::createProcessGraph(rows);
    ASSERT_TRUE(graph.has_value());
    // A row is active only if childrenActive holds for itself and for each row above it. "r" has
    // the flag set but fails through "c", while "j" is untouched by its sibling. An identifier not
    // in the graph counts as inactive.
    const std::pair<const char*, bool> cases[] = {
        { "m", true },
        { "c", false },
        { "r", false },
        { "j", true },
        { "s", false },
        { "unknown", false },
    };
    for (const auto& [identifier, active] : cases) {
        EXPECT_EQ(kelo::isProcessActive(identifier, *graph), active) << identifier;
    }

    // Put together by hand because buildProcessGraph returns no graph for a circle. Both rows have
    // childrenActive set, so the climb meets neither an inactive row nor a root; it has to end
    // anyway and answer false.
    kelo::ProcessGraph cyclic;
    cyclic.addVertex(row("a", "b", P::milling));
    cyclic.addVertex(row("b", "a", P::milling));
    cyclic.addArc(0, 1);
    cyclic.addArc(1, 0);
    EXPECT_FALSE(kelo::isProcessActive("a", cyclic));
}

TEST(ProcessRows, EqualityLeavesOutTheCostCenterButOrderDoesNot)
{
    ProcessRow a = row("a", "m", P::milling);
    ProcessRow b = a;
    b.costCenter = "1";
    // Both hold at once, so equality and order disagree: an ordered set keeps rows that differ
    // only in cost center as two entries, while a search by == takes them for the same row. Do not
    // swap one for the other when removing duplicates.
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    ProcessRow c = a;
    c.active = false;
    EXPECT_FALSE(a == c);
    // With the identifier equal, an inactive row sorts before an active one.
    EXPECT_TRUE(c < a);
    ProcessRow d = a;
    d.type = P::turning;
    EXPECT_TRUE(a < d);
    ProcessRow upper = a;
    upper.identifier = "B";
    EXPECT_TRUE(upper < a); // 'B' sorts before 'a' by code unit
}

} // namespace
