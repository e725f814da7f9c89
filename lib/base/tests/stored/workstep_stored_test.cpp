// Work steps and flat representations in project-file archives: the bytes of
// the current forms, sharing, older versions from hand-built archives, damage.
#include "archivebuilder.h"
#include "storedtesting.h"

#include <kelo/base/cam/stored/workstepstored.h>
#include <nkcad/sheet/part.h>
#include <nkgeo/d3/assemblystored.h>
#include <nkgeo/d3/bodybuilder.h>
#include <nkgeo/d3/brep.h>

#include <gtest/gtest.h>

namespace kelo::cam {
namespace {

using testing::ArchiveBuilder;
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
ArchiveBuilder& appendDefaultDetails(ArchiveBuilder& b, bool first)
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
    ArchiveBuilder expected;
    expected.u32(3).i32(0).u32(0).u32(0).u8(1).u32(0).u32(0).i32(0);
    appendDefaultDetails(expected, true);
    expected.i32(0).u32(0).u32(0).u8(1).u32(0).u32(0).i32(0);
    appendDefaultDetails(expected, false);
    const auto bytes = writeSteps({ WorkStep {}, WorkStep {} });
    EXPECT_EQ(bytes, expected.bytes());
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
    tree->brep = body;
    WorkStep step;
    step.type = WorkStepType::sheetBending;
    step.part = std::make_shared<nkcad::Part>(body, nkstd::vector<nkcad::Feature> {});
    step.inputAssembly = tree;
    step.assembly = tree;
    const auto back = readSteps(writeSteps({ step, step }), 2);
    ASSERT_TRUE(back[0].part && back[0].inputAssembly);
    EXPECT_EQ(back[0].inputAssembly, back[0].assembly);
    EXPECT_EQ(back[0].part->brep(), back[0].inputAssembly->brep) << "one body object behind part and tree";
    EXPECT_EQ(back[1].part, back[0].part);
    EXPECT_EQ(back[0].part->brep()->faceCount(), 6u);
}

TEST(WorkStepStored, OlderStepsOptionsAndDetails)
{
    // Version 0: an extra number after the type and no flat input; internal
    // details of version 0 hold the options without a version.
    auto steps = readSteps(ArchiveBuilder()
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
                               .bytes(),
        1);
    EXPECT_EQ(steps[0].type, WorkStepType::sheet);
    EXPECT_FALSE(steps[0].twoDimInput);
    EXPECT_EQ(std::get<2>(steps[0].content).sheetThickness, 4);
    EXPECT_EQ(steps[0].internalDetails.createWorkStepOptions, (CreateWorkStepOptions { true, true }));

    // Version 1 and options of version 2 with a present number, which is dropped.
    steps = readSteps(ArchiveBuilder()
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
                          .bytes(),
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
    EXPECT_EQ(fails(ArchiveBuilder().u32(3).i32(0).u32(0).u32(0).u8(1).u32(0).u32(0).i32(12).bytes()),
        "Invalid 'index' selector when deserializing std::variant");
    EXPECT_EQ(fails(ArchiveBuilder().u32(3).i32(11).bytes()), "Invalid work-step type");
    EXPECT_NE(
        fails(ArchiveBuilder().u32(3).i32(0).u32(0).u32(0).u8(1).u32(0).u32(0).i32(0).u32(2).u32(0x80000001u).bytes()),
        "")
        << "a bend graph cut short";
    // A pointer id that names no object read before.
    EXPECT_NE(fails(ArchiveBuilder().u32(3).i32(0).u32(0).u32(5).bytes()), "");

    auto rep = std::make_shared<TwoDimRepresentation>();
    rep->innerOuterPolygons.push_back({ rectangle(0, 0, 10, 5), {} });
    rep->bendZones.push_back({ { rectangle(4.5, 0, 5.5, 5), {} } });
    nknest::Part part { { rectangle(0, 0, 1, 1), {} }, 1, 0, 0 };
    rep->nestingResult.parts.push_back(part);
    rep->nestingResult.boundaries.push_back({ rectangle(0, 0, 100, 100), 10000, 0 });
    nknest::api::Nesting nesting;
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
ArchiveBuilder& appendSquare(ArchiveBuilder& b, bool first, bool segmentSeen = false)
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
    ArchiveBuilder v5;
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
    auto rep = readRep(v5.bytes());
    EXPECT_TRUE(rep->legacyGeometryDropped);
    ASSERT_EQ(rep->nestingResult.parts.size(), 1u);
    EXPECT_EQ(rep->nestingResult.parts[0].inputIndex, 7);
    EXPECT_DOUBLE_EQ(rep->nestingResult.parts[0].area, 1);
    EXPECT_DOUBLE_EQ(rep->nestingResult.boundaries[0].area, 4);
    ASSERT_EQ(rep->nestingResult.nestings.size(), 1u);
    EXPECT_EQ(rep->nestingResult.nestings[0].multiplicity, 3);
    EXPECT_EQ(rep->transformation.origin.x(), 7);

    // Version 3: nesting result, then nothing; empty legacy lists keep the flag down.
    ArchiveBuilder v3;
    v3.u32(0x80000001u).u32(3).u64(0).u64(0).u64(0);
    v3.u32(1).u32(3).u64(0).u32(2).u64(0).u64(0);
    rep = readRep(v3.bytes());
    EXPECT_FALSE(rep->legacyGeometryDropped);
    const nkgeo::CoordinateSystem2d identity;
    EXPECT_EQ(rep->transformation, identity);
    EXPECT_TRUE(rep->engravings.empty());

    // Version 0: the first contour list never counts as dropped geometry.
    ArchiveBuilder v0;
    v0.u32(0x80000001u).u32(0).u64(0).u64(0).u64(1);
    appendSquare(v0, true).u64(0);
    rep = readRep(v0.bytes());
    EXPECT_FALSE(rep->legacyGeometryDropped);
    ArchiveBuilder v0b;
    v0b.u32(0x80000001u).u32(0).u64(0).u64(0).u64(0).u64(1);
    appendSquare(v0b, true);
    EXPECT_TRUE(readRep(v0b.bytes())->legacyGeometryDropped);

    // Parallel lists of older nesting parts that differ in length are damaged data.
    ArchiveBuilder damaged;
    damaged.u32(0x80000001u).u32(3).u64(0).u64(0).u64(0).u32(1).u32(2).u64(1);
    appendSquare(damaged, true).u64(0).u64(0);
    EXPECT_THROW(readRep(damaged.bytes()), NKCerealException);
}

} // namespace
} // namespace kelo::cam
