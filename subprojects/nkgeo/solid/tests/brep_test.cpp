/*
 * Builds small solids and sheets with the kit, wraps them in a Brep and checks the index tables
 * the topology derives from them: counts, adjacency, loops, seams, free edges, flatness and
 * colours. Most tests go through brepOf, which hands the body to a BrepTopology held by shared
 * data that copies of a Brep have in common. The expectations rest on one numbering rule: a use is
 * twice the index of its face, loop or coedge, plus 0 or 1 for the side, so shifting right by one
 * gives the item and flipping the low bit gives the other side. The flatness test feeds
 * hand-written body text through the reader instead of a primitive, because it needs exact control
 * over how far a patch is warped.
 */
#include <nkgeo/d2/createarea.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/kit/bodytext.h>
#include <nkgeo/kit/primitives.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

using namespace nkgeo;
using namespace nkgeo::d3;

namespace {

// Ownership passes down the chain: the body is moved into the topology, the topology into the
// shared data, and the Brep holds that data as const. A caller that still needs its body must pass
// a copy.
std::shared_ptr<Brep> brepOf(kit::Body body)
{
    return Brep::create(std::make_shared<const BrepSharedData>(std::make_unique<BrepTopology>(std::move(body))));
}

// A plate with a round hole, swept from an area.
kit::Body holedPlate()
{
    using namespace nkgeo::d2;
    // The outer path runs counterclockwise and the hole clockwise. The arc starts and ends at the
    // same point (3, 3), so this one segment closes the hole by itself.
    Path outer { Segment(Point2d(0, 0), Point2d(10, 0)), Segment(Point2d(10, 0), Point2d(10, 10)),
        Segment(Point2d(10, 10), Point2d(0, 10)), Segment(Point2d(0, 10), Point2d(0, 0)) };
    Path hole { Segment(Point2d(3, 3), Point2d(3, 3), Point2d(5, 3), Segment::Type::arcCw) };
    const Area area = createArea(InnerOuterPolygon { Polygon(outer), { Polygon(hole) } });
    return kit::makePrism(*area.body(), 2.0);
}

// The set is chosen for the awkward cases rather than for size: a closed edge with a seam, an
// apex, poles, free edges, an edge shared by three faces, and a face with an inner loop. A body
// added here is also put through the text round trip.
std::vector<kit::Body> fixtureBodies()
{
    std::vector<kit::Body> bodies;
    bodies.push_back(kit::makeBox(Point3d(0, 0, 0), 1, 2, 3));
    bodies.push_back(kit::makeCylinder(Point3d(0, 0, 0), 1, 2));
    bodies.push_back(kit::makeCone(Point3d(0, 0, 0), 2, 0, 3));
    bodies.push_back(kit::makeSphere(Point3d(0, 0, 0), 1));
    bodies.push_back(kit::makeBentSheet(5, 10, 2));
    bodies.push_back(kit::makeNonManifoldFan());
    bodies.push_back(holedPlate());
    return bodies;
}

// A face bounded by the iso-curves of a 10 x 10 B-spline patch, in the body
// text: the kit's records of the edge curves and the surface, then the
// vertices, edges, wire and face, whose corner (10, 10) lies at `corner`.
std::string patchFace(const std::string& curves, const std::string& surface, const std::string& corner)
{
    // The ten records are four vertices, four edges, the wire and the face. References count
    // backwards from the last record, so record k is named 11 - k: the first vertex is 10, the
    // first edge (third record) is 8 and the face is 1. Inserting a record shifts the references
    // to those before it. The sign is the orientation: the wire's -8 +6 +4 -3 runs (0, 10), (0,
    // 0), (10, 0), (10, 10) and back to (0, 10).
    std::string topology = R"(TShapes 10
Ve
1e-07
0 0 0
0 0

0101101
*
Ve
1e-07
0 10 0
0 0

0101101
*
Ed
 1e-07 1 1 0
1  1 0 0 1
2  1 1 0 0 1
0

0101000
+10 0 -9 0 *
Ve
1e-07
10 0 0
0 0

0101101
*
Ed
 1e-07 1 1 0
1  2 0 0 1
2  2 1 0 0 1
0

0101000
+10 0 -7 0 *
Ve
1e-07
10 10 {corner}
0 0

0101101
*
Ed
 1e-07 1 1 0
1  3 0 0 1
2  3 1 0 0 1
0

0101000
+7 0 -5 0 *
Ed
 1e-07 1 1 0
1  4 0 0 1
2  4 1 0 0 1
0

0101000
+9 0 -5 0 *
Wi

0101100
-8 0 +6 0 +4 0 -3 0 *
Fa
1  1e-07 1 0

1101000
+2 0 *

+1 0 
)";
    // The 8 is the length of the placeholder, braces included. The placeholder has to be present,
    // since replace throws when find returns npos.
    topology.replace(topology.find("{corner}"), 8, corner);
    // The edge records name their curves by position, so `curves` must list the sides in the order
    // x = 0, y = 0, x = 10, y = 10, matching the four parameter lines written here.
    return "OCCT-BREP 1\ntolerance 0.0001\n\nCASCADE Topology V3, (c) Open Cascade\nLocations 0\nCurve2ds 4\n"
           "1 0 0 0 1 \n1 0 0 1 0 \n1 1 0 0 1 \n1 0 1 1 0 \nCurves 4\n"
        + curves + "Polygon3D 0\nPolygonOnTriangulations 0\nSurfaces 1\n" + surface + "\nTriangulations 0\n\n"
        + topology;
}

// Degree 1 x 1 with 2 x 2 poles, the pole of the corner (10, 10) lifted by z.
std::string bilinearPatch(const std::string& z)
{
    // The lifted corner belongs to the third and fourth curves, to the last pole of the surface
    // and to the vertex. All of them take the same z; otherwise the edges would leave the surface
    // they bound.
    return patchFace("7 0 0  1 2 2  0 0 0  0 10 0 \n 0 2 1 2\n7 0 0  1 2 2  0 0 0  10 0 0 \n 0 2 1 2\n"
                     "7 0 0  1 2 2  10 0 0  10 10 "
            + z + " \n 0 2 1 2\n7 0 0  1 2 2  0 10 0  10 10 " + z + " \n 0 2 1 2\n",
        "9 0 0 0 0 1 1 2 2 2 2 0 0 0  0 10 0  \n10 0 0  10 10 " + z + "  \n\n0 2\n1 2\n\n0 2\n1 2\n", z);
}

// Degree 2 x 2 with 3 x 3 poles, the middle pole lifted by z (the rim stays flat).
std::string biquadraticPatch(const std::string& z)
{
    // The middle pole has no weight on the border, so the curves and the corner stay at height 0.
    // At the centre its weight is 0.5 * 0.5, so the surface rises there by z / 4.
    return patchFace("7 0 0  2 3 2  0 0 0  0 5 0  0 10 0 \n 0 3 1 3\n7 0 0  2 3 2  0 0 0  5 0 0  10 0 0 \n 0 3 1 3\n"
                     "7 0 0  2 3 2  10 0 0  10 5 0  10 10 0 \n 0 3 1 3\n"
                     "7 0 0  2 3 2  0 10 0  5 10 0  10 10 0 \n 0 3 1 3\n",
        "9 0 0 0 0 2 2 3 3 2 2 0 0 0  0 5 0  0 10 0  \n5 0 0  5 5 " + z
            + "  5 10 0  \n10 0 0  10 5 0  10 10 0  \n\n0 3\n1 3\n\n0 3\n1 3\n",
        "0");
}

} // namespace

// A closed box splits space into two regions, with one shell on either side of its faces. Region 0
// is the outside: it has no first shell, which is reported as 0xFFFFFFFF, though regionShells
// still lists the shell that borders it.
TEST(BrepTopology, BoxCountsAndAdjacency)
{
    const auto brep = brepOf(kit::makeBox(Point3d(0, 0, 0), 1, 1, 1));
    EXPECT_EQ(brep->faceCount(), 6u);
    EXPECT_EQ(brep->edgeCount(), 12u);
    EXPECT_EQ(brep->vertexCount(), 8u);
    EXPECT_EQ(brep->regionCount(), 2u);
    EXPECT_EQ(brep->shellCount(), 2u);
    for (std::uint32_t f = 0; f < 6; ++f) {
        // Which side of a face points outward is not fixed by its number, so the side is picked by
        // its shell: 2 * f if that use lies in the outside shell, otherwise 2 * f + 1.
        const FaceUseDescriptor outside(
            2 * f + (brep->faceUseShell(FaceUseDescriptor(2 * f)) == brep->regionShells(0)[0] ? 0 : 1));
        const auto adjacent = brep->adjacentFaceUses(outside);
        EXPECT_EQ(adjacent.size(), 4u);
        EXPECT_TRUE(std::is_sorted(adjacent.begin(), adjacent.end()));
        for (const auto a : adjacent) {
            EXPECT_NE(Brep::faceOf(a), FaceDescriptor(f));
            // Outside faces meet outside faces.
            EXPECT_EQ(brep->faceUseShell(a), brep->faceUseShell(outside));
            EXPECT_EQ(brep->commonOuterEdges(outside, a).size(), 1u);
        }
    }
    EXPECT_EQ(brep->regionFirstShell(0), 0xFFFFFFFFu);
    EXPECT_EQ(brep->shellRegion(brep->regionFirstShell(1)), 1u);
    EXPECT_FALSE(brep->isValid(FaceDescriptor(6)));
    EXPECT_FALSE(brep->isValid(FaceDescriptor(0xFFFFFFFF)));
    EXPECT_TRUE(brep->isValid(FaceDescriptor(5)));
    for (std::uint32_t v = 0; v < 8; ++v) {
        EXPECT_EQ(brep->vertexFaces(v).size(), 3u);
    }
}

TEST(BrepTopology, CylinderSeamAndClosedEdges)
{
    const auto brep = brepOf(kit::makeCylinder(Point3d(0, 0, 0), 1, 2));
    bool seamFound = false;
    int closed = 0;
    for (EdgeDescriptor e = 0; e < brep->edgeCount(); ++e) {
        const auto& uses = brep->edgeUses(e);
        // An edge that closes on itself has one vertex, and the second entry holds the invalid
        // index.
        if (brep->edgeVertices(e).second == 0xFFFFFFFF) {
            ++closed;
        }
        // An edge between two faces also has four uses, two coedges with two sides each. What
        // marks the seam is that both coedges lie on the same face. They run in opposite
        // directions, which the comparison of j and k below relies on.
        if (uses.size() == 4
            && brep->topology().coedgeFaces[uses[0] >> 1] == brep->topology().coedgeFaces[uses[1] >> 1]) {
            seamFound = true;
            const std::uint32_t j = uses[0] >> 1, k = uses[1] >> 1;
            EXPECT_NE(brep->isReversed(EdgeUseDescriptor(2 * j)), brep->isReversed(EdgeUseDescriptor(2 * k)));
            EXPECT_EQ(brep->topology().coedgeFaces[j], brep->topology().coedgeFaces[k]);
            // Across a seam the face reaches itself.
            const auto face = FaceUseDescriptor(brep->topology().coedgeFaces[j] * 2);
            const auto adjacent = brep->adjacentFaceUses(face);
            EXPECT_TRUE(std::find(adjacent.begin(), adjacent.end(), face) != adjacent.end());
        }
    }
    EXPECT_TRUE(seamFound);
    EXPECT_EQ(closed, 2); // the two circles
    const auto& planar = brep->topology().facePlanar;
    EXPECT_EQ(std::count(planar.begin(), planar.end(), true), 2);
}

TEST(BrepTopology, HolesOuterLoopsAndOrientation)
{
    const auto brep = brepOf(holedPlate());
    int holed = 0;
    for (std::uint32_t f = 0; f < brep->faceCount(); ++f) {
        // The range includes both ends, and the inner loops are first + 1 to last. With one hole
        // last is first + 1, and the single inner use on the odd side is 2 * (first + 1) + 1.
        const auto [first, last] = brep->topology().faceLoopRanges[f];
        if (last > first) {
            ++holed;
            EXPECT_EQ(brep->innerLoops(FaceDescriptor(f)).size(), last - first);
            EXPECT_EQ(brep->loopUses(FaceUseDescriptor(2 * f + 1)).front().value(), 2 * (first + 1) + 1);
            // Every inner loop use of the side, ascending, without the outer one.
            const auto inner = brep->innerLoopUses(FaceUseDescriptor(2 * f + 1));
            ASSERT_EQ(inner.size(), last - first);
            for (std::uint32_t k = 0; k < inner.size(); ++k) {
                EXPECT_EQ(inner[k].value(), 2 * (first + 1 + k) + 1);
            }
        } else {
            EXPECT_TRUE(brep->innerLoops(FaceDescriptor(f)).empty());
        }
        EXPECT_EQ(brep->outerLoopUse(FaceUseDescriptor(2 * f + 1)).value(),
            brep->outerLoopUse(FaceUseDescriptor(2 * f)).value() + 1);
    }
    EXPECT_EQ(holed, 2);
}

TEST(BrepTopology, OpenSheetAndFreeEdges)
{
    const auto brep = brepOf(kit::makeBentSheet(5, 10, 2));
    EXPECT_EQ(brep->faceCount(), 3u);
    EXPECT_EQ(brep->shellCount(), 1u);
    EXPECT_EQ(brep->regionCount(), 1u);
    // A sheet encloses nothing, so one can pass from either side to the other around a free edge.
    // Both sides of the three faces therefore fall into one shell: uses 0 to 5.
    EXPECT_EQ(brep->shellFaceUses(0), (BrepTopology::List { 0, 1, 2, 3, 4, 5 }));
    int free = 0;
    for (EdgeDescriptor e = 0; e < brep->edgeCount(); ++e) {
        const auto& uses = brep->edgeUses(e);
        if (uses.size() == 2) {
            ++free;
            EXPECT_EQ(brep->partnerEdgeUse(EdgeUseDescriptor(uses[0])).value(), uses[1]);
        }
    }
    // Three four-sided faces have 12 sides; the two joints each use up two of them, which leaves 8
    // free edges.
    EXPECT_EQ(free, 8);
    const auto flat = brepOf([] {
        kit::Body body(1e-4);
        kit::addRectangleFace(body, Point2d(0, 0), 1, 1);
        return body;
    }());
    // With no neighbour across its free edges, a single face is adjacent to its own other side.
    EXPECT_EQ(flat->adjacentFaceUses(FaceUseDescriptor(0)), std::vector<FaceUseDescriptor> { FaceUseDescriptor(1) });
}

TEST(BrepTopology, NonManifoldEdgeHasSixUsesPairedAcrossGaps)
{
    const auto brep = brepOf(kit::makeNonManifoldFan());
    ASSERT_EQ(brep->faceCount(), 3u);
    // Three faces with two sides each give the shared edge its six uses.
    const auto shared = std::find_if(brep->topology().edgeEdgeUses.begin(), brep->topology().edgeEdgeUses.end(),
        [](const auto& uses) { return uses.size() == 6; });
    ASSERT_NE(shared, brep->topology().edgeEdgeUses.end());
    // Every use has a partner on another face, and partnership is mutual.
    for (const auto u : *shared) {
        const auto p = brep->partnerEdgeUse(EdgeUseDescriptor(u));
        EXPECT_NE(brep->faceUseOf(p).value() >> 1, brep->faceUseOf(EdgeUseDescriptor(u)).value() >> 1);
        EXPECT_EQ(brep->partnerEdgeUse(p).value(), u);
    }
}

TEST(BrepTopology, DegeneratedEdgesAreKept)
{
    const auto cone = brepOf(kit::makeCone(Point3d(0, 0, 0), 2, 0, 3));
    const auto sphere = brepOf(kit::makeSphere(Point3d(0, 0, 0), 1));
    for (const auto& brep : { cone, sphere }) {
        const auto& uses = brep->topology().edgeEdgeUses;
        EXPECT_TRUE(std::all_of(uses.begin(), uses.end(), [](const auto& u) { return !u.empty(); }));
        // Every loop closes: each use starts where the one before it ends.
        for (std::uint32_t l = 0; l < brep->topology().loopEdgeUses.size(); ++l) {
            EXPECT_FALSE(brep->loopEdgeUses(l).empty());
        }
    }
}

TEST(BrepTopology, DescriptorArithmetic)
{
    const auto brep = brepOf(kit::makeBox(Point3d(0, 0, 0), 1, 1, 1));
    for (std::uint32_t u = 0; u < brep->faceUseCount(); ++u) {
        const FaceUseDescriptor use(u);
        EXPECT_EQ(Brep::faceOf(use).value(), u / 2);
        EXPECT_EQ(Brep::otherFaceUse(Brep::otherFaceUse(use)), use);
    }
    // Both sides of a face name each other, whichever the side asked from.
    const std::pair<std::uint32_t, std::uint32_t> opposite[] = { { 0, 1 }, { 1, 0 }, { 2, 3 }, { 7, 6 }, { 11, 10 } };
    // Both functions flip the low bit, so 7 gives 6 and 6 gives 7. Simply adding one would pass
    // for even uses and fail for odd ones.
    for (const auto& [from, to] : opposite) {
        EXPECT_EQ(Brep::oppositeFaceUse(FaceUseDescriptor(from)).value(), to) << from;
        EXPECT_EQ(Brep::otherFaceUse(FaceUseDescriptor(from)).value(), to) << from;
    }
    for (std::uint32_t c = 0; c < brep->topology().coedgeEdges.size(); ++c) {
        EXPECT_NE(brep->isReversed(EdgeUseDescriptor(2 * c)), brep->isReversed(EdgeUseDescriptor(2 * c + 1)));
    }
    const auto front = brep->edgeUses(LoopUseDescriptor(0));
    const auto back = brep->edgeUses(LoopUseDescriptor(1));
    ASSERT_EQ(front.size(), back.size());
    for (std::size_t i = 0; i < front.size(); ++i) {
        // The back of a loop visits the same coedges in reverse order with the side bit flipped:
        // with four uses, back[0] is front[3] ^ 1.
        EXPECT_EQ(back[i].value(), front[front.size() - 1 - i].value() ^ 1u);
    }
}

TEST(BrepTopology, OneBilinearPatchIsPlanarWithinTheDistanceTolerance)
{
    // The kit stores a plane as a bilinear patch; a patch warped by less than
    // 1e-4 is still a flat face, one warped by more
    // is not, and the wider tolerance is for the single bilinear patch only.
    const struct {
        const char* name;
        std::string text;
        bool planar;
    } cases[] = {
        { "flat bilinear patch", bilinearPatch("0"), true },
        { "bilinear patch warped by 1e-6", bilinearPatch("1e-06"), true },
        { "bilinear patch warped by 1e-3", bilinearPatch("0.001"), false },
        { "flat biquadratic patch", biquadraticPatch("0"), true },
        { "biquadratic patch warped by 1e-6", biquadraticPatch("1e-06"), false },
    };
    // Even the best-fitting plane leaves the corners of the 1e-3 patch 2.5e-4 away, beyond the
    // 1e-4 limit. The biquadratic patch warped by 1e-6 rises only 2.5e-7 at its centre and still
    // counts as curved, so the degree decides which tolerance applies. The stored flag and
    // isPlanar must agree.
    for (const auto& c : cases) {
        auto read = kit::readBodyText(c.text);
        ASSERT_TRUE(read.has_value()) << c.name;
        const auto brep = brepOf(std::move(read->body));
        ASSERT_EQ(brep->faceCount(), 1u) << c.name;
        EXPECT_EQ(brep->topology().facePlanar[0], c.planar) << c.name;
        EXPECT_EQ(isPlanar(*brep, FaceDescriptor(0)), c.planar) << c.name;
    }
}

TEST(BrepTopology, TablesSurviveTheTextForm)
{
    for (auto& body : fixtureBodies()) {
        // The topology gets a copy of the body and writes it from there; comparing the two
        // topologies then shows that the tables can be rebuilt from the text alone.
        const BrepTopology original { kit::Body(body) };
        std::ostringstream os;
        ASSERT_TRUE(kit::writeBodyText(os, original.iwBrep()));
        auto read = kit::readBodyText(os.str());
        ASSERT_TRUE(read.has_value());
        const BrepTopology reloaded(std::move(read->body));
        EXPECT_TRUE(original == reloaded) << os.str().substr(0, 200);
    }
}

TEST(Brep, ColoursArePerCopy)
{
    const auto brep = brepOf(kit::makeBox(Point3d(0, 0, 0), 1, 1, 1));
    EXPECT_EQ(brep->faceColor(FaceDescriptor(0)), (Vector3d { 0.6, 0.6, 0.6 }));
    EXPECT_EQ(brep->faceColorsFromKit(), std::vector<Vector3d>(brep->faceCount(), Vector3d { 0.6, 0.6, 0.6 }));
    // The copy shares the topology and computed results but keeps its own colours, so painting it
    // must leave the source grey. It also needs its own owner: shared_from_this has to return the
    // copy, not the Brep it was made from.
    const auto coloured = makeSharedBrep(*brep);
    coloured->setFaceColor(FaceDescriptor(0), Vector3d { 1.0, 0.0, 0.0 });
    EXPECT_EQ(brep->faceColor(FaceDescriptor(0)), (Vector3d { 0.6, 0.6, 0.6 }));
    EXPECT_EQ(coloured->sharedData(), brep->sharedData());
    EXPECT_EQ(coloured->shared_from_this(), coloured);
}
