// Geometry of the nodes as modules see it: vectors and rotations, world
// dimensions, flat drawings written out, renderings, names proposed for
// articles and the node a part of an assembly stands for, all through a
// module run on a fresh install.
#include "kelocliprocess.h"

#include <kelo/testing/fixtures.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kelo::cli {
namespace {

using testing::Kelocli;
using testing::RunResult;

const QByteArray geometryModule
    = "import * as gm from 'qrc:/js/lib/geometry_utils.js';\n"
      "import * as nu from 'qrc:/js/lib/node_utils.js';\n"
      "const g = kelo.graph, node = kelo.node;\n"
      "function add(path) {\n"
      "  return kelo.graphManipulator.add([{ type: 'assembly', content: { data: kelo.io.fs.readFile(path), id: path } "
      "}]);\n"
      "}\n"
      "function of(t) { return g.vertices().filter(function (v) { return node.workStepType(v) === t; })[0]; }\n"
      "function fixed(v) { return v.entries.map(function (x) { return x.toFixed(3); }).join(','); }\n"
      "function failure(f) { try { f(); return 'none'; } catch (e) { return String(e); } }\n"
      "export function vectors() {\n"
      "  var x = { entries: [1, 0, 0] }, y = { entries: [0, 1, 0] }, h = Math.PI / 2;\n"
      "  var cs = kelo.geo.util.createCoordinateSystem({ entries: [5, 6, 7] }, { entries: [0, 1, 0] }, { entries: [-1, "
      "0, 0] });\n"
      "  var m = kelo.geo.util.toProjectiveTransformationMatrix(cs);\n"
      "  return [fixed(gm.rotateX(y, h)), fixed(gm.rotateY(x, h)), fixed(gm.rotateZ(x, h)),\n"
      "    fixed(gm.rotate(x, h, h, 0)), fixed(gm.rotate(y, h, 0, h)),\n"
      "    fixed(gm.extractTranslationVector(m)), fixed(gm.multiply3(gm.extractRotationMatrix(m), x)),\n"
      "    fixed(gm.multiply4(m, { entries: [1, 0, 0, 1] })),\n"
      "    fixed(gm.computeCameraDirection({ eye: { entries: [1, 2, 3] }, center: { entries: [0, 0, 0] }, up: y }))]\n"
      "    .join(' | ');\n"
      "}\n"
      "export function bentPart() {\n"
      "  add(kelo.sharedData.positionalArguments()[0]);\n"
      "  var bend = of('sheetBending'), cut = of('sheetCutting'), sheet = of('sheet');\n"
      "  var d = gm.computeWcsDimensions(node.assembly(bend));\n"
      "  var iops = kelo.cam.util.extractInnerOuterPolygons(node.twoDimRep(cut));\n"
      "  var scene = gm.addIopsToScene(gm.createEmptyScene(), iops);\n"
      "  var svg = kelo.util.arrayBufferToString(gm.renderScene(scene, 'svg'));\n"
      "  var dxf = kelo.util.arrayBufferToString(gm.renderScene(scene, 'dxf'));\n"
      "  var solid = gm.assemblyFromIop(iops[0], 2);\n"
      "  var futures = nu.createPngFutures(g.vertices());\n"
      "  var png = new Uint8Array(kelo.util.getFutureResult(futures[0].future));\n"
      "  var here = nu.findVertexForAssemblyPath(bend, { indices: [] });\n"
      "  var problem = nu.problematicGeometryAsm(bend);\n"
      "  return [[d.x, d.y, d.z].map(function (v) { return v.toFixed(2); }).join('x'),\n"
      "    svg.indexOf('<svg') >= 0 && svg.indexOf('<path') > 0, dxf.indexOf('EOF') > 0,\n"
      "    JSON.stringify(kelo.geo.assembly.name(solid)),\n"
      "    (kelo.geo.util.volume(solid) / kelo.cam.util.twoDimRepVolume(node.twoDimRep(cut))).toFixed(4),\n"
      "    futures.map(function (f) { return node.workStepType(f.vertex); }).sort().join(','),\n"
      "    png[1] === 0x50 && png[2] === 0x4e && png[3] === 0x47,\n"
      "    here === undefined ? '-' : node.workStepType(here),\n"
      "    nu.findVertexForAssemblyPath(bend, { indices: [7] }) === undefined,\n"
      "    nu.findVertexForAssemblyPath(sheet, { indices: [] }) === undefined,\n"
      "    JSON.stringify(nu.extractGeometryErrorEntities(bend)),\n"
      "    problem !== undefined && kelo.geo.assembly.brep(problem) !== undefined,\n"
      "    nu.computeNameProposal(bend), nu.computeNameProposal(sheet),\n"
      "    failure(function () { nu.computeCommandsFaceArea(bend); }),\n"
      "    failure(function () { nu.computeCommandsFaceArea(sheet); }),\n"
      "    failure(function () { gm.renderScene(scene, 'step'); })].join(' | ');\n"
      "}\n"
      "// Per part of the assembly's parts, the node found for it and whether that\n"
      "// node's body is the part's.\n"
      "export function assemblyPaths() {\n"
      "  add(kelo.sharedData.positionalArguments()[0]);\n"
      "  var root = g.vertices().filter(function (v) { return node.workStepType(v) === 'joining' && "
      "g.targets(v).length === 0; })[0];\n"
      "  var a = kelo.geo.assembly, out = [];\n"
      "  a.subAssemblies(node.assembly(root)).forEach(function (s, i) {\n"
      "    a.subAssemblies(s).forEach(function (t, j) {\n"
      "      var v = nu.findVertexForAssemblyPath(root, { indices: [i, j] });\n"
      "      out.push(i + '.' + j + '=' + (v === undefined ? '-' : node.workStepType(v) + ':' + a.name(t) + ':'\n"
      "        + [node.assembly(v)].concat(a.recursiveSubAssemblies(node.assembly(v))).some(function (x) {\n"
      "          return kelo.geo.util.isIsomorphic(x, t); })));\n"
      "    });\n"
      "  });\n"
      "  var sizes = nu.createPngFutures(g.vertices()).map(function (f) {\n"
      "    var own = node.assembly(f.vertex) || node.inputAssembly(f.vertex);\n"
      "    return a.recursiveSubAssemblies(own).length; });\n"
      "  var ascending = sizes.every(function (n, k) { return k === 0 || sizes[k - 1] <= n; });\n"
      "  var withBody = g.vertices().filter(function (v) {\n"
      "    return (node.assembly(v) || node.inputAssembly(v)) !== undefined; }).length;\n"
      "  return out.join(' ') + ' | ' + (sizes.length === withBody) + ' ' + (withBody >= 10) + ' ' + ascending + ' '\n"
      "    + sizes[sizes.length - 1]\n"
      "    + ' | ' + g.vertices().map(function (v) { return nu.computeNameProposal(v); }).sort().join(',');\n"
      "}\n"
      "// A body written as STEP under a name no file may carry comes back as a\n"
      "// part whose name proposal has those characters replaced and is trimmed.\n"
      "export function cleanedName() {\n"
      "  var p = [[0, 0], [100, 0], [100, 60], [0, 60]];\n"
      "  var segs = p.map(function (a, i) { var b = p[(i + 1) % 4];\n"
      "    return { type: 'line', content: { from: { entries: a }, to: { entries: b } } }; });\n"
      "  var solid = gm.assemblyFromIop(kelo.geo.util.createIop(segs), 2, ' a/b:c*d?\"e<f>g|h\\\\i\\nj\\rk ');\n"
      "  kelo.graphManipulator.add([{ type: 'assembly', content: { data: kelo.geo.assembly.createStep(solid), id: 'x' "
      "} }]);\n"
      "  return g.vertices().map(function (v) {\n"
      "    return node.workStepType(v) + ':' + JSON.stringify(nu.computeNameProposal(v)); }).sort().join(' ');\n"
      "}\n"
      "// A coating node after the bent part: the area of the faces its commands\n"
      "// colour, edges counting nothing; before any command and with every face.\n"
      "export function coated() {\n"
      "  add(kelo.sharedData.positionalArguments()[0]);\n"
      "  var row = kelo.tables.get('process').content.filter(function (r) { return r.type === 'powderCoating'; })[0];\n"
      "  kelo.graphManipulator.createNode('powderCoating', row.identifier);\n"
      "  kelo.graphManipulator.addArc(of('sheetBending'), of('transform'));\n"
      "  var before = nu.computeCommandsFaceArea(of('transform'));\n"
      "  var faces = [];\n"
      "  for (var f = 0; f < 12; ++f) {\n"
      "    faces.push({ assemblyPath: { indices: [] }, descriptor: { type: 'face', content: { value: f } } });\n"
      "  }\n"
      "  faces.push({ assemblyPath: { indices: [] }, descriptor: { type: 'edge', content: { value: 0 } } });\n"
      "  kelo.graphManipulator.setCommands(of('transform'),\n"
      "    [{ type: 'setColor', content: { entities: faces.slice(0, 1), color: { entries: [1, 0, 0] } } },\n"
      "     { type: 'setColor', content: { entities: faces.slice(1), color: { entries: [0, 0, 1] } } }]);\n"
      "  return before + ' ' + nu.computeCommandsFaceArea(of('transform')).toFixed(3);\n"
      "}\n"
      "// A 100 x 60 plate 2 mm thick, as built and turned a quarter about z.\n"
      "export function turnedPlate() {\n"
      "  var p = [[0, 0], [100, 0], [100, 60], [0, 60]];\n"
      "  var segs = p.map(function (a, i) { var b = p[(i + 1) % 4];\n"
      "    return { type: 'line', content: { from: { entries: a }, to: { entries: b } } }; });\n"
      "  var plate = gm.assemblyFromIop(kelo.geo.util.createIop(segs), 2);\n"
      "  var cs = kelo.geo.util.createCoordinateSystem({ entries: [0, 0, 0] }, { entries: [0, 1, 0] }, { entries: [-1, "
      "0, 0] });\n"
      "  return [plate, kelo.geo.assembly.setCoordinateSystem(plate, cs)].map(function (a) {\n"
      "    var d = gm.computeWcsDimensions(a);\n"
      "    return [d.x, d.y, d.z].map(function (v) { return v.toFixed(2); }).join(','); }).join(' | ');\n"
      "}\n"
      "\n";

class NodeGeometryTest : public ::testing::Test {
protected:
    void SetUp() override { kelocli.writeScript(QStringLiteral("geometry.js"), geometryModule); }

    std::string call(const char* function, const QString& argument = {}) const
    {
        QStringList arguments { QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"),
            QStringLiteral("-m"), QStringLiteral("geometry.js"), QStringLiteral("--function"),
            QString::fromLatin1(function) };
        if (!argument.isEmpty()) {
            arguments.push_back(argument);
        }
        const RunResult result = kelocli.run(arguments);
        const auto answer = QJsonDocument::fromJson(result.out).object();
        EXPECT_EQ(answer.value("type").toString(), QString("Success")) << result.out.toStdString();
        return answer.value("return").toString().toStdString();
    }

    QString fixture(const char* file) const
    {
        const auto root = kelo::testing::fixturesRoot();
        return root.empty() ? QString() : QString::fromStdString((root / file).string());
    }

    Kelocli kelocli;
};

// Quarter turns of the unit vectors (X before Y before Z, so the order
// shows), the parts of a placement matrix, a point placed by it and a
// camera's viewing direction.
TEST_F(NodeGeometryTest, VectorsTurnAndPlaceAsTheMatricesSay)
{
    EXPECT_EQ(call("vectors"),
        "0.000,0.000,1.000 | 0.000,0.000,-1.000 | 0.000,1.000,0.000 | 0.000,0.000,-1.000 | -0.000,0.000,1.000 | "
        "5.000,6.000,7.000 | 0.000,1.000,0.000 | 5.000,7.000,7.000,1.000 | -1.000,-2.000,-3.000");
}

TEST_F(NodeGeometryTest, TheWorldDimensionsOfATurnedBodyAreTurned)
{
    EXPECT_EQ(call("turnedPlate"), "100.00,60.00,2.00 | 60.00,100.00,2.00");
}

// The L profile 50 x 30, 40 wide: its extent in the world; its flat drawn
// as SVG and DXF and extruded by 2 mm back to a body of twice its area;
// renderings for the nodes with a body (the sheet's is its nesting); the
// bending node stands for its own body and not for a path that leads nowhere;
// no faces it cannot place; the model's name as the article's name, the
// translated type for the sheet; face areas only for coating nodes.
TEST_F(NodeGeometryTest, ABentPartsDimensionsDrawingsRenderingsAndNames)
{
    const QString path = fixture("generated/L90.step");
    if (path.isEmpty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("generated/L90.step");
    }
    EXPECT_EQ(call("bentPart", path),
        "50.00x30.00x40.00 | true | true | \"\" | 2.0000 | sheet,sheetBending,sheetCutting | true | sheetBending | "
        "true | true | [] | true | L90 1 | Sheet_0 | Error: Assertion failure: Expecting WorkStepType transform | "
        "Error: Assertion failure: Expecting WorkStepType transform | "
        "Error: geo.util.renderScene():  Unsupported file type: step");
}

// The nested assembly: a part inside a sub-assembly leads to the node of
// that part (the bent bracket to its bending node, not to its flat), a
// sub-assembly of several parts to none; every node with a body (the ten
// parts' nodes, and the sheets whose nesting is done) gets one rendering, and
// they start with the simplest
// models, the whole assembly last; names come from the models, and a node
// whose model has no name is proposed as an article.
TEST_F(NodeGeometryTest, PartsOfAnAssemblyLeadToTheirNodes)
{
    const QString path = fixture("step/asm_as1_nested.step");
    if (path.isEmpty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("step/asm_as1_nested.step");
    }
    EXPECT_EQ(call("assemblyPaths", path),
        "0.0=sheetCutting::true 0.1=sheetCutting::true 0.2=userDefinedBase:ROD:true 1.0=- 1.1=- 1.2=- "
        "1.3=sheetBending:L-BRACKET:true 2.0=- 2.1=- 2.2=- 2.3=sheetBending:L-BRACKET:true | true true true 28 | "
        "AS1-AC-214,Article_0,BOLT,L-BRACKET,L-BRACKET ASSEMBLY,NUT,NUT-BOLT ASSEMBLY,PLATE,ROD,ROD-ASSEMBLY,"
        "Sheet_0,Sheet_0,Sheet_0");
}

// The L profile's twelve faces make its closed-form surface area.
TEST_F(NodeGeometryTest, ACoatingNodeCoversTheAreaOfTheFacesItColours)
{
    const QString path = fixture("generated/L90.step");
    if (path.isEmpty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("generated/L90.step");
    }
    EXPECT_EQ(call("coated", path), "0 6520.304");
}

TEST_F(NodeGeometryTest, NameProposalsHoldNoCharacterAFileNameCannotHold)
{
    EXPECT_EQ(call("cleanedName"), "sheet:\"Sheet_0\" sheetCutting:\"a_b_c_d__e_f_g_h_i_j_k\"");
}

} // namespace
} // namespace kelo::cli
