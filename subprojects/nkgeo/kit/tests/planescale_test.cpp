// Scaling plane faces by different factors along x and y.
#include "impl.h"

#include <nkgeo/d2/segment.h>
#include <nkgeo/kit/bodyops.h>
#include <nkgeo/kit/facesfromcurves.h>
#include <nkgeo/kit/primitives.h>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Plane.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

using namespace nkgeo;
using namespace nkgeo::kit;
using d2::Segment;

namespace {

double areaOf(const Body& body)
{
    GProp_GProps props;
    BRepGProp::SurfaceProperties(body.impl().shape, props, 1e-12);
    return props.Mass();
}

// The face's normal as the material sees it: z of the plane's frame, turned by the face's orientation.
double lookingZ(const TopoDS_Face& face)
{
    const Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(face));
    if (plane.IsNull()) {
        return 0.0;
    }
    const gp_Ax3& frame = plane->Position();
    const double nz = frame.XDirection().Crossed(frame.YDirection()).Z();
    return face.Orientation() == TopAbs_REVERSED ? -nz : nz;
}

// The area a wire encloses about +z, walked along its edges as the face uses them.
double signedArea(const TopoDS_Shape& wire)
{
    double twice = 0.0;
    for (TopoDS_Iterator it(wire); it.More(); it.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(it.Value());
        const BRepAdaptor_Curve c(edge);
        const int n = 256;
        const bool reversed = edge.Orientation() == TopAbs_REVERSED;
        for (int i = 0; i < n; ++i) {
            const double s0 = double(i) / n, s1 = double(i + 1) / n;
            const double t0 = reversed ? 1.0 - s0 : s0, t1 = reversed ? 1.0 - s1 : s1;
            const gp_Pnt a = c.Value(c.FirstParameter() + t0 * (c.LastParameter() - c.FirstParameter()));
            const gp_Pnt b = c.Value(c.FirstParameter() + t1 * (c.LastParameter() - c.FirstParameter()));
            twice += a.X() * b.Y() - b.X() * a.Y();
        }
    }
    return twice / 2.0;
}

std::map<GeomAbs_CurveType, int> edgeTypes(const Body& body)
{
    std::map<GeomAbs_CurveType, int> types;
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(body.impl().shape, TopAbs_EDGE, edges);
    for (int i = 1; i <= edges.Extent(); ++i) {
        ++types[BRepAdaptor_Curve(TopoDS::Edge(edges(i))).GetType()];
    }
    return types;
}

Body loops(const std::vector<std::vector<Segment>>& loops)
{
    Body body(1e-4);
    EXPECT_TRUE(addFaceFromLoops(body, loops, 1e-4));
    return body;
}

Body curveLoop(const Handle(Geom_Curve) & curve)
{
    Body body(1e-4);
    EXPECT_TRUE(addFacesFromCurves(body, { detail::wrap(curve) }, 1e-4).success);
    return body;
}

Handle(Geom_Curve) freeSpline()
{
    // A periodic cubic through a lopsided star of poles.
    TColgp_Array1OfPnt poles(1, 7);
    const double radii[] = { 4.0, 2.5, 5.0, 3.0, 4.5, 2.0, 3.5 };
    for (int i = 1; i <= 7; ++i) {
        const double a = 2.0 * std::numbers::pi * (i - 1) / 7.0 + 0.3;
        poles(i) = gp_Pnt(1.0 + radii[i - 1] * std::cos(a), -2.0 + radii[i - 1] * std::sin(a), 0.0);
    }
    TColStd_Array1OfReal knots(1, 8);
    TColStd_Array1OfInteger mults(1, 8);
    for (int i = 1; i <= 8; ++i) {
        knots(i) = i - 1.0;
        mults(i) = 1;
    }
    return new Geom_BSplineCurve(poles, knots, mults, 3, /*periodic*/ true);
}

Handle(Geom_Curve) rationalCircle()
{
    // The exact circle as a rational B-spline, whose weights carry its roundness.
    const Handle(Geom_Circle) circle = new Geom_Circle(gp_Ax2(gp_Pnt(-2, 3, 0), gp_Dir(0, 0, 1), gp_Dir(1, 1, 0)), 2.5);
    return GeomConvert::CurveToBSplineCurve(circle);
}

struct Shape {
    std::string name;
    std::function<Body()> make;
    // Exact area before scaling, where known (0: none).
    double area = 0.0;
};

std::vector<Shape> shapes()
{
    return {
        { "rectangle",
            [] {
                Body b(1e-4);
                EXPECT_TRUE(addRectangleFace(b, Point2d(1, 2), 3, 2));
                return b;
            },
            6.0 },
        { "disc",
            [] {
                Body b(1e-4);
                EXPECT_TRUE(addDiscFace(b, Point2d(1, -1), 2));
                return b;
            },
            4.0 * std::numbers::pi },
        { "rectangle with a round hole",
            [] {
                // The hole as two half arcs, walked clockwise.
                return loops({ { Segment({ 0, 0 }, { 8, 0 }), Segment({ 8, 0 }, { 8, 5 }), Segment({ 8, 5 }, { 0, 5 }),
                                   Segment({ 0, 5 }, { 0, 0 }) },
                    { Segment({ 5, 2 }, { 3, 2 }, { 4, 2 }, Segment::Type::arcCw),
                        Segment({ 3, 2 }, { 5, 2 }, { 4, 2 }, Segment::Type::arcCw) } });
            },
            40.0 - std::numbers::pi },
        { "slot with arcs",
            [] {
                // Straight sides at 30 degrees, half circles of radius 1 at the ends.
                const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
                const Point2d a(0, 0), b(6 * c, 6 * s);
                const Vector2d n { -s, c };
                return loops({ { Segment(a - n, b - n), Segment(b - n, b + n, b, Segment::Type::arcCcw),
                    Segment(b + n, a + n), Segment(a + n, a - n, a, Segment::Type::arcCcw) } });
            },
            12.0 + std::numbers::pi },
        { "free spline loop", [] { return curveLoop(freeSpline()); } },
        { "rational spline circle", [] { return curveLoop(rationalCircle()); }, 2.5 * 2.5 * std::numbers::pi },
        { "mirrored rectangle with a quarter-round notch, turned over",
            [] {
                // Mirrored, which leaves a left-handed plane frame, and turned over to look down.
                Body b
                    = loops({ { Segment({ 0, 0 }, { 4, 0 }), Segment({ 4, 0 }, { 4, 3 }), Segment({ 4, 3 }, { 1, 3 }),
                        Segment({ 1, 3 }, { 0, 2 }, { 0, 3 }, Segment::Type::arcCw), Segment({ 0, 2 }, { 0, 0 }) } });
                EXPECT_TRUE(transformInPlane(b, Point2d(0, 0), Vector2d { 1, 0 }, Vector2d { 0, -1 }));
                b.impl().shape.Reverse();
                return b;
            },
            12.0 - std::numbers::pi / 4 },
    };
}

} // namespace

// The image stays a valid plane face of the scaled area, looking to the side it
// looked to, with its loops turning as the kit builds them about that side, and
// with lines as lines and arcs as ellipses, or as circles where the factors
// differ only in sign.
TEST(PlaneScale, FacesStayPlaneWithCanonicalEdges)
{
    const std::pair<double, double> factors[]
        = { { 1.3, 1.0 }, { 0.7, 1.0 }, { 1.0, 2.5 }, { -1.2, 1.0 }, { 1.0, -0.4 }, { -1.5, 1.5 } };
    std::set<double> sides;
    for (const auto& shape : shapes()) {
        const Body original = shape.make();
        const double before = areaOf(original);
        if (shape.area > 0.0) {
            EXPECT_NEAR(before, shape.area, 1e-9 * shape.area) << shape.name;
        }
        const auto typesBefore = edgeTypes(original);
        TopExp_Explorer first(original.impl().shape, TopAbs_FACE);
        ASSERT_TRUE(first.More()) << shape.name;
        const double side = lookingZ(TopoDS::Face(first.Current()));
        ASSERT_NEAR(std::abs(side), 1.0, 1e-12) << shape.name;
        sides.insert(side);
        for (const auto& [sx, sy] : factors) {
            SCOPED_TRACE(shape.name + " scaled by " + std::to_string(sx) + ", " + std::to_string(sy));
            Body body = original;
            ASSERT_TRUE(scaleInPlane(body, sx, sy));
            const TopoDS_Shape& result = body.impl().shape;
            EXPECT_TRUE(BRepCheck_Analyzer(result).IsValid());
            EXPECT_NEAR(areaOf(body), before * std::abs(sx * sy), 1e-9 * before * std::abs(sx * sy));

            int faces = 0;
            for (TopExp_Explorer f(result, TopAbs_FACE); f.More(); f.Next(), ++faces) {
                const TopoDS_Face& face = TopoDS::Face(f.Current());
                EXPECT_EQ(BRepAdaptor_Surface(face).GetType(), GeomAbs_Plane);
                EXPECT_EQ(lookingZ(face), side);
                // About the side the face looks to, the outer loop encloses the most and
                // turns counter-clockwise, holes clockwise.
                std::vector<double> areas;
                for (TopoDS_Iterator w(face); w.More(); w.Next()) {
                    areas.push_back(side * signedArea(w.Value()));
                }
                ASSERT_FALSE(areas.empty());
                std::sort(areas.begin(), areas.end(), [](double a, double b) { return std::abs(a) > std::abs(b); });
                EXPECT_GT(areas[0], 0.0);
                for (std::size_t i = 1; i < areas.size(); ++i) {
                    EXPECT_LT(areas[i], 0.0);
                }
            }
            EXPECT_EQ(faces, 1);

            std::map<GeomAbs_CurveType, int> expected;
            for (const auto& [type, count] : typesBefore) {
                const bool round = type == GeomAbs_Circle || type == GeomAbs_Ellipse;
                expected[round ? (std::abs(sx) == std::abs(sy) ? GeomAbs_Circle : GeomAbs_Ellipse) : type] += count;
            }
            EXPECT_EQ(edgeTypes(body), expected);
        }
    }
    // Faces looking up and faces looking down were both scaled.
    EXPECT_EQ(sides, (std::set<double> { -1.0, 1.0 }));
}

// Faces that share an edge still share it after the scaling, and bodies with
// anything but plane faces in z keep being scaled by the general map.
TEST(PlaneScale, SharedEdgesAndOtherBodies)
{
    // Two rectangles sharing their middle edge, as a Boolean union without merging leaves them.
    Body pair(1e-4);
    ASSERT_TRUE(addRectangleFace(pair, Point2d(0, 0), 2, 1));
    Body right(1e-4);
    ASSERT_TRUE(addRectangleFace(right, Point2d(2, 0), 2, 1));
    pair.impl().shape = detail::booleanShape(pair, right, BooleanType::unite, /*mergeFaces*/ false);
    TopTools_IndexedMapOfShape edgesBefore;
    TopExp::MapShapes(pair.impl().shape, TopAbs_EDGE, edgesBefore);
    ASSERT_EQ(edgesBefore.Extent(), 7);
    ASSERT_TRUE(scaleInPlane(pair, -1.5, 2.0));
    TopTools_IndexedMapOfShape edgesAfter;
    TopExp::MapShapes(pair.impl().shape, TopAbs_EDGE, edgesAfter);
    EXPECT_EQ(edgesAfter.Extent(), 7);
    EXPECT_TRUE(BRepCheck_Analyzer(pair.impl().shape).IsValid());
    EXPECT_NEAR(areaOf(pair), 4.0 * 3.0, 1e-9 * 12.0);

    // A box is no plane face: it is still scaled, by the general map.
    Body box = makeBox(Point3d(0, 0, 0), 1, 2, 3);
    ASSERT_TRUE(scaleInPlane(box, 2.0, 0.5));
    const Box3d bounds = tightBox(box);
    EXPECT_NEAR(bounds.upper.x() - bounds.lower.x(), 2.0, 1e-6);
    EXPECT_NEAR(bounds.upper.y() - bounds.lower.y(), 1.0, 1e-6);
    EXPECT_NEAR(bounds.upper.z() - bounds.lower.z(), 3.0, 1e-6);
}
