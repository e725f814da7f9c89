// The body text against the kit's own writer and reader: the text keeps the
// kit's layout, and every number in it reads back to the double it was.

#include "impl.h"
#include "shapetext.h"

#include <nkgeo/kit/bodyops.h>
#include <nkgeo/kit/bodytext.h>
#include <nkgeo/kit/primitives.h>

#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <sstream>
#include <string>
#include <vector>

using namespace nkgeo;
using namespace nkgeo::kit;

namespace {

gp_Trsf turnAndShift(double angle, double dx, double dy, double dz)
{
    gp_Trsf t;
    t.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(1, 2, 3)), angle);
    t.SetTranslationPart(gp_Vec(dx, dy, dz));
    return t;
}

// Bodies whose numbers need all their digits: thirds and sevenths, a cylinder
// cut into a box (edges of intersection), placed once and twice (a placement
// table with elementary and composite entries), a face and a shell.
struct Case {
    const char* name;
    TopoDS_Shape shape;
};

std::vector<Case> cases()
{
    Body cut = makeBox(Point3d(0.1, 1.0 / 3, 2.0 / 7), 1.1, 2.0 / 3, 3.3);
    EXPECT_TRUE(
        booleanOperation(cut, makeCylinder(Point3d(0.3, 0.7, -1.0 / 9), 0.1 / 3, 5.0 / 7), BooleanType::subtract));
    const TopoDS_Shape plain = cut.impl().shape;
    const TopoDS_Shape placed = plain.Moved(TopLoc_Location(turnAndShift(0.3, 0.1, 1.0 / 3, 2.0 / 7)));
    const TopoDS_Shape twice = placed.Moved(TopLoc_Location(turnAndShift(-1.0 / 7, 1e-3 / 3, 0, 1e4 / 7)));
    TopExp_Explorer faces(plain, TopAbs_FACE);
    TopExp_Explorer shells(plain, TopAbs_SHELL);
    return { { "cut box", plain }, { "placed", placed }, { "placed twice", twice },
        { "face", faces.Current().Moved(TopLoc_Location(turnAndShift(2.0 / 3, 0, 0, 1))) },
        { "shell", shells.Current() } };
}

std::string kitOwnText(const TopoDS_Shape& shape)
{
    std::ostringstream os;
    BRepTools::Write(shape, os, /*withTriangles*/ false, /*withNormals*/ false, TopTools_FormatVersion_VERSION_2);
    return os.str();
}

// The numbers of the placement table, as written.
std::vector<double> placementNumbers(const std::string& text)
{
    std::istringstream is(text.substr(text.find("\nLocations "), text.find("\nCurve2ds ") - text.find("\nLocations ")));
    std::string token;
    is >> token >> token;
    std::vector<double> out;
    while (is >> token) {
        double value = 0;
        std::from_chars(token.data(), token.data() + token.size(), value);
        out.push_back(value);
    }
    return out;
}

std::vector<double> exactPlacementNumbers(const TopoDS_Shape& shape)
{
    std::vector<double> out;
    for (TopLoc_Location l = shape.Location(); !l.IsIdentity(); l = l.NextLocation()) {
        const gp_Trsf t = TopLoc_Location(l.FirstDatum()).Transformation();
        for (int row = 1; row <= 3; ++row) {
            for (int column = 1; column <= 3; ++column) {
                out.push_back(t.VectorialPart()(row, column));
            }
            out.push_back(t.TranslationPart().Coord(row));
        }
    }
    return out;
}

// What the text must give back exactly: vertex points and tolerances, edge
// tolerances and parameter ranges, face tolerances, all in their own frames.
std::vector<double> storedNumbers(const TopoDS_Shape& shape)
{
    const TopoDS_Shape own = shape.Located(TopLoc_Location());
    std::vector<double> out;
    for (TopExp_Explorer it(own, TopAbs_VERTEX); it.More(); it.Next()) {
        const TopoDS_Vertex& v = TopoDS::Vertex(it.Current());
        const gp_Pnt p = BRep_Tool::Pnt(v);
        out.insert(out.end(), { p.X(), p.Y(), p.Z(), BRep_Tool::Tolerance(v) });
    }
    for (TopExp_Explorer it(own, TopAbs_EDGE); it.More(); it.Next()) {
        const TopoDS_Edge& e = TopoDS::Edge(it.Current());
        double first = 0, last = 0;
        BRep_Tool::Range(e, first, last);
        out.insert(out.end(), { BRep_Tool::Tolerance(e), first, last });
    }
    for (TopExp_Explorer it(own, TopAbs_FACE); it.More(); it.Next()) {
        out.push_back(BRep_Tool::Tolerance(TopoDS::Face(it.Current())));
    }
    return out;
}

} // namespace

// With the kit's 15 digits the text is the kit's own, byte for byte: the writer
// changes nothing but the digits.
TEST(KitBodyText, KeepsTheKitsLayout)
{
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detail::shapeText(c.shape, 15), kitOwnText(c.shape));
    }
}

TEST(KitBodyText, NumbersReadBackToTheSameDoubles)
{
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.name);
        Body body(1e-4 / 3);
        body.impl().shape = c.shape;
        const std::vector<Color> colors { Color { 1.0 / 3, 0.1, 2.0 / 7 } };
        std::ostringstream os;
        ASSERT_TRUE(writeBodyText(os, body, colors));
        const auto read = readBodyText(os.str());
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->body.tolerance(), body.tolerance());
        ASSERT_EQ(read->faceColors.size(), 1u);
        EXPECT_EQ(read->faceColors[0], colors[0]);
        EXPECT_EQ(storedNumbers(read->body.impl().shape), storedNumbers(c.shape));

        // The placement table: every matrix entry and shift as it was.
        const auto written = placementNumbers(os.str());
        for (const double v : exactPlacementNumbers(c.shape)) {
            EXPECT_NE(std::find(written.begin(), written.end(), v), written.end()) << v;
        }
    }
}

// A caller that asks for more digits gets them; fewer than a round trip needs are not given.
TEST(KitBodyText, DigitsAreAtLeastARoundTrip)
{
    Body body = makeBox(Point3d(0, 0, 0), 2.0 / 3, 1, 1);
    for (const auto& [asked, expected] : std::vector<std::pair<int, std::string>> {
             { 6, "0.66666666666666663" }, { 17, "0.66666666666666663" }, { 19, "0.6666666666666666297" } }) {
        std::ostringstream os;
        os.precision(asked);
        ASSERT_TRUE(writeBodyText(os, body));
        EXPECT_NE(os.str().find("\n" + expected + " 0 0\n"), std::string::npos) << asked << "\n" << os.str();
    }
}
