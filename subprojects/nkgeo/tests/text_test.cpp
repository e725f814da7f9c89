/*
 * Pins the two text forms of plane geometry. toString writes segments, paths, polygons and regions
 * as C++ source, and the stream operator describes a segment in words. The longer source forms
 * embed the shorter ones, region around polygon around path around segment, so a change to the
 * segment form shows in all of them.
 */
#include <nkgeo/d2/text.h>

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <sstream>

namespace {

using nkgeo::d2::InnerOuterPolygon;
using nkgeo::d2::Path;
using nkgeo::d2::Polygon;
using nkgeo::d2::Segment;
using Type = Segment::Type;
namespace d2 = nkgeo::d2;

TEST(TextForms, SegmentDeclarations)
{
    struct Case {
        Segment s;
        const char* text;
    };
    // Coordinates carry up to 20 significant digits, so 0.1 shows its stored binary value, while
    // whole numbers stay short. A default segment yields an empty string.
    const Case cases[] = {
        { Segment({ 0.1, 0 }, { 1, 0 }),
            "nkgeo::d2::Segment(nkgeo::Point2d(0.10000000000000000555, 0), nkgeo::Point2d(1, 0))" },
        { Segment({ 0, 0 }, { 2, 0 }), "nkgeo::d2::Segment(nkgeo::Point2d(0, 0), nkgeo::Point2d(2, 0))" },
        { Segment({ 1, 0 }, { -1, 0 }, { 0, 0 }, Type::arcCcw),
            "nkgeo::d2::Segment(nkgeo::Point2d(1, 0), nkgeo::Point2d(-1, 0), nkgeo::Point2d(0, 0), "
            "nkgeo::d2::Segment::Type::arcCcw)" },
        { Segment({ 1, 0 }, { -1, 0 }, { 0, 0 }, Type::arcCw),
            "nkgeo::d2::Segment(nkgeo::Point2d(1, 0), nkgeo::Point2d(-1, 0), nkgeo::Point2d(0, 0), "
            "nkgeo::d2::Segment::Type::arcCw)" },
        { Segment(), "" },
    };
    // A program locale with a decimal comma must not leak into the text.
    const std::locale before = std::locale::global(std::locale::classic());
    for (const auto& c : cases) {
        EXPECT_EQ(d2::toString(c.s), c.text);
    }
    // The global locale is shared by the whole process. EXPECT carries on after a failure, so a
    // mismatch above does not skip this line.
    std::locale::global(before);
}

TEST(TextForms, ChainDeclarations)
{
    EXPECT_EQ(d2::toString(Path(), "p"), "nkgeo::d2::Path p{\n};\n");
    EXPECT_EQ(d2::toString(Path(), ""), "nkgeo::d2::Path {\n}\n");
    const Segment a({ 0, 0 }, { 1, 0 });
    const Segment b({ 1, 0 }, { 0, 0 });
    Polygon q;
    q.segments = Path { a, b };
    // Taken from toString itself, so that this test checks only the framing around the segments.
    const std::string sa = d2::toString(a);
    const std::string sb = d2::toString(b);
    EXPECT_EQ(d2::toString(q, "q"), "nkgeo::d2::Polygon q{\nnkgeo::d2::Path{\n\t" + sa + ",\n\t" + sb + ",\n},\n};\n");
    InnerOuterPolygon r;
    r.outerPolygon = q;
    // A nested polygon has an empty name and ends without a semicolon, so that a comma can follow.
    const std::string outer = "nkgeo::d2::Polygon {\nnkgeo::d2::Path{\n\t" + sa + ",\n\t" + sb + ",\n},\n}\n";
    EXPECT_EQ(d2::toString(r, "r"), "nkgeo::d2::InnerOuterPolygon r{\n" + outer + ",{\n},\n};\n");
    r.innerPolygons = { q };
    EXPECT_EQ(d2::toString(r, ""), "nkgeo::d2::InnerOuterPolygon {\n" + outer + ",{\n" + outer + ",\n},\n};\n");
}

TEST(TextForms, Words)
{
    struct Case {
        Segment s;
        const char* text;
    };
    Segment odd;
    // A type that the words do not cover yields a single space, not an exception.
    odd.type = static_cast<Type>(7);
    const Case cases[] = {
        { Segment(), "UNDEF undefined" },
        { Segment({ 0, 0 }, { 1, 2 }), "Line from (0, 0) to (1, 2)" },
        { Segment({ 1, 0 }, { -1, 0 }, { 0, 0 }, Type::arcCcw),
            "Arc (CCW) from (1, 0) to (-1, 0) with radius 1 and center (0, 0)" },
        { Segment({ 1, 0 }, { -1, 0 }, { 0, 0 }, Type::arcCw),
            "Arc (CW) from (1, 0) to (-1, 0) with radius 1 and center (0, 0)" },
        { odd, " " },
    };
    for (const auto& c : cases) {
        std::ostringstream os;
        os << c.s;
        EXPECT_EQ(os.str(), c.text);
    }
}

} // namespace
