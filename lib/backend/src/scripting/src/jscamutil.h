#pragma once
// cam.util: flat representations of parts and machine programs.

#include "apireadonlyvector.h"
#include "geometryarguments.h"
#include "scripthandles.h"
#include "scriptmethods.h"

#include <kelo/scripting/jsbase.h>
#include <nkgeo/d2/layered.h>

#include <cstdint>
#include <memory>
#include <string_view>

namespace kelo::backend {

class JsCamUtil : public JsBase<JsCamUtil> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "cam.util";

    JsCamUtil(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsCamUtil() override;

    Q_INVOKABLE QVariant extractInnerOuterPolygons(const QVariant& twoDimRep);
    Q_INVOKABLE QVariant extractOverlappingAreas(const QVariant& twoDimRep);
    Q_INVOKABLE QVariant extractNesting(const QVariant& twoDimRep);
    Q_INVOKABLE QVariant extractNestingParts(const QVariant& twoDimRep);
    Q_INVOKABLE QVariant extractEngravings(const QVariant& twoDimRep);
    Q_INVOKABLE QVariant computeNestingBoundingBoxes(const QVariant& twoDimRep);
    Q_INVOKABLE QVariant addNestingToScene(const QVariant& scene, const QVariant& twoDimRep, const QVariant& style);
    Q_INVOKABLE QVariant twoDimRepFromLayered(const QVariant& layered, const QVariant& cuttingLayers,
        const QVariant& engravingLayers, const QVariant& tolerance);
    Q_INVOKABLE QVariant twoDimRepVolume(const QVariant& twoDimRep);
    Q_INVOKABLE QVariant boundingBox2(const QVariant& twoDimRep);
    Q_INVOKABLE QVariant createLst(const QVariant& twoDimRep, const QVariant& parameters);

    // The native types the methods above read their arguments as.
    // One row per method, in declaration order.
    // clang-format off
    using ScriptMethods = ScriptMethodList<
        ScriptMethod<"extractInnerOuterPolygons", TwoDimRepHandle>,
        ScriptMethod<"extractOverlappingAreas", TwoDimRepHandle>,
        ScriptMethod<"extractNesting", TwoDimRepHandle>,
        ScriptMethod<"extractNestingParts", TwoDimRepHandle>,
        ScriptMethod<"extractEngravings", TwoDimRepHandle>,
        ScriptMethod<"computeNestingBoundingBoxes", TwoDimRepHandle>,
        ScriptMethod<"addNestingToScene", SceneHandle, TwoDimRepHandle, SceneStyle>,
        ScriptMethod<"twoDimRepFromLayered", nkgeo::d2::Layered, ApiReadonlyVector<std::int32_t>, ApiReadonlyVector<std::int32_t>, double>,
        ScriptMethod<"twoDimRepVolume", TwoDimRepHandle>,
        ScriptMethod<"boundingBox2", TwoDimRepHandle>,
        // The body does not read its parameters yet, so no native record stands for them: the text is written.
        ScriptMethod<"createLst", TwoDimRepHandle, WrittenScriptType<"LstCreationParameters">>>;
    // clang-format on

signals:
    void throwErrorSignal(const QString& message);
};

} // namespace kelo::backend
