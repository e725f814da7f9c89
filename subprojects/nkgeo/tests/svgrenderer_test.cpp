// SVG documents of plane scenes: number format, elements by kind, fitting and flat drawings.
#include <nkgeo/d2/svg/svgrenderer.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using nkgeo::Box2d;
using nkgeo::Point2d;
using nkgeo::Vector4d;
using nkgeo::d2::Scene;
using nkgeo::d2::Segment;
using nkgeo::d2::svg::createSvg;
using nkgeo::d2::svg::SvgRenderer;
namespace scene = nkgeo::d2::scene;

const std::string header = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" ";

TEST(SvgNumber, TwoDecimalsCorrectlyRounded)
{
    using nkgeo::d2::svg::number;
    EXPECT_EQ(number(1600.0), "1600.00");
    EXPECT_EQ(number(0.5), "0.50");
    EXPECT_EQ(number(-12.345678), "-12.35");
    EXPECT_EQ(number(-0.001), "-0.00");
    // 301 digits before the point, the point and two decimals: large values are neither cut off
    // nor written with an exponent.
    EXPECT_EQ(number(1e300).size(), 304u);
}

TEST(SvgRenderer, DashedLineAtScaleOneKeepsAVisibleExtent)
{
    Scene s;
    s.add(Segment(Point2d(0, 0), Point2d(10, 0)), scene::Style { scene::Color::blue, scene::StrokeStyle::dashed },
        scene::ObjectData {});
    // No canvas is set, so the page takes its size from the drawing: 10 wide, and 0 + 2 * 0.5 = 1
    // high, starting at y -0.5.
    SvgRenderer r(s);
    EXPECT_TRUE(createSvg(r));
    // The flat height gets half the widest stroke on either side instead of a zero-sized document.
    EXPECT_EQ(r.text,
        header + "width=\"10.00\" height=\"1.00\" viewBox=\"0.00 -0.50 10.00 1.00\">\n"
            + "<path d=\"M 0.00,0.00 L 10.00,0.00 \" stroke=\"blue\" stroke-width=\"1.00\" "
              "stroke-dasharray=\"10,3\" fill=\"none\" />\n</svg>\n");
}

TEST(SvgRenderer, FlatDrawingFitsIntoTheCanvas)
{
    Scene s;
    // The lower end, y 5, comes out at 1199 and the upper end at 1, because y points up in the
    // scene and down in SVG.
    s.add(Segment(Point2d(0, 5), Point2d(0, 25)), scene::Style {}, scene::ObjectData {});
    SvgRenderer r(s);
    r.canvas = Box2d { Point2d(0, 0), Point2d(1600, 1200) };
    r.centre = true;
    r.fitToCanvas = true;
    EXPECT_TRUE(createSvg(r));
    // The line is 0 wide, so a scale taken from its width would divide by zero and show up here.
    EXPECT_EQ(r.text.find("nan"), std::string::npos) << r.text;
    EXPECT_EQ(r.text.find("inf"), std::string::npos) << r.text;
    // Height 20 scaled into 1198 and centred: from y 1 to 1199, at x 800.
    EXPECT_NE(r.text.find("M 800.00,1199.00 L 800.00,1.00 "), std::string::npos) << r.text;
}

TEST(SvgRenderer, EmptySceneAndTooWideStroke)
{
    SvgRenderer empty { Scene {} };
    // False does not always mean no text: an empty scene still leaves a complete 1 by 1 document,
    // while the stroke too wide for its canvas below leaves the text empty.
    EXPECT_FALSE(createSvg(empty));
    EXPECT_EQ(empty.text, header + "width=\"1.00\" height=\"1.00\" viewBox=\"0.00 0.00 1.00 1.00\">\n</svg>\n");

    Scene s;
    s.add(Segment(Point2d(0, 0), Point2d(10, 10)),
        scene::Style { scene::Color::red, scene::StrokeStyle::continuous, 20.0 }, scene::ObjectData {});
    SvgRenderer r(s);
    r.canvas = Box2d { Point2d(0, 0), Point2d(30, 30) };
    r.fitToCanvas = true;
    // The fitted line above keeps one stroke width free at each edge, 1200 - 2 * 1 = 1198. The
    // same margin here gives 30 - 2 * 20 = -10, which leaves no room to scale into.
    EXPECT_FALSE(createSvg(r));
    EXPECT_TRUE(r.text.empty());
}

TEST(SvgRenderer, ElementsByKindInStackingOrder)
{
    Scene s;
    nkgeo::d2::Polygon square(
        nkgeo::d2::Path { Segment(Point2d(0, 0), Point2d(10, 0)), Segment(Point2d(10, 0), Point2d(10, 10)),
            Segment(Point2d(10, 10), Point2d(0, 10)), Segment(Point2d(0, 10), Point2d(0, 0)) });
    scene::Style fill;
    fill.fillColor = Vector4d { 1.0, 0.5, 0.0, 0.25 };
    // Added first but written last: elements come out by rising value of this number, and the text
    // and the point, which keep the default, come before both. SVG paints later elements over
    // earlier ones.
    s.add(square, fill, scene::ObjectData { 2.0 });
    scene::Style opaque;
    // Full opacity gives the hex form, with 0.5 * 255 = 127.5 rounded up to 128, hex 80; the alpha
    // of 0.25 above needs the rgba form.
    opaque.fillColor = Vector4d { 1.0, 0.5, 0.0, 1.0 };
    nkgeo::d2::InnerOuterPolygon region;
    region.outerPolygon = square;
    // A full circle, its start equal to its end. SVG draws nothing for an arc between equal
    // points, so two half arcs through the opposite point (4, 5) are expected.
    region.innerPolygons.push_back(nkgeo::d2::Polygon(
        nkgeo::d2::Path { Segment(Point2d(6, 5), Point2d(6, 5), Point2d(5, 5), Segment::Type::arcCw) }));
    s.add(region, opaque, scene::ObjectData { 1.0 });
    // The upward direction becomes rotate(-90), as SVG angles grow clockwise. SVG places text by
    // its baseline, hence y 16: one font size below the anchor's flipped y of 10 - 10 = 0.
    s.add(nkgeo::d2::Text { "a<b & \"c\"", Point2d(0, 10), { 0.0, 1.0 } }, scene::Style { scene::Color::engraving },
        scene::ObjectData {});
    s.add(Point2d(5, 5), scene::Style { scene::Color::bendLineUp }, scene::ObjectData {});
    SvgRenderer r(s);
    // A canvas of its own: scale 1 and no centring, whatever the text's box adds to the bounds.
    r.canvas = Box2d { Point2d(0, 0), Point2d(10, 10) };
    EXPECT_TRUE(createSvg(r));
    const std::string expected = header + "width=\"10.00\" height=\"10.00\" viewBox=\"0.00 0.00 10.00 10.00\">\n"
        + "<text x=\"0.00\" y=\"16.00\" transform=\"rotate(-90.00,0.00,0.00)\" stroke=\"yellow\" "
          "stroke-width=\"1.00\" fill=\"yellow\" font-size=\"16.00px\" font-family=\"sans-serif\">"
          "a&lt;b &amp; &quot;c&quot;</text>\n"
        + "<circle cx=\"5.00\" cy=\"5.00\" r=\"2.00\" stroke-width=\"0\" fill=\"green\" />\n"
        + "<path d=\"M 0.00,10.00 L 10.00,10.00 L 10.00,0.00 L 0.00,0.00 L 0.00,10.00  Z "
          "M 6.00,5.00 A 1.00 1.00 0 0 1 4.00,5.00 A 1.00 1.00 0 0 1 6.00,5.00  Z \" stroke=\"black\" "
          "stroke-width=\"1.00\" fill=\"#ff8000\" fill-rule=\"evenodd\" />\n"
        + "<path d=\"M 0.00,10.00 L 10.00,10.00 L 10.00,0.00 L 0.00,0.00 L 0.00,10.00  Z\" stroke=\"black\" "
          "stroke-width=\"1.00\" fill=\"rgba(100.00%,50.00%,0.00%,0.25)\" fill-rule=\"evenodd\" />\n"
        + "</svg>\n";
    EXPECT_EQ(r.text, expected);
}

TEST(SvgRenderer, ColourNamesOfRoles)
{
    using nkgeo::d2::svg::colorName;
    EXPECT_EQ(colorName(scene::Color::sienna), "sienna");
    EXPECT_EQ(colorName(scene::Color::none), "none");
    EXPECT_EQ(colorName(scene::Color::closedOuterContour), "black");
    EXPECT_EQ(colorName(scene::Color::engraving), "yellow");
    EXPECT_EQ(colorName(scene::Color::bendLineDown), "green");
    // A value outside the enumeration gives an empty name, not a fallback colour.
    EXPECT_EQ(colorName(static_cast<scene::Color>(99)), "");
}

} // namespace
