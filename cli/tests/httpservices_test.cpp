// The geometry services, the upload module and the graph representation
// through the running server, as another system uses them: plain HTTP requests
// on loopback, one document graph for the whole server run. Placements of the nesting are checked with Boost
// polygons, not with the program's geometry.
#include "kelocliprocess.h"
#include "rawhttpclient.h"
#include "scriptserver.h"

#include <kelo/testing/fixtures.h>
#include <kelo/testing/sourceroot.h>
#include <kelo/testing/sweep.h>
#include <kelo/testing/timefactor.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QXmlStreamReader>

// GCC 12 takes the rescaling factor of the overlay for uninitialized when it
// inlines deeply; the warning points into Boost.Geometry.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/geometry/algorithms/append.hpp>
#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/difference.hpp>
#include <boost/geometry/algorithms/intersection.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kelo::cli {
namespace {

namespace bg = boost::geometry;
using Point = bg::model::d2::point_xy<double>;
using Polygon = bg::model::polygon<Point>;

// Reads the graph through the native script API only, beside the services.
const QByteArray probeModule = R"(
import { addData, addDataAndFlattenGraph, layeredTolerances } from 'qrc:/js/src/cli_add_data.js';
import { getAllSubJoinings } from 'qrc:/js/lib/node_utils.js';
import { createGraphRepresentation } from 'qrc:/js/src/export_graph_representation.js';
import { changeNodeUserData, setMultiplicity } from 'qrc:/js/lib/graph_manipulator.js';
import { createUpdatedTable } from 'qrc:/js/lib/settings_table.js';
import { setInternalTable } from 'qrc:/js/lib/table_utils.js';
import { createUpdatedNodeUserData } from 'qrc:/js/lib/userdata_utils.js';
function terminal() {
    return kelo.graph.vertices().filter(function (v) { return kelo.graph.targets(v).length === 0; });
}
function segmentsOf(iop) {
    var u = kelo.geo.util;
    return { outerPolygon: u.polygonSegments(u.outerPolygon(iop)),
             innerPolygons: u.innerPolygons(iop).map(function (p) { return u.polygonSegments(p); }) };
}
export function clear() { kelo.graphManipulator.clear(); return kelo.graph.vertices().length; }
export function unfolding() {
    var ends = terminal();
    if (ends.length !== 1) { return { terminals: ends.length }; }
    var v = ends[0], rep = kelo.node.twoDimRep(v), bends = kelo.node.computeBendLineData(v);
    return { terminals: 1, workStepType: kelo.node.workStepType(v), thickness: kelo.node.sheetThickness(v),
             bendCount: bends === undefined ? 0 : bends.length,
             polygons: rep === undefined ? [] : kelo.cam.util.extractInnerOuterPolygons(rep).map(segmentsOf) };
}
export function dxfOutline(text) {
    var layered = kelo.geo.util.createLayered(kelo.util.stringToArrayBuffer(text));
    var all = kelo.geo.util.layers(layered).map(function (l) { return l.descriptor; });
    var converted = kelo.cam.util.twoDimRepFromLayered(layered, all, [], 0.001);
    return kelo.cam.util.extractInnerOuterPolygons(converted.content.twoDimRep).map(segmentsOf);
}
export function vertexKeys() { return kelo.graph.vertices().map(function (v) { return kelo.util.toKey(v); }); }
export function tolerances() { return layeredTolerances; }
// The upload module is no HTTP service of its own; the shop calls it.
export function add(entries) { return addData(entries); }
export function addFlat(entries) { return addDataAndFlattenGraph(entries); }
export function subJoinings() { return getAllSubJoinings().length; }
export function representation(config) { return createGraphRepresentation(config); }
export function multiply(count) { return setMultiplicity(count); }
// Without a version (null does not cross the request), the setting goes back to unset.
export function erpInterfaceVersion(version) {
    setInternalTable('setting', createUpdatedTable('erpInterfaceVersion', version === undefined ? null : version));
}
export function priceByHand(vertexKey, price) {
    var v = kelo.graph.vertices().filter(function (x) { return kelo.util.toKey(x) === vertexKey; })[0];
    return changeNodeUserData(v, createUpdatedNodeUserData('userDefinedScalePrices', v, [{ scaleValue: 1, price: price }]));
}
export function graphRepResources(config) {
    setInternalTable('setting', createUpdatedTable('graphRepResourcesConfig', config));
}
export function deburringMode(mode) {
    var shared = kelo.sharedData.read();
    shared.automaticProcessConfig = mode === undefined ? {} : { deburringMode: mode };
    kelo.sharedData.write(shared);
}
export function processTableIsExternal() { return kelo.tables.isExternalTable('process'); }
)";

// Goes through QByteArray and not through a text conversion, so that zero bytes and bytes outside
// ASCII of a binary or damaged upload arrive unchanged.
QString base64(const std::string& bytes)
{
    return QString::fromLatin1(QByteArray::fromStdString(bytes).toBase64());
}

// Compact JSON text, members sorted, for comparisons that print readably.
std::string json(const QJsonValue& value)
{
    // QJsonDocument takes only an object or an array at its top, so a plain number or string is
    // wrapped in an array first. The brackets are cut off again: the string a becomes ["a"], five
    // characters, and mid(1, 3) leaves "a" with its quotes.
    const QJsonArray wrapped { value };
    const QByteArray text = QJsonDocument(wrapped).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2).toStdString();
}

// Tells whether the text is well-formed XML with at least one element. An empty text is refused,
// since the reader reports an error for a document that ends too early.
bool parsesAsXml(const QString& text)
{
    QXmlStreamReader reader(text);
    bool sawElement = false;
    while (!reader.atEnd()) {
        // readNext() has to stand left of the ||. Once an element was seen, the other order would
        // skip the call, the reader would stop moving and atEnd() would never become true.
        sawElement = reader.readNext() == QXmlStreamReader::StartElement || sawElement;
    }
    return sawElement && !reader.hasError();
}

// One segment in the form the services take and give: the end points lie under content, each as an
// object with its coordinates in "entries". contourPoints() reads the same form back.
QJsonObject line(double x0, double y0, double x1, double y1)
{
    return { { "type", "line" },
        { "content",
            QJsonObject { { "from", QJsonObject { { "entries", QJsonArray { x0, y0 } } } },
                { "to", QJsonObject { { "entries", QJsonArray { x1, y1 } } } } } } };
}

// Runs counter-clockwise from the origin, each line starting where the one before it ended, and
// the fourth returns to (0, 0), so the contour is closed without any gap.
QJsonArray rectangle(double width, double height)
{
    return { line(0, 0, width, 0), line(width, 0, width, height), line(width, height, 0, height),
        line(0, height, 0, 0) };
}

// A DXF drawing of lines on layer 0, the way a CAD system writes the least.
std::string dxfOfLines(const std::vector<std::array<double, 4>>& lines)
{
    // DXF text is a sequence of line pairs, a group code and then its value. Each LINE carries its
    // layer under 8, its start under 10, 20, 30 and its end under 11, 21, 31; a line break too
    // many or too few would shift all pairs after it.
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    for (const auto& l : lines) {
        // std::to_string writes six decimals, which is enough for the smallest gap used in this
        // file: 0.0005 becomes 0.000500.
        text += "0\nLINE\n8\n0\n10\n" + std::to_string(l[0]) + "\n20\n" + std::to_string(l[1]) + "\n30\n0\n11\n"
            + std::to_string(l[2]) + "\n21\n" + std::to_string(l[3]) + "\n31\n0\n";
    }
    return text + "0\nENDSEC\n0\nEOF\n";
}

// A square of side 50 whose last corner stays open by `gap`.
std::string squareWithGap(double gap)
{
    // The first line starts at (0, 0) and the last one ends at (0, gap). With a gap of 0.03 the
    // contour therefore misses its start by 0.03 along the left side, while the other three
    // corners meet exactly.
    return dxfOfLines({ { 0, 0, 50, 0 }, { 50, 0, 50, 50 }, { 50, 50, 0, 50 }, { 0, 50, 0, gap } });
}

// The points of a contour: line ends and, for arcs, points along the arc.
std::vector<Point> contourPoints(const QJsonArray& segments)
{
    // Each segment adds its start but not its end, because the end is the start of the next
    // segment; the polygon made of the points is closed later by bg::correct. Arcs are replaced by
    // chords, so the result only approximates a curved contour.
    std::vector<Point> points;
    for (const QJsonValue& value : segments) {
        const QJsonObject content = value.toObject().value("content").toObject();
        // Reads coordinate i of the point named by key. A missing member gives 0 and no error, as
        // the Qt JSON getters fall back to their defaults.
        const auto at = [&](const char* key, int i) {
            return content.value(key).toObject().value("entries").toArray().at(i).toDouble();
        };
        if (value.toObject().value("type").toString() == "arc") {
            const double cx = at("center", 0), cy = at("center", 1);
            const double radius = std::hypot(at("from", 0) - cx, at("from", 1) - cy);
            double start = std::atan2(at("from", 1) - cy, at("from", 0) - cx);
            double end = std::atan2(at("to", 1) - cy, at("to", 0) - cx);
            const bool ccw = content.value("ccw").toBool();
            // The sweep is measured in the direction of the arc, so it has to be positive.
            // Counter-clockwise from 170 to -170 degrees gives -340 at first, and one full turn
            // more makes it the 20 degrees meant.
            double sweep = ccw ? end - start : start - end;
            // The small bound instead of 0 turns an arc that ends where it starts into a full
            // circle; rounding could otherwise leave a tiny positive sweep and lose the circle.
            while (sweep <= 1e-12) {
                sweep += 2 * M_PI;
            }
            // About one point per 5.6 degrees, and never fewer than four. A quarter circle gives
            // 16 steps and a full one 64; an arc of 20 degrees would give 3 and is raised to 4.
            const int steps = std::max(4, static_cast<int>(sweep / (M_PI / 32)));
            // Stops before i reaches steps, as that point is the arc's end and belongs to the next
            // segment.
            for (int i = 0; i < steps; ++i) {
                const double angle = start + (ccw ? 1 : -1) * sweep * i / steps;
                points.emplace_back(cx + radius * std::cos(angle), cy + radius * std::sin(angle));
            }
        } else {
            points.emplace_back(at("from", 0), at("from", 1));
        }
    }
    return points;
}

// The outer contour of a part moved by a placement: column-major matrix, then origin.
Polygon placed(const std::vector<Point>& outline, const QJsonObject& transformation)
{
    // Column-major means that entries 0 and 1 are the image of the x axis and entries 2 and 3 that
    // of the y axis. A turn by 90 degrees is 0, 1, -1, 0; with the origin (10, 5) it takes the
    // point (2, 0) to (10, 7). Swapping entries 1 and 2 would turn parts the other way.
    const QJsonArray m = transformation.value("unitaryMatrix").toObject().value("entries").toArray();
    const QJsonArray o = transformation.value("origin").toObject().value("entries").toArray();
    Polygon polygon;
    for (const Point& p : outline) {
        bg::append(polygon.outer(),
            Point(m.at(0).toDouble() * p.x() + m.at(2).toDouble() * p.y() + o.at(0).toDouble(),
                m.at(1).toDouble() * p.x() + m.at(3).toDouble() * p.y() + o.at(1).toDouble()));
    }
    // Closes the ring and gives it the orientation Boost expects, clockwise for this polygon type.
    // An outline running the other way would have a negative area, and the area limits of the
    // nesting test would mean nothing.
    bg::correct(polygon);
    return polygon;
}

// Each test starts a server in SetUp and sends it all its requests, so what a request puts into
// the graph or the settings stays for the later requests of that test. Tests therefore call
// clear() where they need an empty graph and set changed settings back.
class HttpServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_FAIL leaves SetUp here, before a server is started, and GoogleTest then skips the
        // test body.
        if (kelo::testing::fixturesRoot().empty()) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent();
        }
        // The tests reach the module by this file name in call(), so both have to change together.
        kelocli.writeScript(QStringLiteral("probe.js"), probeModule);
        testing::startServer(kelocli, port, server);
    }

    // The script result of one request; a failed run or a bad answer fails the test.
    QJsonValue call(const char* module, const char* function, const QJsonArray& args)
    {
        // The elements of args become the function's arguments one by one. An empty array calls it
        // without arguments, which the script sees as undefined; the probe functions that set a
        // setting back rely on this.
        return testing::scriptCall(port, *server, module, function, args);
    }

    // For services whose run() takes one object: the input is wrapped into an argument list of
    // length one. A result that is no object comes back as an empty one, so its tag reads as an
    // empty text and fails the check for "success".
    QJsonObject service(const char* module, const QJsonObject& input)
    {
        return call(module, "run", { input }).toObject();
    }

    // The probe returns how many vertices are left. The default of -1 keeps a missing answer from
    // passing as 0. The ASSERT ends only this helper, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void clear() { ASSERT_EQ(call("probe.js", "clear", {}).toInt(-1), 0); }

    // Returns the raw bytes of a fixture. A missing file records a failure and gives an empty
    // string, so a test that cannot go on without the data checks for empty itself.
    static std::string fixture(const std::string& path)
    {
        std::string bytes = kelo::testing::readFixture(path);
        if (bytes.empty()) {
            ADD_FAILURE() << kelo::testing::fixtureAbsent(path);
        }
        return bytes;
    }

    // Members are destroyed in reverse order, so the server object goes before the kelocli it was
    // started with.
    testing::Kelocli kelocli;
    std::uint16_t port = 0;
    testing::ServerProcess server;
};

// Every sheet model of the fixtures unfolds through the service to what the
// unfolding of that model holds in the graph, with the thickness the model was
// made with. Three models need the sheet process enforced. Under the
// sanitizers one model of each road: a bent part, a bent part and a flat plate
// that are sheet parts only when enforced, and a flat plate.
TEST_F(HttpServicesTest, UnfoldAnswersEverySheetFixtureWithItsUnfolding)
{
    using kelo::testing::representative;
    // One model with what it was made with. "enforced" is the expected answer, not an input: the
    // request always allows enforcing, and the service reports whether it was needed.
    struct Case {
        const char* path;
        double thickness;
        int bends; // -1: not known beforehand
        bool enforced;
        kelo::testing::SweepCase sweep = {};
    };
    const Case cases[] = {
        { "step/sm_hat_bracket_t2.step", 2, 4, false },
        { "step/sm_support_bracket_t1p2.step", 1.2, 4, false },
        { "step/sm_lidar_support_t1p2.step", 1.2, 5, false },
        { "step/sm_wheel_bracket_inner_t2.step", 2, 5, false },
        { "step/sm_wheel_bracket_outer_t2.step", 2, 2, false },
        { "step/sm_front_panel_t2.step", 2, -1, true, representative },
        { "step/sm_side_panel_t0p8.step", 0.8, 16, false },
        { "step/sm_cover_t0p8.step", 0.8, 10, false },
        { "step/sm_center_bracket_t2.step", 2, 16, false },
        { "step/sm_base_tray_t2.step", 2, -1, true },
        { "step/plate_kb_switch_t1p5.step", 1.5, 0, false },
        { "step/plate_kb_back_t2p5_tilted.step", 2.5, 0, true, representative },
        { "generated/L90.step", 2, 1, false, representative },
        { "generated/L45.step", 1.5, 1, false },
        { "generated/L135.step", 2, 1, false },
        { "generated/L120_thin.step", 0.8, 1, false },
        { "generated/U90.step", 3, 2, false },
        { "generated/Z90.step", 2, 2, false },
        { "generated/hat4.step", 1.5, 4, false },
        { "generated/mixed4.step", 1, 4, false },
        { "generated/box_120x80.step", 1.5, 4, false },
        { "generated/plate_200x100.step", 1.5, 0, false, representative },
        { "generated/web_at_t_4p7.step", 4.7, 4, false },
        { "generated/web_above_t_4p7.step", 4.7, 4, false },
        { "generated/L90_slot_web_at_t_3.step", 3, 1, false },
    };
    for (const Case& c : cases) {
        // Skips by the mark in the last column. A new kind of model needs its own representative
        // row, or the reduced run will not cover it.
        if (!kelo::testing::runsInThisBuild(c.sweep)) {
            continue;
        }
        SCOPED_TRACE(c.path);
        const std::string step = fixture(c.path);
        ASSERT_FALSE(step.empty());
        // The service refuses a graph that still holds nodes of an earlier model, so without this
        // step each model after the first would answer "modelInvalid".
        ASSERT_NO_FATAL_FAILURE(clear());
        const QJsonObject answer = service("opt/http_service/unfold.js",
            { { "stepContent", QString::fromStdString(step) }, { "enforceSheetPart", true } });
        ASSERT_EQ(answer.value("tag").toString().toStdString(), "success")
            << answer.value("errorType").toString().toStdString();
        EXPECT_EQ(answer.value("sheetPartEnforced").toBool(), c.enforced);
        EXPECT_NEAR(answer.value("sheetThickness").toDouble(), c.thickness, 1e-6);
        const QJsonArray bendLines = answer.value("bendLines").toArray();
        // A count of -1 only skips this comparison; the number of bend lines is still checked
        // below against the bends that the graph holds.
        if (c.bends >= 0) {
            EXPECT_EQ(bendLines.size(), c.bends);
        }
        for (const QJsonValue& bend : bendLines) {
            // Compared as JSON text, so the two radii have to be the same number and not just
            // close to each other.
            EXPECT_EQ(
                json(bend.toObject().value("innerRadius")), json(bend.toObject().value("constructedInnerRadius")));
            EXPECT_FALSE(bend.toObject().value("segments").toArray().isEmpty());
        }
        EXPECT_TRUE(parsesAsXml(answer.value("twoDimSvg").toString()));

        // The unfold request left its model in the graph, and the probe reads it from there
        // through the script API. This is the second source that the service's answer is held
        // against, so nothing may clear the graph in between.
        const QJsonObject held = call("probe.js", "unfolding", {}).toObject();
        // With several end nodes, or none, the probe returns their number alone, and the
        // comparisons after this line would have nothing to compare with.
        ASSERT_EQ(held.value("terminals").toInt(), 1);
        // Only 0 expects a cut flat part. The value -1 falls to the other branch, so a row with an
        // unknown count still demands a bending node.
        EXPECT_EQ(held.value("workStepType").toString().toStdString(), c.bends == 0 ? "sheetCutting" : "sheetBending");
        EXPECT_EQ(json(answer.value("sheetThickness")), json(held.value("thickness")));
        EXPECT_EQ(bendLines.size(), held.value("bendCount").toInt());
        // Bulky: compared as text, printed only as a length.
        const std::string polygons = json(answer.value("innerOuterPolygons"));
        EXPECT_TRUE(polygons == json(held.value("polygons"))) << polygons.size() << " characters differ";
        // One part gives one outline with its holes; a second one would mean that the unfolding
        // fell into pieces.
        EXPECT_EQ(answer.value("innerOuterPolygons").toArray().size(), 1);
    }
}

// The placements of a fixture flat part, given as DXF text and as outline,
// lie inside the target and apart from each other.
TEST_F(HttpServicesTest, NestorPlacesEveryPartInsideTheTargetAndNoTwoOverlap)
{
    const std::string dxf = fixture("dxf/vslot_2020_profile.dxf");
    const std::string step = fixture("generated/L90.step");
    ASSERT_FALSE(dxf.empty());
    ASSERT_FALSE(step.empty());
    ASSERT_NO_FATAL_FAILURE(clear());
    // The unfolding serves only as a source of an outline in the form the "iop" input takes, so
    // the nesting is tried on a shape that another service produced.
    const QJsonObject flat = service("opt/http_service/unfold.js", { { "stepContent", QString::fromStdString(step) } });
    ASSERT_EQ(flat.value("tag").toString().toStdString(), "success");
    const QJsonObject l90Outline = flat.value("innerOuterPolygons").toArray().at(0).toObject();
    // The outline of the drawing is read by the probe, since the nesting answers with placements
    // and not with the contour it read from the DXF text.
    const QJsonObject vslotOutline
        = call("probe.js", "dxfOutline", { QString::fromStdString(dxf) }).toArray().at(0).toObject();

    // "part" is what the service gets and "outline" is the same shape for the check. Both must
    // share one coordinate origin, because the returned placements are applied to the outline.
    struct Case {
        const char* name;
        QJsonObject part;
        QJsonObject outline;
        double width;
        double height;
        QJsonArray rotations;
    };
    const Case cases[] = {
        { "dxf", { { "tag", "dxf" }, { "dxfContent", QString::fromStdString(dxf) } }, vslotOutline, 150, 100,
            { 0, 90 } },
        { "dxf without rotations", { { "tag", "dxf" }, { "dxfContent", QString::fromStdString(dxf) } }, vslotOutline,
            130, 70, {} },
        { "outline", { { "tag", "iop" }, { "iop", l90Outline } }, l90Outline, 400, 300, { 0, 90 } },
    };
    const double distance = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject answer = service("opt/http_service/nestor.js",
            { { "part", c.part }, { "targetBoundary", rectangle(c.width, c.height) }, { "fixedRotations", c.rotations },
                { "nestingDistance", distance }, { "timeout", 2 } });
        ASSERT_EQ(answer.value("tag").toString().toStdString(), "success")
            << answer.value("errorType").toString().toStdString();
        EXPECT_TRUE(parsesAsXml(answer.value("svg").toString()));
        // Only the outer contour is used. A part placed in a hole of another one would thus count
        // as an overlap.
        const std::vector<Point> outline = contourPoints(c.outline.value("outerPolygon").toArray());
        Polygon target;
        // The target is built again from its width and height, not from the segments sent, and
        // needs bg::correct for the same reasons as the parts.
        for (const Point& p : { Point(0, 0), Point(c.width, 0), Point(c.width, c.height), Point(0, c.height) }) {
            bg::append(target.outer(), p);
        }
        bg::correct(target);
        std::vector<Polygon> parts;
        for (const QJsonValue& transformation : answer.value("transformations").toArray()) {
            parts.push_back(placed(outline, transformation.toObject()));
        }
        // At least two, so that the pair loop below has a pair to compare.
        ASSERT_GE(parts.size(), 2u);
        // All copies have the same area, as placements only turn and move them. The limits are
        // fractions of it: for an outline of 400 square millimetres, 1e-6 allows 0.0004 of
        // rounding, far less than a real overlap.
        const double partArea = bg::area(parts.front());
        for (std::size_t i = 0; i < parts.size(); ++i) {
            // Inside up to rounding: nothing of the part lies outside the target.
            std::vector<Polygon> outside;
            bg::difference(parts[i], target, outside);
            double outsideArea = 0;
            for (const Polygon& piece : outside) {
                outsideArea += bg::area(piece);
            }
            EXPECT_LT(outsideArea, 1e-6 * partArea) << "part " << i;
            // Starts at i + 1, so each pair is checked once and no part is compared with itself.
            for (std::size_t j = i + 1; j < parts.size(); ++j) {
                std::vector<Polygon> common;
                bg::intersection(parts[i], parts[j], common);
                double commonArea = 0;
                for (const Polygon& piece : common) {
                    commonArea += bg::area(piece);
                }
                EXPECT_LT(commonArea, 1e-6 * partArea) << "parts " << i << " and " << j;
            }
        }
    }
}

// The glTF of a fixture assembly passes the Khronos validator, and the
// sheet-metal detection the service turns off for its run is back for the
// requests after it.
TEST_F(HttpServicesTest, AssemblyTreeGivesAValidGlbAndLeavesSheetMetalDetectionOn)
{
    // The validator is a Node package outside the build, so its absence skips the test instead of
    // failing it.
    const std::filesystem::path validator = kelo::testing::sourceRoot() / "tools" / "gltf-check";
    if (!std::filesystem::exists(validator / "node_modules" / "gltf-validator")) {
        GTEST_SKIP() << "the glTF validator is not installed (tools/install-deps.sh installs it)";
    }
    const QDir home(kelocli.home());
    // The L profile has to stay last: the checks behind the loop read the graph that this last
    // round leaves behind.
    for (const char* path : { "step/asm_as1_nested.step", "generated/L90.step" }) {
        SCOPED_TRACE(path);
        ASSERT_NO_FATAL_FAILURE(clear());
        const QJsonObject answer = service(
            "opt/http_service/assembly_tree.js", { { "stepContent", QString::fromStdString(fixture(path)) } });
        ASSERT_EQ(answer.value("tag").toString().toStdString(), "success")
            << answer.value("errorType").toString().toStdString();
        // Both rounds write the same file; opening it with WriteOnly empties it first, so no rest
        // of the larger model can follow the smaller one.
        const QString file = home.filePath(QStringLiteral("model.glb"));
        QFile glb(file);
        ASSERT_TRUE(glb.open(QIODevice::WriteOnly));
        glb.write(QByteArray::fromBase64(answer.value("glbBase64").toString().toLatin1()));
        // Closing writes out what is still buffered; the validator, a process of its own, could
        // otherwise read a file that is cut short.
        glb.close();
        QProcess check;
        check.start(QStringLiteral("node"), { QString::fromStdString((validator / "validate.mjs").string()), file });
        // waitForFinished() takes milliseconds, hence the factor 1000. The exit code and the
        // output below are complete only after the process has ended.
        ASSERT_TRUE(check.waitForFinished(kelo::testing::scaledSeconds(20) * 1000));
        // The text behind << is evaluated only when the check fails, so after a good exit code the
        // output is still unread for the next line, which looks in it for the count of errors.
        EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
        EXPECT_TRUE(check.readAllStandardOutput().contains(" errors 0 "));
        // Asked after each run of the service and before the graph is cleared, so a process table
        // left external by one run is noticed in the same round.
        EXPECT_FALSE(call("probe.js", "processTableIsExternal", {}).toBool());
    }
    // The L profile went in as a plain part; the same model unfolds now.
    EXPECT_EQ(
        call("probe.js", "unfolding", {}).toObject().value("workStepType").toString().toStdString(), "userDefinedBase");
    // The same file goes through the unfold service on the same server. One bend line shows that
    // the sheet process is found again, although the tree service took the part as a plain one
    // just before.
    ASSERT_NO_FATAL_FAILURE(clear());
    const QJsonObject unfolded = service(
        "opt/http_service/unfold.js", { { "stepContent", QString::fromStdString(fixture("generated/L90.step")) } });
    EXPECT_EQ(unfolded.value("tag").toString().toStdString(), "success")
        << unfolded.value("errorType").toString().toStdString();
    EXPECT_EQ(unfolded.value("bendLines").toArray().size(), 1);
}

// Every error type of the three services, each from the input that causes it.
TEST_F(HttpServicesTest, MalformedInputGetsTheServicesErrorTypes)
{
    const QString l90 = QString::fromStdString(fixture("generated/L90.step"));
    const QString shaft = QString::fromStdString(fixture("step/ns_drive_shaft.step"));
    const QString vslot = QString::fromStdString(fixture("dxf/vslot_2020_profile.dxf"));
    const QString bentFlat = QString::fromStdString(fixture("dxf/flat_hat_bracket_t2.dxf"));
    // Two squares of side 10, one from x = 0 to 10 and the other from x = 20 to 30. Each closes on
    // its own, so the refusal comes from their number and not from an open contour.
    const QString twoOutlines
        = QString::fromStdString(dxfOfLines({ { 0, 0, 10, 0 }, { 10, 0, 10, 10 }, { 10, 10, 0, 10 }, { 0, 10, 0, 0 },
            { 20, 0, 30, 0 }, { 30, 0, 30, 10 }, { 30, 10, 20, 10 }, { 20, 10, 20, 0 } }));
    const auto part = [](const QString& dxf) { return QJsonObject { { "tag", "dxf" }, { "dxfContent", dxf } }; };
    const auto outline = [](const QJsonArray& outer) {
        return QJsonObject { { "tag", "iop" },
            { "iop", QJsonObject { { "outerPolygon", outer }, { "innerPolygons", QJsonArray {} } } } };
    };
    // Builds a complete request, so that a case differs from a good one in a single member. Part
    // and timeout are of type QJsonValue so that a case can pass a text where a number belongs.
    const auto nestor = [&](const QJsonValue& p, const QJsonArray& target, const QJsonValue& timeout) {
        return QJsonObject { { "part", p }, { "targetBoundary", target }, { "fixedRotations", QJsonArray {} },
            { "nestingDistance", 1 }, { "timeout", timeout } };
    };
    // A line there and the same line back: closed, but with an area of 0.
    const QJsonArray noArea { line(0, 0, 10, 0), line(10, 0, 0, 0) };
    // The arguments are a list and not one object, as some cases call run() with no argument or
    // with a bare text.
    struct Case {
        const char* name;
        const char* module;
        QJsonArray args;
        const char* errorType;
        // Added to the graph before the request, through the same service.
        const char* before = nullptr;
        // Where the service says why: a part of its message, which names the wrong value.
        const char* message = nullptr;
    };
    const char* unfold = "opt/http_service/unfold.js";
    const char* nest = "opt/http_service/nestor.js";
    const char* tree = "opt/http_service/assembly_tree.js";
    const Case cases[] = {
        { "unfold without argument", unfold, {}, "inputInvalid", nullptr, "the argument is undefined" },
        { "unfold of a text", unfold, { "stepContent" }, "inputInvalid", nullptr, "the argument is a string" },
        { "unfold of a number", unfold, { QJsonObject { { "stepContent", 42 } } }, "inputInvalid", nullptr,
            "member \"stepContent\" is a number" },
        { "unfold of a misspelt key", unfold, { QJsonObject { { "stepContnt", l90 } } }, "inputInvalid", nullptr,
            "member \"stepContent\" is missing (unknown members: \"stepContnt\")" },
        { "unfold enforcing by text", unfold,
            { QJsonObject { { "stepContent", l90 }, { "enforceSheetPart", "true" } } }, "inputInvalid", nullptr,
            "member \"enforceSheetPart\" is a string" },
        { "unfold of a shaft", unfold, { QJsonObject { { "stepContent", shaft } } }, "modelInvalid", nullptr,
            "the model is no sheet-metal part: it ends in a \"userDefinedBase\" node" },
        { "unfold of a shaft, enforced", unfold,
            { QJsonObject { { "stepContent", shaft }, { "enforceSheetPart", true } } }, "modelInvalid", nullptr,
            "the model is no sheet-metal part" },
        { "unfold of no STEP", unfold, { QJsonObject { { "stepContent", "ISO-10303-21; nothing" } } }, "modelInvalid",
            nullptr, "stepContent" },
        { "unfold of a drawing", unfold, { QJsonObject { { "stepContent", vslot } } }, "modelInvalid", nullptr,
            "stepContent is no STEP text: it reads as \"layered\" content" },
        // Text that opens as STEP text is read once, and where it gives no
        // model, the log says why; text that does not is classified.
        { "unfold of no STEP, the whole reason", unfold, { QJsonObject { { "stepContent", "ISO-10303-21; nothing" } } },
            "modelInvalid", nullptr,
            "run(): the STEP text of stepContent gives no model (InvalidInput); the program's log says why" },
        { "unfold of a plain text", unfold, { QJsonObject { { "stepContent", "  nothing at all" } } }, "modelInvalid",
            nullptr, "run(): stepContent is no STEP text: it reads as \"undefined\" content" },
        { "second unfold in the same graph", unfold, { QJsonObject { { "stepContent", l90 } } }, "modelInvalid", unfold,
            "nodes of an earlier model; expecting an empty graph (clear it with clearGraph first)" },
        { "nestor of nothing", nest, { QJsonObject {} }, "inputInvalid", nullptr,
            "run(): member \"part\" is missing: it takes {tag: \"dxf\", dxfContent: string} or {tag: \"iop\", iop: "
            "an outline}" },
        { "nestor of a text", nest, { "part" }, "inputInvalid", nullptr,
            "run(): the argument is a string: it takes an object" },
        { "nestor of a part without tag", nest,
            { nestor(QJsonObject { { "dxfContent", vslot } }, rectangle(100, 100), 1) }, "inputInvalid", nullptr,
            "run(): member \"part\" is wrong (an object)" },
        { "nestor with a text as timeout", nest, { nestor(part(vslot), rectangle(100, 100), "1") }, "inputInvalid",
            nullptr, "run(): member \"timeout\" is wrong (a string): it takes a number" },
        { "nestor of an empty DXF", nest, { nestor(part(""), rectangle(100, 100), 1) }, "inputInvalid", nullptr,
            "computeNestorData(): the part's DXF text gives no part: its contours must close into exactly one outline "
            "with its holes" },
        { "nestor of open contours", nest, { nestor(part(bentFlat), rectangle(1000, 1000), 1) }, "inputInvalid",
            nullptr, "computeNestorData(): the part's DXF text gives no part" },
        { "nestor of two outlines", nest, { nestor(part(twoOutlines), rectangle(100, 100), 1) }, "inputInvalid",
            nullptr, "computeNestorData(): the part's DXF text gives no part" },
        { "nestor of a part without area", nest, { nestor(outline(noArea), rectangle(100, 100), 1) }, "inputInvalid",
            nullptr, "computeNestorData(): the part's outline is no closed polygon with holes inside it" },
        { "nestor into no target", nest, { nestor(part(vslot), {}, 1) }, "inputInvalid", nullptr,
            "computeNestorData(): the target boundary's 0 segments close into no outline" },
        { "nestor of a part larger than the target", nest, { nestor(part(vslot), rectangle(15, 15), 1) },
            "nestingFailed", nullptr,
            "computeNestorData(): the nesting placed no copy of the part inside the target boundary within 1 s: the "
            "part's bounding box fits nowhere inside the target's" },
        { "assembly tree of nothing", tree, { QJsonObject {} }, "argsInvalid" },
        { "assembly tree of a number", tree, { QJsonObject { { "stepContent", 7 } } }, "argsInvalid" },
        { "assembly tree of no STEP", tree, { QJsonObject { { "stepContent", "ISO-10303-21; nothing" } } },
            "inputInvalid" },
        { "assembly tree of a drawing", tree, { QJsonObject { { "stepContent", vslot } } }, "modelInvalid" },
        { "assembly tree beside another model", tree, { QJsonObject { { "stepContent", l90 } } }, "graphInvalid",
            tree },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from an empty graph; otherwise the model of an earlier case would
        // trigger the errors about a graph in use.
        ASSERT_NO_FATAL_FAILURE(clear());
        // Fills the graph with a good model first and insists on success, so that the error
        // checked afterwards can only come from the second request.
        if (c.before != nullptr) {
            ASSERT_EQ(service(c.before, { { "stepContent", l90 } }).value("tag").toString().toStdString(), "success");
        }
        const QJsonObject answer = call(c.module, "run", c.args).toObject();
        if (c.message == nullptr) {
            // Without an expected message the whole answer is compared, so it must hold the error
            // type and the tag and nothing more. The members stand in alphabetical order, as Qt
            // sorts the keys of an object.
            EXPECT_EQ(json(answer), std::string(R"({"errorType":")") + c.errorType + R"(","tag":"error"})");
            continue;
        }
        EXPECT_EQ(answer.value("tag").toString().toStdString(), "error") << json(answer);
        EXPECT_EQ(answer.value("errorType").toString().toStdString(), c.errorType) << json(answer);
        // A part of the message is enough here, so a case names only the words that tell its cause
        // from other causes of the same error type.
        EXPECT_NE(answer.value("message").toString().toStdString().find(c.message), std::string::npos) << json(answer);
        // Exactly three members: tag, errorType and message.
        EXPECT_EQ(answer.size(), 3) << json(answer);
    }
    // A second unfold leaves the graph as it was: only the first model.
    ASSERT_NO_FATAL_FAILURE(clear());
    ASSERT_EQ(service(unfold, { { "stepContent", l90 } }).value("tag").toString().toStdString(), "success");
    // The number of nodes is kept and not their keys; two nodes before the refused request have to
    // be two nodes after it.
    const auto held = call("probe.js", "vertexKeys", {}).toArray().size();
    EXPECT_EQ(service(unfold, { { "stepContent", l90 } }).value("errorType").toString().toStdString(), "modelInvalid");
    EXPECT_EQ(call("probe.js", "vertexKeys", {}).toArray().size(), held);
    // A body that is no JSON never reaches a service: the server refuses it.
    const std::string refused = testing::rawExchange(port, testing::httpPost("{modulePath: unfold")).received;
    // rfind with position 0 looks at the start of the text only, so this is a check for a prefix;
    // the rest of the answer is left open.
    EXPECT_EQ(refused.rfind("HTTP/1.1 400 Bad Request\r\n", 0), 0u) << refused.substr(0, 100);
}

// A nesting time the nesting cannot keep is refused before the nesting runs,
// and the answer says which value it was and what it may be; before, a year
// of seconds came back as a negative time.
TEST_F(HttpServicesTest, NestorRefusesATimeoutOutsideItsRangeAndSaysSo)
{
    const QString vslot = QString::fromStdString(fixture("dxf/vslot_2020_profile.dxf"));
    // The text is the number as JavaScript prints it within the message: 1e12 comes out with all
    // its zeros and not in exponent form.
    struct Case {
        double timeout;
        const char* text;
    };
    // The values lie on both sides of the range: 3601 just above the 3600 s, 0.0005 just below the
    // 0.001 s, and besides them zero, a negative number and a huge one.
    const Case cases[]
        = { { 1e12, "1000000000000" }, { 3601, "3601" }, { -1, "-1" }, { 0, "0" }, { 0.0005, "0.0005" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QJsonObject answer = service("opt/http_service/nestor.js",
            { { "part", QJsonObject { { "tag", "dxf" }, { "dxfContent", vslot } } },
                { "targetBoundary", rectangle(100, 100) }, { "fixedRotations", QJsonArray {} },
                { "nestingDistance", 1 }, { "timeout", c.timeout } });
        // The whole answer is compared as text, so changing a single word of the service's message
        // needs a change here too.
        EXPECT_EQ(json(answer),
            std::string(R"({"errorType":"inputInvalid","message":"computeNestorData(): timeout )") + c.text
                + R"( is out of range; expecting a number from 0.001 s to 3600 s","tag":"error"})");
    }
}

// A small part in a large target asks for millions of copies on one sheet:
// refused before anything is made for them, whatever the time, with the
// count and the limit named; the next request nests as before.
TEST_F(HttpServicesTest, NestorRefusesMoreCopiesThanOneSheetMayHoldAndNestsTheNextRequest)
{
    const auto square = [](double side) {
        return QJsonObject { { "tag", "iop" },
            { "iop", QJsonObject { { "outerPolygon", rectangle(side, side) }, { "innerPolygons", QJsonArray {} } } } };
    };
    struct Case {
        double side;
        double timeout;
        // The message begins and ends so.
        const char* begins;
        const char* ends;
    };
    // The count follows from the areas: 3000 x 1500 gives 4500000, and a square of side 1 with a
    // nesting distance of 0 takes 1 of it, so 4500000 copies would fit, far beyond the 20000.
    const char* limited = "computeNestorData(): one sheet would hold up to 4500000 part copies (each part's count, at "
                          "most as many as the target boundary's area takes), more than the limit of 20000 (program "
                          "setting nesting/max_sheet_parts)";
    // The first two rows differ only in the time, the shortest and the longest one allowed, and
    // expect the same refusal. In the last row a copy has an area of 0.0001, which makes about
    // 45000000000 copies. Its message is checked only up to the first digit, 4, since rounding may
    // end the division slightly below the full number.
    const Case cases[] = {
        { 1, 0.001, limited, "" },
        { 1, 3600, limited, "" },
        // Beyond what the nesting counts at all.
        { 0.01, 1, "computeNestorData(): the target boundary's area takes up to 4",
            " copies of the part, more than 2147483647, the most a nesting counts" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.side) + " at " + std::to_string(c.timeout) + " s");
        const QJsonObject answer = service("opt/http_service/nestor.js",
            { { "part", square(c.side) }, { "targetBoundary", rectangle(3000, 1500) },
                { "fixedRotations", QJsonArray {} }, { "nestingDistance", 0 }, { "timeout", c.timeout } });
        EXPECT_EQ(answer.value("tag").toString().toStdString(), "error") << json(answer);
        EXPECT_EQ(answer.value("errorType").toString().toStdString(), "inputInvalid") << json(answer);
        const std::string message = answer.value("message").toString().toStdString();
        // The message must begin with the first text. Where that text is already the whole
        // message, the end is empty and the next check holds for anything.
        EXPECT_EQ(message.rfind(c.begins, 0), 0u) << message;
        // The length is compared first: for a message shorter than the expected end the
        // subtraction would wrap around to a huge position, and substr would throw.
        EXPECT_TRUE(
            message.size() >= std::strlen(c.ends) && message.substr(message.size() - std::strlen(c.ends)) == c.ends)
            << message;
    }
    // The same server gets an ordinary request, which shows that the refused ones left nothing
    // behind that hinders a nesting.
    const QJsonObject nested = service("opt/http_service/nestor.js",
        { { "part",
              QJsonObject {
                  { "tag", "dxf" }, { "dxfContent", QString::fromStdString(fixture("dxf/vslot_2020_profile.dxf")) } } },
            { "targetBoundary", rectangle(100, 100) }, { "fixedRotations", QJsonArray {} }, { "nestingDistance", 1 },
            { "timeout", 5 } });
    EXPECT_EQ(nested.value("tag").toString().toStdString(), "success") << json(nested);
    EXPECT_GE(nested.value("transformations").toArray().size(), 1);
}

// Uploads: each input gets one result, refused ones first, and drawings whose
// contours do not close get the view of each layer for a second try.
TEST_F(HttpServicesTest, AddDataGivesEveryInputOneResult)
{
    // The list of tolerances is fixed here because the gaps tried further down are chosen to fall
    // between its steps.
    EXPECT_EQ(json(call("probe.js", "tolerances", {})), "[0.001,0.002,0.005,0.01,0.02,0.05,0.1]");
    ASSERT_NO_FATAL_FAILURE(clear());
    const auto entry = [](const char* id, const std::string& bytes) {
        return QJsonObject { { "importId", id }, { "data", base64(bytes) } };
    };
    // The explicit QJsonValue makes the entries one single argument, an array inside the argument
    // list. Without it they could be taken as the argument list itself, and the script would
    // receive them one by one.
    const auto upload = [&](const QJsonArray& entries) {
        return call("probe.js", "add", QJsonArray { QJsonValue(entries) }).toArray();
    };
    // The bad input stands in the middle on purpose: its result has to come first all the same, so
    // results cannot be matched to inputs by their position, only by importId.
    const QJsonArray results = upload({ entry("drawing", fixture("dxf/vslot_2020_profile.dxf")),
        entry("noise", "not a file at all"), entry("model", fixture("generated/L90.step")) });
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(json(results.at(0)), R"({"importId":"noise","tag":"InvalidInput"})");
    // Read after the upload, so the keys are those of the finished graph; each key that a result
    // names must be among them.
    const QJsonArray keys = call("probe.js", "vertexKeys", {}).toArray();
    for (int i = 1; i < 3; ++i) {
        const QJsonObject added = results.at(i).toObject();
        EXPECT_EQ(added.value("tag").toString().toStdString(), "AddSuccess");
        EXPECT_FALSE(added.value("vertexKeys").toArray().isEmpty());
        for (const QJsonValue& key : added.value("vertexKeys").toArray()) {
            EXPECT_TRUE(keys.contains(key)) << key.toString().toStdString();
        }
    }
    // The two ids written one behind the other check their order in a single comparison.
    EXPECT_EQ(json(results.at(1).toObject().value("importId")) + json(results.at(2).toObject().value("importId")),
        R"("drawing""model")");

    // A drawing that the reader refuses (a bulge that is no number) fails
    // only its own upload: the models before and after it are added.
    ASSERT_NO_FATAL_FAILURE(clear());
    // A polyline of two points, (0, 0) and (10, 0), whose first one carries the bad bulge under
    // group code 42. All else in the text is in order, so the refusal concerns this value.
    const std::string refusedDrawing = "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n2\n70\n0\n10\n0\n20\n0\n42\n"
                                       "nan\n10\n10\n20\n0\n0\nENDSEC\n0\nEOF\n";
    const QJsonArray mixed = upload({ entry("first", fixture("generated/L90.step")), entry("refused", refusedDrawing),
        entry("last", fixture("generated/plate_200x100.step")) });
    ASSERT_EQ(mixed.size(), 3) << json(mixed);
    EXPECT_EQ(json(mixed.at(0)), R"({"importId":"refused","tag":"InvalidInput"})");
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(mixed.at(i).toObject().value("tag").toString().toStdString(), "AddSuccess") << json(mixed.at(i));
    }
    // The models are read side by side: their results come in the order they are done.
    std::vector<QString> addedIds { mixed.at(1).toObject().value("importId").toString(),
        mixed.at(2).toObject().value("importId").toString() };
    // Sorted because either model may be done first; the check is that both are there.
    std::sort(addedIds.begin(), addedIds.end());
    EXPECT_EQ(addedIds, (std::vector<QString> { "first", "last" }));

    // The shop's upload leaves no sub-joining of a nested assembly; the plain one keeps them.
    const std::string assembly = fixture("step/asm_as1_nested.step");
    for (const bool flatten : { false, true }) {
        SCOPED_TRACE(flatten ? "flattened" : "kept");
        ASSERT_NO_FATAL_FAILURE(clear());
        // The two functions take the same entries and differ in the flattening that follows the
        // upload.
        const QJsonArray one = call("probe.js", flatten ? "addFlat" : "add",
            QJsonArray { QJsonValue(QJsonArray { entry("assembly", assembly) }) })
                                   .toArray();
        ASSERT_EQ(one.size(), 1);
        EXPECT_EQ(one.at(0).toObject().value("tag").toString().toStdString(), "AddSuccess");
        // Fetched after the upload returned: flattening changes the graph, and the keys in the
        // result must name nodes that exist afterwards.
        const QJsonArray now = call("probe.js", "vertexKeys", {}).toArray();
        for (const QJsonValue& key : one.at(0).toObject().value("vertexKeys").toArray()) {
            EXPECT_TRUE(now.contains(key)) << key.toString().toStdString();
        }
        const int subJoinings = call("probe.js", "subJoinings", {}).toInt(-1);
        // The default of -1 from the line above fails both branches, so a missing answer passes
        // neither as "none left" nor as "some kept".
        EXPECT_TRUE(flatten ? subJoinings == 0 : subJoinings > 0) << subJoinings;
    }

    // Gaps of a contour close within the coarsest tolerance, not beyond it.
    struct Gap {
        double gap;
        const char* tag;
    };
    // Each gap tries another part of the list: 0.0005 lies below the first tolerance, 0.03 between
    // 0.02 and 0.05, 0.08 just below the last one, 0.1. The gap of 0.5 is wider than all of them,
    // so no try can close the square.
    for (const Gap g : { Gap { 0.0005, "AddSuccess" }, Gap { 0.03, "AddSuccess" }, Gap { 0.08, "AddSuccess" },
             Gap { 0.5, "InvalidLayered" } }) {
        SCOPED_TRACE(g.gap);
        const QJsonArray one = upload({ entry("square", squareWithGap(g.gap)) });
        ASSERT_EQ(one.size(), 1);
        EXPECT_EQ(one.at(0).toObject().value("tag").toString().toStdString(), g.tag);
    }

    // The flat of a bent part carries its bend lines on the cutting layer: no
    // part at any tolerance, and the one layer (number 7, white) comes back
    // with its view.
    const int before = call("probe.js", "vertexKeys", {}).toArray().size();
    // This entry also carries a name and a thickness, which the upload() calls above leave out;
    // the name must come back in the result so that a second try can be matched to it.
    const QJsonArray bent = upload({ QJsonObject { { "importId", "flat" },
        { "data", base64(fixture("dxf/flat_hat_bracket_t2.dxf")) }, { "name", "hat" }, { "thickness", 2 } } });
    ASSERT_EQ(bent.size(), 1);
    const QJsonObject invalid = bent.at(0).toObject();
    EXPECT_EQ(invalid.value("tag").toString().toStdString(), "InvalidLayered");
    EXPECT_EQ(invalid.value("importId").toString().toStdString(), "flat");
    EXPECT_EQ(invalid.value("name").toString().toStdString(), "hat");
    EXPECT_EQ(json(invalid.value("cuttingLds")), "[0]");
    EXPECT_EQ(json(invalid.value("engravingLds")), "[]");
    const QJsonArray views = invalid.value("layerViewDatas").toArray();
    ASSERT_EQ(views.size(), 1);
    const QJsonObject view = views.at(0).toObject();
    // The descriptor expected is 0, which is also what toInt() gives for a missing member, hence
    // the default of -1.
    EXPECT_EQ(view.value("descriptor").toInt(-1), 0);
    EXPECT_EQ(view.value("name").toString().toStdString(), "0");
    EXPECT_EQ(view.value("color").toString().toStdString(), "white");
    EXPECT_TRUE(parsesAsXml(view.value("svg").toString()));
    // Neither the refused drawing nor anything else was added by that call.
    EXPECT_EQ(call("probe.js", "vertexKeys", {}).toArray().size(), before);
}

// The record of a flat plate cut from one sheet: two nodes and two articles,
// the plate's figures, the resources of the default settings, per-piece
// costs, a price by hand, and the older version in which the sheet joins
// the plate's article.
TEST_F(HttpServicesTest, GraphRepresentationOfAPlateCutFromOneSheet)
{
    ASSERT_NO_FATAL_FAILURE(clear());
    const QJsonArray added = call("probe.js", "add",
        QJsonArray { QJsonValue(QJsonArray {
            QJsonObject { { "importId", "plate" }, { "data", base64(fixture("generated/plate_200x100.step")) } } }) })
                                 .toArray();
    ASSERT_EQ(added.at(0).toObject().value("tag").toString().toStdString(), "AddSuccess");
    // Asks for scale values relative to the job's own quantity. Two values are given, so the
    // plate's article needs at least two entries of scale data below.
    const QJsonObject scale { { "type", "relativeValues" }, { "values", QJsonArray { 1, 10 } } };
    const QJsonObject rep = call("probe.js", "representation", { scale }).toObject();
    EXPECT_EQ(rep.value("erpInterfaceVersion").toString().toStdString(), "v1");
    EXPECT_TRUE(rep.value("creator").toString().startsWith("Kelocli ("));

    QJsonObject plate;
    QJsonObject sheet;
    // The conditional picks the variable that is assigned to: a node whose work step is "sheet"
    // goes to one, any other node to the other. A third node would overwrite one of them
    // unnoticed, which the count of two after the loop rules out.
    for (const QJsonValue& node : rep.value("nodes").toArray()) {
        (node.toObject().value("workStep").toObject().value("type").toString() == "sheet" ? sheet : plate)
            = node.toObject();
    }
    ASSERT_EQ(rep.value("nodes").toArray().size(), 2);
    const QString plateKey = plate.value("vertexKey").toString();
    const QString sheetKey = sheet.value("vertexKey").toString();
    // The edge between the two nodes is stated at both ends: the plate names the sheet as its
    // source, and the sheet names the plate as its target.
    EXPECT_EQ(json(plate.value("sourceVertexKeys")), json(QJsonArray { sheetKey }));
    EXPECT_EQ(json(sheet.value("targetVertexKeys")), json(QJsonArray { plateKey }));
    EXPECT_EQ(plate.value("importId").toString().toStdString(), "plate");
    EXPECT_EQ(plate.value("processRep").toObject().value("type").toString().toStdString(), "laserSheetCutting");
    // The plate of the fixture: 200 x 100, t 1.5, ten holes.
    const QJsonObject cut = plate.value("processRep").toObject().value("content").toObject();
    // Ten holes and the outer contour make 11.
    EXPECT_EQ(cut.value("contourCount").toInt(), 11);
    EXPECT_DOUBLE_EQ(cut.value("sheetThickness").toDouble(), 1.5);
    const QJsonObject box = cut.value("boundingBox").toObject();
    // The size along one axis as upper minus lower corner, so the check does not depend on where
    // the plate lies in its coordinate system.
    const auto extent = [&](int axis) {
        return box.value("upper").toObject().value("entries").toArray().at(axis).toDouble()
            - box.value("lower").toObject().value("entries").toArray().at(axis).toDouble();
    };
    EXPECT_NEAR(extent(0), 200, 1e-6);
    EXPECT_NEAR(extent(1), 100, 1e-6);
    // The outer contour alone measures 600, and the holes come on top, so the cutting length must
    // be greater.
    EXPECT_GT(cut.value("contourLength").toDouble(), 2 * (200 + 100));
    const QJsonObject format = sheet.value("workStep").toObject().value("content").toObject();
    EXPECT_EQ(json(format.value("sheetIds")), json(QJsonArray { cut.value("sheetId") }));
    EXPECT_EQ(format.value("consumptions").toArray().size(), 1);
    // Compares areas: the sheet chosen must be larger than the 20000 square millimetres of the
    // plate.
    EXPECT_GT(format.value("dimX").toDouble() * format.value("dimY").toDouble(), 200.0 * 100.0);
    for (const QJsonObject& node : { plate, sheet }) {
        EXPECT_TRUE(node.value("times").isObject());
        EXPECT_TRUE(node.value("costs").toObject().value("selling").isDouble());
        EXPECT_EQ(json(node.value("userDefinedScalePrices")), "[]");
    }

    const QJsonArray articles = rep.value("articles").toArray();
    ASSERT_EQ(articles.size(), 2);
    for (const QJsonValue& value : articles) {
        const QJsonObject article = value.toObject();
        // An article is told apart by its list of vertex keys, which must hold exactly one key
        // here. The name would not do, as the test only demands that there is one.
        const bool isSheet = json(article.value("vertexKeys")) == json(QJsonArray { sheetKey });
        EXPECT_TRUE(isSheet || json(article.value("vertexKeys")) == json(QJsonArray { plateKey }));
        EXPECT_FALSE(article.value("name").toString().isEmpty());
        const QJsonArray scaleData = article.value("scaleData").toArray();
        if (isSheet) {
            EXPECT_TRUE(scaleData.isEmpty());
            continue;
        }
        EXPECT_EQ(article.value("sheetMaterialId"), article.value("globalMaterialId"));
        ASSERT_GE(scaleData.size(), 2);
        // Starting from 0, the strict comparison demands positive and rising scale values without
        // repetition.
        double last = 0;
        for (const QJsonValue& entry : scaleData) {
            const double q = entry.toObject().value("scaleValue").toDouble();
            EXPECT_GT(q, last);
            last = q;
            EXPECT_TRUE(std::isfinite(entry.toObject().value("sellingPrice").toDouble()));
            EXPECT_TRUE(entry.toObject().value("scaleCosts").isObject());
        }
    }

    // The default resources: drawings and models on, compressed forms and
    // sub-projects off.
    const QJsonObject resources = rep.value("resources").toObject();
    // Resources are kept by kind and then by vertex key, as Base64 text. A missing entry decodes
    // to no bytes at all, which each of the checks below refuses.
    const auto decoded = [&](const char* resource) {
        return QByteArray::fromBase64(resources.value(resource).toObject().value(plateKey).toString().toLatin1());
    };
    EXPECT_TRUE(decoded("dxfs").contains("ENTITIES"));
    EXPECT_TRUE(parsesAsXml(QString::fromUtf8(decoded("svgs"))));
    EXPECT_TRUE(decoded("inputSteps").startsWith("ISO-10303-21"));
    EXPECT_TRUE(decoded("outputSteps").startsWith("ISO-10303-21"));
    EXPECT_TRUE(decoded("pngs").startsWith("\x89PNG"));
    EXPECT_FALSE(decoded("geos").isEmpty());
    for (const char* off : { "dxfsCompressed", "geosCompressed", "svgsCompressed", "inputStepsCompressed",
             "outputStepsCompressed", "bendDrawingHtmls", "attachments" }) {
        EXPECT_EQ(json(resources.value(off)), "{}") << off;
    }
    EXPECT_EQ(json(resources.value("subGraphs")), "[]");

    // Legacy costs of the cut are per piece; three pieces cost the same each.
    // (Every change of the graph gives its nodes new vertex keys.)
    const auto nodeOfType = [](const QJsonObject& representation, const char* workStepType) {
        for (const QJsonValue& node : representation.value("nodes").toArray()) {
            if (node.toObject().value("workStep").toObject().value("type").toString() == workStepType) {
                return node.toObject();
            }
        }
        return QJsonObject {};
    };
    ASSERT_TRUE(call("probe.js", "multiply", { 3 }).toBool());
    // With the type "none" no scale prices are asked for, so the articles must come back with
    // empty scale data.
    const QJsonObject none { { "type", "none" } };
    const QJsonObject tripled = call("probe.js", "representation", { none }).toObject();
    const QJsonObject once = plate.value("costs").toObject();
    const QJsonObject thrice = nodeOfType(tripled, "sheetCutting").value("costs").toObject();
    // Unit and setup costs stay as they were for one piece, while the manufacturing costs must
    // grow with the three pieces.
    EXPECT_NEAR(thrice.value("unit").toDouble(), once.value("unit").toDouble(), 1e-9);
    EXPECT_NEAR(thrice.value("setup").toDouble(), once.value("setup").toDouble(), 1e-9);
    EXPECT_GT(thrice.value("manufacturing").toDouble(), once.value("manufacturing").toDouble());
    for (const QJsonValue& article : tripled.value("articles").toArray()) {
        EXPECT_EQ(json(article.toObject().value("scaleData")), "[]");
    }

    // A price by hand replaces times and costs of the node.
    const QString cutKey = nodeOfType(tripled, "sheetCutting").value("vertexKey").toString();
    ASSERT_TRUE(call("probe.js", "priceByHand", { cutKey, 50 }).toBool());
    const QJsonObject byHand
        = call("probe.js", "representation", { QJsonObject { { "type", "actualMultiplicity" } } }).toObject();
    const QJsonObject priced = nodeOfType(byHand, "sheetCutting");
    EXPECT_FALSE(priced.contains("times"));
    EXPECT_FALSE(priced.contains("costs"));
    EXPECT_EQ(priced.value("userDefinedScalePrices").toArray().size(), 1);
    for (const QJsonValue& article : byHand.value("articles").toArray()) {
        for (const QJsonValue& entry : article.toObject().value("scaleData").toArray()) {
            // With "actualMultiplicity" the one scale value is the job's own quantity, the 3 set
            // above. The costs are missing since the price was given and not computed.
            EXPECT_EQ(entry.toObject().value("scaleValue").toInt(), 3);
            EXPECT_FALSE(entry.toObject().contains("scaleCosts"));
        }
    }

    // A deburring step behind the cut carries its side and, when automatic, its feed length.
    struct Deburring {
        const char* mode;
        const char* processType;
        bool doubleSided;
    };
    for (const Deburring d : { Deburring { "automaticDoubleSided", "automaticMechanicalDeburring", true },
             Deburring { "automaticSingleSided", "automaticMechanicalDeburring", false },
             Deburring { "manualDoubleSided", "manualMechanicalDeburring", true } }) {
        SCOPED_TRACE(d.mode);
        ASSERT_NO_FATAL_FAILURE(clear());
        // The mode has to be in the shared data before the upload, as the deburring step comes
        // into the graph with the plate. It is taken back right after the upload, so that the
        // plates added later get none.
        call("probe.js", "deburringMode", { d.mode });
        call("probe.js", "add",
            QJsonArray { QJsonValue(QJsonArray { QJsonObject {
                { "importId", "plate" }, { "data", base64(fixture("generated/plate_200x100.step")) } } }) });
        call("probe.js", "deburringMode", {});
        const QJsonObject deburred = call("probe.js", "representation", { none }).toObject();
        QJsonObject content;
        for (const QJsonValue& node : deburred.value("nodes").toArray()) {
            const QJsonObject process = node.toObject().value("processRep").toObject();
            if (process.value("type").toString() == d.processType) {
                content = process.value("content").toObject();
            }
        }
        ASSERT_FALSE(content.isEmpty());
        // The default is the opposite of what is expected, so a missing member fails the check for
        // true as well as the one for false.
        EXPECT_EQ(content.value("doubleSided").toBool(!d.doubleSided), d.doubleSided);
        const bool automatic = std::string(d.processType) == "automaticMechanicalDeburring";
        // The feed length belongs to the machine's work; a manual step must not even have the
        // member.
        EXPECT_EQ(content.contains("netLength"), automatic);
        if (automatic) {
            // One plate of 200 x 100 goes through with a feed of one of its sides.
            const double length = content.value("netLength").toDouble();
            EXPECT_TRUE(length == 100 || length == 200) << length;
        }
    }
    // The plate is added again without deburring, as the loop left one with a deburring step,
    // which would add a node to the article compared below.
    ASSERT_NO_FATAL_FAILURE(clear());
    call("probe.js", "add",
        QJsonArray { QJsonValue(QJsonArray {
            QJsonObject { { "importId", "plate" }, { "data", base64(fixture("generated/plate_200x100.step")) } } }) });

    // The older version: the sheet heads the plate's article.
    call("probe.js", "erpInterfaceVersion", { "v0" });
    const QJsonObject v0 = call("probe.js", "representation", { scale }).toObject();
    call("probe.js", "erpInterfaceVersion", {});
    EXPECT_EQ(v0.value("erpInterfaceVersion").toString().toStdString(), "v0");
    ASSERT_EQ(v0.value("articles").toArray().size(), 1);
    // The order counts: the key of the sheet comes first, then that of the cut. Both are looked up
    // in the same answer, as the keys of earlier answers are out of date.
    EXPECT_EQ(json(v0.value("articles").toArray().at(0).toObject().value("vertexKeys")),
        json(QJsonArray {
            nodeOfType(v0, "sheet").value("vertexKey"), nodeOfType(v0, "sheetCutting").value("vertexKey") }));
}

// Resources the settings switch on: the bend drawing of a bending node, the
// compressed files (the same bytes as the plain ones), and one sub-project per
// connected part of the job; those switched off are empty.
TEST_F(HttpServicesTest, GraphRepresentationResourcesFollowTheSettings)
{
    ASSERT_NO_FATAL_FAILURE(clear());
    const auto upload = [](const char* id, const std::string& bytes) {
        return QJsonObject { { "importId", id }, { "data", base64(bytes) } };
    };
    // Two parts with different work, one bent and one flat, so that a resource meant only for
    // bending nodes can be told from one that all nodes get.
    const QJsonArray added = call("probe.js", "add",
        QJsonArray { QJsonValue(QJsonArray {
            upload("bent", fixture("generated/L90.step")), upload("flat", fixture("generated/plate_200x100.step")) }) })
                                 .toArray();
    ASSERT_EQ(added.size(), 2);
    // Each plain form is switched on together with its compressed one, since the test compares the
    // two. Three others are switched off explicitly, to see that a setting can turn a resource off
    // as well as on.
    call("probe.js", "graphRepResources",
        { QJsonObject { { "bendDrawingHtmls", true }, { "dxfsCompressed", true }, { "svgsCompressed", true },
            { "inputStepsCompressed", true }, { "subGraphs", true }, { "dxfs", true }, { "svgs", true },
            { "inputSteps", true }, { "geos", false }, { "pngs", false }, { "outputSteps", false } } });
    const QJsonObject rep = call("probe.js", "representation", {}).toObject();
    // An empty configuration replaces the one above as soon as the representation is made; the
    // checks work on the answer already received.
    call("probe.js", "graphRepResources", { QJsonObject {} });
    const QJsonObject resources = rep.value("resources").toObject();

    QStringList bending;
    QStringList all;
    for (const QJsonValue& node : rep.value("nodes").toArray()) {
        all.append(node.toObject().value("vertexKey").toString());
        if (node.toObject().value("workStep").toObject().value("type").toString() == "sheetBending") {
            bending.append(node.toObject().value("vertexKey").toString());
        }
    }
    ASSERT_EQ(bending.size(), 1);
    const QJsonObject drawings = resources.value("bendDrawingHtmls").toObject();
    // Compares the sets of keys: the drawing must exist for the bending node and for no other
    // node.
    EXPECT_EQ(drawings.keys().join(",").toStdString(), bending.join(",").toStdString());
    EXPECT_FALSE(json(drawings.value(bending.front())).empty());
    EXPECT_GT(json(drawings.value(bending.front())).size(), 100u);

    for (const auto& pair : { std::pair { "dxfs", "dxfsCompressed" }, std::pair { "svgs", "svgsCompressed" },
             std::pair { "inputSteps", "inputStepsCompressed" } }) {
        SCOPED_TRACE(pair.first);
        const QJsonObject plain = resources.value(pair.first).toObject();
        const QJsonObject packed = resources.value(pair.second).toObject();
        EXPECT_FALSE(plain.isEmpty());
        // Both forms must cover the same nodes. QJsonObject returns its keys sorted, so the joined
        // texts can be compared directly.
        EXPECT_EQ(plain.keys().join(",").toStdString(), packed.keys().join(",").toStdString());
        for (const QString& vertexKey : plain.keys()) {
            // The packed bytes have the layout qUncompress() reads, a length of four bytes before
            // the zlib data. The files are compared after decoding and unpacking, not as Base64
            // text.
            EXPECT_TRUE(qUncompress(QByteArray::fromBase64(packed.value(vertexKey).toString().toLatin1()))
                == QByteArray::fromBase64(plain.value(vertexKey).toString().toLatin1()))
                << vertexKey.toStdString();
        }
    }
    for (const char* off : { "geos", "pngs", "outputSteps" }) {
        EXPECT_EQ(json(resources.value(off)), "{}") << off;
    }

    // Two parts that share nothing are two sub-projects, together every node once.
    const QJsonArray subGraphs = resources.value("subGraphs").toArray();
    // The two parts have no node in common, so each of them forms a connected piece of its own.
    ASSERT_EQ(subGraphs.size(), 2);
    QStringList covered;
    for (const QJsonValue& subGraph : subGraphs) {
        for (const QJsonValue& vertexKey : subGraph.toObject().value("vertexKeys").toArray()) {
            covered.append(vertexKey.toString());
        }
        EXPECT_FALSE(QByteArray::fromBase64(subGraph.toObject().value("dataBase64").toString().toLatin1()).isEmpty());
    }
    // Sorted because the sub-projects may list their nodes in another order than the
    // representation. The joined texts match only if no node is missing and none appears twice, in
    // one sub-project or in both.
    covered.sort();
    all.sort();
    EXPECT_EQ(covered.join(",").toStdString(), all.join(",").toStdString());
}

} // namespace
} // namespace kelo::cli
