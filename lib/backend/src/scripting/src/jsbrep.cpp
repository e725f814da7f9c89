/*
 * Answers script calls about boundary-representation bodies: a call reads its script values as the
 * native types listed in ScriptMethods, hands the body to nkgeo and wraps the text or number that
 * comes back in a QVariant.
 */
#include "jsbrep.h"

#include "fromqvariant.h"
#include "scriptargument.h"
#include "toqvariant.h"

#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3/threejs.h>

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
        const std::string text
            = nkgeo::d3::toThreeJsJson(*readScriptArgument<JsBrep, "toPolyJson", 0>(referencer(), brep));
        // The length is passed along, so decoding does not depend on a terminating zero.
        return QVariant(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
    });
}

QVariant JsBrep::area(const QVariant& brep)
{
    return invoke(
        "area", [&] { return QVariant(nkgeo::d3::area(*readScriptArgument<JsBrep, "area", 0>(referencer(), brep))); });
}

QVariant JsBrep::faceArea(const QVariant& brep, const QVariant& fd)
{
    return invoke("faceArea", [&] {
        const auto face = readScriptArgument<JsBrep, "faceArea", 1>(referencer(), fd);
        const auto body = readScriptArgument<JsBrep, "faceArea", 0>(referencer(), brep);
        // A face descriptor has a meaning only for a body that holds it, so it is checked against
        // this body before the area is computed. A mismatch raises the signal and still gives the
        // script a number, 0.0.
        if (!body->isValid(face)) {
            emit throwErrorSignal(QStringLiteral("FaceDescriptor invalid"));
            return QVariant(0.0);
        }
        return QVariant(nkgeo::d3::faceArea(*body, face));
    });
}

} // namespace kelo::backend
