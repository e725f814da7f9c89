/*
 * Declares the script-facing object for assemblies, whose methods all take and return QVariant so
 * that Qt's meta-object system can invoke them without knowing the native types. What each
 * argument really is stands in the ScriptMethods table, which pairs a method's name with the
 * native types in argument order. A change to a method's name, position or argument list therefore
 * has to be made in both places. Errors meant for the script have their own way out, a signal
 * beside the return value.
 */
#pragma once
// geo.assembly: assemblies of 3D bodies.

#include "assemblyarguments.h"
#include "scripthandles.h"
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

// The class hands itself to JsBase as template argument, so the base can reach its static members,
// such as scriptPath and ScriptMethods, at compile time.
class JsAssembly : public JsBase<JsAssembly> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "geo.assembly";
    static constexpr bool takesThreadedFlag = true;

    JsAssembly(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsAssembly() override;

signals:
    // Emitting a signal does not leave the emitting method, which must still return some QVariant
    // afterwards.
    void throwErrorSignal(const QString& message);

public:
    Q_INVOKABLE QVariant coordinateSystem(const QVariant& assembly);
    Q_INVOKABLE QVariant worldCoordinateSystem(const QVariant& assembly);
    Q_INVOKABLE QVariant brep(const QVariant& assembly);
    Q_INVOKABLE QVariant subAssemblies(const QVariant& assembly);
    Q_INVOKABLE QVariant recursiveSubAssemblies(const QVariant& assembly);
    Q_INVOKABLE QVariant name(const QVariant& assembly);
    // The second argument is read as a kelo::FileType; the work on the read values is in
    // createFileContentImpl.
    Q_INVOKABLE QVariant createFileContent(const QVariant& assembly, const QVariant& fileType);
    Q_INVOKABLE QVariant createStep(const QVariant& assembly);
    Q_INVOKABLE QVariant computeDefaultCamera(const QVariant& assembly);
    Q_INVOKABLE QVariant renderIntoPng(const QVariant& assembly, const QVariant& camera);
    // Takes the same argument types as renderIntoPng, an assembly and a Camera3, so a change to
    // one row of the table likely concerns the other.
    Q_INVOKABLE QVariant asyncRenderIntoPng(const QVariant& assembly, const QVariant& camera);
    Q_INVOKABLE QVariant gltf(const QVariant& assembly);
    Q_INVOKABLE QVariant asyncGltf(const QVariant& assembly);
    Q_INVOKABLE QVariant resolvePath(const QVariant& root, const QVariant& path);
    // Both arguments are read as assemblies, whereas resolvePath reads its second one as a
    // ScriptAssemblyPath.
    Q_INVOKABLE QVariant computePath(const QVariant& root, const QVariant& target);
    // The entities are read as a whole vector and share the one colour, which is read as a
    // three-component vector of doubles.
    Q_INVOKABLE QVariant setEntityColors(const QVariant& assembly, const QVariant& entities, const QVariant& color);
    // The one method here that starts from no assembly: it reads a polygon with inner and outer
    // contours, a double and a text.
    Q_INVOKABLE QVariant fromIop(const QVariant& iop, const QVariant& depth, const QVariant& name);
    Q_INVOKABLE QVariant setCoordinateSystem(const QVariant& assembly, const QVariant& coordinateSystem);

    // The native types the methods above read their arguments as.
    // One row per method, in declaration order.
    // clang-format off
    using ScriptMethods = ScriptMethodList<
        ScriptMethod<"coordinateSystem", AssemblyHandle>,
        ScriptMethod<"worldCoordinateSystem", AssemblyHandle>,
        ScriptMethod<"brep", AssemblyHandle>,
        ScriptMethod<"subAssemblies", AssemblyHandle>,
        ScriptMethod<"recursiveSubAssemblies", AssemblyHandle>,
        ScriptMethod<"name", AssemblyHandle>,
        ScriptMethod<"createFileContent", AssemblyHandle, kelo::FileType>,
        ScriptMethod<"createStep", AssemblyHandle>,
        ScriptMethod<"computeDefaultCamera", AssemblyHandle>,
        ScriptMethod<"renderIntoPng", AssemblyHandle, nkgeo::d3::Camera3>,
        ScriptMethod<"asyncRenderIntoPng", AssemblyHandle, nkgeo::d3::Camera3>,
        ScriptMethod<"gltf", AssemblyHandle>,
        ScriptMethod<"asyncGltf", AssemblyHandle>,
        ScriptMethod<"resolvePath", AssemblyHandle, ScriptAssemblyPath>,
        ScriptMethod<"computePath", AssemblyHandle, AssemblyHandle>,
        ScriptMethod<"setEntityColors", AssemblyHandle, std::vector<GeometryEntity>, nkgeo::Vector3d>,
        ScriptMethod<"fromIop", nkgeo::d2::InnerOuterPolygon, double, QString>,
        ScriptMethod<"setCoordinateSystem", AssemblyHandle, nkgeo::CoordinateSystem3d>>;
    // clang-format on

private:
    // createFileContent's work on its read arguments.
    QVariant createFileContentImpl(const std::shared_ptr<const nkgeo::d3::Assembly>& node, kelo::FileType type);
};

} // namespace kelo::backend
