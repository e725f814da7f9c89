/*
 * Turns a two-dimensional scene into a tree of Qt graphics items. The constructor chooses one
 * factor that fits the scene's box into the given width and height and stores the scene at that
 * scale. build() then visits the stored scene, derives one pen per object from its style and hangs
 * the items under a single root group. The make functions do the work for segments, paths and
 * regions. They return raw pointers to items without a parent, which the caller owns until a group
 * or scene takes them.
 */
#include <nkgeo/d2/scenetransform.h>

#include <QFont>
#include <QGraphicsItemGroup>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QTransform>

#include <nkcommonqt/graphicitems/nkgeocircleitem.h>
#include <nkcommonqt/graphicitems/nkgeoitemgroup.h>
#include <nkcommonqt/graphicitems/nkgeolineitem.h>
#include <nkcommonqt/graphicitems/sceneitembuilder.h>

#include <cmath>
#include <type_traits>
#include <variant>

namespace nkcommonqt::graphicitems {

namespace {

using nkgeo::d2::scene::Color;
using nkgeo::d2::scene::StrokeStyle;

// Several scene colours share one Qt colour: violet and darkorange come out red, for example. A
// colour without a case comes out black, and that includes Color::none, so penForStyle has to deal
// with none before it calls this.
Qt::GlobalColor tableColor(Color color)
{
    switch (color) {
    case Color::white:
        return Qt::white;
    case Color::green:
    case Color::lime:
    case Color::bendLine:
    case Color::bendLineUp:
    case Color::bendLineDown:
        return Qt::green;
    case Color::yellow:
    case Color::engraving:
        return Qt::yellow;
    case Color::cyan:
    case Color::turquoise:
        return Qt::cyan;
    case Color::blue:
        return Qt::blue;
    case Color::magenta:
        return Qt::magenta;
    case Color::red:
    case Color::violet:
    case Color::darkorange:
        return Qt::red;
    case Color::lightgrey:
        return Qt::lightGray;
    default:
        return Qt::black;
    }
}

// A style outside the two cases gives no line at all rather than a solid one.
Qt::PenStyle lineStyle(StrokeStyle style)
{
    switch (style) {
    case StrokeStyle::continuous:
        return Qt::SolidLine;
    case StrokeStyle::dashed:
        return Qt::DashLine;
    }
    return Qt::NoPen;
}

QPen statePen(Qt::GlobalColor color, double width, Qt::PenStyle style)
{
    QPen pen(QBrush(color, Qt::SolidPattern), width, style, Qt::SquareCap, Qt::BevelJoin);
    // A cosmetic pen keeps its width in pixels at any zoom of the view, so a width of 2.0 does not
    // grow with the drawing.
    pen.setCosmetic(true);
    return pen;
}

QGraphicsSimpleTextItem* textItem(const nkgeo::d2::Text& text, const nkgeo::d2::scene::Style& style, const QPen& pen)
{
    auto* item = new QGraphicsSimpleTextItem();
    item->setPen(pen);
    QFont font(QString::fromStdString(style.fontFamily));
    // A size below one pixel keeps the font's own size.
    if (std::isfinite(style.fontSize) && style.fontSize >= 1.0 && style.fontSize < 2147483647.0) {
        // The cast drops the fraction, 12.9 becomes 12. The range test before it keeps out NaN and
        // sizes that do not fit an int, for which the conversion is undefined.
        font.setPixelSize(static_cast<int>(style.fontSize));
    }
    item->setFont(font);
    item->setPos(text.position.x(), text.position.y());
    item->setText(QString::fromStdString(text.text));
    // This matrix takes the x axis to direction and the y axis to up; the item gets its inverse.
    // With direction (0, 1) and up (-1, 0) the inverse takes (1, 0) to (0, -1), so the text runs
    // upwards on a screen whose y grows downwards.
    const QTransform placement(text.direction.x(), text.direction.y(), text.up.x(), text.up.y(), 0, 0);
    bool invertible = false;
    const QTransform inverse = placement.inverted(&invertible);
    // Parallel or zero vectors have no inverse; the text is then drawn unrotated.
    item->setTransform(invertible ? inverse : QTransform());
    // The text keeps its pixel size and its own direction at any zoom; just its anchor point
    // follows the view.
    item->setFlag(QGraphicsItem::ItemIgnoresTransformations);
    return item;
}

// The items of one geometry; none for a point.
template <class T> QGraphicsItem* itemsOf(const T& geometry, const nkgeo::d2::scene::Style& style, const QPen& pen)
{
    if constexpr (std::is_same_v<T, nkgeo::Point2d>) {
        return nullptr;
    } else if constexpr (std::is_same_v<T, nkgeo::d2::Segment>) {
        return SceneItemBuilder::makeSegmentItem(geometry, pen, false, false);
    } else if constexpr (std::is_same_v<T, nkgeo::d2::Path>) {
        return SceneItemBuilder::makeSegmentGroup(geometry, pen, false, false);
    } else if constexpr (std::is_same_v<T, nkgeo::d2::Polygon>) {
        return SceneItemBuilder::makeSegmentGroup(geometry.segments, pen, false, false);
    } else if constexpr (std::is_same_v<T, nkgeo::d2::InnerOuterPolygon>) {
        // Holes are always drawn in red.
        nkgeo::d2::scene::Style holes = style;
        holes.strokeColor = Color::red;
        // Only the colour differs from the object's style, so holes keep its width and dashes. An
        // object with stroke colour none still shows its holes.
        return SceneItemBuilder::makeInnerOuterPolygonGroup(geometry, pen, SceneItemBuilder::penForStyle(holes));
    } else if constexpr (std::is_same_v<T, nkgeo::d2::Text>) {
        return textItem(geometry, style, pen);
    } else {
        // build() opens the outermost group itself, and a Group that arrives here yields no item.
        // A geometry type without a branch above stops the compilation.
        static_assert(std::is_same_v<T, nkgeo::d2::Group>);
        return nullptr;
    }
}

} // namespace

SceneItemBuilder::SceneItemBuilder(double width, double height, const nkgeo::d2::Scene& scene)
{
    // The negated comparisons catch NaN as well as negative sizes. One bad value replaces both.
    if (!(width >= 0.0) || !(height >= 0.0)) {
        width = 1600.0;
        height = 1200.0;
    }
    const nkgeo::Box2d box = scene.boundingBox();
    const double w = box.upper.x() - box.lower.x();
    const double h = box.upper.y() - box.lower.y();
    // A box turned inside out, or thinner than 1e-6 either way like that of one horizontal line,
    // is not fitted and keeps its scale.
    if (box.lower.x() > box.upper.x() || box.lower.y() > box.upper.y() || w < 1e-6 || h < 1e-6) {
        m_factor = 1.0;
    } else {
        // The tighter side decides. For 1600 x 1200, a box of 100 x 50 gets 1600 / 100 = 16 and
        // fills 1600 x 800; a box of 50 x 100 gets 1200 / 100 = 12 and fills 600 x 1200.
        m_factor = width / height > w / h ? height / h : width / w;
    }
    std::optional<nkgeo::d2::Scene> scaled = m_factor == 1.0 ? std::nullopt : nkgeo::d2::scaled(m_factor, scene);
    // If scaling gives no result, the scene is kept unscaled, although m_factor still holds the
    // computed value.
    m_scene = scaled ? std::move(*scaled) : scene;
}

SceneItemBuilder::~SceneItemBuilder() = default;

bool SceneItemBuilder::build()
{
    // Items added to the root become its children, so an exception during the visit frees them
    // along with it.
    auto root = std::make_unique<QGraphicsItemGroup>();
    m_scene.visitObjects([&](const auto& object) {
        const QPen pen = penForStyle(object.style);
        const double z = object.objectData.zValue;
        const auto add = [&](QGraphicsItem* item) {
            if (item != nullptr) {
                // The z value orders the items below the root. Members of one Group share it and
                // stack in the order they were added.
                item->setZValue(z);
                root->addToGroup(item);
            }
        };
        using T = std::decay_t<decltype(object.geometry)>;
        if constexpr (std::is_same_v<T, nkgeo::d2::Group>) {
            for (const auto& element : object.geometry.elements) {
                // A member without a value throws std::bad_variant_access, as visiting it does.
                std::visit([&](const auto& member) { add(itemsOf(member, object.style, pen)); }, element);
            }
        } else {
            add(itemsOf(object.geometry, object.style, pen));
        }
    });
    // Only a finished tree replaces the earlier one; an exception above leaves m_root as it was.
    m_root = std::move(root);
    return true;
}

// The stroke width is in pixels, since the pen is cosmetic: m_factor does not change it.
QPen SceneItemBuilder::penForStyle(const nkgeo::d2::scene::Style& style)
{
    if (style.strokeColor == Color::none) {
        return QPen(Qt::NoPen);
    }
    QPen pen(QBrush(tableColor(style.strokeColor), Qt::SolidPattern), style.strokeWidth, lineStyle(style.strokeStyle),
        Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    return pen;
}

// Slot 0 takes the caller's pen, while slots 1 to 3 get fixed pens that ignore it. Any segment
// that is not a line is built as a circle item.
NKGeoBaseItem* SceneItemBuilder::makeSegmentItem(
    const nkgeo::d2::Segment& segment, const QPen& pen, bool selectedStyleEnabled, bool hoverEnabled)
{
    NKGeoBaseItem* item = nullptr;
    if (segment.type == nkgeo::d2::Segment::Type::line) {
        item = new NKGeoLineItem(segment.from.x(), segment.from.y(), segment.to.x(), segment.to.y());
    } else {
        const double r = segment.radius;
        // The rectangle encloses the full circle: centre (10, 5) and radius 3 give a square of
        // side 6 at (7, 2). The segment is handed over separately because the rectangle says
        // nothing of where an arc starts and ends.
        auto* circle = new NKGeoCircleItem(QRectF(segment.center.x() - r, segment.center.y() - r, 2 * r, 2 * r));
        circle->setSegment(segment);
        item = circle;
    }
    item->setPen(0, pen);
    item->setPen(1, statePen(Qt::red, 2.0, Qt::DashDotLine));
    item->setPen(2, statePen(Qt::magenta, 1.0, Qt::SolidLine));
    item->setPen(3, statePen(Qt::magenta, 1.5, Qt::DashDotLine));
    item->selectedStyleEnabled = selectedStyleEnabled;
    item->setAcceptHoverEvents(hoverEnabled);
    return item;
}

// No segments give an empty group, not a null pointer.
NKGeoItemGroup* SceneItemBuilder::makeSegmentGroup(
    const std::vector<nkgeo::d2::Segment>& segments, const QPen& pen, bool selectedStyleEnabled, bool hoverEnabled)
{
    auto* group = new NKGeoItemGroup();
    for (const nkgeo::d2::Segment& segment : segments) {
        group->addToGroup(makeSegmentItem(segment, pen, selectedStyleEnabled, hoverEnabled));
    }
    return group;
}

QGraphicsItemGroup* SceneItemBuilder::makeInnerOuterPolygonGroup(
    const nkgeo::d2::InnerOuterPolygon& region, const QPen& outerPen, const QPen& innerPen)
{
    auto* group = new QGraphicsItemGroup();
    group->addToGroup(makeSegmentGroup(region.outerPolygon.segments, outerPen, false, false));
    for (const nkgeo::d2::Polygon& hole : region.innerPolygons) {
        group->addToGroup(makeSegmentGroup(hole.segments, innerPen, false, false));
    }
    return group;
}

QGraphicsItemGroup* SceneItemBuilder::makeInnerOuterPolygonGroup(
    const std::vector<nkgeo::d2::InnerOuterPolygon>& regions, const QPen& outerPen, const QPen& innerPen)
{
    auto* group = new QGraphicsItemGroup();
    for (const auto& region : regions) {
        group->addToGroup(makeInnerOuterPolygonGroup(region, outerPen, innerPen));
    }
    return group;
}

// Builds the rectangle lying flat around the segment's middle and then turns it about that point.
// From (0, 0) to (0, 10) with thickness 2 it starts as 10 x 2 at (-5, 4); turned by 90 degrees it
// covers x from -1 to 1 and y from 0 to 10. The long side is the stored length, not the distance
// between the ends.
QGraphicsRectItem* SceneItemBuilder::makeSegmentRectItem(
    const nkgeo::d2::Segment& segment, double thickness, const QPen& pen, const QBrush& brush)
{
    const QPointF mid((segment.from.x() + segment.to.x()) / 2, (segment.from.y() + segment.to.y()) / 2);
    auto* item = new QGraphicsRectItem(
        QRectF(mid.x() - segment.length / 2, mid.y() - thickness / 2, segment.length, thickness));
    item->setTransformOriginPoint(mid);
    // setRotation takes degrees, hence the factor 180 / pi.
    item->setRotation(
        std::atan2(segment.to.y() - segment.from.y(), segment.to.x() - segment.from.x()) * 57.29577951308232);
    item->setPen(pen);
    item->setBrush(brush);
    return item;
}

} // namespace nkcommonqt::graphicitems
