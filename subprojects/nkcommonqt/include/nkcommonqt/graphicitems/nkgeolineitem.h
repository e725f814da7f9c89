#pragma once
// A straight line between two points.

#include <QPainterPath>
#include <QPointF>

#include <nkcommonqt/graphicitems/nkgeobaseitem.h>

namespace nkcommonqt::graphicitems {

class NKGeoLineItem : public NKGeoBaseItem {
public:
    NKGeoLineItem(double x1, double y1, double x2, double y2, QGraphicsItem* parent = nullptr);
    ~NKGeoLineItem() override;

    // The rectangle of the two end points; the pen width is not added.
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void drawItem(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void rebuildPath() override;

    QPointF p1() const { return m_p1; }
    QPointF p2() const { return m_p2; }

private:
    QPointF m_p1;
    QPointF m_p2;
    QPainterPath m_path;
};

} // namespace nkcommonqt::graphicitems
