#include "jsbrep.h"

#include "fromqvariant.h"
#include "toqvariant.h"

#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/brepgeometry.h>

#include <memory>

namespace kelo::backend {

namespace {

using BrepRef = std::shared_ptr<const nkgeo::d3::Brep>;

} // namespace

JsBrep::JsBrep(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsBrep::~JsBrep() = default;

QVariant JsBrep::toPolyJson(const QVariant& brep)
{
    return invoke("toPolyJson", [&]() -> QVariant {
        (void)detail::fromQVariant<BrepRef>(referencer(), brep);
        throw NKexception("three.js JSON output of bodies is not available in this version");
    });
}

QVariant JsBrep::area(const QVariant& brep)
{
    return invoke(
        "area", [&] { return QVariant(nkgeo::d3::area(*detail::fromQVariant<BrepRef>(referencer(), brep))); });
}

QVariant JsBrep::faceArea(const QVariant& brep, const QVariant& fd)
{
    return invoke("faceArea", [&] {
        const auto face = detail::fromQVariant<unsigned int>(referencer(), fd);
        const auto body = detail::fromQVariant<BrepRef>(referencer(), brep);
        if (!body->isValid(nkgeo::d3::FaceDescriptor(face))) {
            emit throwErrorSignal(QStringLiteral("FaceDescriptor invalid"));
            return QVariant(0.0);
        }
        return QVariant(nkgeo::d3::faceArea(*body, nkgeo::d3::FaceDescriptor(face)));
    });
}

} // namespace kelo::backend
