// The part handler built from its input record, with its own warning and
// error streams and the vendor's operations; net areas and centroids of part
// contours over their containment tree.
#include <nkgeo/d2/polygon.h>

#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/laser/parthandler.h>
#include <nkcam/manufacturer/trumpf/lst/setupblocks.h>
#include <nkcam/manufacturer/trumpf/program.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nkcam::laser::PolygonDescriptor;
using nkcam::manufacturer::trumpf::laser::PartHandler;
using nkgeo::Point2d;
using nkgeo::d2::createRectangle;

PolygonDescriptor id(std::uint32_t i)
{
    return PolygonDescriptor { i };
}

using Input = PartHandler::Input;
namespace vendor = nkcam::manufacturer::trumpf::laser::polygonHandling;

// The default of -2 is what `partNumber()` reports for a contour that was given no number, as the
// part naming test checks at its end. Fields other than these two keep the defaults of the record.
vendor::VendorPolygonData data(std::int32_t hint, std::int32_t partNumber = -2)
{
    vendor::VendorPolygonData d;
    d.hint = hint;
    d.partNumber = partNumber;
    return d;
}

// A path of one horizontal segment, 1 long, starting at the given point: `mark(50, 50)` runs from
// (50, 50) to (51, 50).
nkgeo::d2::Path mark(double x, double y)
{
    return { nkgeo::d2::Segment(Point2d { x, y }, Point2d { x + 1.0, y }) };
}

// Checks the handler in two stages. The constructor only takes over the input, so the result
// fields must still be empty; `process()` then fills them. Expectations on empty results therefore
// have to stay before that call.
TEST(PartHandler, ConstructedFromItsInputRecord)
{
    Input input;
    input.contours.push_back(
        { createRectangle(Point2d { 0.0, 0.0 }, Point2d { 100.0, 100.0 }), { { 10, 1 }, { 250, 2 } }, data(1, 7) });
    input.contours.push_back({ createRectangle(Point2d { 10.0, 10.0 }, Point2d { 20.0, 20.0 }), {}, data(0) });
    // The first mark lies in the 100 x 100 contour but outside the hole from 10 to 20, so after
    // `process()` it belongs to contour 0. The second lies outside both contours. The slot index 1
    // comes back in the results, as `extraPaths[contour][1]` and `freeMarks[1]`.
    input.marks[1] = { mark(50, 50), mark(500, 500) };
    input.extraData.sheetLoadProgram = "SHL-1";
    input.extraData.sheetTechProgram = "SHT-1";
    input.extraData.text3 = "third";
    input.extraData.lists[2] = { 4, 5 };
    input.extraData.value64 = 9;
    input.extraData.flag = true;
    input.extraData.value16 = 3;
    const auto shared = std::make_shared<const int>(42);
    std::ostringstream warnings;
    std::ostringstream errors;
    // The handler keeps the addresses of both streams, so they must outlive it; declaring them
    // first ensures that. The input is moved from and is not read again below.
    PartHandler h(std::move(input), shared, warnings, errors);

    ASSERT_EQ(h.contours.size(), 2u);
    EXPECT_EQ(h.contours[1].boundingBox().lower.x(), 10.0);
    // The list of each contour twice: as given and as a working copy.
    ASSERT_EQ(h.contourItems.size(), 2u);
    // A fatal assertion, because the lines below index into the list and would read past its end
    // if it were shorter.
    ASSERT_EQ(h.contourItems[0].size(), 2u);
    EXPECT_EQ(h.contourItems[0][1].position, 250u);
    EXPECT_EQ(h.contourItems[0][1].kind, 2);
    EXPECT_TRUE(h.contourItems[1].empty());
    ASSERT_EQ(h.workingContourItems.size(), 2u);
    EXPECT_EQ(h.workingContourItems[0].size(), 2u);
    EXPECT_EQ(h.workingContourItems[0][0].position, 10u);
    ASSERT_EQ(h.contourData.size(), 2u);
    EXPECT_EQ(h.contourData[0].partNumber, 7);
    EXPECT_EQ(h.contourData[1].hint, 0);
    EXPECT_EQ(h.extraMarks[1].size(), 2u);
    EXPECT_TRUE(h.extraMarks[0].empty());
    EXPECT_EQ(h.extraData.sheetLoadProgram, "SHL-1");
    EXPECT_EQ(h.extraData.sheetTechProgram, "SHT-1");
    EXPECT_EQ(h.extraData.text3, "third");
    EXPECT_EQ(h.extraData.lists[2], (std::vector<std::int32_t> { 4, 5 }));
    EXPECT_EQ(h.extraData.value64, 9u);
    EXPECT_TRUE(h.extraData.flag);
    EXPECT_EQ(h.extraData.value16, 3u);
    EXPECT_EQ(h.sharedObject, shared);
    EXPECT_EQ(h.cornerDistance, 0.0);
    EXPECT_EQ(h.arcRadiusLimit, 0.0);
    // A standard hash container may create more buckets than requested, so the count is checked as
    // a lower bound only.
    for (const auto& map : h.cornerMaps) {
        EXPECT_TRUE(map.empty());
        EXPECT_GE(map.bucket_count(), 16u);
        EXPECT_EQ(map.max_load_factor(), 1.0f);
    }
    ASSERT_TRUE(h.mutex);
    EXPECT_EQ(h.warnings, &warnings);
    EXPECT_EQ(h.errors, &errors);
    // Every result waits for process().
    EXPECT_EQ(h.polygonCount, 0u);
    EXPECT_TRUE(h.parts.empty());
    EXPECT_TRUE(h.freeMarks[1].empty());
    EXPECT_TRUE(h.insideLists.empty());
    EXPECT_TRUE(h.partTypeIndex.empty());
    EXPECT_TRUE(h.partNames.empty());

    // The hints come with the vendor data; the mark outside every contour is free.
    ASSERT_TRUE(h.process());
    EXPECT_EQ(h.assignedKinds, (std::vector<std::int32_t> { 1, 0 }));
    EXPECT_EQ(h.freeMarks[1].size(), 1u);
    ASSERT_EQ(h.extraPaths[0][1].size(), 1u);
    EXPECT_EQ(h.partNumber(id(0)), 7);
    EXPECT_EQ(warnings.str(), "");
    EXPECT_EQ(errors.str(), "");
    // With streams given, nothing goes to the handler's own log.
    EXPECT_EQ(h.log.str(), "");
}

// Each case runs through two handlers: one with a stream for each kind of message, one with a
// single stream for both. The texts are compared whole, so an extra message or a missing line
// break fails too.
TEST(PartHandler, WarningsAndErrorsGoToTheirOwnStreams)
{
    const auto square = [](double x0, double y0, double x1, double y1) {
        return createRectangle(Point2d { x0, y0 }, Point2d { x1, y1 });
    };
    // `hints` runs parallel to `contours` and is read with the same index, so both lists need the
    // same length. A warning leaves `ok` true, whereas the cases with an error expect false.
    struct Case {
        const char* name;
        std::vector<nkgeo::d2::Polygon> contours;
        std::vector<std::int32_t> hints;
        bool ok;
        const char* warnings;
        const char* errors;
    };
    // How the geometry triggers each message: in the first case the third square, hinted 0, lies
    // in the second, also hinted 0. In the second case the two squares in the plate carry
    // different hints. Under "two parents" the square from (12, 5) to (18, 10) lies inside both
    // larger squares, which overlap between x = 10 and x = 20, so neither contains the other.
    const std::vector<Case> cases {
        { "an inner hint in a hole", { square(0, 0, 100, 100), square(10, 10, 90, 90), square(20, 20, 80, 80) },
            { 1, 0, 0 }, true, "Warning: Found an inner contour in an inner contour.\n", "" },
        { "inner and outer hints in a part", { square(0, 0, 100, 100), square(10, 10, 20, 20), square(30, 10, 40, 20) },
            { 1, 1, 0 }, true, "Warning: Found both inner and outer contours inside an outer contour.\n", "" },
        { "the same contour twice", { square(0, 0, 10, 10), square(0, 0, 10, 10) }, { 1, 1 }, false, "",
            "Error: a polygon is cut twice.\n" },
        { "two parents", { square(0, 0, 20, 20), square(10, 0, 30, 20), square(12, 5, 18, 10) }, { 1, 1, 0 }, false, "",
            "Error: a polygon has more than one parent-polygon.\n" },
        { "no contours", {}, {}, true, "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Builds a new record on each call, since each of the two handlers takes one over.
        const auto inputOf = [&c] {
            Input input;
            for (std::size_t i = 0; i < c.contours.size(); ++i) {
                input.contours.push_back({ c.contours[i], {}, data(c.hints[i]) });
            }
            return input;
        };
        std::ostringstream warnings;
        std::ostringstream errors;
        PartHandler separate(inputOf(), nullptr, warnings, errors);
        EXPECT_EQ(separate.process(), c.ok);
        EXPECT_EQ(warnings.str(), c.warnings);
        EXPECT_EQ(errors.str(), c.errors);
        EXPECT_EQ(separate.log.str(), "");
        // The caller may hand the same stream twice.
        std::ostringstream both;
        PartHandler shared(inputOf(), nullptr, both, both);
        EXPECT_EQ(shared.process(), c.ok);
        // No case expects both a warning and an error, so the concatenation holds whichever kind
        // is written first.
        EXPECT_EQ(both.str(), std::string(c.warnings) + c.errors);
    }
}

TEST(PartHandler, PartsNamedAndTypedForTheProgram)
{
    Input input;
    // Two plates of 100 x 50, the second shifted by 200 in x, each with one 1 x 1 hole. Contours 0
    // and 2 are the plates, 1 and 3 their holes.
    input.contours.push_back({ createRectangle(Point2d { 0.0, 0.0 }, Point2d { 100.0, 50.0 }), {}, data(1) });
    input.contours.push_back({ createRectangle(Point2d { 10.0, 10.0 }, Point2d { 11.0, 11.0 }), {}, data(0) });
    input.contours.push_back({ createRectangle(Point2d { 200.0, 0.0 }, Point2d { 300.0, 50.0 }), {}, data(1) });
    input.contours.push_back({ createRectangle(Point2d { 210.0, 10.0 }, Point2d { 211.0, 11.0 }), {}, data(0) });
    std::ostringstream log;
    PartHandler h(std::move(input), nullptr, log, log);
    ASSERT_TRUE(h.process());
    nkcam::manufacturer::trumpf::lst::SetupBlockParameters setup;
    setup.sheetSizeX = 1000;
    setup.sheetSizeY = 500;
    std::ostringstream programLog;
    nkcam::manufacturer::trumpf::Program program = nkcam::manufacturer::trumpf::lst::createSetupProgram(setup);
    program.warnings = &programLog;
    program.errors = &programLog;
    // A set-up program lists no parts: named by type, but not read.
    EXPECT_FALSE(h.readPartsInProgram(program));
    // The lists have one entry per contour, and holes get an empty name. Both plates are called
    // "part000" because they have the same shape and so share one part type.
    EXPECT_EQ(h.partNames, (std::vector<std::string> { "part000", "", "part000", "" }));
    EXPECT_EQ(h.namedFromProgram, (std::vector<bool> { false, false, false, false }));
    EXPECT_EQ(h.programValues, (std::vector<std::int32_t> { 0, 0, 0, 0 }));
    // 1 x 1 holes are small on 2 mm sheet (300), the plates big (100).
    h.assignContourTypes(2.0);
    std::vector<std::int32_t> types;
    for (const auto& d : h.contourData) {
        types.push_back(d.contourTypeCode);
    }
    EXPECT_EQ(types, (std::vector<std::int32_t> { 100, 300, 100, 300 }));
    // Contour 2 was given no number and the program supplied none, so the default remains.
    EXPECT_EQ(h.partNumber(id(2)), -2);
}

// Fills the containment fields by hand instead of calling `process()`. `children` and
// `contourIntervals` each need an entry for every contour, even an empty one.
TEST(PartHandler, NetAreaAndCentroid)
{
    PartHandler h;
    h.contours = { createRectangle(Point2d { 0.0, 0.0 }, Point2d { 10.0, 10.0 }),
        createRectangle(Point2d { 0.0, 0.0 }, Point2d { 4.0, 5.0 }) };
    h.children = { { id(1) }, {} };
    h.contourIntervals = { {}, {} };
    EXPECT_FALSE(h.isAreaCentroidComputed(id(0)));
    h.computeAreaCentroid(id(0));
    h.computeAreaCentroid(id(1));
    EXPECT_TRUE(h.isAreaCentroidComputed(id(0)));
    // 10 x 10 less the 4 x 5 hole gives 100 - 20 = 80. The centroid is weighted the same way: x =
    // (100 * 5 - 20 * 2) / 80 = 5.75 and y = (100 * 5 - 20 * 2.5) / 80 = 5.625.
    EXPECT_NEAR(h.netAreas[0], 80, 1e-9);
    EXPECT_NEAR(h.netCentroids[0].x(), 5.75, 1e-9);
    EXPECT_NEAR(h.netCentroids[0].y(), 5.625, 1e-9);
    EXPECT_NEAR(h.netAreas[1], 20, 1e-9);
    EXPECT_NEAR(h.netCentroids[1].x(), 2, 1e-9);
}

TEST(PartHandler, ContoursWithIntervalsAreNotCutOutButTheirChildrenAre)
{
    PartHandler h;
    h.contours = { createRectangle(Point2d { 0.0, 0.0 }, Point2d { 10.0, 10.0 }),
        createRectangle(Point2d { 1.0, 1.0 }, Point2d { 9.0, 9.0 }),
        createRectangle(Point2d { 2.0, 2.0 }, Point2d { 3.0, 3.0 }) };
    h.children = { { id(1) }, { id(2) }, {} };
    // Only the middle contour has an interval.
    h.contourIntervals = { {}, { { nkgeo::d1::IntervalIndex { 0 }, nkgeo::d1::IntervalIndex { 3 } } }, {} };
    h.computeAreaCentroid(id(0));
    // The 8 x 8 contour with the interval is passed over, and the 1 x 1 contour inside it is
    // subtracted instead: 100 - 1 = 99. Subtracting the middle one would give 100 - 64 = 36.
    EXPECT_NEAR(h.netAreas[0], 99, 1e-9);
}

TEST(PartHandler, DegenerateContoursGiveNoNotANumber)
{
    // A hole without area (all points on one line) has no centroid; it adds nothing.
    const nkgeo::d2::Path flat { nkgeo::d2::Segment(Point2d { 1.0, 1.0 }, Point2d { 5.0, 1.0 }),
        nkgeo::d2::Segment(Point2d { 5.0, 1.0 }, Point2d { 1.0, 1.0 }) };
    PartHandler h;
    h.contours = { createRectangle(Point2d { 0.0, 0.0 }, Point2d { 10.0, 10.0 }), nkgeo::d2::Polygon(flat) };
    h.children = { { id(1) }, {} };
    h.contourIntervals = { {}, {} };
    h.computeAreaCentroid(id(0));
    h.computeAreaCentroid(id(1));
    EXPECT_NEAR(h.netAreas[0], 100, 1e-9);
    // Dividing by the hole's zero area would give a value that is not a number, which would spread
    // into the centroid of the outer contour.
    EXPECT_TRUE(std::isfinite(h.netCentroids[0].x()) && std::isfinite(h.netCentroids[0].y()));
    EXPECT_NEAR(h.netCentroids[0].x(), 5, 1e-9);
    // Compared exactly: a contour without area gets zero and the origin as its centroid, not a
    // point on its line such as (3, 1).
    EXPECT_EQ(h.netAreas[1], 0);
    EXPECT_EQ(h.netCentroids[1].x(), 0);
    EXPECT_EQ(h.netCentroids[1].y(), 0);
}

} // namespace
