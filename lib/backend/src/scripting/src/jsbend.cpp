#include "jsbend.h"

#include "apireadonlyvector.h"
#include "benddiechoiceforms.h"
#include "dieselector.h"
#include "fromqvariant.h"
#include "toqvariant.h"

#include <kelo/base/data/usertables/rowserialization.h>

#include <algorithm>
#include <vector>

namespace kelo::backend {

namespace {

template <class T> std::vector<T> list(ApiReferencer* referencer, const QVariant& value)
{
    const auto loaded = detail::fromQVariant<ApiReadonlyVector<T>>(referencer, value);
    return std::vector<T>(loaded.begin(), loaded.end());
}

template <class Row> bool contains(const std::vector<Row>& rows, const QString& identifier)
{
    return std::any_of(rows.begin(), rows.end(), [&](const Row& row) { return row.identifier == identifier; });
}

} // namespace

JsBend::JsBend(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsBend::~JsBend() = default;

QVariant JsBend::selectDieGroups(const QVariant& options, const QVariant& upperDieGroups,
    const QVariant& lowerDieGroups, const QVariant& dieGroupPriorities, const QVariant& query,
    const QVariant& innerRadius)
{
    static constexpr std::string_view method = "selectDieGroups";
    return invoke(method, [&]() -> QVariant {
        const auto radius = detail::fromQVariant<double>(referencer(), innerRadius);
        const auto q = detail::fromQVariant<DieSelector::Query>(referencer(), query);
        DieSelector::Input input;
        input.dieGroupPriorities = list<DieSelector::DieGroupPriority>(referencer(), dieGroupPriorities);
        input.lowerDieGroups = list<DieSelector::LowerDieGroup>(referencer(), lowerDieGroups);
        input.upperDieGroups = list<DieSelector::UpperDieGroup>(referencer(), upperDieGroups);
        input.options = list<DieSelector::Option>(referencer(), options);
        input.addNeutralAxisChoice = true;
        // An option of unknown dies is a fault of the caller, not a bend that
        // no die can make: it ends the script rather than answering nothing.
        for (const auto& option : input.options) {
            if (!contains(input.upperDieGroups, option.upperDieGroupId)) {
                emit throwErrorSignal(QStringLiteral("cam.bend.selectDieGroups(): Invalid option submitted. Expecting "
                                                     "upperDieGroup of each option to be part of submitted "
                                                     "upperDieGroups"));
                return QVariantList();
            }
            if (!contains(input.lowerDieGroups, option.lowerDieGroupId)) {
                emit throwErrorSignal(QStringLiteral("cam.bend.selectDieGroups(): Invalid option submitted. Expecting "
                                                     "lowerDieGroup of each option to be part of submitted "
                                                     "lowerDieGroups"));
                return QVariantList();
            }
        }
        return detail::toQVariant(DieSelector::select(input, q, radius));
    });
}

} // namespace kelo::backend
