#pragma once
// cam.nest2: 2D nesting of flat parts, and the queries on a nesting.

#include "geometryarguments.h"
#include "scriptmethods.h"

#include <kelo/base/cam/nestorinput.h>
#include <kelo/scripting/jsbase.h>
#include <nkgeo/d2/innerouterpolygon.h>

#include <cstdint>
#include <memory>
#include <string_view>

namespace kelo::backend {

class JsNest2 : public JsBase<JsNest2> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "cam.nest2";
    static constexpr bool takesThreadedFlag = true;

    JsNest2(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsNest2() override;

    Q_INVOKABLE QVariant asyncNest(const QVariant& nestorInput, const QVariant& nestorConfig);
    Q_INVOKABLE QVariant nestingDescriptors(const QVariant& twoDimRep);
    Q_INVOKABLE QVariant partDescriptors(const QVariant& twoDimRep);
    Q_INVOKABLE QVariant partDescriptorFromIop(const QVariant& twoDimRep, const QVariant& iop);
    Q_INVOKABLE QVariant partDescriptorFromTwoDimRep(const QVariant& nestingTwoDimRep, const QVariant& partTwoDimRep);
    Q_INVOKABLE QVariant partIop(const QVariant& twoDimRep, const QVariant& partDescriptor);
    Q_INVOKABLE QVariant nesting(const QVariant& twoDimRep, const QVariant& nestingDescriptor);
    Q_INVOKABLE QVariant nestingBoundingBox(const QVariant& twoDimRep, const QVariant& nestingDescriptor);
    Q_INVOKABLE QVariant nestingTargetBoundary(const QVariant& twoDimRep, const QVariant& nestingDescriptor);
    Q_INVOKABLE QVariant nestingMultiplicity(const QVariant& twoDimRep, const QVariant& nestingDescriptor);
    Q_INVOKABLE QVariant addNestingToScene(
        const QVariant& scene, const QVariant& twoDimRep, const QVariant& nestingDescriptor, const QVariant& partStyle);
    Q_INVOKABLE QVariant netVolumeNestedParts(
        const QVariant& twoDimRep, const QVariant& nestingDescriptor, const QVariant& innerContourAreaThreshold);

    // The native types the methods above read their arguments as.
    using ScriptMethods = ScriptMethodList<ScriptMethod<"asyncNest", cam::NestorInput, cam::NestorConfig>,
        ScriptMethod<"nestingDescriptors", std::shared_ptr<const cam::TwoDimRepresentation>>,
        ScriptMethod<"partDescriptors", std::shared_ptr<const cam::TwoDimRepresentation>>,
        ScriptMethod<"partDescriptorFromIop", std::shared_ptr<const cam::TwoDimRepresentation>,
            nkgeo::d2::InnerOuterPolygon>,
        ScriptMethod<"partDescriptorFromTwoDimRep", std::shared_ptr<const cam::TwoDimRepresentation>,
            std::shared_ptr<const cam::TwoDimRepresentation>>,
        ScriptMethod<"partIop", std::shared_ptr<const cam::TwoDimRepresentation>, std::int32_t>,
        ScriptMethod<"nesting", std::shared_ptr<const cam::TwoDimRepresentation>, std::int32_t>,
        ScriptMethod<"nestingBoundingBox", std::shared_ptr<const cam::TwoDimRepresentation>, std::int32_t>,
        ScriptMethod<"nestingTargetBoundary", std::shared_ptr<const cam::TwoDimRepresentation>, std::int32_t>,
        ScriptMethod<"nestingMultiplicity", std::shared_ptr<const cam::TwoDimRepresentation>, std::int32_t>,
        ScriptMethod<"addNestingToScene", std::shared_ptr<const nkgeo::d2::Scene>,
            std::shared_ptr<const cam::TwoDimRepresentation>, std::int32_t, SceneStyle>,
        ScriptMethod<"netVolumeNestedParts", std::shared_ptr<const cam::TwoDimRepresentation>, std::int32_t, double>>;

signals:
    void throwErrorSignal(const QString& message);
};

} // namespace kelo::backend
