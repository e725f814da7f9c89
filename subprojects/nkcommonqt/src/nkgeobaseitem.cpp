/*
 * Holds a pen and a brush for each of four states and picks the pair from the item's selection and
 * highlighting. State 0 is plain, 1 selected, 2 highlighted, 3 both; derived items ask
 * currentState() in drawItem() and fetch the matching style.
 */
#include <QPainter>
#include <QStyle>
#include <QStyleOptionGraphicsItem>

#include <nkcommonqt/graphicitems/nkgeobaseitem.h>

namespace nkcommonqt::graphicitems {

NKGeoBaseItem::NKGeoBaseItem(QGraphicsItem* parent)
    : QGraphicsItem(parent)
    , m_styles(4)
{
}

NKGeoBaseItem::~NKGeoBaseItem() = default;

void NKGeoBaseItem::setPen(int state, const QPen& pen)
{
    m_styles.at(static_cast<std::size_t>(state)).pen = pen;
    update(QRectF());
}

void NKGeoBaseItem::setBrush(int state, const QBrush& brush)
{
    m_styles.at(static_cast<std::size_t>(state)).brush = brush;
    update(QRectF());
}

const NKGeoBaseItem::Style& NKGeoBaseItem::styleOf(int state) const
{
    // A style set for state 1 stays stored while selection styling is off, and shows again once it
    // is on.
    if (state == 1 && !selectedStyleEnabled) {
        return m_styles.at(0);
    }
    return m_styles.at(static_cast<std::size_t>(state));
}

QPen NKGeoBaseItem::pen(int state) const
{
    return styleOf(state).pen;
}

QBrush NKGeoBaseItem::brush(int state) const
{
    return styleOf(state).brush;
}

int NKGeoBaseItem::currentState() const
{
    const int selected = isSelected() && selectedStyleEnabled ? 1 : 0;
    // Highlighting has no effect on the state while hovering is disabled.
    if (highlighted && hoverEnabled) {
        return 2 + selected;
    }
    return selected;
}

void NKGeoBaseItem::setAcceptHoverEvents(bool enabled)
{
    QGraphicsItem::setAcceptHoverEvents(enabled);
    hoverEnabled = enabled;
}

void NKGeoBaseItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    QStyleOptionGraphicsItem copy(*option);
    // Selection shows through the pen and brush, so drawItem() gets an option without the selected
    // flag.
    copy.state &= ~QStyle::State_Selected;
    drawItem(painter, &copy, widget);
}

void NKGeoBaseItem::rebuildPath() { }

} // namespace nkcommonqt::graphicitems
