#pragma once
// A 2D scene as Qt graphics items under one root group, stacked by the
// scene's (zValue, id) order, the scene scaled to fit a target size.

#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/d2/scene.h>
#include <nkgeo/d2/segment.h>

#include <QBrush>
#include <QPen>

#include <memory>
#include <vector>

class QGraphicsItem;
class QGraphicsItemGroup;
class QGraphicsRectItem;

namespace nkcommonqt::graphicitems {

class NKGeoBaseItem;
class NKGeoItemGroup;

class SceneItemBuilder {
public:
    // A width or height that is negative or not a number stands for 1600 x 1200.
    SceneItemBuilder(double width, double height, const nkgeo::d2::Scene& scene);
    ~SceneItemBuilder();
    SceneItemBuilder(const SceneItemBuilder&) = delete;
    SceneItemBuilder& operator=(const SceneItemBuilder&) = delete;

    // A new root group with the items of every object; the former root goes with its items.
    bool build();
    // Null before the first build; owned by the builder.
    QGraphicsItemGroup* root() const { return m_root.get(); }
    const nkgeo::d2::Scene& scene() const { return m_scene; }
    double factor() const { return m_factor; }

    // Cosmetic; no pen for the stroke colour none.
    static QPen penForStyle(const nkgeo::d2::scene::Style& style);
    // No parent; the caller owns the item.
    static NKGeoBaseItem* makeSegmentItem(
        const nkgeo::d2::Segment& segment, const QPen& pen, bool selectedStyleEnabled, bool hoverEnabled);
    static NKGeoItemGroup* makeSegmentGroup(
        const std::vector<nkgeo::d2::Segment>& segments, const QPen& pen, bool selectedStyleEnabled, bool hoverEnabled);
    static QGraphicsItemGroup* makeInnerOuterPolygonGroup(
        const nkgeo::d2::InnerOuterPolygon& region, const QPen& outerPen, const QPen& innerPen);
    static QGraphicsItemGroup* makeInnerOuterPolygonGroup(
        const std::vector<nkgeo::d2::InnerOuterPolygon>& regions, const QPen& outerPen, const QPen& innerPen);
    static QGraphicsRectItem* makeSegmentRectItem(
        const nkgeo::d2::Segment& segment, double thickness, const QPen& pen, const QBrush& brush);

private:
    nkgeo::d2::Scene m_scene;
    double m_factor = 1.0;
    std::unique_ptr<QGraphicsItemGroup> m_root;
};

} // namespace nkcommonqt::graphicitems
