// The 3D exports through a script run: a fixture STEP model in the document
// graph is exported by a script, which writes the files; the files are
// compared with the exporters' own output and read back.
#include "scriptenginetesting.h"

#include <kelo/base/documentgraph/documentgraph.h>
#include <kelo/base/documentgraph/graphnode.h>
#include <kelo/base/documentgraph/importstep.h>
#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/fixtures.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblyqueries.h>
#include <nkgeo/d3/gltf/glb.h>
#include <nkgeo/d3/threejs.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;
using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;

// Exports one imported assembly twice, by a script through the engine and by direct calls to the
// nkgeo functions, and compares the results. The script writes its files into a temporary folder
// and returns a small JSON summary; the test then reads both. GLB and body JSON must match byte
// for byte, while the STEP file is imported again and compared by its number of bodies.
std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// DIR is not declared here; the caller has to put it in front. All eight futures are started by
// map before the first getFutureResult, so the exports can overlap, and each is compared with the
// serial result made beforehand.
const char* exportScript = R"((function () {
    var a3 = kelo.geo.assembly;
    var a = kelo.node.assembly(kelo.graph.vertices()[0]);
    var glb = a3.gltf(a);
    var futures = [0, 1, 2, 3, 4, 5, 6, 7].map(function () { return a3.asyncGltf(a); });
    var same = futures.every(function (f) {
        var bytes = new Uint8Array(kelo.util.getFutureResult(f));
        var first = new Uint8Array(glb);
        return bytes.length === first.length && bytes.every(function (b, i) { return b === first[i]; });
    });
    var step = a3.createStep(a);
    var bodies = a3.recursiveSubAssemblies(a).filter(function (n) { return a3.brep(n) !== undefined; });
    var poly = kelo.geo.brep.toPolyJson(a3.brep(bodies[0]));
    kelo.io.fs.writeFile(DIR + "/model.glb", glb);
    kelo.io.fs.writeFile(DIR + "/model.step", step);
    kelo.io.fs.writeFile(DIR + "/body.json", poly);
    return JSON.stringify({ same: same, bodies: bodies.length });
})())";

} // namespace

TEST(JsExports, ScriptWritesGltfStepAndPolyJsonOfAFixtureModel)
{
    const auto root = kelo::testing::fixturesRoot();
    const fs::path model = root / "step" / "asm_as1_nested.step";
    // A missing fixture fails the test instead of skipping it.
    if (root.empty() || !fs::exists(model)) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("step/asm_as1_nested.step");
    }
    auto imported = kelo::importStep(readAll(model));
    ASSERT_TRUE(imported.success);
    // The checks below read brep() from this assembly, so it is finalized before the script or the
    // test uses it.
    nkgeo::d3::finalize(*imported.assembly, nullptr);
    auto node = kelo::createGraphNode();
    node->processingState = kelo::GraphNodeProcessingState::Finished;
    node->workStep.type = kelo::cam::WorkStepType::userDefined;
    // Both fields share the one assembly that the direct exports below use, so both sides start
    // from the same object.
    node->workStep.inputAssembly = imported.assembly;
    node->workStep.assembly = imported.assembly;
    auto graph = std::make_shared<kelo::DocumentGraph>();
    graph->addVertex(node);

    // The folder is deleted when dir goes out of scope, so the files are read back within this
    // test.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    MainScriptEngine engine { true, false, {}, std::nullopt };
    emit engine.documentGraphChanged(graph);
    // The declaration comes first and the function call last, so the value of the run is still the
    // JSON string.
    const QString script = QStringLiteral("var DIR = '%1';").arg(dir.path()) + QString::fromLatin1(exportScript);
    const ScriptResult result = kelo::testing::runText(engine, "exports", script);
    ASSERT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
    const QJsonObject summary = QJsonDocument::fromJson(result.returnValue.toString().toUtf8()).object();
    EXPECT_TRUE(summary["same"].toBool()) << "every parallel export gives the serial bytes";

    const fs::path out = dir.path().toStdString();
    const std::string glb = readAll(out / "model.glb");
    // The script passes no material, so these factors have to equal those a3.gltf applies by
    // itself; a change on one side only breaks the byte comparison.
    nkgeo::d3::gltf::Material material;
    material.metallicFactor = 0.45;
    material.roughnessFactor = 0.4;
    const auto expected = nkgeo::d3::gltf::createGlb(*imported.assembly, { { nullptr, material } });
    EXPECT_EQ(glb, std::string(expected.begin(), expected.end()));

    std::shared_ptr<const nkgeo::d3::Brep> first;
    std::size_t bodies = 0;
    for (const auto& n : imported.assembly->recursiveSubAssemblies()) {
        if (n->brep()) {
            // Keeps the first body met. The script wrote bodies[0] of its own
            // recursiveSubAssemblies, so both traversals must give the same order for the JSON
            // comparison to hold.
            first = first ? first : n->brep();
            ++bodies;
        }
    }
    EXPECT_EQ(summary["bodies"].toInt(), static_cast<int>(bodies));
    ASSERT_TRUE(first);
    EXPECT_EQ(readAll(out / "body.json"), nkgeo::d3::toThreeJsJson(*first));

    auto back = kelo::importStep(readAll(out / "model.step"));
    ASSERT_TRUE(back.success);
    // The assembly read back is not finalized here, so its bodies are counted as pre-breps against
    // the breps of the original.
    EXPECT_EQ(back.assembly->collectPreBreps().size(), nkgeo::d3::collectBreps(*imported.assembly).size());
    std::size_t backBodies = 0;
    for (const auto& n : back.assembly->recursiveSubAssemblies()) {
        // A node that has both forms counts once, as the condition adds 1 or 0 per node.
        backBodies += n->preBrep() || n->brep() ? 1 : 0;
    }
    EXPECT_EQ(backBodies, bodies);
}
