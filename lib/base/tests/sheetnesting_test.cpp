// The nesting of sheet work steps through the real engine, checked by the
// independent layout checker of the engine's tests.
#include "layoutchecker.h"

#include <kelo/base/cam/camexception.h>
#include <kelo/base/cam/nest3/prismprenesting.h>
#include <kelo/base/cam/sheetnesting.h>
#include <kelo/base/cam/sheetpartlimit.h>
#include <kelo/base/cam/sumcrossinglimit.h>
#include <nkgeo/d3/assembly.h>

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nknest/nestexception.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using kelo::cam::NestorConfig;
using kelo::cam::NestorInput;
using kelo::cam::WorkStep;
using kelo::cam::WorkStepType;
using nkgeo::d2::Segment;

nkgeo::d2::Polygon rectangle(double x0, double y0, double x1, double y1)
{
    return nkgeo::d2::createRectangle({ x0, y0 }, { x1, y1 });
}

// Two counter-clockwise half circles about one centre: over the top from the right point to the
// left one, then back underneath. The part is a true circle, not a polygon approximating one.
nkgeo::d2::Polygon disc(double cx, double cy, double r)
{
    nkgeo::d2::Path path { Segment({ cx + r, cy }, { cx - r, cy }, { cx, cy }, Segment::Type::arcCcw),
        Segment({ cx - r, cy }, { cx + r, cy }, { cx, cy }, Segment::Type::arcCcw) };
    return nkgeo::d2::Polygon(path);
}

// An L whose outer contour runs clockwise, so the nesting has to turn it.
nkgeo::d2::Polygon clockwiseL()
{
    // The corners go up the left edge first, which makes the sense clockwise. The shape covers 30
    // x 80 + 60 x 30 = 4200, so its signed area is -4200.
    const std::vector<nkgeo::Point2d> p { { 0, 0 }, { 0, 80 }, { 30, 80 }, { 30, 30 }, { 90, 30 }, { 90, 0 } };
    nkgeo::d2::Path path;
    // The modulus joins the last corner to the first and closes the contour.
    for (std::size_t i = 0; i < p.size(); ++i) {
        path.emplace_back(p[i], p[(i + 1) % p.size()]);
    }
    return nkgeo::d2::Polygon(path);
}

// A part with a hole, one with a clockwise contour and two fixed rotations, and a round one.
// Minimum and maximum are equal for each, so exactly 6 + 4 + 5 = 15 copies have to be placed.
// Tests take a fresh copy and alter it.
NestorInput mixedInput()
{
    NestorInput input;
    input.targetBoundary = rectangle(0, 0, 1000, 500);
    input.nestingDistance = 5;
    input.parts.push_back({ { rectangle(0, 0, 200, 100), { rectangle(50, 25, 150, 75) } }, 6, 6, {} });
    input.parts.push_back({ { clockwiseL(), {} }, 4, 4, { 0, 90 } });
    input.parts.push_back({ { disc(0, 0, 40), {} }, 5, 5, {} });
    return input;
}

// Type and content are set together, because a sheet step is expected to hold the details of its
// own type.
WorkStep sheetStep(double thickness)
{
    WorkStep step;
    step.type = WorkStepType::sheet;
    step.content = kelo::cam::WorkStepDataContent<WorkStepType::sheet> { thickness };
    return step;
}

// The engine's result form of a stored nesting, for the checker.
nknest::api::Result engineForm(const kelo::cam::NestingResult& result)
{
    // Parts and placements are copied in their stored order. The part index of a placement is a
    // position in that list, so reordering or skipping a part would make the checker look at the
    // wrong shape.
    nknest::api::Result out;
    for (const auto& part : result.parts) {
        out.parts.parts.push_back({ part.iop, part.area, 0., part.inputIndex });
    }
    for (const auto& nesting : result.nestings) {
        nknest::api::Nesting n;
        // The two forms number the boundaries with different integer types, hence the cast.
        n.boundaryIndex = static_cast<std::int32_t>(nesting.targetBoundaryIndex);
        n.multiplicity = nesting.multiplicity;
        for (const auto& placed : nesting.nestedParts) {
            n.nestedParts.push_back({ placed.partIndex, placed.transformation });
        }
        out.nestings.push_back(std::move(n));
    }
    return out;
}

// Counts the placements drawn, not the pieces cut: a nesting of 4 parts with multiplicity 3 adds
// 4, not 12. This is the number that has to match the placed bodies of the assembly.
std::size_t placements(const kelo::cam::NestingResult& result)
{
    std::size_t n = 0;
    for (const auto& nesting : result.nestings) {
        n += nesting.nestedParts.size();
    }
    return n;
}

// Runs the whole way from the input to the stored nesting and its assembly. The layout is not
// compared with a fixed result, which could change with the engine; it is checked for validity and
// for the number of copies.
TEST(SheetNesting, WorkStepNestsEveryPartAndPassesTheChecker)
{
    const auto input = mixedInput();
    const NestorConfig config { 1000, 0 };
    const auto reply = kelo::cam::updateNestorInput(sheetStep(2.), { input, config });
    ASSERT_EQ(reply.status, 1);
    // On success the member is absent altogether, unlike in sheet cutting, where it is present and
    // empty.
    EXPECT_FALSE(reply.replyStateIndicators.member<WorkStepType::sheet>().has_value());
    ASSERT_TRUE(reply.workStep.twoDimRep);
    const auto& result = reply.workStep.twoDimRep->nestingResult;
    ASSERT_FALSE(result.nestings.empty());
    ASSERT_EQ(result.boundaries.size(), 1U);
    for (const auto& nesting : result.nestings) {
        // There is one boundary, so every nesting has to refer to index 0.
        EXPECT_EQ(nesting.targetBoundaryIndex, 0U);
    }

    // Settings and parts are derived again from the input with the functions the nesting uses. The
    // checker then judges the layout by the request and not by what the result says about itself.
    const auto settings = kelo::cam::nestingSettings(input, config, true);
    const auto parts = kelo::cam::prepareNestingParts(input, settings);
    const auto checked = nknest::testing::checkLayout(parts, settings, engineForm(result), true);
    // Comparing the text instead of a flag prints the checker's findings when it fails.
    EXPECT_EQ(checked.errors, "");
    // Every copy asked for is on a sheet.
    std::vector<long long> counts(input.parts.size(), 0);
    for (const auto& nesting : result.nestings) {
        for (const auto& placed : nesting.nestedParts) {
            // A placement names a prepared part, and that part names the input it was made from.
            // Each placement counts once per identical sheet: 2 placements on a nesting with
            // multiplicity 3 are 6 copies.
            counts[static_cast<std::size_t>(result.parts[placed.partIndex].inputIndex)] += nesting.multiplicity;
        }
    }
    for (std::size_t i = 0; i < input.parts.size(); ++i) {
        // Neither fewer nor more: the checker accepts a layout by its geometry, so the totals are
        // compared here.
        EXPECT_EQ(counts[i], input.parts[i].maxCount) << "part " << i;
    }
    // The stored part polygons are turned counter-clockwise.
    for (const auto& part : result.parts) {
        // The L was given with -4200, so this fails if it is passed through unturned.
        EXPECT_GT(part.iop.outerPolygon.signedArea(), 0.);
    }

    ASSERT_TRUE(reply.workStep.assembly);
    // One subassembly per placement. Sheets that are repeated are laid out once, whatever their
    // multiplicity.
    EXPECT_EQ(reply.workStep.assembly->subAssemblies.size(), placements(result));
}

// Looks at what is handed to the engine without running it: first the time limit and the other
// settings, then the timeouts that must be refused, and last the rotations made for each part.
TEST(SheetNesting, SettingsAndRotationsAsPassedToTheEngine)
{
    auto input = mixedInput();
    // The engine counts microseconds: the sheet work step's timeout is in
    // seconds, a fraction of one as whole milliseconds and at least one, the
    // script nesting's in milliseconds; long ones are kept, in 64 bits.
    struct Limit {
        bool sheetWorkStep;
        double timeout;
        std::int64_t engine;
    };
    // Worked values: 2.5 seconds are 2500 milliseconds and so 2500000. 0.0001 seconds are a tenth
    // of a millisecond and are raised to one, which gives 1000. Zero stays zero and is not raised.
    // 1e300 can't be held in 64 bits and ends at the largest value instead of overflowing. For the
    // script the same 2 means 2 milliseconds, hence 2000.
    const Limit limits[] = {
        { true, 2, 2000000 },
        { true, 100, 100000000 },
        { true, 0, 0 },
        { true, 0.1, 100000 },
        { true, 2.5, 2500000 },
        { true, 0.0001, 1000 },
        { true, 1e-300, 1000 },
        { true, 3600, 3600000000 },
        { true, 2147483647, 2147483647000000 },
        { true, 1e300, std::numeric_limits<std::int64_t>::max() },
        { false, 2, 2000 },
        { false, 30000, 30000000 },
        { false, 2147483647, 2147483647000 },
    };
    for (const auto& limit : limits) {
        // The message names the road as well as the timeout, since some timeouts appear for both
        // with different results.
        EXPECT_EQ(kelo::cam::nestingSettings(input, { limit.timeout, 0 }, limit.sheetWorkStep).timeLimit, limit.engine)
            << (limit.sheetWorkStep ? "sheet work step, " : "script, ") << limit.timeout;
    }
    // Kept for the end of the test, where the parts are prepared with these settings.
    auto sheet = kelo::cam::nestingSettings(input, { 100, 0 }, true);
    EXPECT_TRUE(sheet.nestClusters);
    EXPECT_TRUE(sheet.requireAllPlaceable);
    EXPECT_EQ(sheet.angleConcepts, std::vector<std::int32_t> { 0 });
    EXPECT_DOUBLE_EQ(sheet.nestingDistance, 5.);
    // The area of the sheet, 1000 x 500.
    EXPECT_DOUBLE_EQ(sheet.boundaryArea, 500000.);
    const auto script = kelo::cam::nestingSettings(input, { 2147483647, 0 }, false);
    // Clusters belong to the sheet work step; the flag that selects the unit of the timeout
    // switches them as well.
    EXPECT_FALSE(script.nestClusters);
    // A timeout that is no time is refused on both roads.
    for (const double timeout :
        { -1., -1e-9, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() }) {
        for (const bool sheetWorkStep : { true, false }) {
            // The failure line is reached when nothing was thrown. An exception of another type is
            // not caught here and fails the test as well.
            try {
                kelo::cam::nestingSettings(input, { timeout, 0 }, sheetWorkStep);
                ADD_FAILURE() << timeout << " accepted";
            } catch (const kelo::cam::Exception& e) {
                EXPECT_NE(e.what().find("the timeout must be a finite number not below 0"), std::string::npos)
                    << e.what();
            }
        }
    }

    // Given in falling order, so sorting them on the way to the engine would show.
    input.parts[0].fixedRotations = { 90, 0 };
    // The same rotation twice: both entries are expected back, which means duplicates are not
    // removed.
    input.parts.push_back({ { rectangle(0, 0, 10, 10), {} }, 1, 1, { 0, 0 } });
    const auto parts = kelo::cam::prepareNestingParts(input, sheet);
    ASSERT_EQ(parts.size(), 4U);
    const double q = 1.5707963267948966;
    // Degrees have become radians, 90 being q. The third part has no fixed rotations and is a
    // disc, which looks the same however it is turned, so a single 0 is enough for it.
    const std::vector<std::vector<double>> expected { { q, 0. }, { 0., q }, { 0. }, { 0., 0. } };
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].inputIndex, static_cast<std::int32_t>(i));
        // Fatal on purpose: the inner loop indexes by the expected size and would read past the
        // end of a shorter list.
        ASSERT_EQ(parts[i].rotations.size(), expected[i].size()) << "part " << i;
        for (std::size_t r = 0; r < expected[i].size(); ++r) {
            EXPECT_NEAR(parts[i].rotations[r], expected[i][r], 1e-12) << "part " << i;
        }
    }
    input.parts[0].fixedRotations.clear();
    // Without fixed rotations the rectangle with its hole may be turned freely and gets four, in
    // contrast to the single one of the disc.
    EXPECT_EQ(kelo::cam::prepareNestingParts(input, sheet)[0].rotations.size(), 4U);
}

// Each case spoils one thing in an otherwise good input, so the refusal can be put down to it. Bad
// input is an exception, while a good input that doesn't fit is an ordinary result.
TEST(SheetNesting, BadInputIsRefusedWithAClearError)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        void (*spoil)(NestorInput&, NestorConfig&);
        // A word the message must contain. It ensures that the input was refused for the spoiled
        // value and not for some other reason.
        const char* says;
    };
    // Crossed counts lower the maximum of the L to 1 while its minimum stays 4. The flat boundary
    // has a length of 1000 and no height, so it has corners but encloses nothing.
    const Case cases[] = {
        { "negative count", [](NestorInput& i, NestorConfig&) { i.parts[0].minCount = -1; }, "minCount" },
        { "crossed counts", [](NestorInput& i, NestorConfig&) { i.parts[1].maxCount = 1; }, "maxCount" },
        { "NaN distance", [](NestorInput& i, NestorConfig&) { i.nestingDistance = std::nan(""); }, "distance" },
        { "negative distance", [](NestorInput& i, NestorConfig&) { i.nestingDistance = -1; }, "distance" },
        { "NaN rotation", [](NestorInput& i, NestorConfig&) { i.parts[1].fixedRotations = { std::nan("") }; },
            "rotation" },
        { "negative timeout", [](NestorInput&, NestorConfig& c) { c.timeout = -1; }, "timeout" },
        { "NaN timeout", [](NestorInput&, NestorConfig& c) { c.timeout = std::nan(""); }, "timeout" },
        { "infinite timeout",
            [](NestorInput&, NestorConfig& c) { c.timeout = std::numeric_limits<double>::infinity(); }, "timeout" },
        { "empty boundary", [](NestorInput& i, NestorConfig&) { i.targetBoundary = {}; }, "boundary" },
        { "flat boundary", [](NestorInput& i, NestorConfig&) { i.targetBoundary = rectangle(0, 0, 1000, 0); },
            "boundary" },
        { "empty part", [](NestorInput& i, NestorConfig&) { i.parts[2].iop = {}; }, "outer contour" },
    };
    (void)nan;
    for (const auto& c : cases) {
        // A new copy for each case, so that no earlier damage remains.
        auto input = mixedInput();
        NestorConfig config { 100, 0 };
        c.spoil(input, config);
        try {
            kelo::cam::updateNestorInput(sheetStep(1.), { input, config });
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const kelo::cam::Exception& e) {
            EXPECT_NE(e.what().find(c.says), std::string::npos) << c.name << ": " << e.what();
        }
        // The script road has to refuse the same values; its message is not compared.
        EXPECT_THROW(kelo::cam::nest2::nest(input, config), kelo::cam::Exception) << c.name;
    }
}

// Two failures that are reported in the step instead of thrown: the wrong kind of step, and parts
// that can't be placed.
TEST(SheetNesting, FailuresKeepTheStepAndSayWhy)
{
    // Another kind of step.
    WorkStep cutting;
    cutting.type = WorkStepType::sheetCutting;
    // A properly filled cutting step, so it is refused for its kind and not for missing details.
    cutting.content = kelo::cam::WorkStepDataContent<WorkStepType::sheetCutting> {};
    auto reply = kelo::cam::updateNestorInput(cutting, { mixedInput(), { 100, 0 } });
    EXPECT_EQ(reply.status, 0);
    // Fatal, because the next line dereferences the member.
    ASSERT_TRUE(reply.replyStateIndicators.member<WorkStepType::sheet>().has_value());
    EXPECT_TRUE(reply.replyStateIndicators.member<WorkStepType::sheet>()->has(
        kelo::cam::sheet::ReplyStateIndicator::undefinedError));

    // Nothing fits: the step keeps its content but loses its earlier nesting.
    NestorInput tooLarge;
    tooLarge.targetBoundary = rectangle(0, 0, 100, 100);
    // A square of 300 on a sheet of 100 can't fit in any rotation.
    tooLarge.parts.push_back({ { rectangle(0, 0, 300, 300), {} }, 1, 1, {} });
    auto step = sheetStep(3.);
    // Stand for the outcome of an earlier nesting. If they survived the failure, the step would
    // show a layout that doesn't belong to the new input.
    step.twoDimRep = std::make_shared<kelo::cam::TwoDimRepresentation>();
    step.assembly = nkgeo::d3::Assembly::create();
    reply = kelo::cam::updateNestorInput(step, { tooLarge, { 200, 0 } });
    EXPECT_EQ(reply.status, 0);
    EXPECT_TRUE(reply.replyStateIndicators.member<WorkStepType::sheet>()->has(
        kelo::cam::sheet::ReplyStateIndicator::nestingFailed));
    EXPECT_FALSE(reply.workStep.twoDimRep);
    EXPECT_FALSE(reply.workStep.assembly);
    // The thickness of 3 is still there, so the user can correct the input and nest again.
    EXPECT_EQ(reply.workStep.content, step.content);
    // The script road answers the same situation with an empty optional and doesn't throw.
    EXPECT_FALSE(kelo::cam::nest2::nest(tooLarge, { 200, 0 }).has_value());
}

// The result is built by hand, which fixes the positions exactly and needs no engine. Two nestings
// of one part are enough to show the order, the spacing and the treatment of a mirrored placement.
TEST(SheetNesting, AssemblyLaysSheetsOutAlongYAndTurnsMirroredParts)
{
    kelo::cam::NestingResult result;
    result.parts.push_back({ { rectangle(0, 0, 10, 20), {} }, 200., 0, 0 });
    result.boundaries.push_back({ rectangle(0, 0, 100, 50), 5000., 0 });
    kelo::cam::nestingdata::api::Nesting first;
    // Part 0 with the identity, so its position in the assembly is the offset of its sheet and
    // nothing else.
    first.nestedParts.push_back({ 0, {} });
    // Above 1, to show that repeating a sheet adds no bodies: the assembly still has two
    // subassemblies.
    first.multiplicity = 3;
    kelo::cam::nestingdata::api::Nesting last = first;
    last.nestedParts.front().transformation.origin = nkgeo::Vector2d { 5., 7. };
    // Mirrored about the y axis.
    last.nestedParts.front().transformation.rotationMatrix(0, 0) = -1.;
    // The plain nesting comes first and the mirrored one last. The assembly reverses this, so
    // index 0 below is the mirrored one.
    result.nestings = { first, last };
    const auto assembly = kelo::cam::nestingAssembly(result, 2.);
    ASSERT_EQ(assembly->subAssemblies.size(), 2U);
    // The last nesting first, at the bottom; the first one a sheet height plus 10 above.
    const auto& bottom = assembly->subAssemblies[0]->coordinateSystem;
    const auto& top = assembly->subAssemblies[1]->coordinateSystem;
    // The bottom sheet has no offset, so the placement's own origin (5, 7) appears unchanged.
    EXPECT_DOUBLE_EQ(bottom.origin[0], 5.);
    EXPECT_DOUBLE_EQ(bottom.origin[1], 7.);
    // A mirrored placement has x = -1 in the plane, which alone would turn the solid inside out.
    // With z = -1 as well the determinant is +1 again, and the part is turned over like a real
    // piece.
    EXPECT_DOUBLE_EQ(bottom.rotationMatrix(2, 2), -1.);
    // 50 for the height of the sheet plus the gap of 10, with nothing added by the identity
    // placement.
    EXPECT_DOUBLE_EQ(top.origin[1], 60.);
    EXPECT_DOUBLE_EQ(top.rotationMatrix(2, 2), 1.);
    // One body, shared by both placements.
    EXPECT_EQ(assembly->subAssemblies[0]->subAssemblies.at(0)->brep(),
        assembly->subAssemblies[1]->subAssemblies.at(0)->brep());
}

// The representation from the script road has no step around it. It must be recognisable as a
// nesting and must not pretend to have contours of its own.
TEST(SheetNesting, ScriptNestingHoldsOnlyTheNesting)
{
    const auto rep = kelo::cam::nest2::nest(mixedInput(), { 1000, 0 });
    // Fatal, since everything below reads the optional.
    ASSERT_TRUE(rep.has_value());
    EXPECT_TRUE(rep->isNesting());
    EXPECT_TRUE(rep->innerOuterPolygons.empty());
    EXPECT_EQ(rep->transformation, nkgeo::CoordinateSystem2d {});
    EXPECT_EQ(rep->nestingResult.boundaries.size(), 1U);
}

TEST(SheetNesting, AScriptTimeoutBoundsTheWholeCallWhileTheWorkStepAlwaysGetsItsLayout)
{
    // Forty rotations of two parts make thousands of no-fit regions, far more
    // than a millisecond's work. The script's timeout bounds the whole call,
    // so a millisecond finds nothing and time enough finds the nesting; the
    // sheet work step's limit is per search, and its sheets are always laid.
    NestorInput input;
    input.targetBoundary = rectangle(0, 0, 1000, 500);
    input.nestingDistance = 5;
    // Forty rotations in steps of 9 degrees, from 0 to 351, so none occurs twice. Every pair of
    // rotations of the two parts may need a region of its own.
    std::vector<double> turns;
    for (int i = 0; i < 40; ++i) {
        turns.push_back(9. * i);
    }
    input.parts.push_back({ { clockwiseL(), {} }, 3, 3, turns });
    input.parts.push_back({ { rectangle(0, 0, 120, 35), {} }, 3, 3, turns });
    struct Case {
        const char* name;
        bool workStep;
        // Milliseconds for the script, seconds for the work step.
        double timeout;
        // Whether a layout is expected; used both for the status of the step and for the presence
        // of a result.
        bool nested;
    };
    const Case cases[] = {
        { "script, a millisecond", false, 1, false },
        { "script, time enough", false, 600000, true },
        { "work step, a second", true, 1, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NestorConfig config { c.timeout, 0 };
        // Brings both roads to one form, so the checks below are written once. It stays empty when
        // nothing was nested.
        std::optional<kelo::cam::NestingResult> result;
        if (c.workStep) {
            const auto reply = kelo::cam::updateNestorInput(sheetStep(2.), { input, config });
            EXPECT_EQ(reply.status, c.nested ? 1 : 0);
            if (reply.workStep.twoDimRep) {
                result = reply.workStep.twoDimRep->nestingResult;
            }
        } else if (auto rep = kelo::cam::nest2::nest(input, config)) {
            result = rep->nestingResult;
        }
        // Fails as well when a layout appears where none is expected, so the millisecond case is a
        // real check and not just tolerated.
        ASSERT_EQ(result.has_value(), c.nested);
        if (!result) {
            continue;
        }
        // The flag has to match the road that was taken, as it decides how the timeout is read and
        // whether clusters are used.
        const auto settings = kelo::cam::nestingSettings(input, config, c.workStep);
        const auto parts = kelo::cam::prepareNestingParts(input, settings);
        EXPECT_EQ(nknest::testing::checkLayout(parts, settings, engineForm(*result), true).errors, "");
        // Three copies of each part. Multiplicity is not counted here, so all six have to be
        // placed individually.
        EXPECT_EQ(placements(*result), std::size_t { 6 });
    }
}

} // namespace

namespace {

// A star of `points` corners alternating between the two radii.
nkgeo::d2::Polygon star(int points, double tip, double core, double cx, double cy)
{
    // The number of corners has to be even, or two tips would meet where the contour closes. 24
    // corners make 12 spikes.
    std::vector<nkgeo::Point2d> p;
    for (int i = 0; i < points; ++i) {
        // The quarter step turns the star a little: with 24 corners the first lies at 3.75 degrees
        // and the others follow every 15, so no corner falls on an axis.
        const double a = 2 * M_PI * (i + 0.25) / points;
        const double r = i % 2 == 0 ? tip : core;
        p.push_back({ cx + r * std::cos(a), cy + r * std::sin(a) });
    }
    nkgeo::d2::Path path;
    for (std::size_t i = 0; i < p.size(); ++i) {
        path.emplace_back(p[i], p[(i + 1) % p.size()]);
    }
    return nkgeo::d2::Polygon(path);
}

} // namespace

// The crossing limit of the nesting's sums is a program setting: a small one
// refuses spiky parts the default nests, by every road into the engine, and
// the refusal names the setting.
TEST(SheetNesting, TheSumCrossingLimitComesFromTheProgramSettings)
{
    // Holds the settings of this test and is removed with everything in it when the test ends.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Applies to the whole process and to QSettings objects created afterwards, so it has to come
    // before the first one. Where native settings are files, it keeps the user's own out of the
    // test.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    // Makes a new object for each access. It is destroyed at the end of the statement and writes
    // its changes then, so the value is stored before the nesting reads it.
    const auto programSettings = [] {
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
            QCoreApplication::organizationName(), QCoreApplication::applicationName());
    };
    NestorInput input;
    input.targetBoundary = rectangle(0, 0, 1000, 500);
    input.parts.push_back({ { star(24, 100, 20, 0, 0), {} }, 1, 1, { 0 } });
    input.parts.push_back({ { star(20, 90, 25, 0, 0), {} }, 1, 1, { 0 } });
    // A timeout of 0 doesn't mean giving up at once: the values that are not refused still have to
    // produce a nesting.
    const NestorConfig config { 0, 0 };
    const std::vector<kelo::cam::nest3::PrismProfile> profiles { { star(24, 100, 20, 0, 0), 10., 1, 0. },
        { star(20, 90, 25, 0, 0), 10., 1, 0. } };

    // Each road returns how many nestings it made, 0 when there is no result. Their different
    // return types are hidden behind this number.
    struct Road {
        const char* name;
        std::function<std::size_t()> nest;
    };
    const Road roads[] = {
        { "sheet step",
            [&] {
                const auto reply = kelo::cam::updateNestorInput(sheetStep(1.), { input, config });
                return reply.workStep.twoDimRep ? reply.workStep.twoDimRep->nestingResult.nestings.size() : 0;
            } },
        { "script nesting",
            [&] {
                const auto rep = kelo::cam::nest2::nest(input, config);
                return rep ? rep->nestingResult.nestings.size() : 0;
            } },
        { "prism profiles",
            [&] {
                return kelo::cam::nest3::nestProfiles({ 0, 0 }, { 1000, 500 }, profiles, 0., 0).size();
            } },
    };
    struct Value {
        QVariant stored;
        bool refused;
    };
    // The limit works as text and as a number. An absent value, a word, 0 and a negative number
    // don't refuse these parts, so a mistyped setting doesn't block the nesting.
    const Value values[] = { { QVariant(), false }, { QVariant("3"), true }, { QVariant(3), true },
        { QVariant("none"), false }, { QVariant(0), false }, { QVariant(-5), false } };
    for (const Value& v : values) {
        if (v.stored.isValid()) {
            programSettings()->setValue(kelo::cam::maxSumCrossingsSettingKey, v.stored);
        } else {
            // An invalid variant stands for a setting that is absent. It is removed and not stored
            // empty, since an earlier round may have left a value.
            programSettings()->remove(kelo::cam::maxSumCrossingsSettingKey);
        }
        const std::string value = v.stored.toString().toStdString();
        for (const Road& road : roads) {
            SCOPED_TRACE(std::string(road.name) + ", setting \"" + value + "\"");
            if (!v.refused) {
                // Fails for a refusal as well: the exception isn't caught here and ends the test.
                EXPECT_GE(road.nest(), 1u);
                continue;
            }
            try {
                road.nest();
                ADD_FAILURE() << "not refused";
            } catch (const kelo::cam::Exception& e) {
                // The count in the text is the setting of 3, which proves that the stored value
                // was used and not a default.
                EXPECT_NE(e.what().find("more than 3 times"), std::string::npos) << e.what();
                EXPECT_NE(e.what().find(kelo::cam::maxSumCrossingsSettingKey), std::string::npos) << e.what();
            } catch (const nknest::SumRefusedError& e) {
                // The engine's own error is accepted too. It knows the limit but is not asked for
                // the name of the setting, which belongs to the program around it.
                EXPECT_NE(e.what().find("more than 3 times"), std::string::npos) << e.what();
            }
        }
    }
    // Leaves no limit behind for a later test that reads the same settings.
    programSettings()->remove(kelo::cam::maxSumCrossingsSettingKey);
}

// Each sheet's search holds every copy that sheet may take, so a small part
// asked for in a large count takes gigabytes: beyond the program setting's
// limit (each part's count, at most as many copies as the sheet's area takes)
// the nesting is refused before anything is made for it, by every road into
// the engine, and the refusal names the count and the limit.
TEST(SheetNesting, PartsBeyondWhatOneSheetMayHoldAreRefusedBeforeTheNesting)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    // One object is kept for the whole test here, so its changes have to be written out explicitly
    // before each case.
    QSettings programSettings(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
        QCoreApplication::applicationName());
    struct Case {
        const char* name;
        QVariant stored;
        double sheet;
        double side;
        std::int32_t count;
        // Empty: nested.
        const char* refusal;
    };
    // The first case uses the default limit: 3000 x 1500 holds 4500000 unit squares, as many as
    // are asked for. With a setting of 3, four squares of 10 are one too many and three are just
    // allowed. Four squares of 60 pass, because the area of the sheet has room for fewer than
    // three of them.
    const Case cases[] = {
        { "a unit square 4.5 million times in 3000 x 1500", QVariant(), 3000, 1, 4500000, "up to 4500000 part copies" },
        { "one copy more than the setting", QVariant("3"), 100, 10, 4, "up to 4 part copies" },
        { "an integer setting", QVariant(3), 100, 10, 4, "up to 4 part copies" },
        { "as many as the setting", QVariant("3"), 100, 10, 3, nullptr },
        { "more than the area takes", QVariant("3"), 100, 60, 4, nullptr },
        { "a setting that is no number", QVariant("none"), 100, 10, 4, nullptr },
        { "a setting of 0", QVariant(0), 100, 10, 4, nullptr },
        { "a negative setting", QVariant(-5), 100, 10, 4, nullptr },
    };
    for (const Case& c : cases) {
        if (c.stored.isValid()) {
            programSettings.setValue(kelo::cam::maxSheetPartsSettingKey, c.stored);
        } else {
            programSettings.remove(kelo::cam::maxSheetPartsSettingKey);
        }
        // Without this the value could still be waiting in memory while the nesting reads the
        // stored settings through an object of its own.
        programSettings.sync();
        const auto square = rectangle(0, 0, c.side, c.side);
        NestorInput input;
        // The sheet is half as high as it is wide unless the square would not fit. A side of 10
        // gives 100 x 50; a side of 60 exceeds 50 and gives 100 x 100, where 10000 / 3600 leaves
        // room for 2 whole copies.
        input.targetBoundary = rectangle(0, 0, c.sheet, c.sheet / 2 > c.side ? c.sheet / 2 : c.sheet);
        input.parts.push_back({ { square, {} }, c.count, c.count, { 0 } });
        // Read as seconds by the sheet step and as milliseconds by the script nesting. The
        // refusals don't depend on it, as they come before the search.
        const NestorConfig config { 2000, 0 };
        const auto& box = input.targetBoundary.boundingBox();
        const std::vector<kelo::cam::nest3::PrismProfile> profiles { { square, 10., c.count, 0. } };
        struct Road {
            const char* name;
            // Returns nothing: this test asks whether the nesting was refused, not what it placed.
            std::function<void()> nest;
        };
        const Road roads[] = {
            { "sheet step",
                [&] {
                    kelo::cam::updateNestorInput(sheetStep(1.), { input, config });
                } },
            { "script nesting", [&] { kelo::cam::nest2::nest(input, config); } },
            { "prism profiles", [&] { kelo::cam::nest3::nestProfiles(box.lower, box.upper, profiles, 0., 2000); } },
        };
        for (const Road& road : roads) {
            SCOPED_TRACE(std::string(c.name) + ", " + road.name);
            if (c.refusal == nullptr) {
                // A call that finds no layout passes too, as long as it doesn't throw.
                EXPECT_NO_THROW(road.nest());
                continue;
            }
            // Without a stored value the message has to name the default of 20000.
            const std::string limit
                = "limit of " + std::string(c.stored.isValid() ? c.stored.toString().toStdString() : "20000");
            try {
                road.nest();
                ADD_FAILURE() << "not refused";
            } catch (const kelo::cam::Exception& e) {
                EXPECT_NE(e.what().find(c.refusal), std::string::npos) << e.what();
                EXPECT_NE(e.what().find(limit), std::string::npos) << e.what();
                // The program's exception also has to tell the user which setting to change.
                EXPECT_NE(e.what().find(kelo::cam::maxSheetPartsSettingKey), std::string::npos) << e.what();
            } catch (const nknest::InstanceCountRefusedError& e) {
                EXPECT_NE(e.what().find(c.refusal), std::string::npos) << e.what();
                // The engine's own error has to give the count and the limit, while the name of
                // the setting is not expected from it.
                EXPECT_NE(e.what().find(limit), std::string::npos) << e.what();
            }
        }
    }
    // Cleared at the end, since the last case leaves a negative value stored.
    programSettings.remove(kelo::cam::maxSheetPartsSettingKey);
}
