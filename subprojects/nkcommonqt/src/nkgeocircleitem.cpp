/*
 * Draws a circular arc as a chain of straight chords. setSegment() turns a segment into centre,
 * radius, start angle and signed span; updateArc() derives the points and bounds from these, and
 * rebuildPath() makes the shape from the points. That order matters, as each step reads what the
 * one before it stored.
 */
#include <nkgeo/d2/segment.h>

#include <QPainter>
#include <QPolygonF>

#include <nkcommonqt/graphicitems/nkgeocircleitem.h>

#include <algorithm>
#include <cmath>

namespace nkcommonqt::graphicitems {

namespace {

constexpr double fullTurn = 6.283185307179586;

} // namespace

NKGeoCircleItem::NKGeoCircleItem(const QRectF& bounds, QGraphicsItem* parent)
    : NKGeoBaseItem(parent)
    , m_bounds(bounds)
{
}

NKGeoCircleItem::~NKGeoCircleItem() = default;

void NKGeoCircleItem::setSegment(const nkgeo::d2::Segment& segment)
{
    m_center = QPointF(segment.center.x(), segment.center.y());
    m_startAngle = std::atan2(segment.from.y() - segment.center.y(), segment.from.x() - segment.center.x());
    double sweep = std::atan2(segment.to.y() - segment.center.y(), segment.to.x() - segment.center.x()) - m_startAngle;
    // Both angles lie within half a turn of zero, so one added turn is enough. From 90 to 0
    // degrees the difference is -90, which becomes 270.
    if (sweep < 0) {
        sweep += fullTurn;
    }
    // The clockwise way is the rest of the turn, with a negative sign: 270 becomes -90.
    if (segment.type == nkgeo::d2::Segment::Type::arcCw) {
        sweep -= fullTurn;
    }
    // Equal start and end directions mean a whole circle; clockwise, the sweep is already a full
    // negative turn here.
    m_spanAngle = sweep != 0.0 ? sweep : fullTurn;
    m_radius = segment.radius;
    updateArc();
    rebuildPath();
}

void NKGeoCircleItem::updateArc()
{
    m_points.clear();
    // Points run from the lower to the higher angle, so those of a clockwise arc start at its end.
    const double lo = std::min(m_startAngle, m_startAngle + m_spanAngle);
    const double hi = std::max(m_startAngle, m_startAngle + m_spanAngle);
    const auto chord = [&](double a, double s) {
        m_points.emplace_back(m_center.x() + m_radius * std::cos(a), m_center.y() + m_radius * std::sin(a));
        m_points.emplace_back(m_center.x() + m_radius * std::cos(a + s), m_center.y() + m_radius * std::sin(a + s));
    };
    double last = lo;
    // A step that is not positive would never end the chord loop, and neither
    // would one too small to change an angle that large: the chords end where
    // the running angle stops growing.
    if (m_angleStep > 0.0 && std::isfinite(lo) && std::isfinite(hi)) {
        for (double a = lo; a <= hi - m_angleStep && a + m_angleStep > a; a += m_angleStep) {
            chord(a, m_angleStep);
            last = a + m_angleStep;
        }
    }
    // The remainder that is shorter than a step: from 0 to 1.0 with step 0.3 the loop ends at 0.9,
    // and this chord covers the last 0.1.
    if (hi > last) {
        chord(last, hi - last);
    }
    double minX = 2147483647.0, minY = 2147483647.0, maxX = -2147483648.0, maxY = -2147483648.0;
    for (const QPointF& p : m_points) {
        minX = std::min(minX, p.x());
        minY = std::min(minY, p.y());
        maxX = std::max(maxX, p.x());
        maxY = std::max(maxY, p.y());
    }
    m_bounds = QRectF(minX - m_margin, minY - m_margin, maxX - minX + 2 * m_margin, maxY - minY + 2 * m_margin);
    // Outside a scene the path is left to the caller; setSegment() rebuilds it in either case.
    if (scene() != nullptr) {
        rebuildPath();
    }
}

QRectF NKGeoCircleItem::boundingRect() const
{
    return m_bounds;
}

QPainterPath NKGeoCircleItem::shape() const
{
    return m_path;
}

void NKGeoCircleItem::drawItem(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const int state = currentState();
    painter->setPen(pen(state));
    painter->setBrush(brush(state));
    if (m_points.size() >= 2) {
        // A polyline is not filled, so only the pen shows.
        painter->drawPolyline(m_points.data(), static_cast<int>(m_points.size()));
    }
}

void NKGeoCircleItem::rebuildPath()
{
    QPainterPath path;
    if (!m_points.empty()) {
        path.moveTo(m_points.front());
        for (std::size_t i = 1; i < m_points.size(); ++i) {
            path.lineTo(m_points[i]);
        }
        // The path returns over the same points, A B C B A. Qt closes an open path when it fills
        // or hit-tests it, and without the way back the area between arc and chord would belong to
        // the shape.
        for (std::size_t i = m_points.size() - 1; i-- > 0;) {
            path.lineTo(m_points[i]);
        }
    }
    m_path = path;
}

} // namespace nkcommonqt::graphicitems
