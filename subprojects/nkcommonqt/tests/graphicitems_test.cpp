/*
 * Checks the geometry items directly: which pen a state gives, how flags and selection make up
 * that state, what reaches drawItem(), how arcs turn into points and what a group passes on. A
 * state is an index from 0 to 3 into an item's pens and brushes, and currentState() picks it.
 * Selection counts only where selectedStyleEnabled is set, a rule that several tests rely on.
 * Flags are set and results read back without any window or event.
 */
#include <nkgeo/d2/segment.h>

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionGraphicsItem>

#include <gtest/gtest.h>
#include <nkcommonqt/graphicitems/nkgeocircleitem.h>
#include <nkcommonqt/graphicitems/nkgeoitemgroup.h>
#include <nkcommonqt/graphicitems/nkgeolineitem.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace {

using namespace nkcommonqt::graphicitems;

// Notes what paint() hands to drawItem(), then draws as the base class does. Entry n of both
// vectors belongs to the same paint.
class RecordingLine : public NKGeoLineItem {
public:
    RecordingLine()
        : NKGeoLineItem(0, 0, 10, 0)
    {
    }
    void drawItem(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override
    {
        states.push_back(option->state);
        drawnWith.push_back(pen(currentState()).color());
        NKGeoLineItem::drawItem(painter, option, widget);
    }
    std::vector<QStyle::State> states;
    std::vector<QColor> drawnWith;
};

TEST(GraphicItems, StatePensAndTheirFallback)
{
    NKGeoLineItem item(0, 0, 1, 1);
    EXPECT_EQ(item.pen(0), QPen());
    for (int state = 0; state < 4; ++state) {
        item.setPen(state, QPen(QColor(state * 40, 0, 0)));
    }
    // State 1 is the normal pen until the selected style is enabled; state 3 is always its own.
    EXPECT_EQ(item.pen(1).color(), QColor(0, 0, 0));
    EXPECT_EQ(item.pen(3).color(), QColor(120, 0, 0));
    item.selectedStyleEnabled = true;
    // This pen was stored while the style was off: setPen() keeps it, and just the reading falls
    // back to slot 0.
    EXPECT_EQ(item.pen(1).color(), QColor(40, 0, 0));
    item.setBrush(2, QBrush(Qt::blue));
    EXPECT_EQ(item.brush(2).color(), QColor(Qt::blue));
    EXPECT_EQ(item.brush(0).style(), Qt::NoBrush);
    EXPECT_THROW(item.pen(4), std::out_of_range);
    EXPECT_THROW(item.brush(-1), std::out_of_range);
    EXPECT_THROW(item.setPen(4, QPen()), std::out_of_range);
    EXPECT_EQ(item.type(), QGraphicsItem::UserType);
}

TEST(GraphicItems, CurrentStateFromFlagsAndSelection)
{
    struct Case {
        bool highlighted, hover, selected, selectedStyle;
        int state;
    };
    // Highlighting with hover gives 2, selection with its style enabled gives 1, and both together
    // add up to 3. In the last row the selection has no style and adds nothing, so 2 remains.
    const std::vector<Case> cases {
        { false, false, false, false, 0 },
        { true, false, false, false, 0 }, // highlighting without hover has no effect
        { true, true, false, false, 2 },
        { false, false, true, false, 0 },
        { false, false, true, true, 1 },
        { true, true, true, true, 3 },
        { true, true, true, false, 2 },
    };
    QGraphicsScene scene;
    for (const Case& c : cases) {
        auto* item = new NKGeoLineItem(0, 0, 1, 0);
        scene.addItem(item);
        // Qt ignores setSelected(true) on an item without this flag, so it has to come before the
        // selection; otherwise the rows expecting 1 and 3 would give 0 and 2.
        item->setFlag(QGraphicsItem::ItemIsSelectable);
        item->highlighted = c.highlighted;
        item->setAcceptHoverEvents(c.hover);
        EXPECT_EQ(item->acceptHoverEvents(), c.hover);
        item->selectedStyleEnabled = c.selectedStyle;
        item->setSelected(c.selected);
        EXPECT_EQ(item->currentState(), c.state) << c.highlighted << c.hover << c.selected << c.selectedStyle;
    }
}

TEST(GraphicItems, PaintingNeverShowsTheSelectionFrame)
{
    QImage image(20, 20, QImage::Format_ARGB32);
    QPainter painter(&image);
    RecordingLine line;
    line.setFlag(QGraphicsItem::ItemIsSelectable);
    line.setPen(0, QPen(Qt::black));
    line.setPen(1, QPen(Qt::red));
    line.setSelected(true);
    QStyleOptionGraphicsItem option;
    option.state = QStyle::State_Selected | QStyle::State_Enabled;
    line.paint(&painter, &option, nullptr);
    // The item stays selected over both paints: the first uses state 0 and its black pen, the
    // second state 1 and the red one.
    line.selectedStyleEnabled = true;
    line.paint(&painter, &option, nullptr);
    ASSERT_EQ(line.states.size(), 2u);
    for (const auto state : line.states) {
        EXPECT_FALSE(state & QStyle::State_Selected);
        EXPECT_TRUE(state & QStyle::State_Enabled);
    }
    EXPECT_EQ(line.drawnWith[0], QColor(Qt::black));
    EXPECT_EQ(line.drawnWith[1], QColor(Qt::red));
    EXPECT_EQ(line.boundingRect(), QRectF(0, 0, 10, 0));
}

TEST(GraphicItems, ArcsAreChordPolylines)
{
    const nkgeo::d2::Segment quarter(
        nkgeo::Point2d(10, 0), nkgeo::Point2d(0, 10), nkgeo::Point2d(0, 0), nkgeo::d2::Segment::Type::arcCcw);
    NKGeoCircleItem arc(QRectF(-10, -10, 20, 20));
    arc.setSegment(quarter);
    EXPECT_NEAR(arc.spanAngle(), std::numbers::pi / 2, 1e-12);
    // 62 chords of 0.025 and the closing one: two points each.
    ASSERT_EQ(arc.points().size(), 126u);
    // pi / 2 divided by 0.025 is 62.8, so 62 whole steps end at 1.55, and the last pair, points
    // 124 and 125, covers the rest up to pi / 2.
    EXPECT_NEAR(arc.points()[124].x(), 10 * std::cos(62 * 0.025), 1e-9);
    EXPECT_NEAR(arc.points()[125].y(), 10.0, 1e-9);
    EXPECT_NEAR(arc.boundingRect().width(), 10.0, 1e-9);
    // Out and back: the outline ends where it starts and encloses nothing.
    const QPainterPath outline = arc.shape();
    EXPECT_EQ(QPointF(outline.elementAt(outline.elementCount() - 1)), arc.points().front());
    // This point lies just inside the arc, between it and the straight line joining its ends; an
    // outline closed by that line would contain it.
    EXPECT_FALSE(outline.contains(QPointF(9.9 * std::cos(0.3), 9.9 * std::sin(0.3))));

    const nkgeo::d2::Segment clockwise(
        nkgeo::Point2d(0, 10), nkgeo::Point2d(10, 0), nkgeo::Point2d(0, 0), nkgeo::d2::Segment::Type::arcCw);
    arc.setSegment(clockwise);
    EXPECT_NEAR(arc.spanAngle(), -std::numbers::pi / 2, 1e-12);
    // Chords still run upward from the smaller angle.
    EXPECT_NEAR(arc.points().front().x(), 10.0, 1e-9);

    // Equal end points mean a whole turn, not an empty arc, and the sign still follows the
    // direction.
    const nkgeo::d2::Segment full(
        nkgeo::Point2d(5, 0), nkgeo::Point2d(5, 0), nkgeo::Point2d(0, 0), nkgeo::d2::Segment::Type::arcCw);
    arc.setSegment(full);
    EXPECT_NEAR(arc.spanAngle(), -2 * std::numbers::pi, 1e-12);

    NKGeoCircleItem blank(QRectF(1, 2, 3, 4));
    EXPECT_EQ(blank.boundingRect(), QRectF(1, 2, 3, 4));
    EXPECT_TRUE(blank.points().empty());
    EXPECT_TRUE(blank.shape().isEmpty());
    // A step that is not positive does not hang: only the closing chord.
    blank.setAngleStep(0.0);
    blank.setSpanAngle(1.0);
    blank.setRadius(1.0);
    blank.updateArc();
    EXPECT_EQ(blank.points().size(), 2u);
}

// Where the angles are so large that adding the step no longer changes the
// running angle, the chords end there and the closing chord reaches the end.
TEST(GraphicItems, ArcsEndWhereTheStepNoLongerAdvancesTheAngle)
{
    struct Case {
        const char* name;
        double start;
        double span;
        double step;
    };
    // Near 1e17 doubles lie 16 apart, so adding 0.025 gives the same number back. The second start
    // is 2^53 - 3: there the spacing is 1 and 0.6 rounds up to a whole step, three times, until at
    // 2^53 the spacing becomes 2 and 0.6 is rounded away.
    const Case cases[] = {
        { "no chord advances", 1e17, 100.0, 0.025 },
        { "chords advance until the spacing doubles", 9007199254740992.0 - 3.0, 10.0, 0.6 },
        { "a backward span", 1e17, -100.0, 0.025 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NKGeoCircleItem arc(QRectF(-1, -1, 2, 2));
        arc.setRadius(1.0);
        arc.setStartAngle(c.start);
        arc.setSpanAngle(c.span);
        arc.setAngleStep(c.step);
        arc.updateArc();
        // Chords run upward, so the last point belongs to the larger angle, which for a backward
        // span is the start.
        const double hi = std::max(c.start, c.start + c.span);
        ASSERT_FALSE(arc.points().empty());
        // Two points for each whole step and two for the closing chord: for 10 / 0.6 that is 2 *
        // 16 + 2 = 34 at most.
        EXPECT_LE(arc.points().size(), 2 * static_cast<std::size_t>(std::abs(c.span) / c.step) + 2);
        EXPECT_NEAR(arc.points().back().x(), std::cos(hi), 1e-9);
        EXPECT_NEAR(arc.points().back().y(), std::sin(hi), 1e-9);
    }
}

TEST(GraphicItems, GroupsForwardToTheirGeometryChildren)
{
    NKGeoItemGroup empty;
    EXPECT_TRUE(empty.boundingRect().isNull());
    EXPECT_TRUE(empty.flags() & QGraphicsItem::ItemContainsChildrenInShape);

    NKGeoItemGroup group;
    auto* a = new NKGeoLineItem(0, 0, 10, 0);
    auto* b = new NKGeoLineItem(0, 0, 0, 5);
    // Not a geometry item: the forwarded calls pass it over, but it still counts for the bounding
    // rectangle.
    auto* other = new QGraphicsRectItem(0, 0, 1, 1);
    group.addToGroup(a);
    group.addToGroup(b);
    group.addToGroup(other);
    group.setHighlighted(true);
    group.setAcceptHoverEvents(true);
    group.setPen(2, QPen(Qt::magenta));
    for (auto* item : { a, b }) {
        EXPECT_TRUE(item->highlighted);
        EXPECT_TRUE(item->hoverEnabled);
        EXPECT_EQ(item->currentState(), 2);
        EXPECT_EQ(item->pen(2).color(), QColor(Qt::magenta));
    }
    // The children's own rectangles: the rectangle item's includes half its pen.
    EXPECT_EQ(group.boundingRect(), QRectF(-0.5, -0.5, 10.5, 5.5));
}

} // namespace
