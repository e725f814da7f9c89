#pragma once
// A circular arc or full circle, drawn as a polyline of short chords.

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <nkcommonqt/graphicitems/nkgeobaseitem.h>

#include <cstdint>
#include <vector>

namespace nkgeo::d2 {
class Segment;
}

namespace nkcommonqt::graphicitems {

class NKGeoCircleItem : public NKGeoBaseItem {
public:
    explicit NKGeoCircleItem(const QRectF& bounds, QGraphicsItem* parent = nullptr);
    ~NKGeoCircleItem() override;

    double angleStep() const { return m_angleStep; }
    // Radians; must be positive.
    void setAngleStep(double step) { m_angleStep = step; }
    double startAngle() const { return m_startAngle; }
    void setStartAngle(double angle) { m_startAngle = angle; }
    // Signed: positive counter-clockwise.
    double spanAngle() const { return m_spanAngle; }
    void setSpanAngle(double angle) { m_spanAngle = angle; }
    std::int8_t margin() const { return m_margin; }
    void setMargin(std::int8_t margin) { m_margin = margin; }
    void setCenter(const QPointF& center) { m_center = center; }
    void setRadius(double radius) { m_radius = radius; }
    const std::vector<QPointF>& points() const { return m_points; }

    // An arc segment: centre, angles and radius, then the chords and the path.
    void setSegment(const nkgeo::d2::Segment& segment);
    // The chords and the bounds from the arc; the path too when the item is in a scene.
    void updateArc();

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void drawItem(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // Out along the points and back, so that the outline encloses no area.
    void rebuildPath() override;

private:
    std::vector<QPointF> m_points;
    double m_angleStep = 0.025;
    double m_startAngle = 0.0;
    double m_spanAngle = 0.0;
    double m_radius = 0.0;
    std::int8_t m_margin = 0;
    QPointF m_center;
    QPainterPath m_path;
    QRectF m_bounds;
};

} // namespace nkcommonqt::graphicitems
