#pragma once
// geo.assembly: assemblies of 3D bodies.

#include "assemblyarguments.h"
#include "scriptmethods.h"

#include <kelo/base/filetype.h>
#include <kelo/scripting/jsbase.h>
#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/d3/camera.h>
#include <nkgeo/vector.h>

#include <QString>

#include <memory>
#include <string_view>
#include <vector>

namespace kelo::backend {

class JsAssembly : public JsBase<JsAssembly> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "geo.assembly";
    static constexpr bool takesThreadedFlag = true;

    JsAssembly(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsAssembly() override;

signals:
    void throwErrorSignal(const QString& message);

public:
    Q_INVOKABLE QVariant coordinateSystem(const QVariant& assembly);
    Q_INVOKABLE QVariant worldCoordinateSystem(const QVariant& assembly);
    Q_INVOKABLE QVariant brep(const QVariant& assembly);
    Q_INVOKABLE QVariant subAssemblies(const QVariant& assembly);
    Q_INVOKABLE QVariant recursiveSubAssemblies(const QVariant& assembly);
    Q_INVOKABLE QVariant name(const QVariant& assembly);
    Q_INVOKABLE QVariant createFileContent(const QVariant& assembly, const QVariant& fileType);
    Q_INVOKABLE QVariant createStep(const QVariant& assembly);
    Q_INVOKABLE QVariant computeDefaultCamera(const QVariant& assembly);
    Q_INVOKABLE QVariant renderIntoPng(const QVariant& assembly, const QVariant& camera);
    Q_INVOKABLE QVariant asyncRenderIntoPng(const QVariant& assembly, const QVariant& camera);
    Q_INVOKABLE QVariant gltf(const QVariant& assembly);
    Q_INVOKABLE QVariant asyncGltf(const QVariant& assembly);
    Q_INVOKABLE QVariant resolvePath(const QVariant& root, const QVariant& path);
    Q_INVOKABLE QVariant computePath(const QVariant& root, const QVariant& target);
    Q_INVOKABLE QVariant setEntityColors(const QVariant& assembly, const QVariant& entities, const QVariant& color);
    Q_INVOKABLE QVariant fromIop(const QVariant& iop, const QVariant& depth, const QVariant& name);
    Q_INVOKABLE QVariant setCoordinateSystem(const QVariant& assembly, const QVariant& coordinateSystem);

    // The native types the methods above read their arguments as.
    using ScriptMethods = ScriptMethodList<ScriptMethod<"coordinateSystem", std::shared_ptr<const nkgeo::d3::Assembly>>,
        ScriptMethod<"worldCoordinateSystem", std::shared_ptr<const nkgeo::d3::Assembly>>,
        ScriptMethod<"brep", std::shared_ptr<const nkgeo::d3::Assembly>>,
        ScriptMethod<"subAssemblies", std::shared_ptr<const nkgeo::d3::Assembly>>,
        ScriptMethod<"recursiveSubAssemblies", std::shared_ptr<const nkgeo::d3::Assembly>>,
        ScriptMethod<"name", std::shared_ptr<const nkgeo::d3::Assembly>>,
        ScriptMethod<"createFileContent", std::shared_ptr<const nkgeo::d3::Assembly>, kelo::FileType>,
        ScriptMethod<"createStep", std::shared_ptr<const nkgeo::d3::Assembly>>,
        ScriptMethod<"computeDefaultCamera", std::shared_ptr<const nkgeo::d3::Assembly>>,
        ScriptMethod<"renderIntoPng", std::shared_ptr<const nkgeo::d3::Assembly>, nkgeo::d3::Camera3>,
        ScriptMethod<"asyncRenderIntoPng", std::shared_ptr<const nkgeo::d3::Assembly>, nkgeo::d3::Camera3>,
        ScriptMethod<"gltf", std::shared_ptr<const nkgeo::d3::Assembly>>,
        ScriptMethod<"asyncGltf", std::shared_ptr<const nkgeo::d3::Assembly>>,
        ScriptMethod<"resolvePath", std::shared_ptr<const nkgeo::d3::Assembly>, ScriptAssemblyPath>,
        ScriptMethod<"computePath", std::shared_ptr<const nkgeo::d3::Assembly>,
            std::shared_ptr<const nkgeo::d3::Assembly>>,
        ScriptMethod<"setEntityColors", std::shared_ptr<const nkgeo::d3::Assembly>, std::vector<GeometryEntity>,
            nkgeo::Vector3d>,
        ScriptMethod<"fromIop", nkgeo::d2::InnerOuterPolygon, double, QString>,
        ScriptMethod<"setCoordinateSystem", std::shared_ptr<const nkgeo::d3::Assembly>,
            nkgeo::CoordinateSystem<double, 3>>>;
};

} // namespace kelo::backend
