// The web shop as its back end drives it: plain HTTP script requests to the
// shop module on loopback, one document graph for the whole server run.
#include "kelocliprocess.h"
#include "rawhttpclient.h"
#include "runtimelimits.h"
#include "scriptserver.h"

#include <kelo/testing/fixtures.h>
#include <kelo/testing/timefactor.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kelo::cli {
namespace {

// Reads and renders beside the shop module, through the same graph.
const QByteArray probeModule = R"(
import { createProjectObj } from 'qrc:/js/src/cli_shop_project_json.js';
import { createInternalCalc } from 'qrc:/js/src/export_calculation.js';
import { getSharedDataEntry } from 'qrc:/js/lib/shared_data.js';
import { createPolygonPath, createQuadPath } from 'qrc:/js/lib/part_creation.js';
import { setInternalTable } from 'qrc:/js/lib/table_utils.js';
import { createEntry } from 'qrc:/js/src/export_bom.js';
import { createCalcCache } from 'qrc:/js/src/export_calc_cache.js';
import { createGraphRepresentation } from 'qrc:/js/src/export_graph_representation.js';
import { isComponentArticle } from 'qrc:/js/lib/graph_utils.js';
import { checkConstraints } from 'qrc:/js/lib/constraints.js';
export function nodeIdKeys() {
    return kelo.graph.vertices().map(function (v) { return kelo.util.toKey(kelo.node.nodeId(v)); });
}
export function vertexCount() { return kelo.graph.vertices().length; }
export function calcPdf(path) {
    return kelo.io.fs.writeFile(path, kelo.documentCreator.renderIntoPdf(createInternalCalc(),
        { orientation: 'portrait' }));
}
export function timeLimit() { return getSharedDataEntry('nestorTimeLimit'); }
export function quadSegments(x, y) { return createQuadPath(x, y); }
// A star of n spikes between the radii, each spike a little off the one before.
export function starSegments(n, outer, inner) {
    var points = [];
    for (var i = 0; i < 2 * n; ++i) {
        var r = i % 2 === 0 ? outer * (1 + 0.05 * Math.sin(i)) : inner;
        points.push([r * Math.cos(Math.PI * i / n), r * Math.sin(Math.PI * i / n)]);
    }
    return createPolygonPath(points);
}
export function vertexKeys() { return kelo.graph.vertices().map(function (v) { return kelo.util.toKey(v); }); }
export function laserVertexKeys() {
    return kelo.graph.vertices().filter(function (v) { return kelo.node.processType(v) === 'laserSheetCutting'; })
        .map(function (v) { return kelo.util.toKey(v); });
}
export function tableRows(type) { return kelo.tables.get(type).content; }
export function setTableRows(type, rows) { setInternalTable(type, rows); }
export function historySize() { return kelo.graphManipulator.maxHistorySize(); }
// The laser cuts of the flat part and of the bent part.
export function flatAndBentLaserKeys() {
    var lasers = kelo.graph.vertices().filter(function (v) { return kelo.node.processType(v) === 'laserSheetCutting'; });
    function bent(v) {
        return kelo.graph.targets(v).some(function (t) { return kelo.node.workStepType(t) === 'sheetBending'; });
    }
    return [lasers.filter(function (v) { return !bent(v); })[0], lasers.filter(bent)[0]]
        .map(function (v) { return kelo.util.toKey(v); });
}
// The nodes of the bent part, each by its key: the bending node, the laser
// cut it is made from and the sheet that is cut.
export function bentPartChain() {
    var bend = kelo.graph.vertices().filter(function (v) { return kelo.node.workStepType(v) === 'sheetBending'; })[0];
    var laser = kelo.graph.sources(bend)[0];
    return [bend, laser, kelo.graph.sources(laser)[0]].map(function (v) { return kelo.util.toKey(v); });
}
export function hasIo() { return kelo.io !== undefined; }
// The comment every node holds in its user data, by vertex key; a node that
// holds none is not named.
export function storedComments() {
    var comments = {};
    kelo.graph.vertices().forEach(function (v) {
        var comment = kelo.node.userData(v).comment;
        if (comment !== undefined) { comments[kelo.util.toKey(v)] = comment; }
    });
    return comments;
}
// The number of layouts of every sheet node, 0 for one without.
export function sheetLayouts() {
    return kelo.graph.vertices().filter(function (v) { return kelo.node.workStepType(v) === 'sheet'; })
        .map(function (v) {
            try { return kelo.cam.nest2.nestingDescriptors(kelo.node.twoDimRep(v)).length; } catch (e) { return 0; }
        });
}
// The user data of every node, and a null put where the first node of a work
// step type names a row of a table: the answer (or the error) and whether the
// node kept its user data.
export function allUserData() {
    return JSON.stringify(kelo.graph.vertices().map(function (v) { return kelo.node.userData(v); }));
}
export function nullTableEntry(type, key) {
    var v = kelo.graph.vertices().filter(function (x) { return kelo.node.workStepType(x) === type; })[0];
    var before = JSON.stringify(kelo.node.userData(v));
    var data = kelo.node.userData(v);
    data[key] = null;
    var answer;
    try { answer = String(kelo.graphManipulator.changeNodeUserData(v, data)); } catch (e) { answer = 'error: ' + e.message; }
    return { answer: answer, kept: JSON.stringify(kelo.node.userData(v)) === before };
}
// The sheet figures of every part, the bill of materials' and the graph
// representation's, from one cache that the whole request shares and from a
// fresh cache for each part; and the constraints of every node with and
// without the sheet formats shared.
export function sheetFiguresSharedAndAlone() {
    var articles = kelo.graph.articles().filter(function (a) { return isComponentArticle(a); });
    var cache = createCalcCache(), formats = {};
    function sheetColumns(entry) { return [entry.sheetId, entry.sheetConsumption]; }
    var rep = createGraphRepresentation({ type: 'actualMultiplicity' }, [], cache).nodes;
    var shared = articles.map(function (a, i) { return sheetColumns(createEntry(a, i, cache)); });
    var alone = articles.map(function (a, i) { return sheetColumns(createEntry(a, i, createCalcCache())); });
    var repAlone = createGraphRepresentation({ type: 'actualMultiplicity' }, [], createCalcCache()).nodes;
    var vertices = kelo.graph.vertices();
    return { shared: shared, alone: alone, rep: JSON.stringify(rep), repAlone: JSON.stringify(repAlone),
             constraints: JSON.stringify(vertices.map(function (v) { return checkConstraints(v, formats); })),
             constraintsAlone: JSON.stringify(vertices.map(function (v) { return checkConstraints(v); })) };
}
// The project document with the pool tasks and the future reader recorded,
// so that the order of their calls shows.
export function callOrder() {
    var real = kelo, calls = [];
    function copy(object) {
        var result = {};
        Object.keys(object).forEach(function (k) {
            result[k] = typeof object[k] === 'function' ? function () { return object[k].apply(object, arguments); }
                                                        : object[k];
        });
        return result;
    }
    function recorded(object, name) {
        return function () { calls.push(name); return object[name].apply(object, arguments); };
    }
    var root = copy(real), node = copy(real.node), util = copy(real.util), geo = copy(real.geo);
    var assembly = copy(real.geo.assembly);
    ['asyncBendMeasurementScenes', 'asyncCanForceSheetMetalPart'].forEach(function (n) {
        node[n] = recorded(real.node, n); });
    ['asyncGltf', 'asyncRenderIntoPng'].forEach(function (n) { assembly[n] = recorded(real.geo.assembly, n); });
    util.getFutureResult = function (future) { calls.push('wait'); return real.util.getFutureResult(future); };
    geo.assembly = assembly;
    root.node = node; root.util = util; root.geo = geo;
    kelo = root;
    var result;
    try { result = createProjectObj([]); } finally { kelo = real; }
    return { calls: calls, pngs: Object.keys(result.resources.pngs).length,
             gltfs: Object.keys(result.resources.gltfs).length,
             drawings: Object.keys(result.resources.technicalDrawings).length };
}
)";

std::string json(const QJsonValue& value)
{
    const QByteArray text = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2).toStdString();
}

// An argument array of one element; braces around a single array would copy it.
QJsonArray one(const QJsonValue& value)
{
    QJsonArray args;
    args.append(value);
    return args;
}

// A price member is either absent or a finite number; NaN and infinities
// have no JSON form and would arrive as null.
void expectPriceFiniteOrAbsent(const QJsonObject& object, const char* member, const std::string& where)
{
    if (!object.contains(member)) {
        return;
    }
    const QJsonValue value = object.value(member);
    EXPECT_TRUE(value.isDouble() && std::isfinite(value.toDouble())) << where << "." << member << " = " << json(value);
}

// The segments of a square plate with `count` small square holes in rows and
// columns, the holes clockwise.
QJsonArray holeGridSegments(int count)
{
    const auto line = [](double x0, double y0, double x1, double y1) {
        return QJsonObject { { "type", "line" },
            { "content",
                QJsonObject { { "from", QJsonObject { { "entries", QJsonArray { x0, y0 } } } },
                    { "to", QJsonObject { { "entries", QJsonArray { x1, y1 } } } } } } };
    };
    const auto square = [&](QJsonArray& segments, double x0, double y0, double x1, double y1) {
        segments.append(line(x0, y0, x1, y0));
        segments.append(line(x1, y0, x1, y1));
        segments.append(line(x1, y1, x0, y1));
        segments.append(line(x0, y1, x0, y0));
    };
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const double pitch = 6;
    const double size = side * pitch + 10;
    QJsonArray segments;
    square(segments, 0, 0, size, size);
    for (int k = 0; k < count; ++k) {
        const double x = 5 + pitch * (k / side) + pitch / 2;
        const double y = 5 + pitch * (k % side) + pitch / 2;
        square(segments, x + 1, y - 1, x - 1, y + 1);
    }
    return segments;
}

class WebShopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (kelo::testing::fixturesRoot().empty()) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent();
        }
        kelocli.writeScript(QStringLiteral("probe.js"), probeModule);
        testing::startServer(kelocli, port, server);
    }

    // The whole answer object of one script request.
    QJsonObject request(const char* module, const char* function, const QJsonArray& args)
    {
        return testing::scriptRequest(port, *server, module, function, args);
    }

    QJsonValue call(const char* module, const char* function, const QJsonArray& args)
    {
        return testing::scriptCall(port, *server, module, function, args);
    }

    // One shop operation; its arguments are JSON text, as the back end sends them.
    QJsonObject shopRequest(const QJsonValue& key, const QJsonValue& argsInput)
    {
        return request("src/external_api_shop.js", "callApiFunction", { key, argsInput });
    }

    QJsonValue shop(const char* key, const QJsonArray& args)
    {
        const QJsonObject result
            = shopRequest(key, QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact)));
        EXPECT_EQ(result.value("type").toString().toStdString(), "Success")
            << key << ": " << result.value("error").toString().toStdString();
        return result.value("return");
    }

    // The answer of a shop request and the server's log, drained meanwhile;
    // nothing (and the server killed) when `guard` ends a wait for work that
    // was not stopped.
    std::optional<std::pair<QJsonObject, QByteArray>> guardedShopRequest(
        const QString& key, const QString& argsInput, std::chrono::steady_clock::duration guard)
    {
        const QJsonObject body { { "modulePath", "src/external_api_shop.js" }, { "functionName", "callApiFunction" },
            { "args", QJsonArray { key, argsInput } } };
        std::atomic<bool> answered { false };
        testing::RawExchange exchange;
        std::thread client([&] {
            exchange = testing::rawExchange(
                port, testing::httpPost(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString()));
            answered = true;
        });
        QByteArray log;
        const auto end = std::chrono::steady_clock::now() + guard;
        while (!answered && std::chrono::steady_clock::now() < end) {
            server->waitForReadyRead(50);
            log += server->readAllStandardOutput() + server->readAllStandardError();
        }
        // Once the server is killed, the client's exchange ends too.
        const bool inTime = answered;
        if (!inTime) {
            // The answer may still come, long after: the test fails without waiting for it.
            server->kill();
        }
        client.join();
        log += server->readAllStandardOutput() + server->readAllStandardError();
        if (!inTime) {
            return std::nullopt;
        }
        return std::pair { testing::answerObject(exchange), log };
    }

    // The server's log during a shop request that its time limit must stop;
    // nothing when a guard far beyond the limit ended the wait.
    std::optional<QByteArray> stoppedShopRequest(const QString& key, const QString& argsInput, const char* name,
        int timeLimitSeconds, std::chrono::seconds margin)
    {
        const auto answer = guardedShopRequest(
            key, argsInput, std::chrono::seconds(timeLimitSeconds) + kelo::testing::scaled(margin));
        if (!answer) {
            return std::nullopt;
        }
        const QJsonObject& stopped = answer->first;
        EXPECT_EQ(stopped.value("type").toString().toStdString(), "Error") << name;
        EXPECT_TRUE(stopped.value("error").toString().contains(
            QStringLiteral("Interrupted: time limit of %1 s exceeded").arg(timeLimitSeconds)))
            << name << ": " << stopped.value("error").toString().toStdString();
        return answer->second;
    }

    // The first row of the sheet material table, and the first gas
    // configuration the shop offers for sheets: what a drawn part is ordered with.
    QJsonObject firstSheetMaterial()
    {
        return call("probe.js", "tableRows", { QStringLiteral("sheetMaterial") }).toArray().at(0).toObject();
    }
    QJsonObject firstCuttingGasConfiguration()
    {
        return shop("shopConfiguration", one(QJsonObject { { "tubesEnabled", false } }))
            .toObject()
            .value("allowedCuttingGasConfigurations")
            .toArray()
            .at(0)
            .toObject();
    }

    static QJsonObject upload(const char* id, const std::string& path)
    {
        const std::string bytes = kelo::testing::readFixture(path);
        if (bytes.empty()) {
            ADD_FAILURE() << kelo::testing::fixtureAbsent(path);
        }
        return { { "importId", id }, { "data", QString::fromLatin1(QByteArray::fromStdString(bytes).toBase64()) } };
    }

    testing::Kelocli kelocli;
    std::uint16_t port = 0;
    testing::ServerProcess server;
};

// The operation names are the back end's interface: each is known (its bad
// arguments are refused by name), and near misses are not.
TEST_F(WebShopTest, OperationNamesAndTheirArgumentChecks)
{
    const char* const names[] = { "addData", "addLayereds", "addSimplePart", "addUserDefinedTube", "changeProjectName",
        "applyChangesToVertices", "clearGraph", "computeShippingCosts", "createProjectObject",
        "createShopBackendProjectData", "deleteNodes", "prepareUnsafeSession", "serializeProject",
        "shopConfiguration" };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const QJsonObject refused = shopRequest(QString::fromLatin1(name), QStringLiteral("[\"x\", 1, 2, 3, 4]"));
        EXPECT_NE(refused.value("type").toString(), QStringLiteral("Success"));
        EXPECT_NE(
            refused.value("error").toString().indexOf(QStringLiteral("Invalid args for function \"%1\"").arg(name)), -1)
            << refused.value("error").toString().toStdString();
    }

    struct Case {
        QJsonValue key;
        QJsonValue argsInput;
        const char* error; // nullptr: the run succeeds; empty: it fails with any message
    };
    // The arguments of addLayereds for one drawing of layer 0, given its
    // drawing and thickness members.
    const auto layereds = [](const char* drawingAndThickness) {
        return QStringLiteral(
            R"([[{"cuttingLds": [0], "engravingLds": [], "importId": "a", "name": "n", "layered": %1}]])")
            .arg(QString::fromUtf8(drawingAndThickness));
    };
    const Case cases[] = {
        { QStringLiteral("adddata"), QStringLiteral("[]"), "Invalid key: \"adddata\"" },
        { QStringLiteral("callApiFunction"), QStringLiteral("[]"), "Invalid key: \"callApiFunction\"" },
        { 7, QStringLiteral("[]"), "Invalid key: 7" },
        { QStringLiteral("clearGraph"), QJsonArray {},
            "Invalid argsInput for function \"clearGraph\".  Expecting string" },
        { QStringLiteral("clearGraph"), QStringLiteral("[[]]"), "Invalid args for function \"clearGraph\"" },
        { QStringLiteral("clearGraph"), QStringLiteral("{}"), "Invalid args for function \"clearGraph\"" },
        { QStringLiteral("clearGraph"), QStringLiteral("[]"), nullptr },
        { QStringLiteral("addData"), QStringLiteral("[]"), "Invalid args for function \"addData\"" },
        { QStringLiteral("addData"), QStringLiteral("[[{\"importId\": 1, \"data\": \"\"}]]"),
            "Invalid args for function \"addData\"" },
        { QStringLiteral("addUserDefinedTube"), QStringLiteral("[\"t\", 100]"),
            "Invalid args for function \"addUserDefinedTube\"" },
        { QStringLiteral("createShopBackendProjectData"), QStringLiteral("[[], {\"bomEnabled\": true}]"),
            "Invalid args for function \"createShopBackendProjectData\"" },
        { QStringLiteral("prepareUnsafeSession"), QStringLiteral("[[1, 2]]"),
            "Invalid args for function \"prepareUnsafeSession\"" },
        { QStringLiteral("prepareUnsafeSession"), QStringLiteral("[\"5\"]"),
            "Invalid args for function \"prepareUnsafeSession\"" },
        { QStringLiteral("deleteNodes"), QStringLiteral("[[\"no such vertex\"]]"),
            "Invalid vertexKey submitted: \"no such vertex\"" },
        // Numbers beyond a double read as zero and infinity; an infinity is
        // refused where a finite value is needed.
        { QStringLiteral("computeShippingCosts"), QStringLiteral("[[1e-999]]"), nullptr },
        { QStringLiteral("computeShippingCosts"), QStringLiteral("[[1, 1e999]]"),
            "computeShippingCosts(): kilometers[1] Infinity is not a finite number" },
        { QStringLiteral("computeShippingCosts"), QStringLiteral("[[10, -5]]"),
            "computeShippingCosts(): kilometers[1] -5 is negative: a distance is 0 km or more" },
        { QStringLiteral("prepareUnsafeSession"), QStringLiteral("[-1e999]"),
            "prepareUnsafeSession(): timeLimit -Infinity is not a finite number" },
        { QStringLiteral("prepareUnsafeSession"), QStringLiteral("[-1]"),
            "prepareUnsafeSession(): timeLimit -1 is negative; expecting seconds, not below 0" },
        { QStringLiteral("addLayereds"),
            layereds(R"({"layers": [], "layeredPaths": [], )"
                     R"("layerToLayeredPathDescriptors": []}, "thickness": 1e999)"),
            "addLayereds(): thickness of input \"a\" Infinity is out of range" },
        // A thickness in micrometres is refused with the limit a module's add keeps too.
        { QStringLiteral("addLayereds"),
            layereds(R"({"layers": [], "layeredPaths": [], )"
                     R"("layerToLayeredPathDescriptors": []}, "thickness": 2000)"),
            "addLayereds(): thickness of input \"a\" 2000 is out of range; expecting a number from 0.01 mm to 1000 "
            "mm" },
        // Drawings whose lists of path positions name no path.
        { QStringLiteral("addLayereds"),
            layereds(R"({"layers": [{"name": "0", "number": 0}], "layeredPaths": [], )"
                     R"("layerToLayeredPathDescriptors": [[0]]}, "thickness": 2)"),
            "\"layered\" is a drawing whose layerToLayeredPathDescriptors[0][0] is 0, with 0 layeredPaths" },
        { QStringLiteral("addLayereds"),
            layereds(R"({"layers": [{"name": "0", "number": 0}], "layeredPaths": [], )"
                     R"("layerToLayeredPathDescriptors": []}, "thickness": 2)"),
            "\"layered\" is a drawing of 1 layers with 0 lists in layerToLayeredPathDescriptors" },
        // Text that is no JSON ends the run with the engine's parse error.
        { QStringLiteral("serializeProject"), QStringLiteral("[] trailing"), "" },
        { QStringLiteral("serializeProject"), QStringLiteral("[]"), nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(json(c.key) + " " + json(c.argsInput));
        const QJsonObject result = shopRequest(c.key, c.argsInput);
        if (c.error == nullptr) {
            EXPECT_EQ(result.value("type").toString(), QStringLiteral("Success"))
                << result.value("error").toString().toStdString();
            continue;
        }
        EXPECT_NE(result.value("type").toString(), QStringLiteral("Success"));
        EXPECT_NE(result.value("error").toString().indexOf(QString::fromUtf8(c.error)), -1)
            << result.value("error").toString().toStdString();
    }
}

// A refused call says what is wrong and what was expected: an unknown key
// lists the valid ones, wrong arguments name the argument, the element and
// the member that fail, and the form the operation takes.
TEST_F(WebShopTest, RefusedCallsNameWhatIsWrongAndWhatIsExpected)
{
    struct Case {
        const char* key;
        const char* argsInput;
        const char* error;
    };
    const char* const addDataForm = "; expecting [[{importId: string, data: string (the file's bytes in Base64), "
                                    "name?: string, thickness?: number}, ...]]";
    const Case cases[] = {
        { "getPrice", "[]",
            "Invalid key: \"getPrice\"; valid keys: addData, addLayereds, addSimplePart, addUserDefinedTube, "
            "changeProjectName, applyChangesToVertices, clearGraph, computeShippingCosts, createProjectObject, "
            "createShopBackendProjectData, deleteNodes, prepareUnsafeSession, serializeProject, shopConfiguration" },
        { "addData", "[[{\"importId\": 1, \"data\": \"\"}]]",
            "Invalid args for function \"addData\": argument 1, element [0]: member \"importId\" is wrong (a "
            "number)" },
        { "addData", "[[{\"importId\": \"a\", \"data\": \"\"}, {\"importId\": \"b\"}]]",
            "Invalid args for function \"addData\": argument 1, element [1]: member \"data\" is missing" },
        { "addData", "[[{\"importId\": \"a\", \"data\": \"\", \"thickness\": \"2\"}]]",
            "Invalid args for function \"addData\": argument 1, element [0]: member \"thickness\" is wrong (a "
            "string)" },
        { "addData", "[[7]]",
            "Invalid args for function \"addData\": argument 1, element [0] is a number, not an object" },
        { "addData", "[{\"importId\": \"a\", \"data\": \"\"}]",
            "Invalid args for function \"addData\": argument 1 is an object, not a list" },
        { "addData", "[]", "Invalid args for function \"addData\": got []" },
        { "clearGraph", "[[]]",
            "Invalid args for function \"clearGraph\": expecting no arguments, got 1; expecting []" },
        { "clearGraph", "{}", "Invalid args for function \"clearGraph\": the arguments are an object, not a list" },
        { "shopConfiguration", "[{}]",
            "Invalid args for function \"shopConfiguration\": got [{}]; expecting [{tubesEnabled: boolean}]" },
        { "createProjectObject", "[\"a\"]",
            "Invalid args for function \"createProjectObject\": got [\"a\"]; expecting [nodeIdKeys: string[]]" },
        // A drawn part and chosen layers name their member too, at any depth.
        { "addSimplePart",
            "[{\"segments\": [], \"thickness\": \"2\", \"name\": \"n\", \"material\": {\"identifier\": \"m\", "
            "\"name\": \"m\", \"description\": \"\"}, \"gasId\": \"N2\"}]",
            "Invalid args for function \"addSimplePart\": argument 1: member \"thickness\" is wrong (a string): it "
            "takes a number; expecting [{segments, thickness: number, name: string, material, gasId: string}]" },
        { "addSimplePart", "[{\"segments\": [{\"type\": \"line\"}]}]",
            "Invalid args for function \"addSimplePart\": argument 1: member \"segments[0]\" is wrong (an object): "
            "it takes a segment {type: \"line\" or \"arc\", content}" },
        { "addSimplePart", "[7]",
            "Invalid args for function \"addSimplePart\": argument 1 is a number, not an object" },
        { "addLayereds",
            "[[{\"layered\": {}, \"cuttingLds\": [0, \"1\"], \"engravingLds\": [], \"importId\": \"a\", "
            "\"name\": \"n\", \"thickness\": 2}]]",
            "Invalid args for function \"addLayereds\": argument 1, element [0]: member \"cuttingLds[1]\" is wrong "
            "(a string): it takes a number" },
        { "addLayereds", "[[{\"cuttingLds\": []}]]",
            "Invalid args for function \"addLayereds\": argument 1, element [0]: member \"layered\" is missing: it "
            "takes a layered drawing (an object)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.argsInput);
        const QJsonObject result = shopRequest(QString::fromLatin1(c.key), QString::fromUtf8(c.argsInput));
        EXPECT_EQ(result.value("type").toString(), QStringLiteral("Error"));
        const QString error = result.value("error").toString();
        EXPECT_NE(error.indexOf(QString::fromUtf8(c.error)), -1) << error.toStdString();
        if (std::string(c.key) == "addData") {
            EXPECT_NE(error.indexOf(QString::fromUtf8(addDataForm)), -1) << error.toStdString();
        }
    }
}

std::string rectangleDxf(double x, double y);

// A client's text in an error answer is a short prefix and its length: a
// key, a vertex key, an import id or a function name of a megabyte gives an
// answer of a few hundred bytes, and the server goes on.
TEST_F(WebShopTest, ErrorsQuoteOnlyAShortPrefixOfWhatTheClientSent)
{
    const QString huge(1000000, QLatin1Char('k'));
    const QString shown = QString(64, QLatin1Char('k')) + QStringLiteral("\"... (1000000 characters)");
    const auto text
        = [](const QJsonArray& args) { return QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact)); };
    const QJsonObject drawing { { "importId", huge }, { "thickness", -2 },
        { "data", QString::fromLatin1(QByteArray::fromStdString(rectangleDxf(80, 60)).toBase64()) } };
    struct Case {
        const char* what;
        QJsonObject answer;
        QString error;
    };
    const Case cases[] = {
        { "a key", shopRequest(huge, QStringLiteral("[]")), QStringLiteral("Invalid key: \"") + shown },
        { "a vertex key", shopRequest(QStringLiteral("deleteNodes"), text(one(QJsonArray { huge }))),
            QStringLiteral("Invalid vertexKey submitted: \"") + shown },
        { "an import id", shopRequest(QStringLiteral("addData"), text(one(QJsonArray { drawing }))),
            QStringLiteral("addDataAndFlattenGraph(): thickness of input \"") + shown + QStringLiteral(" -2 ") },
        { "a function name", request("src/external_api_shop.js", huge.toLatin1().constData(), {}),
            QStringLiteral("Function <") + QString(64, QLatin1Char('k'))
                + QStringLiteral("... (1000000 characters)> not "
                                 "found in module <") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString error = c.answer.value("error").toString();
        EXPECT_NE(c.answer.value("type").toString(), QStringLiteral("Success"));
        EXPECT_NE(error.indexOf(c.error), -1) << error.left(300).toStdString();
        EXPECT_LT(error.size(), 1000);
    }
    shop("clearGraph", {});
}

// An upload of fixture parts becomes a priced project; the documents of one
// request share their caches, and a later request of the same run sees the
// same project and leaves out what the shop already knows.
TEST_F(WebShopTest, UploadBecomesAPricedProjectThatTheNextRequestSees)
{
    shop("clearGraph", {});
    const QJsonArray added = shop("addData",
        one(QJsonArray { upload("plate", "generated/plate_200x100.step"),
            upload("bracket", "step/sm_hat_bracket_t2.step"), upload("angle", "generated/L90.step") }))
                                 .toArray();
    ASSERT_EQ(added.size(), 3);
    for (const QJsonValue& result : added) {
        EXPECT_EQ(result.toObject().value("tag").toString().toStdString(), "AddSuccess") << json(result);
    }
    ASSERT_TRUE(shop("changeProjectName", { QStringLiteral("Order 17") }).toBool());

    // A part drawn in the shop gets the material and the gas it was ordered with.
    const QJsonObject material = firstSheetMaterial();
    const QJsonObject gas = firstCuttingGasConfiguration();
    shop("addSimplePart",
        one(QJsonObject { { "segments", call("probe.js", "quadSegments", { 120, 40 }) },
            { "thickness", gas.value("thickness") }, { "name", "drawn quad" }, { "material", material },
            { "gasId", gas.value("cuttingGasId") } }));

    // One unknown key deletes nothing, not even the nodes of the other keys.
    const QJsonArray before = call("probe.js", "vertexKeys", {}).toArray();
    const QJsonObject refused = shopRequest(QStringLiteral("deleteNodes"),
        QString::fromUtf8(
            QJsonDocument(one(QJsonArray { before.at(0), QStringLiteral("0x0_99") })).toJson(QJsonDocument::Compact)));
    EXPECT_NE(refused.value("error").toString().indexOf(QStringLiteral("Invalid vertexKey submitted: \"0x0_99\"")), -1)
        << refused.value("error").toString().toStdString();
    EXPECT_EQ(json(call("probe.js", "vertexKeys", {})), json(before));

    const QJsonObject data = shop("createShopBackendProjectData", one(QJsonArray {})).toObject();
    for (const char* member :
        { "projectObject", "graphRepresentation", "bomCsv", "bomResources", "calcHtml", "csvLocale" }) {
        EXPECT_TRUE(data.contains(member)) << member;
    }
    EXPECT_TRUE(data.value("calcHtml").toString().contains(QStringLiteral("<")));
    EXPECT_GE(data.value("bomCsv").toString().count('\n'), 3) << "a header and one line per part";

    // The bill of materials' files: seven process types, each file named by
    // item number and article, with the drawing or model it names.
    const QJsonObject files = data.value("bomResources").toObject();
    EXPECT_EQ(QStringList(files.keys()).join(',').toStdString(),
        "automaticMechanicalDeburring,dieBending,laserSheetCutting,manualMechanicalDeburring,sheetTapping,"
        "userDefinedCountersinking,userDefinedThreading");
    EXPECT_FALSE(files.value("laserSheetCutting").toArray().isEmpty());
    EXPECT_FALSE(files.value("dieBending").toArray().isEmpty()) << "the bracket and the angle are bent";
    for (const QString& type : files.keys()) {
        for (const QJsonValue& value : files.value(type).toArray()) {
            const QString name = value.toObject().value("name").toString();
            const QByteArray bytes = QByteArray::fromBase64(value.toObject().value("base64Data").toString().toLatin1());
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]+_.+")).match(name).hasMatch()) << name.toStdString();
            EXPECT_FALSE(bytes.isEmpty()) << name.toStdString();
            if (name.endsWith(QStringLiteral(".dxf"))) {
                EXPECT_TRUE(bytes.contains("SECTION")) << name.toStdString();
            } else if (name.endsWith(QStringLiteral(".step"))) {
                EXPECT_TRUE(bytes.startsWith("ISO-10303-21")) << name.toStdString();
            }
        }
    }

    const QJsonObject project = data.value("projectObject").toObject();
    EXPECT_EQ(project.value("projectName").toString().toStdString(), "Order 17");
    const QJsonArray articles = project.value("articles").toArray();
    ASSERT_GE(articles.size(), 4);
    int pricedArticles = 0;
    QJsonArray nodeIdKeys;
    for (int a = 0; a < articles.size(); ++a) {
        const QJsonObject article = articles.at(a).toObject();
        const std::string where = "article " + std::to_string(a);
        expectPriceFiniteOrAbsent(article, "approxPrice", where);
        pricedArticles += article.contains("approxPrice") ? 1 : 0;
        for (const QJsonValue& scale : article.value("scalePrices").toArray()) {
            expectPriceFiniteOrAbsent(scale.toObject(), "sellingPrice", where + " scale");
            EXPECT_TRUE(scale.toObject().contains("sellingPrice")) << where;
        }
        for (const QJsonValue& value : article.value("nodes").toArray()) {
            const QJsonObject node = value.toObject();
            nodeIdKeys.append(node.value("nodeIdKey"));
            const std::string nodeWhere = where + " " + node.value("processType").toString().toStdString();
            for (const char* member :
                { "testReportPrice", "slideGrindingPreviewPrice", "deburringPrice", "thickness", "width", "height" }) {
                expectPriceFiniteOrAbsent(node, member, nodeWhere);
            }
            for (const QJsonValue& price : node.value("deburringPreviewPrices").toArray()) {
                EXPECT_TRUE(price.isDouble() && std::isfinite(price.toDouble())) << nodeWhere;
            }
            EXPECT_TRUE(node.value("actualManufacturingState").isArray()) << nodeWhere;
        }
    }
    EXPECT_GT(pricedArticles, 0) << "no article got a price";
    int drawn = 0;
    for (const QJsonValue& article : articles) {
        if (article.toObject().value("name").toString() != QStringLiteral("drawn quad")) {
            continue;
        }
        for (const QJsonValue& node : article.toObject().value("nodes").toArray()) {
            if (node.toObject().value("processType").toString() == QStringLiteral("laserSheetCutting")) {
                ++drawn;
                EXPECT_EQ(
                    json(node.toObject().value("userData").toObject().value("material").toObject().value("identifier")),
                    json(material.value("identifier")));
                EXPECT_EQ(json(node.toObject().value("cuttingGasId")), json(gas.value("cuttingGasId")));
            }
        }
    }
    EXPECT_EQ(drawn, 1) << "the drawn part is one laser-cut article";
    expectPriceFiniteOrAbsent(project, "netSellingPrice", "project");
    expectPriceFiniteOrAbsent(project, "minCompletionTime", "project");

    const QJsonObject resources = project.value("resources").toObject();
    EXPECT_FALSE(resources.value("svgs").toObject().isEmpty());
    EXPECT_FALSE(resources.value("gltfs").toObject().isEmpty());
    EXPECT_FALSE(resources.value("technicalDrawings").toObject().isEmpty()) << "the bracket is bent";
    // Models are binary glTF and pictures PNG, in Base64; drawings are SVG text.
    const auto decoded = [](const QJsonValue& value) { return QByteArray::fromBase64(value.toString().toLatin1()); };
    for (const QJsonValue& model : resources.value("gltfs").toObject()) {
        EXPECT_TRUE(decoded(model).startsWith("glTF"));
    }
    for (const QJsonValue& picture : resources.value("pngs").toObject()) {
        EXPECT_TRUE(decoded(picture).startsWith("\x89PNG"));
    }
    for (const QJsonValue& svg : resources.value("svgs").toObject()) {
        EXPECT_TRUE(svg.toString().contains(QStringLiteral("<svg")));
    }
    for (const QJsonValue& drawings : resources.value("technicalDrawings").toObject()) {
        EXPECT_FALSE(drawings.toArray().isEmpty());
        for (const QJsonValue& svg : drawings.toArray()) {
            EXPECT_TRUE(svg.toString().contains(QStringLiteral("<svg")));
        }
    }

    // The next request of the run works on the same project; what the shop
    // names as known gets no resources, while the articles stay complete.
    const QJsonArray known = call("probe.js", "nodeIdKeys", {}).toArray();
    EXPECT_EQ(known.size(), nodeIdKeys.size());
    const QJsonObject again = shop("createProjectObject", one(known)).toObject();
    EXPECT_EQ(again.value("articles").toArray().size(), articles.size());
    EXPECT_EQ(again.value("projectName").toString().toStdString(), "Order 17");
    const QJsonObject none = again.value("resources").toObject();
    for (const char* map :
        { "attachments", "gltfs", "pngs", "svgs", "technicalDrawings", "problematicGeometryGlfts" }) {
        EXPECT_TRUE(none.value(map).toObject().isEmpty()) << map;
    }
    for (const char* list : { "sheetTappingNodeData", "tubeCuttingData", "canForceSheetPartData" }) {
        EXPECT_TRUE(none.value(list).toArray().isEmpty()) << list;
    }
    const QJsonObject flagsOff = shop("createShopBackendProjectData",
        { known, QJsonObject { { "bomEnabled", false }, { "graphRepEnabled", false } } })
                                     .toObject();
    for (const char* member : { "graphRepresentation", "bomCsv", "bomResources" }) {
        EXPECT_FALSE(flagsOff.contains(member)) << member;
    }
    EXPECT_TRUE(flagsOff.contains("projectObject") && flagsOff.contains("calcHtml"));
    EXPECT_FALSE(shop("serializeProject", {}).toString().isEmpty());

    // The calculation document of the same project renders to a PDF page with ink on it.
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("calculation.pdf"));
    ASSERT_TRUE(call("probe.js", "calcPdf", { pdf }).toBool());
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) {
        GTEST_SKIP() << "pdftoppm is not installed";
    }
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"), QStringLiteral("-f"), QStringLiteral("1"),
            QStringLiteral("-l"), QStringLiteral("1"), pdf, out.filePath(QStringLiteral("page")) });
    ASSERT_TRUE(pdftoppm.waitForFinished(kelo::testing::scaledSeconds(40) * 1000));
    const QStringList pages = QDir(out.path()).entryList({ QStringLiteral("page*.png") }, QDir::Files);
    ASSERT_EQ(pages.size(), 1);
    const QImage page = QImage(out.filePath(pages.front())).convertToFormat(QImage::Format_Grayscale8);
    long ink = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            ink += page.constScanLine(y)[x] < 200 ? 1 : 0;
        }
    }
    EXPECT_GT(ink, page.width() * page.height() / 500) << "the page is blank";
}

// A drawing of one closed rectangle, as a DXF upload.
std::string rectangleDxf(double x, double y)
{
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    const double corners[5][2] = { { 0, 0 }, { x, 0 }, { x, y }, { 0, y }, { 0, 0 } };
    for (int i = 0; i < 4; ++i) {
        text += "0\nLINE\n8\n0\n10\n" + std::to_string(corners[i][0]) + "\n20\n" + std::to_string(corners[i][1])
            + "\n11\n" + std::to_string(corners[i + 1][0]) + "\n21\n" + std::to_string(corners[i + 1][1]) + "\n";
    }
    return text + "0\nENDSEC\n0\nEOF\n";
}

// Requests the shop must refuse. Whether a request fails on a value it checks
// before any change or on a failure after some of its changes, it says which
// value was wrong, and the job is the one before it: the same graph (vertex
// keys name it), the same project document, and the next request sees it.
// Parts of three thicknesses, some cut from the same sheet: the figures a
// request shares per sheet node are each sheet's own, as computed for every
// part on its own.
TEST_F(WebShopTest, PartsOfSeveralSheetsGetTheirOwnSheetFiguresFromTheSharedCache)
{
    shop("clearGraph", {});
    const QJsonArray added = shop("addData",
        one(QJsonArray { upload("plate", "generated/plate_200x100.step"), upload("angle", "generated/L90.step"),
            upload("thin", "generated/L120_thin.step"), upload("bracket", "step/sm_hat_bracket_t2.step"),
            upload("plate again", "generated/plate_200x100.step") }))
                                 .toArray();
    ASSERT_EQ(added.size(), 5);
    const QJsonObject figures = call("probe.js", "sheetFiguresSharedAndAlone", {}).toObject();
    const QJsonArray shared = figures.value("shared").toArray();
    ASSERT_EQ(shared.size(), 5) << json(figures);
    EXPECT_EQ(json(shared), json(figures.value("alone")));
    EXPECT_EQ(figures.value("rep").toString().toStdString(), figures.value("repAlone").toString().toStdString());
    EXPECT_EQ(figures.value("constraints").toString().toStdString(),
        figures.value("constraintsAlone").toString().toStdString());
    QStringList sheets;
    for (const QJsonValue& entry : shared) {
        EXPECT_TRUE(entry.toArray().at(1).isDouble()) << json(entry);
        sheets.append(entry.toArray().at(0).toString());
    }
    sheets.removeDuplicates();
    EXPECT_GE(sheets.size(), 3) << json(shared);
}

TEST_F(WebShopTest, RefusedRequestsLeaveTheJobAsItWasAndSayWhy)
{
    shop("clearGraph", {});
    shop("addData",
        one(QJsonArray { upload("plate", "generated/plate_200x100.step"), upload("angle", "generated/L90.step") }));
    ASSERT_TRUE(shop("changeProjectName", { QStringLiteral("Order 66") }).toBool());
    const QJsonArray lasers = call("probe.js", "flatAndBentLaserKeys", {}).toArray();
    ASSERT_EQ(lasers.size(), 2);
    const QJsonValue flat = lasers.at(0);
    const QJsonValue bent = lasers.at(1);
    ASSERT_TRUE(flat.isString() && bent.isString()) << json(lasers);
    const QJsonArray keys = call("probe.js", "vertexKeys", {}).toArray();
    const QJsonArray known = call("probe.js", "nodeIdKeys", {}).toArray();
    const double historySize = call("probe.js", "historySize", {}).toDouble();
    const std::string project = json(shop("createProjectObject", one(known)));
    ASSERT_NE(project.find("\"Order 66\""), std::string::npos);

    const QJsonObject material = firstSheetMaterial();
    QJsonObject unknownMaterial = material;
    unknownMaterial.insert("identifier", "unobtainium");
    const QJsonObject tube = call("probe.js", "tableRows", { QStringLiteral("tube") }).toArray().at(0).toObject();
    const QString tubeId = tube.value("identifier").toString();
    const QString tubeLength = QString::number(tube.value("dimX").toDouble());
    const QJsonArray sheets = call("probe.js", "tableRows", { QStringLiteral("sheet") }).toArray();
    QJsonArray smallSheets;
    for (const QJsonValue& row : sheets) {
        QJsonObject small = row.toObject();
        small.insert("dimX", 50);
        small.insert("dimY", 50);
        smallSheets.append(small);
    }
    const auto part = [&](double thickness, const QJsonObject& sheetMaterial, double dimX = 120, double dimY = 40,
                          const QString& name = QStringLiteral("drawn"), const QString& gas = QStringLiteral("N2")) {
        return one(QJsonObject { { "segments", call("probe.js", "quadSegments", { dimX, dimY }) },
            { "thickness", thickness }, { "name", name }, { "material", sheetMaterial }, { "gasId", gas } });
    };
    const QString gases = QStringLiteral("is not in table laserSheetCuttingGas; expecting one of \"N2\", \"O2\"");
    const auto drawing = [&](double thickness) {
        return one(QJsonArray { QJsonObject { { "importId", "drawing" },
            { "data", QString::fromLatin1(QByteArray::fromStdString(rectangleDxf(80, 60)).toBase64()) },
            { "thickness", thickness } } });
    };
    const auto change = [](const QJsonValue& key, const QJsonObject& attributes, const QJsonArray& processes = {}) {
        return QJsonObject { { "vertexKey", key }, { "attributes", attributes }, { "additionalProcesses", processes } };
    };
    const QString thicknessRange = QStringLiteral("is out of range; expecting a number from 0.01 mm to 1000 mm");

    struct Case {
        const char* name;
        const char* key;
        QJsonArray args;
        // Part of the error; empty: the request succeeds and answers false.
        QString error;
        std::function<void()> before = nullptr;
        std::function<void()> after = nullptr;
    };
    const Case cases[] = {
        { "a tube part longer than its tube", "addUserDefinedTube", { tubeId, 1e9, "long" },
            "addUserDefinedTubeNode(): length 1000000000 is out of range; expecting a number above 0 mm and at most "
                + tubeLength + " mm (the length of tube \"" + tubeId + "\")" },
        { "a tube part of negative length", "addUserDefinedTube", { tubeId, -100, "negative" },
            "addUserDefinedTubeNode(): length -100 is out of range" },
        { "a tube part of no length", "addUserDefinedTube", { tubeId, 0, "none" },
            "addUserDefinedTubeNode(): length 0 is out of range" },
        { "an unknown sheet material of a node", "applyChangesToVertices",
            one(QJsonArray { change(flat, { { "sheetMaterial", unknownMaterial } }) }),
            "applyChangesToVertices(): sheetMaterial \"unobtainium\" is not in table sheetMaterial; expecting one of \""
                + material.value("identifier").toString() + "\"" },
        { "an unknown sheet material of a drawn part", "addSimplePart", part(2, unknownMaterial),
            "addSimplePart(): material \"unobtainium\" is not in table sheetMaterial; expecting one of" },
        // Gases are named exactly: no other name, no empty one, no other case.
        { "an unknown cutting gas of a drawn part", "addSimplePart", part(2, material, 120, 40, "drawn", "XENON"),
            "addSimplePart(): gasId \"XENON\" " + gases },
        { "no cutting gas of a drawn part", "addSimplePart", part(2, material, 120, 40, "drawn", ""),
            "addSimplePart(): gasId \"\" " + gases },
        { "a cutting gas of a drawn part in lower case", "addSimplePart", part(2, material, 120, 40, "drawn", "o2"),
            "addSimplePart(): gasId \"o2\" " + gases },
        { "an unknown cutting gas of a node", "applyChangesToVertices",
            one(QJsonArray { change(flat, { { "cuttingGas", "XENON" } }) }),
            "applyChangesToVertices(): cuttingGas \"XENON\" " + gases },
        { "an unknown cutting gas after a comment", "applyChangesToVertices",
            one(QJsonArray { change(flat, { { "comment", "changed" }, { "cuttingGas", "o2" } }) }),
            "applyChangesToVertices(): cuttingGas \"o2\" " + gases },
        { "a drawn part too thick to be a sheet", "addSimplePart", part(30, material),
            "addSimplePart(): thickness 30 mm gives no sheet-metal part of this outline (120 x 40 mm)" },
        { "a drawn part taken as a sheet on its side", "addSimplePart", part(500, material),
            "addSimplePart(): thickness 500 mm gives no sheet-metal part of this outline (120 x 40 mm): it is taken "
            "as a sheet of 40 mm" },
        // The part's glTF file had no mesh, its STEP file was refused by the program itself.
        { "a drawn part of ten million kilometres", "addSimplePart", part(2, material, 1e13, 5e12),
            "geo.assembly.fromIop(): the outline reaches 5e+12 mm from the origin: its coordinates must lie within "
            "1e+10 mm" },
        // Its STEP file classified as nothing.
        { "a drawn part of a megabyte name", "addSimplePart", part(2, material, 120, 40, QString(1 << 20, 'n')),
            "geo.assembly.fromIop(): the name of 1048576 bytes is too long" },
        { "a drawn part of negative thickness", "addSimplePart", part(-2, material),
            "addSimplePart(): thickness -2 " + thicknessRange },
        { "a drawing of negative thickness", "addData", drawing(-2),
            "addDataAndFlattenGraph(): thickness of input \"drawing\" -2 " + thicknessRange },
        { "a drawing of no thickness", "addData", drawing(0),
            "addDataAndFlattenGraph(): thickness of input \"drawing\" 0 " + thicknessRange },
        { "a drawing of a nanometre", "addData", drawing(1e-9),
            "addDataAndFlattenGraph(): thickness of input \"drawing\" 1e-9 " + thicknessRange },
        { "a drawing of a thousand kilometres", "addData", drawing(1e9),
            "addDataAndFlattenGraph(): thickness of input \"drawing\" 1000000000 " + thicknessRange },
        { "chosen layers of no thickness", "addLayereds",
            one(QJsonArray { QJsonObject { { "layered", QJsonObject {} }, { "cuttingLds", QJsonArray {} },
                { "engravingLds", QJsonArray {} }, { "importId", "layers" }, { "name", "n" }, { "thickness", 0 } } }),
            "addLayereds(): thickness of input \"layers\" 0 " + thicknessRange },
        { "half a piece", "applyChangesToVertices", one(QJsonArray { change(flat, { { "importMultiplicity", 1.5 } }) }),
            "applyChangesToVertices(): importMultiplicity 1.5 is out of range; expecting a whole number from 1 to "
            "2147483647" },
        { "a negative thickness of a node", "applyChangesToVertices",
            one(QJsonArray { change(flat, { { "thickness", -2 } }) }),
            "applyChangesToVertices(): thickness -2 " + thicknessRange },
        // The node is added before its user data fail.
        { "user data a new node does not take", "applyChangesToVertices",
            one(QJsonArray { change(flat, {},
                { QJsonObject { { "process", "threading" }, { "addNode", true },
                    { "userDataEntries",
                        QJsonArray { QJsonObject { { "key", "sheetMaterial" },
                            { "value", QJsonObject { { "identifier", material.value("identifier") } } } } } } } }) }),
            "Set UserData entry \"sheetMaterial\" for incompatible vertex" },
        // The comment is stored before the tube is looked for.
        { "an unknown tube after a comment", "applyChangesToVertices",
            one(QJsonArray { change(flat,
                { { "comment", "changed" },
                    { "tubeCuttingEditParams",
                        QJsonObject { { "processId", "tubeCuttingN2Id" }, { "tubeId", "noSuchTube" } } } }) }),
            "No matching tube found for ID noSuchTube" },
        // The comment is stored; the bent part's cut cannot take a thickness.
        { "a change that answers false after another", "applyChangesToVertices",
            one(QJsonArray { change(flat, { { "comment", "changed" } }), change(bent, { { "thickness", 3 } }) }), "" },
        // Smaller sheets in the tables: the sheet's deduced data no longer
        // hold, and the check after the stored comment fails.
        { "a user-data change the deduced data do not allow", "applyChangesToVertices",
            one(QJsonArray { change(flat, { { "comment", "changed" } }) }), "Violated axioms: deducedDataConsistent",
            [&] {
                call("probe.js", "setTableRows", { QStringLiteral("sheet"), smallSheets });
            },
            [&] {
                call("probe.js", "setTableRows", { QStringLiteral("sheet"), sheets });
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before) {
            c.before();
        }
        const QJsonObject result = shopRequest(
            QString::fromLatin1(c.key), QString::fromUtf8(QJsonDocument(c.args).toJson(QJsonDocument::Compact)));
        if (c.after) {
            c.after();
        }
        if (c.error.isEmpty()) {
            EXPECT_EQ(result.value("type").toString().toStdString(), "Success")
                << result.value("error").toString().toStdString();
            EXPECT_EQ(json(result.value("return")), "false");
        } else {
            EXPECT_NE(result.value("type").toString().toStdString(), "Success");
            EXPECT_NE(result.value("error").toString().indexOf(c.error), -1)
                << result.value("error").toString().toStdString();
        }
        EXPECT_EQ(json(call("probe.js", "vertexKeys", {})), json(keys)) << "the graph changed";
        EXPECT_EQ(call("probe.js", "historySize", {}).toDouble(), historySize);
        EXPECT_EQ(json(shop("createProjectObject", one(known))), project);
    }

    // The documents of the job are made as before.
    const QJsonObject documents = shop(
        "createShopBackendProjectData", { known, QJsonObject { { "bomEnabled", true }, { "graphRepEnabled", true } } })
                                      .toObject();
    EXPECT_TRUE(documents.contains("projectObject") && documents.contains("calcHtml"));

    // A request that succeeds keeps its changes.
    EXPECT_TRUE(shop("addUserDefinedTube", { tubeId, 500, "fits" }).toBool());
    EXPECT_GT(call("probe.js", "vertexKeys", {}).toArray().size(), keys.size());
}

// A comment the shop sends to the laser cut of a bent part and to its bend
// is stored on both nodes and shown on both nodes of the project object, as
// every node shows the comment it holds.
TEST_F(WebShopTest, EveryNodeOfTheProjectObjectShowsTheCommentItHolds)
{
    shop("clearGraph", {});
    shop("addData", one(QJsonArray { upload("angle", "generated/L90.step") }));
    const QJsonArray chain = call("probe.js", "bentPartChain", {}).toArray();
    ASSERT_EQ(chain.size(), 3);
    const QString bendComment = QStringLiteral("mind the scratch");
    const QString cutComment = QStringLiteral("deburr the edges");
    const auto comment = [](const QJsonValue& key, const QString& text) {
        return QJsonObject { { "vertexKey", key }, { "attributes", QJsonObject { { "comment", text } } },
            { "additionalProcesses", QJsonArray {} } };
    };
    ASSERT_TRUE(shop("applyChangesToVertices",
        one(QJsonArray { comment(chain.at(0), bendComment), comment(chain.at(1), cutComment) }))
                    .toBool());

    // A change gives the nodes new vertices: the chain is read again.
    const QJsonArray changed = call("probe.js", "bentPartChain", {}).toArray();
    ASSERT_EQ(changed.size(), 3);
    const QJsonObject comments = call("probe.js", "storedComments", {}).toObject();
    EXPECT_EQ(comments.value(changed.at(0).toString()).toString(), bendComment);
    EXPECT_EQ(comments.value(changed.at(1).toString()).toString(), cutComment);
    EXPECT_FALSE(comments.contains(changed.at(2).toString()));

    const QJsonObject project = shop("createProjectObject", one(QJsonArray {})).toObject();
    int shown = 0;
    for (const QJsonValue& article : project.value("articles").toArray()) {
        for (const QJsonValue& value : article.toObject().value("nodes").toArray()) {
            const QJsonObject node = value.toObject();
            const QString key = node.value("vertex").toString();
            SCOPED_TRACE(key.toStdString() + " " + node.value("workStepType").toString().toStdString());
            if (!comments.contains(key)) {
                // A node that takes no comment (the sheet) has none to show.
                EXPECT_FALSE(node.contains("comment")) << json(node.value("comment"));
            } else {
                EXPECT_EQ(json(node.value("comment")), json(comments.value(key)));
            }
            shown += node.value("comment").isString() ? 1 : 0;
        }
    }
    EXPECT_EQ(shown, 2);
}

// A flat part takes a new thickness, and its price follows. A bent part
// keeps the thickness of its model: each of its nodes answers false, the job
// stays as it was, and the log says why, where it said only that it failed.
TEST_F(WebShopTest, ABentPartKeepsTheThicknessOfItsModelAndTheLogSaysWhy)
{
    shop("clearGraph", {});
    shop("addData",
        one(QJsonArray { upload("plate", "generated/plate_200x100.step"), upload("angle", "generated/L90.step") }));
    const QJsonArray chain = call("probe.js", "bentPartChain", {}).toArray();
    ASSERT_EQ(chain.size(), 3);
    const auto thickness = [](const QJsonValue& key, double value) {
        return QJsonArray { QJsonObject { { "vertexKey", key },
            { "attributes", QJsonObject { { "thickness", value } } }, { "additionalProcesses", QJsonArray {} } } };
    };
    const QJsonArray keys = call("probe.js", "vertexKeys", {}).toArray();
    const std::string project = json(shop("createProjectObject", one(QJsonArray {})));

    const struct {
        const char* node;
        QJsonValue key;
        const char* reason;
    } bent[] = {
        { "the bending node", chain.at(0), "a bent part keeps the thickness of its model" },
        { "its laser cut", chain.at(1), "a bent part keeps the thickness of its model" },
        { "its sheet", chain.at(2), "the node is not initial" },
    };
    for (const auto& c : bent) {
        SCOPED_TRACE(c.node);
        QByteArray log;
        const QJsonObject answer = testing::scriptRequest(port, *server, "src/external_api_shop.js", "callApiFunction",
            { QStringLiteral("applyChangesToVertices"),
                QString::fromUtf8(QJsonDocument(one(thickness(c.key, 3))).toJson(QJsonDocument::Compact)) },
            &log);
        EXPECT_EQ(answer.value("type").toString().toStdString(), "Success")
            << answer.value("error").toString().toStdString();
        EXPECT_EQ(json(answer.value("return")), "false");
        const QRegularExpression line(QStringLiteral("Error changing thickness of \"[^\"]+\" to 3 mm: ")
            + QRegularExpression::escape(QString::fromLatin1(c.reason)));
        EXPECT_TRUE(testing::waitFor([&] {
            server->waitForReadyRead(50);
            log += server->readAllStandardOutput() + server->readAllStandardError();
            return line.match(QString::fromUtf8(log)).hasMatch();
        })) << log.toStdString();
        EXPECT_EQ(json(call("probe.js", "vertexKeys", {})), json(keys)) << "the graph changed";
        EXPECT_EQ(json(shop("createProjectObject", one(QJsonArray {}))), project);
    }

    // The plate, for comparison: 3 mm, and a price of its own.
    const QJsonArray lasers = call("probe.js", "flatAndBentLaserKeys", {}).toArray();
    ASSERT_EQ(lasers.size(), 2);
    const auto plateCut = [&](const QJsonObject& job) {
        for (const QJsonValue& article : job.value("articles").toArray()) {
            const QJsonArray nodes = article.toObject().value("nodes").toArray();
            if (nodes.size() == 1
                && nodes.at(0).toObject().value("processType") == QStringLiteral("laserSheetCutting")) {
                return std::pair { nodes.at(0).toObject().value("thickness").toDouble(),
                    article.toObject().value("approxPrice").toDouble() };
            }
        }
        ADD_FAILURE() << "no flat part in " << json(job);
        return std::pair { 0.0, 0.0 };
    };
    const auto before = plateCut(shop("createProjectObject", one(QJsonArray {})).toObject());
    EXPECT_EQ(before.first, 1.5);
    EXPECT_TRUE(shop("applyChangesToVertices", one(thickness(lasers.at(0), 3))).toBool());
    const auto after = plateCut(shop("createProjectObject", one(QJsonArray {})).toObject());
    EXPECT_EQ(after.first, 3.0);
    EXPECT_GT(after.second, before.second) << "a thicker plate costs more";
}

// A change request of the wrong form is refused with the member that is
// wrong, what it is and what it takes, every member of the request at every
// depth, where the refusal named neither.
TEST_F(WebShopTest, AChangeOfTheWrongFormNamesTheMemberAndWhatItTakes)
{
    const QJsonObject valid { { "vertexKey", "k" }, { "attributes", QJsonObject {} },
        { "additionalProcesses", QJsonArray {} } };
    const QString form = QStringLiteral("; expecting [[{vertexKey: string, attributes, additionalProcesses}, ...]]");
    const QString row = QStringLiteral("a row of table sheetMaterial {identifier: string, name: string, "
                                       "description: string}");
    // A value of every kind, and what a message calls it.
    const std::vector<std::pair<QJsonValue, QString>> kinds { { 5, "a number" }, { "2,5", "a string" },
        { true, "a boolean" }, { QJsonArray { 1 }, "a list" }, { QJsonObject { { "a", 1 } }, "an object" },
        { QJsonValue::Null, "null" } };
    struct Member {
        const char* name;
        QString takes;
        // The kinds the member takes; every other kind is refused.
        std::vector<QString> accepted;
    };
    const Member attributes[] = {
        { "articleName", "a string", { "a string" } },
        { "articleExternalPartNumber", "a string", { "a string" } },
        { "articleExternalDrawingNumber", "a string", { "a string" } },
        { "articleExternalRevisionNumber", "a string", { "a string" } },
        { "attachments", "a list", { "a list" } },
        { "flipSide", "true or false", { "a boolean" } },
        { "comment", "a string", { "a string" } },
        { "cuttingGas", "a string", { "a string" } },
        { "fixedRotations", "a list", { "a list" } },
        { "sheetMaterial", row, {} },
        { "importMultiplicity", "a number", { "a number" } },
        { "testReportRequired", "true or false", { "a boolean" } },
        { "thickness", "a number", { "a number" } },
        { "tubeCuttingEditParams", "an object", { "an object" } },
        { "forceSheetMetalPart", "true or false", { "a boolean" } },
    };
    struct Case {
        QJsonObject request;
        QString error;
    };
    std::vector<Case> cases;
    for (const Member& member : attributes) {
        for (const auto& [value, kind] : kinds) {
            if (std::find(member.accepted.begin(), member.accepted.end(), kind) != member.accepted.end()) {
                continue;
            }
            QJsonObject request = valid;
            request.insert("attributes", QJsonObject { { member.name, value } });
            cases.push_back({ request,
                QStringLiteral("member \"attributes.%1\" is wrong (%2): it takes %3")
                    .arg(QString::fromLatin1(member.name), kind, member.takes) });
        }
    }
    const auto with = [&](const char* key, const QJsonValue& value) {
        QJsonObject request = valid;
        request.insert(key, value);
        return request;
    };
    const auto attribute = [&](const char* key, const QJsonValue& value) {
        return with("attributes", QJsonObject { { key, value } });
    };
    const auto process = [&](const QJsonObject& entry) { return with("additionalProcesses", QJsonArray { entry }); };
    QJsonObject noKey = valid;
    noKey.remove("vertexKey");
    const Case nested[] = {
        { with("vertexKey", 7), "member \"vertexKey\" is wrong (a number): it takes a string" },
        { noKey, "member \"vertexKey\" is missing: it takes a string" },
        { with("attributes", "thick"), "member \"attributes\" is wrong (a string): it takes an object" },
        { with("additionalProcesses", QJsonObject {}),
            "member \"additionalProcesses\" is wrong (an object): it takes a list" },
        { attribute("attachments", QJsonArray { QJsonObject { { "name", "a.txt" } } }),
            "member \"attributes.attachments[0]\" is wrong (an object): it takes an attachment {name: string, data: "
            "string}" },
        { attribute("fixedRotations", QJsonArray { 90, "180" }),
            "member \"attributes.fixedRotations[1]\" is wrong (a string): it takes a number" },
        { attribute("sheetMaterial", QJsonObject { { "identifier", "global-1.4301" } }),
            "member \"attributes.sheetMaterial\" is wrong (an object): it takes " + row },
        { attribute("tubeCuttingEditParams", QJsonObject { { "processId", "tubeCuttingN2Id" } }),
            "member \"attributes.tubeCuttingEditParams.tubeId\" is missing: it takes a string" },
        { attribute("tubeCuttingEditParams", QJsonObject { { "processId", 1 }, { "tubeId", "t" } }),
            "member \"attributes.tubeCuttingEditParams.processId\" is wrong (a number): it takes a string" },
        { process(QJsonObject { { "process", "painting" }, { "addNode", true } }),
            "member \"additionalProcesses[0].process\" is wrong (\"painting\"): it takes one of "
            "\"mechanicalDeburring\", \"slideGrinding\", \"threading\", \"countersinking\", \"tapping\"" },
        { process(QJsonObject { { "addNode", true } }),
            "member \"additionalProcesses[0].process\" is missing: it takes one of" },
        { process(QJsonObject { { "process", "tapping" }, { "addNode", "yes" } }),
            "member \"additionalProcesses[0].addNode\" is wrong (a string): it takes true or false" },
        { process(QJsonObject { { "process", "tapping" }, { "addNode", true }, { "userDataEntries", 4 } }),
            "member \"additionalProcesses[0].userDataEntries\" is wrong (a number): it takes a list" },
        { process(QJsonObject { { "process", "threading" }, { "addNode", true },
              { "userDataEntries", QJsonArray { QJsonObject { { "key", "numThread" }, { "value", 4 } } } } }),
            "member \"additionalProcesses[0].userDataEntries[0].key\" is wrong (\"numThread\"): it takes one of "
            "\"sheetMaterial\", \"comment\"," },
        { process(QJsonObject { { "process", "threading" }, { "addNode", true },
              { "userDataEntries", QJsonArray { QJsonObject { { "key", "numThreads" }, { "value", "four" } } } } }),
            "member \"additionalProcesses[0].userDataEntries[0].value\" is wrong (a string): it takes a value of "
            "user-data entry \"numThreads\"" },
        { process(
              QJsonObject { { "process", "threading" }, { "addNode", true }, { "userDataEntries", QJsonArray { 3 } } }),
            "member \"additionalProcesses[0].userDataEntries[0]\" is wrong (a number): it takes an object {key, "
            "value}" },
    };
    cases.insert(cases.end(), std::begin(nested), std::end(nested));
    for (const Case& c : cases) {
        const QString args
            = QString::fromUtf8(QJsonDocument(one(QJsonArray { valid, c.request })).toJson(QJsonDocument::Compact));
        SCOPED_TRACE(args.toStdString());
        const QJsonObject result = shopRequest(QStringLiteral("applyChangesToVertices"), args);
        EXPECT_EQ(result.value("type").toString().toStdString(), "Error");
        const QString error = result.value("error").toString();
        EXPECT_NE(error.indexOf(QStringLiteral("Invalid args for function \"applyChangesToVertices\": argument 1, "
                                               "element [1]: ")
                      + c.error),
            -1)
            << error.toStdString();
        EXPECT_NE(error.indexOf(form), -1) << error.toStdString();
    }
}

// Renderings, models and measurement scenes all run on the pool while the
// prices are computed: every task is started before anything waits.
TEST_F(WebShopTest, PoolTasksStartBeforeTheFirstWait)
{
    shop("clearGraph", {});
    shop("addData",
        one(QJsonArray { upload("bracket", "step/sm_hat_bracket_t2.step"),
            upload("plate", "generated/plate_200x100.step"), upload("angle", "generated/L90.step") }));
    const QJsonObject order = call("probe.js", "callOrder", {}).toObject();
    const QJsonArray calls = order.value("calls").toArray();
    int firstWait = -1;
    int lastStart = -1;
    int waits = 0;
    for (int i = 0; i < calls.size(); ++i) {
        if (calls.at(i).toString() == QStringLiteral("wait")) {
            firstWait = firstWait < 0 ? i : firstWait;
            ++waits;
        } else {
            lastStart = i;
        }
    }
    EXPECT_GT(waits, 0) << json(calls);
    EXPECT_LT(lastStart, firstWait) << json(calls);
    EXPECT_EQ(waits, calls.size() - waits) << "each task is awaited once: " << json(calls);
    EXPECT_GT(order.value("gltfs").toInt(), 0);
    EXPECT_GT(order.value("drawings").toInt(), 0);
    EXPECT_GT(order.value("pngs").toInt(), 0);
    for (const char* task : { "asyncRenderIntoPng", "asyncGltf", "asyncBendMeasurementScenes" }) {
        EXPECT_TRUE(calls.contains(QString::fromLatin1(task))) << task << " never started: " << json(calls);
    }
}

// A part the shop cannot make (no sheet of its thickness, and thicker than
// the laser cuts with nitrogen: warnings elsewhere, blocking here) takes the
// price off its article and off the order, while the other parts keep theirs.
TEST_F(WebShopTest, APartThatCannotBeMadeHasNoPriceAndNeitherHasTheOrder)
{
    shop("clearGraph", {});
    shop("addData",
        one(QJsonArray { upload("plate", "generated/plate_200x100.step"), upload("angle", "generated/L90.step") }));
    const QJsonArray lasers = call("probe.js", "laserVertexKeys", {}).toArray();
    ASSERT_EQ(lasers.size(), 2);
    const QJsonObject before = shop("createProjectObject", one(QJsonArray {})).toObject();
    EXPECT_TRUE(before.contains("netSellingPrice") && before.contains("minCompletionTime"));

    ASSERT_TRUE(shop("applyChangesToVertices",
        one(QJsonArray { QJsonObject { { "vertexKey", lasers.at(0) },
            { "attributes", QJsonObject { { "thickness", 37 }, { "cuttingGas", "N2" } } },
            { "additionalProcesses", QJsonArray {} } } }))
                    .toBool());
    const QJsonObject after = shop("createProjectObject", one(QJsonArray {})).toObject();
    EXPECT_FALSE(after.contains("netSellingPrice"));
    EXPECT_FALSE(after.contains("minCompletionTime"));
    int blocked = 0;
    int priced = 0;
    for (const QJsonValue& value : after.value("articles").toArray()) {
        const QJsonObject article = value.toObject();
        const QJsonArray nodes = article.value("nodes").toArray();
        const bool laserCut
            = nodes.at(0).toObject().value("processType").toString() == QStringLiteral("laserSheetCutting");
        if (!laserCut) {
            continue;
        }
        const bool thick = nodes.at(0).toObject().value("thickness").toDouble() == 37.0;
        if (thick) {
            ++blocked;
            EXPECT_FALSE(article.contains("approxPrice"));
            EXPECT_TRUE(article.value("scalePrices").toArray().isEmpty());
            std::vector<std::string> levels;
            for (const QJsonValue& entry : nodes.at(0).toObject().value("actualManufacturingState").toArray()) {
                levels.push_back(entry.toObject().value("type").toString().toStdString() + "/"
                    + entry.toObject().value("level").toString().toStdString());
            }
            EXPECT_NE(std::count(levels.begin(), levels.end(), "constraintMaxSheetThicknessExceeded/fatalError"), 0)
                << json(nodes.at(0).toObject().value("actualManufacturingState"));
        } else {
            ++priced;
            EXPECT_TRUE(article.contains("approxPrice"));
            EXPECT_FALSE(article.value("scalePrices").toArray().isEmpty());
        }
    }
    EXPECT_EQ(blocked, 1);
    EXPECT_EQ(priced, 1);
}

// A part whose gas the tables hold no cutting speed for (the rows removed
// after the gas was chosen) has no price; the documents of the job are still
// made, and the other part keeps its price.
TEST_F(WebShopTest, APartWhoseGasTheTablesCannotCutWithHasNoPriceButTheDocumentsAreMade)
{
    shop("clearGraph", {});
    shop("addData",
        one(QJsonArray { upload("plate", "generated/plate_200x100.step"), upload("angle", "generated/L90.step") }));
    const QJsonArray lasers = call("probe.js", "laserVertexKeys", {}).toArray();
    ASSERT_EQ(lasers.size(), 2);
    ASSERT_TRUE(shop("applyChangesToVertices",
        one(QJsonArray {
            QJsonObject { { "vertexKey", lasers.at(0) }, { "attributes", QJsonObject { { "cuttingGas", "O2" } } },
                { "additionalProcesses", QJsonArray {} } },
            QJsonObject { { "vertexKey", lasers.at(1) }, { "attributes", QJsonObject { { "cuttingGas", "N2" } } },
                { "additionalProcesses", QJsonArray {} } } }))
                    .toBool());
    const QJsonArray speeds = call("probe.js", "tableRows", { QStringLiteral("laserSheetCuttingSpeed") }).toArray();
    QJsonArray withoutO2;
    for (const QJsonValue& row : speeds) {
        if (row.toObject().value("laserSheetCuttingGasId").toString() != QStringLiteral("O2")) {
            withoutO2.append(row);
        }
    }
    ASSERT_LT(withoutO2.size(), speeds.size());
    call("probe.js", "setTableRows", { QStringLiteral("laserSheetCuttingSpeed"), withoutO2 });
    const QJsonObject data = shop("createShopBackendProjectData", one(QJsonArray {})).toObject();
    call("probe.js", "setTableRows", { QStringLiteral("laserSheetCuttingSpeed"), speeds });
    ASSERT_TRUE(data.contains("calcHtml") && data.contains("bomCsv")) << json(data).substr(0, 300);
    std::vector<std::string> priced;
    for (const QJsonValue& value : data.value("projectObject").toObject().value("articles").toArray()) {
        const QJsonObject article = value.toObject();
        const QJsonObject node = article.value("nodes").toArray().at(0).toObject();
        if (node.value("processType").toString() == QStringLiteral("laserSheetCutting")) {
            priced.push_back(node.value("cuttingGasId").toString().toStdString() + ":"
                + (article.contains("approxPrice") ? "priced" : "none"));
        }
    }
    std::sort(priced.begin(), priced.end());
    EXPECT_EQ(priced, (std::vector<std::string> { "N2:priced", "O2:none" }));
}

// The default tables cut 1.4301 with N2 only: a plate of it cut with the
// default gas O2 leaves the job without a price, and the log says which row
// of which table the plate's laser cut misses.
TEST_F(WebShopTest, ANodeWhoseCuttingSpeedRowIsMissingIsNamedInTheLogWithTheRow)
{
    shop("clearGraph", {});
    const QJsonArray added
        = shop("addData", one(QJsonArray { upload("plate", "generated/plate_200x100.step") })).toArray();
    const QJsonArray lasers = call("probe.js", "laserVertexKeys", {}).toArray();
    ASSERT_EQ(lasers.size(), 1) << json(added);
    ASSERT_TRUE(shop("applyChangesToVertices",
        one(QJsonArray { QJsonObject { { "vertexKey", lasers.at(0) },
            { "attributes",
                QJsonObject { { "sheetMaterial",
                    QJsonObject {
                        { "identifier", "global-1.4301" }, { "name", "1.4301" }, { "description", "" } } } } },
            { "additionalProcesses", QJsonArray {} } } }))
                    .toBool());
    QByteArray log;
    const QJsonObject answer = testing::scriptRequest(port, *server, "src/external_api_shop.js", "callApiFunction",
        { QStringLiteral("createProjectObject"), QStringLiteral("[[]]") }, &log);
    ASSERT_EQ(answer.value("type").toString().toStdString(), "Success")
        << answer.value("error").toString().toStdString();
    EXPECT_FALSE(answer.value("return").toObject().value("netSellingPrice").isDouble());
    const QString cut = call("probe.js", "laserVertexKeys", {}).toArray().at(0).toString();
    const QRegularExpression line(QStringLiteral("\\[warning\\] (\\[[^]]*\\] )?")
        + QRegularExpression::escape(QStringLiteral("createProjectObject(): no price for the job: node %1 "
                                                    "(laserSheetCutting of article \"plate_200x100 ")
                                         .arg(cut))
        + QStringLiteral("[0-9]+")
        + QRegularExpression::escape(QStringLiteral("\"): Inconsistent data detected; table laserSheetCuttingSpeed "
                                                    "has no row of sheetCuttingMaterialId \"1.4301\" and "
                                                    "laserSheetCuttingGasId \"O2\"\n")));
    EXPECT_TRUE(testing::waitFor([&] {
        server->waitForReadyRead(50);
        log += server->readAllStandardOutput() + server->readAllStandardError();
        return line.match(QString::fromUtf8(log)).hasMatch();
    })) << log.toStdString();
}

// What the shop may offer follows the tables: each sheet thickness and
// material once per gas, the smallest screw, and tubes only when asked for,
// while the tube-cutting processes are listed either way.
TEST_F(WebShopTest, ConfigurationFollowsTheTables)
{
    const QJsonObject off = shop("shopConfiguration", one(QJsonObject { { "tubesEnabled", false } })).toObject();
    const QJsonObject on = shop("shopConfiguration", one(QJsonObject { { "tubesEnabled", true } })).toObject();
    for (const char* list : { "tubeProfiles", "tubeMaterials", "tubeSpecifications", "tubes" }) {
        EXPECT_TRUE(off.value(list).toArray().isEmpty()) << list;
        EXPECT_FALSE(on.value(list).toArray().isEmpty()) << list;
    }
    // Every additional process has an active row in the default tables; the shop lists them in its own order.
    EXPECT_EQ(json(off.value("allowedAdditionalProcesses")),
        R"(["mechanicalDeburring","threading","countersinking","slideGrinding","tapping"])");
    EXPECT_FALSE(off.value("tubeCuttingProcesses").toArray().isEmpty());
    EXPECT_EQ(json(off.value("tubeCuttingProcesses")), json(on.value("tubeCuttingProcesses")));

    const QJsonArray gases = off.value("allowedCuttingGasConfigurations").toArray();
    ASSERT_FALSE(gases.isEmpty());
    std::vector<std::string> seen;
    std::vector<double> thicknesses;
    for (const QJsonValue& value : gases) {
        const QJsonObject entry = value.toObject();
        const std::string key = json(entry.value("thickness"))
            + json(entry.value("sheetMaterial").toObject().value("identifier")) + json(entry.value("cuttingGasId"));
        EXPECT_EQ(std::count(seen.begin(), seen.end(), key), 0) << key << " twice";
        seen.push_back(key);
        thicknesses.push_back(entry.value("thickness").toDouble());
    }
    std::vector<double> dieThicknesses;
    for (const QJsonValue& value : off.value("minLowerDieOpeningWidths").toArray()) {
        const double thickness = value.toObject().value("thickness").toDouble();
        EXPECT_NE(std::count(thicknesses.begin(), thicknesses.end(), thickness), 0) << thickness;
        EXPECT_EQ(std::count(dieThicknesses.begin(), dieThicknesses.end(), thickness), 0) << thickness << " twice";
        dieThicknesses.push_back(thickness);
        EXPECT_GT(value.toObject().value("openingWidth").toDouble(), 0.0);
    }

    double smallest = 1e300;
    for (const QJsonValue& row : call("probe.js", "tableRows", { QStringLiteral("screwThread") }).toArray()) {
        smallest = std::min(smallest, row.toObject().value("coreHoleDiameter").toDouble());
    }
    EXPECT_EQ(off.value("minimalScrewDiameter").toDouble(), smallest);

    // Offered tubes name offered profiles, materials and specifications; each
    // profile comes with a drawing of its cross-section.
    const auto identifiers = [&](const char* list) {
        std::vector<std::string> ids;
        for (const QJsonValue& value : on.value(list).toArray()) {
            ids.push_back(value.toObject().value("identifier").toString().toStdString());
        }
        return ids;
    };
    const std::vector<std::string> profiles = identifiers("tubeProfiles");
    const std::vector<std::string> materials = identifiers("tubeMaterials");
    const std::vector<std::string> specifications = identifiers("tubeSpecifications");
    for (const QJsonValue& value : on.value("tubes").toArray()) {
        const QJsonObject tube = value.toObject();
        const auto listed = [](const std::vector<std::string>& ids, const QJsonValue& id) {
            return std::count(ids.begin(), ids.end(), id.toString().toStdString()) > 0;
        };
        EXPECT_TRUE(listed(profiles, tube.value("tubeProfileId"))) << json(tube);
        EXPECT_TRUE(listed(materials, tube.value("tubeMaterialId"))) << json(tube);
        EXPECT_TRUE(listed(specifications, tube.value("tubeSpecificationId"))) << json(tube);
    }
    for (const QJsonValue& value : on.value("tubeProfiles").toArray()) {
        const QString svg = value.toObject().value("svg").toString();
        EXPECT_TRUE(svg.startsWith(QStringLiteral("<svg")) && svg.contains(QStringLiteral("<path")))
            << value.toObject().value("identifier").toString().toStdString() << ": " << svg.left(200).toStdString();
    }
}

// The shop's time limit reaches the nesting as the number it is; after that
// the engine has no file, settings, SQL or HTTP access.
// A drawn part whose node work (detection, outlines, meshes of a body of
// thousands of faces) takes far longer than a request may: the request is
// answered with the time-limit error once the limit has passed, not when the
// work would have ended, the job is as it was before, and the next part is
// added as if nothing had happened.
TEST_F(WebShopTest, ADrawnPartWhoseNodeWorkOutlastsTheTimeLimitLeavesTheJobAsItWas)
{
    server.reset();
    const int timeLimitSeconds = kelo::testing::scaledSeconds(2);
    QSettings(kelocli.nativeSettingsFile(), QSettings::NativeFormat)
        .setValue(QLatin1String(serverTimeLimitSettingKey), timeLimitSeconds);
    ASSERT_NO_FATAL_FAILURE(testing::startServer(kelocli, port, server));

    shop("clearGraph", {});
    shop("addData", one(QJsonArray { upload("plate", "generated/plate_200x100.step") }));
    const QJsonObject material = firstSheetMaterial();
    const QJsonObject gas = firstCuttingGasConfiguration();
    const auto part = [&](const QJsonValue& segments, const char* name) {
        return QString::fromUtf8(
            QJsonDocument(one(QJsonObject { { "segments", segments }, { "thickness", gas.value("thickness") },
                              { "name", name }, { "material", material }, { "gasId", gas.value("cuttingGasId") } }))
                .toJson(QJsonDocument::Compact));
    };
    const QJsonArray keys = call("probe.js", "vertexKeys", {}).toArray();
    const QJsonArray known = call("probe.js", "nodeIdKeys", {}).toArray();
    const double historySize = call("probe.js", "historySize", {}).toDouble();
    const std::string project = json(shop("createProjectObject", one(known)));

    const auto stoppedRequest = [&](const QJsonValue& segments, const char* name, std::chrono::seconds margin) {
        return stoppedShopRequest(
            QStringLiteral("addSimplePart"), part(segments, name), name, timeLimitSeconds, margin);
    };
    const QJsonValue star = call("probe.js", "starSegments", { 3000, 400, 300 });
    ASSERT_EQ(star.toArray().size(), 6000);
    // The node work is stopped in its own threads, which end their current
    // step first: a wide margin.
    const std::optional<QByteArray> log = stoppedRequest(star, "star", std::chrono::seconds(60));
    ASSERT_TRUE(log) << "star: no answer within the guard";
    // The stop reached the part's node work, not only the script around it.
    EXPECT_TRUE(log->contains("its run is stopped")) << log->right(4000).toStdString();
    // A plate of thousands of holes, below the segment limit: making its
    // region compares the holes with one another, which must not outlast the
    // limit either (it took minutes, and its comparisons polled nothing).
    const QJsonArray holes = holeGridSegments(24749);
    ASSERT_EQ(holes.size(), 99000);
    ASSERT_TRUE(stoppedRequest(holes, "holes", std::chrono::seconds(20))) << "holes: no answer within the guard";

    EXPECT_EQ(json(call("probe.js", "vertexKeys", {})), json(keys)) << "the graph changed";
    EXPECT_EQ(call("probe.js", "historySize", {}).toDouble(), historySize);
    EXPECT_EQ(json(shop("createProjectObject", one(known))), project);

    const QJsonObject good = shopRequest(
        QStringLiteral("addSimplePart"), part(call("probe.js", "quadSegments", { 120, 40 }), "drawn quad"));
    EXPECT_EQ(good.value("type").toString().toStdString(), "Success") << good.value("error").toString().toStdString();
    EXPECT_GT(call("probe.js", "vertexKeys", {}).toArray().size(), keys.size());
}

// A DXF plate: a regular polygon of `edges` lines round a circle of radius
// 500 (a square for four), and `holes` holes in rows and columns inside it,
// each a circle (one segment) or, with `squareHoles`, a square of four lines.
std::string plateDxf(int edges, int holes, bool squareHoles)
{
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    const auto line = [&text](double x0, double y0, double x1, double y1) {
        text += "0\nLINE\n8\n0\n10\n" + std::to_string(x0) + "\n20\n" + std::to_string(y0) + "\n11\n"
            + std::to_string(x1) + "\n21\n" + std::to_string(y1) + "\n";
    };
    const auto corner = [edges](int k, int axis) {
        const double angle = M_PI * (2 * (k % edges) + 1) / edges;
        return 500 * (axis == 0 ? std::cos(angle) : std::sin(angle));
    };
    for (int k = 0; k < edges; ++k) {
        line(corner(k, 0), corner(k, 1), corner(k + 1, 0), corner(k + 1, 1));
    }
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(holes))));
    const double pitch = 680.0 / side;
    const double r = pitch / 4;
    for (int k = 0; k < holes; ++k) {
        const double x = -340 + pitch * (k / side + 0.5);
        const double y = -340 + pitch * (k % side + 0.5);
        if (squareHoles) {
            line(x - r, y - r, x - r, y + r);
            line(x - r, y + r, x + r, y + r);
            line(x + r, y + r, x + r, y - r);
            line(x + r, y - r, x - r, y - r);
        } else {
            text += "0\nCIRCLE\n8\n0\n10\n" + std::to_string(x) + "\n20\n" + std::to_string(y) + "\n40\n"
                + std::to_string(r) + "\n";
        }
    }
    return text + "0\nENDSEC\n0\nEOF\n";
}

// DXF plates of many holes, some round a long outline, uploaded through
// addData: the upload is answered within its limits, priced or stopped (the
// order of a plate's holes for its cutting time took minutes, polled nothing,
// and ran in a hook that the limit did not reach), a stopped upload leaves
// the job as it was, and the next request is answered.
TEST_F(WebShopTest, DxfPlatesOfManyHolesAreAnsweredWithinTheLimitsAndTheNextRequestIsServed)
{
    server.reset();
    const int timeLimitSeconds = kelo::testing::scaledSeconds(2);
    QSettings(kelocli.nativeSettingsFile(), QSettings::NativeFormat)
        .setValue(QLatin1String(serverTimeLimitSettingKey), timeLimitSeconds);
    ASSERT_NO_FATAL_FAILURE(testing::startServer(kelocli, port, server));

    shop("clearGraph", {});
    shop("addData", one(QJsonArray { upload("plate", "generated/plate_200x100.step") }));
    struct Case {
        const char* name;
        int edges;
        int holes;
        bool squareHoles;
    };
    const Case cases[] = {
        { "long outline, round holes", 50000, 12500, false },
        { "round holes", 4, 50000, false },
        { "square holes", 4, 24749, true },
    };
    const auto drawing = [](const char* importId, const std::string& text) {
        const QJsonObject entry { { "importId", importId },
            { "data", QString::fromLatin1(QByteArray::fromStdString(text).toBase64()) } };
        return QString::fromUtf8(QJsonDocument(one(QJsonArray { entry })).toJson(QJsonDocument::Compact));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonArray keys = call("probe.js", "vertexKeys", {}).toArray();
        // The stop is polled where the work goes: a wide margin only for the
        // end of the step under way and the answer.
        const auto answer
            = guardedShopRequest(QStringLiteral("addData"), drawing(c.name, plateDxf(c.edges, c.holes, c.squareHoles)),
                std::chrono::seconds(timeLimitSeconds) + kelo::testing::scaled(std::chrono::seconds(20)));
        ASSERT_TRUE(answer) << "no answer within the guard";
        const QJsonObject& result = answer->first;
        if (result.value("type").toString() == QLatin1String("Success")) {
            EXPECT_EQ(
                result.value("return").toArray().at(0).toObject().value("tag").toString().toStdString(), "AddSuccess");
        } else {
            // Stopped by the time limit, or in slower builds, whose memory
            // costs more, by the run's memory limit first.
            const QString error = result.value("error").toString();
            EXPECT_TRUE(error.contains(QStringLiteral("Interrupted: time limit of %1 s exceeded").arg(timeLimitSeconds))
                || error.contains(QStringLiteral("bytes of memory (program setting script/max_run_memory_bytes)")))
                << error.toStdString();
            EXPECT_EQ(json(call("probe.js", "vertexKeys", {})), json(keys)) << "the graph changed";
        }
        const QJsonObject good = shopRequest(QStringLiteral("addData"), drawing("good", rectangleDxf(80, 60)));
        ASSERT_EQ(good.value("type").toString().toStdString(), "Success")
            << good.value("error").toString().toStdString();
        EXPECT_EQ(good.value("return").toArray().at(0).toObject().value("tag").toString().toStdString(), "AddSuccess");
    }
}

// A null where a node names the row of a table is refused as an unknown
// identifier is: the node keeps its user data, in this request and the next,
// and the order keeps its price.
TEST_F(WebShopTest, ANullWhereANodeNamesATableRowIsRefusedAndThePriceStays)
{
    shop("clearGraph", {});
    const QJsonArray added = shop("addData", one(QJsonArray { upload("angle", "generated/L90.step") })).toArray();
    ASSERT_EQ(added.size(), 1);
    ASSERT_EQ(added.at(0).toObject().value("tag").toString().toStdString(), "AddSuccess") << json(added);
    const QJsonValue before = call("probe.js", "allUserData", {});
    const std::pair<const char*, const char*> entries[]
        = { { "sheetBending", "material" }, { "sheetCutting", "laserCuttingGas" } };
    for (const auto& [type, key] : entries) {
        SCOPED_TRACE(std::string(type) + " " + key);
        const QJsonObject tried = call("probe.js", "nullTableEntry", { type, key }).toObject();
        const QString answer = tried.value("answer").toString();
        EXPECT_TRUE(answer.startsWith(QStringLiteral("error: "))
            && answer.contains(QStringLiteral("user data \"%1\" is null").arg(QLatin1String(key))))
            << answer.toStdString();
        EXPECT_TRUE(tried.value("kept").toBool());
    }
    EXPECT_EQ(json(call("probe.js", "allUserData", {})), json(before));
    const QJsonObject project = shopRequest(QStringLiteral("createProjectObject"), QStringLiteral("[[]]"));
    ASSERT_EQ(project.value("type").toString().toStdString(), "Success")
        << project.value("error").toString().toStdString();
    EXPECT_TRUE(project.value("return").toObject().contains("netSellingPrice"));
}

// The shop's time limit is seconds per sheet search: a tenth of a second
// lays out every sheet of the job.
TEST_F(WebShopTest, ATenthOfASecondPerSheetSearchLaysOutEverySheet)
{
    EXPECT_TRUE(shop("prepareUnsafeSession", one(0.1)).toBool());
    shop("clearGraph", {});
    shop("addData",
        one(QJsonArray { upload("plate", "generated/plate_200x100.step"), upload("angle", "generated/L90.step") }));
    const QJsonArray layouts = call("probe.js", "sheetLayouts", {}).toArray();
    ASSERT_FALSE(layouts.isEmpty());
    for (const QJsonValue& count : layouts) {
        EXPECT_GT(count.toInt(), 0) << json(layouts);
    }
    const QJsonObject project = shopRequest(QStringLiteral("createProjectObject"), QStringLiteral("[[]]"));
    ASSERT_EQ(project.value("type").toString().toStdString(), "Success")
        << project.value("error").toString().toStdString();
    EXPECT_TRUE(project.value("return").toObject().contains("netSellingPrice"));
}

TEST_F(WebShopTest, UnsafeSessionKeepsTheTimeLimitAndDropsIo)
{
    EXPECT_EQ(call("probe.js", "timeLimit", {}).toDouble(), 100.0);
    for (const QJsonArray& args : { one(QJsonArray { 7 }), one(9) }) {
        SCOPED_TRACE(json(args));
        EXPECT_TRUE(shop("prepareUnsafeSession", args).toBool());
        EXPECT_EQ(call("probe.js", "timeLimit", {}).toDouble(), args.at(0).isArray() ? 7.0 : 9.0);
    }
    // The engine stays for the later requests of the run, and so does the loss of io.
    EXPECT_FALSE(call("probe.js", "hasIo", {}).toBool());
    QTemporaryDir out;
    const QJsonObject refused = request("probe.js", "calcPdf", { out.filePath(QStringLiteral("any.pdf")) });
    EXPECT_EQ(refused.value("type").toString().toStdString(), "Error");
    EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("any.pdf"))));
}

} // namespace
} // namespace kelo::cli
