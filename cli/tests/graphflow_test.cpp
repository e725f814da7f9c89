// A part's way through the program: a module adds a fixture STEP part and a
// fixture DXF flat to an empty job, reads back what the handler computed and
// stores the job; a second run loads the stored job. The same through HTTP
// requests to a module of the script folder. The business rules are small
// hook modules of the script folder.
#include "kelocliprocess.h"
#include "rawhttpclient.h"
#include "scriptserver.h"

#include <kelo/testing/fixtures.h>
#include <kelo/testing/timefactor.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace kelo::cli {
namespace {

using testing::Kelocli;
using testing::RunResult;

// Every node gets the process table of a sheet-metal shop; the post hooks
// keep what the handler chose.
const QByteArray preHooks
    = "const row = (id, parent, type) => ({ identifier: id, parentIdentifier: parent, type: type, name: id,\n"
      "  costCenter: '', active: true, childrenActive: true, description: '' });\n"
      "const table = [ row('m', '', 'manufacturing'), row('s0', '', 'semiManufactured'), row('sh', 's0', 'sheet'),\n"
      "  row('f', 'm', 'forming'), row('bf', 'f', 'bendForming'), row('sb', 'bf', 'sheetBending'),\n"
      "  row('c', 'm', 'cutting'), row('ro', 'c', 'removalOperation'), row('sc', 'ro', 'sheetCutting') ];\n"
      "export function createWorkStep(v) { return { processTable: table }; }\n"
      "export function updateWorkStep(v) { return undefined; }\n"
      "export function fillFromSources(v) { return null; }\n"
      "export function afterFillFromSources(v) { return undefined; }\n";
const QByteArray postHooks = "export function createWorkStep(v) {\n"
                             "  return { processType: kelo.node.processType(v), processId: kelo.node.processId(v),\n"
                             "    userData: kelo.node.userData(v) };\n"
                             "}\n"
                             "export function updateWorkStep(v) { return undefined; }\n"
                             "export function createSources(v) { return { source: v, deducedDataOfSource: {} }; }\n";

// addParts(step, dxf, project): the added results and the nodes by work-step
// type; reload(project): the same for the stored job, in a job of its own.
const QByteArray jobModule
    = "const m = kelo.graphManipulator, g = kelo.graph, node = kelo.node, fs = kelo.io.fs;\n"
      "function size(box) {\n"
      "  return box.upper.entries.map(function (u, i) { return (u - box.lower.entries[i]).toFixed(2); }).join('x');\n"
      "}\n"
      "function nodes() {\n"
      "  return g.vertices().map(function (v) {\n"
      "    var type = node.workStepType(v);\n"
      "    var bends = type === 'sheetBending' ? node.computeBendLineData(v).length : 0;\n"
      "    // The cut flat: its body's extent, the thickness last.\n"
      "    var flat = type === 'sheetCutting' ? ' ' + size(kelo.geo.util.boundingBox3d(node.assembly(v))) : '';\n"
      "    return type + ' t' + node.sheetThickness(v) + ' b' + bends + flat;\n"
      "  }).sort().join(', ');\n"
      "}\n"
      "function added(results) {\n"
      "  return results.map(function (r) { return r.status + ' ' + r.vertices.length; }).join(', ');\n"
      "}\n"
      "function flat(path) {\n"
      "  var layered = kelo.geo.util.createLayered(fs.readFile(path));\n"
      "  // The drawing keeps no line types: the bend lines of this flat are the\n"
      "  // straight lines across its whole height. The outline makes the part.\n"
      "  layered.layeredPaths = layered.layeredPaths.filter(function (p) {\n"
      "    var s = p.second;\n"
      "    return !(s.length === 1 && s[0].type === 1 && s[0].from.entries[0] === s[0].to.entries[0]\n"
      "      && Math.abs(s[0].from.entries[1] - s[0].to.entries[1]) === 90);\n"
      "  });\n"
      "  layered.layerToLayeredPathDescriptors = [layered.layeredPaths.map(function (p, i) { return i; })];\n"
      "  return layered;\n"
      "}\n"
      "export function addParts(step, dxf, project) {\n"
      "  var a = kelo.sharedData.positionalArguments();\n"
      "  step = step || a[0]; dxf = dxf || a[1]; project = project || a[2];\n"
      "  var r = m.add([{ type: 'assembly', content: { data: fs.readFile(step), id: step } },\n"
      "    { type: 'layered', content: { data: flat(dxf), thickness: 2, tolerance: 0.01, name: 'flat', id: dxf } }]);\n"
      "  fs.writeFile(project, g.serialize());\n"
      "  return added(r) + ' | ' + nodes();\n"
      "}\n"
      "export function reload(project) {\n"
      "  project = project || kelo.sharedData.positionalArguments()[0];\n"
      "  // Whatever an earlier request of a server left in its job goes first.\n"
      "  m.clear();\n"
      "  var r = m.add([{ type: 'documentGraph', content: { data: fs.readFile(project), id: 'job' } }]);\n"
      "  return added(r) + ' | ' + nodes();\n"
      "}\n";

// The sheet-cutting node of the flat, the bending node of the STEP part with
// its four bends, and the sheet of their thickness. The cut flat has the
// extent of the drawing's outline (175.786 x 90 as ezdxf measures it).
const std::string expectedNodes = "sheet t2 b0, sheetBending t2 b4, sheetCutting t2 b0 175.79x90.00x2.00";

class GraphFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixtures = kelo::testing::fixturesRoot();
        if (fixtures.empty()) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent();
        }
        step = QString::fromStdString((fixtures / "step" / "sm_hat_bracket_t2.step").string());
        dxf = QString::fromStdString((fixtures / "dxf" / "flat_hat_bracket_t2.dxf").string());
        kelocli.writeScript(QStringLiteral("src/backend_hooks_node_pre_processing.js"), preHooks);
        kelocli.writeScript(QStringLiteral("src/backend_hooks_node_post_processing.js"), postHooks);
        kelocli.writeScript(QStringLiteral("job.js"), jobModule);
    }

    std::string returnOf(const RunResult& result) const
    {
        const auto document = QJsonDocument::fromJson(result.out);
        EXPECT_EQ(document.object().value("type").toString(), QString("Success")) << result.out.toStdString();
        return document.object().value("return").toString().toStdString();
    }

    std::filesystem::path fixtures;
    QString step;
    QString dxf;
    Kelocli kelocli;
};

TEST_F(GraphFlowTest, AModuleRunAddsPartsAndASecondRunLoadsTheStoredJob)
{
    const QString project = kelocli.home() + QStringLiteral("/job.kelo");
    const RunResult first
        = kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"), QStringLiteral("-m"),
            QStringLiteral("job.js"), QStringLiteral("--function"), QStringLiteral("addParts"), step, dxf, project });
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_EQ(returnOf(first), "success 1, success 1 | " + expectedNodes);

    QFile stored(project);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_TRUE(stored.read(9).endsWith("Kelo"));

    const RunResult second
        = kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"), QStringLiteral("-m"),
            QStringLiteral("job.js"), QStringLiteral("--function"), QStringLiteral("reload"), project });
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    // The stored job comes back whole; its end nodes are reported as added.
    EXPECT_EQ(returnOf(second), "success 2 | " + expectedNodes);
}

TEST_F(GraphFlowTest, AnHttpRequestToAModuleAddsPartsAndASecondLoadsTheStoredJob)
{
    std::uint16_t port = 0;
    testing::ServerProcess server;
    ASSERT_NO_FATAL_FAILURE(testing::startServer(kelocli, port, server));

    const auto call = [&](const QString& function, const QJsonArray& args) {
        QJsonObject request;
        request.insert("modulePath", "job.js");
        request.insert("functionName", function);
        request.insert("args", args);
        const std::string body = QJsonDocument(request).toJson(QJsonDocument::Compact).toStdString();
        const auto exchange = testing::rawExchange(port,
            "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body,
            0);
        const auto at = exchange.received.find("\r\n\r\n");
        EXPECT_NE(at, std::string::npos) << exchange.received;
        const auto answer = at == std::string::npos
            ? QJsonObject()
            : QJsonDocument::fromJson(QByteArray::fromStdString(exchange.received.substr(at + 4))).object();
        EXPECT_EQ(answer.value("type").toString(), QString("Success")) << exchange.received;
        return answer.value("return").toString().toStdString();
    };
    const QString project = kelocli.home() + QStringLiteral("/served.kelo");
    EXPECT_EQ(call("addParts", { step, dxf, project }), "success 1, success 1 | " + expectedNodes);
    EXPECT_TRUE(QFile::exists(project));
    // Another request loads the stored job: the same nodes come back.
    EXPECT_EQ(call("reload", { project }), "success 2 | " + expectedNodes);
    server->terminate();
    server->waitForFinished(kelo::testing::scaledSeconds(10) * 1000);
}

} // namespace
} // namespace kelo::cli
