// Values on their way through a script and back: the native value is handed
// to a script function, which builds a new object from the documented member
// names alone, and the script's object reads back into the same value. A
// member written or read under another name, or in another shape, breaks the
// round trip.
#include "addresult.h"
#include "assemblyarguments.h"
#include "documentarguments.h"
#include "fromqvariant.h"
#include "geometryarguments.h"
#include "graphnoderesults.h"
#include "nest3arguments.h"
#include "serviceresults.h"
#include "toqvariant.h"
#include "vertexobject.h"

#include <kelo/base/api/ui/widgetresultcontent.h>
#include <kelo/base/cam/errormap.h>
#include <kelo/scripting/apireferencer.h>
#include <kelo/scripting/conversionexception.h>
#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/d2/layered.h>
#include <nkqtbase/sharedobjectreference.h>

#include <QJSEngine>
#include <QJSValue>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using kelo::backend::detail::fromQVariant;
using kelo::backend::detail::toQVariant;
using nkgeo::Point2d;
using nkgeo::d2::Path;
using nkgeo::d2::Polygon;
using nkgeo::d2::Segment;

// One engine serves every test here and is built on the first call. Whatever a script declares
// globally would stay for the tests after it, so the scripts are expressions or immediately called
// functions that leave no names behind.
QJSEngine& engine()
{
    static QJSEngine instance;
    return instance;
}

// Calls the script function `rebuild` with the script form of `value` and
// reads its result back; returns the script form of what was read, or the
// script's error.
template <class T> QVariant throughScript(const T& value, const char* rebuild)
{
    // The parentheses make the text an expression, so that evaluate returns the function itself. A
    // syntax error gives an error object instead, which is not callable and ends in the branch
    // below.
    QJSValue function = engine().evaluate(QStringLiteral("(") + QString::fromUtf8(rebuild) + QStringLiteral(")"));
    if (!function.isCallable()) {
        // ADD_FAILURE records the failure and goes on, where the fatal macros cannot be used in a
        // function that returns a value. The empty variant returned next differs from any valid
        // form, so the caller's comparison fails as well.
        ADD_FAILURE() << "not a function: " << rebuild;
        return {};
    }
    const QJSValue result = function.call({ engine().toScriptValue(toQVariant(value)) });
    if (result.isError()) {
        ADD_FAILURE() << result.toString().toStdString();
        return {};
    }
    // The script's object is read into a native T first and written out again only then, so both
    // directions of the conversion take part. A ConversionException from the reading is not caught
    // here and fails the running test.
    return toQVariant(fromQVariant<T>(result.toVariant()));
}

// Compares the script forms before and after, not the native values, so T needs no equality
// operator. It also means that a member the writing leaves out goes unnoticed here; tests that
// care about one look at the written form directly.
template <class T> void expectRoundTrip(const char* name, const T& value, const char* rebuild)
{
    const QVariant before = toQVariant(value);
    const QVariant after = throughScript(value, rebuild);
    // Numbers may come back from the script as another numeric type than they went in, an unsigned
    // one as an int, say. QVariant compares numbers by value, also inside lists and maps, so this
    // makes no difference.
    EXPECT_EQ(after, before) << name;
    // Without this check a value that has no script form would pass: throughScript returns an
    // empty variant on failure, and two empty variants are equal.
    EXPECT_TRUE(before.isValid()) << name;
}

// For results that scripts only receive: the script rebuilds the value from
// the documented names, and what it returns must equal what it was given.
QVariant rebuiltByScript(const QVariant& written, const char* rebuild)
{
    // Unlike throughScript, this never reads the result into a native type: what the script
    // returns is given back as a plain variant, for the caller to compare with `written` or with a
    // single expected member.
    QJSValue function = engine().evaluate(QStringLiteral("(") + QString::fromUtf8(rebuild) + QStringLiteral(")"));
    if (!function.isCallable()) {
        ADD_FAILURE() << "not a function: " << rebuild;
        return {};
    }
    const QJSValue result = function.call({ engine().toScriptValue(written) });
    if (result.isError()) {
        ADD_FAILURE() << result.toString().toStdString();
        return {};
    }
    return result.toVariant();
}

// The corners run counterclockwise from (x0, y0), and each segment starts where the one before it
// ends, the last closing the path. square(2, 2, 3) goes (2, 2), (5, 2), (5, 5), (2, 5) and back to
// (2, 2).
Polygon square(double x0, double y0, double side)
{
    const Point2d a(x0, y0), b(x0 + side, y0), c(x0 + side, y0 + side), d(x0, y0 + side);
    return Polygon(Path { Segment(a, b), Segment(b, c), Segment(c, d), Segment(d, a) });
}

// A segment rebuilt member by member, as scripts see it.
constexpr const char* segmentJs
    = "s => ({ from: { entries: s.from.entries }, to: { entries: s.to.entries }, center: { entries: s.center.entries "
      "}, radius: s.radius, length: s.length, type: s.type })";

TEST(ScriptValueForms, GeometryValuesComeBackFromTheirNamedMembers)
{
    // Both matrices are quarter turns, which differ from their transposes, so a reading that swaps
    // rows and columns changes the entries and fails the comparison.
    nkgeo::CoordinateSystem3d turned;
    turned.origin = nkgeo::Vector3d(1, 2, 3);
    turned.rotationMatrix.entries = { 0, 1, 0, -1, 0, 0, 0, 0, 1 };
    nkgeo::CoordinateSystem2d plane;
    plane.origin = nkgeo::Vector2d(-4, 5);
    plane.rotationMatrix.entries = { 0, 1, -1, 0 };
    expectRoundTrip(
        "3D point", nkgeo::Point3d(1, 2, 3), "p => ({ entries: [p.entries[0], p.entries[1], p.entries[2]] })");
    expectRoundTrip("3D vector", nkgeo::Vector3d(-1, 0.5, 7), "v => ({ entries: v.entries.slice() })");
    // The native member is called rotationMatrix, but scripts see it as unitaryMatrix as long as
    // the value carries no version entry. The script has to use the script's name on both sides.
    expectRoundTrip("3D coordinate system", turned,
        "c => ({ origin: { entries: c.origin.entries }, unitaryMatrix: { entries: c.unitaryMatrix.entries } })");
    expectRoundTrip("2D coordinate system", plane,
        "c => ({ origin: { entries: c.origin.entries }, unitaryMatrix: { entries: c.unitaryMatrix.entries } })");
    expectRoundTrip("3D box", nkgeo::Box3d { { 0, 1, 2 }, { 3, 4, 5 } },
        "b => ({ lower: { entries: b.lower.entries }, upper: { entries: b.upper.entries } })");
    // The three members are handed on as whole objects, so this checks their names in the camera,
    // while the names inside them are left to the point and vector cases above.
    expectRoundTrip("camera", nkgeo::d3::Camera3 { { 0, 0, 10 }, { 0, 0, 0 }, { 0, 1, 0 } },
        "c => ({ eye: c.eye, center: c.center, up: c.up })");
}

TEST(ScriptValueForms, ContoursAndDrawingsComeBackFromTheirNamedMembers)
{
    // The hole spans (2, 2) to (5, 5) and so lies wholly inside the outer square, which spans (0,
    // 0) to (10, 10).
    const Polygon outer = square(0, 0, 10);
    const Polygon hole = square(2, 2, 3);
    // One arc that starts and ends at (1, 0) around (0, 0) is a whole circle of radius 1. Its end
    // points coincide, so only the center, radius, length and type tell it from a segment of no
    // length.
    const Polygon circle(Path { Segment(Point2d(1, 0), Point2d(1, 0), Point2d(0, 0), Segment::Type::arcCcw) });
    // The scripts are put together as text: the segment function goes into the polygon function,
    // and that into the region function below. Each piece must therefore remain a complete
    // function expression that uses no outside names.
    const std::string polygonJs = std::string("p => ({ path: p.path.map(") + segmentJs + ") })";
    expectRoundTrip("polygon", outer, polygonJs.c_str());
    expectRoundTrip("full circle", circle, polygonJs.c_str());
    const std::string regionJs = "r => { const polygon = " + polygonJs
        + "; return { outerPolygon: polygon(r.outerPolygon), innerPolygons: r.innerPolygons.map(polygon) }; }";
    expectRoundTrip("region with a hole", nkgeo::d2::InnerOuterPolygon { outer, { hole } }, regionJs.c_str());

    nkgeo::d2::Layered drawing;
    // The lists refer to each other by index and are kept consistent: entry 0 of the last list
    // names path 0 and entry 1 names path 1, and each path carries the same number as its first
    // member. The name outside ASCII and the negative number check that neither is altered on the
    // way.
    drawing.layers = { { "Kontur äußere", 1 }, { "bend", -2 } };
    drawing.layeredPaths = { { 0, outer.segments }, { 1, { Segment(Point2d(0, 5), Point2d(10, 5)) } } };
    drawing.layerToLayeredPathDescriptors = { { 0 }, { 1 } };
    expectRoundTrip("layered drawing", drawing,
        "d => ({ layers: d.layers.map(l => ({ name: l.name, number: l.number })), layeredPaths: "
        "d.layeredPaths.map(p => ({ first: p.first, second: p.second })), layerToLayeredPathDescriptors: "
        "d.layerToLayeredPathDescriptors.map(l => l.slice()) })");

    // Script segments name their kind by text, and arcs their direction.
    kelo::backend::SegmentContent line;
    // The kind is not set here, so the line goes out with the default kind, whereas the arc below
    // sets its own.
    line.from = Point2d(0, 0);
    line.to = Point2d(3, 4);
    kelo::backend::SegmentContent arc;
    arc.kind = kelo::backend::SegmentContent::Kind::arc;
    arc.from = Point2d(1, 0);
    arc.to = Point2d(-1, 0);
    arc.ccw = true;
    const char* segmentContentJs
        = "s => (s.type === 'line' ? { type: 'line', content: { from: s.content.from, to: s.content.to } } : { type: "
          "'arc', content: { from: s.content.from, to: s.content.to, center: s.content.center, ccw: s.content.ccw } "
          "})";
    expectRoundTrip("line", line, segmentContentJs);
    expectRoundTrip("arc", arc, segmentContentJs);
    // The script writes 'arc' for whatever is not 'line', so the round trip alone says little
    // about the text it was given. These two checks pin the type and the direction in the written
    // form itself.
    EXPECT_EQ(toQVariant(arc).toMap().value("type"), QVariant(QStringLiteral("arc")));
    EXPECT_EQ(toQVariant(arc).toMap().value("content").toMap().value("ccw"), QVariant(true));
}

TEST(ScriptValueForms, ReferencesAndResultsComeBackFromTheirNamedMembers)
{
    expectRoundTrip("vertex", kelo::backend::VertexObject { 7, "graph-1" },
        "v => ({ vertex: v.vertex, documentGraph: v.documentGraph })");
    // The indices are out of order on purpose of the check: a conversion that sorted them would
    // return 0, 1, 3 and fail.
    expectRoundTrip(
        "assembly path", kelo::backend::ScriptAssemblyPath { { 0, 3, 1 } }, "p => ({ indices: p.indices.slice() })");
    expectRoundTrip("sheet filter", kelo::api::ui::SheetFilter { { QStringLiteral("a"), QStringLiteral("ö") } },
        "f => ({ ids: f.ids.slice() })");
}

// A coordinate system names its matrix by the class version of the first
// system of the value: "unitaryMatrix" without a version entry, the older
// "rotationMatrix" under version 0, for that system and those after it.
TEST(ScriptValueForms, CoordinateSystemsOfVersionZeroNameTheirMatrixRotationMatrix)
{
    // Turns the outcome of a conversion into a bool. Only ConversionException counts as a refusal;
    // another exception leaves the lambda and fails the test. The literals start with a bracket,
    // so they need no parentheses to be read as expressions.
    const auto loads = [](const char* literal) {
        try {
            (void)fromQVariant<std::vector<nkgeo::CoordinateSystem3d>>(engine().evaluate(literal).toVariant());
            return true;
        } catch (const kelo::backend::detail::ConversionException&) {
            return false;
        }
    };
    const char* matrix = "{ entries: [0, 1, 0, -1, 0, 0, 0, 0, 1] }";
    // `version` is spliced in as text and must be empty or end with a comma. With
    // "serialization_version: 0, " and "rotationMatrix" the result reads { serialization_version:
    // 0, origin: { entries: [1, 2, 3] }, rotationMatrix: { entries: [...] } }.
    const auto system = [&](const char* version, const char* name) {
        return std::string("{ ") + version + "origin: { entries: [1, 2, 3] }, " + name + ": " + matrix + " }";
    };
    const auto list = [](const std::string& a, const std::string& b) { return "[" + a + ", " + b + "]"; };
    const std::string current = system("", "unitaryMatrix");
    const std::string older = system("", "rotationMatrix");
    const std::string zero = system("serialization_version: 0, ", "rotationMatrix");
    const std::string zeroNewName = system("serialization_version: 0, ", "unitaryMatrix");
    EXPECT_TRUE(loads(list(current, current).c_str()));
    EXPECT_FALSE(loads(list(older, older).c_str())) << "the old name without a version";
    EXPECT_TRUE(loads(list(zero, older).c_str())) << "the first system's version holds for the second";
    // The second system would load by itself, but the version 0 of the first holds for it too, so
    // its unitaryMatrix is refused.
    EXPECT_FALSE(loads(list(zero, current).c_str()));
    // Here the first system already fails, as version 0 does not know the new name.
    EXPECT_FALSE(loads(list(zeroNewName, current).c_str()));
    const auto read = fromQVariant<std::vector<nkgeo::CoordinateSystem3d>>(
        engine().evaluate(list(zero, older).c_str()).toVariant());
    ASSERT_EQ(read.size(), 2u);
    // Looks at the second system, the one without a version entry of its own, to show that its
    // matrix was really read under the older name and not just passed over.
    EXPECT_EQ(read[1].rotationMatrix.entries, (std::array<double, 9> { 0, 1, 0, -1, 0, 0, 0, 0, 1 }));
}

// Geometry entities are only read: a script builds one from the documented names.
TEST(ScriptValueForms, GeometryEntitiesAreBuiltByScriptsFromTheirNames)
{
    const QJSValue built = engine().evaluate(
        "({ assemblyPath: { indices: [2, 0] }, descriptor: { type: 'face', content: { value: 12 } } })");
    const auto entity = fromQVariant<kelo::backend::GeometryEntity>(built.toVariant());
    // The order 2, 0 must survive, as a path is a sequence and not a set.
    EXPECT_EQ(entity.assemblyPath.indices, (std::vector<std::uint32_t> { 2, 0 }));
    EXPECT_EQ(entity.descriptor.type, "face");
    // Scripts nest the number under `content`, while the native descriptor holds it next to the
    // type.
    EXPECT_EQ(entity.descriptor.value, 12u);
}

TEST(ScriptValueForms, AddResultsAndHttpRepliesReadBackFromTheirNamedMembers)
{
    kelo::backend::AddResult added;
    added.id = QStringLiteral("input-ä");
    added.status = kelo::backend::AddResultStatus::unsupportedVersion;
    added.vertices = { { 3, "graph-1" }, { 9, "graph-1" } };
    const QVariant written = toQVariant(added);
    EXPECT_EQ(rebuiltByScript(written,
                  "r => ({ id: r.id, status: r.status, vertices: r.vertices.map(v => ({ vertex: v.vertex, "
                  "documentGraph: v.documentGraph })) })"),
        written);
    // The comparison above holds for any text the status is written as, and for an empty list of
    // vertices too. These checks fix the text and the count.
    EXPECT_EQ(written.toMap().value("status"), QVariant(QStringLiteral("unsupportedVersion")));
    EXPECT_EQ(written.toMap().value("vertices").toList().size(), 2);

    // Every status travels under its own name, so a script can compare texts.
    const std::vector<std::pair<kelo::backend::AddResultStatus, const char*>> statuses {
        { kelo::backend::AddResultStatus::success, "success" },
        { kelo::backend::AddResultStatus::unsupportedFormat, "unsupportedFormat" },
        { kelo::backend::AddResultStatus::versionMismatch, "versionMismatch" },
        { kelo::backend::AddResultStatus::inconsistentGraph, "inconsistentGraph" },
        { kelo::backend::AddResultStatus::undefinedError, "undefinedError" },
        { kelo::backend::AddResultStatus::unsupportedVersion, "unsupportedVersion" },
    };
    // Only the status is set; the other members keep their defaults, since the script returns
    // nothing but the text.
    for (const auto& [status, name] : statuses) {
        kelo::backend::AddResult result;
        result.status = status;
        EXPECT_EQ(rebuiltByScript(toQVariant(result), "r => r.status"), QVariant(QString::fromLatin1(name)));
    }

    // The body arrives as bytes, zero bytes and all, and the code as a number.
    const QByteArray body("{\"a\":1}\0\xff", 9);
    // The first body has nine bytes: seven of text, a zero byte and 0xff. Its length is given
    // explicitly because the constructor would otherwise stop at the zero, and 0xff is no valid
    // UTF-8, so a detour through text would change it. The second reply covers an empty body.
    for (const kelo::backend::HttpReply& reply :
        { kelo::backend::HttpReply { 0, body }, kelo::backend::HttpReply { 203, QByteArray() } }) {
        const QVariant form = toQVariant(reply);
        SCOPED_TRACE(reply.errorCode);
        // In the script the bytes are an ArrayBuffer, and slice(0) copies all of it, so what comes
        // back is a buffer the script made.
        EXPECT_EQ(rebuiltByScript(form, "r => ({ errorCode: r.errorCode, data: r.data.slice(0) })"), form);
        // A string has no byteLength and would give undefined, which reads as 0. The nine-byte
        // reply is the one that shows the difference, as 0 is right for the empty one.
        EXPECT_EQ(rebuiltByScript(form, "r => r.data.byteLength").toInt(), reply.data.size());
        EXPECT_EQ(form.toMap().value("data").userType(), QMetaType::QByteArray);
    }
}

TEST(ScriptValueForms, ResultBoxesHandTheScriptAssembliesItCanPassBack)
{
    // The same referencer must serve the writing and the later reading: the script holds only a
    // handle, and the referencer finds the assembly that belongs to it.
    kelo::backend::ApiReferencer referencer;
    const auto owner = std::make_shared<int>(0);
    // The referencer and the loads only keep and compare the pointer.
    const std::shared_ptr<const nkgeo::d3::Assembly> packed(
        owner, reinterpret_cast<const nkgeo::d3::Assembly*>(owner.get()));
    // The same assembly appears twice with a null between, to show that equal pointers share a
    // handle and that null keeps its place in the list. The weights are exact in binary, so they
    // can be compared without a tolerance.
    const std::vector<kelo::backend::Nest3ResultBox> boxes { { packed, 12.5 }, { nullptr, 0.25 }, { packed, 3 } };
    const QVariant written = kelo::backend::detail::toQVariantWithReferencer(referencer, boxes);
    const QVariant back = rebuiltByScript(written, "l => l.map(b => ({ assembly: b.assembly, weight: b.weight }))");
    EXPECT_EQ(back, written);
    const QVariantList list = back.toList();
    ASSERT_EQ(list.size(), 3);
    // A null assembly is still written as a handle, with the reference id -1, so the script can
    // pass it on like the others.
    EXPECT_EQ(list[1].toMap().value("assembly").toMap().value("_referenceId").toInt(), -1);
    EXPECT_EQ(list[2].toMap().value("weight").toDouble(), 3.);
    // The box's handle names the same assembly when the script hands it back.
    const auto assembly
        = fromQVariant<std::shared_ptr<const nkgeo::d3::Assembly>>(&referencer, list[0].toMap().value("assembly"));
    // Equality of shared pointers compares the addresses they hold, so nothing is read from the
    // assembly.
    EXPECT_EQ(assembly, packed);
    EXPECT_EQ(list[0].toMap().value("assembly"), list[2].toMap().value("assembly"));
    EXPECT_EQ(list[0].toMap().value("assembly").toMap().value("_type"),
        QVariant(QString::fromLatin1(nkqtbase::referenceTypeName<nkgeo::d3::Assembly>())));
}

TEST(ScriptValueForms, ErrorMapsReadBackFromTheirStepAndIndicatorNames)
{
    using namespace kelo::cam;
    // Three steps cover three cases: indicators with and without content, an indicator that takes
    // content but is given none, and a step with no indicator at all. Emplacing a step is enough
    // for it to appear in the written map.
    error::ReplyStateMap map;
    auto& cutting = map.member<WorkStepType::sheetCutting>().emplace();
    cutting.set(laser::ReplyStateIndicator::undetectedFeatures, UndetectedFeaturesContent { { 4, 17 } });
    cutting.set(laser::ReplyStateIndicator::multipleOuterContours);
    auto& bending = map.member<WorkStepType::sheetBending>().emplace();
    bending.set(bend::ReplyStateIndicator::undetectedFeatures);
    map.member<WorkStepType::packaging>().emplace();
    const QVariant written = kelo::backend::replyStateMapValue(map);

    // A script keeps the keys it finds and the face numbers it is given.
    const char* rebuild = "m => { const out = {}; for (const step of Object.keys(m)) { const inner = {}; "
                          "const indicators = m[step].replyStateIndicators; for (const key of "
                          "Object.keys(indicators)) { const c = indicators[key]; inner[key] = Array.isArray(c) ? [] "
                          ": { unassignedFaceDescriptors: c.unassignedFaceDescriptors.slice() }; } out[step] = { "
                          "replyStateIndicators: inner }; } return out; }";
    // The script recognizes an indicator without content by its being an array, and rebuilds any
    // other from its face numbers.
    EXPECT_EQ(rebuiltByScript(written, rebuild), written);

    // The shape depends on the indicator, not on whether content was given: undetectedFeatures
    // without content is still an object with an empty list of faces, while multipleOuterContours
    // is a bare empty list. Steps that were never emplaced have no key.
    const QVariantMap expected {
        { "sheetCutting",
            QVariantMap { { "replyStateIndicators",
                QVariantMap {
                    { "undetectedFeatures", QVariantMap { { "unassignedFaceDescriptors", QVariantList { 4u, 17u } } } },
                    { "multipleOuterContours", QVariantList {} } } } } },
        { "sheetBending",
            QVariantMap { { "replyStateIndicators",
                QVariantMap {
                    { "undetectedFeatures", QVariantMap { { "unassignedFaceDescriptors", QVariantList {} } } } } } } },
        { "packaging", QVariantMap { { "replyStateIndicators", QVariantMap {} } } },
    };
    EXPECT_EQ(written, QVariant(expected));
    EXPECT_EQ(
        rebuiltByScript(kelo::backend::replyStateMapValue(error::ReplyStateMap {}), rebuild), QVariant(QVariantMap {}));
}

// Document rows are only read: a script builds every kind of item from the
// documented names, and the row reads back into the records those names fill.
TEST(ScriptValueForms, DocumentRowsAreBuiltByScriptsFromTheirNames)
{
    using namespace nkcommonqt::renderers;
    // The items stand in the order of the alternatives of the native variant, which the loop over
    // index() relies on. The wrapping function keeps `cell` out of the shared engine's global
    // scope.
    const QJSValue built = engine().evaluate(
        "(() => { const cell = (text, alignment) => ({ text, alignment }); return ["
        "{ type: 'paragraph', content: { width: 6, text: 'Menge ≥ 2', alignment: 'right' } },"
        "{ type: 'heading', content: { level: 2, text: 'Teile' } },"
        "{ type: 'table', content: { width: 12, columnWidths: [1, 2.5], columnHeaders: [cell('a', 'left'), "
        "cell('b', 'center')], rows: [[cell('1', 'right'), cell(7, 'center')]] } },"
        "{ type: 'image', content: { width: 4, type: 'svg', uuid: 'u-1', data: new Uint8Array([60, 0, 62]).buffer, "
        "alignment: 'center' } },"
        "{ type: 'barcode', content: { width: 3, text: 'A-17', alignment: 'left' } },"
        "{ type: 'separator', content: {} }, { type: 'pageBreak', content: {} }]; })()");
    const DocumentRow row = kelo::backend::detail::documentRowFromQVariant(built.toVariant());
    // Fatal, because the lines below index the row without a bounds check.
    ASSERT_EQ(row.size(), 7u);
    for (std::size_t i = 0; i < row.size(); ++i) {
        // The variant's index tells the kind, so item 0 must be a paragraph and item 6 a page
        // break. A new alternative anywhere but at the end shifts these numbers.
        EXPECT_EQ(row[i].index(), i) << "item " << i;
    }
    const auto& paragraph = std::get<DocumentParagraph>(row[0]);
    EXPECT_EQ(paragraph.width, 6);
    EXPECT_EQ(paragraph.text, QString::fromUtf8("Menge ≥ 2"));
    EXPECT_EQ(paragraph.alignment, DocumentAlignment::right);
    EXPECT_EQ(std::get<DocumentHeading>(row[1]).level, 2);
    EXPECT_EQ(std::get<DocumentHeading>(row[1]).text, QStringLiteral("Teile"));
    const auto& table = std::get<DocumentTable>(row[2]);
    // The script gives one whole number and one fraction, and both are read as double.
    EXPECT_EQ(table.columnWidths, (nkstd::vector<double> { 1, 2.5 }));
    ASSERT_EQ(table.columnHeaders.size(), 2u);
    EXPECT_EQ(table.columnHeaders[1].text, QStringLiteral("b"));
    EXPECT_EQ(table.columnHeaders[1].alignment, DocumentAlignment::center);
    ASSERT_EQ(table.rows.size(), 1u);
    ASSERT_EQ(table.rows[0].size(), 2u);
    EXPECT_EQ(table.rows[0][0].alignment, DocumentAlignment::right);
    EXPECT_EQ(table.rows[0][1].text, QStringLiteral("7")) << "a number cell reads as its text";
    const auto& image = std::get<DocumentImage>(row[3]);
    EXPECT_EQ(image.type, DocumentImageType::svg);
    EXPECT_EQ(image.uuid, QStringLiteral("u-1"));
    // The bytes 60, 0, 62 are '<', zero and '>'. The length 3 is needed here, or the expected
    // value would end at the zero.
    EXPECT_EQ(image.data, QByteArray("<\0>", 3));
    EXPECT_EQ(std::get<DocumentBarcode>(row[4]).text, QStringLiteral("A-17"));
    EXPECT_EQ(std::get<DocumentBarcode>(row[4]).alignment, DocumentAlignment::left);

    // Kind names are exact, and a page break still needs its content.
    for (const char* wrong : { "[{ type: 'Paragraph', content: { width: 1, text: '', alignment: 'left' } }]",
             "[{ type: 'pageBreak' }]", "[{ type: 'heading', content: { level: 1 } }]",
             "[{ type: 'barcode', content: { width: 1, text: 'x', alignment: 'middle' } }]" }) {
        // Each text must remain valid script: a syntax error would evaluate to an error object,
        // and the check would no longer be about the one wrong detail, be it the capital letter,
        // the missing content, the missing text or the unknown alignment.
        EXPECT_THROW(kelo::backend::detail::documentRowFromQVariant(engine().evaluate(wrong).toVariant()),
            kelo::backend::detail::ConversionException)
            << wrong;
    }
}

} // namespace
