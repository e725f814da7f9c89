// The sheet's smaller queries and entries: the segment test, the validity
// check on graphs that disagree, the surface relations' failures, the
// face-selected detection and the bend splitting of two bends in a row.
#include "support/sheetbodies.h"
#include "support/sheetsummary.h"

#include <kelo/testing/logcapture.h>
#include <nkcad/nkcadexception.h>
#include <nkcad/sheet/bendframes.h>
#include <nkcad/sheet/bendmerging.h>
#include <nkcad/sheet/faceoutlines.h>
#include <nkcad/sheet/oppositeelements.h>
#include <nkcad/sheet/partelementqueries.h>
#include <nkcad/sheet/segmentonline.h>
#include <nkcad/sheet/sheetdetection.h>
#include <nkcad/sheet/sheetvalidity.h>
#include <nkcad/sheet/surfacegraphgrowth.h>
#include <nkcad/sheet/surfacepairgrowth.h>
#include <nkcad/sheet/surfacerelations.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/kit/primitives.h>
#include <nkgeo/kit/solidboolean.h>

#include <cereal/archives/portable_binary.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <optional>
#include <sstream>

namespace {

using nkgeo::Point2d;
using nkgeo::Point3d;
using nkgeo::d3::FaceUseDescriptor;

TEST(SegmentOnLine, CrossProductTolerance)
{
    struct Case {
        Point2d p;
        Point2d q;
        nkgeo::d2::Segment segment;
        bool on;
    };
    // The cases bracket a tolerance near 1e-4 on the cross product of q - p with a segment end
    // taken from p. In the first case the far end (10, 0) gives about 23 * 5e-6 - 10 * 5e-6 =
    // 6.5e-5 and passes. With 2e-5 in place of 5e-6 it gives 2.6e-4 and fails, and swapping p and
    // q changes nothing.
    const nkgeo::d2::Segment line(Point2d(0, 0), Point2d(10, 0));
    // Start and end coincide, so this segment has no direction of its own. A test built on the
    // segment's direction would get a zero cross product and accept every line; measured against
    // the line from p to q, (0, 0) to (10, 0) gives 10 * 5 = 50 and is refused.
    const nkgeo::d2::Segment point(Point2d(5, 5), Point2d(5, 5));
    const Case cases[] = {
        { Point2d(20, 0.000005), Point2d(-3, 0), line, true },
        { Point2d(20, 0.00002), Point2d(-3, 0), line, false },
        { Point2d(-3, 0), Point2d(20, 0.00002), line, false },
        // A segment of no length lies on the line through the points only when its point does.
        { Point2d(0, 0), Point2d(10, 10), point, true },
        { Point2d(0, 0), Point2d(10, 0), point, false },
        // The tolerance is on the cross product, not on a distance: a short
        // segment admits points farther from its line.
        { Point2d(0, 0.0009), Point2d(0.1, 0), nkgeo::d2::Segment(Point2d(0, 0), Point2d(0.1, 0)), true },
        { Point2d(0, 0.0011), Point2d(0.1, 0), nkgeo::d2::Segment(Point2d(0, 0), Point2d(0.1, 0)), false },
        // An arc is taken by its chord.
        { Point2d(20, 0), Point2d(-1, 0),
            nkgeo::d2::Segment(Point2d(0, 0), Point2d(10, 0), Point2d(5, 0), nkgeo::d2::Segment::Type::arcCcw), true },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nkcad::isOnSegmentLine(c.p, c.q, c.segment), c.on)
            << c.p.x() << "," << c.p.y() << " " << c.q.x() << "," << c.q.y();
    }
}

// Builds a profile 2 thick with inner radius 2.4 and one more length than angles, then detects it.
// The body is local, while callers go on reading the sheet's brep member after the return, so the
// sheet has to carry its own reference to the body.
std::optional<nkcad::Sheet> detectedProfile(const std::vector<double>& lengths, const std::vector<double>& angles)
{
    const auto brep = sheetbodies::brepOf(sheetbodies::profile(2, 2.4, 40, lengths, angles));
    return nkcad::detectSheet(*brep, true);
}

TEST(SheetValidity, GraphsThatDisagreeAreNoSheet)
{
    // Three flanges and two bends. Each block below spoils a fresh copy of this sheet, so u stays
    // the valid reference from which opposite vertices and face lists are read.
    const auto u = detectedProfile({ 40, 60, 40 }, { 90, 90 });
    ASSERT_TRUE(u);
    ASSERT_TRUE(nkcad::isValidSheet(*u));

    nkcad::Sheet empty = *u;
    // A graph made from the body alone has no vertices yet; the lower graph keeps its three, so
    // only the upper side is missing.
    empty.surfaceGraph = nkcad::SurfaceGraph(u->brep);
    EXPECT_FALSE(nkcad::isValidSheet(empty)) << "no upper vertex";

    nkcad::Sheet split = *u;
    // Two edges hold the three lower vertices together, so taking out either one cuts a flange
    // off. The upper side is left whole.
    split.lowerSurfaceGraph.removeEdge(*split.lowerSurfaceGraph.edges().begin());
    EXPECT_FALSE(nkcad::isValidSheet(split)) << "lower side in two pieces";

    // The two outer flanges of the U, joined by one more bend: a ring.
    nkcad::Sheet extraBend = *u;
    nkgraph::Vertex a = 0;
    nkgraph::Vertex b = 1;
    // Walks the pairs (0,1), (0,2), (1,2) until one has no edge. Two bends join only two of the
    // three pairs, so the search stops at (1,2) at the latest, whichever number the middle flange
    // has.
    while (extraBend.surfaceGraph.edge(a, b)) {
        b == 2 ? (++a, b = a + 1) : ++b;
    }
    // The two graphs number their vertices independently, so the lower ends of the new bend are
    // looked up and not assumed to be a and b. The lookup uses the unspoiled sheet, before the
    // copy's sides change.
    const auto la = *nkcad::oppositeVertex(*u, a);
    const auto lb = *nkcad::oppositeVertex(*u, b);
    // The new bend borrows the faces of an existing one, as the body has no real third bend. The
    // same edge must go into the lower graph too, or the sides would already disagree before the
    // ring is tested.
    extraBend.surfaceGraph.addEdge(a, b, extraBend.surfaceGraph[*extraBend.surfaceGraph.edges().begin()]);
    extraBend.lowerSurfaceGraph.addEdge(
        la, lb, extraBend.lowerSurfaceGraph[*extraBend.lowerSurfaceGraph.edges().begin()]);
    ASSERT_EQ(extraBend.surfaceGraph.numEdges(), 3u);
    EXPECT_FALSE(extraBend.hasAcyclicSurfaceGraph());
    EXPECT_TRUE(nkcad::isValidSheet(extraBend)) << "a ring on both sides";
    // Removing the borrowed edge returns the lower side to its original chain, which is still
    // connected. What remains wrong is the count of bends alone, three against two.
    extraBend.lowerSurfaceGraph.removeEdge(*extraBend.lowerSurfaceGraph.edge(la, lb));
    EXPECT_FALSE(nkcad::isValidSheet(extraBend)) << "three bends above, two below";

    nkcad::Sheet doubled = *u;
    doubled.surfaceGraph = nkcad::SurfaceGraph(u->brep);
    for (nkgraph::Vertex v = 0; v < u->surfaceGraph.numVertices(); ++v) {
        auto faces = u->surfaceGraph[v].upwardFaces;
        if (v == 1) {
            // The middle flange claims a side face as well.
            const auto side = u->brep->adjacentFaceUses(faces.front());
            // The front neighbour already has a place elsewhere in the sheet, so adding it here
            // makes two owners for one face use.
            faces.push_back(side.front());
        }
        // Vertices are added in ascending order and so receive their old numbers. The edge loop
        // below depends on this, since it reuses source and target unchanged.
        doubled.surfaceGraph.addVertex(faces);
    }
    for (const auto e : u->surfaceGraph.edges()) {
        doubled.surfaceGraph.addEdge(e.source(), e.target(), u->surfaceGraph[e]);
    }
    EXPECT_FALSE(nkcad::isValidSheet(doubled)) << "a face use in two classes";
}

TEST(SheetValidity, LoadedSheetAnswersAsBefore)
{
    const auto hat = detectedProfile({ 20, 30, 40, 30, 20 }, { 90, -90, -90, 90 });
    ASSERT_TRUE(hat);
    std::stringstream bytes;
    {
        // The archive lives in its own block because cereal guarantees complete output only once
        // the archive is destroyed; reading the stream before that could meet a truncated sheet.
        cereal::PortableBinaryOutputArchive out(bytes);
        out(*hat);
    }
    nkcad::Sheet loaded;
    {
        cereal::PortableBinaryInputArchive in(bytes);
        in(loaded);
    }
    EXPECT_TRUE(nkcad::isValidSheet(loaded));
    // Edges of the loaded graph are passed to the original sheet as well, which works only if
    // vertex numbers survive the round trip. A renumbering on load would show up here as a missing
    // or different counterpart.
    for (const auto e : loaded.surfaceGraph.edges()) {
        const auto before = nkcad::counterpartEdge(*hat, e);
        const auto after = nkcad::counterpartEdge(loaded, e);
        ASSERT_TRUE(before && after);
        EXPECT_EQ(orderKey(before->edge), orderKey(after->edge));
        EXPECT_FALSE(after->fromLower);
    }
}

TEST(SurfaceRelations, FailuresAndTheFlatPlate)
{
    const auto brep = sheetbodies::brepOf(sheetbodies::plate(30, 20, 2));
    const auto futures = nkcad::planarFaceToIopMap(brep);
    nkcad::FaceOutlineCache outlines(*brep, futures);
    // Turns a failure into its text, and a call that succeeds into an empty string, so each
    // expectation below checks both that it throws and why.
    const auto message = [&](double t, std::shared_ptr<nkcad::SurfaceRelations> preferences) -> std::string {
        try {
            nkcad::calculateSurfaceRelations(t, *brep, outlines, preferences);
        } catch (const nkcad::Exception& e) {
            return e.what();
        }
        return "";
    };
    EXPECT_EQ(message(0, nullptr), "Unfinished function");
    EXPECT_EQ(message(std::nan(""), std::make_shared<nkcad::SurfaceRelations>()), "Unfinished function");
    auto preferences = std::make_shared<nkcad::SurfaceRelations>();
    (*preferences)[FaceUseDescriptor(1)] = nullptr;
    {
        kelo::testing::LogCapture log;
        // Thickness 0 without preferences ended in the other message, so here the one-entry map
        // decides the failure. The capture is confined to this block and expects exactly one error
        // logged for it.
        EXPECT_EQ(message(0, preferences), "Non matching input");
        EXPECT_EQ(log.messages(spdlog::level::err).size(), 1u);
    }

    const auto relations = nkcad::calculateSurfaceRelations(2, *brep, outlines, nullptr);
    std::size_t surfaces = 0;
    std::size_t sides = 0;
    // The map has an entry for each of the plate's six faces: a surface for the two large ones,
    // null for the four rim faces. Readers must therefore test the value and not just whether the
    // key exists.
    for (const auto& [use, surface] : *relations) {
        if (surface) {
            ++surfaces;
            // The link across the sheet is weak, so two facing surfaces do not keep each other
            // alive; the map does. Going across twice must return to the start.
            EXPECT_EQ(surface->opposite.lock()->opposite.lock(), surface);
        } else {
            ++sides;
        }
    }
    EXPECT_EQ(surfaces, 2u);
    EXPECT_EQ(sides, 4u);
    // A negative thickness gives an empty map, whereas 0 and NaN throw.
    EXPECT_TRUE(nkcad::calculateSurfaceRelations(-2, *brep, outlines, nullptr)->empty());
    EXPECT_EQ(preferences->size(), 1u) << "the preferences stay as they were";

    const auto two = sheetbodies::brepOf(
        nkgeo::kit::makeCompound({ sheetbodies::plate(10, 10, 1), nkgeo::kit::makeBox(Point3d(20, 0, 0), 10, 10, 1) }));
    const auto twoFutures = nkcad::planarFaceToIopMap(two);
    nkcad::FaceOutlineCache twoOutlines(*two, twoFutures);
    // Thickness 1 fits both blocks, so the exception comes from the body holding two separate
    // solids and not from a wrong thickness.
    EXPECT_THROW(nkcad::calculateSurfaceRelations(1, *two, twoOutlines, nullptr), nkcad::Exception);
}

TEST(FacesAcrossMaterial, PlateAtItsThicknessOnly)
{
    const auto brep = sheetbodies::brepOf(sheetbodies::plate(30, 20, 2));
    const auto futures = nkcad::planarFaceToIopMap(brep);
    nkcad::FaceOutlineCache outlines(*brep, futures);
    std::optional<FaceUseDescriptor> top;
    // Face uses are searched, not faces, because the direction into the material depends on the
    // side from which a face is used. Only one use in the plate's shell points up.
    for (const auto u : brep->shellFaceUses(brep->regionShells(0).front())) {
        if (nkgeo::d3::faceNormal(*brep, FaceUseDescriptor(u), 0.5, 0.5).z() > 0.99) {
            top = FaceUseDescriptor(u);
        }
    }
    ASSERT_TRUE(top);
    // A distance of 0 asks for the nearest faces and reports how far away they are, here 2. A
    // positive distance is a demand: 2 finds the same face, 3 finds nothing.
    const auto nearest = nkcad::faceUsesAcrossMaterial({ *top }, *brep, outlines, 0);
    ASSERT_EQ(nearest.faceUses.size(), 1u);
    EXPECT_NEAR(nearest.distance, 2, 1e-9);
    EXPECT_EQ(nkcad::faceUsesAcrossMaterial({ *top }, *brep, outlines, 2).faceUses, nearest.faceUses);
    EXPECT_TRUE(nkcad::faceUsesAcrossMaterial({ *top }, *brep, outlines, 3).faceUses.empty());
    EXPECT_TRUE(nkcad::faceUsesAcrossMaterial({ *top }, *brep, outlines, -2).faceUses.empty());
    // When the start set already holds both sides, the reported distance is 0 and not 2, so a
    // result of 0 must not be read as a thickness.
    EXPECT_EQ(nkcad::faceUsesAcrossMaterial({ *top, nearest.faceUses.front() }, *brep, outlines, 0).distance, 0.0);
}

TEST(SurfaceGrowth, PairsAndGraphsOfAPlateAndAnAngle)
{
    const auto brep = sheetbodies::brepOf(sheetbodies::plate(30, 20, 2));
    const auto futures = nkcad::planarFaceToIopMap(brep);
    nkcad::FaceOutlineCache outlines(*brep, futures);
    std::optional<FaceUseDescriptor> top;
    for (const auto u : brep->shellFaceUses(brep->regionShells(0).front())) {
        if (nkgeo::d3::faceNormal(*brep, FaceUseDescriptor(u), 0.5, 0.5).z() > 0.99) {
            top = FaceUseDescriptor(u);
        }
    }
    ASSERT_TRUE(top);
    const auto bottom = nkcad::faceUsesAcrossMaterial({ *top }, *brep, outlines, 0).faceUses;
    ASSERT_EQ(bottom.size(), 1u);
    const auto candidates = nkcad::planarShellFaceUses(*brep);

    // The rim faces beside the top are not parallel to it: the region stays the top.
    EXPECT_TRUE(nkcad::regionExtension(*brep, candidates, { *top }).empty());
    // Both pointers are kept in a and b while the links are checked: opposite is weak, and lock()
    // would give null once the other surface had been released.
    const auto [a, b] = nkcad::growSurfacePair(*top, 2, candidates, *brep, outlines);
    EXPECT_EQ(a->faceUses, (nkstd::vector<FaceUseDescriptor> { *top }));
    EXPECT_EQ(b->faceUses, bottom);
    EXPECT_EQ(a->opposite.lock(), b);
    EXPECT_EQ(b->opposite.lock(), a);
    // No face lies across the material at a negative thickness, or at another one.
    for (const double t : { -2.0, 3.0 }) {
        SCOPED_TRACE(t);
        // The second surface is still returned when nothing lies across, only without faces.
        // Callers have to look at faceUses, not at the pointer, to see that the growth failed.
        const auto [first, second] = nkcad::growSurfacePair(*top, t, candidates, *brep, outlines);
        EXPECT_EQ(first->faceUses, (nkstd::vector<FaceUseDescriptor> { *top }));
        EXPECT_TRUE(second->faceUses.empty());
    }
    // A start that is no candidate still begins its surface.
    nkstd::vector<FaceUseDescriptor> others;
    // Leaves the top out of the candidates, so that it can enter the surface only as the start.
    std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(others),
        [&](FaceUseDescriptor u) { return u != *top; });
    EXPECT_EQ(nkcad::growSurfacePair(*top, 2, others, *brep, outlines).first->faceUses.front(), *top);

    const auto relations = nkcad::calculateSurfaceRelations(2, *brep, outlines, nullptr);
    // An empty start yields one vertex without faces and not an empty graph, so vertex 0 can be
    // read in either case.
    const auto empty = nkcad::growSurfaceGraph(relations, *brep, {});
    EXPECT_EQ(empty.numVertices(), 1u);
    EXPECT_TRUE(empty[nkgraph::Vertex { 0 }].upwardFaces.empty());
    EXPECT_EQ(empty.numEdges(), 0u);
    const auto upper = nkcad::growSurfaceGraph(relations, *brep, relations->at(*top)->faceUses);
    EXPECT_EQ(upper.numVertices(), 1u);
    EXPECT_EQ(upper.numEdges(), 0u);
    // The lower side is grown with the finished upper graph as a further input, so the upper one
    // has to exist first.
    const auto lower = nkcad::growOppositeSurfaceGraph(relations, *brep, bottom, upper);
    EXPECT_EQ(lower.numVertices(), 1u);
    // A plate has no bends left open, so completion must hand back an equal graph; the angle below
    // repeats this with one closed bend.
    const auto completed = nkcad::completeOpenBends(relations, upper);
    EXPECT_TRUE(completed == upper);

    // An angle: one bend between two flanges, on either side.
    const auto angle = sheetbodies::brepOf(sheetbodies::profile(2, 2.4, 40, { 40, 30 }, { 90 }));
    const auto angleFutures = nkcad::planarFaceToIopMap(angle);
    nkcad::FaceOutlineCache angleOutlines(*angle, angleFutures);
    const auto angleRelations = nkcad::calculateSurfaceRelations(2, *angle, angleOutlines, nullptr);
    std::shared_ptr<const nkcad::SheetSurfaceProperty> flange;
    // Planar rim faces carry a null surface and are passed over. Whichever flange comes first will
    // do, on either side, because growth from it must reach the other flange through the bend.
    for (const auto u : nkcad::planarShellFaceUses(*angle)) {
        const auto found = angleRelations->find(u);
        if (found != angleRelations->end() && found->second) {
            flange = found->second;
            break;
        }
    }
    ASSERT_TRUE(flange);
    const auto one = nkcad::growSurfaceGraph(angleRelations, *angle, flange->faceUses);
    ASSERT_EQ(one.numVertices(), 2u);
    ASSERT_EQ(one.numEdges(), 1u);
    const auto bend = *one.edges().begin();
    EXPECT_EQ(one[bend].upwardFaces.size(), 1u) << "the cylinder of the bend";
    // The relations map still owns the opposite surface, which is why the locked weak pointer can
    // be dereferenced directly.
    const auto other = nkcad::growOppositeSurfaceGraph(angleRelations, *angle, flange->opposite.lock()->faceUses, one);
    EXPECT_EQ(other.numVertices(), 2u);
    EXPECT_EQ(other.numEdges(), 1u);
    EXPECT_TRUE(nkcad::completeOpenBends(angleRelations, one) == one);
}

TEST(SheetFromFace, SelectedSideBecomesTheUpperSideAndSelectionsAreChecked)
{
    const auto brep = sheetbodies::brepOf(sheetbodies::plate(30, 20, 2));
    std::optional<std::uint32_t> bottom;
    // A downward face wins wherever it stands in the list. An upward one is taken only while
    // nothing has been found, and a later downward one replaces it: up at 2 and down at 5 ends
    // with 5.
    for (std::uint32_t f = 0; f < brep->faceCount(); ++f) {
        if (nkgeo::d3::isPlanar(*brep, nkgeo::d3::FaceDescriptor(f))
            && nkgeo::d3::faceNormal(*brep, nkgeo::d3::FaceDescriptor(f), 0.5, 0.5).z() < -0.99) {
            bottom = f;
        }
        if (nkgeo::d3::faceNormal(*brep, nkgeo::d3::FaceDescriptor(f), 0.5, 0.5).z() > 0.99) {
            bottom = bottom ? bottom : std::optional<std::uint32_t>(f);
        }
    }
    ASSERT_TRUE(bottom);
    const auto part = nkcad::detectSheetFromFace(*brep, *bottom, true);
    ASSERT_TRUE(part && part->isSheet());
    const auto& sheet = part->sheet();
    // Growth starts at the selected face, so that face has to be found in vertex 0 of the upper
    // graph.
    EXPECT_EQ(nkgeo::d3::Brep::faceOf(sheet.surfaceGraph[0].upwardFaces.front()).value(), *bottom);
    EXPECT_NEAR(sheet.thickness, 2, 1e-9);

    const auto message = [](const nkgeo::d3::Brep& body, std::uint32_t face) -> std::string {
        try {
            nkcad::detectSheetFromFace(body, face, true);
        } catch (const nkcad::Exception& e) {
            return e.what();
        }
        return "";
    };
    // The plate has six faces, numbered 0 to 5, so 99 is out of range.
    EXPECT_EQ(message(*brep, 99), "Invalid face selected");
    const auto open = sheetbodies::brepOf(nkgeo::kit::makeBentSheet(10, 20, 3));
    EXPECT_EQ(message(*open, 0), "Shell in stepfile is 2d");
    const auto cylinder = sheetbodies::brepOf(nkgeo::kit::makeCylinder(Point3d(0, 0, 0), 5, 10));
    std::uint32_t side = 0;
    // Stops at the first face that is not planar. A cylinder has a curved side, so the loop ends
    // before the face numbers run out.
    while (nkgeo::d3::isPlanar(*cylinder, nkgeo::d3::FaceDescriptor(side))) {
        ++side;
    }
    EXPECT_EQ(message(*cylinder, side), "No valid sheet detected for selection");
}

TEST(SheetFromFace, BentProfileFromEitherSide)
{
    const auto brep = sheetbodies::brepOf(sheetbodies::profile(2, 2.4, 40, { 40, 60, 40 }, { 90, 90 }));
    const auto sheet = nkcad::detectSheet(*brep, true);
    ASSERT_TRUE(sheet);
    for (const auto* side : { &sheet->surfaceGraph, &sheet->lowerSurfaceGraph }) {
        // Vertex 1 is used on purpose: its face must turn up in vertex 0 after the selection,
        // which could not be told from unchanged numbering if vertex 0 were selected.
        const auto face = nkgeo::d3::Brep::faceOf((*side)[1].upwardFaces.front()).value();
        for (const bool same : { true, false }) {
            const auto part = nkcad::detectSheetFromFace(*brep, face, same);
            ASSERT_TRUE(part && part->isSheet());
            const auto s = sheetbodies::summarize(part->sheet());
            EXPECT_EQ(s.flanges, 3u);
            EXPECT_EQ(s.bends, 2u);
            EXPECT_NEAR(s.thickness, 2, 1e-9);
            EXPECT_EQ(nkgeo::d3::Brep::faceOf(part->sheet().surfaceGraph[0].upwardFaces.front()).value(), face)
                << "the selected face's side is the upper side";
        }
    }
}

TEST(SheetDetection, FailuresNeverReachTheCaller)
{
    const auto brep = sheetbodies::brepOf(sheetbodies::plate(30, 20, 2));
    // A body that no shared pointer owns cannot hand out its own reference.
    const nkgeo::d3::Brep unowned(*brep);
    std::optional<nkcad::Sheet> sheet;
    EXPECT_NO_THROW(sheet = nkcad::detectSheet(unowned, true));
    EXPECT_FALSE(sheet);
    // A default body has no faces to start from, and as a temporary it is not owned by a shared
    // pointer either. Both calls must end in an empty result, not an exception.
    EXPECT_NO_THROW(sheet = nkcad::detectSheet(nkgeo::d3::Brep(), true));
    EXPECT_FALSE(sheet);
}

TEST(BendSplitting, TwoBendsInARowBecomeTwoEdgesAndAJoint)
{
    // The middle length of 0 leaves no flat strip, so the two 45 degree bends, with radii 2.4 and
    // 6, meet along a line.
    const auto brep = sheetbodies::brepOf(sheetbodies::profile(2, 2.4, 40, { 40, 0, 40 }, { 45, 45 }, { 2.4, 6 }));
    const auto sheet = nkcad::detectSheet(*brep, true);
    ASSERT_TRUE(sheet);
    const auto s = sheetbodies::summarize(*sheet);
    SCOPED_TRACE(sheetbodies::describe(s));
    EXPECT_EQ(s.flanges, 2u);
    EXPECT_EQ(s.bends, 2u);
    // Two flanges with faces plus the joint, a vertex without faces that separates the two bend
    // edges. The flange count leaves the joint out.
    EXPECT_EQ(s.vertices, 3u);
    // Each piece is bordered on its own lines: 45 degrees each, the inner
    // radii 2.4 and 6 with r + t on the other side.
    std::vector<double> inner;
    for (const auto e : sheet->surfaceGraph.edges()) {
        const auto [angle, radius] = nkcad::bendAngleAndRadius(e, sheet->surfaceGraph);
        EXPECT_NEAR(std::abs(angle), std::numbers::pi / 4, 1e-6);
        const auto lower = nkcad::oppositeEdge(*sheet, e);
        ASSERT_TRUE(lower);
        const auto [lowerAngle, lowerRadius] = nkcad::bendAngleAndRadius(*lower, sheet->lowerSurfaceGraph);
        // The sides look at the bend from opposite directions, so the angles differ in sign. The
        // radii differ by the thickness, 2.4 against 4.4 and 6 against 8, and the smaller of each
        // pair is the inner one.
        EXPECT_NEAR(angle, -lowerAngle, 1e-6);
        EXPECT_NEAR(std::abs(std::abs(radius) - std::abs(lowerRadius)), 2, 1e-6);
        inner.push_back(std::min(std::abs(radius), std::abs(lowerRadius)));
    }
    // The order of the edges is not part of what is tested, so the radii are sorted before they
    // are compared.
    std::sort(inner.begin(), inner.end());
    ASSERT_EQ(inner.size(), 2u);
    EXPECT_NEAR(inner[0], 2.4, 1e-6);
    EXPECT_NEAR(inner[1], 6, 1e-6);
    // The joint without faces has its counterpart on the other side.
    for (nkgraph::Vertex v = 0; v < sheet->surfaceGraph.numVertices(); ++v) {
        EXPECT_TRUE(nkcad::oppositeVertex(*sheet, v)) << v;
    }
}

TEST(BendMerging, CyclicMergeLeavesTreesAsTheyAre)
{
    for (const bool same : { true, false }) {
        const auto brep
            = sheetbodies::brepOf(sheetbodies::profile(2, 2.4, 40, { 20, 30, 40, 30, 20 }, { 90, -90, -90, 90 }));
        const auto sheet = nkcad::detectSheet(*brep, same);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->surfaceGraph.numVertices(), 5u);
        EXPECT_EQ(sheet->surfaceGraph.numEdges(), 4u);
        // Five vertices with four edges form a tree, so there is no cycle to merge and the result
        // must equal the input, whichever side is the upper one.
        const auto merged = nkcad::mergeCyclicComponents(sheet->surfaceGraph);
        EXPECT_TRUE(merged == sheet->surfaceGraph);
    }
}

// A slot across the web of a U cuts it into two pieces, each joined to both
// walls through the same bends: a cycle that either merge resolves.
TEST(BendMerging, PiecesOfASlottedWebBecomeOneFlange)
{
    auto body = sheetbodies::profile(2, 2.4, 40, { 40, 60, 40 }, { 90, 90 });
    // Along y the web's 60 and two outer bend radii of 2.4 + 2 make 68.8, so a box 71 long cuts
    // right through. In z it takes 18 to 22, the middle of the 40 width. The cut changes body in
    // place and must precede the conversion below.
    ASSERT_TRUE(nkgeo::kit::solidBooleanOperation(
        body, nkgeo::kit::makeBox(Point3d(41, -1, 18), 5, 71, 4), nkgeo::kit::BooleanType::subtract));
    const auto brep = sheetbodies::brepOf(body);
    for (const bool same : { true, false }) {
        SCOPED_TRACE(same);
        const auto sheet = nkcad::detectSheet(*brep, same);
        ASSERT_TRUE(sheet);
        // Unmerged, two walls and two web pieces would make four vertices in a ring of four edges.
        // Merging the pieces leaves three flanges, two bends and no cycle.
        const auto s = sheetbodies::summarize(*sheet);
        EXPECT_EQ(s.flanges, 3u);
        EXPECT_EQ(s.bends, 2u);
        EXPECT_TRUE(sheet->hasAcyclicSurfaceGraph());
        std::size_t pieces = 0;
        for (nkgraph::Vertex v = 0; v < sheet->surfaceGraph.numVertices(); ++v) {
            // The largest number of faces in one vertex tells a merge from a lost piece: each wall
            // has one face, the merged web two.
            pieces = std::max(pieces, sheet->surfaceGraph[v].upwardFaces.size());
        }
        EXPECT_EQ(pieces, 2u) << "the web's two pieces in one vertex";
    }
}

TEST(PartElements, ProtrusionFaceUsesAreSortedWithRepeats)
{
    nkcad::Protrusion p;
    // Face use 3 is put into two vertices and the numbers are out of order, so the expected 3, 3,
    // 5, 7, 9 shows that the list is sorted across vertices and that repeats are kept.
    p.protrusionGraph_.addVertex({ FaceUseDescriptor(7), FaceUseDescriptor(3) });
    p.protrusionGraph_.addVertex({ FaceUseDescriptor(5) });
    p.protrusionGraph_.addVertex({ FaceUseDescriptor(9), FaceUseDescriptor(3) });
    const std::vector<FaceUseDescriptor> expected = { FaceUseDescriptor(3), FaceUseDescriptor(3), FaceUseDescriptor(5),
        FaceUseDescriptor(7), FaceUseDescriptor(9) };
    EXPECT_EQ(nkcad::protrusionFaceUses(p), expected);
    EXPECT_TRUE(nkcad::protrusionFaceUses(nkcad::Protrusion()).empty());
}

} // namespace
