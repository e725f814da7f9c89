// cam.nest2 from a script: a nesting started with asyncNest, read back with
// util.getFutureResult and queried; bad input is a script error.
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>

#include <gtest/gtest.h>

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;
using kelo::testing::runText;

namespace {

// A 10 x 10 square with a 2 x 2 hole, three copies on a 100 x 100 sheet.
const char* const prelude
    = "var pt = function (x, y) { return { entries: [x, y] }; };\n"
      "var loop = function (c) { return { path: c.map(function (p, i) { var q = c[(i + 1) % c.length];\n"
      "  return { type: 1, from: pt(p[0], p[1]), to: pt(q[0], q[1]), center: pt(0, 0), radius: -1,\n"
      "    length: Math.hypot(q[0] - p[0], q[1] - p[1]) }; }) }; };\n"
      "var square = { outerPolygon: loop([[0, 0], [10, 0], [10, 10], [0, 10]]),\n"
      "  innerPolygons: [loop([[4, 4], [4, 6], [6, 6], [6, 4]])] };\n"
      "var sheet = loop([[0, 0], [100, 0], [100, 100], [0, 100]]);\n"
      "var input = function (count, distance) { return { parts: [{ iop: square, minCount: count, maxCount: count,\n"
      "  fixedRotations: [] }], targetBoundary: sheet, nestingDistance: distance }; };\n"
      "var config = { timeout: 500, numRelevantNestings: 0 };\n"
      "var n2 = kelo.cam.nest2;\n"
      "var scene = function () { return kelo.geo.util.createScene({ material: '', thickness: 0, identifier: '',\n"
      "  comment: '', globalMaterial: '' }); };\n"
      "var nested = function (count) { return kelo.util.getFutureResult(n2.asyncNest(input(count, 2), config)); };\n";

// Wraps the prelude and the body in one function that is called at once. This lets a body end with
// a return statement, keeps the variables out of the engine's global scope from one run to the
// next, and puts both texts in the same scope, so a body can replace a helper of the prelude by
// declaring it again.
ScriptResult run(MainScriptEngine& engine, const QString& body)
{
    return runText(engine, "n", QStringLiteral("(function () {\n") + prelude + body + QStringLiteral("\n})()"));
}

TEST(JsNest2, ANestingStartedFromAScriptIsReadBack)
{
    MainScriptEngine engine { false, false, {}, std::nullopt };
    // The volumes show what the last argument of netVolumeNestedParts does. The square has an area
    // of 100 and its hole one of 4. With 0 or 3 the hole is subtracted, 3 x (100 - 4) = 288; with
    // 5, more than the hole's area, it counts as filled, 3 x 100 = 300. The outline in "turned" is
    // the same square walked the other way round, and it must not be found as the part, although
    // it covers the same area.
    const auto result = run(engine,
        "var rep = nested(3);\n"
        "var iop = n2.partIop(rep, 0);\n"
        "var turned = { outerPolygon: loop([[0, 0], [0, 10], [10, 10], [10, 0]]), innerPolygons: iop.innerPolygons };\n"
        "var box = n2.nestingBoundingBox(rep, 0);\n"
        "var inside = box.lower.entries[0] >= 0 && box.lower.entries[1] >= 0 && box.upper.entries[0] <= 100\n"
        "  && box.upper.entries[1] <= 100;\n"
        "return JSON.stringify([n2.nestingDescriptors(rep), n2.partDescriptors(rep), n2.nestingMultiplicity(rep, 0),\n"
        "  n2.nesting(rep, 0).length, n2.nesting(rep, 0)[0].descriptor,\n"
        "  n2.netVolumeNestedParts(rep, 0, 0), n2.netVolumeNestedParts(rep, 0, 3), n2.netVolumeNestedParts(rep, 0, "
        "5),\n"
        "  n2.partDescriptorFromIop(rep, iop), n2.partDescriptorFromIop(rep, turned) === undefined,\n"
        "  n2.nestingTargetBoundary(rep, 0).path.length, inside,\n"
        "  kelo.util.getFutureResult(n2.asyncNest(input(1, 0), { timeout: 200, numRelevantNestings: 1 }))\n"
        "    !== undefined, typeof n2.addNestingToScene(scene(), rep, 0, {})]);");
    // ASSERT stops here on a script error and prints its text; comparing the return value would
    // say nothing about the cause.
    ASSERT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
    // The values stand in the order of the script's array: one nesting with descriptor 0, one part
    // with descriptor 0, multiplicity 1, three placed copies, the first of them part 0, the three
    // volumes, the part found by its own polygon, the reversed one not found, four boundary
    // segments, the box inside the sheet, a result for a nesting without distance, and a scene
    // object.
    EXPECT_EQ(result.returnValue.toString().toStdString(), "[[0],[0],1,3,0,288,288,300,0,true,4,true,true,\"object\"]");
}

TEST(JsNest2, NothingThatFitsGivesAnUndefinedResult)
{
    MainScriptEngine engine { false, false, {}, std::nullopt };
    // A 300 x 300 part cannot lie on the 100 x 100 sheet, but the input itself is valid, so the
    // call succeeds with undefined instead of raising an error. String() turns that into text,
    // which tells it apart from an empty return value.
    const auto result = run(engine,
        "var big = { parts: [{ iop: { outerPolygon: loop([[0, 0], [300, 0], [300, 300], [0, 300]]),\n"
        "  innerPolygons: [] }, minCount: 1, maxCount: 1, fixedRotations: [] }], targetBoundary: sheet,\n"
        "  nestingDistance: 0 };\n"
        "return String(kelo.util.getFutureResult(n2.asyncNest(big, config)));");
    ASSERT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
    EXPECT_EQ(result.returnValue.toString(), "undefined");
}

TEST(JsNest2, ATimeoutThatEndsBeforeTheNoFitTablesGivesAnUndefinedResult)
{
    // The timeout bounds the whole nesting: forty rotations of the square
    // make 820 no-fit regions, which take far longer than a millisecond, and
    // the call ends with the result of a timeout too short for any layout.
    // The same parts with the time for their tables are nested.
    MainScriptEngine engine { false, false, {}, std::nullopt };
    // The 820 regions are the pairs of forty rotations, each also paired with itself: 40 x 41 / 2.
    // The angles run from 0 to 351 in steps of 9, so no value repeats. Both calls take the same
    // input and differ in the timeout alone, so the first result can be undefined for no other
    // reason than the time.
    const auto result = run(engine,
        "var turns = []; for (var i = 0; i < 40; ++i) { turns.push(i * 9); }\n"
        "var many = input(3, 2); many.parts[0].fixedRotations = turns;\n"
        "var short = kelo.util.getFutureResult(n2.asyncNest(many, { timeout: 1, numRelevantNestings: 0 }));\n"
        "var long = kelo.util.getFutureResult(n2.asyncNest(many, { timeout: 600000, numRelevantNestings: 0 }));\n"
        "return String(short) + ' ' + n2.nesting(long, 0).length;");
    ASSERT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
    EXPECT_EQ(result.returnValue.toString().toStdString(), "undefined 3");
}

// The nesting methods of cam.util read the same nesting.
TEST(JsNest2, CamUtilReadsTheNestingToo)
{
    MainScriptEngine engine { false, false, {}, std::nullopt };
    // extractNestingParts gives a list per nesting, here one list with two copies. "same" and
    // "local" compare JSON text, so the members must agree in order and in their exact numbers.
    // "local" also shows that a nested part carries its polygon in the part's own coordinates, as
    // partIop returns it, and not moved to its place on the sheet.
    const auto result = run(engine,
        "var rep = nested(2), u = kelo.cam.util;\n"
        "var sheets = u.extractNesting(rep).sheets;\n"
        "var parts = u.extractNestingParts(rep);\n"
        "var boxes = u.computeNestingBoundingBoxes(rep);\n"
        "var same = JSON.stringify(boxes[0]) === JSON.stringify(n2.nestingBoundingBox(rep, 0));\n"
        "var local = JSON.stringify(parts[0][0].innerOuterPolygon) === JSON.stringify(n2.partIop(rep, 0));\n"
        "return JSON.stringify([sheets, parts.length, parts[0].length, boxes.length, same, local,\n"
        "  typeof u.addNestingToScene(scene(), rep, {})]);");
    ASSERT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
    EXPECT_EQ(result.returnValue.toString().toStdString(),
        "[[{\"dimX\":100,\"dimY\":100,\"multiplicity\":1}],1,2,1,true,true,\"object\"]");
}

TEST(JsNest2, BadInputIsAScriptError)
{
    MainScriptEngine engine { false, false, {}, std::nullopt };
    struct Case {
        const char* call;
        const char* says;
    };
    // nested(1) has one nesting and one part, both with descriptor 0, so -1 and 1 lie just outside
    // the range on either side. The rows expect two kinds of refusal. A handle with reference -1,
    // an empty path or a configuration without members fails while the argument is converted; a
    // count of -2, a distance of NaN or a timeout of -5 converts and is then refused as nesting
    // input.
    const Case cases[] = {
        { "n2.nesting(nested(1), -1)", "cam.nest2.nestingImpl(): nestingDescriptor out of bounds" },
        { "n2.nesting(nested(1), 1)", "cam.nest2.nestingImpl(): nestingDescriptor out of bounds" },
        { "n2.nestingMultiplicity(nested(1), 4)", "cam.nest2.nestingMultiplicityImpl(): nestingDescriptor out of" },
        { "n2.addNestingToScene(scene(), nested(1), 2, {})",
            "cam.nest2.addNestingToSceneImpl(): nestingDescriptor out of bounds" },
        { "n2.partIop(nested(1), 1)", "cam.nest2.partIopImpl(): part descriptor out of bounds" },
        { "n2.nestingDescriptors({ _referenceId: -1 })", "Error converting script argument of type" },
        { "n2.netVolumeNestedParts({ _referenceId: -1 }, 0, 0)", "Error converting script argument of type" },
        { "kelo.cam.util.computeNestingBoundingBoxes({ _referenceId: -1 })",
            "Error converting script argument of type" },
        { "kelo.cam.util.addNestingToScene(scene(), { _referenceId: -1 }, {})",
            "Error converting script argument of type" },
        { "n2.asyncNest(input(-2, 0), config)", "Nesting input invalid" },
        { "n2.asyncNest(input(1, NaN), config)", "Nesting input invalid" },
        { "n2.asyncNest(input(1, 0), { timeout: -5, numRelevantNestings: 0 })", "Nesting input invalid" },
        { "n2.asyncNest({ parts: [], targetBoundary: { path: [] }, nestingDistance: 0 }, config)",
            "Error converting script argument of type" },
        { "n2.asyncNest(input(1, 0), {})", "Error converting script argument of type" },
    };
    // One engine serves all rows, so an error in one row must leave it usable for the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const auto result = run(engine, QStringLiteral("return ") + c.call + ";");
        EXPECT_EQ(result.type, ScriptResult::Type::Error);
        // The row holds a part of the message, so the test does not depend on the text around it.
        EXPECT_TRUE(result.error.contains(c.says)) << result.error.toStdString();
    }
}

} // namespace

namespace {

// A refusal reaches the script with its reason, whether the nesting runs in
// the call or as a task on the pool, and names the value that was wrong.
TEST(JsNest2, ARefusalNamesItsReasonAndValueInEveryMode)
{
    struct Case {
        const char* call;
        const char* says;
    };
    // In the first row the sheet is 100 x 0.001, which gives the area of 0.1 in the message. The
    // distance is measured against the box of the sheet: 100.5 is already refused for a box of 100
    // x 100. Where a row expects a number in the message, it is the value as the script passed it,
    // so that the user can find it in the input.
    const Case cases[] = {
        // Found by the engine, inside the task.
        { "nested({ parts: [{ iop: square, minCount: 2, maxCount: 2, fixedRotations: [] }],\n"
          "  targetBoundary: loop([[0, 0], [100, 0], [100, 0.001], [0, 0.001]]), nestingDistance: 0 })",
            "Nesting input invalid: nesting boundary encloses no area on the nesting grid: its own area is 0.1" },
        // Found before the task starts.
        { "nested(input(2, 300))", "Nesting input invalid: nesting distance is larger than the boundary" },
        { "nested(input(2.5, 0))", "field \"parts[0].minCount\" is 2.5, which is not a whole number" },
        { "nested({ parts: [{ iop: square, minCount: 1, maxCount: 2.5, fixedRotations: [] }], targetBoundary: sheet,\n"
          "  nestingDistance: 0 })",
            "field \"parts[0].maxCount\" is 2.5, which is not a whole number" },
        // A distance beyond the sheet would leave no room for two parts; one
        // whose grid growth overflows would place them touching.
        { "nested(input(2, 1e308))",
            "Nesting input invalid: nesting distance is larger than the boundary: 1e+308 against its box of 100 x "
            "100" },
        { "nested(input(2, 1e9))",
            "Nesting input invalid: nesting distance is larger than the boundary: 1000000000 against its box of 100 x "
            "100" },
        { "nested(input(2, 100.5))", "Nesting input invalid: nesting distance is larger than the boundary: 100.5" },
        { "nested({ parts: [{ iop: { outerPolygon: loop([[0, 0], [1e-9, 0], [1e-9, 1e-9], [0, 1e-9]]),\n"
          "  innerPolygons: [] }, minCount: 1, maxCount: 1, fixedRotations: [] }], targetBoundary: sheet,\n"
          "  nestingDistance: 0 })",
            "Nesting input invalid: part 0: the outer contour has no segment left: every segment is shorter than "
            "1e-4, the resolution of the geometry" },
        { "nested({ parts: [{ iop: { outerPolygon: loop([[0, 0], [10, 0], [NaN, 10], [0, 10]]),\n"
          "  innerPolygons: [] }, minCount: 1, maxCount: 1, fixedRotations: [] }], targetBoundary: sheet,\n"
          "  nestingDistance: 0 })",
            "field \"parts[0].iop.outerPolygon\" is a path with a point that is not finite (path[1].to is (NaN, "
            "10))" },
        { "nested({ parts: [], targetBoundary: loop([[0, 0], [100, 0], [100, Infinity], [0, 100]]),\n"
          "  nestingDistance: 0 })",
            "field \"targetBoundary\" is a path with a point that is not finite (path[1].to is (100, Infinity))" },
    };
    for (const bool threaded : { false, true }) {
        // The first argument chooses whether the engine runs tasks on the pool. Both modes must
        // report the same text, although in one of them the refusal has to travel through the
        // future.
        MainScriptEngine engine { threaded, false, {}, std::nullopt };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.call) + (threaded ? ", threads" : ", single thread"));
            // The prelude's nested() takes a count, while these rows pass a whole input. The body
            // declares it again in the same function, and the later assignment wins. The future is
            // read inside the helper, so an error raised in the call and one raised in the task
            // both end the script.
            const auto result = run(engine,
                QStringLiteral("var nested = function (i) { return kelo.util.getFutureResult(n2.asyncNest(i, "
                               "config)); };\nreturn ")
                    + c.call + ";");
            EXPECT_EQ(result.type, ScriptResult::Type::Error);
            // EXPECT lets the remaining rows run after a mismatch, and the trace above says which
            // call and which mode it was.
            EXPECT_TRUE(result.error.contains(c.says)) << result.error.toStdString();
        }
    }
}

// The nesting grid follows the sheet's size, not its place: a sheet far from
// the origin is nested where it lies.
TEST(JsNest2, ASheetFarFromTheOriginIsNestedWhereItLies)
{
    for (const bool threaded : { false, true }) {
        SCOPED_TRACE(threaded ? "threads" : "single thread");
        MainScriptEngine engine { threaded, false, {}, std::nullopt };
        // The sheet spans 1e7 to 1e7 + 100 on both axes, while the square is still given near the
        // origin. The box is compared without a tolerance, so a copy that sticks out by rounding
        // would fail.
        const auto result = run(engine,
            "var far = loop([[1e7, 1e7], [1e7 + 100, 1e7], [1e7 + 100, 1e7 + 100], [1e7, 1e7 + 100]]);\n"
            "var rep = kelo.util.getFutureResult(n2.asyncNest({ parts: [{ iop: square, minCount: 3, maxCount: 3,\n"
            "  fixedRotations: [] }], targetBoundary: far, nestingDistance: 2 }, config));\n"
            "var box = n2.nestingBoundingBox(rep, 0);\n"
            "return JSON.stringify([n2.nestingDescriptors(rep).length, n2.nesting(rep, 0).length,\n"
            "  box.lower.entries[0] >= 1e7 && box.lower.entries[1] >= 1e7 && box.upper.entries[0] <= 1e7 + 100\n"
            "  && box.upper.entries[1] <= 1e7 + 100, n2.netVolumeNestedParts(rep, 0, 0)]);");
        ASSERT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
        // One nesting with three copies, all inside the sheet, and the net area 3 x (100 - 4) =
        // 288, the same as near the origin.
        EXPECT_EQ(result.returnValue.toString().toStdString(), "[1,3,true,288]");
    }
}

} // namespace
