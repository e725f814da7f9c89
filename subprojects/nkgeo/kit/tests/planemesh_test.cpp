// Plane faces of many edges are triangulated by the kit itself: the meshes
// cover exactly the faces, meet their neighbours' meshes point for point, face
// outwards and agree with BRepMesh's own meshing of the same bodies.
#include "impl.h"

#include <kelo/testing/logcapture.h>
#include <nkcore/deadline.h>
#include <nkgeo/kit/facesfromcurves.h>
#include <nkgeo/kit/indexedbody.h>
#include <nkgeo/kit/mesh.h>
#include <nkgeo/kit/primitives.h>

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <numbers>
#include <random>

using namespace nkgeo;
using namespace nkgeo::kit;

namespace {

using SegmentLoop = std::vector<d2::Segment>;

// Far larger than the 1e-9 used to recognise the caps by their z, so a side face, which reaches
// from 0 to this height, is not taken for a cap.
constexpr double height = 3.0;
// Shared by both meshers: tessellate takes the struct whole, meshedByBRepMesh copies the chord
// tolerance and the angle. Their areas are comparable only while both use the same values.
const MeshSettings settings { 0.01, 15.0, 0.0 };

// A closed loop through the points; `arcs` marks the segments (from point i to
// i + 1) that are arcs about the origin, counter-clockwise.
SegmentLoop loopThrough(const std::vector<Point2d>& points, const std::vector<bool>& arcs = {})
{
    SegmentLoop loop;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point2d& a = points[i];
        const Point2d& b = points[(i + 1) % points.size()];
        // `arcs` may be shorter than `points`; segments beyond its end are straight. An arc's two
        // end points must be equally far from the origin, because its centre is fixed there.
        if (i < arcs.size() && arcs[i]) {
            loop.emplace_back(a, b, Point2d(0, 0), d2::Segment::Type::arcCcw);
        } else {
            loop.emplace_back(a, b);
        }
    }
    return loop;
}

// `n` points counter-clockwise about `center`, at radii drawn from [r0, r1].
std::vector<Point2d> ring(int n, Point2d center, double r0, double r1, std::mt19937& random)
{
    std::uniform_real_distribution<double> radius(r0, r1);
    std::vector<Point2d> points;
    for (int i = 0; i < n; ++i) {
        // The angles are evenly spaced and only the radius is random, so the polygon cannot cross
        // itself however much neighbouring radii differ.
        const double a = 2.0 * std::numbers::pi * i / n;
        const double r = radius(random);
        points.emplace_back(center.x() + r * std::cos(a), center.y() + r * std::sin(a));
    }
    return points;
}

// Turns the counter-clockwise points of ring() clockwise, the direction cases() gives to its
// holes.
std::vector<Point2d> reversed(std::vector<Point2d> points)
{
    std::reverse(points.begin(), points.end());
    return points;
}

struct Case {
    const char* name;
    // The first loop is the outline; the loops after it are holes.
    std::vector<SegmentLoop> loops;
    // Arcs make the mesh's area the chords' rather than the face's.
    bool curved = false;
};

std::vector<Case> cases()
{
    // One generator with a fixed seed feeds the cases in turn, so they are the same in each run.
    // Adding, removing or reordering a draw changes the shapes of the cases after it.
    std::mt19937 random(68);
    std::vector<Case> out;
    out.push_back({ "irregular polygon of 2400 edges", { loopThrough(ring(2400, { 0, 0 }, 80, 100, random)) } });
    {
        std::vector<Point2d> star;
        for (int i = 0; i < 2000; ++i) {
            const double a = 2.0 * std::numbers::pi * i / 2000;
            // A thousand tips at radius 100 alternate with inner corners at radius 2. Neighbouring
            // inner corners are only about 0.013 apart, which makes long, very thin spikes.
            const double r = i % 2 == 0 ? 100.0 : 2.0;
            star.emplace_back(r * std::cos(a), r * std::sin(a));
        }
        out.push_back({ "spiky star of 2000 edges", { loopThrough(star) } });
    }
    {
        // Every fourth segment an arc between two points of the same radius.
        std::vector<Point2d> points;
        std::vector<bool> arcs;
        std::uniform_real_distribution<double> radius(60, 100);
        const int n = 800;
        double r = 0.0;
        for (int i = 0; i < n; ++i) {
            const double a = 2.0 * std::numbers::pi * i / n;
            // Point i keeps the radius of point i - 1 when i % 4 is 1, which is what makes segment
            // i - 1 a true arc about the origin. Points 4 and 5 share a radius, for instance, and
            // segment 4 is the arc between them.
            if (i % 4 != 1) {
                r = radius(random);
            }
            points.emplace_back(r * std::cos(a), r * std::sin(a));
            arcs.push_back(i % 4 == 0);
        }
        out.push_back({ "polygon of 800 edges with arcs", { loopThrough(points, arcs) }, true });
    }
    {
        std::vector<SegmentLoop> loops { loopThrough(ring(600, { 0, 0 }, 90, 100, random)) };
        // The hole centres are about 56.6 from the origin, so holes of radius up to 15 reach no
        // further out than 71.6, clear of the outline at 90 or more, and no nearer than 41.6,
        // clear of the small triangle around the origin.
        for (const Point2d c : { Point2d(40, 40), Point2d(-40, 40), Point2d(-40, -40), Point2d(40, -40) }) {
            loops.push_back(loopThrough(reversed(ring(150, c, 12, 15, random))));
        }
        loops.push_back(loopThrough(reversed(ring(3, { 0, 0 }, 5, 8, random))));
        out.push_back({ "polygon with five holes of 3 to 150 edges", loops });
    }
    {
        // A zigzag closed by one half circle over it: the arc's side face is a cylinder.
        std::vector<Point2d> points { Point2d(50, 0) };
        std::vector<bool> arcs { true };
        for (int i = 0; i < 500; ++i) {
            points.emplace_back(-50.0 + 100.0 * i / 500.0, i % 2 == 0 ? 0.0 : -3.0);
            arcs.push_back(false);
        }
        out.push_back({ "zigzag of 500 edges closed by a half circle", { loopThrough(points, arcs) }, true });
    }
    return out;
}

// The winding of the loops (arcs sampled finely) about p: odd inside the face.
bool insideLoops(const std::vector<SegmentLoop>& loops, const Point2d& p)
{
    int crossings = 0;
    for (const SegmentLoop& loop : loops) {
        std::vector<Point2d> points;
        for (const d2::Segment& s : loop) {
            points.push_back(s.from);
            if (s.isArc()) {
                // Holds only for arcs about the origin, the one kind loopThrough makes.
                const double r = std::hypot(s.from.x(), s.from.y());
                const double a0 = std::atan2(s.from.y(), s.from.x());
                double a1 = std::atan2(s.to.y(), s.to.x());
                // atan2 jumps from 180 to -180 degrees. In the 800-edge case segment 400 starts at
                // 180 and ends at -179.55 degrees; the full turn makes that 180.45, so the samples
                // follow the short counter-clockwise arc and not the long way back.
                if (a1 < a0) {
                    a1 += 2.0 * std::numbers::pi;
                }
                // Adds the 63 inner points only: the arc's start is already in, and its end is the
                // start of the next segment.
                for (int k = 1; k < 64; ++k) {
                    const double a = a0 + (a1 - a0) * k / 64.0;
                    points.emplace_back(r * std::cos(a), r * std::sin(a));
                }
            }
        }
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Point2d& a = points[i];
            const Point2d& b = points[(i + 1) % points.size()];
            // Counts crossings of the ray from p towards +x. A corner exactly at p's height counts
            // as below, so two sides meeting there are not miscounted, and horizontal sides drop
            // out, which keeps the division below from dividing by zero.
            if ((a.y() > p.y()) != (b.y() > p.y())) {
                const double x = a.x() + (p.y() - a.y()) / (b.y() - a.y()) * (b.x() - a.x());
                if (x > p.x()) {
                    ++crossings;
                }
            }
        }
    }
    return crossings % 2 == 1;
}

Vector3d crossOf(const Point3d& a, const Point3d& b, const Point3d& c)
{
    // The result is twice the triangle's area in length and points to the side from which a, b, c
    // run counter-clockwise.
    const Vector3d u = b - a;
    const Vector3d v = c - a;
    return Vector3d { u.y() * v.z() - u.z() * v.y(), u.z() * v.x() - u.x() * v.z(), u.x() * v.y() - u.y() * v.x() };
}

double norm(const Vector3d& v)
{
    return std::sqrt(v.x() * v.x() + v.y() * v.y() + v.z() * v.z());
}

Body faceOf(const std::vector<SegmentLoop>& loops)
{
    Body face(1e-4);
    // EXPECT and not ASSERT, because ASSERT can only return from a void function. After a failure
    // the caller still receives the body as it is.
    EXPECT_TRUE(addFaceFromLoops(face, loops, 1e-4));
    return face;
}

struct Meshed {
    double area = 0.0;
    // Every plane face has the triangles of a simple triangulation of its
    // boundary points (two fewer than the points, two more for each hole);
    // more overlap.
    bool planeFacesSound = true;
};

// The triangles BRepMesh alone makes of the body.
Meshed meshedByBRepMesh(const Body& body)
{
    // Copies the geometry but no triangulation, so BRepMesh starts from nothing and stores its
    // triangles on the copy, leaving the body under test as it was.
    BRepBuilderAPI_Copy copier(body.impl().shape, true, false);
    const TopoDS_Shape copy = copier.Shape();
    IMeshTools_Parameters parameters;
    parameters.Deflection = settings.chordTolerance;
    // OCCT takes the angle in radians, the settings hold degrees.
    parameters.Angle = settings.angleDegrees * std::numbers::pi / 180.0;
    parameters.Relative = false;
    BRepMesh_IncrementalMesh mesher(copy, parameters);
    Meshed out;
    for (TopExp_Explorer ex(copy, TopAbs_FACE); ex.More(); ex.Next()) {
        const TopoDS_Face& face = TopoDS::Face(ex.Current());
        // The location is fetched but not applied to the nodes: a rigid placement changes no area,
        // and only areas and counts are taken here.
        TopLoc_Location location;
        const Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(face, location);
        if (tri.IsNull()) {
            ADD_FAILURE() << "BRepMesh left a face without triangles";
            continue;
        }
        // Triangles and nodes of a Poly_Triangulation are numbered from 1.
        for (int t = 1; t <= tri->NbTriangles(); ++t) {
            int a = 0;
            int b = 0;
            int c = 0;
            tri->Triangle(t).Get(a, b, c);
            out.area
                += 0.5 * gp_Vec(tri->Node(a), tri->Node(b)).Crossed(gp_Vec(tri->Node(a), tri->Node(c))).Magnitude();
        }
        if (BRepAdaptor_Surface(face).GetType() == GeomAbs_Plane) {
            int wires = 0;
            for (TopExp_Explorer w(face, TopAbs_WIRE); w.More(); w.Next()) {
                ++wires;
            }
            // Each wire beyond the first is a hole. The polygon with five holes has 600 + 4 * 150
            // + 3 = 1203 boundary points, so a sound cap has 1203 - 2 + 10 = 1211 triangles.
            out.planeFacesSound = out.planeFacesSound && tri->NbTriangles() == tri->NbNodes() - 2 + 2 * (wires - 1);
        }
    }
    return out;
}

} // namespace

TEST(PlaneFaceMesh, LargePlaneFacesAreCoveredExactlyAndTheBodyStaysClosed)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const Body face = faceOf(c.loops);
        const Body prism = makePrism(face, height);
        const IndexedBody body(prism);
        const auto mesh = tessellate(body, settings);
        ASSERT_TRUE(mesh);
        ASSERT_EQ(mesh->faceCount(), body.topology().faces.size());

        // Points are joined by exact coordinates, without a tolerance. Two faces that differ in
        // the last bit of a shared point get two ids there, and their sides then count as open.
        std::map<std::array<double, 3>, std::uint32_t> welded;
        // Counts each triangle side by direction. In a closed mesh with all triangles turned
        // alike, a side occurs once in one direction and once in the other.
        std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed;
        double totalArea = 0.0;
        double volume = 0.0;
        int caps = 0;
        for (std::uint32_t f = 0; f < mesh->faceCount(); ++f) {
            ASSERT_TRUE(mesh->collectFace(f)) << "face " << f;
            const FaceTriangles& triangles = mesh->faces()[f];
            bool bottom = true;
            bool top = true;
            for (const Point3d& p : triangles.points) {
                bottom = bottom && std::abs(p.z()) < 1e-9;
                top = top && std::abs(p.z() - height) < 1e-9;
            }
            double area = 0.0;
            int outside = 0;
            int against = 0;
            for (const auto& t : triangles.triangles) {
                const Point3d& a = triangles.points[t[0]];
                const Point3d& b = triangles.points[t[1]];
                const Point3d& d = triangles.points[t[2]];
                const Vector3d n = crossOf(a, b, d);
                area += 0.5 * norm(n);
                // The signed volume of the tetrahedron between the triangle and the origin, a . (b
                // x d) / 6. Over a closed mesh turned outwards the parts outside the body cancel
                // and the sum is the body's volume; turned inwards it would be negative.
                volume += (a.x() * (b.y() * d.z() - b.z() * d.y()) - a.y() * (b.x() * d.z() - b.z() * d.x())
                              + a.z() * (b.x() * d.y() - b.y() * d.x()))
                    / 6.0;
                const Vector3d& pointNormal = triangles.normals[t[0]];
                // Zero counts as a failure too, so a triangle without area is caught along with
                // one that is turned over.
                if (n.x() * pointNormal.x() + n.y() * pointNormal.y() + n.z() * pointNormal.z() <= 0.0) {
                    ++against;
                }
                // Only the caps lie parallel to the plane of the loops, so only their triangles
                // can be tested by x and y. The centroid stands for the whole triangle.
                if ((bottom || top)
                    && !insideLoops(c.loops, Point2d((a.x() + b.x() + d.x()) / 3, (a.y() + b.y() + d.y()) / 3))) {
                    ++outside;
                }
                std::uint32_t ids[3];
                for (int k = 0; k < 3; ++k) {
                    const Point3d& p = triangles.points[t[k]];
                    // The new id is the map's size before the insertion. For a point already known
                    // emplace inserts nothing and returns the existing entry, so its first id
                    // stays.
                    ids[k] = welded.emplace(std::array<double, 3> { p.x(), p.y(), p.z() }, std::uint32_t(welded.size()))
                                 .first->second;
                }
                for (int k = 0; k < 3; ++k) {
                    ++directed[{ ids[k], ids[(k + 1) % 3] }];
                }
            }
            totalArea += area;
            EXPECT_EQ(against, 0) << "face " << f << ": triangles turned against the face's normal";
            // Side faces have by now added to the area, the volume and the directed sides; the
            // checks below hold for caps only.
            if (!bottom && !top) {
                continue;
            }
            ++caps;
            EXPECT_EQ(outside, 0) << "face " << f << ": triangles outside the face";
            for (const Vector3d& n : triangles.normals) {
                EXPECT_NEAR(n.z(), bottom ? -1.0 : 1.0, 1e-12) << "face " << f;
            }
            const double exact = faceArea(body, f, 1e-9);
            if (c.curved) {
                // The chords of the arcs cut off less than the deflection along the boundary.
                EXPECT_LT(area, exact);
                // The arcs lie within radius 100 and together make at most one turn, so they are
                // no longer than 2 * pi * 100. Times the deflection of 0.01 this allows a loss of
                // about 6.3.
                EXPECT_GT(area, exact - settings.chordTolerance * 2.0 * std::numbers::pi * 100.0);
            } else {
                EXPECT_NEAR(area, exact, 1e-6 * exact) << "face " << f;
            }
        }
        EXPECT_EQ(caps, 2);
        int open = 0;
        for (const auto& [edge, count] : directed) {
            const auto back = directed.find({ edge.second, edge.first });
            // A count above 1 means overlapping or wrongly turned triangles; a missing opposite
            // side means a gap or points that do not match.
            if (count != 1 || back == directed.end() || back->second != 1) {
                ++open;
            }
        }
        EXPECT_EQ(open, 0) << "triangle sides without exactly one opposite side on a neighbour";
        const MassValues exact = massValues(prism);
        if (c.curved) {
            EXPECT_GT(volume, 0.0);
            // The arcs of these cases bulge outwards, so their chords can only take volume away.
            EXPECT_LT(volume, exact.volume);
        } else {
            EXPECT_NEAR(volume, exact.volume, 1e-6 * exact.volume);
        }
        // BRepMesh alone meets the same boundary points and so covers the same
        // area, where its triangles of the plane faces do not overlap (on
        // irregular faces of many edges they do: it gives more area than the face has).
        const Meshed oracle = meshedByBRepMesh(prism);
        if (oracle.planeFacesSound) {
            EXPECT_NEAR(totalArea, oracle.area, 1e-6 * totalArea);
        } else {
            EXPECT_GT(oracle.area, totalArea);
        }
        if (!c.curved) {
            EXPECT_NEAR(totalArea, exact.area, 1e-6 * exact.area);
        }

        // Every edge's mesh is seen from both of its faces, along the same points.
        std::map<std::uint32_t, std::vector<std::pair<std::array<double, 3>, std::array<double, 3>>>> pieces;
        for (const EdgePiece& piece : mesh->edgePieces()) {
            pieces[piece.edge].push_back({ { piece.start.x(), piece.start.y(), piece.start.z() },
                { piece.end.x(), piece.end.y(), piece.end.z() } });
        }
        EXPECT_EQ(pieces.size(), body.topology().edges.size());
        for (auto& [edge, list] : pieces) {
            ASSERT_EQ(list.size() % 2, 0u) << "edge " << edge;
            // Sorting brings the two faces' copies of a piece next to each other. They compare
            // equal only if both faces report the piece with the same start and end, to the last
            // bit.
            std::sort(list.begin(), list.end());
            for (std::size_t i = 0; i < list.size(); i += 2) {
                EXPECT_EQ(list[i], list[i + 1]) << "edge " << edge;
            }
        }
    }
}

// A face that BRepMesh would mesh only after ordering its wire: the run's stop
// ends its triangulation, and the next meshing without the stop succeeds.
TEST(PlaneFaceMesh, RunStopEndsTheTriangulationOfALargeFace)
{
    std::mt19937 random(7);
    const std::vector<SegmentLoop> loops { loopThrough(ring(20000, { 0, 0 }, 80, 100, random)) };
    const Body face = faceOf(loops);
    const IndexedBody body(face);
    ASSERT_EQ(body.topology().faces.size(), 1u);
    {
        // The deadline is already a second in the past, so the outcome does not depend on how fast
        // the machine meshes.
        auto stop = std::make_shared<nkcore::RunStop>(std::chrono::steady_clock::now() - std::chrono::seconds(1));
        const nkcore::ScopedRunStop scoped(stop);
        EXPECT_THROW(tessellate(body, settings), nkcore::DeadlineExceeded);
    }
    // Runs on the same IndexedBody as the stopped call, which shows that the interrupted run left
    // nothing behind that spoils a later one.
    const auto mesh = tessellate(body, settings);
    ASSERT_TRUE(mesh);
    ASSERT_TRUE(mesh->collectFace(0));
    const FaceTriangles& triangles = mesh->faces()[0];
    EXPECT_EQ(triangles.points.size(), 20000u);
    // A simple polygon of n points splits into n - 2 triangles; together with the point count this
    // shows that no points were added.
    EXPECT_EQ(triangles.triangles.size(), 19998u);
    double area = 0.0;
    for (const auto& t : triangles.triangles) {
        area += 0.5 * norm(crossOf(triangles.points[t[0]], triangles.points[t[1]], triangles.points[t[2]]));
    }
    const double exact = faceArea(body, 0, 1e-9);
    EXPECT_NEAR(area, exact, 1e-6 * exact);
}

// Loops that touch: a hole meeting the outline at a corner of its own (two
// vertices of one point) or at a corner that lies on a side of the outline
// (to the last bit) is triangulated here, and covers the face exactly.
TEST(PlaneFaceMesh, TouchingLoopsAreCoveredExactly)
{
    const int n = 400;
    std::vector<Point2d> outline;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * std::numbers::pi * i / n;
        outline.emplace_back(100.0 * std::cos(a), 100.0 * std::sin(a));
    }
    const Point2d corner = outline[0];
    const Point2d onSide = Point2d(0.5 * (outline[0].x() + outline[1].x()), 0.5 * (outline[0].y() + outline[1].y()));
    struct Touch {
        const char* name;
        Point2d at;
    };
    for (const Touch& t : { Touch { "at a corner", corner }, Touch { "inside a side", onSide } }) {
        SCOPED_TRACE(t.name);
        const std::vector<SegmentLoop> loops { loopThrough(outline),
            loopThrough({ t.at, Point2d(t.at.x() - 20, t.at.y() - 10), Point2d(t.at.x() - 20, t.at.y() + 10) }) };
        Body face(1e-4);
        if (!addFaceFromLoops(face, loops, 1e-4)) {
            ADD_FAILURE() << "no face";
            continue;
        }
        const IndexedBody body(face);
        ASSERT_EQ(body.topology().faces.size(), 1u);
        // Has to exist before tessellate runs to catch what it logs. The test takes a debug
        // message as the sign that the face was declined, even if a mesh came back.
        const kelo::testing::LogCapture log;
        const auto mesh = tessellate(body, settings);
        ASSERT_TRUE(mesh);
        const auto declined = log.messages(spdlog::level::debug);
        EXPECT_TRUE(declined.empty()) << log.text();
        ASSERT_TRUE(mesh->collectFace(0));
        const FaceTriangles& triangles = mesh->faces()[0];
        double area = 0.0;
        for (const auto& tr : triangles.triangles) {
            area += 0.5 * norm(crossOf(triangles.points[tr[0]], triangles.points[tr[1]], triangles.points[tr[2]]));
        }
        const double exact = faceArea(body, 0, 1e-9);
        EXPECT_NEAR(area, exact, 1e-6 * exact);
        // At a corner the hole's tip falls on an outline point and only its other two corners are
        // new: 400 + 2 = 402. Inside a side the tip is a point of its own, which makes 403.
        EXPECT_EQ(triangles.points.size(), static_cast<std::size_t>(n + 2 + (t.at == onSide ? 1 : 0)));
    }
}
