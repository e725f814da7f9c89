#pragma once
// cam.util: flat representations of parts and machine programs.

#include <kelo/scripting/jsbase.h>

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

signals:
    void throwErrorSignal(const QString& message);
};

} // namespace kelo::backend
