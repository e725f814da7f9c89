// cam.bend from a script: table rows in, ordered die choices out; the zones
// the lower dies touch on a flat part and the contour pieces inside them;
// options of unknown dies, unknown bends and unreadable arguments end the run.
#include "scriptenginetesting.h"

#include <kelo/base/cam/twodimrepresentation.h>
#include <kelo/base/cam/workstep.h>
#include <kelo/base/documentgraph/documentgraph.h>
#include <kelo/base/documentgraph/graphnode.h>
#include <kelo/scripting/scriptengine.h>

#include <gtest/gtest.h>

#include <memory>

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;
using kelo::testing::runText;

namespace {

// Drives die selection and the bend zone methods with script text and compares the returned text
// or the end of the error. The die tests put these tables before each call and vary the arguments.
// The zone tests build a representation in C++, publish it on a document graph and then run a
// script body that finds it as `r`, so publish has to come before run. Geometry is turned into
// rounded text inside the script, which makes the order of zones, corners and segments part of
// what is compared.
const QString tables
    = QStringLiteral("var upper = [{ identifier: 'U1', name: 'U1', exportIdentifier: '', radius: 1 }];\n"
                     "var lower = [{ identifier: 'L16', name: 'L16', exportIdentifier: '', openingWidth: 16 }];\n"
                     "var option = function (u, l) { return { sheetBendingMaterialId: 'steel', upperDieGroupId: u,\n"
                     "  lowerDieGroupId: l, thickness: 2, bendAngle: 90, innerRadius: 2, sharpDeduction: 0 }; };\n"
                     "var query = { thickness: 2, bendAngle: Math.PI / 2, maxOpeningWidth: 30 };\n");

TEST(JsBend, SelectDieGroupsOrdersTheChoicesOfTheSubmittedTables)
{
    MainScriptEngine engine { false, false, {}, std::nullopt };
    // The option states its angle as 90 and the query as Math.PI / 2, and the option is still
    // expected as the first choice.
    const ScriptResult result = runText(engine, "b",
        tables
            + "var c = kelo.cam.bend.selectDieGroups([option('U1', 'L16')], upper, lower, [], query, 2);\n"
              "c.map(function (x) { return x.type + ':' + x.upperDieGroupId + ':' + x.baseClass.innerRadius; })"
              ".join(' ');");
    ASSERT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
    // The neutral axis choice has an empty upper die group, hence the two colons in a row; the
    // inner radius 2 passed as last argument shows up in both choices.
    EXPECT_EQ(result.returnValue.toString(), QString("database:U1:2 neutralAxis::2"));
    // With no options submitted there is nothing to take from the tables, and the neutral axis
    // choice remains as the single result instead of an empty list.
    const ScriptResult none = runText(engine, "n",
        tables
            + "kelo.cam.bend.selectDieGroups([], upper, lower, [], query, 2).map(function (x) { return x.type; })"
              ".join(' ');");
    EXPECT_EQ(none.returnValue.toString(), QString("neutralAxis"));
    // A text that reads as a number is that number.
    const ScriptResult text = runText(engine, "t",
        tables
            + "kelo.cam.bend.selectDieGroups([], upper, lower, [], { thickness: '2', bendAngle: 1, maxOpeningWidth: "
              "' 30 ' }, '2.5').map(function (x) { return x.type + ':' + x.thickness + ':' + x.baseClass.innerRadius; "
              "}).join(' ');");
    ASSERT_EQ(text.type, ScriptResult::Type::Success) << text.error.toStdString();
    // The width ' 30 ' is not part of this text, so it is the success of the run that shows blanks
    // around a number are accepted. Thickness and radius are checked by value: joined into a
    // string, '2' and 2 look alike.
    EXPECT_EQ(text.returnValue.toString(), QString("neutralAxis:2:2.5"));
}

TEST(JsBend, UnknownDiesAndUnreadableArgumentsAreScriptErrors)
{
    // `call` holds just the argument list, which the loop puts between the parentheses of
    // selectDieGroups; `error` is the end of the expected message.
    struct Case {
        const char* call;
        const char* error;
    };
    // In the second case the unknown lower die L9 of the first option is reported, not the unknown
    // upper die U9 of the second. Checking all upper dies before any lower die would therefore
    // change the message.
    const Case cases[] = {
        { "[option('U9', 'L16')], upper, lower, [], query, 2",
            "cam.bend.selectDieGroups(): Invalid option submitted. Expecting upperDieGroup of each option to be "
            "part of submitted upperDieGroups" },
        // The upper die group is looked at first, option by option.
        { "[option('U1', 'L9'), option('U9', 'L16')], upper, lower, [], query, 2",
            "cam.bend.selectDieGroups(): Invalid option submitted. Expecting lowerDieGroup of each option to be "
            "part of submitted lowerDieGroups" },
        { "[], upper, lower, [], query, { r: 2 }",
            "Error converting script argument of type number (argument 6 \"innerRadius\" is an object) "
            "for function \"selectDieGroups\"" },
        // A text that reads as no number is no radius of 0.
        { "[], upper, lower, [], query, 'two'",
            "Error converting script argument of type number (argument 6 \"innerRadius\" is a string) "
            "for function \"selectDieGroups\"" },
        { "[], upper, lower, [], query, ''",
            "Error converting script argument of type number (argument 6 \"innerRadius\" is a string) "
            "for function \"selectDieGroups\"" },
        { "[], upper, lower, [], { thickness: 'thin', bendAngle: 1, maxOpeningWidth: 20 }, 2",
            "Error converting script argument of type DieSelectorQuery (argument 5 \"query\", field \"thickness\" is "
            "a string) for function \"selectDieGroups\"" },
        { "[], upper, lower, [], { thickness: 2, bendAngle: 'steep', maxOpeningWidth: 20 }, 2",
            "Error converting script argument of type DieSelectorQuery (argument 5 \"query\", field \"bendAngle\" is "
            "a string) for function \"selectDieGroups\"" },
        // The radius is read first: its error wins.
        { "[], upper, lower, [], { thickness: 2, bendAngle: 1, maxOpeningWidth: 'wide' }, 'two'",
            "Error converting script argument of type number (argument 6 \"innerRadius\" is a string) "
            "for function \"selectDieGroups\"" },
    };
    // One engine runs all the cases, so a failed run must leave it fit for the next one.
    MainScriptEngine engine { false, false, {}, std::nullopt };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const ScriptResult result
            = runText(engine, "e", tables + "kelo.cam.bend.selectDieGroups(" + QString::fromLatin1(c.call) + ");");
        EXPECT_EQ(result.type, ScriptResult::Type::Error);
        // Comparing the end leaves open what the engine puts in front of the message.
        EXPECT_TRUE(result.error.endsWith(QString::fromLatin1(c.error))) << result.error.toStdString();
    }
}

// A flat part on a document graph of one bending node, so that scripts reach
// its representation through node.twoDimRep.
class JsBendZones : public ::testing::Test {
protected:
    void publish(const kelo::cam::TwoDimRepresentation& rep)
    {
        auto node = kelo::createGraphNode();
        node->workStep.type = kelo::cam::WorkStepType::sheetBending;
        node->processingState = kelo::GraphNodeProcessingState::Finished;
        node->workStep.twoDimInput = kelo::cam::WorkStep::TwoDimInput { nullptr, 2.0 };
        // The representation is copied here, so a test may pass a temporary, and changes it makes
        // to its own object after publish do not reach the script.
        node->workStep.twoDimRep = std::make_shared<const kelo::cam::TwoDimRepresentation>(rep);
        auto graph = std::make_shared<kelo::DocumentGraph>();
        graph->addVertex(node);
        // The test emits the engine's signal itself to hand over the graph. This comes last, when
        // the node is filled and already a vertex, because scripts look it up as vertex 0.
        emit engine.documentGraphChanged(graph);
    }

    // The body is wrapped in a function so that it can use `return` and so that the helpers stay
    // local to one run. `p` rounds to three decimals, which hides floating-point noise: 22.9999999
    // becomes 23. `seg` prints type, start and end, so the centre of an arc is not compared.
    ScriptResult run(const QString& body)
    {
        return runText(engine, "z",
            QStringLiteral("(function () { var b = kelo.cam.bend;"
                           " var r = kelo.node.twoDimRep(kelo.graph.vertices()[0]);"
                           " var p = function (x) { return Math.round(x * 1000) / 1000; };"
                           " var seg = function (s) { return s.type + '(' + [s.content.from.entries[0],"
                           " s.content.from.entries[1], s.content.to.entries[0], s.content.to.entries[1]].map(p).join()"
                           " + ')'; };")
                + body + QStringLiteral("})()"));
    }
    std::string text(const QString& body)
    {
        const auto result = run(body);
        // ASSERT_EQ cannot be used in a function that returns a value, so after a failed run the
        // text is still returned and the caller's comparison goes on.
        EXPECT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
        return result.returnValue.toString().toStdString();
    }

    // GoogleTest builds a new fixture for each test, so a graph published in one test is not seen
    // by another.
    kelo::backend::MainScriptEngine engine { false, false, {}, std::nullopt };
};

// With x0 < x1 and y0 < y1 the sides run counter-clockwise from the lower left corner, each
// starting where the last one ended. Holes get the same direction as outlines, and the expected
// segment texts depend on this order.
nkgeo::d2::Polygon square(double x0, double y0, double x1, double y1)
{
    nkgeo::d2::Path path;
    path.emplace_back(nkgeo::Point2d(x0, y0), nkgeo::Point2d(x1, y0));
    path.emplace_back(nkgeo::Point2d(x1, y0), nkgeo::Point2d(x1, y1));
    path.emplace_back(nkgeo::Point2d(x1, y1), nkgeo::Point2d(x0, y1));
    path.emplace_back(nkgeo::Point2d(x0, y1), nkgeo::Point2d(x0, y0));
    return nkgeo::d2::Polygon(path);
}

// A 100 x 50 plate with bend 0 along y = 20 (from x 0 to 100) and bend 1
// along x = 70 (a line of two pieces); one hole crosses bend 0's band, one
// round hole lies clear of every band.
kelo::cam::TwoDimRepresentation plate()
{
    kelo::cam::TwoDimRepresentation rep;
    nkgeo::d2::InnerOuterPolygon iop;
    iop.outerPolygon = square(0, 0, 100, 50);
    // The hole spans y 21 to 30, so it begins above bend 0 at y = 20 and reaches into the bend's
    // stored zone, which ends at 22.
    iop.innerPolygons.push_back(square(10, 21, 14, 30));
    nkgeo::d2::Path circle;
    // Two counter-clockwise half circles of radius 2 about (40, 40): this one runs over the top
    // from x = 42 to 38, the next returns along the bottom.
    circle.emplace_back(
        nkgeo::Point2d(42, 40), nkgeo::Point2d(38, 40), nkgeo::Point2d(40, 40), nkgeo::d2::Segment::Type::arcCcw);
    circle.emplace_back(
        nkgeo::Point2d(38, 40), nkgeo::Point2d(42, 40), nkgeo::Point2d(40, 40), nkgeo::d2::Segment::Type::arcCcw);
    iop.innerPolygons.push_back(nkgeo::d2::Polygon(circle));
    rep.innerOuterPolygons.push_back(iop);
    rep.bendLines.push_back(nkgeo::d2::Path { nkgeo::d2::Segment({ 0.0, 20.0 }, { 100.0, 20.0 }) });
    // Both pieces lie on one straight line, so the chord from first to last point is the whole
    // bend from (70, 0) to (70, 50).
    rep.bendLines.push_back(nkgeo::d2::Path {
        nkgeo::d2::Segment({ 70.0, 0.0 }, { 70.0, 25.0 }), nkgeo::d2::Segment({ 70.0, 25.0 }, { 70.0, 50.0 }) });
    nkgeo::d2::InnerOuterPolygon zone0;
    zone0.outerPolygon = square(0, 18, 100, 22);
    nkgeo::d2::InnerOuterPolygon zone1;
    zone1.outerPolygon = square(68, 0, 72, 50);
    // The outer list follows the order of bendLines, with one zone for each bend, 2 to either side
    // of its line.
    rep.bendZones = { { zone0 }, { zone1 } };
    return rep;
}

TEST_F(JsBendZones, AffectZonesAreRectanglesAboutTheChordOfEachEntry)
{
    // There is no contour here, just a bend line: the zones must come out of bendLines alone.
    kelo::cam::TwoDimRepresentation rep;
    rep.bendLines.push_back(nkgeo::d2::Path { nkgeo::d2::Segment({ 0.0, 0.0 }, { 10.0, 0.0 }) });
    publish(rep);
    // Printing the start point of each segment is enough to name all corners, since the path is
    // closed.
    const QString corners
        = QStringLiteral("return z.map(function (q) { return q.path.map(function (s) { return '(' + [s.from.entries[0],"
                         " s.from.entries[1]].map(p).join() + ')'; }).join(''); }).join(' ');");
    struct Case {
        const char* entries;
        const char* zones;
    };
    // The distance applies to either side of the line: 2 about y = 0 gives a band from -2 to 2,
    // four wide. The corners start on the left of the line's direction, at its first point, and
    // run counter-clockwise. In the second case three entries give two zones, so a position in the
    // result is not the position of the entry.
    const Case cases[] = {
        { "[{ bendDescriptor: 0, affectDistance: 2 }]", "(0,2)(0,-2)(10,-2)(10,2)" },
        // Repeated entries give one zone each; distances below 1e-6 none.
        { "[{ bendDescriptor: 0, affectDistance: 1 }, { bendDescriptor: 0, affectDistance: 0 },"
          " { bendDescriptor: 0, affectDistance: 3 }]",
            "(0,1)(0,-1)(10,-1)(10,1) (0,3)(0,-3)(10,-3)(10,3)" },
        { "[]", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        EXPECT_EQ(
            text(QStringLiteral("var z = b.computeLowerDieAffectZones(r, ") + c.entries + ");" + corners), c.zones);
    }
}

TEST_F(JsBendZones, AffectedSegmentsAreTheInnerContourPiecesInsideTheZones)
{
    publish(plate());
    struct Case {
        const char* entries;
        const char* segments;
    };
    // In the first case the bottom side at y = 21 stays whole, the two upright sides are cut at 20
    // + 3 = 23 and the top at y = 30 drops out. The cut lies at 23 and not at 22, so the distance
    // of the entry counts and not the stored bend zone. The plate's own outline also crosses the
    // band but is not listed. In the second case 0.5 leaves a band from 19.5 to 20.5, which ends
    // below the hole; had the first entry still counted, its three pieces would appear.
    const Case cases[] = {
        // The hole's sides are cut where they leave the band y in [17, 23].
        { "[{ bendDescriptor: 0, affectDistance: 3 }]", "line(10,21,14,21) line(14,21,14,23) line(10,23,10,21)" },
        // A later entry for the same bend replaces the earlier one.
        { "[{ bendDescriptor: 0, affectDistance: 3 }, { bendDescriptor: 0, affectDistance: 0.5 }]", "" },
        // The round hole has its right half in bend 1's widened band (x in [40, 100]), the other hole is outside.
        { "[{ bendDescriptor: 1, affectDistance: 30 }]", "arc(42,40,40,42) arc(40,38,42,40)" },
        { "[{ bendDescriptor: 1, affectDistance: 1 }]", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        EXPECT_EQ(
            text(QStringLiteral("return b.affectedSegments(r, ") + c.entries + ").map(seg).join(' ');"), c.segments);
    }
    // Two bends with one zone each come back as one flat list, and each zone is a rectangle of
    // four sides.
    EXPECT_EQ(
        text("return b.extractBendZones(r).map(function (z) { return z.outerPolygon.path.length; }).join();"), "4,4");
}

TEST_F(JsBendZones, UnknownBendsLinesWithoutLengthAndNullHandlesAreScriptErrors)
{
    // The plate brings bends 0 and 1, so the line added next is bend 2 and 3 is the first
    // descriptor out of range.
    auto rep = plate();
    // A closed bend line has no direction to lay a zone along.
    rep.bendLines.push_back(nkgeo::d2::Path { nkgeo::d2::Segment({ 5.0, 5.0 }, { 5.0, 5.0 }) });
    // Publishing copies the representation, so the extra bend line has to be in place by now.
    publish(rep);
    struct Case {
        const char* call;
        const char* error;
    };
    // A valid entry before the unknown bend 3 does not help: the call fails as a whole and gives
    // no partial result. Where a handle or descriptor cannot be converted, the expected text is
    // just the tail that names the function.
    const Case cases[] = {
        { "computeLowerDieAffectZones(r, [{ bendDescriptor: 3, affectDistance: 1 }])",
            "cam.bend.computeLowerDieAffectZones(): At least one bendDescriptor is invalid" },
        // Both zone methods name the same function in this text.
        { "affectedSegments(r, [{ bendDescriptor: 0, affectDistance: 1 }, { bendDescriptor: 3, affectDistance: 1 }])",
            "cam.bend.computeLowerDieAffectZones(): At least one bendDescriptor is invalid" },
        { "affectedSegments(r, [{ bendDescriptor: -1, affectDistance: 1 }])",
            "cam.bend.computeLowerDieAffectZones(): At least one bendDescriptor is invalid" },
        { "computeLowerDieAffectZones(r, [{ bendDescriptor: 2, affectDistance: 1 }])",
            "cam.bend.computeLowerDieAffectZones(): The bend line of bendDescriptor 2 has no length" },
        { "affectedSegments(r, [{ bendDescriptor: 2, affectDistance: 1 }])",
            "cam.bend.affectedSegments(): The bend line of bendDescriptor 2 has no length" },
        { "extractBendZones({ _referenceId: -1 })", "for function \"extractBendZones\"" },
        { "affectedSegments({ _referenceId: -1 }, [])", "for function \"affectedSegments\"" },
        { "computeLowerDieAffectZones(r, [{ bendDescriptor: {}, affectDistance: 1 }])",
            "for function \"computeLowerDieAffectZones\"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // `run` is used here and not `text`, which would report the intended failure as a failed
        // expectation.
        const auto result = run(QStringLiteral("return b.") + c.call + ";");
        EXPECT_EQ(result.type, ScriptResult::Type::Error);
        EXPECT_TRUE(result.error.endsWith(QString::fromLatin1(c.error))) << result.error.toStdString();
    }
    // Without a zone the line needs no length.
    EXPECT_EQ(text("return b.computeLowerDieAffectZones(r, [{ bendDescriptor: 2, affectDistance: 0 }]).length;"), "0");
}

} // namespace
