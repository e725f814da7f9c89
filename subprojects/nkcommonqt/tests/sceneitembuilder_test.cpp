/*
 * Checks how SceneItemBuilder turns a geometry scene into graphics items. The constructor fits the
 * scene into a target size and offers the result as scene() and factor(); build() then creates the
 * items under root(), which is null until then. The tests read that tree by child index, so they
 * depend on the order of the items and on how groups nest. Pens and segment rectangles come from
 * static functions and need no builder.
 */
#include <QFont>
#include <QGraphicsItemGroup>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>

#include <gtest/gtest.h>
#include <nkcommonqt/graphicitems/nkgeobaseitem.h>
#include <nkcommonqt/graphicitems/nkgeoitemgroup.h>
#include <nkcommonqt/graphicitems/sceneitembuilder.h>

#include <cmath>
#include <vector>

namespace {

using namespace nkcommonqt::graphicitems;
using nkgeo::Point2d;
using nkgeo::d2::Scene;
using nkgeo::d2::Segment;
using nkgeo::d2::scene::Color;
using nkgeo::d2::scene::ObjectData;
using nkgeo::d2::scene::Style;

// Four segments running end to end, the last returning to the first point.
nkgeo::d2::Polygon rectangle(double x0, double y0, double x1, double y1)
{
    nkgeo::d2::Polygon p;
    p.segments = { Segment(Point2d(x0, y0), Point2d(x1, y0)), Segment(Point2d(x1, y0), Point2d(x1, y1)),
        Segment(Point2d(x1, y1), Point2d(x0, y1)), Segment(Point2d(x0, y1), Point2d(x0, y0)) };
    return p;
}

ObjectData at(double z)
{
    ObjectData d;
    d.zValue = z;
    return d;
}

TEST(SceneItemBuilder, FitsTheSceneIntoTheTarget)
{
    Scene box;
    box.add(Segment(Point2d(0, 0), Point2d(800, 400)), Style {}, ObjectData {});
    Scene flat;
    flat.add(Segment(Point2d(0, 5), Point2d(100, 5)), Style {}, ObjectData {});
    struct Case {
        const char* name;
        double width, height;
        const Scene* scene;
        double factor;
    };
    const Scene empty;
    // The smaller ratio wins: 1600 / 800 = 2 against 1200 / 400 = 3 gives 2. With a width of -1 or
    // NAN the height of 100 is replaced as well; kept, it would give 100 / 400 = 0.25. The flat
    // box stays at 1, though its width alone would allow 16.
    const std::vector<Case> cases {
        { "wide box into 1600 x 1200", 1600, 1200, &box, 2.0 },
        { "wide box into 400 x 400", 400, 400, &box, 0.5 },
        { "negative width is 1600 x 1200", -1, 100, &box, 2.0 },
        { "not a number is 1600 x 1200", NAN, 100, &box, 2.0 },
        { "box without height", 1600, 1200, &flat, 1.0 },
        { "empty scene", 1600, 1200, &empty, 1.0 },
    };
    for (const Case& c : cases) {
        const SceneItemBuilder builder(c.width, c.height, *c.scene);
        EXPECT_EQ(builder.factor(), c.factor) << c.name;
        if (!c.scene->empty()) {
            // Scaled about the origin.
            EXPECT_NEAR(builder.scene().boundingBox().upper.x(), c.scene->boundingBox().upper.x() * c.factor, 1e-9)
                << c.name;
        }
    }
    SceneItemBuilder nothing(100, 100, empty);
    EXPECT_EQ(nothing.root(), nullptr);
    EXPECT_TRUE(nothing.build());
    ASSERT_NE(nothing.root(), nullptr);
    EXPECT_TRUE(nothing.root()->childItems().isEmpty());
}

TEST(SceneItemBuilder, ItemsFollowZValueThenId)
{
    Scene scene;
    Style dashed;
    // Tells id 1 from id 4, which has the same z value, so the test can see which comes first.
    dashed.strokeStyle = nkgeo::d2::scene::StrokeStyle::dashed;
    scene.add(rectangle(0, 0, 10, 10), Style {}, at(2.0)); // id 0
    scene.add(Segment(Point2d(0, 0), Point2d(1, 0)), dashed, at(1.0)); // id 1
    scene.add(Point2d(3, 3), Style {}, at(0.0)); // id 2: no item
    scene.add(nkgeo::d2::Text { "label", Point2d(1, 2) }, Style {}, at(0.5)); // id 3
    scene.add(Segment(Point2d(0, 0), Point2d(0, 1)), Style {}, at(1.0)); // id 4
    SceneItemBuilder builder(10, 10, scene);
    ASSERT_TRUE(builder.build());
    const auto items = builder.root()->childItems();
    // Ids count the additions, so the order is id 3 (0.5), id 1 and id 4 (both 1.0), then id 0
    // (2.0); the point leaves no gap.
    ASSERT_EQ(items.size(), 4);
    EXPECT_NE(dynamic_cast<QGraphicsSimpleTextItem*>(items[0]), nullptr);
    EXPECT_EQ(items[0]->zValue(), 0.5);
    const auto* first = dynamic_cast<NKGeoBaseItem*>(items[1]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->pen(0).style(), Qt::DashLine);
    EXPECT_EQ(items[2]->zValue(), 1.0);
    EXPECT_NE(dynamic_cast<NKGeoItemGroup*>(items[3]), nullptr);
    EXPECT_EQ(items[3]->childItems().size(), 4);
    // A second build replaces the root.
    ASSERT_TRUE(builder.build());
    EXPECT_EQ(builder.root()->childItems().size(), 4);
}

TEST(SceneItemBuilder, PensFromTheColourTable)
{
    struct Case {
        Color color;
        Qt::GlobalColor expected;
    };
    // The table does not always take a similar Qt colour: violet gives red and saddlebrown gives
    // black.
    const std::vector<Case> cases { { Color::violet, Qt::red }, { Color::saddlebrown, Qt::black },
        { Color::engraving, Qt::yellow }, { Color::lime, Qt::green }, { Color::turquoise, Qt::cyan },
        { Color::lightgrey, Qt::lightGray }, { Color::bendLineDown, Qt::green }, { Color::openContour, Qt::black } };
    for (const Case& c : cases) {
        Style style;
        style.strokeColor = c.color;
        style.strokeWidth = 2.5;
        const QPen pen = SceneItemBuilder::penForStyle(style);
        EXPECT_EQ(pen.color(), QColor(c.expected)) << static_cast<int>(c.color);
        EXPECT_TRUE(pen.isCosmetic());
        EXPECT_EQ(pen.widthF(), 2.5);
        EXPECT_EQ(pen.capStyle(), Qt::SquareCap);
        EXPECT_EQ(pen.joinStyle(), Qt::BevelJoin);
    }
    Style none;
    none.strokeColor = Color::none;
    EXPECT_EQ(SceneItemBuilder::penForStyle(none).style(), Qt::NoPen);

    // The outline of a region without pen, its holes still red.
    nkgeo::d2::InnerOuterPolygon region { rectangle(0, 0, 10, 10), { rectangle(2, 2, 4, 4) } };
    Scene scene;
    scene.add(region, none, ObjectData {});
    SceneItemBuilder builder(10, 10, scene);
    builder.build();
    // Below the root comes the region's item, then one group for the outline and one for the hole,
    // each holding the items of its segments.
    const auto groups = builder.root()->childItems().at(0)->childItems();
    ASSERT_EQ(groups.size(), 2);
    const auto* outer = dynamic_cast<NKGeoBaseItem*>(groups[0]->childItems().at(0));
    const auto* hole = dynamic_cast<NKGeoBaseItem*>(groups[1]->childItems().at(0));
    ASSERT_TRUE(outer && hole);
    EXPECT_EQ(outer->pen(0).style(), Qt::NoPen);
    EXPECT_EQ(hole->pen(0).color(), QColor(Qt::red));
    // Slot 3 is the pen of an item that is both highlighted and selected.
    EXPECT_EQ(hole->pen(3).color(), QColor(Qt::magenta));
    EXPECT_EQ(hole->pen(3).widthF(), 1.5);
}

TEST(SceneItemBuilder, TextsKeepTheirSizeAndFrame)
{
    struct Case {
        double size;
        int pixels; // -1: the font's own size
    };
    // The size is cut to whole pixels, not rounded: 12.7 gives 12, while 0.9 would give 0, which
    // is no usable pixel size, so the font keeps its own and pixelSize() stays -1.
    for (const Case& c : std::vector<Case> { { 0.9, -1 }, { 12.7, 12 } }) {
        Style style;
        style.fontSize = c.size;
        Scene scene;
        nkgeo::d2::Text text { "T", Point2d(5, 6) };
        text.direction = nkgeo::Vector2d(0, 1);
        text.up = nkgeo::Vector2d(-1, 0);
        scene.add(text, style, ObjectData {});
        SceneItemBuilder builder(-1, -1, scene);
        builder.build();
        const auto* item = dynamic_cast<QGraphicsSimpleTextItem*>(builder.root()->childItems().at(0));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->font().pixelSize(), c.pixels) << c.size;
        // Taken from the builder's scene, since fitting may have moved the text away from (5, 6).
        const Point2d p = builder.scene().objects<nkgeo::d2::Text>().at(0).geometry.position;
        EXPECT_EQ(item->pos(), QPointF(p.x(), p.y()));
        EXPECT_TRUE(item->flags() & QGraphicsItem::ItemIgnoresTransformations);
        // The rows before the inversion are direction (0, 1) and up (-1, 0), a quarter turn; the
        // item carries the turn back.
        EXPECT_EQ(item->transform(), QTransform(0, 1, -1, 0, 0, 0).inverted());
    }
}

TEST(SceneItemBuilder, SegmentRectangleAlongItsSegment)
{
    const Segment s(Point2d(0, 0), Point2d(0, 10));
    // No scene or parent takes this item, so the test has to delete it.
    std::unique_ptr<QGraphicsRectItem> item(
        SceneItemBuilder::makeSegmentRectItem(s, 2.0, QPen(Qt::blue), QBrush(Qt::yellow)));
    // The rectangle is laid out flat around the midpoint (0, 5), 10 long and 2 high. Turning it by
    // 90 degrees about that point makes it cover x from -1 to 1 and y from 0 to 10, along the
    // segment.
    EXPECT_EQ(item->rect(), QRectF(-5, 4, 10, 2));
    EXPECT_DOUBLE_EQ(item->rotation(), 90.0);
    EXPECT_EQ(item->transformOriginPoint(), QPointF(0, 5));
    EXPECT_EQ(item->brush().color(), QColor(Qt::yellow));
}

} // namespace
