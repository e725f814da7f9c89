#include "jscamutil.h"

#include "fromqvariant.h"
#include "geometryarguments.h"
#include "toqvariant.h"

#include <kelo/base/cam/twodimrepresentation.h>
#include <nkgeo/box.h>
#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/d2/scene.h>

#include <QVariantList>

#include <algorithm>
#include <cmath>
#include <memory>

namespace kelo::backend {

namespace {

using TwoDimRepRef = std::shared_ptr<const cam::TwoDimRepresentation>;
using SceneRef = std::shared_ptr<const nkgeo::d2::Scene>;

QString text(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<int>(text.size()));
}

} // namespace

JsCamUtil::JsCamUtil(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsCamUtil::~JsCamUtil() = default;

QVariant JsCamUtil::extractInnerOuterPolygons(const QVariant& twoDimRep)
{
    return invoke("extractInnerOuterPolygons", [&] {
        const auto rep = detail::fromQVariant<TwoDimRepRef>(referencer(), twoDimRep);
        return detail::toQVariant(rep->innerOuterPolygons);
    });
}

QVariant JsCamUtil::extractOverlappingAreas(const QVariant& twoDimRep)
{
    return invoke("extractOverlappingAreas", [&] {
        const auto rep = detail::fromQVariant<TwoDimRepRef>(referencer(), twoDimRep);
        return detail::toQVariant(rep->overlappingAreas);
    });
}

QVariant JsCamUtil::extractEngravings(const QVariant& twoDimRep)
{
    return invoke("extractEngravings", [&] {
        const auto rep = detail::fromQVariant<TwoDimRepRef>(referencer(), twoDimRep);
        return detail::toQVariantWithReferencer(
            *referencer(), SceneRef(std::make_shared<nkgeo::d2::Scene>(rep->engravings)));
    });
}

QVariant JsCamUtil::twoDimRepVolume(const QVariant& twoDimRep)
{
    return invoke("twoDimRepVolume", [&] {
        const auto rep = detail::fromQVariant<TwoDimRepRef>(referencer(), twoDimRep);
        if (rep->isNesting()) {
            emit throwErrorSignal(QStringLiteral("cam.util.twoDimRepVolume() must not be called for nestings"));
            return QVariant(0.0);
        }
        double area = 0.0;
        for (const auto& iop : rep->innerOuterPolygons) {
            area += std::abs(iop.outerPolygon.area());
            for (const auto& inner : iop.innerPolygons) {
                area -= std::abs(inner.area());
            }
        }
        return QVariant(area);
    });
}

QVariant JsCamUtil::boundingBox2(const QVariant& twoDimRep)
{
    return invoke("boundingBox2", [&] {
        const auto rep = detail::fromQVariant<TwoDimRepRef>(referencer(), twoDimRep);
        nkgeo::Box2d box;
        if (rep->isNesting()) {
            emit throwErrorSignal(QStringLiteral("cam.util.boundingBox2() must not be called for nestings"));
            return detail::toQVariant(box);
        }
        for (const auto& iop : rep->innerOuterPolygons) {
            nkgeo::extend(box, iop.outerPolygon.boundingBox());
        }
        return detail::toQVariant(box);
    });
}

// The nesting records of sheets come with the nesting of work steps: until
// then a call that reads a nesting is an error, not an empty answer that
// would pass for a sheet without parts.
QVariant JsCamUtil::nestingsNotAvailable(std::string_view method, const QVariant& twoDimRep, QVariant result)
{
    return invoke(method, [&] {
        detail::fromQVariant<TwoDimRepRef>(referencer(), twoDimRep);
        emit throwErrorSignal(QStringLiteral("cam.util.") + text(method)
            + QStringLiteral("(): Nestings are not available in this program yet"));
        return result;
    });
}

QVariant JsCamUtil::extractNesting(const QVariant& twoDimRep)
{
    return nestingsNotAvailable("extractNesting", twoDimRep, QVariant());
}

QVariant JsCamUtil::extractNestingParts(const QVariant& twoDimRep)
{
    return nestingsNotAvailable("extractNestingParts", twoDimRep, QVariant());
}

QVariant JsCamUtil::computeNestingBoundingBoxes(const QVariant& twoDimRep)
{
    return nestingsNotAvailable("computeNestingBoundingBoxes", twoDimRep, QVariantList());
}

QVariant JsCamUtil::addNestingToScene(const QVariant& /*scene*/, const QVariant& twoDimRep, const QVariant& /*style*/)
{
    return nestingsNotAvailable("addNestingToScene", twoDimRep, QVariant());
}

QVariant JsCamUtil::createLst(const QVariant& twoDimRep, const QVariant& /*parameters*/)
{
    return nestingsNotAvailable("createLst", twoDimRep, QVariant(QString()));
}

} // namespace kelo::backend
