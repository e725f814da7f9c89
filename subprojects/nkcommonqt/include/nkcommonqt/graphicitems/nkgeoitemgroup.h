#pragma once
// A group of geometry items that passes highlighting, hover and styles on to
// its direct children.

#include <QBrush>
#include <QGraphicsItemGroup>
#include <QPen>

namespace nkcommonqt::graphicitems {

class NKGeoItemGroup : public QGraphicsItemGroup {
public:
    explicit NKGeoItemGroup(QGraphicsItem* parent = nullptr);
    ~NKGeoItemGroup() override;

    void setHighlighted(bool highlighted);
    void setAcceptHoverEvents(bool enabled);
    void setPen(int state, const QPen& pen);
    void setBrush(int state, const QBrush& brush);
    bool hoverEnabled() const { return m_hoverEnabled; }
    bool highlighted() const { return m_highlighted; }

    // The children's own rectangles and shapes, not mapped through their transformations.
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    // Without a selection frame.
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    bool m_hoverEnabled = false;
    bool m_highlighted = false;
};

} // namespace nkcommonqt::graphicitems
