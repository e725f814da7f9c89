/*
 * Draws a straight line between two fixed points, with the pen of the current state, and keeps a
 * path of the same line that serves as both shape and bounds.
 */
#include <QLineF>
#include <QPainter>

#include <nkcommonqt/graphicitems/nkgeolineitem.h>

namespace nkcommonqt::graphicitems {

NKGeoLineItem::NKGeoLineItem(double x1, double y1, double x2, double y2, QGraphicsItem* parent)
    : NKGeoBaseItem(parent)
    , m_p1(x1, y1)
    , m_p2(x2, y2)
{
    // Bounds and shape come from the path, so it must exist before the item is used. The qualified
    // name shows that no override of a derived class can run during construction.
    NKGeoLineItem::rebuildPath();
}

NKGeoLineItem::~NKGeoLineItem() = default;

QRectF NKGeoLineItem::boundingRect() const
{
    return m_path.controlPointRect();
}

QPainterPath NKGeoLineItem::shape() const
{
    return m_path;
}

void NKGeoLineItem::drawItem(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const int state = currentState();
    painter->setPen(pen(state));
    painter->setBrush(brush(state));
    const QLineF line(m_p1, m_p2);
    painter->drawLines(&line, 1);
}

void NKGeoLineItem::rebuildPath()
{
    QPainterPath path;
    path.moveTo(m_p1);
    path.lineTo(m_p2);
    m_path = path;
}

} // namespace nkcommonqt::graphicitems
