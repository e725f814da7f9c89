/*
 * Declares the geometry functions that scripts call, as a QObject whose invokable methods take and
 * return QVariant. The signatures therefore say nothing about the accepted types; the
 * ScriptMethods table at the end of the class names them, argument by argument. A call brings in
 * plain data or handles, the body reads them as the types in its row, and failures are reported
 * under the script path with the method's name. Scenes, assemblies and layered drawings pass from
 * one call to the next as arguments, so scripts build results step by step. A signature and its
 * row have to be changed together.
 */
#pragma once
// geo.util: 2D scenes, polygons and their rendering, layered drawings,
// measures, coordinate systems and a short closed tour through points.

#include "apireadonlyvector.h"
#include "apivariant.h"
#include "geometryarguments.h"
#include "scripthandles.h"
#include "scriptmethods.h"

#include <kelo/base/filetype.h>
#include <kelo/scripting/jsbase.h>
#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/d2/layered.h>
#include <nkgeo/d2/scenerecords.h>
#include <nkgeo/d3/camera.h>
#include <nkgeo/point.h>
#include <nkgeo/vector.h>

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <string_view>

namespace kelo::backend {

// The class derives from JsBase with itself as the template argument, which lets the base reach
// the static members and the ScriptMethods table below at compile time. Q_OBJECT is needed for the
// signal and for calling the methods by name.
class JsGeometryUtil : public JsBase<JsGeometryUtil> {
    Q_OBJECT

public:
    // The same path appears in the error texts, so a script author can find the failing call: a
    // reason raised for tsp starts with "geo.util.tsp():".
    static constexpr std::string_view scriptPath = "geo.util";
    static constexpr bool takesThreadedFlag = true;

    // The const sits on the inner pointer: this class cannot exchange the referencer through it,
    // while the owner of that pointer still can. The parent takes part in the usual QObject
    // ownership and deletes its children.
    JsGeometryUtil(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsGeometryUtil() override;

signals:
    // Emitting a signal does not leave the running C++ method, so a body that reports an error
    // still has to return a QVariant of its own.
    void throwErrorSignal(const QString& message);

public:
    // Qt finds invokable methods by their name at run time. Renaming one changes what scripts have
    // to call, and its row in ScriptMethods carries the same name as a string.
    Q_INVOKABLE QVariant createScene(const QVariant& sceneData);
    Q_INVOKABLE QVariant serializeScene(const QVariant& scene);
    // The polygons arrive as a list even when there is just one, and one style value accompanies
    // the whole list. The polygon and segment variants below follow the same pattern with other
    // element types.
    Q_INVOKABLE QVariant addInnerOuterPolygonsToScene(
        const QVariant& scene, const QVariant& innerOuterPolygons, const QVariant& style);
    Q_INVOKABLE QVariant addPolygonsToScene(const QVariant& scene, const QVariant& polygons, const QVariant& style);
    Q_INVOKABLE QVariant addSegmentsToScene(const QVariant& scene, const QVariant& segments, const QVariant& style);
    // Here labels is a single bool, not a list of labels as in addLabelsToScene. The bend lines
    // and the object data are two separate lists.
    Q_INVOKABLE QVariant addBendLinesToScene(
        const QVariant& scene, const QVariant& labels, const QVariant& bendLines, const QVariant& objectDatas);
    Q_INVOKABLE QVariant addLabelsToScene(const QVariant& scene, const QVariant& labels);
    Q_INVOKABLE QVariant combineScenes(const QVariant& scenes);
    Q_INVOKABLE QVariant outerPolygon(const QVariant& iop);
    Q_INVOKABLE QVariant innerPolygons(const QVariant& iop);
    // In spite of the wide parameter name, the table admits just a polygon here, whereas volume
    // and boundingBox2d accept several alternatives.
    Q_INVOKABLE QVariant circumference(const QVariant& geometricObject);
    // A path is a list of segments, the same element type that addSegmentsToScene and createIop
    // read, so one script list can serve all three.
    Q_INVOKABLE QVariant pathLength(const QVariant& path);
    Q_INVOKABLE QVariant volume(const QVariant& object);
    Q_INVOKABLE QVariant boundingBox2d(const QVariant& geometricObject);
    // Takes an assembly handle and no 2D types; those belong to boundingBox2d.
    Q_INVOKABLE QVariant boundingBox3d(const QVariant& geometricObject);
    Q_INVOKABLE QVariant isIsomorphic(const QVariant& first, const QVariant& second);
    // All three arguments are read as 3D vectors, the origin included, so it has the same script
    // form as the axes.
    Q_INVOKABLE QVariant createCoordinateSystem(const QVariant& origin, const QVariant& xAxis, const QVariant& yAxis);
    Q_INVOKABLE QVariant applyCoordinateSystem(const QVariant& parentCs, const QVariant& childCs);
    Q_INVOKABLE QVariant invertCoordinateSystem(const QVariant& coordinateSystem);
    Q_INVOKABLE QVariant toProjectiveTransformationMatrix(const QVariant& coordinateSystem);
    // The input is read as raw bytes, not as a script object; createLayeredExtraData reads its
    // argument in the same way.
    Q_INVOKABLE QVariant createLayered(const QVariant& inputData);
    Q_INVOKABLE QVariant layers(const QVariant& layered);
    Q_INVOKABLE QVariant layersToScene(
        const QVariant& layered, const QVariant& layerDescriptors, const QVariant& sceneStyle);
    Q_INVOKABLE QVariant addLayersToScene(
        const QVariant& scene, const QVariant& layered, const QVariant& layerDescriptors, const QVariant& sceneStyle);
    // Layer numbers and layer descriptors are both 32-bit integers, so no type check catches a
    // mix-up. This method takes a number, while isLayerEmpty, layerPaths and layersToScene take
    // descriptors.
    Q_INVOKABLE QVariant layerDescriptorWithNumber(const QVariant& layered, const QVariant& layerNumber);
    Q_INVOKABLE QVariant isLayerEmpty(const QVariant& layered, const QVariant& layerDescriptor);
    Q_INVOKABLE QVariant extractInnerOuterPolygon(const QVariant& layered);
    Q_INVOKABLE QVariant createLayeredExtraData(const QVariant& inputData);
    Q_INVOKABLE QVariant layerPaths(const QVariant& layered, const QVariant& layerDescriptor);
    Q_INVOKABLE QVariant renderScene(const QVariant& scene, const QVariant& fileType, const QVariant& renderSettings);
    Q_INVOKABLE QVariant rotationMatrix(const QVariant& u, const QVariant& v);
    Q_INVOKABLE QVariant dump(const QVariant& innerOuterPolygon);
    Q_INVOKABLE QVariant createIop(const QVariant& segments);
    Q_INVOKABLE QVariant isCircle(const QVariant& polygon);
    Q_INVOKABLE QVariant circleRadius(const QVariant& polygon);
    Q_INVOKABLE QVariant circleCenter(const QVariant& polygon);
    Q_INVOKABLE QVariant centroid(const QVariant& polygon);
    Q_INVOKABLE QVariant sceneSegments(const QVariant& scene);
    // The filter has the same native type as the style used for drawing, so a style object passed
    // to addSegmentsToScene also fits here.
    Q_INVOKABLE QVariant sceneSegmentsWithStyle(const QVariant& scene, const QVariant& styleFilter);
    Q_INVOKABLE QVariant tsp(const QVariant& points);
    Q_INVOKABLE QVariant asyncShadow(const QVariant& assembly, const QVariant& camera);
    Q_INVOKABLE QVariant polygonSegments(const QVariant& polygon);
    // The transformation is a 2D coordinate system, unlike the 3D ones that createCoordinateSystem
    // and its neighbours work with.
    Q_INVOKABLE QVariant transformIop(const QVariant& iop, const QVariant& transformation);
    // Both sides are read as ScriptPaths and the tolerance as a double. The tolerance is a
    // required argument with no default in the signature.
    Q_INVOKABLE QVariant pathsIsomorphic(const QVariant& lhs, const QVariant& rhs, const QVariant& tol);

    // The native types the methods above read their arguments as.
    // One row per method, in declaration order.
    // clang-format off
    using ScriptMethods = ScriptMethodList<
        ScriptMethod<"createScene", nkgeo::d2::scene::SceneData>,
        ScriptMethod<"serializeScene", SceneHandle>,
        ScriptMethod<"addInnerOuterPolygonsToScene", SceneHandle, ApiReadonlyVector<nkgeo::d2::InnerOuterPolygon>, SceneStyle>,
        ScriptMethod<"addPolygonsToScene", SceneHandle, ApiReadonlyVector<nkgeo::d2::Polygon>, SceneStyle>,
        ScriptMethod<"addSegmentsToScene", SceneHandle, ApiReadonlyVector<SegmentContent>, SceneStyle>,
        ScriptMethod<"addBendLinesToScene", SceneHandle, bool, ApiReadonlyVector<BendLineData>, ApiReadonlyVector<nkgeo::d2::scene::ObjectData>>,
        ScriptMethod<"addLabelsToScene", SceneHandle, ApiReadonlyVector<SceneLabel>>,
        ScriptMethod<"combineScenes", ApiReadonlyVector<SceneHandle>>,
        ScriptMethod<"outerPolygon", nkgeo::d2::InnerOuterPolygon>,
        ScriptMethod<"innerPolygons", nkgeo::d2::InnerOuterPolygon>,
        ScriptMethod<"circumference", nkgeo::d2::Polygon>,
        ScriptMethod<"pathLength", ApiReadonlyVector<SegmentContent>>,
        ScriptMethod<"volume", ApiVariant<nkgeo::d2::Polygon, nkgeo::d2::InnerOuterPolygon, AssemblyHandle>>,
        // The body reads a list in the list form and anything else as one of the three records.
        ScriptMethod<"boundingBox2d", ApiVariant<nkgeo::d2::Polygon, nkgeo::d2::InnerOuterPolygon, nkgeo::d2::Layered, ApiReadonlyVector<nkgeo::d2::InnerOuterPolygon>>>,
        ScriptMethod<"boundingBox3d", AssemblyHandle>,
        ScriptMethod<"isIsomorphic", AssemblyHandle, AssemblyHandle>,
        ScriptMethod<"createCoordinateSystem", nkgeo::Vector3d, nkgeo::Vector3d, nkgeo::Vector3d>,
        ScriptMethod<"applyCoordinateSystem", nkgeo::CoordinateSystem3d, nkgeo::CoordinateSystem3d>,
        ScriptMethod<"invertCoordinateSystem", nkgeo::CoordinateSystem3d>,
        ScriptMethod<"toProjectiveTransformationMatrix", nkgeo::CoordinateSystem3d>,
        ScriptMethod<"createLayered", QByteArray>,
        ScriptMethod<"layers", nkgeo::d2::Layered>,
        ScriptMethod<"layersToScene", nkgeo::d2::Layered, ApiReadonlyVector<std::int32_t>, SceneStyle>,
        ScriptMethod<"addLayersToScene", SceneHandle, nkgeo::d2::Layered, ApiReadonlyVector<std::int32_t>, SceneStyle>,
        ScriptMethod<"layerDescriptorWithNumber", nkgeo::d2::Layered, std::int32_t>,
        ScriptMethod<"isLayerEmpty", nkgeo::d2::Layered, std::int32_t>,
        ScriptMethod<"extractInnerOuterPolygon", nkgeo::d2::Layered>,
        ScriptMethod<"createLayeredExtraData", QByteArray>,
        ScriptMethod<"layerPaths", nkgeo::d2::Layered, std::int32_t>,
        ScriptMethod<"renderScene", SceneHandle, kelo::FileType, RenderSceneSettings>,
        ScriptMethod<"rotationMatrix", nkgeo::Vector3d, nkgeo::Vector3d>,
        ScriptMethod<"dump", nkgeo::d2::InnerOuterPolygon>,
        ScriptMethod<"createIop", ApiReadonlyVector<SegmentContent>>,
        ScriptMethod<"isCircle", nkgeo::d2::Polygon>,
        ScriptMethod<"circleRadius", nkgeo::d2::Polygon>,
        ScriptMethod<"circleCenter", nkgeo::d2::Polygon>,
        ScriptMethod<"centroid", nkgeo::d2::Polygon>,
        ScriptMethod<"sceneSegments", SceneHandle>,
        ScriptMethod<"sceneSegmentsWithStyle", SceneHandle, SceneStyle>,
        ScriptMethod<"tsp", ApiReadonlyVector<nkgeo::Point2d>>,
        ScriptMethod<"asyncShadow", AssemblyHandle, nkgeo::d3::Camera3>,
        ScriptMethod<"polygonSegments", nkgeo::d2::Polygon>,
        ScriptMethod<"transformIop", nkgeo::d2::InnerOuterPolygon, nkgeo::CoordinateSystem2d>,
        ScriptMethod<"pathsIsomorphic", ScriptPaths, ScriptPaths, double>>;
    // clang-format on

private:
    // Raises "geo.util.<method>():  <reason>" as the call's script error.
    void fail(std::string_view method, const QString& reason);
};

} // namespace kelo::backend
