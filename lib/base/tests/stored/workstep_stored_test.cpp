// Work steps and flat representations in project-file archives: the bytes of
// the current forms, sharing, older versions from hand-built archives, damage.
#include "storedtesting.h"

#include <kelo/base/cam/stored/twodimrepresentationstored.h>
#include <kelo/base/cam/stored/workstepstored.h>
#include <kelo/testing/archivebytes.h>
#include <nkcad/sheet/part.h>
#include <nkgeo/d3/assemblystored.h>
#include <nkgeo/d3/bodybuilder.h>
#include <nkgeo/d3/brep.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace kelo::cam {
namespace {

using testing::ArchiveBytes;
using testing::readArchive;
using testing::writeArchive;

std::string writeSteps(const std::vector<WorkStep>& steps)
{
    return writeArchive([&](auto& ar) {
        for (const auto& s : steps) {
            ar(s);
        }
    });
}

std::vector<WorkStep> readSteps(const std::string& bytes, std::size_t count)
{
    std::vector<WorkStep> steps(count);
    readArchive(bytes, [&](auto& ar) {
        for (auto& s : steps) {
            ar(s);
        }
    });
    return steps;
}

nkgeo::d2::Polygon rectangle(double x0, double y0, double x1, double y1)
{
    using nkgeo::Point2d;
    using nkgeo::d2::Segment;
    const Point2d a(x0, y0), b(x1, y0), c(x1, y1), d(x0, y1);
    return nkgeo::d2::Polygon(nkgeo::d2::Path { Segment(a, b), Segment(b, c), Segment(c, d), Segment(d, a) });
}

// The bytes of a default work step's tail after the content index, as the
// first of its kind.
ArchiveBytes& appendDefaultDetails(ArchiveBytes& b, bool first)
{
    if (first) {
        b.u32(2);
    }
    b.u32(0).u32(0);
    if (first) {
        b.u32(3);
    }
    return b.u8(0).u8(0);
}

TEST(WorkStepStored, DefaultStepBytesAndLaterStepsWithoutVersions)
{
    ArchiveBytes expected;
    expected.u32(3).i32(0).u32(0).u32(0).u8(1).u32(0).u32(0).i32(0);
    appendDefaultDetails(expected, true);
    expected.i32(0).u32(0).u32(0).u8(1).u32(0).u32(0).i32(0);
    appendDefaultDetails(expected, false);
    const auto bytes = writeSteps({ WorkStep {}, WorkStep {} });
    EXPECT_EQ(bytes, expected.str());
    const auto back = readSteps(bytes, 2);
    EXPECT_EQ(back[1].content.index(), 0u);
    EXPECT_EQ(back[1].type, WorkStepType::undefined);
}

TEST(WorkStepStored, SharedRepresentationIsWrittenOnceAndReadBackShared)
{
    auto rep = std::make_shared<TwoDimRepresentation>();
    rep->innerOuterPolygons.push_back({ rectangle(0, 0, 10, 5), { rectangle(1, 1, 2, 2) } });
    rep->overlappingAreas.push_back({ rectangle(0, 0, 1, 1), {} });
    rep->bendLines.push_back({ nkgeo::d2::Segment(nkgeo::Point2d(5, 0), nkgeo::Point2d(5, 5)) });
    rep->bendZones.push_back({ { rectangle(4.5, 0, 5.5, 5), {} } });
    rep->transformation.origin = nkgeo::Vector2d(3, 4);
    rep->engravings.add(nkgeo::d2::Segment(nkgeo::Point2d(1, 1), nkgeo::Point2d(2, 1)), {}, {});

    WorkStep a;
    a.type = WorkStepType::sheetCutting;
    a.twoDimRep = rep;
    a.twoDimInput = WorkStep::TwoDimInput { rep, 1.5 };
    a.content = WorkStepData(std::in_place_index<3>);
    a.internalDetails.createWorkStepOptions = { true, false, WorkStepType::sheetBending };
    WorkStep b;
    b.type = WorkStepType::sheet;
    b.twoDimRep = rep;
    b.content = WorkStepData(std::in_place_index<2>, WorkStepDataContent<WorkStepType::sheet> { 2 });

    const auto bytes = writeSteps({ a, b });
    const auto back = readSteps(bytes, 2);
    ASSERT_TRUE(back[0].twoDimRep);
    EXPECT_EQ(back[0].twoDimRep, back[1].twoDimRep);
    EXPECT_EQ(back[0].twoDimInput->twoDimRep, back[0].twoDimRep);
    EXPECT_EQ(back[0].twoDimInput->thickness, 1.5);
    EXPECT_EQ(back[0].content.index(), 3u);
    EXPECT_EQ(std::get<2>(back[1].content).sheetThickness, 2);
    EXPECT_TRUE(back[0].internalDetails.createWorkStepOptions.flipSide);
    EXPECT_EQ(back[0].internalDetails.createWorkStepOptions.workStepType, WorkStepType::undefined)
        << "the type the options were given for is not stored";

    auto expectedRep = *rep;
    expectedRep.overlappingAreas.clear();
    // Scenes do not keep their id counter.
    expectedRep.engravings.idCounter = 0;
    const auto& r = *back[0].twoDimRep;
    EXPECT_EQ(r.innerOuterPolygons, expectedRep.innerOuterPolygons);
    EXPECT_EQ(r.bendLines, expectedRep.bendLines);
    EXPECT_EQ(r.bendZones, expectedRep.bendZones);
    EXPECT_EQ(r.nestingResult, expectedRep.nestingResult);
    EXPECT_EQ(r.transformation, expectedRep.transformation);
    EXPECT_EQ(r.overlappingAreas, expectedRep.overlappingAreas);
    EXPECT_EQ(*back[0].twoDimRep, expectedRep);

    // Written once: a second step that shares it adds only a pointer id.
    const auto once = writeSteps({ a });
    EXPECT_LT(bytes.size() - once.size(), 60u);
}

TEST(WorkStepStored, PartAndAssembliesShareTheirBodyAfterReading)
{
    auto builder = nkgeo::d3::BodyBuilder::box(1, 2, 3, {});
    const std::shared_ptr<const nkgeo::d3::Brep> body = nkgeo::d3::BodyBuilder::toBrep(builder);
    auto tree = nkgeo::d3::Assembly::create();
    tree->setBrep(body);
    WorkStep step;
    step.type = WorkStepType::sheetBending;
    step.part = std::make_shared<nkcad::Part>(body, nkstd::vector<nkcad::Feature> {});
    step.inputAssembly = tree;
    step.assembly = tree;
    const auto back = readSteps(writeSteps({ step, step }), 2);
    ASSERT_TRUE(back[0].part && back[0].inputAssembly);
    EXPECT_EQ(back[0].inputAssembly, back[0].assembly);
    EXPECT_EQ(back[0].part->brep(), back[0].inputAssembly->brep()) << "one body object behind part and tree";
    EXPECT_EQ(back[1].part, back[0].part);
    EXPECT_EQ(back[0].part->brep()->faceCount(), 6u);
}

TEST(WorkStepStored, OlderStepsOptionsAndDetails)
{
    // Version 0: an extra number after the type and no flat input; internal
    // details of version 0 hold the options without a version.
    auto steps = readSteps(ArchiveBytes()
                               .u32(0)
                               .i32(1)
                               .i32(77)
                               .u32(0)
                               .u32(0)
                               .u32(0)
                               .u32(0)
                               .i32(2)
                               .u32(5)
                               .f64(4)
                               .u32(0)
                               .u32(0)
                               .u32(0)
                               .u8(1)
                               .u8(1)
                               .str(),
        1);
    EXPECT_EQ(steps[0].type, WorkStepType::sheet);
    EXPECT_FALSE(steps[0].twoDimInput);
    EXPECT_EQ(std::get<2>(steps[0].content).sheetThickness, 4);
    EXPECT_EQ(steps[0].internalDetails.createWorkStepOptions, (CreateWorkStepOptions { true, true }));

    // Version 1 and options of version 2 with a present number, which is dropped.
    steps = readSteps(ArchiveBytes()
                          .u32(1)
                          .i32(0)
                          .u32(0)
                          .u32(0)
                          .u32(0)
                          .u32(0)
                          .i32(0)
                          .u32(1)
                          .u32(0)
                          .u32(0)
                          .u32(2)
                          .u8(0)
                          .u8(1)
                          .u8(0)
                          .f64(9)
                          .str(),
        1);
    EXPECT_EQ(steps[0].internalDetails.createWorkStepOptions, (CreateWorkStepOptions { false, true }));
}

TEST(WorkStepStored, BadInputIsRefused)
{
    const auto fails = [](const std::string& bytes) {
        try {
            readSteps(bytes, 1);
        } catch (const cereal::Exception& e) {
            return std::string(e.what());
        } catch (const NKexception& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(fails(ArchiveBytes().u32(3).i32(0).u32(0).u32(0).u8(1).u32(0).u32(0).i32(12).str()),
        "Invalid 'index' selector when deserializing std::variant");
    EXPECT_EQ(fails(ArchiveBytes().u32(3).i32(11).str()), "Invalid work-step type");
    EXPECT_NE(
        fails(ArchiveBytes().u32(3).i32(0).u32(0).u32(0).u8(1).u32(0).u32(0).i32(0).u32(2).u32(0x80000001u).str()), "")
        << "a bend graph cut short";
    // A pointer id that names no object read before.
    EXPECT_NE(fails(ArchiveBytes().u32(3).i32(0).u32(0).u32(5).str()), "");

    auto rep = std::make_shared<TwoDimRepresentation>();
    rep->innerOuterPolygons.push_back({ rectangle(0, 0, 10, 5), {} });
    rep->bendZones.push_back({ { rectangle(4.5, 0, 5.5, 5), {} } });
    kelo::cam::nestingdata::Part part { { rectangle(0, 0, 1, 1), {} }, 1, 0, 0 };
    rep->nestingResult.parts.push_back(part);
    rep->nestingResult.boundaries.push_back({ rectangle(0, 0, 100, 100), 10000, 0 });
    kelo::cam::nestingdata::api::Nesting nesting;
    nesting.nestedParts.emplace_back();
    nesting.multiplicity = 2;
    rep->nestingResult.nestings.push_back(nesting);
    WorkStep step;
    step.type = WorkStepType::sheet;
    step.twoDimRep = rep;
    step.content
        = WorkStepData(std::in_place_index<6>, WorkStepDataContent<WorkStepType::sheetBending> { { { 1, 2 } } });
    const auto bytes = writeSteps({ step });
    EXPECT_EQ(readSteps(bytes, 1)[0].twoDimRep->nestingResult, rep->nestingResult);
    testing::readDamaged(bytes, [](auto& ar) {
        WorkStep s;
        ar(s);
    });
}

std::shared_ptr<const TwoDimRepresentation> readRep(const std::string& bytes)
{
    std::shared_ptr<const TwoDimRepresentation> rep;
    readArchive(bytes, [&](auto& ar) { ar(rep); });
    if (!rep) {
        throw std::logic_error("no representation read");
    }
    return rep;
}

// One closed square as an inner-outer polygon of the stored form (versions as first of their kinds).
ArchiveBytes& appendSquare(ArchiveBytes& b, bool first, bool segmentSeen = false)
{
    if (first) {
        b.u32(0).u32(0);
    }
    b.u64(4);
    if (!segmentSeen) {
        b.u32(1).u32(0); // segment and point versions
    }
    const double corners[5][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 }, { 0, 0 } };
    for (int i = 0; i < 4; ++i) {
        b.f64(corners[i][0]).f64(corners[i][1]).f64(corners[i + 1][0]).f64(corners[i + 1][1]);
        b.f64(0).f64(0).f64(0).f64(1).i32(0);
    }
    return b.u64(0);
}

TEST(TwoDimRepresentationStored, OlderVersions)
{
    // Version 5 with one legacy bend line (version 2: segment, number, two values).
    ArchiveBytes v5;
    v5.u32(0x80000001u).u32(5).u64(0).u64(1).u32(2).u32(1).u32(0);
    v5.f64(0).f64(0).f64(1).f64(0).f64(0).f64(0).f64(0).f64(1).i32(0);
    v5.i32(3).u64(0).u64(0).u64(0);
    // Nesting result version 0: parts of version 1 (low 32 bits of the index), boundaries of version 0, wrapped
    // nestings.
    v5.u32(0).u32(1).u64(1);
    appendSquare(v5, true, true);
    v5.u64(1).u64(0x500000007ull);
    v5.u32(0).u64(1).u64(4);
    for (const auto& [x0, y0, x1, y1] :
        { std::array<double, 4> { 0, 0, 2, 0 }, { 2, 0, 2, 2 }, { 2, 2, 0, 2 }, { 0, 2, 0, 0 } }) {
        v5.f64(x0).f64(y0).f64(x1).f64(y1).f64(0).f64(0).f64(0).f64(2).i32(0);
    }
    v5.u32(0).u64(1).u32(0).u32(0).u64(0).i32(3);
    v5.u32(1).u32(0).f64(7).f64(8).u32(0).f64(1).f64(0).f64(0).f64(1);
    v5.body(writeArchive([](auto& ar) { ar(nkgeo::d2::Scene {}); }));
    auto rep = readRep(v5.str());
    EXPECT_TRUE(rep->legacyGeometryDropped);
    ASSERT_EQ(rep->nestingResult.parts.size(), 1u);
    EXPECT_EQ(rep->nestingResult.parts[0].inputIndex, 7);
    EXPECT_DOUBLE_EQ(rep->nestingResult.parts[0].area, 1);
    EXPECT_DOUBLE_EQ(rep->nestingResult.boundaries[0].area, 4);
    ASSERT_EQ(rep->nestingResult.nestings.size(), 1u);
    EXPECT_EQ(rep->nestingResult.nestings[0].multiplicity, 3);
    EXPECT_EQ(rep->transformation.origin.x(), 7);

    // Version 3: nesting result, then nothing; empty legacy lists keep the flag down.
    ArchiveBytes v3;
    v3.u32(0x80000001u).u32(3).u64(0).u64(0).u64(0);
    v3.u32(1).u32(3).u64(0).u32(2).u64(0).u64(0);
    rep = readRep(v3.str());
    EXPECT_FALSE(rep->legacyGeometryDropped);
    const nkgeo::CoordinateSystem2d identity;
    EXPECT_EQ(rep->transformation, identity);
    EXPECT_TRUE(rep->engravings.empty());

    // Version 0: the first contour list never counts as dropped geometry.
    ArchiveBytes v0;
    v0.u32(0x80000001u).u32(0).u64(0).u64(0).u64(1);
    appendSquare(v0, true).u64(0);
    rep = readRep(v0.str());
    EXPECT_FALSE(rep->legacyGeometryDropped);
    ArchiveBytes v0b;
    v0b.u32(0x80000001u).u32(0).u64(0).u64(0).u64(0).u64(1);
    appendSquare(v0b, true);
    EXPECT_TRUE(readRep(v0b.str())->legacyGeometryDropped);

    // Parallel lists of older nesting parts that differ in length are damaged data.
    ArchiveBytes damaged;
    damaged.u32(0x80000001u).u32(3).u64(0).u64(0).u64(0).u32(1).u32(2).u64(1);
    appendSquare(damaged, true).u64(0).u64(0);
    EXPECT_THROW(readRep(damaged.str()), NKCerealException);
}

// Lays 2D geometry out as its stored forms do: lines (from, to, centre, radius
// -1, length, type 1) in closed polygons and inner-outer polygons, each type's
// class version written before its first object in the archive.
class GeometryBytes {
public:
    explicit GeometryBytes(ArchiveBytes& b)
        : m_b(b)
    {
    }

    // A segment of a legacy bend line, which also carries the segment and point versions.
    void line(double x0, double y0, double x1, double y1)
    {
        if (!m_segmentSeen) {
            m_b.u32(1).u32(0);
            m_segmentSeen = true;
        }
        m_b.f64(x0).f64(y0).f64(x1).f64(y1).f64(0).f64(0).f64(-1).f64(std::hypot(x1 - x0, y1 - y0)).i32(1);
    }
    void rectangle(double x0, double y0, double x1, double y1)
    {
        if (!m_polygonSeen) {
            m_b.u32(0);
            m_polygonSeen = true;
        }
        m_b.u64(4);
        line(x0, y0, x1, y0);
        line(x1, y0, x1, y1);
        line(x1, y1, x0, y1);
        line(x0, y1, x0, y0);
    }
    // An outer rectangle and rectangular holes, each as {x0, y0, x1, y1}.
    void region(const std::array<double, 4>& outer, const std::vector<std::array<double, 4>>& holes = {})
    {
        if (!m_regionSeen) {
            m_b.u32(0);
            m_regionSeen = true;
        }
        rectangle(outer[0], outer[1], outer[2], outer[3]);
        m_b.u64(holes.size());
        for (const auto& h : holes) {
            rectangle(h[0], h[1], h[2], h[3]);
        }
    }

private:
    ArchiveBytes& m_b;
    bool m_segmentSeen = false;
    bool m_polygonSeen = false;
    bool m_regionSeen = false;
};

// A legacy graph edge; the edge and its end record carry their versions (1, 0) only the first time.
void legacyEdge(ArchiveBytes& b, bool first, std::uint64_t source, std::uint64_t target)
{
    if (first) {
        b.u32(1).u32(0);
    }
    b.u64(source).u64(target);
}

// The identity rotation moved to (7, -2): versions of the system, its vector and its matrix first.
void movedTransformation(ArchiveBytes& b)
{
    b.u32(1).u32(0).f64(7).f64(-2).u32(0).f64(1).f64(0).f64(0).f64(1);
}

nkgeo::d2::InnerOuterPolygon region(
    const std::array<double, 4>& outer, const std::vector<std::array<double, 4>>& holes = {})
{
    nkgeo::d2::InnerOuterPolygon value { rectangle(outer[0], outer[1], outer[2], outer[3]), {} };
    for (const auto& h : holes) {
        value.innerPolygons.push_back(rectangle(h[0], h[1], h[2], h[3]));
    }
    return value;
}

TEST(TwoDimRepresentationStored, OlderRepresentationsBendLinesAndNestingLists)
{
    struct Case {
        const char* name;
        std::string bytes;
        TwoDimRepresentation expected;
    };
    std::vector<Case> cases;
    {
        // Version 1: outlines, two legacy bend lines of version 0 (a segment and two
        // legacy graph edges each), an empty contour list.
        ArchiveBytes b;
        GeometryBytes geometry(b);
        b.u32(0x80000001u).u32(1).u64(1);
        geometry.region({ 0, 0, 10, 5 });
        b.u64(2).u32(0);
        geometry.line(5, 0, 5, 5);
        legacyEdge(b, true, 0, 1);
        legacyEdge(b, false, 1, 2);
        geometry.line(7, 0, 7, 5);
        legacyEdge(b, false, 2, 3);
        legacyEdge(b, false, 3, 4);
        b.u64(0);
        TwoDimRepresentation rep;
        rep.innerOuterPolygons = { region({ 0, 0, 10, 5 }) };
        rep.legacyGeometryDropped = true;
        cases.push_back({ "version 1, bend lines of version 0", b.str(), rep });
    }
    {
        // Version 2: no outlines, one legacy bend line of version 1 (two legacy
        // graph edges and two 8-byte values), a contour list with one region.
        ArchiveBytes b;
        GeometryBytes geometry(b);
        b.u32(0x80000001u).u32(2).u64(0).u64(1).u32(1);
        geometry.line(5, 0, 5, 5);
        legacyEdge(b, true, 0, 1);
        legacyEdge(b, false, 1, 2);
        b.u64(11).u64(12);
        b.u64(1);
        geometry.region({ 0, 0, 1, 1 });
        TwoDimRepresentation rep;
        rep.legacyGeometryDropped = true;
        cases.push_back({ "version 2, a bend line of version 1", b.str(), rep });
    }
    {
        // Version 2 with empty legacy lists keeps the flag down.
        ArchiveBytes b;
        GeometryBytes geometry(b);
        b.u32(0x80000001u).u32(2).u64(1);
        geometry.region({ 0, 0, 1, 1 });
        b.u64(0).u64(0);
        TwoDimRepresentation rep;
        rep.innerOuterPolygons = { region({ 0, 0, 1, 1 }) };
        cases.push_back({ "version 2, empty legacy lists", b.str(), rep });
    }
    {
        // Version 4: the nesting result (version 1) with parts of version 2
        // (outlines, 32-bit indices, areas as stored) and boundaries of version 1
        // (polygons, areas as stored), then the transformation.
        ArchiveBytes b;
        GeometryBytes geometry(b);
        b.u32(0x80000001u).u32(4).u64(0).u64(0).u64(0);
        b.u32(1).u32(2).u64(2);
        geometry.region({ 0, 0, 1, 1 });
        geometry.region({ 0, 0, 4, 4 }, { { 1, 1, 2, 2 } });
        b.u64(2).i32(5).i32(-1);
        b.u64(2).f64(0.25).f64(3.5);
        b.u32(1).u64(1);
        geometry.rectangle(0, 0, 100, 50);
        b.u64(1).f64(9.5);
        b.u64(0);
        movedTransformation(b);
        TwoDimRepresentation rep;
        rep.nestingResult.parts
            = { { region({ 0, 0, 1, 1 }), 0.25, 0, 5 }, { region({ 0, 0, 4, 4 }, { { 1, 1, 2, 2 } }), 3.5, 0, -1 } };
        rep.nestingResult.boundaries = { { rectangle(0, 0, 100, 50), 9.5, 0 } };
        rep.transformation.origin = nkgeo::Vector2d(7, -2);
        cases.push_back({ "version 4, parts of version 2, boundaries of version 1", b.str(), rep });
    }
    {
        // Version 4 with parts of version 0 (outlines only: the index is the
        // position, the area the net area) and no boundaries of version 1.
        ArchiveBytes b;
        GeometryBytes geometry(b);
        b.u32(0x80000001u).u32(4).u64(0).u64(0).u64(0);
        b.u32(1).u32(0).u64(2);
        geometry.region({ 0, 0, 4, 4 }, { { 1, 1, 2, 2 }, { 2.5, 2.5, 3, 3 } });
        geometry.region({ 0, 0, 1, 2 });
        b.u32(1).u64(0).u64(0);
        b.u64(0);
        movedTransformation(b);
        TwoDimRepresentation rep;
        rep.nestingResult.parts = { { region({ 0, 0, 4, 4 }, { { 1, 1, 2, 2 }, { 2.5, 2.5, 3, 3 } }), 14.75, 0, 0 },
            { region({ 0, 0, 1, 2 }), 2, 0, 1 } };
        rep.transformation.origin = nkgeo::Vector2d(7, -2);
        cases.push_back({ "version 4, parts of version 0", b.str(), rep });
    }

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every fixture is followed by a second pointer to the same record:
        // the read must end exactly on its last byte.
        std::shared_ptr<const TwoDimRepresentation> first;
        std::shared_ptr<const TwoDimRepresentation> second;
        ASSERT_NO_THROW(readArchive(ArchiveBytes().body(c.bytes).u32(1).str(), [&](auto& ar) { ar(first, second); }));
        ASSERT_TRUE(first);
        EXPECT_EQ(first, second);
        const auto& rep = *first;
        EXPECT_EQ(rep.innerOuterPolygons, c.expected.innerOuterPolygons);
        EXPECT_TRUE(rep.bendLines.empty());
        EXPECT_TRUE(rep.bendZones.empty());
        EXPECT_EQ(rep.nestingResult.parts, c.expected.nestingResult.parts);
        EXPECT_EQ(rep.nestingResult.boundaries, c.expected.nestingResult.boundaries);
        EXPECT_EQ(rep.nestingResult.nestings, c.expected.nestingResult.nestings);
        EXPECT_EQ(rep.transformation, c.expected.transformation);
        EXPECT_TRUE(rep.engravings.empty());
        EXPECT_EQ(rep.legacyGeometryDropped, c.expected.legacyGeometryDropped);
        EXPECT_EQ(rep, c.expected);
    }
}

// The nestings of a result: each record type's class version stands before
// its first record only, so the second nesting starts with its target
// boundary index.
TEST(TwoDimRepresentationStored, NestingVersionsStandBeforeTheFirstNestingOnly)
{
    const std::string empty = writeArchive([](auto& ar) { ar(NestingResult {}); });
    NestingResult result;
    nestingdata::api::Nesting first;
    first.targetBoundaryIndex = 0;
    first.nestedParts.push_back({ 5, nkgeo::CoordinateSystem2d { nkgeo::Vector2d(1, 2), { 0, 1, -1, 0 } } });
    first.multiplicity = 2;
    nestingdata::api::Nesting second;
    second.targetBoundaryIndex = 1;
    second.multiplicity = 3;
    result.nestings = { first, second };
    const std::string bytes = writeArchive([&](auto& ar) { ar(result); });
    // The empty result ends with its nesting count.
    ArchiveBytes expected;
    expected.body(empty.substr(0, empty.size() - 8)).u64(2);
    expected.u32(0).u32(0).u64(1); // nesting version, target, one part
    expected.u32(0).u32(5).u32(1).u32(0).f64(1).f64(2).u32(0).f64(0).f64(1).f64(-1).f64(0); // the part
    expected.i32(2);
    expected.u32(1).u64(0).i32(3);
    EXPECT_EQ(bytes, expected.str());
    NestingResult back;
    readArchive(bytes, [&](auto& ar) { ar(back); });
    EXPECT_EQ(back.nestings, result.nestings);
}

} // namespace
} // namespace kelo::cam
