/*
 * Lets a group of items be styled and highlighted as one by handing each setting on to its direct
 * children of type NKGeoBaseItem. A setter reaches the children present at the time of the call;
 * other kinds of children are skipped there, but still count towards the bounds and the shape.
 */
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionGraphicsItem>

#include <nkcommonqt/graphicitems/nkgeobaseitem.h>
#include <nkcommonqt/graphicitems/nkgeoitemgroup.h>

namespace nkcommonqt::graphicitems {

namespace {

template <class Work> void forEachGeoChild(const QGraphicsItem& group, Work&& work)
{
    for (QGraphicsItem* child : group.childItems()) {
        if (auto* item = dynamic_cast<NKGeoBaseItem*>(child)) {
            work(*item);
        }
    }
}

} // namespace

NKGeoItemGroup::NKGeoItemGroup(QGraphicsItem* parent)
    : QGraphicsItemGroup(parent)
{
    setFlag(QGraphicsItem::ItemContainsChildrenInShape);
}

NKGeoItemGroup::~NKGeoItemGroup() = default;

void NKGeoItemGroup::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    forEachGeoChild(*this, [&](NKGeoBaseItem& item) { item.highlighted = highlighted; });
}

void NKGeoItemGroup::setAcceptHoverEvents(bool enabled)
{
    m_hoverEnabled = enabled;
    // Calls the version of NKGeoBaseItem, which also records the flag that its currentState()
    // checks.
    forEachGeoChild(*this, [&](NKGeoBaseItem& item) { item.setAcceptHoverEvents(enabled); });
}

void NKGeoItemGroup::setPen(int state, const QPen& pen)
{
    forEachGeoChild(*this, [&](NKGeoBaseItem& item) { item.setPen(state, pen); });
}

void NKGeoItemGroup::setBrush(int state, const QBrush& brush)
{
    forEachGeoChild(*this, [&](NKGeoBaseItem& item) { item.setBrush(state, brush); });
}

QRectF NKGeoItemGroup::boundingRect() const
{
    QRectF rect;
    for (const QGraphicsItem* child : childItems()) {
        // Rectangles are joined in each child's own coordinates, which fits children without a
        // position or transform of their own. An empty group gives a null rectangle.
        rect |= child->boundingRect();
    }
    return rect;
}

QPainterPath NKGeoItemGroup::shape() const
{
    QPainterPath path;
    for (const QGraphicsItem* child : childItems()) {
        path.addPath(child->shape());
    }
    return path;
}

void NKGeoItemGroup::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    QStyleOptionGraphicsItem copy(*option);
    // QGraphicsItemGroup draws a dashed frame around a selected group; without the flag it draws
    // none.
    copy.state &= ~QStyle::State_Selected;
    QGraphicsItemGroup::paint(painter, &copy, widget);
}

} // namespace nkcommonqt::graphicitems
