/*
 * Gives scripts read access to assemblies, and makes pictures, glTF and STEP data, recoloured or
 * moved copies and new sheet parts from them. A call goes through invoke under its script name,
 * reads its arguments with readScriptArgument, works on native shared pointers and converts the
 * result back with toQVariant, or with toQVariantWithReferencer for handles and futures.
 * Assemblies are held as pointers to const: the methods that change something work on a deep copy
 * and return that, so the script's original stays as it was. Refused input is reported through
 * throwErrorSignal and followed by an explicit return, as emitting does not leave the function.
 */
#include "jsassembly.h"

#include "apireadonlyvector.h"
#include "assemblyarguments.h"
#include "fromqvariant.h"
#include "geometryarguments.h"
#include "scriptargument.h"
#include "toqvariant.h"

#include <kelo/base/filetype.h>
#include <kelo/scripting/polygonsizelimit.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblypath.h>
#include <nkgeo/d3/assemblyqueries.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/camera.h>
#include <nkgeo/d3/gltf/glb.h>
#include <nkgeo/d3/sheetassembly.h>
#include <nkgeo/d3/stepexport.h>
#include <nkgeo/rigidplacement.h>
#include <nkqtbase/future.h>

#include <QCoreApplication>
#include <QLocale>

#include <nkcommonqt/images/assemblyimage.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace kelo::backend {

namespace {

using AssemblyRef = std::shared_ptr<const nkgeo::d3::Assembly>;
using BrepRef = std::shared_ptr<const nkgeo::d3::Brep>;

template <class T> T arg(ApiReferencer* referencer, const QVariant& value)
{
    return detail::fromQVariant<T>(referencer, value);
}

// The picture size of the assembly renders that scripts ask for.
constexpr std::int32_t pictureWidth = 400;
constexpr std::int32_t pictureHeight = 300;

// Shared by the direct and the asynchronous render, so it may run in a task: it works on its
// arguments and the constants above and touches no member of JsAssembly.
QByteArray renderPng(const AssemblyRef& node, const nkgeo::d3::Camera3& camera)
{
    return nkcommonqt::images::pngBytes(
        nkcommonqt::images::renderAssemblyIntoImage(node, pictureWidth, pictureHeight, camera));
}

// The one material of the script's glTF files, for every body.
std::vector<nkgeo::d3::gltf::MaterialAssignment> scriptMaterials()
{
    nkgeo::d3::gltf::Material material;
    material.metallicFactor = 0.45;
    material.roughnessFactor = 0.4;
    return { { nullptr, material } };
}

QByteArray glbBytes(const nkgeo::d3::Assembly& node)
{
    const std::vector<std::uint8_t> bytes = nkgeo::d3::gltf::createGlb(node, scriptMaterials());
    // The array copies the bytes, which it must, since the vector ends with this function.
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
}

// Empty when the kit could not write the file.
QByteArray stepBytes(const AssemblyRef& node)
{
    nkgeo::d3::StepHeaderTexts header;
    header[1] = (QCoreApplication::applicationName() + QStringLiteral(" (") + QCoreApplication::applicationVersion()
        + QLatin1Char(')'))
                    .toStdString();
    header[4] = "Korvalia GmbH";
    const auto text = nkgeo::d3::createStep(node, header);
    // A failed export raises no script error here: createStep and createFileContent hand the
    // script an empty byte array.
    if (!text) {
        return {};
    }
    return QByteArray(text->data(), static_cast<int>(text->size()));
}

// Why a region and name make no sheet part that the exports can write and
// read back; empty when they do. A STEP file holds numbers of at most the
// largest model coordinate: the points, and the lengths of lines and radii
// of arcs, which its curves are written with.
QString sheetPartFault(const nkgeo::d2::InnerOuterPolygon& region, const QString& name)
{
    // Counts the segments of the outline and its holes together: an outline of 4 lines with two
    // holes of 2 arcs each makes 8. The size limit thus holds for the whole region, and it is
    // tested before the loops below walk the segments.
    std::size_t segments = region.outerPolygon.segments.size();
    for (const auto& inner : region.innerPolygons) {
        segments += inner.segments.size();
    }
    if (QString refusal = polygonSizeRefusal(segments); !refusal.isEmpty()) {
        return refusal;
    }
    // The shortest digits that read back as the same double, so a value just above the bound is
    // not rounded in the message to look equal to it.
    const auto mm = [](double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); };
    const double bound = nkgeo::maxPlacementCoordinate;
    // The holes lie inside the outline.
    const nkgeo::Box2d& box = region.outerPolygon.boundingBox();
    // The largest distance from the origin along either axis, not the diagonal: a box from (-20,
    // 5) to (100, 50) reaches 100.
    const double reach = std::max(
        { std::abs(box.lower.x()), std::abs(box.lower.y()), std::abs(box.upper.x()), std::abs(box.upper.y()) });
    // Written as a negated comparison so that a reach that is not a number is refused too; reach >
    // bound would let it pass.
    if (!(reach <= bound)) {
        return QStringLiteral("the outline reaches %1 mm from the origin: its coordinates must lie within %2 mm")
            .arg(mm(reach), mm(bound));
    }
    // Outline and holes are gathered as pointers so that one loop checks both. They point into
    // region, which outlives the loop.
    for (const nkgeo::d2::Polygon* polygon : [&] {
             std::vector<const nkgeo::d2::Polygon*> all { &region.outerPolygon };
             for (const auto& inner : region.innerPolygons) {
                 all.push_back(&inner);
             }
             return all;
         }()) {
        for (const auto& segment : polygon->segments) {
            // The box check does not cover these sizes. A line from -bound to +bound along one
            // axis stays within the coordinates but is twice the bound long. A flat arc has a
            // radius far larger than its box: a chord of 100 mm that rises 0.001 mm has a radius
            // of about 1,250,000 mm. A size that is not a number is refused as well.
            const double size = segment.isArc() ? segment.radius : segment.length;
            if (!(size <= bound)) {
                return QStringLiteral("a %1 of the outline is %2 mm: lines and radii must be at most %3 mm long")
                    .arg(segment.isArc() ? QStringLiteral("radius") : QStringLiteral("line"), mm(size), mm(bound));
            }
        }
    }
    // Counted in UTF-8 bytes and not in characters, since the limit is one of bytes: "Tür" has 3
    // characters but 4 bytes.
    const auto bytes = static_cast<std::size_t>(name.toUtf8().size());
    if (bytes > nkgeo::d3::maxStepNameBytes) {
        return QStringLiteral("the name of %1 bytes is too long: STEP files carry names of at most %2 bytes (UTF-8)")
            .arg(bytes)
            .arg(nkgeo::d3::maxStepNameBytes);
    }
    return {};
}

// Gives a tree whose nodes can be changed without touching the original. The bodies are still
// shared between both trees, so a body must be replaced and not edited in place, as
// setEntityColors does.
std::shared_ptr<nkgeo::d3::Assembly> deepCopy(const nkgeo::d3::Assembly& node)
{
    return nkgeo::d3::clone(node, nullptr);
}

} // namespace

JsAssembly::JsAssembly(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsAssembly::~JsAssembly() = default;

// Returns the placement stored in the node itself; worldCoordinateSystem is the one that asks for
// the global frame.
QVariant JsAssembly::coordinateSystem(const QVariant& assembly)
{
    return invoke("coordinateSystem", [&] {
        return detail::toQVariant(
            readScriptArgument<JsAssembly, "coordinateSystem", 0>(referencer(), assembly)->coordinateSystem);
    });
}

QVariant JsAssembly::worldCoordinateSystem(const QVariant& assembly)
{
    return invoke("worldCoordinateSystem", [&] {
        return detail::toQVariant(nkgeo::d3::globalFrame(
            *readScriptArgument<JsAssembly, "worldCoordinateSystem", 0>(referencer(), assembly)));
    });
}

QVariant JsAssembly::brep(const QVariant& assembly)
{
    return invoke("brep", [&] {
        const auto node = readScriptArgument<JsAssembly, "brep", 0>(referencer(), assembly);
        // A node may have no body of its own, for instance one that only groups others. The script
        // then gets an empty value and not a handle to nothing.
        if (!node->brep()) {
            return QVariant();
        }
        return detail::toQVariantWithReferencer(*referencer(), BrepRef(node->brep()));
    });
}

QVariant JsAssembly::subAssemblies(const QVariant& assembly)
{
    return invoke("subAssemblies", [&] {
        const auto node = readScriptArgument<JsAssembly, "subAssemblies", 0>(referencer(), assembly);
        // Copies the pointers, not the nodes, into a list of pointers to const, the form in which
        // handles are given to scripts.
        std::vector<AssemblyRef> children(node->subAssemblies.begin(), node->subAssemblies.end());
        return detail::toQVariantWithReferencer(*referencer(), nkserialization::listOf(children));
    });
}

QVariant JsAssembly::recursiveSubAssemblies(const QVariant& assembly)
{
    return invoke("recursiveSubAssemblies", [&] {
        auto nodes = readScriptArgument<JsAssembly, "recursiveSubAssemblies", 0>(referencer(), assembly)
                         ->recursiveSubAssemblies();
        return detail::toQVariantWithReferencer(*referencer(), nkserialization::listOf(nodes));
    });
}

QVariant JsAssembly::name(const QVariant& assembly)
{
    return invoke("name", [&] {
        return QVariant(
            QString::fromStdString(readScriptArgument<JsAssembly, "name", 0>(referencer(), assembly)->name));
    });
}

QVariant JsAssembly::createFileContent(const QVariant& assembly, const QVariant& fileType)
{
    return invoke("createFileContent", [&] {
        spdlog::warn("{}.createFileContent(): This function is deprecated. Consider using createStep() and "
                     "renderIntoPng() with computeDefaultCamera() respectively.",
            scriptPath);
        // Arguments are read from last to first, here and in the other methods that take several.
        // If more than one cannot be converted, the failure of the last one is therefore met
        // first; keep this order if scripts are to see the same error.
        const auto type = readScriptArgument<JsAssembly, "createFileContent", 1>(referencer(), fileType);
        const auto node = readScriptArgument<JsAssembly, "createFileContent", 0>(referencer(), assembly);
        return createFileContentImpl(node, type);
    });
}

// Runs inside the invoke of createFileContent and so does not call it again. STEP and PNG are the
// types it accepts; PNG uses the default camera, as the script passes none.
QVariant JsAssembly::createFileContentImpl(const AssemblyRef& node, kelo::FileType type)
{
    if (type == kelo::FileType::step) {
        return detail::toQVariant(stepBytes(node));
    }
    if (type == kelo::FileType::png) {
        return detail::toQVariant(renderPng(node, nkgeo::d3::computeDefaultCamera(node)));
    }
    emit throwErrorSignal(QStringLiteral("geo.assembly.createFileContent(): Invalid file type for assembly: ")
        + QString::fromLatin1(toString(type).data(), static_cast<int>(toString(type).size())));
    // Still needed after the signal, and an empty byte array here, where the other refusals return
    // an empty value.
    return detail::toQVariant(QByteArray());
}

QVariant JsAssembly::createStep(const QVariant& assembly)
{
    return invoke("createStep", [&]() -> QVariant {
        // The bytes are empty if the export failed, so a script has to test the length before it
        // writes a file.
        return detail::toQVariant(stepBytes(readScriptArgument<JsAssembly, "createStep", 0>(referencer(), assembly)));
    });
}

QVariant JsAssembly::computeDefaultCamera(const QVariant& assembly)
{
    return invoke("computeDefaultCamera", [&] {
        return detail::toQVariant(nkgeo::d3::computeDefaultCamera(
            readScriptArgument<JsAssembly, "computeDefaultCamera", 0>(referencer(), assembly)));
    });
}

QVariant JsAssembly::renderIntoPng(const QVariant& assembly, const QVariant& camera)
{
    return invoke("renderIntoPng", [&]() -> QVariant {
        const auto view = readScriptArgument<JsAssembly, "renderIntoPng", 1>(referencer(), camera);
        const auto node = readScriptArgument<JsAssembly, "renderIntoPng", 0>(referencer(), assembly);
        return detail::toQVariant(renderPng(node, view));
    });
}

QVariant JsAssembly::asyncRenderIntoPng(const QVariant& assembly, const QVariant& camera)
{
    return invoke("asyncRenderIntoPng", [&]() -> QVariant {
        // Both script values are converted here, before the task starts, so a bad argument fails
        // in this call and not later through the future. The task then needs only its own copies
        // of the pointer and the camera.
        const auto view = readScriptArgument<JsAssembly, "asyncRenderIntoPng", 1>(referencer(), camera);
        const auto node = readScriptArgument<JsAssembly, "asyncRenderIntoPng", 0>(referencer(), assembly);
        // The task holds the assembly, so a script may drop it meanwhile.
        const auto future
            = nkqtbase::Future<QByteArray>::start(threaded(), [node, view] { return renderPng(node, view); });
        return detail::toQVariantWithReferencer(*referencer(), future);
    });
}

QVariant JsAssembly::gltf(const QVariant& assembly)
{
    return invoke("gltf", [&]() -> QVariant {
        return detail::toQVariant(glbBytes(*readScriptArgument<JsAssembly, "gltf", 0>(referencer(), assembly)));
    });
}

QVariant JsAssembly::asyncGltf(const QVariant& assembly)
{
    return invoke("asyncGltf", [&]() -> QVariant {
        // Read before the task starts, as in asyncRenderIntoPng. The lambda captures the shared
        // pointer and dereferences it inside the task; capturing the assembly by reference would
        // not keep it alive.
        const auto node = readScriptArgument<JsAssembly, "asyncGltf", 0>(referencer(), assembly);
        // The task holds the assembly, so a script may drop it meanwhile.
        const auto future = nkqtbase::Future<QByteArray>::start(threaded(), [node] { return glbBytes(*node); });
        return detail::toQVariantWithReferencer(*referencer(), future);
    });
}

QVariant JsAssembly::resolvePath(const QVariant& root, const QVariant& path)
{
    return invoke("resolvePath", [&] {
        const auto p = readScriptArgument<JsAssembly, "resolvePath", 1>(referencer(), path);
        const auto node = readScriptArgument<JsAssembly, "resolvePath", 0>(referencer(), root);
        const nkgeo::d3::AssemblyPath native { p.indices };
        // The check has to come before resolve, which returns a reference and so has no way to say
        // that nothing was found. A path that leads nowhere is no error: the script gets an empty
        // value.
        if (!nkgeo::d3::isValidPath(*node, native)) {
            return QVariant();
        }
        const auto& target = nkgeo::d3::resolve(*node, native);
        // The handle shares ownership of the very node in the tree and is no copy of it.
        return detail::toQVariantWithReferencer(*referencer(), AssemblyRef(target.shared_from_this()));
    });
}

QVariant JsAssembly::computePath(const QVariant& root, const QVariant& target)
{
    return invoke("computePath", [&] {
        const auto t = readScriptArgument<JsAssembly, "computePath", 1>(referencer(), target);
        const auto r = readScriptArgument<JsAssembly, "computePath", 0>(referencer(), root);
        // The counterpart of resolvePath: the indices returned here are what that method takes
        // with the same root. With no path from root to target the result is an empty value.
        const auto path = nkgeo::d3::computePath(*r, *t);
        if (!path) {
            return QVariant();
        }
        return detail::toQVariant(ScriptAssemblyPath { path->indices });
    });
}

QVariant JsAssembly::setEntityColors(const QVariant& assembly, const QVariant& entities, const QVariant& color)
{
    return invoke("setEntityColors", [&] {
        const auto c = readScriptArgument<JsAssembly, "setEntityColors", 2>(referencer(), color);
        const auto items = readScriptArgument<JsAssembly, "setEntityColors", 1>(referencer(), entities);
        const auto node = readScriptArgument<JsAssembly, "setEntityColors", 0>(referencer(), assembly);
        // Copied once for all entities, so their colours gather in one result. The copy is
        // returned even if every entity was skipped.
        auto copy = deepCopy(*node);
        for (const auto& entity : items) {
            const nkgeo::d3::AssemblyPath path { entity.assemblyPath.indices };
            // Tested on the copy, since that is the tree resolve walks next. An entity that fails
            // a check is logged and skipped, and the ones after it are still coloured.
            if (!nkgeo::d3::isValidPath(*copy, path)) {
                spdlog::warn("{}.setEntityColors(): Assembly path does not resolve; entity skipped", scriptPath);
                continue;
            }
            auto& target = nkgeo::d3::resolve(*copy, path);
            if (entity.descriptor.type != "face") {
                spdlog::warn("{}.setEntityColors(): Only faces can be coloured; entity skipped", scriptPath);
                continue;
            }
            const nkgeo::d3::FaceDescriptor face(entity.descriptor.value);
            // The body is tested first, because a node without one has nothing to check the face
            // against.
            if (!target.brep() || !target.brep()->isValid(face)) {
                spdlog::warn("{}.setEntityColors(): Invalid face descriptor {}; entity skipped", scriptPath,
                    entity.descriptor.value);
                continue;
            }
            // The body is shared with the original; the copy gets a body of its own with the new colour.
            auto body = nkgeo::d3::makeSharedBrep(*target.brep());
            // With two faces of one node, the second pass copies the body that already carries the
            // first colour, so both colours are kept.
            body->setFaceColor(face, c);
            target.setBrep(std::move(body));
        }
        return detail::toQVariantWithReferencer(*referencer(), AssemblyRef(std::move(copy)));
    });
}

QVariant JsAssembly::fromIop(const QVariant& iop, const QVariant& depth, const QVariant& name)
{
    return invoke("fromIop", [&] {
        const auto n = readScriptArgument<JsAssembly, "fromIop", 2>(referencer(), name);
        const double d = readScriptArgument<JsAssembly, "fromIop", 1>(referencer(), depth);
        const auto region = readScriptArgument<JsAssembly, "fromIop", 0>(referencer(), iop);
        // A sweep of length 0 or of no number has no body; the geometry kernel would fail on it.
        if (!std::isfinite(d) || d == 0.0) {
            // Infinities and values that are not numbers must be stopped here: the range test
            // below uses < and >, which are both false for a value that is not a number, and would
            // let it through.
            emit throwErrorSignal(QStringLiteral("geo.assembly.fromIop(): depth must be a finite number other than 0"));
            return QVariant();
        }
        // The magnitude is tested, so a negative depth is allowed: -2 is judged as 2, and its sign
        // is passed on to createSheetAssembly.
        if (std::abs(d) < nkgeo::d3::minPrismDepth || std::abs(d) > nkgeo::d3::maxPrismDepth) {
            emit throwErrorSignal(
                QStringLiteral("geo.assembly.fromIop(): depth %1 is out of range: its magnitude must "
                               "lie between %2 and %3 mm")
                    .arg(QString::number(d, 'g', QLocale::FloatingPointShortest),
                        QString::number(nkgeo::d3::minPrismDepth), QString::number(nkgeo::d3::maxPrismDepth)));
            return QVariant();
        }
        // Tested before anything is built, so a region or name that the exports cannot carry never
        // becomes an assembly.
        const QString fault = sheetPartFault(region, n);
        if (!fault.isEmpty()) {
            emit throwErrorSignal(QStringLiteral("geo.assembly.fromIop(): ") + fault);
            return QVariant();
        }
        auto node = nkgeo::d3::createSheetAssembly(region, d, n.toStdString());
        return detail::toQVariantWithReferencer(*referencer(), AssemblyRef(std::move(node)));
    });
}

QVariant JsAssembly::setCoordinateSystem(const QVariant& assembly, const QVariant& coordinateSystem)
{
    return invoke("setCoordinateSystem", [&] {
        const auto cs = readScriptArgument<JsAssembly, "setCoordinateSystem", 1>(referencer(), coordinateSystem);
        const auto node = readScriptArgument<JsAssembly, "setCoordinateSystem", 0>(referencer(), assembly);
        // Every export takes the placement as a rigid motion: glTF node matrices
        // of no numbers, skewed or scaled axes or absurd origins are invalid.
        if (const std::string fault = nkgeo::rigidPlacementFault(cs); !fault.empty()) {
            // The placement is checked before the copy is made, so a refused one costs no clone
            // and leaves nothing half changed.
            emit throwErrorSignal(
                QStringLiteral("geo.assembly.setCoordinateSystem(): the coordinate system is refused: ")
                + QString::fromStdString(fault));
            return QVariant();
        }
        auto copy = deepCopy(*node);
        // Replaces the placement of the top node of the copy only; the nodes below keep the
        // coordinate systems they were cloned with.
        copy->coordinateSystem = cs;
        return detail::toQVariantWithReferencer(*referencer(), AssemblyRef(std::move(copy)));
    });
}

} // namespace kelo::backend
