#include <nkcore/nkexception.h>
#include <nkgeo/d2/scene.h>
#include <nkgeo/d2/stored/polygon.h>

#include <cereal/archives/portable_binary.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <numbers>
#include <sstream>
#include <string>

namespace {

using nkgeo::Point2d;
using nkgeo::d2::Group;
using nkgeo::d2::InnerOuterPolygon;
using nkgeo::d2::Path;
using nkgeo::d2::Polygon;
using nkgeo::d2::Scene;
using nkgeo::d2::Segment;
using nkgeo::d2::Text;
using nkgeo::d2::scene::ObjectData;
using nkgeo::d2::scene::Style;
using Type = Segment::Type;

// Builds the expected bytes field by field, little-endian, independent of cereal.
class Bytes {
public:
    Bytes& u8(std::uint8_t v) { return raw(&v, 1); }
    Bytes& u32(std::uint32_t v) { return raw(&v, 4); }
    Bytes& i32(std::int32_t v) { return raw(&v, 4); }
    Bytes& u64(std::uint64_t v) { return raw(&v, 8); }
    Bytes& f64(double v) { return raw(&v, 8); }
    Bytes& str(const std::string& s)
    {
        u64(s.size());
        m_bytes += s;
        return *this;
    }
    const std::string& get() const { return m_bytes; }

private:
    Bytes& raw(const void* p, std::size_t n)
    {
        m_bytes.append(static_cast<const char*>(p), n);
        return *this;
    }
    std::string m_bytes;
};

template <class... T> std::string saved(T&... values)
{
    std::ostringstream os;
    {
        cereal::PortableBinaryOutputArchive ar(os);
        (ar(values), ...);
    }
    return os.str();
}

template <class T> T loaded(const std::string& bytes)
{
    std::istringstream is(bytes);
    cereal::PortableBinaryInputArchive ar(is);
    T value;
    ar(value);
    return value;
}

Bytes emptySceneBody(bool versions)
{
    Bytes b;
    if (versions) {
        b.u32(0);
    }
    b.u64(0).f64(0).u64(0).u64(0).u64(0);
    for (int k = 0; k < 7; ++k) {
        b.u64(0);
    }
    return b;
}

TEST(StoredForm, EmptySceneBytes)
{
    Scene scene;
    const std::string expected = Bytes().u8(1).get() + emptySceneBody(true).get();
    EXPECT_EQ(saved(scene), expected);
    // A second scene in the same archive carries no versions.
    Scene second;
    EXPECT_EQ(saved(scene, second), expected + emptySceneBody(false).get());
    EXPECT_EQ(loaded<Scene>(expected), Scene());
}

TEST(StoredForm, LabelSceneBytes)
{
    Scene scene;
    ObjectData data;
    data.zValue = 3.0;
    scene.add(Text { "ab", { 1, 2 } }, Style(), data);
    Bytes b;
    b.u8(1).u32(0).u64(0).f64(0).u64(0).u64(0).u64(0); // header
    b.u64(1).u32(0); // one text object, its kind's version
    b.u32(0).str("ab"); // Text version, text
    b.u32(1).u32(0).f64(1).f64(2).u32(0).f64(1).f64(0).f64(0).f64(1); // placement
    b.u32(0).i32(0).i32(0).f64(1).u32(0).f64(0.75).f64(0.75).f64(0.75).f64(1).f64(16).str("sans-serif");
    b.u32(0).f64(3).f64(0).f64(0).str("").str("").f64(0);
    b.i32(0);
    for (int k = 0; k < 6; ++k) {
        b.u64(0);
    }
    EXPECT_EQ(saved(scene), b.get());
    Scene back = loaded<Scene>(b.get());
    EXPECT_EQ(back.objects<Text>(), scene.objects<Text>());
    EXPECT_EQ(back.idCounter, 0);
}

TEST(StoredForm, SegmentsVersionOneAndZero)
{
    const Segment line({ 0.1, 0 }, { 1, 0 });
    Bytes b;
    b.u8(1).u32(1).u32(0).f64(0.1).f64(0).f64(1).f64(0).f64(0).f64(0).f64(-1).f64(line.length).i32(1);
    EXPECT_EQ(saved(const_cast<Segment&>(line)), b.get());
    const Segment back = loaded<Segment>(b.get());
    EXPECT_EQ(back, line);
    // Version 1 is taken as stored, even where its fields disagree.
    Bytes odd;
    odd.u8(1).u32(1).u32(0).f64(0).f64(0).f64(1).f64(0).f64(7).f64(7).f64(42).f64(-3).i32(2);
    const Segment kept = loaded<Segment>(odd.get());
    EXPECT_EQ(kept.radius, 42);
    EXPECT_EQ(kept.length, -3);

    // Version 0: code 1 = counter-clockwise arc rebuilt by the constructor; code 0 has no centre.
    Bytes v0;
    v0.u8(1).u32(0).i32(1).u32(0).f64(1).f64(0).f64(-1).f64(0).f64(0).f64(0);
    v0.i32(0).f64(0).f64(0).f64(2).f64(0);
    v0.i32(2).f64(3).f64(3).f64(3).f64(3).f64(2).f64(3);
    v0.i32(9).f64(0).f64(0).f64(1).f64(1);
    std::istringstream is(v0.get());
    cereal::PortableBinaryInputArchive ar(is);
    Segment arc, lineBack, circle, other;
    ar(arc, lineBack, circle, other);
    EXPECT_EQ(arc.type, Type::arcCcw);
    EXPECT_NEAR(arc.radius, 1, 1e-15);
    EXPECT_NEAR(arc.length, std::numbers::pi, 1e-12);
    EXPECT_EQ(lineBack, Segment({ 0, 0 }, { 2, 0 }));
    EXPECT_EQ(circle.type, Type::arcCw);
    EXPECT_EQ(circle.center, Point2d(2, 3));
    EXPECT_NEAR(circle.length, 2 * std::numbers::pi, 1e-12);
    EXPECT_EQ(other, Segment({ 0, 0 }, { 1, 1 }));
}

Polygon square(double side)
{
    return Polygon(Path { Segment({ 0, 0 }, { side, 0 }), Segment({ side, 0 }, { side, side }),
        Segment({ side, side }, { 0, side }), Segment({ 0, side }, { 0, 0 }) });
}

// A line in the stored segment form after the segment's class version: from,
// to, the centre (none), radius -1, the length and the type code 1.
Bytes& line(Bytes& b, Point2d from, Point2d to, double length)
{
    b.f64(from[0]).f64(from[1]).f64(to[0]).f64(to[1]).f64(0).f64(0).f64(-1).f64(length);
    return b.i32(1);
}

// A triangle's segment list, (0, 0) - (4, 0) - (0, 3).
Bytes& triangle(Bytes& b)
{
    b.u64(3);
    line(b, { 0, 0 }, { 4, 0 }, 4);
    line(b, { 4, 0 }, { 0, 3 }, 5);
    return line(b, { 0, 3 }, { 0, 0 }, 3);
}

// Style and object data at their defaults; the class versions only for the
// first object.
Bytes& defaults(Bytes& b, bool first)
{
    if (first) {
        b.u32(0);
    }
    b.i32(0).i32(0).f64(1);
    if (first) {
        b.u32(0);
    }
    b.f64(0.75).f64(0.75).f64(0.75).f64(1).f64(16).str("sans-serif");
    if (first) {
        b.u32(0);
    }
    return b.f64(0).f64(0).f64(0).str("").str("").f64(0);
}

// Paths, polygons, inner/outer polygons and a group of a text and a polygon,
// field by field: each object kind's class version before its first object,
// the polygon's and the region's before their first value wherever it stands
// (the group's polygon carries none), the segment's and the point's with the
// first segment, the text's and its frame's with the group's text.
TEST(StoredForm, ShapeObjectBytes)
{
    const Polygon tri(Path { Segment({ 0, 0 }, { 4, 0 }), Segment({ 4, 0 }, { 0, 3 }), Segment({ 0, 3 }, { 0, 0 }) });
    const Polygon unit(Path { Segment({ 1, 1 }, { 2, 1 }), Segment({ 2, 1 }, { 2, 2 }), Segment({ 2, 2 }, { 1, 2 }),
        Segment({ 1, 2 }, { 1, 1 }) });
    Scene scene;
    scene.objects<Path>().push_back({ Path { Segment({ 0, 0 }, { 2, 0 }) }, Style(), ObjectData(), 1 });
    scene.objects<Polygon>().push_back({ tri, Style(), ObjectData(), 2 });
    scene.objects<InnerOuterPolygon>().push_back({ InnerOuterPolygon { tri, { unit } }, Style(), ObjectData(), 3 });
    Group group;
    group.elements = { Text { "g" }, tri };
    scene.objects<Group>().push_back({ group, Style(), ObjectData(), 7 });

    Bytes b;
    b.u8(1).u32(0).u64(0).f64(0).u64(0).u64(0).u64(0); // scene data
    b.u64(0).u64(0).u64(0); // no texts, points or segments
    b.u64(1).u32(0).u64(1).u32(1).u32(0); // one path of one segment
    line(b, { 0, 0 }, { 2, 0 }, 2);
    defaults(b, true).i32(1);
    b.u64(1).u32(0).u32(0); // one polygon
    triangle(b);
    defaults(b, false).i32(2);
    b.u64(1).u32(0).u32(0); // one region: its outer polygon, one inner polygon
    triangle(b).u64(1).u64(4);
    line(b, { 1, 1 }, { 2, 1 }, 1);
    line(b, { 2, 1 }, { 2, 2 }, 1);
    line(b, { 2, 2 }, { 1, 2 }, 1);
    line(b, { 1, 2 }, { 1, 1 }, 1);
    defaults(b, false).i32(3);
    b.u64(1).u32(0).u64(2); // one group of two elements
    b.i32(0).u32(0).str("g").u32(1).u32(0).f64(0).f64(0).u32(0).f64(1).f64(0).f64(0).f64(1);
    b.i32(4);
    triangle(b);
    defaults(b, false).i32(7);
    EXPECT_EQ(saved(scene), b.get());

    const Scene back = loaded<Scene>(b.get());
    EXPECT_EQ(back.objects<Path>(), scene.objects<Path>());
    EXPECT_EQ(back.objects<Polygon>(), scene.objects<Polygon>());
    EXPECT_EQ(back.objects<InnerOuterPolygon>(), scene.objects<InnerOuterPolygon>());
    EXPECT_EQ(back.objects<Group>(), scene.objects<Group>());
}

TEST(StoredForm, PolygonsLoadBackAsSaved)
{
    for (Polygon p : { square(2), Polygon(), Polygon(Path { Segment({ 0, 0 }, { 1, 0 }) }) }) {
        EXPECT_EQ(loaded<Polygon>(saved(p)), p);
    }
    // A list no save writes: open and changed by the path constructor.
    Bytes b;
    b.u8(1).u32(0).u64(2).u32(1).u32(0);
    b.f64(0).f64(0).f64(1).f64(0).f64(0).f64(0).f64(-1).f64(1).i32(1);
    b.f64(5).f64(5).f64(6).f64(5).f64(0).f64(0).f64(-1).f64(1).i32(1);
    try {
        (void)loaded<Polygon>(b.get());
        FAIL();
    } catch (const NKCerealException& e) {
        EXPECT_EQ(e.what(), "Non-closed Path");
    }
    // A closed list within 1e-4 is rebuilt by the path constructor.
    Path almost { Segment({ 0, 0 }, { 1, 0 }), Segment({ 1, 0 }, { 1, 1 }), Segment({ 1, 1 }, { 0.00005, 0 }) };
    Polygon raw;
    raw.segments = almost;
    const Polygon rebuilt = loaded<Polygon>(saved(raw));
    EXPECT_EQ(rebuilt.segments.back().to, Point2d(0, 0));

    InnerOuterPolygon region;
    region.outerPolygon = square(10);
    region.innerPolygons = { square(1), square(2) };
    EXPECT_EQ(loaded<InnerOuterPolygon>(saved(region)), region);
}

TEST(StoredForm, SceneRoundTripWithEveryKind)
{
    Scene scene;
    scene.sceneData = { "1.0038", 2.5, "part-7", "comment", "S235" };
    Style style;
    style.strokeColor = nkgeo::d2::scene::Color::bendLineDown;
    style.fontFamily = "serif";
    ObjectData data { 1.5, -0.3, 2.0, "upper", "lower", 0.7 };
    scene.add(Text { "label", { 1, 2 }, { 0, 1 }, { -1, 0 } }, style, data);
    scene.add(Point2d(3, 4), style, data);
    scene.add(Segment({ 1, 0 }, { -1, 0 }, { 0, 0 }, Type::arcCw), style, data);
    scene.add(Path { Segment({ 0, 0 }, { 1, 0 }) }, style, data);
    scene.add(square(3), style, data);
    InnerOuterPolygon region;
    region.outerPolygon = square(10);
    region.innerPolygons = { square(1) };
    scene.add(region, style, data);
    Group group;
    group.elements = { Text { "g" }, Point2d(1, 1), Segment({ 0, 0 }, { 0, 1 }), Path(), square(1), region };
    scene.add(group, style, data);
    Scene back = loaded<Scene>(saved(scene));
    back.idCounter = scene.idCounter;
    EXPECT_EQ(back, scene);
}

TEST(StoredForm, GroupPointElementBytes)
{
    Scene scene;
    Group group;
    group.elements = { Point2d(1, 2) };
    scene.objects<Group>().push_back({ group, Style(), ObjectData(), 4 });
    Bytes b;
    b.u8(1).u32(0).u64(0).f64(0).u64(0).u64(0).u64(0);
    for (int k = 0; k < 6; ++k) {
        b.u64(0);
    }
    b.u64(1).u32(0).u64(1).i32(1).u32(0).f64(1).f64(2);
    b.u32(0).i32(0).i32(0).f64(1).u32(0).f64(0.75).f64(0.75).f64(0.75).f64(1).f64(16).str("sans-serif");
    b.u32(0).f64(0).f64(0).f64(0).str("").str("").f64(0).i32(4);
    EXPECT_EQ(saved(scene), b.get());
}

TEST(StoredForm, CorruptInputFailsCleanly)
{
    const std::string header = Bytes().u8(1).u32(0).get();
    struct Case {
        const char* name;
        std::string bytes;
    };
    // A scene holding one group of one element of the kind `index`.
    const auto withGroupIndex = [](std::int32_t index) {
        Bytes b;
        b.u8(1).u32(0).u64(0).f64(0).u64(0).u64(0).u64(0);
        for (int k = 0; k < 6; ++k) {
            b.u64(0);
        }
        b.u64(1).u32(0).u64(1).i32(index);
        return b.get();
    };
    const Case cases[] = {
        { "short read", header + Bytes().u64(0).f64(0).get() },
        { "huge string length", header + Bytes().u64(std::uint64_t { 1 } << 60).get() },
        { "huge object count",
            header + Bytes().u64(0).f64(0).u64(0).u64(0).u64(0).u64(std::uint64_t { 1 } << 62).u32(0).u32(0).get() },
        { "group index above the last", withGroupIndex(6) },
        { "negative group index", withGroupIndex(-1) },
    };
    for (const auto& c : cases) {
        std::istringstream is(c.bytes);
        cereal::PortableBinaryInputArchive ar(is);
        Scene scene;
        EXPECT_ANY_THROW(ar(scene)) << c.name;
    }
    // The polygon segment count comes from the file too.
    std::istringstream is(Bytes().u8(1).u32(0).u64(std::uint64_t { 1 } << 61).get());
    cereal::PortableBinaryInputArchive ar(is);
    Polygon p;
    EXPECT_THROW(ar(p), cereal::Exception);
}

} // namespace
