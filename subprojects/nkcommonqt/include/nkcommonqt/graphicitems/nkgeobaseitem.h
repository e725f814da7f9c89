#pragma once
// Graphics items of 2D geometry with one drawing style per state (normal,
// selected, highlighted, both); selection shows through the styles only,
// never through Qt's selection frame.

#include <QBrush>
#include <QGraphicsItem>
#include <QPen>

#include <vector>

namespace nkcommonqt::graphicitems {

class NKGeoBaseItem : public QGraphicsItem {
public:
    struct Style {
        QPen pen;
        QBrush brush;
    };

    explicit NKGeoBaseItem(QGraphicsItem* parent = nullptr);
    ~NKGeoBaseItem() override;

    // States 0..3; any other state throws std::out_of_range.
    void setPen(int state, const QPen& pen);
    void setBrush(int state, const QBrush& brush);
    // The selected state falls back to the normal one unless selectedStyleEnabled.
    QPen pen(int state) const;
    QBrush brush(int state) const;
    // 0 normal, 1 selected, 2 highlighted, 3 highlighted and selected.
    int currentState() const;
    void setAcceptHoverEvents(bool enabled);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    virtual void drawItem(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) = 0;
    virtual void rebuildPath();

    bool selectedStyleEnabled = false;
    bool hoverEnabled = false;
    bool highlighted = false;

private:
    const Style& styleOf(int state) const;

    std::vector<Style> m_styles;
};

} // namespace nkcommonqt::graphicitems
