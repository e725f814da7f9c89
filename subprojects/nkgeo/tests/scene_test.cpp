/*
 * Scenes are built either through add, which hands out ids, or by pushing records straight into
 * the list of one kind, which allows chosen ids and stored order. The tests then read back the
 * visit order, boxes, appended ids and transformed copies. The visit order ties them together: it
 * sorts by z value, then id, then kind, and both append and translate give their results in that
 * order.
 */
#include <nkcore/nkexception.h>
#include <nkgeo/d2/scene.h>
#include <nkgeo/d2/scenetransform.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using nkgeo::Box2d;
using nkgeo::Point2d;
using nkgeo::Vector2d;
using nkgeo::d2::Group;
using nkgeo::d2::InnerOuterPolygon;
using nkgeo::d2::Path;
using nkgeo::d2::Polygon;
using nkgeo::d2::Scene;
using nkgeo::d2::Segment;
using nkgeo::d2::Text;
using nkgeo::d2::scene::Color;
using nkgeo::d2::scene::ObjectData;
using nkgeo::d2::scene::StrokeStyle;
using nkgeo::d2::scene::Style;
namespace d2 = nkgeo::d2;

// Default object data apart from the z value, the first sort key.
ObjectData atZ(double z)
{
    ObjectData d;
    d.zValue = z;
    return d;
}

// Counterclockwise from the lower left corner for a positive side, each segment starting where the
// one before ended.
Polygon square(double x0, double y0, double side)
{
    const Point2d a(x0, y0), b(x0 + side, y0), c(x0 + side, y0 + side), d(x0, y0 + side);
    return Polygon(Path { Segment(a, b), Segment(b, c), Segment(c, d), Segment(d, a) });
}

// The visit order as (kind index, id).
std::vector<std::pair<int, int>> visitOrder(const Scene& scene)
{
    std::vector<std::pair<int, int>> order;
    scene.visitObjects([&](const auto& object) {
        using T = std::decay_t<decltype(object.geometry)>;
        // Text has no branch of its own and keeps 0, as would any kind not named below.
        int kind = 0;
        if constexpr (std::is_same_v<T, Point2d>) {
            kind = 1;
        } else if constexpr (std::is_same_v<T, Segment>) {
            kind = 2;
        } else if constexpr (std::is_same_v<T, Path>) {
            kind = 3;
        } else if constexpr (std::is_same_v<T, Polygon>) {
            kind = 4;
        } else if constexpr (std::is_same_v<T, InnerOuterPolygon>) {
            kind = 5;
        } else if constexpr (std::is_same_v<T, Group>) {
            kind = 6;
        }
        order.emplace_back(kind, object.id);
    });
    return order;
}

TEST(SceneModel, RecordsAndIds)
{
    const Style style;
    EXPECT_EQ(style.strokeColor, Color::black);
    EXPECT_EQ(style.strokeStyle, StrokeStyle::continuous);
    EXPECT_EQ(style.strokeWidth, 1.0);
    EXPECT_EQ(style.fillColor, nkgeo::Vector4d(0.75, 0.75, 0.75, 1.0));
    EXPECT_EQ(style.fontSize, 16.0);
    EXPECT_EQ(style.fontFamily, "sans-serif");
    const char* names[] = { "black", "white", "green", "yellow", "cyan", "blue", "magenta", "none", "red", "lightgrey",
        "lime", "turquoise", "violet", "saddlebrown", "darkorange", "sienna", "closedContour", "closedInnerContour",
        "closedOuterContour", "openContour", "engraving", "bendLine", "bendLineUp", "bendLineDown" };
    // Must hold before the loop, which casts each index to a Color and reads `names` at the same
    // index.
    ASSERT_EQ(nkenum::count<Color>(), 24u);
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(toString(static_cast<Color>(i)), names[i]);
    }
    EXPECT_EQ(nkenum::fromString<Color>("bendLineDown"), Color::bendLineDown);
    EXPECT_EQ(static_cast<int>(Color::bendLineDown), 23);
    EXPECT_EQ(toString(StrokeStyle::dashed), "dashed");
    try {
        (void)nkenum::fromString<Color>("mauve");
        // Reached only when no exception was thrown, so an accepted unknown name fails the test.
        FAIL();
    } catch (const NKexception& e) {
        EXPECT_EQ(e.what(), "Bad string for enum conversion: mauve");
    }

    Scene scene;
    EXPECT_TRUE(scene.empty());
    scene.add(Text { "a" }, Style(), ObjectData());
    scene.add(Segment({ 0, 0 }, { 1, 0 }), Style(), ObjectData());
    scene.add(Text { "b" }, Style(), ObjectData());
    // One counter serves all kinds: the texts get 0 and 2, the segment between them 1. An id is
    // therefore not an index into the list of its kind.
    EXPECT_EQ(scene.idCounter, 3);
    ASSERT_EQ(scene.objects<Text>().size(), 2u);
    EXPECT_EQ(scene.objects<Text>()[1].id, 2);
    EXPECT_EQ(scene.objects<Segment>()[0].id, 1);
    Scene copy = scene;
    // The copy carries the counter on from 3 by itself; the source scene keeps its three objects.
    copy.add(Point2d(1, 1), Style(), ObjectData());
    EXPECT_EQ(copy.objects<Point2d>()[0].id, 3);
    EXPECT_EQ(scene.objectCount(), 3u);
    EXPECT_EQ(copy.objectCount(), 4u);
}

TEST(SceneOrder, VisitOrderIsTotal)
{
    Scene scene;
    scene.add(Text { "t" }, Style(), atZ(1));
    scene.add(square(0, 0, 1), Style(), atZ(0));
    scene.add(Segment({ 0, 0 }, { 1, 0 }), Style(), atZ(1));
    // The square is lowest with z = 0. Text and segment share z = 1, so their ids 0 and 2 decide.
    EXPECT_EQ(visitOrder(scene), (std::vector<std::pair<int, int>> { { 4, 1 }, { 0, 0 }, { 2, 2 } }));

    // Equal keys across kinds: kind order. NaN after +infinity, ids decide among equals.
    Scene ties;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Pushing into the lists goes round the counter, which is how two objects can share id 4 and
    // ids can run against the stored order.
    ties.objects<Segment>().push_back({ Segment({ 0, 0 }, { 1, 0 }), Style(), atZ(0), 4 });
    ties.objects<Point2d>().push_back({ Point2d(0, 0), Style(), atZ(0), 4 });
    ties.objects<Point2d>().push_back({ Point2d(0, 0), Style(), atZ(nan), 1 });
    ties.objects<Point2d>().push_back({ Point2d(0, 0), Style(), atZ(inf), 9 });
    ties.objects<Point2d>().push_back({ Point2d(0, 0), Style(), atZ(nan), 0 });
    ties.objects<Point2d>().push_back({ Point2d(0, 0), Style(), atZ(-inf), 7 });
    // Minus infinity comes first, then the two at z = 0 with equal ids, point before segment by
    // kind. Infinity follows, and the NaN pair comes last with id 0 before id 1, although stored
    // the other way round.
    EXPECT_EQ(visitOrder(ties),
        (std::vector<std::pair<int, int>> { { 1, 7 }, { 1, 4 }, { 2, 4 }, { 1, 9 }, { 1, 0 }, { 1, 1 } }));
}

TEST(SceneOrder, ManyNotANumberValuesSortSafely)
{
    Scene scene;
    for (int i = 0; i < 2000; ++i) {
        // Every third z is NaN. A plain less-than on these is no strict weak ordering, which
        // std::sort requires, and breaking that is undefined behaviour. The falling ids also make
        // equal z values start in reverse order.
        const double z = i % 3 == 0 ? std::numeric_limits<double>::quiet_NaN() : double(i % 17);
        scene.objects<Point2d>().push_back({ Point2d(i, 0), Style(), atZ(z), 2000 - i });
    }
    const auto order = visitOrder(scene);
    // Only the number of visited objects is checked here, not their order.
    EXPECT_EQ(order.size(), 2000u);
}

TEST(SceneBoxes, TextsGroupsAndScenes)
{
    Style style;
    style.fontSize = 10;
    const Text two { "ab", { 1, 2 } };
    const Box2d box = two.boundingBox(style.fontSize, d2::sceneTextHeightFactor);
    EXPECT_DOUBLE_EQ(box.lower.x(), 1);
    EXPECT_DOUBLE_EQ(box.lower.y(), 2);
    // Width is 0.75 of the text height per character. Font size 10 gives a height of 1.1, so two
    // characters take 1.65 and the box ends at x = 2.65, y = 3.1.
    EXPECT_DOUBLE_EQ(box.upper.x(), 1 + 0.75 * 2 * (10 * 0.11));
    EXPECT_DOUBLE_EQ(box.upper.y(), 2 + 10 * 0.11);
    const auto outline = two.outline(10, 0.11);
    EXPECT_EQ(outline[0], Point2d(1, 2));
    EXPECT_EQ(two.outlinePath(10, 0.11).size(), 4u);
    // No characters give zero width, and the box still starts at the text's position.
    const Box2d empty = Text { "", { 1, 2 } }.boundingBox(10, 0.11);
    EXPECT_EQ(empty.lower, Point2d(1, 2));
    EXPECT_DOUBLE_EQ(empty.upper.x(), 1);

    Scene scene;
    EXPECT_EQ(scene.boundingBox(), Box2d());
    Group group;
    // The text at the origin sets the lower corner and the point the upper one.
    group.elements = { Text { "x", { 0, 0 } }, Point2d(5, 5) };
    scene.add(group, style, ObjectData());
    const Box2d groupBox = d2::boundingBox(scene.objects<Group>()[0]);
    EXPECT_DOUBLE_EQ(groupBox.upper.y(), 5);
    EXPECT_EQ(groupBox.lower, Point2d(0, 0));
    InnerOuterPolygon region;
    region.outerPolygon = square(0, 0, 10);
    region.innerPolygons = { square(2, 2, 20) }; // reaches further but does not count
    scene.add(region, style, ObjectData());
    // An empty path has no extent, so it must not pull the scene's box anywhere.
    scene.add(Path(), style, ObjectData());
    EXPECT_EQ(scene.boundingBox().upper, Point2d(10, 10));
}

TEST(SceneAppend, FreshIdsInObjectOrder)
{
    Scene target;
    target.idCounter = 5;
    Scene source;
    source.add(Point2d(1, 1), Style(), atZ(2));
    source.add(Segment({ 0, 0 }, { 1, 0 }), Style(), atZ(1));
    source.add(Text { "t" }, Style(), atZ(3));
    // Ids are given anew in the source's visit order, not in the order of adding: segment (z 1)
    // gets 5, point (z 2) gets 6, text (z 3) gets 7, and the counter ends at 8.
    target.append(source);
    EXPECT_EQ(target.idCounter, 8);
    EXPECT_EQ(target.objects<Segment>()[0].id, 5);
    EXPECT_EQ(target.objects<Point2d>()[0].id, 6);
    EXPECT_EQ(target.objects<Text>()[0].id, 7);
    Scene unchanged = target;
    target.append(Scene());
    EXPECT_EQ(target, unchanged);
}

TEST(SceneTransform, TranslateAndScale)
{
    Scene scene;
    scene.sceneData.material = "steel";
    scene.objects<Point2d>().push_back({ Point2d(1, 1), Style(), ObjectData(), 3 });
    // Set apart from the object's id 3, so that what becomes of the counter shows in each result.
    scene.idCounter = 9;
    const Scene moved = d2::translate(Vector2d(0, 5), scene);
    EXPECT_EQ(moved.objects<Point2d>()[0].geometry, Point2d(1, 6));
    EXPECT_EQ(moved.objects<Point2d>()[0].id, 3);
    // Translation keeps object ids but starts the counter again at 0, even though id 3 is in use.
    EXPECT_EQ(moved.idCounter, 0);
    EXPECT_EQ(moved.sceneData.material, "steel");

    // A factor of 1, like the NaN factor below, gives the scene back with its counter still at 9.
    const auto same = d2::scaled(1.0, scene);
    EXPECT_EQ(same->idCounter, 9);
    EXPECT_EQ(d2::scaled(std::nan(""), scene)->idCounter, 9);

    Scene texts;
    Style big;
    big.fontSize = 30;
    texts.add(Text { "a", { 1, 2 } }, big, ObjectData());
    // The last pair is `up`, left at zero. Scaling fills it with the direction (0, 1) turned left,
    // which is (-1, 0), while translation leaves it zero.
    texts.add(Text { "b", { 0, 0 }, { 0, 1 }, { 0, 0 } }, big, ObjectData());
    const auto doubled = d2::scaled(2.0, texts);
    ASSERT_TRUE(doubled.has_value());
    EXPECT_EQ(doubled->objects<Text>()[0].geometry.position, Point2d(2, 4));
    // Scaling moves the text's position but not its font size.
    EXPECT_EQ(doubled->objects<Text>()[0].style.fontSize, 30);
    EXPECT_EQ(doubled->objects<Text>()[1].geometry.up, Vector2d(-1, 0));
    EXPECT_EQ(d2::translate(Vector2d(1, 1), texts).objects<Text>()[1].geometry.up, Vector2d(0, 0));

    Scene degenerate = texts;
    // At half size this segment would be 7.5e-5 long. One such segment makes the whole result
    // empty instead of being dropped from it.
    degenerate.add(Segment({ 0, 0 }, { 1.5e-4, 0 }), Style(), ObjectData());
    EXPECT_FALSE(d2::scaled(0.5, degenerate).has_value());

    Group g;
    g.elements = { Point2d(1, 1), Segment({ 0, 0 }, { 1, 0 }) };
    const auto sg = d2::scaled(3.0, g);
    ASSERT_TRUE(sg.has_value());
    EXPECT_EQ(std::get<Point2d>(sg->elements[0]), Point2d(3, 3));
    EXPECT_EQ(std::get<Segment>(sg->elements[1]).to, Point2d(3, 0));

    Scene polygons;
    // Stored against the z order, so that a translation by nothing still shows the reordering.
    polygons.objects<Polygon>().push_back({ square(0, 0, 1), Style(), atZ(2), 0 });
    polygons.objects<Polygon>().push_back({ square(5, 0, 1), Style(), atZ(1), 1 });
    const Scene ordered = d2::translate(Vector2d(0, 0), polygons);
    // The result is stored in visit order, so an index into the source list may not name the same
    // object in the result; the id does.
    EXPECT_EQ(ordered.objects<Polygon>()[0].id, 1);
}

} // namespace
