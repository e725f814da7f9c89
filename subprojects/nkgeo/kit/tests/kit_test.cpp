#include <nkgeo/kit/bodyops.h>
#include <nkgeo/kit/bodytext.h>
#include <nkgeo/kit/curve.h>
#include <nkgeo/kit/facesfromcurves.h>
#include <nkgeo/kit/indexedbody.h>
#include <nkgeo/kit/primitives.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>

using namespace nkgeo;
using namespace nkgeo::kit;

namespace {

std::string textOf(const Body& body)
{
    std::ostringstream os;
    EXPECT_TRUE(writeBodyText(os, body));
    return os.str();
}

} // namespace

// Every entry that the kit could make throw answers with its stated fallback.
TEST(KitFacade, KitFailuresBecomeFallbacks)
{
    EXPECT_EQ(faceCount(makeCone(Point3d(0, 0, 0), 1.0, 2.0, 0.0)), 0u);
    EXPECT_EQ(faceCount(makeBox(Point3d(0, 0, 0), 0.0, 1.0, 1.0)), 0u);
    EXPECT_TRUE(lineCurve(Point3d(1, 1, 0), Point3d(1, 1, 0)).isNull());
    EXPECT_TRUE(arcCurve(Point3d(0, 0, 0), 0.0, 0.0, 90.0).isNull());
    Body body(1e-4);
    EXPECT_FALSE(addRectangleFace(body, Point2d(0, 0), 0.0, 1.0));
    EXPECT_FALSE(transformInPlane(body, Point2d(0, 0), Vector2d { 0.0, 0.0 }, Vector2d { 0.0, 1.0 }));
    EXPECT_FALSE(scaleInPlane(body, 0.0, 1.0));
    EXPECT_TRUE(isEmpty(looseBox(body)));
    EXPECT_TRUE(isEmpty(tightBox(body)));
    // Curves that close no loop give no face and no exception.
    Body open(1e-4);
    const auto r = addFacesFromCurves(open, { lineCurve(Point3d(0, 0, 0), Point3d(1, 0, 0)) }, 1e-4);
    EXPECT_FALSE(r.success);
    EXPECT_EQ(faceCount(open), 0u);
}

// Numbers the body does not have make the kit throw inside every measuring entry.
TEST(KitFacade, MeasuresOfMissingElementsFallBack)
{
    const IndexedBody box(makeBox(Point3d(0, 0, 0), 1, 2, 3));
    const std::uint32_t face = 999, edge = 999;
    EXPECT_EQ(faceArea(box, face, 1e-4), 0.0);
    const auto [du, dv] = faceDerivatives(box, face, 0.5, 0.5);
    EXPECT_EQ(du.x() + du.y() + du.z() + dv.x() + dv.y() + dv.z(), 0.0);
    EXPECT_FALSE(closestFaceParameter(box, face, Point3d(0, 0, 0)).has_value());
    EXPECT_FALSE(closestEdgePoint(box, edge, Point3d(0, 0, 0), 1e-6).has_value());
    EXPECT_FALSE(intersectFaces(box, 0, box, face, 1e-6).has_value());
    EXPECT_FALSE(intersectEdges(box, edge, box, 0, 1e-4).has_value());
    // A degenerated edge has no curve to search.
    const IndexedBody sphere(makeSphere(Point3d(0, 0, 0), 1));
    int degenerated = 0;
    for (std::uint32_t e = 0; e < sphere.topology().edges.size(); ++e) {
        if (sphere.topology().edges[e].degenerated) {
            ++degenerated;
            EXPECT_FALSE(closestEdgePoint(sphere, e, Point3d(0, 0, 5), 1e-6).has_value());
        }
    }
    EXPECT_GT(degenerated, 0);
}

TEST(KitFacade, FailingReadPrintsNothing)
{
    const std::string good = textOf(makeBox(Point3d(0, 0, 0), 1, 2, 3));
    std::vector<std::string> bad {
        "OCCT-BREP 1\ntolerance 1e-4\nCASCADE Topology V9\n",
        good.substr(0, good.size() / 2),
    };
    std::string noTable = good;
    noTable.replace(noTable.find("Curves"), 6, "Cxrves");
    bad.push_back(noTable);
    std::string wrongCount = good;
    const auto at = wrongCount.find("TShapes ") + 8;
    wrongCount[at] = '9';
    bad.push_back(wrongCount);
    for (const auto& text : bad) {
        testing::internal::CaptureStdout();
        EXPECT_FALSE(readBodyText(text).has_value());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
}

TEST(KitFacade, BodyTextRoundTrip)
{
    Body box = makeBox(Point3d(1, 2, 3), 4, 5, 6);
    std::ostringstream os;
    ASSERT_TRUE(writeBodyText(os, box, { Color { 0.5, 0.25, 1.0 } }));
    EXPECT_EQ(os.str().rfind("OCCT-BREP 1\ntolerance 0.0001", 0), 0u);
    const auto read = readBodyText(os.str());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->body.tolerance(), 1e-4);
    ASSERT_EQ(read->faceColors.size(), 1u);
    EXPECT_EQ(read->faceColors[0].y(), 0.25);
    EXPECT_FALSE(read->trailingText);
    EXPECT_EQ(faceCount(read->body), 6u);
    EXPECT_TRUE(readBodyText(os.str() + os.str())->trailingText);
}

TEST(KitFacade, BodyTextRejectsLongTokensAndForeignShapes)
{
    std::string text = textOf(makeBox(Point3d(0, 0, 0), 1, 1, 1));
    std::string longToken = text;
    longToken.insert(longToken.find("TShapes"), std::string(maxBodyTextToken + 1, '7') + " ");
    EXPECT_FALSE(readBodyText(longToken).has_value());
    EXPECT_FALSE(readBodyText("").has_value());
    EXPECT_FALSE(readBodyText("OCCT-BREP 2\ntolerance 0\n").has_value());
}

// Truncated and bit-flipped texts never crash; under the sanitizers this also
// shows that nothing reads out of bounds.
TEST(KitFacade, CorruptTextNeverCrashes)
{
    std::mt19937 random(12345);
    testing::internal::CaptureStdout();
    for (const Body& body : { makeCylinder(Point3d(0, 0, 0), 2, 3), makeSphere(Point3d(1, 0, 0), 2),
             makeCone(Point3d(0, 0, 0), 2, 1, 3), makeBentSheet(5, 10, 2) }) {
        const std::string text = textOf(body);
        ASSERT_TRUE(readBodyText(text).has_value());
        // Every cut into the body itself; white space after its last word may go.
        const std::size_t end = text.find_last_not_of(" \n") + 1;
        for (std::size_t cut = 0; cut < end; cut += 3) {
            EXPECT_FALSE(readBodyText(text.substr(0, cut)).has_value());
        }
        for (int i = 0; i < 3000; ++i) {
            std::string flipped = text;
            const int flips = 1 + static_cast<int>(random() % 3);
            for (int k = 0; k < flips; ++k) {
                flipped[random() % flipped.size()] ^= static_cast<char>(1 << (random() % 7));
            }
            (void)readBodyText(flipped);
        }
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(KitFacade, TopologyOfPrimitives)
{
    const IndexedBody box(makeBox(Point3d(0, 0, 0), 1, 1, 1));
    EXPECT_EQ(box.topology().faces.size(), 6u);
    EXPECT_EQ(box.topology().edges.size(), 12u);
    EXPECT_EQ(box.topology().vertexCount, 8u);
    EXPECT_EQ(box.topology().shells.size(), 1u);
    EXPECT_EQ(box.topology().solids.size(), 1u);
    const IndexedBody cylinder(makeCylinder(Point3d(0, 0, 0), 1, 2));
    bool closedEdge = false;
    for (const auto& e : cylinder.topology().edges) {
        closedEdge = closedEdge || (e.startVertex != noIndex && e.endVertex == noIndex);
    }
    EXPECT_TRUE(closedEdge);
    const IndexedBody cone(makeCone(Point3d(0, 0, 0), 1, 0, 2));
    bool degenerated = false;
    for (const auto& e : cone.topology().edges) {
        degenerated = degenerated || e.degenerated;
    }
    EXPECT_TRUE(degenerated);
}

namespace {

// A closed polygon of line curves in z = 0, in the given order of corners.
void addPolygon(std::vector<Curve>& curves, std::vector<Point2d> corners, bool clockwise)
{
    if (clockwise) {
        std::reverse(corners.begin(), corners.end());
    }
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Point2d& a = corners[i];
        const Point2d& b = corners[(i + 1) % corners.size()];
        curves.push_back(lineCurve(Point3d(a.x(), a.y(), 0), Point3d(b.x(), b.y(), 0)));
    }
}

// The divergence theorem over the faces of a solid bounded by planes: the sum
// of area times the distance of each face's plane from the origin, measured
// along the face's outward normal, is three times the volume. Faces taken
// inside out give the negative volume.
double volumeFromOutwardFaces(const IndexedBody& body)
{
    double sum = 0.0;
    for (const auto& shell : body.topology().shells) {
        for (const auto& sf : shell.faces) {
            const Box2d box = faceParameterBox(body, sf.face);
            const double u = 0.5 * (box.lower.x() + box.upper.x()), v = 0.5 * (box.lower.y() + box.upper.y());
            const Point3d p = facePoint(body, sf.face, u, v);
            const Vector3d n = faceNormal(body, sf.face, u, v);
            const double distance = n.x() * p.x() + n.y() * p.y() + n.z() * p.z();
            sum += (sf.reversed ? -1.0 : 1.0) * faceArea(body, sf.face, 1e-6) * distance;
        }
    }
    return sum / 3.0;
}

} // namespace

// Which way a face's surface normal points in a solid does not depend on how
// the solid was built: a plate swept from its outline in either direction,
// from an outline of either orientation and with or without a hole of either
// orientation, has every face turned outwards.
TEST(KitFacade, ShellFacesOfSweptPlatesFaceOutwards)
{
    const std::vector<Point2d> outer { { 0, 0 }, { 20, 0 }, { 20, 20 }, { 0, 20 } };
    const std::vector<Point2d> hole { { 5, 5 }, { 10, 5 }, { 10, 10 }, { 5, 10 } };
    for (const bool clockwise : { false, true }) {
        for (const int holeKind : { 0, 1, 2 }) {
            for (const double direction : { -1.0, 1.0 }) {
                SCOPED_TRACE(testing::Message()
                    << "clockwise " << clockwise << ", hole " << holeKind << ", sweep " << direction);
                std::vector<Curve> curves;
                addPolygon(curves, outer, clockwise);
                if (holeKind != 0) {
                    addPolygon(curves, hole, holeKind == 2);
                }
                Body faces(1e-4);
                ASSERT_TRUE(addFacesFromCurves(faces, curves, 1e-4).success);
                const IndexedBody plate(makePrism(faces, Vector3d { 0, 0, direction }, 2.0));
                ASSERT_EQ(plate.topology().solids.size(), 1u);
                ASSERT_EQ(plate.topology().shells.size(), 1u);
                const double volume = 2.0 * (holeKind != 0 ? 375.0 : 400.0);
                EXPECT_NEAR(volumeFromOutwardFaces(plate), volume, 1e-6);
            }
        }
    }
}

// A whole circle is a loop of one segment that starts and ends anywhere on the
// circle, as an outer loop (a disc) or as a hole; the face is built from the
// loops as they are, whichever point the segment starts at.
TEST(KitFacade, WholeCirclesStartingAnywhereAreLoopsOfAFace)
{
    constexpr double pi = 3.14159265358979323846;
    using Type = d2::Segment::Type;
    const auto circle = [](Point2d center, double r, double degrees, Type type) {
        const Point2d at(center.x() + r * std::cos(degrees * pi / 180), center.y() + r * std::sin(degrees * pi / 180));
        return d2::Segment(at, at, center, type);
    };
    const std::vector<d2::Segment> square { d2::Segment(Point2d(0, 0), Point2d(4, 0)),
        d2::Segment(Point2d(4, 0), Point2d(4, 4)), d2::Segment(Point2d(4, 4), Point2d(0, 4)),
        d2::Segment(Point2d(0, 4), Point2d(0, 0)) };
    for (const double degrees : { 0.0, 90.0, 200.0, -45.0 }) {
        SCOPED_TRACE(degrees);
        Body disc(1e-4);
        ASSERT_TRUE(addFaceFromLoops(disc, { { circle(Point2d(1, 2), 1.5, degrees, Type::arcCcw) } }, 1e-4));
        const IndexedBody discFaces(disc);
        ASSERT_EQ(discFaces.topology().faces.size(), 1u);
        EXPECT_NEAR(faceArea(discFaces, 0, 1e-9), pi * 1.5 * 1.5, 1e-6);

        Body holed(1e-4);
        ASSERT_TRUE(addFaceFromLoops(holed, { square, { circle(Point2d(2, 2), 1, degrees, Type::arcCw) } }, 1e-4));
        const IndexedBody holedFaces(holed);
        ASSERT_EQ(holedFaces.topology().faces.size(), 1u);
        EXPECT_NEAR(faceArea(holedFaces, 0, 1e-9), 16 - pi, 1e-6);
    }
}
