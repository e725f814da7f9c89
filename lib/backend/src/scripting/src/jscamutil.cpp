/*
 * Gives scripts access to flat part representations: it extracts their regions, engravings and
 * nestings, builds them from layered drawings, measures them and writes LST machine programs. A
 * method reads its handles into shared native objects, works on those and converts the outcome
 * back to script values. Several methods depend on isNesting(): the measuring ones refuse
 * nestings, while the nesting ones and createLst need one. Refusals emit throwErrorSignal and
 * return a neutral value; the two nesting extractors return undefined without a signal.
 */
#include "jscamutil.h"

#include "apireadonlyvector.h"
#include "fromqvariant.h"
#include "geometryarguments.h"
#include "geometrychecks.h"
#include "largeresult.h"
#include "lstarguments.h"
#include "lstcutvalues.h"
#include "scriptargument.h"
#include "toqvariant.h"

#include <kelo/base/cam/nestingscene.h>
#include <kelo/base/cam/twodimrepfromsegments.h>
#include <kelo/base/cam/twodimrepresentation.h>
#include <nkgeo/box.h>
#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/d2/layered.h>
#include <nkgeo/d2/scene.h>

#include <QJSEngine>
#include <QVariantList>
#include <QVariantMap>

#include <nkcam/manufacturer/trumpf/lst/createlst.h>
#include <nkcam/manufacturer/trumpf/lst/partservices.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace kelo::backend {

namespace {

using TwoDimRepRef = std::shared_ptr<const cam::TwoDimRepresentation>;
using SceneRef = std::shared_ptr<const nkgeo::d2::Scene>;

// The segments of the listed layers, layer by layer in the given order and,
// within a layer, path by path: a layer listed twice counts twice.
std::vector<nkgeo::d2::Segment> layerSegments(
    const nkgeo::d2::Layered& layered, const std::vector<std::uint32_t>& descriptors)
{
    std::vector<nkgeo::d2::Segment> segments;
    for (const auto descriptor : descriptors) {
        // A descriptor beyond the layer table is skipped without a report. Callers that want an
        // error must check first, as twoDimRepFromLayered does with toLayerIndices.
        if (descriptor >= layered.layerToLayeredPathDescriptors.size()) {
            continue;
        }
        for (const auto path : layered.layerToLayeredPathDescriptors[descriptor]) {
            // Layers refer to paths by index, so a stale index is passed over here instead of
            // reading past the end of layeredPaths.
            if (path < layered.layeredPaths.size()) {
                const auto& segmentsOfPath = layered.layeredPaths[path].second;
                segments.insert(segments.end(), segmentsOfPath.begin(), segmentsOfPath.end());
            }
        }
    }
    return segments;
}

// Wraps an outcome as a tagged map: the script looks at "type" first and then knows which keys
// "content" may hold. The twoDimRepFromLayered outcomes use "success", "partInvalid" and
// "engravingInvalid".
QVariantMap importResult(const char* type, QVariantMap content)
{
    return QVariantMap { { QStringLiteral("type"), QString::fromLatin1(type) },
        { QStringLiteral("content"), std::move(content) } };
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
        const auto rep = readScriptArgument<JsCamUtil, "extractInnerOuterPolygons", 0>(referencer(), twoDimRep);
        // The regions of a part of many edges and holes: see largeResult.
        return largeResult(qjsEngine(this), detail::toQVariant(rep->innerOuterPolygons));
    });
}

QVariant JsCamUtil::extractOverlappingAreas(const QVariant& twoDimRep)
{
    return invoke("extractOverlappingAreas", [&] {
        const auto rep = readScriptArgument<JsCamUtil, "extractOverlappingAreas", 0>(referencer(), twoDimRep);
        return detail::toQVariant(rep->overlappingAreas);
    });
}

QVariant JsCamUtil::extractEngravings(const QVariant& twoDimRep)
{
    return invoke("extractEngravings", [&] {
        const auto rep = readScriptArgument<JsCamUtil, "extractEngravings", 0>(referencer(), twoDimRep);
        // The engravings are copied into a scene of their own, so the returned handle does not
        // depend on the representation staying alive.
        return detail::toQVariantWithReferencer(
            *referencer(), SceneRef(std::make_shared<nkgeo::d2::Scene>(rep->engravings)));
    });
}

QVariant JsCamUtil::twoDimRepFromLayered(
    const QVariant& layered, const QVariant& cuttingLayers, const QVariant& engravingLayers, const QVariant& tolerance)
{
    // The return type is spelled out because the branches return a QVariantMap, which has to
    // become a QVariant.
    return invoke("twoDimRepFromLayered", [&]() -> QVariant {
        const auto closing = readScriptArgument<JsCamUtil, "twoDimRepFromLayered", 3>(referencer(), tolerance);
        const auto engraving = readScriptArgument<JsCamUtil, "twoDimRepFromLayered", 2>(referencer(), engravingLayers);
        const auto cutting = readScriptArgument<JsCamUtil, "twoDimRepFromLayered", 1>(referencer(), cuttingLayers);
        const auto drawing = readScriptArgument<JsCamUtil, "twoDimRepFromLayered", 0>(referencer(), layered);
        // Shared answer for unusable arguments: "partInvalid" with empty content. A drawing that
        // fails in the import has the same type, but may carry a problematicPoint; bad arguments
        // also raise the signal.
        const auto invalid = importResult("partInvalid", {});
        // Script layer numbers arrive signed. toLayerIndices checks them against this drawing and
        // yields no value if one does not fit, so a single bad entry refuses the whole call.
        const auto cuttingDescriptors
            = toLayerIndices(std::vector<std::int32_t>(cutting.begin(), cutting.end()), drawing);
        if (!cuttingDescriptors) {
            emit throwErrorSignal(QStringLiteral(
                "cam.util.twoDimRepFromLayered():  At least one invalid cutting layer descriptor submitted"));
            return invalid;
        }
        const auto engravingDescriptors
            = toLayerIndices(std::vector<std::int32_t>(engraving.begin(), engraving.end()), drawing);
        if (!engravingDescriptors) {
            emit throwErrorSignal(QStringLiteral(
                "cam.util.twoDimRepFromLayered():  At least one invalid engraving layer descriptor submitted"));
            return invalid;
        }
        // Contours are closed within the tolerance: a negative or undefined one
        // would close nothing and pass for a drawing that is no part.
        if (!std::isfinite(closing) || closing < 0.0) {
            emit throwErrorSignal(QStringLiteral("cam.util.twoDimRepFromLayered():  Tolerance invalid"));
            return invalid;
        }
        // Cutting and engraving segments go in as separate lists. A layer named in both therefore
        // contributes its segments to both.
        const auto result = cam::twoDimRepFromSegments(
            layerSegments(drawing, *cuttingDescriptors), layerSegments(drawing, *engravingDescriptors), closing, 1.0);
        if (const auto* part = std::get_if<cam::TwoDimImportPartInvalid>(&result)) {
            QVariantMap content;
            // The point is optional for an invalid part, so a script has to test for the key
            // before using it. For invalid engravings it is present in every case.
            if (part->problematicPoint) {
                content.insert(QStringLiteral("problematicPoint"), detail::toQVariant(*part->problematicPoint));
            }
            return importResult("partInvalid", content);
        }
        if (const auto* engravings = std::get_if<cam::TwoDimImportEngravingInvalid>(&result)) {
            return importResult("engravingInvalid",
                { { QStringLiteral("problematicPoint"), detail::toQVariant(engravings->problematicPoint) } });
        }
        // Success is what remains after the two failure cases. std::get throws if the variant
        // holds something else, so a further outcome type needs its own branch above.
        return importResult("success",
            { { QStringLiteral("twoDimRep"),
                detail::toQVariantWithReferencer(
                    *referencer(), std::get<cam::TwoDimImportSuccess>(result).twoDimRep) } });
    });
}

// The result is a plain area, with no thickness involved: the outer contours minus their holes. A
// 100 x 50 outline with one 10 x 10 hole gives 5000 - 100 = 4900.
QVariant JsCamUtil::twoDimRepVolume(const QVariant& twoDimRep)
{
    return invoke("twoDimRepVolume", [&] {
        const auto rep = readScriptArgument<JsCamUtil, "twoDimRepVolume", 0>(referencer(), twoDimRep);
        if (rep->isNesting()) {
            emit throwErrorSignal(QStringLiteral("cam.util.twoDimRepVolume() must not be called for nestings"));
            return QVariant(0.0);
        }
        double area = 0.0;
        for (const auto& iop : rep->innerOuterPolygons) {
            // The sign of a polygon's area may depend on its direction of travel. Taking absolute
            // values makes outlines add and holes subtract whichever way they run.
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
        const auto rep = readScriptArgument<JsCamUtil, "boundingBox2", 0>(referencer(), twoDimRep);
        nkgeo::Box2d box;
        // A nesting raises the signal and returns the box as it was default-constructed, so the
        // script still gets a value of the usual form.
        if (rep->isNesting()) {
            emit throwErrorSignal(QStringLiteral("cam.util.boundingBox2() must not be called for nestings"));
            return detail::toQVariant(box);
        }
        // Outer contours are enough, since holes lie inside them and cannot widen the box. Without
        // any polygon the box stays as constructed.
        for (const auto& iop : rep->innerOuterPolygons) {
            nkgeo::extend(box, iop.outerPolygon.boundingBox());
        }
        return detail::toQVariant(box);
    });
}

namespace {

// Logs a warning on every call and changes nothing else; the deprecated method goes on to do its
// work. Callers log before they test for a nesting, so calls that yield nothing are logged too.
void deprecated(const char* implementation)
{
    SPDLOG_WARN("{}::{}(): Function is deprecated - use kelo.cam.nest2 API instead", "cam.util", implementation);
}

// Covers the parts where they lie on the sheet, not the sheet itself. Each part is transformed
// before its box is taken, because a box taken first and then rotated would generally be too
// large. An unknown partIndex makes at() throw std::out_of_range.
nkgeo::Box2d placedBox(const cam::NestingResult& result, const cam::nestingdata::api::Nesting& nesting)
{
    nkgeo::Box2d box;
    for (const auto& placed : nesting.nestedParts) {
        const auto mapped = nkgeo::d2::transform(result.parts.at(placed.partIndex).iop, placed.transformation);
        nkgeo::extend(box, mapped.outerPolygon.boundingBox());
    }
    return box;
}

} // namespace

namespace detail {
namespace {

// One list of placed parts per sheet, or undefined when there is no nesting.
QVariant toQVariantNestedPartsOrUndefined(const std::optional<QVariantList>& sheets)
{
    return sheets ? QVariant(*sheets) : QVariant();
}

} // namespace
} // namespace detail

QVariant JsCamUtil::extractNesting(const QVariant& twoDimRep)
{
    return invoke("extractNesting", [&] {
        const auto rep = readScriptArgument<JsCamUtil, "extractNesting", 0>(referencer(), twoDimRep);
        deprecated("extractNestingImpl");
        if (!rep->isNesting()) {
            return QVariant();
        }
        QVariantList sheets;
        for (const auto& nesting : rep->nestingResult.nestings) {
            // The sheet size comes from the boundary's bounding box, so its position drops out: an
            // outline from x = 10 to x = 1010 has dimX 1000. For an outline that is not a
            // rectangle these are the outer dimensions.
            const auto& box = rep->nestingResult.boundaries.at(nesting.targetBoundaryIndex).polygon.boundingBox();
            sheets.push_back(QVariantMap { { QStringLiteral("dimX"), box.upper[0] - box.lower[0] },
                { QStringLiteral("dimY"), box.upper[1] - box.lower[1] },
                { QStringLiteral("multiplicity"), nesting.multiplicity } });
        }
        return QVariant(QVariantMap { { QStringLiteral("sheets"), sheets } });
    });
}

QVariant JsCamUtil::extractNestingParts(const QVariant& twoDimRep)
{
    return invoke("extractNestingParts", [&] {
        const auto rep = readScriptArgument<JsCamUtil, "extractNestingParts", 0>(referencer(), twoDimRep);
        deprecated("extractNestingPartsImpl");
        if (!rep->isNesting()) {
            return detail::toQVariantNestedPartsOrUndefined(std::nullopt);
        }
        QVariantList nestings;
        for (const auto& nesting : rep->nestingResult.nestings) {
            QVariantList parts;
            for (const auto& placed : nesting.nestedParts) {
                // The polygon is given in the part's own coordinates with the placement beside it.
                // A script has to apply coordinateSystem itself to find the part on the sheet.
                parts.push_back(
                    QVariantMap { { QStringLiteral("innerOuterPolygon"),
                                      detail::toQVariant(rep->nestingResult.parts.at(placed.partIndex).iop) },
                        { QStringLiteral("coordinateSystem"), detail::toQVariant(placed.transformation) } });
            }
            nestings.push_back(parts);
        }
        return detail::toQVariantNestedPartsOrUndefined(nestings);
    });
}

QVariant JsCamUtil::computeNestingBoundingBoxes(const QVariant& twoDimRep)
{
    return invoke("computeNestingBoundingBoxes", [&] {
        const auto rep = readScriptArgument<JsCamUtil, "computeNestingBoundingBoxes", 0>(referencer(), twoDimRep);
        deprecated("computeNestingBoundingBoxesImpl");
        QVariantList boxes;
        // Unlike the two extractors above, a representation without a nesting is an error here:
        // the signal is raised and an empty list returned.
        if (!rep->isNesting()) {
            emit throwErrorSignal(QStringLiteral("geo.util.boundingBoxes(): No nesting in `TwoDimRepresentation`"));
            return QVariant(boxes);
        }
        for (const auto& nesting : rep->nestingResult.nestings) {
            boxes.push_back(detail::toQVariant(placedBox(rep->nestingResult, nesting)));
        }
        return QVariant(boxes);
    });
}

QVariant JsCamUtil::addNestingToScene(const QVariant& scene, const QVariant& twoDimRep, const QVariant& style)
{
    return invoke("addNestingToScene", [&] {
        const auto st = readScriptArgument<JsCamUtil, "addNestingToScene", 2>(referencer(), style);
        const auto rep = readScriptArgument<JsCamUtil, "addNestingToScene", 1>(referencer(), twoDimRep);
        const auto given = readScriptArgument<JsCamUtil, "addNestingToScene", 0>(referencer(), scene);
        // The scene behind the handle is const and may be shared, so the nesting is appended to a
        // copy. The script has to use the returned scene; the one it passed in stays unchanged.
        auto copy = std::make_shared<nkgeo::d2::Scene>(*given);
        // A style without a stroke width draws with 1.0.
        copy->append(cam::createNestingScene(*rep, st.strokeWidth.value_or(1.0)));
        return detail::toQVariantWithReferencer(*referencer(), SceneRef(std::move(copy)));
    });
}

namespace {

// The nesting of a sheet node fills one sheet outline: every layout is a
// sheet program on the same sheet.
std::optional<cam::LstNesting> lstNesting(const cam::NestingResult& result, QString& fault)
{
    cam::LstNesting nesting;
    // Parts are copied in their original order, so a partIndex means the same part before and
    // after the conversion.
    for (const auto& part : result.parts) {
        nesting.parts.push_back(part.iop);
    }
    const std::uint32_t boundary = result.nestings.front().targetBoundaryIndex;
    if (boundary >= result.boundaries.size()) {
        fault = QStringLiteral("Nesting without sheet outline");
        return std::nullopt;
    }
    nesting.sheet = result.boundaries[boundary].polygon;
    for (const auto& layout : result.nestings) {
        // Layouts are compared by boundary index, not by shape: two boundaries of equal size still
        // count as different sheets.
        if (layout.targetBoundaryIndex != boundary) {
            fault = QStringLiteral("Nestings on different sheets cannot share one LST job");
            return std::nullopt;
        }
        cam::NestingLayout converted;
        converted.multiplicity = layout.multiplicity;
        for (const auto& placed : layout.nestedParts) {
            // Indices are checked here so that the writer never receives a placement pointing
            // outside the parts list. With 3 parts, 0 to 2 are valid and 3 is refused.
            if (placed.partIndex >= nesting.parts.size()) {
                fault = QStringLiteral("Nesting places a part it does not hold");
                return std::nullopt;
            }
            converted.placements.push_back({ placed.partIndex, placed.transformation });
        }
        nesting.layouts.push_back(std::move(converted));
    }
    return nesting;
}

} // namespace

QVariant JsCamUtil::createLst(const QVariant& twoDimRep, const QVariant& parameters)
{
    // The parameters are loaded below without readScriptArgument, so nothing else ties that code
    // to the ScriptMethods row. This check stops the build if the two drift apart.
    static_assert(std::is_same_v<ScriptArgument<JsCamUtil, "createLst", 1>, ScriptLstParameters>);
    return invoke("createLst", [&] {
        const auto settings
            = detail::loadScriptValue<ScriptLstParameters, cam::sheet::LstCreationParameters>(referencer(), parameters)
                  .value;
        const auto rep = detail::fromQVariant<TwoDimRepRef>(referencer(), twoDimRep);
        if (!rep->isNesting()) {
            emit throwErrorSignal(QStringLiteral("cam.util.createLst() must be called for nestings"));
            return QVariant(QString());
        }
        QString fault;
        const auto nesting = lstNesting(rep->nestingResult, fault);
        if (!nesting) {
            emit throwErrorSignal(QStringLiteral("cam.util.createLst(): ") + fault);
            return QVariant(QString());
        }
        // Starts from the standard services and replaces only the source of the tabulated cut
        // values with the built-in one.
        cam::LstServices services = cam::lstServices();
        services.tabulatedCutValues = builtInCutValues;
        std::string failure;
        const std::string program = cam::createLst(*nesting, settings, services, &failure);
        // The writer gives the empty text for any failure: a program file
        // without content must not pass for a written program, and the
        // script is told why.
        if (program.empty()) {
            // The reason is appended only when the writer gave one, so the message does not end in
            // a bare colon.
            QString message = QStringLiteral("cam.util.createLst(): The LST program could not be written");
            if (!failure.empty()) {
                message += QStringLiteral(": ") + QString::fromStdString(failure);
            }
            emit throwErrorSignal(message);
            return QVariant(QString());
        }
        return QVariant(QString::fromUtf8(program.data(), static_cast<int>(program.size())));
    });
}

} // namespace kelo::backend
