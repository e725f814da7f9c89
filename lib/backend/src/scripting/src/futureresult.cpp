/*
 * Turns the future inside a handle into a script value. The visitor unpacks the handle's pointer,
 * valueOf obtains the native value, and overload resolution on that value's type picks the
 * scriptValue that converts it. A new kind of future in the handle therefore needs a matching
 * overload here.
 */
#include "futureresult.h"

#include "geometryarguments.h"
#include "graphnoderesults.h"
#include "nest3arguments.h"
#include "taskfirstresult.h"
#include "toqvariant.h"

#include <kelo/base/cam/twodimrepresentation.h>
#include <nkcore/nkexception.h>
#include <nkgeo/d2/polygon.h>
#include <nkqtbase/future.h>

#include <type_traits>
#include <variant>

namespace kelo::backend {

namespace {

template <class T> T valueOf(const nkqtbase::Future<T>& future)
{
    // The task is asked first, so value() matters only for a future that runs without one.
    if (future.runsAsTask()) {
        return firstTaskResult(future.task());
    }
    if (!future.value()) {
        throw NKexception("The future holds no value.");
    }
    return *future.value();
}

// The value of each kind of future in its script form.
QVariant scriptValue(const QByteArray& bytes, ApiReferencer&)
{
    return detail::toQVariant(bytes);
}

QVariant scriptValue(const nkstd::vector<MeasurementScene>& scenes, ApiReferencer& referencer)
{
    return detail::toQVariantWithReferencer(referencer, scenes);
}

// Numbers and pointers convert to bool implicitly, so a value type without its own overload could
// end up here.
QVariant scriptValue(bool value, ApiReferencer&)
{
    return QVariant(value);
}

QVariant scriptValue(const nkgeo::d2::Polygon& polygon, ApiReferencer&)
{
    return detail::toQVariant(polygon);
}

QVariant scriptValue(
    const std::optional<std::shared_ptr<const kelo::cam::TwoDimRepresentation>>& twoDimRep, ApiReferencer& referencer)
{
    // An empty optional becomes an invalid QVariant; a present one holding a null pointer still
    // goes to the converter.
    if (!twoDimRep) {
        return QVariant();
    }
    return detail::toQVariantWithReferencer(referencer, *twoDimRep);
}

QVariant scriptValue(const nkstd::vector<kelo::cam::nest3::ResultBox>& boxes, ApiReferencer& referencer)
{
    std::vector<Nest3ResultBox> forms;
    // One form per box in the same order, so no boxes give an empty list.
    forms.reserve(boxes.size());
    for (const auto& box : boxes) {
        forms.push_back(Nest3ResultBox { box.assembly, box.weight });
    }
    return detail::toQVariantWithReferencer(referencer, forms);
}

} // namespace

QVariant toQVariantFutureResult(const FutureHandle& handle, ApiReferencer& referencer)
{
    return std::visit(
        [&](const auto& pointer) -> QVariant {
            // Must precede valueOf, whose argument dereferences the pointer.
            if (!pointer) {
                throw NKexception("Invalid future.");
            }
            return scriptValue(valueOf(*pointer), referencer);
        },
        handle.variant());
}

} // namespace kelo::backend
