/*
 * Starts 2D nestings for scripts and answers questions about finished ones. asyncNest() gives a
 * future of a TwoDimRepresentation, and the other methods read the nestingResult of such a
 * representation. Descriptors are plain indexes into nestingResult.nestings or
 * nestingResult.parts, so one has a meaning only together with the representation it came from.
 * The queries read their arguments last to first, check isNesting(), check any descriptor and then
 * compute. A failed check emits throwErrorSignal and still returns a fallback value, since
 * emitting does not end the lambda.
 */
#include "jsnest2.h"

#include "fromqvariant.h"
#include "geometryarguments.h"
#include "geometrychecks.h"
#include "nestorforms.h"
#include "scriptargument.h"
#include "toqvariant.h"

#include <kelo/base/cam/sheetnesting.h>
#include <kelo/base/cam/twodimrepresentation.h>
#include <nkgeo/box.h>
#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/d2/scene.h>
#include <nkqtbase/future.h>

#include <QVariantList>
#include <QVariantMap>

#include <cmath>
#include <memory>
#include <optional>

namespace kelo::backend {

namespace {

using TwoDimRepRef = std::shared_ptr<const cam::TwoDimRepresentation>;
using SceneRef = std::shared_ptr<const nkgeo::d2::Scene>;
using NestingFuture = nkqtbase::Future<std::optional<TwoDimRepRef>>;

template <class T> T arg(ApiReferencer* referencer, const QVariant& value)
{
    return detail::fromQVariant<T>(referencer, value);
}

// Builds the text of a script error: failure("partIopImpl", "part descriptor out of bounds") gives
// "cam.nest2.partIopImpl(): part descriptor out of bounds".
QString failure(const char* work, const char* what)
{
    return QStringLiteral("cam.nest2.") + QLatin1String(work) + QStringLiteral("(): ") + QLatin1String(what);
}

// Tells whether a script's signed number is an index below count. The cast to unsigned covers
// negative input in the same comparison: with 3 parts, 0 to 2 pass, 3 fails, and -1 becomes
// 4294967295 and fails too. With a count of 0 every descriptor fails.
bool validDescriptor(std::int32_t descriptor, std::size_t count)
{
    return static_cast<std::uint32_t>(descriptor) < count;
}

// Joins the boxes of the parts as placed, not as stored: each part is moved by its own
// transformation before it is measured. Outer polygons are enough, because holes lie inside them.
// A nesting without parts gives the default-constructed box.
nkgeo::Box2d boundingBoxOf(const cam::NestingResult& result, const cam::nestingdata::api::Nesting& nesting)
{
    nkgeo::Box2d box;
    for (const auto& placed : nesting.nestedParts) {
        const auto mapped = nkgeo::d2::transform(result.parts.at(placed.partIndex).iop, placed.transformation);
        nkgeo::extend(box, mapped.outerPolygon.boundingBox());
    }
    return box;
}

} // namespace

JsNest2::JsNest2(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsNest2::~JsNest2() = default;

// Reads the config before the input, so when both are bad the config's failure is reported.
// Nothing is started until both are read and nestingSettings() has accepted them.
QVariant JsNest2::asyncNest(const QVariant& nestorInput, const QVariant& nestorConfig)
{
    return invoke("asyncNest", [&]() -> QVariant {
        const auto config = readScriptArgument<JsNest2, "asyncNest", 1>(referencer(), nestorConfig);
        auto input = readScriptArgument<JsNest2, "asyncNest", 0>(referencer(), nestorInput);
        // Input the nesting cannot work with is the caller's error, reported
        // now rather than as a failed future later.
        cam::nestingSettings(input, config, false);
        // The task owns its data: input is moved in, config is copied, and this object is not
        // captured, so the work does not depend on the script object staying alive. The move has
        // to follow the check above, which still reads input.
        const auto future = NestingFuture::start(threaded(), [input = std::move(input), config] {
            std::optional<TwoDimRepRef> result;
            // When nest() gives no result, the future finishes with an empty optional rather than
            // an error.
            if (auto rep = cam::nest2::nest(input, config)) {
                result = std::make_shared<const cam::TwoDimRepresentation>(std::move(*rep));
            }
            return result;
        });
        return detail::toQVariantWithReferencer(*referencer(), future);
    });
}

// Lists the indexes of the nestings: 3 of them give [0, 1, 2]. A nesting result that holds none
// gives an empty list without an error.
QVariant JsNest2::nestingDescriptors(const QVariant& twoDimRep)
{
    return invoke("nestingDescriptors", [&] {
        const auto rep = readScriptArgument<JsNest2, "nestingDescriptors", 0>(referencer(), twoDimRep);
        QVariantList list;
        if (!rep->isNesting()) {
            emit throwErrorSignal(failure("nestingDescriptorsImpl", "TwoDimRepresentation invalid"));
            return QVariant(list);
        }
        for (std::size_t i = 0; i < rep->nestingResult.nestings.size(); ++i) {
            list.push_back(static_cast<int>(i));
        }
        return QVariant(list);
    });
}

QVariant JsNest2::partDescriptors(const QVariant& twoDimRep)
{
    return invoke("partDescriptors", [&] {
        const auto rep = readScriptArgument<JsNest2, "partDescriptors", 0>(referencer(), twoDimRep);
        QVariantList list;
        if (!rep->isNesting()) {
            emit throwErrorSignal(failure("partDescriptorsImpl", "TwoDimRepresentation invalid"));
            return QVariant(list);
        }
        for (std::size_t i = 0; i < rep->nestingResult.parts.size(); ++i) {
            list.push_back(static_cast<int>(i));
        }
        return QVariant(list);
    });
}

// Gives the index of the first part whose polygon equals iop. The comparison uses the polygon as
// stored, before any placement, so a polygon already moved to its place in a nesting matches only
// if the move left it unchanged.
QVariant JsNest2::partDescriptorFromIop(const QVariant& twoDimRep, const QVariant& iop)
{
    return invoke("partDescriptorFromIop", [&] {
        const auto polygon = readScriptArgument<JsNest2, "partDescriptorFromIop", 1>(referencer(), iop);
        const auto rep = readScriptArgument<JsNest2, "partDescriptorFromIop", 0>(referencer(), twoDimRep);
        if (!rep->isNesting()) {
            emit throwErrorSignal(failure("partDescriptorFromIopImpl", "TwoDimRepresentation invalid"));
            return QVariant(0);
        }
        const auto& parts = rep->nestingResult.parts;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (parts[i].iop == polygon) {
                return QVariant(static_cast<int>(i));
            }
        }
        // No match is an answer, not an error: the invalid QVariant keeps it apart from descriptor
        // 0.
        return QVariant();
    });
}

// Takes the polygon to look for from a second representation, then searches as
// partDescriptorFromIop() does.
QVariant JsNest2::partDescriptorFromTwoDimRep(const QVariant& nestingTwoDimRep, const QVariant& partTwoDimRep)
{
    return invoke("partDescriptorFromTwoDimRep", [&] {
        const auto part = readScriptArgument<JsNest2, "partDescriptorFromTwoDimRep", 1>(referencer(), partTwoDimRep);
        const auto rep = readScriptArgument<JsNest2, "partDescriptorFromTwoDimRep", 0>(referencer(), nestingTwoDimRep);
        if (!rep->isNesting()) {
            emit throwErrorSignal(failure("partDescriptorFromTwoDimRepImpl", "TwoDimRepresentation invalid"));
            return QVariant(0);
        }
        // The search compares a single polygon, so a part representation with none or several is
        // refused. This check also guarantees that front() below has an element.
        if (part->innerOuterPolygons.size() != 1) {
            emit throwErrorSignal(failure("partDescriptorFromTwoDimRepImpl", "partTwoDimRep invalid"));
            return QVariant(0);
        }
        const auto& parts = rep->nestingResult.parts;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (parts[i].iop == part->innerOuterPolygons.front()) {
                return QVariant(static_cast<int>(i));
            }
        }
        return QVariant();
    });
}

// Gives the part's polygon in its own coordinates; the transformation that places it comes from
// nesting().
QVariant JsNest2::partIop(const QVariant& twoDimRep, const QVariant& partDescriptor)
{
    return invoke("partIop", [&] {
        const auto descriptor = readScriptArgument<JsNest2, "partIop", 1>(referencer(), partDescriptor);
        const auto rep = readScriptArgument<JsNest2, "partIop", 0>(referencer(), twoDimRep);
        if (!rep->isNesting()) {
            emit throwErrorSignal(failure("partIopImpl", "TwoDimRepresentation invalid"));
            return detail::toQVariant(nkgeo::d2::InnerOuterPolygon {});
        }
        if (!validDescriptor(descriptor, rep->nestingResult.parts.size())) {
            emit throwErrorSignal(failure("partIopImpl", "part descriptor out of bounds"));
            return detail::toQVariant(nkgeo::d2::InnerOuterPolygon {});
        }
        // The unchecked [] relies on validDescriptor() having refused negative and too large
        // numbers.
        return detail::toQVariant(rep->nestingResult.parts[static_cast<std::size_t>(descriptor)].iop);
    });
}

// Gives one entry per placement, so a part placed twice appears twice, with the same descriptor
// and a transformation for each. The descriptor is the placement's partIndex, the number that
// partIop() takes.
QVariant JsNest2::nesting(const QVariant& twoDimRep, const QVariant& nestingDescriptor)
{
    return invoke("nesting", [&] {
        const auto descriptor = readScriptArgument<JsNest2, "nesting", 1>(referencer(), nestingDescriptor);
        const auto rep = readScriptArgument<JsNest2, "nesting", 0>(referencer(), twoDimRep);
        QVariantList list;
        if (!rep->isNesting()) {
            emit throwErrorSignal(failure("nestingImpl", "TwoDimRepresentation invalid"));
            return QVariant(list);
        }
        if (!validDescriptor(descriptor, rep->nestingResult.nestings.size())) {
            emit throwErrorSignal(failure("nestingImpl", "nestingDescriptor out of bounds"));
            return QVariant(list);
        }
        for (const auto& placed : rep->nestingResult.nestings[static_cast<std::size_t>(descriptor)].nestedParts) {
            list.push_back(QVariantMap { { QStringLiteral("descriptor"), static_cast<int>(placed.partIndex) },
                { QStringLiteral("transformation"), detail::toQVariant(placed.transformation) } });
        }
        return QVariant(list);
    });
}

QVariant JsNest2::nestingBoundingBox(const QVariant& twoDimRep, const QVariant& nestingDescriptor)
{
    return invoke("nestingBoundingBox", [&] {
        const auto descriptor = readScriptArgument<JsNest2, "nestingBoundingBox", 1>(referencer(), nestingDescriptor);
        const auto rep = readScriptArgument<JsNest2, "nestingBoundingBox", 0>(referencer(), twoDimRep);
        if (!rep->isNesting()) {
            emit throwErrorSignal(failure("nestingBoundingBoxImpl", "TwoDimRepresentation invalid"));
            return detail::toQVariant(nkgeo::Box2d {});
        }
        if (!validDescriptor(descriptor, rep->nestingResult.nestings.size())) {
            emit throwErrorSignal(failure("nestingBoundingBoxImpl", "nestingDescriptor out of bounds"));
            return detail::toQVariant(nkgeo::Box2d {});
        }
        return detail::toQVariant(
            boundingBoxOf(rep->nestingResult, rep->nestingResult.nestings[static_cast<std::size_t>(descriptor)]));
    });
}

QVariant JsNest2::nestingTargetBoundary(const QVariant& twoDimRep, const QVariant& nestingDescriptor)
{
    return invoke("nestingTargetBoundary", [&] {
        const auto descriptor
            = readScriptArgument<JsNest2, "nestingTargetBoundary", 1>(referencer(), nestingDescriptor);
        const auto rep = readScriptArgument<JsNest2, "nestingTargetBoundary", 0>(referencer(), twoDimRep);
        if (!rep->isNesting()) {
            emit throwErrorSignal(failure("nestingTargetBoundaryImpl", "TwoDimRepresentation invalid"));
            return detail::toQVariant(nkgeo::d2::Polygon {});
        }
        if (!validDescriptor(descriptor, rep->nestingResult.nestings.size())) {
            emit throwErrorSignal(failure("nestingTargetBoundaryImpl", "nestingDescriptor out of bounds"));
            return detail::toQVariant(nkgeo::d2::Polygon {});
        }
        // A nesting stores the index of its boundary, not the polygon, so this goes from the
        // descriptor to the nesting and from there into the boundaries of the whole result.
        const auto& nesting = rep->nestingResult.nestings[static_cast<std::size_t>(descriptor)];
        return detail::toQVariant(rep->nestingResult.boundaries.at(nesting.targetBoundaryIndex).polygon);
    });
}

// Gives the stored count. netVolumeNestedParts() does not multiply by it: a nesting of 70 with
// multiplicity 3 is still reported there as 70.
QVariant JsNest2::nestingMultiplicity(const QVariant& twoDimRep, const QVariant& nestingDescriptor)
{
    return invoke("nestingMultiplicity", [&] {
        const auto descriptor = readScriptArgument<JsNest2, "nestingMultiplicity", 1>(referencer(), nestingDescriptor);
        const auto rep = readScriptArgument<JsNest2, "nestingMultiplicity", 0>(referencer(), twoDimRep);
        if (!rep->isNesting()) {
            emit throwErrorSignal(failure("nestingMultiplicityImpl", "TwoDimRepresentation invalid"));
            return QVariant(0);
        }
        if (!validDescriptor(descriptor, rep->nestingResult.nestings.size())) {
            emit throwErrorSignal(failure("nestingMultiplicityImpl", "nestingDescriptor out of bounds"));
            return QVariant(0);
        }
        return QVariant(rep->nestingResult.nestings[static_cast<std::size_t>(descriptor)].multiplicity);
    });
}

QVariant JsNest2::addNestingToScene(
    const QVariant& scene, const QVariant& twoDimRep, const QVariant& nestingDescriptor, const QVariant& partStyle)
{
    return invoke("addNestingToScene", [&] {
        const auto style = readScriptArgument<JsNest2, "addNestingToScene", 3>(referencer(), partStyle);
        const auto descriptor = readScriptArgument<JsNest2, "addNestingToScene", 2>(referencer(), nestingDescriptor);
        const auto rep = readScriptArgument<JsNest2, "addNestingToScene", 1>(referencer(), twoDimRep);
        const auto given = readScriptArgument<JsNest2, "addNestingToScene", 0>(referencer(), scene);
        // Parts are added to a copy, so the scene passed in stays as it was. The copy is made
        // before the checks because the error branches return it too, with nothing added.
        auto copy = std::make_shared<nkgeo::d2::Scene>(*given);
        if (!rep->isNesting()) {
            emit throwErrorSignal(failure("addNestingToSceneImpl", "TwoDimRepresentation invalid"));
        } else if (!validDescriptor(descriptor, rep->nestingResult.nestings.size())) {
            emit throwErrorSignal(failure("addNestingToSceneImpl", "nestingDescriptor out of bounds"));
        } else {
            const auto [drawing, data] = toGeometrySceneStyle(style);
            const auto& result = rep->nestingResult;
            for (const auto& placed : result.nestings[static_cast<std::size_t>(descriptor)].nestedParts) {
                copy->add(
                    nkgeo::d2::transform(result.parts.at(placed.partIndex).iop, placed.transformation), drawing, data);
            }
        }
        return detail::toQVariantWithReferencer(*referencer(), SceneRef(std::move(copy)));
    });
}

// Sums areas: for each placed part, the outer area less the holes that count. A hole smaller than
// the threshold is treated as solid. With an outer area of 100, holes of 30 and 4 and a threshold
// of 10, the part contributes 70.
QVariant JsNest2::netVolumeNestedParts(
    const QVariant& twoDimRep, const QVariant& nestingDescriptor, const QVariant& innerContourAreaThreshold)
{
    return invoke("netVolumeNestedParts", [&] {
        const auto threshold
            = readScriptArgument<JsNest2, "netVolumeNestedParts", 2>(referencer(), innerContourAreaThreshold);
        const auto descriptor = readScriptArgument<JsNest2, "netVolumeNestedParts", 1>(referencer(), nestingDescriptor);
        const auto rep = readScriptArgument<JsNest2, "netVolumeNestedParts", 0>(referencer(), twoDimRep);
        if (!rep->isNesting()) {
            emit throwErrorSignal(failure("netVolumeNestedPartsImpl", "TwoDimRepresentation invalid"));
            return QVariant(0.);
        }
        const auto& result = rep->nestingResult;
        if (!validDescriptor(descriptor, result.nestings.size())) {
            emit throwErrorSignal(failure("netVolumeNestedPartsImpl", "nestingDescriptor out of bounds"));
            return QVariant(0.);
        }
        const auto& nesting = result.nestings[static_cast<std::size_t>(descriptor)];
        double sum = 0.;
        for (const auto& placed : nesting.nestedParts) {
            const auto& iop = result.parts.at(placed.partIndex).iop;
            // The sign of signedArea() depends on the direction of the outline, so absolute values
            // are used for outlines and holes alike.
            double net = std::abs(iop.outerPolygon.signedArea());
            for (const auto& inner : iop.innerPolygons) {
                const double area = std::abs(inner.signedArea());
                // A hole exactly as large as the threshold is subtracted.
                if (!(area < threshold)) {
                    net -= area;
                }
            }
            sum += net;
        }
        // A hole treated as solid may contain another part, whose area would then count twice. A
        // 10 by 10 part with an ignored hole of 4 that holds a part of 3 sums to 103, and the
        // bounding box limits that to 100. At threshold 0 no hole is ignored, so the limit is
        // skipped.
        if (threshold != 0.) {
            const auto box = boundingBoxOf(result, nesting);
            sum = std::min(sum, (box.upper[1] - box.lower[1]) * (box.upper[0] - box.lower[0]));
        }
        return QVariant(sum);
    });
}

} // namespace kelo::backend
