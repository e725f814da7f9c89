// What a shop customer changes on the parts of an order, through real
// program runs on fixture parts: the steps behind the laser cut keep their
// order whatever order they are asked in, attributes land on the nodes, and
// bad requests fail as they should.
#include "kelocliprocess.h"

#include <kelo/testing/fixtures.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace kelo::cli {
namespace {

using testing::Kelocli;
using testing::RunResult;

// Script with one function per case, each returning a short text. all() clears the graph and puts
// the process table back before each case, so a case may drop rows or add parts without touching
// the next. attempt() turns an exception into text starting with "error: ", so one failing case
// doesn't end the run. steps() makes a separate applyChangesToVertices call per step, looking the
// laser cut up anew each time, and returns the results joined by commas, a space, and the chain of
// process types. chain() stops at the first node that hasn't exactly one target.
const QByteArray shopModule = R"js(
import * as gm from 'qrc:/js/lib/graph_manipulator.js';
import { addUserDefinedTubeNode } from 'qrc:/js/lib/graph_manipulator_utils.js';
import { applyChangesToVertices, addMechanicalDeburringNode } from 'qrc:/js/src/cli_shop.js';
import { isVertexKeyWithChangeData } from 'qrc:/js/src/cli_shop_interface.js';
import { setInternalTable } from 'qrc:/js/lib/table_utils.js';
const g = kelo.graph, node = kelo.node;
function args() { return kelo.sharedData.positionalArguments(); }
function add(path) {
  return gm.addToGraph([{ type: 'assembly', content: { data: kelo.io.fs.readFile(path), id: path } }]);
}
function ofType(type) { return g.vertices().filter(function (v) { return node.workStepType(v) === type; }); }
function cut(i) { return ofType('sheetCutting')[i || 0]; }
function key(v) { return kelo.util.toKey(v); }
function attempt(f) { try { return f(); } catch (e) { return 'error: ' + String(e.message || e); } }
function chain(v) {
  var out = [node.processType(v)];
  while (g.targets(v).length === 1) { v = g.targets(v)[0]; out.push(node.processType(v)); }
  return out.join('>');
}
// Changes of the processes behind the first laser cut, one call each; the
// result of every call and the chain after the last.
function steps(list) {
  var results = list.map(function (step) {
    return attempt(function () {
      return applyChangesToVertices([{ vertexKey: key(cut()), attributes: {},
        additionalProcesses: [{ process: step[0], addNode: step[1], userDataEntries: step[2] }] }]);
    });
  });
  return results.join(',') + ' ' + chain(cut());
}
function withoutProcessType(type) {
  setInternalTable('process', kelo.tables.get('process').content.filter(function (r) { return r.type !== type; }));
}
function plate() { add(args()[0]); }
function bent() { add(args()[1]); }

const cases = {
  'countersinking behind slide grinding behind deburring': function () {
    plate();
    return steps([['mechanicalDeburring', true], ['slideGrinding', true], ['countersinking', true]]);
  },
  'steps asked for in reverse order': function () {
    plate();
    return steps([['threading', true], ['countersinking', true], ['slideGrinding', true], ['mechanicalDeburring', true]]);
  },
  'threading directly behind the laser cut': function () { plate(); return steps([['threading', true]]); },
  'threading behind countersinking': function () {
    plate();
    return steps([['countersinking', true], ['threading', true]]);
  },
  'a step asked for twice': function () {
    plate();
    return steps([['slideGrinding', true], ['slideGrinding', true]]);
  },
  'removals from the middle of the chain': function () {
    plate();
    return steps([['mechanicalDeburring', true], ['slideGrinding', true], ['countersinking', true],
      ['slideGrinding', false], ['mechanicalDeburring', false]]);
  },
  'removing slide grinding that is not there': function () { plate(); return steps([['slideGrinding', false]]); },
  'removing tapping from a laser cut without target': function () { plate(); return steps([['tapping', false]]); },
  'deburring on a bent part goes before the bend': function () {
    bent();
    return steps([['mechanicalDeburring', true]]);
  },
  'user data of a new node': function () {
    plate();
    var r = steps([['threading', true, [{ key: 'numThreads', value: 4 }, { key: 'comment', value: 'M6' }]]]);
    var t = g.targets(cut())[0];
    return r + ' ' + node.userData(t).numThreads + ' ' + node.userData(t).comment + ' ' + node.forcedProcessType(t);
  },
  'deburring with only manual rows': function () {
    withoutProcessType('automaticMechanicalDeburring');
    plate();
    return steps([['mechanicalDeburring', true]]);
  },
  'deburring without rows': function () {
    withoutProcessType('automaticMechanicalDeburring');
    withoutProcessType('manualMechanicalDeburring');
    plate();
    return steps([['mechanicalDeburring', true]]);
  },
  'tapping without rows': function () {
    withoutProcessType('sheetTapping');
    plate();
    return steps([['tapping', true]]);
  },
  'deburring of a node that is no laser cut': function () {
    plate();
    return attempt(function () { return addMechanicalDeburringNode(ofType('sheet')[0]); });
  },
  'no requests': function () { plate(); return String(applyChangesToVertices([])); },
  'a request without changes spoils the call': function () {
    plate(); add(args()[0]);
    var r = applyChangesToVertices([
      { vertexKey: key(cut(0)), attributes: { comment: 'x' }, additionalProcesses: [] },
      { vertexKey: key(cut(1)), attributes: {}, additionalProcesses: [] }]);
    return r + ' ' + ofType('sheetCutting').map(function (v) { return node.userData(v).comment; }).join(',');
  },
  'an unknown vertex key': function () {
    plate();
    return attempt(function () {
      return applyChangesToVertices([{ vertexKey: 'noSuchKey', attributes: { comment: 'x' }, additionalProcesses: [] }]);
    });
  },
  'flip side of two nodes at once': function () {
    plate(); add(args()[0]);
    return attempt(function () {
      return applyChangesToVertices([
        { vertexKey: key(cut(0)), attributes: { flipSide: true }, additionalProcesses: [] },
        { vertexKey: key(cut(1)), attributes: { flipSide: true }, additionalProcesses: [] }]);
    });
  },
  'attributes of a flat part': function () {
    plate();
    var material = kelo.tables.get('sheetMaterial').content[1];
    var r = applyChangesToVertices([{ vertexKey: key(cut()), additionalProcesses: [], attributes: {
      comment: 'note', articleName: 'Panel', articleExternalPartNumber: 'P-7', articleExternalDrawingNumber: 'D-7',
      articleExternalRevisionNumber: 'r2', attachments: [{ name: 'a.txt', data: 'aGk=' }], testReportRequired: true,
      cuttingGas: 'O2', fixedRotations: [90, 180], thickness: 4, sheetMaterial: material, flipSide: true,
      importMultiplicity: 7 } }]);
    var v = cut(), u = node.userData(v), a = u.articleUserData;
    return [r, u.comment, a.name, a.externalPartNumber, a.externalDrawingNumber, a.externalRevisionNumber,
      u.attachments[0].name, u.testReportRequired, u.laserCuttingGas.identifier, u.fixedRotations.join('/'),
      node.sheetThickness(v), u.material.identifier === material.identifier, node.flipSide(v),
      node.importMultiplicity(v)].join(' ');
  },
  'thickness of a node that cannot take one': function () {
    bent();
    var r = applyChangesToVertices([{ vertexKey: key(cut()), attributes: { thickness: 4, comment: 'kept' },
      additionalProcesses: [] }]);
    return r + ' ' + node.userData(cut()).comment;
  },
  'forced sheet-metal part, and back': function () {
    plate();
    var forced = applyChangesToVertices([{ vertexKey: key(cut()), attributes: { forceSheetMetalPart: true },
      additionalProcesses: [] }]);
    var first = node.processId(cut()) + ' ' + node.forcedProcessType(cut());
    var unforced = applyChangesToVertices([{ vertexKey: key(cut()), attributes: { forceSheetMetalPart: false },
      additionalProcesses: [] }]);
    return forced + ' ' + first + ' ' + unforced + ' ' + node.processId(cut()) + ' ' + node.forcedProcessType(cut());
  },
  'another tube for a tube part': function () {
    var tubes = kelo.tables.get('tube').content;
    addUserDefinedTubeNode(tubes[0].identifier, 400, 'T');
    var v = ofType('tubeCutting')[0];
    var r = applyChangesToVertices([{ vertexKey: key(v), additionalProcesses: [],
      attributes: { tubeCuttingEditParams: { processId: 'tubeCuttingN2Id', tubeId: tubes[1].identifier } } }]);
    v = ofType('tubeCutting')[0];
    return r + ' ' + node.processId(v) + ' ' + node.userData(v).tubeMaterial.identifier + ' '
      + node.userData(v).tubeSpecification.identifier;
  },
  'an unknown tube': function () {
    addUserDefinedTubeNode(kelo.tables.get('tube').content[0].identifier, 400, 'T');
    return attempt(function () {
      return applyChangesToVertices([{ vertexKey: key(ofType('tubeCutting')[0]), additionalProcesses: [],
        attributes: { tubeCuttingEditParams: { processId: 'tubeCuttingN2Id', tubeId: 'noSuchTube' } } }]);
    });
  },
  'request checks': function () {
    var ok = { vertexKey: 'k', attributes: {}, additionalProcesses: [] };
    function variant(change) { var r = JSON.parse(JSON.stringify(ok)); change(r); return isVertexKeyWithChangeData(r); }
    return [isVertexKeyWithChangeData(ok),
      variant(function (r) { r.vertexKey = 1; }),
      variant(function (r) { delete r.attributes; }),
      variant(function (r) { r.attributes.thickness = '2'; }),
      variant(function (r) { r.attributes.unknownMember = '2'; }),
      variant(function (r) { r.attributes.tubeCuttingEditParams = { processId: 'p' }; }),
      variant(function (r) { r.additionalProcesses = [{ process: 'painting', addNode: true }]; }),
      variant(function (r) { r.additionalProcesses = [{ process: 'tapping', addNode: 'yes' }]; }),
      variant(function (r) { r.additionalProcesses = [{ process: 'threading', addNode: true,
        userDataEntries: [{ key: 'numThreads', value: 'four' }] }]; }),
      variant(function (r) { r.additionalProcesses = [{ process: 'threading', addNode: true,
        userDataEntries: [{ key: 'numThreads', value: 4 }] }]; }),
    ].join(',');
  },
};

export function all() {
  var out = {};
  var processes = kelo.tables.get('process').content;
  Object.keys(cases).forEach(function (name) {
    gm.clearGraph();
    setInternalTable('process', processes);
    out[name] = attempt(cases[name]);
  });
  return JSON.stringify(out);
}
)js";

// Holds the program wrapper, the fixture directory and the error output of the last run. The test
// needs all three: the answers come back as JSON, while some failures show only in the error
// output.
class ShopVertexChangesTest : public ::testing::Test {
protected:
    // A missing fixture directory is a failure, not a skip. GTEST_FAIL leaves SetUp at once, and
    // GoogleTest then doesn't run the test body.
    void SetUp() override
    {
        fixtures = kelo::testing::fixturesRoot();
        if (fixtures.empty()) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent();
        }
        kelocli.writeScript(QStringLiteral("shop.js"), shopModule);
    }

    // Runs all cases in a single program run and returns an object from case name to result text.
    // The answer is unwrapped twice, since the program's return member is itself a string of JSON.
    // As a side effect the error output lands in err, so err is only meaningful after this call.
    QJsonObject run()
    {
        // The order of the two files matters: the script takes the first as the flat plate, in
        // plate(), and the second as the bent part, in bent(). Swapping them would run the flat
        // cases on the angle.
        const QStringList arguments { QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"),
            QStringLiteral("-m"), QStringLiteral("shop.js"), QStringLiteral("--function"), QStringLiteral("all"),
            QString::fromStdString((fixtures / "generated/plate_200x100.step").string()),
            QString::fromStdString((fixtures / "generated/L90.step").string()) };
        const RunResult result = kelocli.run(arguments);
        // EXPECT and not ASSERT, because the fatal macros can't be used in a function that returns
        // a value. After a failed run the object returned is usually empty, and each case then
        // fails by name in the test.
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        // Kept before the answer is parsed, so that the messages are available even when the
        // answer is no success.
        err = result.err.toStdString();
        const QJsonObject answer = QJsonDocument::fromJson(result.out).object();
        // all() catches the exceptions of the cases, so an error here comes from outside them,
        // such as a failed import or table lookup.
        EXPECT_EQ(answer.value("type").toString(), QString("Success"))
            << answer.value("error").toString().toStdString();
        return QJsonDocument::fromJson(answer.value("return").toString().toUtf8()).object();
    }

    Kelocli kelocli;
    std::filesystem::path fixtures;
    // Error output of the whole run, all cases together; a message found in it can't be traced to
    // one case by its position.
    std::string err;
};

// Compares each case's text with an expected one written out in full, then handles what can't be
// written that way: a result that depends on table rows, and messages that go to the error output.
TEST_F(ShopVertexChangesTest, ProcessesKeepTheirOrderAndAttributesReachTheNodes)
{
    const QJsonObject values = run();
    // Process type of the laser cut, the node at which each chain from steps() begins.
    const std::string cutting = "laserSheetCutting";
    // Keyed by the case names of the script, which have to match exactly. For cases built on
    // steps() the text is one result per call and then the chain. Asking twice for slide grinding
    // gives "true,true" but a single slideGrinding node: the repeated request succeeds without
    // adding another. Removing slide grinding that isn't there also counts as success, whereas
    // removing tapping from a cut without target gives false. Threading ends up last even when it
    // is asked for first.
    const std::map<std::string, std::string> expected {
        { "countersinking behind slide grinding behind deburring",
            "true,true,true " + cutting + ">automaticMechanicalDeburring>slideGrinding>userDefinedCountersinking" },
        { "steps asked for in reverse order",
            "true,true,true,true " + cutting
                + ">automaticMechanicalDeburring>slideGrinding>userDefinedCountersinking>userDefinedThreading" },
        { "threading directly behind the laser cut", "true " + cutting + ">userDefinedThreading" },
        { "threading behind countersinking",
            "true,true " + cutting + ">userDefinedCountersinking>userDefinedThreading" },
        { "a step asked for twice", "true,true " + cutting + ">slideGrinding" },
        { "removals from the middle of the chain",
            "true,true,true,true,true " + cutting + ">userDefinedCountersinking" },
        { "removing slide grinding that is not there", "true " + cutting },
        { "removing tapping from a laser cut without target", "false " + cutting },
        { "deburring on a bent part goes before the bend",
            "true " + cutting + ">automaticMechanicalDeburring>dieBending" },
        { "user data of a new node", "true " + cutting + ">userDefinedThreading 4 M6 true" },
        { "deburring with only manual rows", "true " + cutting + ">manualMechanicalDeburring" },
        { "deburring without rows", "error: addMechanicalDeburringNode(): No deburring process found " + cutting },
        { "tapping without rows", "error: addSheetTappingNode(): No tapping process found " + cutting },
        { "deburring of a node that is no laser cut", "error: findSource(): Wrong workStepType of source node" },
        { "no requests", "false" },
        // Nothing is changed, not even by the request that carries a change.
        { "a request without changes spoils the call", "false ," },
        { "an unknown vertex key", "error: No vertex found for key noSuchKey" },
        { "flip side of two nodes at once", "error: Attributes only changeable for one node at a time" },
        { "attributes of a flat part", "true note Panel P-7 D-7 r2 a.txt true O2 90/180 4 true true 7" },
        // The comment step comes before the thickness step and stays.
        { "thickness of a node that cannot take one", "false kept" },
        { "forced sheet-metal part, and back", "true laserSheetCuttingId true true laserSheetCuttingId false" },
        { "an unknown tube", "error: Assertion failure: No matching tube found for ID noSuchTube" },
        { "request checks", "true,false,false,false,true,false,false,false,false,true" },
    };
    // The map runs in the order of the names, not in that of the script, which is harmless because
    // each case starts from a cleared graph. A case added only to the script isn't compared here
    // and needs an entry of its own.
    for (const auto& [name, value] : expected) {
        // Names the case in a failure message, as the comparison is the same line for every one of
        // them.
        SCOPED_TRACE(name);
        // A name missing from the answer reads as an empty string, which matches no expected text,
        // so a misspelt or dropped case fails. In "false ," the comma is the joined comments of
        // two laser cuts, both undefined: join() writes undefined as nothing, which shows that
        // neither node got the comment "x". In "request checks" the fifth value is true for an
        // attribute with an unknown name, while the fourth is false for a known one of the wrong
        // type, thickness as a string.
        EXPECT_EQ(values.value(QString::fromStdString(name)).toString().toStdString(), value);
    }
    // Kept out of the map because the text goes on with the material and specification identifiers
    // of the second row of the tube table, which the test doesn't pin.
    const std::string tube = values.value("another tube for a tube part").toString().toStdString();
    // rfind with position 0 matches only at the start of the text. The change must have returned
    // true and the node must carry the new process; an exception would begin with "error: " and
    // fail here, with the whole text printed.
    EXPECT_EQ(tube.rfind("true tubeCuttingN2Id ", 0), 0u) << tube;

    // These two cases answer just false, so the cause is visible only in the error output:
    // removing tapping from a cut with 0 targets, and setting a thickness on the bent part.
    // Neither raises an exception, as the result would then start with "error: ".
    for (const char* text : { "removeSheetTappingNode(): Wrong number of targets:0", "Error changing thickness" }) {
        // Searches for a part of the output, so other messages of the same run around it don't
        // matter.
        EXPECT_NE(err.find(text), std::string::npos) << text;
    }
}

} // namespace
} // namespace kelo::cli
