#pragma once
// cam.nest2: 2D nesting of flat parts, and the queries on a nesting.

#include <kelo/scripting/jsbase.h>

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

signals:
    void throwErrorSignal(const QString& message);
};

} // namespace kelo::backend
