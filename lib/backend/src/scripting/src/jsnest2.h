/*
 * Declares the script object for 2D nesting: one call that starts a nesting, and queries that take
 * the resulting representation, often with an integer descriptor. The methods take untyped
 * QVariants, and a method's row in ScriptMethods names the native type for each argument position,
 * so a changed signature has to be changed in both places. Failed checks in the queries go out
 * through throwErrorSignal.
 */
#pragma once
// cam.nest2: 2D nesting of flat parts, and the queries on a nesting.

#include "geometryarguments.h"
#include "scripthandles.h"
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
    // The flag reaches the code as threaded(), which asyncNest() hands to the future it starts;
    // the queries do their work within the call.
    static constexpr bool takesThreadedFlag = true;

    JsNest2(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsNest2() override;

    // Gives a future, whose value is empty when the nesting yields no result.
    Q_INVOKABLE QVariant asyncNest(const QVariant& nestorInput, const QVariant& nestorConfig);
    Q_INVOKABLE QVariant nestingDescriptors(const QVariant& twoDimRep);
    Q_INVOKABLE QVariant partDescriptors(const QVariant& twoDimRep);
    Q_INVOKABLE QVariant partDescriptorFromIop(const QVariant& twoDimRep, const QVariant& iop);
    Q_INVOKABLE QVariant partDescriptorFromTwoDimRep(const QVariant& nestingTwoDimRep, const QVariant& partTwoDimRep);
    // partDescriptor is an index as listed by partDescriptors(), or the descriptor field of an
    // entry from nesting().
    Q_INVOKABLE QVariant partIop(const QVariant& twoDimRep, const QVariant& partDescriptor);
    // Gives a list of {descriptor, transformation}, one entry per placed part.
    Q_INVOKABLE QVariant nesting(const QVariant& twoDimRep, const QVariant& nestingDescriptor);
    Q_INVOKABLE QVariant nestingBoundingBox(const QVariant& twoDimRep, const QVariant& nestingDescriptor);
    Q_INVOKABLE QVariant nestingTargetBoundary(const QVariant& twoDimRep, const QVariant& nestingDescriptor);
    Q_INVOKABLE QVariant nestingMultiplicity(const QVariant& twoDimRep, const QVariant& nestingDescriptor);
    // Gives a new scene; the one passed in is left unchanged.
    Q_INVOKABLE QVariant addNestingToScene(
        const QVariant& scene, const QVariant& twoDimRep, const QVariant& nestingDescriptor, const QVariant& partStyle);
    // Gives an area. Holes below the threshold count as solid; a threshold of 0 subtracts every
    // hole.
    Q_INVOKABLE QVariant netVolumeNestedParts(
        const QVariant& twoDimRep, const QVariant& nestingDescriptor, const QVariant& innerContourAreaThreshold);

    // The native types the methods above read their arguments as.
    // One row per method, in declaration order.
    // clang-format off
    using ScriptMethods = ScriptMethodList<
        ScriptMethod<"asyncNest", cam::NestorInput, cam::NestorConfig>,
        ScriptMethod<"nestingDescriptors", TwoDimRepHandle>,
        ScriptMethod<"partDescriptors", TwoDimRepHandle>,
        ScriptMethod<"partDescriptorFromIop", TwoDimRepHandle, nkgeo::d2::InnerOuterPolygon>,
        ScriptMethod<"partDescriptorFromTwoDimRep", TwoDimRepHandle, TwoDimRepHandle>,
        ScriptMethod<"partIop", TwoDimRepHandle, std::int32_t>,
        ScriptMethod<"nesting", TwoDimRepHandle, std::int32_t>,
        ScriptMethod<"nestingBoundingBox", TwoDimRepHandle, std::int32_t>,
        ScriptMethod<"nestingTargetBoundary", TwoDimRepHandle, std::int32_t>,
        ScriptMethod<"nestingMultiplicity", TwoDimRepHandle, std::int32_t>,
        ScriptMethod<"addNestingToScene", SceneHandle, TwoDimRepHandle, std::int32_t, SceneStyle>,
        ScriptMethod<"netVolumeNestedParts", TwoDimRepHandle, std::int32_t, double>>;
    // clang-format on

signals:
    void throwErrorSignal(const QString& message);
};

} // namespace kelo::backend
