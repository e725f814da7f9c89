#pragma once
// geo.assembly: assemblies of 3D bodies.

#include <kelo/scripting/jsbase.h>

#include <string_view>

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
};

} // namespace kelo::backend
