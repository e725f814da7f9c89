/*
 * Implements the geo.util script functions on scenes, polygons, regions, assemblies, coordinate
 * systems and layered drawings. Each script method runs its body inside invoke, converts its
 * QVariant arguments to native values, computes with nkgeo and converts the result back. Scenes
 * are shared as pointers to const, so the functions that add to a scene fill a copy and return a
 * new handle. Errors go out through throwErrorSignal, by way of fail or directly; emitting does
 * not end the method, which still has to return a value. Methods with several arguments read them
 * from last to first.
 */
#include "jsgeometryutil.h"

#include "apireadonlyvector.h"
#include "apivariant.h"
#include "assemblyarguments.h"
#include "fromqvariant.h"
#include "geometryarguments.h"
#include "geometrychecks.h"
#include "largeresult.h"
#include "scenerendering.h"
#include "scriptargument.h"
#include "toqvariant.h"

#include <kelo/base/filetype.h>
#include <kelo/base/pathset/pathsisomorphic.h>
#include <kelo/scripting/polygonsizelimit.h>
#include <nkgeo/d2/buildinnerouterpolygons.h>
#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/d2/path.h>
#include <nkgeo/d2/scene.h>
#include <nkgeo/d2/tour.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblyqueries.h>
#include <nkgeo/d3tod2/outline.h>
#include <nkqtbase/future.h>

#include <QByteArray>
#include <QJSEngine>

#include <cereal/archives/portable_binary.hpp>
#include <spdlog/spdlog.h>
#include <tngeo/readexception.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>

namespace kelo::backend {

namespace {

using nkgeo::Box2d;
using nkgeo::Point2d;
using nkgeo::Vector3d;
using nkgeo::d2::InnerOuterPolygon;
using nkgeo::d2::Layered;
using nkgeo::d2::Path;
using nkgeo::d2::Polygon;
using nkgeo::d2::Scene;
using nkgeo::d2::Segment;
using CoordinateSystem3 = nkgeo::CoordinateSystem<double, 3>;
using CoordinateSystem2 = nkgeo::CoordinateSystem<double, 2>;
using Matrix3 = nkgeo::Matrix<double, 3, 3>;
using Matrix4 = nkgeo::Matrix<double, 4, 4>;
using SceneRef = std::shared_ptr<const Scene>;
using AssemblyRef = std::shared_ptr<const nkgeo::d3::Assembly>;

// Converts without a method name and argument position, unlike readScriptArgument. boundingBox2d
// needs this because it looks at the value before it picks the type to read it as.
template <class T> T arg(ApiReferencer* referencer, const QVariant& value)
{
    return detail::fromQVariant<T>(referencer, value);
}

// Loads through ApiReadonlyVector and copies the elements out, so the caller owns a plain vector.
// The caller has to name T, since it cannot be deduced from a QVariant.
template <class T> std::vector<T> list(ApiReferencer* referencer, const QVariant& value)
{
    const auto loaded = detail::fromQVariant<ApiReadonlyVector<T>>(referencer, value);
    return std::vector<T>(loaded.begin(), loaded.end());
}

// Turns native segments into the records scripts receive, one for one and in path order; an empty
// path gives an empty list. The way back is segmentFromContent, which can refuse a record, so its
// callers test the result.
std::vector<SegmentContent> scriptSegments(const Path& path)
{
    std::vector<SegmentContent> result;
    result.reserve(path.size());
    for (const auto& s : path) {
        result.push_back(toSegmentContent(s));
    }
    return result;
}

// Lists of script values go out through the list wrapper: a path is itself a vector.
template <class T> QVariant listResult(std::vector<T> values)
{
    return detail::toQVariant(nkserialization::listOf(values));
}

// Builds a new Polygon from the canonicalized segments and leaves the argument as it was. Contours
// pass through here before addInnerOuterPolygonsToScene and addPolygonsToScene store them.
Polygon canonicalPolygon(const Polygon& polygon)
{
    return Polygon(canonicalized(polygon.segments));
}

// Compares the outer boxes by upper x, then upper y, lower x and lower y. A box from (0,0) to
// (2,5) precedes one from (1,0) to (3,1) because 2 < 3, and precedes one from (1,0) to (2,5) only
// through the lower x. Equal boxes yield false both ways, as a sort predicate must.
bool outerBoxPrecedes(const InnerOuterPolygon& a, const InnerOuterPolygon& b)
{
    const Box2d& p = a.outerPolygon.boundingBox();
    const Box2d& q = b.outerPolygon.boundingBox();
    if (p.upper.x() != q.upper.x()) {
        return p.upper.x() < q.upper.x();
    }
    if (p.upper.y() != q.upper.y()) {
        return p.upper.y() < q.upper.y();
    }
    if (p.lower.x() != q.lower.x()) {
        return p.lower.x() < q.lower.x();
    }
    return p.lower.y() < q.lower.y();
}

// Follows two steps of indirection: a layer descriptor selects a list of path indices, and each
// index selects an entry of layeredPaths whose second member is the path. A path listed under two
// of the given layers is added twice.
void addLayerPaths(Scene& scene, const Layered& layered, const std::vector<std::uint32_t>& descriptors,
    const nkgeo::d2::scene::Style& style, const nkgeo::d2::scene::ObjectData& data)
{
    for (const std::uint32_t d : descriptors) {
        // The checked at() throws on an index outside the drawing instead of reading past the end,
        // both here and for the path below.
        for (const std::uint32_t index : layered.layerToLayeredPathDescriptors.at(d)) {
            scene.add(canonicalized(layered.layeredPaths.at(index).second), style, data);
        }
    }
}

// What createCoordinateSystem and invertCoordinateSystem return after reporting an error. It is a
// default-constructed system, so its content rests on the defaults of nkgeo::CoordinateSystem.
CoordinateSystem3 identitySystem()
{
    return CoordinateSystem3 {};
}

Matrix3 transposed(const Matrix3& m)
{
    Matrix3 t;
    for (std::size_t c = 0; c < 3; ++c) {
        for (std::size_t r = 0; r < 3; ++r) {
            // Entries are stored column by column, so entry c * 3 + r is row r of column c. For c
            // = 0 and r = 1, entry 1 of the result comes from entry 3 of the source.
            t.entries[c * 3 + r] = m.entries[r * 3 + c];
        }
    }
    return t;
}

// The rotation that takes u to v (Rodrigues), with a perpendicular axis for parallel vectors.
Matrix3 rotationBetween(const Vector3d& u, const Vector3d& v)
{
    // Both vectors must have length one: only then is the dot product the cosine of the angle
    // between them and the length of the cross product its sine. The formula below uses both
    // values as they are.
    const Vector3d w = nkgeo::cross(u, v);
    const double c = nkgeo::dot(u, v);
    Vector3d n;
    Vector3d sine;
    // The limit is on the squared length, so it corresponds to a sine of 1e-8. Below it the cross
    // product is too short to give a usable axis direction, and the other branch picks one.
    if (nkgeo::squaredNorm(w) >= 1e-16) {
        n = w * (1.0 / nkgeo::norm(w));
        sine = w;
    } else {
        // For parallel or opposite vectors, any axis perpendicular to u will do. The component of
        // u with the smallest magnitude is left out and the other two are swapped with one sign
        // changed, which makes the dot product with u zero. Leaving out the smallest one keeps the
        // axis from vanishing for a unit vector: u = (0,0,1) gives (-1,0,0).
        const double ax = std::abs(u.x());
        const double ay = std::abs(u.y());
        const double az = std::abs(u.entries[2]);
        if (ax < ay && ax < az) {
            n = Vector3d { 0.0, u.entries[2], -u.y() };
        } else if (ay <= ax && ay < az) {
            n = Vector3d { -u.entries[2], 0.0, u.x() };
        } else {
            n = Vector3d { u.y(), -u.x(), 0.0 };
        }
        // The sine is set to zero, so the cosine alone decides the result: 1 gives the identity,
        // and -1 gives a half turn about n. Taking (0,0,1) to (0,0,-1) uses n = (-1,0,0) and
        // yields a diagonal of 1, -1, -1.
        n = n * (1.0 / nkgeo::norm(n));
        sine = Vector3d { 0.0, 0.0, 0.0 };
    }
    // Row r, column c of c·I + (1 − c)·n·nᵀ + [w]×, stored column by column.
    const double a = sine.x();
    const double b = sine.y();
    const double d = sine.entries[2];
    // This table is indexed by row and then column, whereas the entries of m run column by column;
    // the loop below translates between the two.
    const double cross[3][3] = { { 0.0, -d, b }, { d, 0.0, -a }, { -b, a, 0.0 } };
    Matrix3 m;
    for (std::size_t col = 0; col < 3; ++col) {
        for (std::size_t row = 0; row < 3; ++row) {
            // For u = (1,0,0) and v = (0,1,0) the cosine is 0 and the axis is (0,0,1). Column 0
            // then becomes (0,1,0), which is v, as it should be for the image of u.
            m.entries[col * 3 + row]
                = (row == col ? c : 0.0) + (1.0 - c) * n.entries[row] * n.entries[col] + cross[row][col];
        }
    }
    return m;
}

} // namespace

JsGeometryUtil::JsGeometryUtil(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsGeometryUtil::~JsGeometryUtil() = default;

// Sends the error text for one method, so that fail("volume", "x") gives "geo.util.volume():  x"
// with two spaces after the colon. The length is passed along because a string_view need not end
// in a null character. Control returns to the caller, which must leave its own branch.
void JsGeometryUtil::fail(std::string_view method, const QString& reason)
{
    emit throwErrorSignal(QStringLiteral("geo.util.") + QString::fromLatin1(method.data(), int(method.size()))
        + QStringLiteral("():  ") + reason);
}

QVariant JsGeometryUtil::createScene(const QVariant& sceneData)
{
    return invoke("createScene", [&] {
        auto data = readScriptArgument<JsGeometryUtil, "createScene", 0>(referencer(), sceneData);
        // The converted scene is moved into shared storage and from then on handed around as a
        // pointer to const, which is what lets several script values refer to one scene.
        return detail::toQVariantWithReferencer(*referencer(), SceneRef(std::make_shared<Scene>(std::move(data))));
    });
}

// Writes the scene with cereal's portable binary archive, whose output does not depend on the byte
// order of the machine, and returns the bytes.
QVariant JsGeometryUtil::serializeScene(const QVariant& scene)
{
    return invoke("serializeScene", [&] {
        auto s = readScriptArgument<JsGeometryUtil, "serializeScene", 0>(referencer(), scene);
        std::ostringstream stream;
        {
            // The inner scope destroys the archive before the stream is read: cereal guarantees
            // complete output only once the archive is gone.
            cereal::PortableBinaryOutputArchive ar(stream);
            Scene copy = *s;
            ar(copy);
        }
        const std::string bytes = stream.str();
        return detail::toQVariant(QByteArray(bytes.data(), static_cast<int>(bytes.size())));
    });
}

// Orients and canonicalizes every contour, then sorts the regions by their outer boxes. The same
// regions submitted in another order are therefore stored in the same sequence, provided their
// boxes differ.
QVariant JsGeometryUtil::addInnerOuterPolygonsToScene(
    const QVariant& scene, const QVariant& innerOuterPolygons, const QVariant& style)
{
    return invoke("addInnerOuterPolygonsToScene", [&] {
        const auto st = readScriptArgument<JsGeometryUtil, "addInnerOuterPolygonsToScene", 2>(referencer(), style);
        auto regions = elementsOf(
            readScriptArgument<JsGeometryUtil, "addInnerOuterPolygonsToScene", 1>(referencer(), innerOuterPolygons));
        const auto s = readScriptArgument<JsGeometryUtil, "addInnerOuterPolygonsToScene", 0>(referencer(), scene);
        // The scene behind the handle is const and may be in use elsewhere, so the additions go to
        // a copy and the scene passed in does not change. The other functions that add to a scene
        // rely on the same step.
        auto copy = std::make_shared<Scene>(*s);
        for (auto& region : regions) {
            // Orientation is settled for the region as a whole, before its contours are replaced
            // one at a time by their canonical forms.
            region.normalizeOrientation();
            region.outerPolygon = canonicalPolygon(region.outerPolygon);
            for (auto& inner : region.innerPolygons) {
                inner = canonicalPolygon(inner);
            }
        }
        // Stable, so that equal boxes keep the script's order and the stored bytes do not vary.
        std::stable_sort(regions.begin(), regions.end(), outerBoxPrecedes);
        const auto [drawing, data] = toGeometrySceneStyle(st);
        // Each region is moved into the scene, so the sort has to be finished by now and the list
        // must not be read afterwards.
        for (auto& region : regions) {
            copy->add(std::move(region), drawing, data);
        }
        return detail::toQVariantWithReferencer(*referencer(), SceneRef(std::move(copy)));
    });
}

// Adds the polygons in the order the script gave them, without the sorting that
// addInnerOuterPolygonsToScene does. Each one is canonicalized first and then oriented with the
// same sign, so contours submitted clockwise and anticlockwise are treated alike.
QVariant JsGeometryUtil::addPolygonsToScene(const QVariant& scene, const QVariant& polygons, const QVariant& style)
{
    return invoke("addPolygonsToScene", [&] {
        const auto st = readScriptArgument<JsGeometryUtil, "addPolygonsToScene", 2>(referencer(), style);
        const auto items
            = elementsOf(readScriptArgument<JsGeometryUtil, "addPolygonsToScene", 1>(referencer(), polygons));
        const auto s = readScriptArgument<JsGeometryUtil, "addPolygonsToScene", 0>(referencer(), scene);
        auto copy = std::make_shared<Scene>(*s);
        const auto [drawing, data] = toGeometrySceneStyle(st);
        for (const auto& polygon : items) {
            copy->add(nkgeo::d2::oriented(canonicalPolygon(polygon), 1), drawing, data);
        }
        return detail::toQVariantWithReferencer(*referencer(), SceneRef(std::move(copy)));
    });
}

QVariant JsGeometryUtil::addSegmentsToScene(const QVariant& scene, const QVariant& segments, const QVariant& style)
{
    return invoke("addSegmentsToScene", [&] {
        const auto st = readScriptArgument<JsGeometryUtil, "addSegmentsToScene", 2>(referencer(), style);
        const auto items
            = elementsOf(readScriptArgument<JsGeometryUtil, "addSegmentsToScene", 1>(referencer(), segments));
        const auto s = readScriptArgument<JsGeometryUtil, "addSegmentsToScene", 0>(referencer(), scene);
        auto copy = std::make_shared<Scene>(*s);
        const auto [drawing, data] = toGeometrySceneStyle(st);
        for (const auto& content : items) {
            // A record that does not form a valid segment is skipped without an error, so the new
            // scene may gain fewer segments than the list has entries. pathLength reports the same
            // case instead.
            if (auto segment = segmentFromContent(content)) {
                copy->add(*segment, drawing, data);
            }
        }
        return detail::toQVariantWithReferencer(*referencer(), SceneRef(std::move(copy)));
    });
}

// Draws each bend line as one group of segments, optionally with a label for each segment. The
// descriptor of a line, not its place in the list, selects its entry in objectDatas, so sorting
// the lines changes the drawing order but not which record belongs to which line.
QVariant JsGeometryUtil::addBendLinesToScene(
    const QVariant& scene, const QVariant& labels, const QVariant& bendLines, const QVariant& objectDatas)
{
    return invoke("addBendLinesToScene", [&] {
        const auto datas
            = elementsOf(readScriptArgument<JsGeometryUtil, "addBendLinesToScene", 3>(referencer(), objectDatas));
        auto lines = elementsOf(readScriptArgument<JsGeometryUtil, "addBendLinesToScene", 2>(referencer(), bendLines));
        const bool withLabels = readScriptArgument<JsGeometryUtil, "addBendLinesToScene", 1>(referencer(), labels);
        const auto s = readScriptArgument<JsGeometryUtil, "addBendLinesToScene", 0>(referencer(), scene);
        auto copy = std::make_shared<Scene>(*s);
        // Start and end point of the first segment, compared as four numbers in turn: a line from
        // (0,0) to (3,0) comes before one from (0,0) to (5,0). The segment list must not be empty,
        // since front() is called on it.
        const auto key = [](const BendLineData& b) {
            const auto& f = b.segments.front();
            return std::array<double, 4> { f.from.x(), f.from.y(), f.to.x(), f.to.y() };
        };
        std::stable_sort(lines.begin(), lines.end(), [&](const BendLineData& a, const BendLineData& b) {
            // Lines without segments sort before all others and count as equal among themselves.
            // Deciding this first keeps key from being called on an empty list and keeps the
            // ordering consistent for the sort.
            if (a.segments.empty() || b.segments.empty()) {
                return a.segments.empty() && !b.segments.empty();
            }
            return key(a) < key(b);
        });
        // Each bend line carries the record its descriptor names: a drawing
        // with bend lines left out is no drawing of the part.
        if (lines.size() != datas.size()) {
            fail("addBendLinesToScene",
                QStringLiteral("bendLines and objectDatas of different length (%1 and %2)")
                    .arg(lines.size())
                    .arg(datas.size()));
            return QVariant();
        }
        // Every descriptor is checked before anything is drawn. This makes the unchecked
        // datas[descriptor] further down valid and means that an error never returns a half-filled
        // scene.
        for (const auto& line : lines) {
            // The cast to unsigned lets one comparison cover both ends of the range: a descriptor
            // of -1 becomes 4294967295 and fails like any other that is too large.
            if (static_cast<std::uint32_t>(line.bendDescriptor) >= datas.size()) {
                fail("addBendLinesToScene",
                    QStringLiteral("illegal BendDescriptor %1 in bendLines (objectDatas has %2 records)")
                        .arg(line.bendDescriptor)
                        .arg(datas.size()));
                return QVariant();
            }
        }
        nkgeo::d2::scene::Style labelStyle;
        nkgeo::d2::scene::ObjectData labelData;
        // The same zValue as in addLabelsToScene; change both together if labels from the two
        // functions are to stay on one level.
        labelData.zValue = 3.0;
        for (const auto& line : lines) {
            const auto descriptor = static_cast<std::uint32_t>(line.bendDescriptor);
            // An angle of exactly 0 counts as up. The sign decides colour, stroke style and the
            // marker in the label, so a line at -90 is drawn dashed, in the down colour and with
            // the down marker.
            const bool up = line.bendAngle >= 0.0;
            nkgeo::d2::scene::Style style;
            style.strokeColor = up ? nkgeo::d2::scene::Color::bendLineUp : nkgeo::d2::scene::Color::bendLineDown;
            style.strokeStyle = up ? nkgeo::d2::scene::StrokeStyle::continuous : nkgeo::d2::scene::StrokeStyle::dashed;
            style.strokeWidth = 2.0;
            nkgeo::d2::Group group;
            for (const auto& content : line.segments) {
                if (auto segment = segmentFromContent(content)) {
                    group.elements.emplace_back(*segment);
                }
            }
            nkgeo::d2::Group texts;
            if (withLabels) {
                // The number shown is the descriptor itself, counted from zero, so the line that
                // uses the first record is labelled #0.
                const std::string text
                    = "#" + std::to_string(line.bendDescriptor) + (up ? " \xE2\x86\x91" : " \xE2\x86\x93");
                // Labels are made while the group still holds its segments; the group is moved
                // into the scene right after this block.
                for (const auto& element : group.elements) {
                    // std::get throws on any other alternative. It holds here because the loop
                    // above puts nothing but segments into the group.
                    const Box2d box = std::get<Segment>(element).boundingBox();
                    nkgeo::d2::Text label;
                    label.text = text;
                    // The label sits in the middle of the segment's bounding box: a segment from
                    // (0,0) to (10,4) gets its label at (5,2). For an arc this point need not lie
                    // on the curve.
                    label.position
                        = Point2d { (box.lower.x() + box.upper.x()) / 2.0, (box.lower.y() + box.upper.y()) / 2.0 };
                    texts.elements.emplace_back(std::move(label));
                }
            }
            copy->add(std::move(group), style, datas[descriptor]);
            // Without labels, or when no segment of the line was valid, there is no text and no
            // empty text group is stored.
            if (!texts.elements.empty()) {
                copy->add(std::move(texts), labelStyle, labelData);
            }
        }
        return detail::toQVariantWithReferencer(*referencer(), SceneRef(std::move(copy)));
    });
}

// Adds each label as a text object of its own, with the default style, at the position the script
// gave.
QVariant JsGeometryUtil::addLabelsToScene(const QVariant& scene, const QVariant& labels)
{
    return invoke("addLabelsToScene", [&] {
        const auto items = elementsOf(readScriptArgument<JsGeometryUtil, "addLabelsToScene", 1>(referencer(), labels));
        const auto s = readScriptArgument<JsGeometryUtil, "addLabelsToScene", 0>(referencer(), scene);
        auto copy = std::make_shared<Scene>(*s);
        nkgeo::d2::scene::ObjectData data;
        data.zValue = 3.0;
        for (const auto& label : items) {
            nkgeo::d2::Text text;
            // toStdString encodes as UTF-8, so characters outside ASCII are kept.
            text.text = label.text.toStdString();
            text.position = label.position;
            copy->add(std::move(text), nkgeo::d2::scene::Style {}, data);
        }
        return detail::toQVariantWithReferencer(*referencer(), SceneRef(std::move(copy)));
    });
}

// Joins the scenes in list order into a new one. The first is copied and the rest are appended to
// that copy, so none of the scenes passed in changes; a list of one gives a plain copy.
QVariant JsGeometryUtil::combineScenes(const QVariant& scenes)
{
    return invoke("combineScenes", [&] {
        const auto items = elementsOf(readScriptArgument<JsGeometryUtil, "combineScenes", 0>(referencer(), scenes));
        if (items.empty()) {
            // With no scene to start from, the result wraps a null pointer and not an empty scene.
            // The check also protects the call to front() below.
            return detail::toQVariantWithReferencer(*referencer(), SceneRef());
        }
        auto copy = std::make_shared<Scene>(*items.front());
        for (std::size_t k = 1; k < items.size(); ++k) {
            copy->append(*items[k]);
        }
        return detail::toQVariantWithReferencer(*referencer(), SceneRef(std::move(copy)));
    });
}

QVariant JsGeometryUtil::outerPolygon(const QVariant& iop)
{
    return invoke("outerPolygon", [&] {
        const auto region = readScriptArgument<JsGeometryUtil, "outerPolygon", 0>(referencer(), iop);
        return largeResult(qjsEngine(this), detail::toQVariant(Polygon(region.outerPolygon.segments)));
    });
}

// The region is a local value, so its holes can be moved out. A region without holes gives an
// empty list.
QVariant JsGeometryUtil::innerPolygons(const QVariant& iop)
{
    return invoke("innerPolygons", [&] {
        auto region = readScriptArgument<JsGeometryUtil, "innerPolygons", 0>(referencer(), iop);
        return largeResult(qjsEngine(this), listResult(std::move(region.innerPolygons)));
    });
}

// Adds up the lengths stored with the segments of the outline; nothing is measured anew, and an
// outline without segments gives 0.
QVariant JsGeometryUtil::circumference(const QVariant& geometricObject)
{
    return invoke("circumference", [&] {
        const auto polygon = readScriptArgument<JsGeometryUtil, "circumference", 0>(referencer(), geometricObject);
        double sum = 0.0;
        for (const auto& s : polygon.segments) {
            sum += s.length;
        }
        return QVariant(sum);
    });
}

// Sums the segment lengths without asking whether the segments touch, so gaps neither count nor
// cause an error. An empty path gives 0.
QVariant JsGeometryUtil::pathLength(const QVariant& path)
{
    return invoke("pathLength", [&] {
        const auto items = elementsOf(readScriptArgument<JsGeometryUtil, "pathLength", 0>(referencer(), path));
        double sum = 0.0;
        for (const auto& content : items) {
            const auto segment = segmentFromContent(content);
            if (!segment) {
                fail("pathLength", QStringLiteral("At least one segment is invalid"));
                // One invalid segment discards the sum gathered so far. The 0.0 equals the result
                // for an empty path, so only the error signal tells the two apart.
                return QVariant(0.0);
            }
            sum += segment->length;
        }
        return QVariant(sum);
    });
}

// Means area for flat objects and volume for assemblies. The areas are taken without sign, so the
// direction of a contour does not matter: a 10 by 10 outline with a 2 by 2 hole gives 100 - 4 = 96
// whichever way the two run.
QVariant JsGeometryUtil::volume(const QVariant& object)
{
    return invoke("volume", [&] {
        const auto value = readScriptArgument<JsGeometryUtil, "volume", 0>(referencer(), object);
        double result = 0.0;
        if (const auto* polygon = std::get_if<Polygon>(&value.variant())) {
            result = std::abs(polygon->signedArea());
        } else if (const auto* region = std::get_if<InnerOuterPolygon>(&value.variant())) {
            result = std::abs(region->outerPolygon.signedArea());
            for (const auto& inner : region->innerPolygons) {
                result -= std::abs(inner.signedArea());
            }
        } else {
            // Only the assembly alternative is left at this point. A type added to the argument
            // needs a branch of its own above, or std::get throws.
            result = nkgeo::d3::volume(*std::get<AssemblyRef>(value.variant()));
        }
        return QVariant(result);
    });
}

QVariant JsGeometryUtil::boundingBox2d(const QVariant& geometricObject)
{
    return invoke("boundingBox2d", [&] {
        Box2d box;
        // A list reads as its first element wherever a record is expected, so a list of
        // regions would pass for its first region alone: lists go to the list form only.
        if (detail::plainScriptValue(geometricObject).type() == QVariant::List) {
            // The boxes are merged into one, with the outer contours alone, since holes lie inside
            // them. An empty list returns the box as it was default-constructed.
            for (const auto& region : list<InnerOuterPolygon>(referencer(), geometricObject)) {
                nkgeo::extend(box, region.outerPolygon.boundingBox());
            }
            return detail::toQVariant(box);
        }
        const auto value = arg<ApiVariant<Polygon, InnerOuterPolygon, Layered>>(referencer(), geometricObject);
        if (const auto* polygon = std::get_if<Polygon>(&value.variant())) {
            box = polygon->boundingBox();
        } else if (const auto* region = std::get_if<InnerOuterPolygon>(&value.variant())) {
            box = region->outerPolygon.boundingBox();
        } else {
            const auto& layered = std::get<Layered>(value.variant());
            // Goes through the layers and not straight through layeredPaths, so a path that no
            // layer refers to does not widen the box. A path listed under several layers is merely
            // visited again, which changes nothing.
            for (const auto& descriptors : layered.layerToLayeredPathDescriptors) {
                for (const std::uint32_t index : descriptors) {
                    for (const auto& s : layered.layeredPaths.at(index).second) {
                        nkgeo::extend(box, s.boundingBox());
                    }
                }
            }
        }
        return detail::toQVariant(box);
    });
}

QVariant JsGeometryUtil::boundingBox3d(const QVariant& geometricObject)
{
    return invoke("boundingBox3d", [&] {
        const auto assembly = readScriptArgument<JsGeometryUtil, "boundingBox3d", 0>(referencer(), geometricObject);
        return detail::toQVariant(nkgeo::d3::boundingBox(*assembly));
    });
}

QVariant JsGeometryUtil::isIsomorphic(const QVariant& first, const QVariant& second)
{
    return invoke("isIsomorphic", [&] {
        const auto b = readScriptArgument<JsGeometryUtil, "isIsomorphic", 1>(referencer(), second);
        const auto a = readScriptArgument<JsGeometryUtil, "isIsomorphic", 0>(referencer(), first);
        return QVariant(nkgeo::d3::isIsomorphic(*a, *b));
    });
}

// Builds a system from an origin and two perpendicular axes; the third axis follows from them.
// After an error the script gets the identitySystem() value along with the signal.
QVariant JsGeometryUtil::createCoordinateSystem(const QVariant& origin, const QVariant& xAxis, const QVariant& yAxis)
{
    return invoke("createCoordinateSystem", [&] {
        const auto y = readScriptArgument<JsGeometryUtil, "createCoordinateSystem", 2>(referencer(), yAxis);
        const auto x = readScriptArgument<JsGeometryUtil, "createCoordinateSystem", 1>(referencer(), xAxis);
        const auto o = readScriptArgument<JsGeometryUtil, "createCoordinateSystem", 0>(referencer(), origin);
        // The axes are taken as given, neither normalised nor straightened:
        // callers pass unit vectors for an orthonormal system. Axes that are
        // not a number are refused like dependent ones.
        if (!(std::abs(nkgeo::dot(x, y)) <= 1e-5)) {
            // An axis holding a NaN also ends up here: the comparison with 1e-5 is then false and
            // its negation true. Written as a test for greater than 1e-5, the condition would let
            // it pass.
            fail("createCoordinateSystem", QStringLiteral("x-axis and y-axis not linearly independent"));
            return detail::toQVariant(identitySystem());
        }
        // The order of the factors makes the system right-handed: x = (1,0,0) and y = (0,1,0) give
        // z = (0,0,1). Swapping them would flip the third axis.
        const Vector3d z = nkgeo::cross(x, y);
        CoordinateSystem3 cs;
        cs.origin = o;
        for (std::size_t r = 0; r < 3; ++r) {
            // Each axis fills one column: x goes to entries 0 to 2, y to 3 to 5 and z to 6 to 8.
            // The matrix therefore takes local coordinates to those of the surrounding system.
            cs.rotationMatrix.entries[r] = x.entries[r];
            cs.rotationMatrix.entries[3 + r] = y.entries[r];
            cs.rotationMatrix.entries[6 + r] = z.entries[r];
        }
        return detail::toQVariant(cs);
    });
}

// Expresses the child, given relative to the parent, in the coordinates the parent itself is given
// in. The order of the arguments matters, because matrix products do not commute.
QVariant JsGeometryUtil::applyCoordinateSystem(const QVariant& parentCs, const QVariant& childCs)
{
    return invoke("applyCoordinateSystem", [&] {
        const auto child = readScriptArgument<JsGeometryUtil, "applyCoordinateSystem", 1>(referencer(), childCs);
        const auto parent = readScriptArgument<JsGeometryUtil, "applyCoordinateSystem", 0>(referencer(), parentCs);
        CoordinateSystem3 cs;
        cs.rotationMatrix = parent.rotationMatrix * child.rotationMatrix;
        // The child's origin is turned by the parent before the parent's origin is added. With a
        // parent at (1,0,0) turned a quarter about z, a child origin of (2,0,0) becomes (0,2,0)
        // and then (1,2,0).
        cs.origin = parent.rotationMatrix * child.origin + parent.origin;
        return detail::toQVariant(cs);
    });
}

// Inverts by transposing, which equals the inverse for axes that are perpendicular and of length
// one. Callers have to supply such a system.
QVariant JsGeometryUtil::invertCoordinateSystem(const QVariant& coordinateSystem)
{
    return invoke("invertCoordinateSystem", [&] {
        const auto cs = readScriptArgument<JsGeometryUtil, "invertCoordinateSystem", 0>(referencer(), coordinateSystem);
        const double det = nkgeo::determinant(cs.rotationMatrix);
        // The separate isnan test is needed because a NaN never compares equal to 0.
        if (det == 0.0 || std::isnan(det)) {
            fail("invertCoordinateSystem", QStringLiteral("Rotation matrix determinant is 0."));
            return detail::toQVariant(identitySystem());
        }
        CoordinateSystem3 inverse;
        inverse.rotationMatrix = transposed(cs.rotationMatrix);
        // Uses the matrix that is already inverted, so the line above has to come first. For an
        // origin of (1,2,0) and a quarter turn about z, the product is (2,-1,0) and the new origin
        // (-2,1,0); applying the original system to that point gives (0,0,0).
        inverse.origin = -(inverse.rotationMatrix * cs.origin);
        return detail::toQVariant(inverse);
    });
}

// Embeds rotation and origin in a 4 by 4 matrix, so that a point extended by a 1 is rotated and
// shifted in a single product.
QVariant JsGeometryUtil::toProjectiveTransformationMatrix(const QVariant& coordinateSystem)
{
    return invoke("toProjectiveTransformationMatrix", [&] {
        const auto cs
            = readScriptArgument<JsGeometryUtil, "toProjectiveTransformationMatrix", 0>(referencer(), coordinateSystem);
        Matrix4 m;
        for (std::size_t c = 0; c < 3; ++c) {
            for (std::size_t r = 0; r < 3; ++r) {
                // Both matrices are stored by columns, but with a stride of 4 here and 3 in the
                // source: row 0 of column 1 moves from entry 3 to entry 4. The origin fills
                // entries 12 to 14, and the bottom row is 0, 0, 0, 1.
                m.entries[c * 4 + r] = cs.rotationMatrix.entries[c * 3 + r];
            }
            m.entries[c * 4 + 3] = 0.0;
            m.entries[12 + c] = cs.origin.entries[c];
        }
        m.entries[15] = 1.0;
        return detail::toQVariant(m);
    });
}

// Reads a layered drawing from raw bytes. The length is passed explicitly, so null bytes in the
// data do not cut it short.
QVariant JsGeometryUtil::createLayered(const QVariant& inputData)
{
    return invoke("createLayered", [&] {
        const auto bytes = readScriptArgument<JsGeometryUtil, "createLayered", 0>(referencer(), inputData);
        std::string error;
        const auto layered
            = layeredFromBytes(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())), &error);
        // The script gets undefined in either case, but an error is signalled only when the reader
        // supplied a text.
        if (!layered) {
            if (!error.empty()) {
                fail("createLayered", QString::fromStdString(error));
            }
            return QVariant();
        }
        return largeResult(qjsEngine(this), detail::toQVariant(*layered));
    });
}

// Lists the layers with the descriptor that the other layer functions expect. A descriptor is the
// position in the list and not the number from the drawing: layers numbered 10 and 20 have the
// descriptors 0 and 1.
QVariant JsGeometryUtil::layers(const QVariant& layered)
{
    return invoke("layers", [&] {
        const auto drawing = readScriptArgument<JsGeometryUtil, "layers", 0>(referencer(), layered);
        std::vector<LayerEntry> entries;
        for (std::size_t k = 0; k < drawing.layers.size(); ++k) {
            entries.push_back({ static_cast<std::uint32_t>(k), drawing.layers[k].number,
                QString::fromStdString(drawing.layers[k].name) });
        }
        return listResult(std::move(entries));
    });
}

// Draws the chosen layers into a new scene, all with the same style. An empty list of descriptors
// leads to an empty scene.
QVariant JsGeometryUtil::layersToScene(
    const QVariant& layered, const QVariant& layerDescriptors, const QVariant& sceneStyle)
{
    return invoke("layersToScene", [&] {
        const auto st = readScriptArgument<JsGeometryUtil, "layersToScene", 2>(referencer(), sceneStyle);
        const auto descriptors
            = elementsOf(readScriptArgument<JsGeometryUtil, "layersToScene", 1>(referencer(), layerDescriptors));
        const auto drawing = readScriptArgument<JsGeometryUtil, "layersToScene", 0>(referencer(), layered);
        auto scene = std::make_shared<Scene>();
        const auto valid = toLayerIndices(descriptors, drawing);
        // One bad descriptor rejects the whole list. The scene is then returned empty next to the
        // error, so the result is a scene handle on both paths.
        if (!valid) {
            fail("layersToScene", QStringLiteral("At least one invalid layer descriptor submitted"));
        } else {
            const auto entryStyle = toGeometrySceneStyle(st);
            addLayerPaths(*scene, drawing, *valid, entryStyle.style, entryStyle.data);
        }
        return detail::toQVariantWithReferencer(*referencer(), SceneRef(std::move(scene)));
    });
}

// Does the work of layersToScene on a copy of an existing scene.
QVariant JsGeometryUtil::addLayersToScene(
    const QVariant& scene, const QVariant& layered, const QVariant& layerDescriptors, const QVariant& sceneStyle)
{
    return invoke("addLayersToScene", [&] {
        const auto st = readScriptArgument<JsGeometryUtil, "addLayersToScene", 3>(referencer(), sceneStyle);
        const auto descriptors
            = elementsOf(readScriptArgument<JsGeometryUtil, "addLayersToScene", 2>(referencer(), layerDescriptors));
        const auto drawing = readScriptArgument<JsGeometryUtil, "addLayersToScene", 1>(referencer(), layered);
        const auto s = readScriptArgument<JsGeometryUtil, "addLayersToScene", 0>(referencer(), scene);
        const auto valid = toLayerIndices(descriptors, drawing);
        if (!valid) {
            fail("addLayersToScene", QStringLiteral("At least one invalid layer descriptor submitted"));
            // After an error the result is a new, empty scene and not the one passed in, so a
            // script that carries on must not take it for its earlier drawing.
            return detail::toQVariantWithReferencer(*referencer(), SceneRef(std::make_shared<Scene>()));
        }
        auto copy = std::make_shared<Scene>(*s);
        const auto entryStyle = toGeometrySceneStyle(st);
        addLayerPaths(*copy, drawing, *valid, entryStyle.style, entryStyle.data);
        return detail::toQVariantWithReferencer(*referencer(), SceneRef(std::move(copy)));
    });
}

// Translates a layer number from the drawing into a descriptor. With layers numbered 10 and 20,
// asking for 20 gives 1. If several layers share a number the first one wins, and if none has it
// the script gets undefined without an error.
QVariant JsGeometryUtil::layerDescriptorWithNumber(const QVariant& layered, const QVariant& layerNumber)
{
    return invoke("layerDescriptorWithNumber", [&] {
        const auto number
            = readScriptArgument<JsGeometryUtil, "layerDescriptorWithNumber", 1>(referencer(), layerNumber);
        const auto drawing = readScriptArgument<JsGeometryUtil, "layerDescriptorWithNumber", 0>(referencer(), layered);
        for (std::size_t k = 0; k < drawing.layers.size(); ++k) {
            if (drawing.layers[k].number == number) {
                return QVariant(static_cast<int>(k));
            }
        }
        return QVariant();
    });
}

QVariant JsGeometryUtil::isLayerEmpty(const QVariant& layered, const QVariant& layerDescriptor)
{
    return invoke("isLayerEmpty", [&] {
        const auto descriptor = readScriptArgument<JsGeometryUtil, "isLayerEmpty", 1>(referencer(), layerDescriptor);
        const auto drawing = readScriptArgument<JsGeometryUtil, "isLayerEmpty", 0>(referencer(), layered);
        // Wraps the single descriptor in a list to use the same check as the functions that take
        // several; a valid result can then be read with front().
        const auto valid = toLayerIndices({ descriptor }, drawing);
        // The second condition guards the direct indexing below, since the table of path lists may
        // be shorter than the list of layers. The order matters too, as valid must be tested
        // before it is dereferenced.
        if (!valid || valid->front() >= drawing.layerToLayeredPathDescriptors.size()) {
            fail("isLayerEmptyImpl", QStringLiteral("Invalid layer descriptor submitted"));
            return QVariant(true);
        }
        return QVariant(drawing.layerToLayeredPathDescriptors[valid->front()].empty());
    });
}

// Builds one region from the segments of all layers together. The segments go into a single list,
// so layer membership and path limits are lost and the contours are put together anew.
QVariant JsGeometryUtil::extractInnerOuterPolygon(const QVariant& layered)
{
    return invoke("extractInnerOuterPolygon", [&] {
        const auto drawing = readScriptArgument<JsGeometryUtil, "extractInnerOuterPolygon", 0>(referencer(), layered);
        std::vector<Segment> segments;
        for (const auto& descriptors : drawing.layerToLayeredPathDescriptors) {
            for (const std::uint32_t index : descriptors) {
                const auto& path = drawing.layeredPaths.at(index).second;
                segments.insert(segments.end(), path.begin(), path.end());
            }
        }
        // Passes 0.1 where createIop passes 1e-4, so the same segments need not give the same
        // result in both. If no region can be built, the script gets undefined and no error is
        // signalled.
        const auto region = nkgeo::d2::buildInnerOuterPolygons(std::move(segments), 0.1, nullptr);
        return region ? largeResult(qjsEngine(this), detail::toQVariant(*region)) : QVariant();
    });
}

QVariant JsGeometryUtil::createLayeredExtraData(const QVariant& inputData)
{
    return invoke("createLayeredExtraData", [&] {
        const auto bytes = readScriptArgument<JsGeometryUtil, "createLayeredExtraData", 0>(referencer(), inputData);
        return detail::toQVariant(
            layeredExtraDataFromBytes(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
    });
}

// Returns the paths of one layer as lists of segments, in the order in which the layer refers to
// them.
QVariant JsGeometryUtil::layerPaths(const QVariant& layered, const QVariant& layerDescriptor)
{
    return invoke("layerPaths", [&] {
        const auto descriptor = readScriptArgument<JsGeometryUtil, "layerPaths", 1>(referencer(), layerDescriptor);
        const auto drawing = readScriptArgument<JsGeometryUtil, "layerPaths", 0>(referencer(), layered);
        const auto valid = toLayerIndices({ descriptor }, drawing);
        std::vector<nkserialization::Descriptors> none;
        if (!valid || valid->front() >= drawing.layerToLayeredPathDescriptors.size()) {
            fail("layerPaths", QStringLiteral("layer descriptor invalid"));
            // The empty list is the same value that a layer without paths gives; the error signal
            // makes the difference.
            return listResult(std::vector<std::vector<SegmentContent>> {});
        }
        std::vector<std::vector<SegmentContent>> paths;
        for (const std::uint32_t index : drawing.layerToLayeredPathDescriptors[valid->front()]) {
            paths.push_back(scriptSegments(drawing.layeredPaths.at(index).second));
        }
        return largeResult(qjsEngine(this), listResult(std::move(paths)));
    });
}

// Turns a scene into the bytes of an SVG, DXF or GEO file. Whatever the failure, the result is an
// empty byte array, so a caller that writes files should watch the error signal. The view port in
// the settings affects SVG alone, although the settings are read for every type.
QVariant JsGeometryUtil::renderScene(const QVariant& scene, const QVariant& fileType, const QVariant& renderSettings)
{
    return invoke("renderScene", [&] {
        const auto settings = readScriptArgument<JsGeometryUtil, "renderScene", 2>(referencer(), renderSettings);
        const auto type = readScriptArgument<JsGeometryUtil, "renderScene", 1>(referencer(), fileType);
        const auto s = readScriptArgument<JsGeometryUtil, "renderScene", 0>(referencer(), scene);
        std::string bytes;
        switch (type) {
        case kelo::FileType::svg:
            bytes = renderSvg(*s, settings.viewPort);
            break;
        case kelo::FileType::dxf:
            bytes = writeDxf(*s);
            break;
        case kelo::FileType::geo:
            try {
                bytes = renderGeo(*s);
            } catch (const TnGeo::TcWriteException& e) {
                // What the program's own reader would refuse is not exported.
                fail("renderScene", QString::fromStdString(e.what()));
                return detail::toQVariant(QByteArray());
            }
            // An empty file would pass for a drawing with nothing to cut.
            if (bytes.empty()) {
                fail("renderScene",
                    QStringLiteral("The scene holds no closed outline: a GEO drawing needs at least one part"));
                return detail::toQVariant(QByteArray());
            }
            break;
        // Also takes any file type added to the enumeration later, until it is given a case of its
        // own.
        default:
            fail("renderScene", QStringLiteral("Unsupported file type: ") + QString::fromLatin1(toString(type).data()));
            return detail::toQVariant(QByteArray());
        }
        return detail::toQVariant(QByteArray(bytes.data(), static_cast<int>(bytes.size())));
    });
}

// Gives the matrix that turns u onto v. Both should be unit vectors, because rotationBetween uses
// their products directly as cosine and sine.
QVariant JsGeometryUtil::rotationMatrix(const QVariant& u, const QVariant& v)
{
    return invoke("rotationMatrix", [&] {
        const auto after = readScriptArgument<JsGeometryUtil, "rotationMatrix", 1>(referencer(), v);
        const auto before = readScriptArgument<JsGeometryUtil, "rotationMatrix", 0>(referencer(), u);
        return detail::toQVariant(rotationBetween(before, after));
    });
}

QVariant JsGeometryUtil::dump(const QVariant& innerOuterPolygon)
{
    return invoke("dump", [&] {
        (void)readScriptArgument<JsGeometryUtil, "dump", 0>(referencer(), innerOuterPolygon);
        // Sent without fail, which would put two spaces after the colon instead of one.
        emit throwErrorSignal(QStringLiteral("geo.util.dump(): This function can only be used in debug mode."));
        return QVariant();
    });
}

// Builds a region from loose segments. Size refusals are signalled, while an empty list, an
// invalid segment or segments that form no region give undefined without a signal.
QVariant JsGeometryUtil::createIop(const QVariant& segments)
{
    return invoke("createIop", [&] {
        const auto items = elementsOf(readScriptArgument<JsGeometryUtil, "createIop", 0>(referencer(), segments));
        if (items.empty()) {
            return QVariant();
        }
        // Checked on the count alone, before any segment is converted, so an oversized list costs
        // no further work.
        if (const QString refusal = polygonSizeRefusal(items.size()); !refusal.isEmpty()) {
            fail("createIop", refusal);
            return QVariant();
        }
        std::vector<Segment> native;
        native.reserve(items.size());
        for (const auto& content : items) {
            const auto segment = segmentFromContent(content);
            if (!segment) {
                return QVariant();
            }
            native.push_back(*segment);
        }
        const auto region = nkgeo::d2::buildInnerOuterPolygons(std::move(native), 1e-4, nullptr);
        return region ? detail::toQVariant(*region) : QVariant();
    });
}

QVariant JsGeometryUtil::isCircle(const QVariant& polygon)
{
    return invoke("isCircle",
        [&] { return QVariant(readScriptArgument<JsGeometryUtil, "isCircle", 0>(referencer(), polygon).isCircle()); });
}

QVariant JsGeometryUtil::circleRadius(const QVariant& polygon)
{
    return invoke("circleRadius", [&] {
        const auto p = readScriptArgument<JsGeometryUtil, "circleRadius", 0>(referencer(), polygon);
        // Has to come before front(): a polygon without segments must not reach that call. Since a
        // circle has one centre and one radius, its first segment is enough to read them from.
        if (!p.isCircle()) {
            fail("circleRadius", QStringLiteral("Polygon is not a circle"));
            return QVariant(0.0);
        }
        return QVariant(p.segments.front().radius);
    });
}

QVariant JsGeometryUtil::circleCenter(const QVariant& polygon)
{
    return invoke("circleCenter", [&] {
        const auto p = readScriptArgument<JsGeometryUtil, "circleCenter", 0>(referencer(), polygon);
        if (!p.isCircle()) {
            fail("circleCenter", QStringLiteral("Polygon is not a circle"));
            // The origin is also a possible centre of a real circle, so a script cannot recognise
            // the failure by this value.
            return detail::toQVariant(Point2d { 0.0, 0.0 });
        }
        return detail::toQVariant(p.segments.front().center);
    });
}

QVariant JsGeometryUtil::centroid(const QVariant& polygon)
{
    return invoke("centroid", [&] {
        const auto p = readScriptArgument<JsGeometryUtil, "centroid", 0>(referencer(), polygon);
        const Point2d c = p.centroid();
        // A polygon without area has no centroid; scripts get undefined rather than not-a-number.
        if (p.signedArea() == 0.0 || !std::isfinite(c.x()) || !std::isfinite(c.y())) {
            // Written to the log only. Unlike the failures in circleRadius and circleCenter, this
            // one raises no error in the script, which has to test for undefined itself.
            spdlog::warn("geo.util.centroid(): Polygon has no area; its centroid is undefined");
            return QVariant();
        }
        return detail::toQVariant(c);
    });
}

QVariant JsGeometryUtil::sceneSegments(const QVariant& scene)
{
    return invoke("sceneSegments", [&] {
        const auto s = readScriptArgument<JsGeometryUtil, "sceneSegments", 0>(referencer(), scene);
        std::vector<SegmentContent> result;
        for (const auto& object : s->objects<Segment>()) {
            result.push_back(toSegmentContent(object.geometry));
        }
        return largeResult(qjsEngine(this), listResult(std::move(result)));
    });
}

// Returns the segments that match every property set in the filter. Properties left unset are
// ignored, so an empty filter returns the same segments as sceneSegments.
QVariant JsGeometryUtil::sceneSegmentsWithStyle(const QVariant& scene, const QVariant& styleFilter)
{
    return invoke("sceneSegmentsWithStyle", [&] {
        const auto filter = readScriptArgument<JsGeometryUtil, "sceneSegmentsWithStyle", 1>(referencer(), styleFilter);
        const auto s = readScriptArgument<JsGeometryUtil, "sceneSegmentsWithStyle", 0>(referencer(), scene);
        std::vector<SegmentContent> result;
        for (const auto& object : s->objects<Segment>()) {
            const auto& st = object.style;
            // Each part reads the optional only after checking that it is set. Widths are compared
            // with a margin of 1e-6: a filter of 2.0 accepts 2.0000005 but not 2.00001, and a NaN
            // matches nothing because the comparison is negated.
            if ((filter.strokeStyle && *filter.strokeStyle != st.strokeStyle)
                || (filter.strokeColor && *filter.strokeColor != st.strokeColor)
                || (filter.fillColor && filter.fillColor->entries != st.fillColor.entries)
                || (filter.strokeWidth && !(std::abs(*filter.strokeWidth - st.strokeWidth) < 1e-6))) {
                continue;
            }
            result.push_back(toSegmentContent(object.geometry));
        }
        return largeResult(qjsEngine(this), listResult(std::move(result)));
    });
}

// Returns positions in the submitted list and not the points themselves: a result of 0, 2, 1 means
// visiting the first point, then the third, then the second.
QVariant JsGeometryUtil::tsp(const QVariant& points)
{
    return invoke("tsp", [&] {
        const auto items = elementsOf(readScriptArgument<JsGeometryUtil, "tsp", 0>(referencer(), points));
        std::vector<unsigned int> order;
        for (const std::uint32_t index : nkgeo::d2::shortTour(items)) {
            order.push_back(index);
        }
        return listResult(std::move(order));
    });
}

// Starts the projection and returns a future at once, without waiting for the outline. Both
// arguments are converted before the task starts, so the task itself touches no script values.
QVariant JsGeometryUtil::asyncShadow(const QVariant& assembly, const QVariant& camera)
{
    return invoke("asyncShadow", [&]() -> QVariant {
        const auto view = readScriptArgument<JsGeometryUtil, "asyncShadow", 1>(referencer(), camera);
        const auto node = readScriptArgument<JsGeometryUtil, "asyncShadow", 0>(referencer(), assembly);
        // The task holds the assembly, so a script may drop it meanwhile.
        const auto future = nkqtbase::Future<Polygon>::start(
            threaded(), [node, view] { return nkgeo::d3tod2::projectOutline(node, view); });
        return detail::toQVariantWithReferencer(*referencer(), future);
    });
}

QVariant JsGeometryUtil::polygonSegments(const QVariant& polygon)
{
    return invoke("polygonSegments", [&] {
        return largeResult(qjsEngine(this),
            listResult(scriptSegments(
                readScriptArgument<JsGeometryUtil, "polygonSegments", 0>(referencer(), polygon).segments)));
    });
}

// Applies a plane coordinate system to a region and normalizes the outcome. The input is a
// converted value, so the script's own region is not affected.
QVariant JsGeometryUtil::transformIop(const QVariant& iop, const QVariant& transformation)
{
    return invoke("transformIop", [&] {
        const auto cs = readScriptArgument<JsGeometryUtil, "transformIop", 1>(referencer(), transformation);
        const auto region = readScriptArgument<JsGeometryUtil, "transformIop", 0>(referencer(), iop);
        const auto& m = cs.rotationMatrix.entries;
        // Entries 0 and 1 are the first axis, 2 and 3 the second, and their dot product must be
        // close to zero. A mirroring system with axes (1,0) and (0,-1) passes with a product of 0,
        // while a NaN is refused through the negated comparison.
        if (!(std::abs(m[0] * m[2] + m[1] * m[3]) <= 1e-5)) {
            fail("transformIop", QStringLiteral("Coordinate system is not orthonormal"));
            return detail::toQVariant(InnerOuterPolygon {});
        }
        return detail::toQVariant(nkgeo::d2::normalized(nkgeo::d2::transform(region, cs)));
    });
}

// Converts both sets of paths to native form and leaves the comparison to kelo::pathsIsomorphic.
// The tolerance applies to that comparison only and not to the check for gaps within a path.
QVariant JsGeometryUtil::pathsIsomorphic(const QVariant& lhs, const QVariant& rhs, const QVariant& tol)
{
    return invoke("pathsIsomorphic", [&] {
        const double tolerance = readScriptArgument<JsGeometryUtil, "pathsIsomorphic", 2>(referencer(), tol);
        const auto second = readScriptArgument<JsGeometryUtil, "pathsIsomorphic", 1>(referencer(), rhs);
        const auto first = readScriptArgument<JsGeometryUtil, "pathsIsomorphic", 0>(referencer(), lhs);
        const auto paths = [](const ScriptPaths& scripts) {
            // Starts as a present but empty list, so a set without paths is valid input. An absent
            // value is kept for sets that cannot be converted.
            std::optional<std::vector<Path>> result(std::in_place);
            for (const auto& script : scripts.items) {
                Path path;
                for (const auto& content : script.items) {
                    const auto segment = segmentFromContent(content);
                    // Each segment has to start where the one before it ended. The limit is on the
                    // squared distance, so it allows gaps below 1e-4: a gap of 0.00005 gives
                    // 2.5e-9 and passes, one of 0.001 gives 1e-6 and rejects the whole set. The
                    // first segment has no predecessor and is exempt.
                    if (!segment || (!path.empty() && squaredDistance(path.back().to, segment->from) >= 1e-8)) {
                        return std::optional<std::vector<Path>>();
                    }
                    path.push_back(*segment);
                }
                result->push_back(std::move(path));
            }
            return result;
        };
        const auto a = paths(first);
        // The first set is judged before the second is converted, so when both are invalid only
        // the first is reported. The false returned here also stands for paths that differ.
        if (!a) {
            emit throwErrorSignal(QStringLiteral("geo.util.pathsIsomorphic(): First path invalid"));
            return QVariant(false);
        }
        const auto b = paths(second);
        if (!b) {
            emit throwErrorSignal(QStringLiteral("geo.util.pathsIsomorphic(): Second path invalid"));
            return QVariant(false);
        }
        return QVariant(kelo::pathsIsomorphic(*a, *b, tolerance));
    });
}

} // namespace kelo::backend
