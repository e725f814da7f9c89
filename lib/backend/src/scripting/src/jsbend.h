#pragma once
// cam.bend: bend zones and bending die choice.

#include "apireadonlyvector.h"
#include "bendarguments.h"
#include "dieselector.h"
#include "scripthandles.h"
#include "scriptmethods.h"

#include <kelo/scripting/jsbase.h>

#include <memory>
#include <string_view>
#include <vector>

namespace kelo::cam {
class TwoDimRepresentation;
}

namespace kelo::backend {

class JsBend : public JsBase<JsBend> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "cam.bend";

    JsBend(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsBend() override;

    Q_INVOKABLE QVariant selectDieGroups(const QVariant& options, const QVariant& upperDieGroups,
        const QVariant& lowerDieGroups, const QVariant& dieGroupPriorities, const QVariant& query,
        const QVariant& innerRadius);
    Q_INVOKABLE QVariant extractBendZones(const QVariant& twoDimRep);
    Q_INVOKABLE QVariant computeLowerDieAffectZones(const QVariant& twoDimRep, const QVariant& bendDieAffectDistances);
    Q_INVOKABLE QVariant affectedSegments(const QVariant& twoDimRep, const QVariant& bendDieAffectDistances);

    // The native types the methods above read their arguments as.
    // One row per method, in declaration order.
    // clang-format off
    using ScriptMethods = ScriptMethodList<
        ScriptMethod<"selectDieGroups", ApiReadonlyVector<DieSelector::Option>, ApiReadonlyVector<DieSelector::UpperDieGroup>, ApiReadonlyVector<DieSelector::LowerDieGroup>, ApiReadonlyVector<DieSelector::DieGroupPriority>, DieSelector::Query, double>,
        ScriptMethod<"extractBendZones", TwoDimRepHandle>,
        ScriptMethod<"computeLowerDieAffectZones", TwoDimRepHandle, ApiReadonlyVector<BendDieAffectDistanceEntry>>,
        ScriptMethod<"affectedSegments", TwoDimRepHandle, ApiReadonlyVector<BendDieAffectDistanceEntry>>>;
    // clang-format on

signals:
    void throwErrorSignal(const QString& message);

private:
    // The methods' work on their read arguments.
    QVariant selectDieGroupsImpl(DieSelector::Input input, const DieSelector::Query& q, double radius);
    static QVariant extractBendZonesImpl(const cam::TwoDimRepresentation& rep);
    QVariant computeLowerDieAffectZonesImpl(std::string_view method, const cam::TwoDimRepresentation& rep,
        const std::vector<BendDieAffectDistanceEntry>& entries);
    QVariant affectedSegmentsImpl(std::string_view method, const cam::TwoDimRepresentation& rep,
        const std::vector<BendDieAffectDistanceEntry>& entries);

    // The zone methods' common check of their entries: every descriptor names
    // a bend line, and every bend that gets a zone has a chord to build it
    // along. Emits the error and answers false otherwise.
    bool checkAffectDistances(std::string_view method, const cam::TwoDimRepresentation& rep,
        const std::vector<BendDieAffectDistanceEntry>& entries);
};

} // namespace kelo::backend
