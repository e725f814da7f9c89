// The graph manipulation library and part creation through real program
// runs: each change is read back from the graph through kelo.graph and
// kelo.node, geometry is checked against areas and volumes worked out by hand.
#include "kelocliprocess.h"

#include <kelo/testing/fixtures.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>

namespace kelo::cli {
namespace {

using testing::Kelocli;
using testing::RunResult;

// The script is stored as graph.js, and a test picks one exported function by name. all() runs the
// entries of cases through run(), which calls fresh() first, so a case starts with an empty graph
// and an empty automaticProcessConfig. A case answers with one string, and attempt() turns an
// exception into a string beginning with "error: ", so a case that throws still leaves the results
// of the others. Cases look nodes up again with cut() or ofType() after a change, because a vertex
// held from before may be stale. The raw string ends at the first )js" sequence, which the script
// must therefore not contain.
const QByteArray graphModule = R"js(
import * as gm from 'qrc:/js/lib/graph_manipulator.js';
import { changeMaterialGlobally, enforceSheetParts, changeNodesProcessAndUserData, addUserDefinedTubeNode }
  from 'qrc:/js/lib/graph_manipulator_utils.js';
import { isLegacyAutomaticProcessConfig, convertLegacyAutomaticProcessConfig, isAutomaticProcessConfig }
  from 'qrc:/js/lib/graph_post_processing.js';
import { setInternalTable } from 'qrc:/js/lib/table_utils.js';
import { computeBendDieChoiceCandidates, computeNodeMass } from 'qrc:/js/lib/node_utils.js';
const g = kelo.graph, node = kelo.node;
function args() { return kelo.sharedData.positionalArguments(); }
function plate() { return args()[0]; }
function bent() { return args()[1]; }
function add(path, id, proposals) {
  return gm.addToGraph([{ type: 'assembly', content: { data: kelo.io.fs.readFile(path), id: id } }], proposals);
}
function ofType(type) { return g.vertices().filter(function (v) { return node.workStepType(v) === type; }); }
function cut() { return ofType('sheetCutting')[0]; }
function attempt(f) { try { return f(); } catch (e) { return 'error: ' + String(e.message || e); } }
function names() {
  return g.articles().map(function (a) {
    var n = ''; a.forEach(function (v) { var d = node.userData(v).articleUserData; if (d && d.name) { n = d.name; } });
    return n;
  }).sort().join(',');
}
// The chain of process types from the first node of a type on, through
// single targets.
function chain(v) {
  var out = [node.processType(v)];
  while (g.targets(v).length === 1) { v = g.targets(v)[0]; out.push(node.processType(v)); }
  return out.join('>');
}
function shared(key, value) {
  var data = kelo.sharedData.read(); data[key] = value; kelo.sharedData.write(data);
}
function fresh() { gm.clearGraph(); shared('automaticProcessConfig', {}); }

const cases = {
  'names of three parts proposing one name': function () {
    add(plate(), 'a', { a: 'N' }); add(plate(), 'b', { b: 'N' }); add(plate(), 'c', { c: 'N' });
    return names();
  },
  'import id and valid vertex of every add result': function () {
    // Each result is read before the next change: vertices go stale.
    function describe(r) {
      return r.map(function (x) {
        return x.id + ':' + x.status + ':' + x.vertices.map(function (v) { return node.userData(v).importId; }).join('/');
      }).join(' ');
    }
    return describe(add(plate(), 'first')) + ' ' + describe(add(bent(), 'second'));
  },
  'thickness of the laser cut': function () {
    add(plate(), 'p');
    return gm.changeNodeThickness(cut(), 3) + ' ' + node.sheetThickness(cut());
  },
  'thickness of a sheet node': function () {
    add(plate(), 'p');
    return String(gm.changeNodeThickness(ofType('sheet')[0], 3));
  },
  'thickness of an initial bending node': function () {
    add(bent(), 'q');
    var v = ofType('sheetBending')[0];
    return node.isInitial(v) + ' ' + gm.changeNodeThickness(v, 3);
  },
  'multiplicity 0': function () { add(plate(), 'p'); return attempt(function () { return gm.setMultiplicity(0); }); },
  'multiplicity 3 on every import node': function () {
    add(plate(), 'p'); add(bent(), 'q');
    var ok = gm.setMultiplicity(3);
    return ok + ' ' + g.vertices().filter(node.isImport).map(node.importMultiplicity).join(',');
  },
  'multiplicity of a node that is no import node': function () {
    add(plate(), 'p');
    return attempt(function () { return gm.changeMultiplicity(ofType('sheet')[0], 2); });
  },
  'append behind a terminating node': function () {
    add(plate(), 'p');
    var v = gm.appendNode(cut(), 'slideGrinding', 'slideGrindingId');
    return chain(ofType('sheet')[0]) + ' ' + g.targets(v).length + ' ' + node.processId(v);
  },
  'append behind a node with one target injects': function () {
    add(plate(), 'p');
    gm.appendNode(ofType('sheet')[0], 'manualMechanicalDeburring', 'manualMechanicalDeburringId');
    return chain(ofType('sheet')[0]);
  },
  'append behind a node with two targets': function () {
    add(plate(), 'p'); add(plate(), 'q');
    var before = g.vertices().length;
    var v = gm.appendNode(ofType('sheet')[0], 'slideGrinding', 'slideGrindingId');
    return String(v) + ' ' + (g.vertices().length - before);
  },
  'inject before the laser cut': function () {
    add(plate(), 'p');
    var v = gm.injectSourceNode(cut(), 'slideGrinding', 'slideGrindingId');
    return chain(ofType('sheet')[0]) + ' ' + node.processId(v);
  },
  'inject before a node whose source has two targets': function () {
    add(plate(), 'p'); add(plate(), 'q');
    return String(gm.injectSourceNode(cut(), 'slideGrinding', 'slideGrindingId'));
  },
  'inject before a node without source': function () {
    add(plate(), 'p');
    return String(gm.injectSourceNode(ofType('sheet')[0], 'slideGrinding', 'slideGrindingId'));
  },
  'an injection the graph refuses leaves no node behind': function () {
    add(plate(), 'p');
    var v = gm.injectSourceNode(cut(), 'packaging', 'packagingId');
    return String(v) + ' ' + g.vertices().map(function (x) { return node.workStepType(x); }).sort().join(',');
  },
  'an append behind a terminating node the graph refuses leaves no node behind': function () {
    add(plate(), 'p');
    var answer = attempt(function () { return gm.appendNode(cut(), 'externalPart', 'externalPartId'); });
    return answer + ' ' + g.vertices().map(function (x) { return node.workStepType(x); }).sort().join(',');
  },
  'append by an unknown process id': function () {
    add(plate(), 'p');
    return attempt(function () { return gm.appendNodeWithProcessId('noSuchId', cut()); });
  },
  'process change of an appended node': function () {
    add(plate(), 'p');
    var v = gm.appendNode(cut(), 'slideGrinding', 'slideGrindingId');
    var ok = gm.changeNodeProcessId(v, 'userDefinedCountersinkingId', true);
    var w = g.targets(cut())[0];
    return ok + ' ' + node.processId(w) + ' ' + node.forcedProcessType(w);
  },
  'processes of several nodes': function () {
    add(plate(), 'p'); add(plate(), 'q');
    gm.appendNode(ofType('sheetCutting')[0], 'slideGrinding', 'slideGrindingId');
    gm.appendNode(ofType('sheetCutting')[1], 'slideGrinding', 'slideGrindingId');
    var data = ofType('sheetCutting').map(function (v) {
      return { vertex: g.targets(v)[0], processId: 'userDefinedThreadingId', forced: true };
    });
    var ok = gm.changeNodesProcessId(data);
    return ok + ' ' + ofType('sheetCutting').map(function (v) { return node.processId(g.targets(v)[0]); }).join(',');
  },
  'article names changed, the same name, and several at once': function () {
    add(plate(), 'p', { p: 'Old' }); add(bent(), 'q', { q: 'Other' });
    var uuid = g.currentUuid();
    var same = gm.changeArticleName(cut(), 'Old') && g.currentUuid() === uuid;
    var one = gm.changeArticleName(cut(), 'New');
    var several = gm.changeArticleNames([[cut(), 'A'], [ofType('sheetBending')[0], 'B']]);
    var none = gm.changeArticleNames([]);
    return [same, one, several, none].join(',') + ' ' + names();
  },
  'article user data stored on the signature node': function () {
    add(bent(), 'q');
    gm.changeArticleUserData(ofType('sheetCutting')[0], { name: 'L', comment: 'c', externalPartNumber: 'P1',
      externalDrawingNumber: 'D1', externalRevisionNumber: 'R1' });
    var d = node.userData(ofType('sheetBending')[0]).articleUserData;
    return d.name + ' ' + d.comment + ' ' + d.externalPartNumber + ' ' + d.externalDrawingNumber + ' ' + d.externalRevisionNumber;
  },
  'project name': function () {
    add(plate(), 'p');
    return gm.changeProjectName('Project X') + ' ' + g.userData().name;
  },
  'external part': function () {
    var v = gm.createExternalNode();
    return node.workStepType(v) + ' ' + node.processId(v) + ' ' + node.forcedProcessType(v) + ' ' + (names() !== '');
  },
  // A user-defined tube process comes first among the user-defined base
  // processes; the external part's own is inactive, then missing. The answer,
  // the nodes of the graph and whether the job stayed as it was.
  'an external part whose process is not offered adds nothing': function () {
    var table = kelo.tables.get('process').content;
    var tube = Object.assign({}, table.filter(function (r) { return r.identifier === 'externalPartId'; })[0],
      { identifier: 'aUserTubeId', type: 'userDefinedTube', name: 'User tube' });
    function offered(keep) {
      setInternalTable('process', table.map(function (r) {
        return r.identifier === 'externalPartId' ? Object.assign({}, r, { active: false }) : r;
      }).filter(function (r) { return keep || r.identifier !== 'externalPartId'; }).concat([tube]));
      var before = new Uint8Array(g.serialize()).join(',');
      var answer = attempt(function () { return String(gm.createExternalNode()); });
      return answer + ' ' + g.vertices().length + ' ' + (new Uint8Array(g.serialize()).join(',') === before ? 'kept' : 'changed');
    }
    try {
      return offered(true) + ', ' + offered(false);
    } finally {
      setInternalTable('process', table);
    }
  },
  'new node': function () {
    var v = gm.createNode('slideGrinding', 'slideGrindingId');
    return node.processId(v) + ' ' + g.vertices().length + ' ' + (names() !== '');
  },
  'delete nothing and delete one node': function () {
    add(plate(), 'p');
    var v = gm.appendNode(cut(), 'slideGrinding', 'slideGrindingId');
    return gm.deleteNodes([]) + ' ' + gm.deleteNode(v) + ' ' + chain(ofType('sheet')[0]);
  },
  'sheet filter of every node behind a sheet': function () {
    add(plate(), 'p');
    var ids = kelo.tables.get('sheet').content.slice(0, 2).map(function (r) { return r.identifier; });
    var ok = gm.changeSheetFilterSheetIdsOfSheet(ofType('sheet')[0], ids);
    return ok + ' ' + (JSON.stringify(node.userData(cut()).sheetFilterSheetIds) === JSON.stringify(ids)) + ' ' + ids.length;
  },
  // Each change names what no table holds: the answer up to the first listed
  // identifier, and whether the node's user data stayed as it was.
  'user data naming no row of its table': function () {
    add(plate(), 'p');
    var before = JSON.stringify(node.userData(cut()));
    function tried(key, value, call) {
      var d = node.userData(cut()); d[key] = value;
      var answer = attempt(function () {
        return call === 'list' ? kelo.graphManipulator.changeNodesUserData([{ vertex: cut(), userData: d }])
                               : kelo.graphManipulator.changeNodeUserData(cut(), d);
      });
      var listed = answer.indexOf('expecting one of "');
      var cutAt = listed < 0 ? answer.length : answer.indexOf('"', answer.indexOf('"', listed) + 1) + 1;
      return answer.slice(0, cutAt) + (JSON.stringify(node.userData(cut())) === before ? ' (kept)' : ' (changed)');
    }
    return [
      tried('material', { identifier: 'global-Titan' }),
      tried('material', 'global-1.0038'),
      tried('laserCuttingGas', { identifier: 'Ar' }, 'list'),
      tried('packaging', { identifier: 'crate' }),
      tried('tubeMaterial', { identifier: 'Ti' }),
      tried('tubeSpecification', { identifier: 'din-0' }),
      tried('sheetFilterSheetIds', ['s1']),
      tried('sheetFilterSheetIds', 's1'),
      tried('material', null),
      tried('laserCuttingGas', null, 'list'),
      tried('packaging', null),
    ].join('\n');
  },
  // One refused entry and nothing changes, not even the nodes of the other entries.
  'a refused change of several nodes changes none': function () {
    add(plate(), 'p'); add(plate(), 'q');
    var cuts = ofType('sheetCutting');
    function data() { return JSON.stringify(ofType('sheetCutting').map(function (v) { return node.userData(v); })); }
    var before = data();
    var first = node.userData(cuts[0]), second = node.userData(cuts[1]);
    first.material = { identifier: kelo.tables.get('sheetMaterial').content[1].identifier };
    second.laserCuttingGas = null;
    var answer = attempt(function () {
      return kelo.graphManipulator.changeNodesUserData([{ vertex: cuts[0], userData: first },
                                                        { vertex: cuts[1], userData: second }]);
    });
    return answer + (data() === before ? ' (kept)' : ' (changed)');
  },
  'user data naming rows of their tables': function () {
    add(plate(), 'p');
    var d = node.userData(cut());
    d.material = { identifier: kelo.tables.get('sheetMaterial').content[1].identifier };
    d.laserCuttingGas = { identifier: kelo.tables.get('laserSheetCuttingGas').content[0].identifier };
    return kelo.graphManipulator.changeNodeUserData(cut(), d) + ' ' + node.userData(cut()).material.identifier;
  },
  'deprecated sheet filter of a sheet no table holds': function () {
    add(plate(), 'p');
    var sheet = ofType('sheet')[0];
    var id = kelo.tables.get('sheet').content[0].identifier;
    var refused = attempt(function () { return gm.changeSheetFilter(sheet, { ids: [id, 's1'] }); });
    return refused.slice(0, refused.indexOf('expecting one of')) + gm.changeSheetFilter(ofType('sheet')[0], { ids: [id] });
  },
  'thickness outside what a sheet may have': function () {
    add(plate(), 'p');
    return [0.002, 0, -1, NaN, Infinity, 2000].map(function (t) {
      return attempt(function () { return gm.changeNodeThickness(cut(), t); });
    }).join('\n') + '\n' + node.sheetThickness(cut()) + ' ' + gm.changeNodeThickness(cut(), 0.01) + ' ' + node.sheetThickness(cut());
  },
  'sheet filter of a node that is no sheet': function () {
    add(plate(), 'p');
    return attempt(function () { return gm.changeSheetFilterSheetIdsOfSheet(cut(), ['s1']); });
  },
  'flip side': function () {
    add(plate(), 'p');
    return gm.changeFlipSideUsage(cut(), true) + ' ' + node.flipSide(cut());
  },
  'deprecated arc removal': function () {
    add(plate(), 'p');
    var v = gm.appendNode(cut(), 'slideGrinding', 'slideGrindingId');
    return attempt(function () { return gm.deleteArc(cut(), v); });
  },
  'clear': function () { add(plate(), 'p'); gm.clearGraph(); return String(g.vertices().length); },
  'undo and redo': function () {
    add(plate(), 'p');
    kelo.graphManipulator.setMaxHistorySize(0);
    gm.changeProjectName('One');
    gm.changeProjectName('Two');
    var undone = gm.undo(), afterUndo = g.userData().name, redone = gm.redo();
    return [undone, afterUndo, redone, g.userData().name].join(' ');
  },
  'material of every node': function () {
    add(plate(), 'p'); add(bent(), 'q');
    var id = kelo.tables.get('sheetMaterial').content[1].identifier;
    var ok = changeMaterialGlobally({ identifier: id });
    return ok + ' ' + ofType('sheetCutting').concat(ofType('sheetBending')).every(function (v) {
      var m = node.userData(v).material; return m === undefined || m.identifier === id; }) + ' ' + (id !== node.userData(cut()).material);
  },
  'process and user data of nodes': function () {
    add(plate(), 'p'); add(plate(), 'q');
    gm.appendNode(ofType('sheetCutting')[0], 'slideGrinding', 'slideGrindingId');
    gm.appendNode(ofType('sheetCutting')[1], 'slideGrinding', 'slideGrindingId');
    var list = ofType('sheetCutting').map(function (v, i) {
      var x = g.targets(v)[0], u = node.userData(x);
      u.comment = 'threaded ' + i;
      return { vertex: x, processId: 'userDefinedThreadingId', userData: u, forced: true };
    });
    var ok = changeNodesProcessAndUserData(list);
    return ok + ' ' + ofType('sheetCutting').map(function (v) {
      var t = g.targets(v)[0]; return node.processId(t) + ' ' + node.forcedProcessType(t) + ' ' + node.userData(t).comment;
    }).sort().join(', ');
  },
  'forced sheet-metal parts': function () {
    add(plate(), 'p');
    enforceSheetParts([cut()]);
    return node.workStepType(cut()) + ' ' + node.forcedProcessType(cut());
  },
  'tube part of a table tube': function () {
    var tube = kelo.tables.get('tube').content[0];
    if (tube === undefined) { return 'no tube rows'; }
    var ok = addUserDefinedTubeNode(tube.identifier, 500, 'T1');
    var v = ofType('tubeCutting')[0];
    return ok + ' ' + node.workStepType(v) + ' ' + (node.userData(v).tubeMaterial.identifier === tube.tubeMaterialId)
      + ' ' + (node.userData(v).tubeSpecification.identifier === tube.tubeSpecificationId) + ' ' + node.profileExtrusionLength(v);
  },
  'tube part of an unknown tube': function () {
    return attempt(function () { return addUserDefinedTubeNode('noSuchTube', 500, 'T1'); });
  },
  'deburring mode manualDoubleSided': function () {
    shared('automaticProcessConfig', { deburringMode: 'manualDoubleSided' });
    add(plate(), 'p');
    var d = g.targets(cut())[0];
    return chain(cut()) + ' ' + node.userData(d).deburrDoubleSided;
  },
  'deburring mode automaticSingleSided on a bent part': function () {
    shared('automaticProcessConfig', { deburringMode: 'automaticSingleSided' });
    add(bent(), 'q');
    var d = g.targets(cut())[0];
    return chain(cut()) + ' ' + node.userData(d).deburrDoubleSided;
  },
  'legacy automatic deburring': function () {
    shared('automaticProcessConfig', { automaticDeburringEnabled: true, manualDeburringEnabled: true });
    add(plate(), 'p');
    return chain(cut());
  },
  'no deburring mode': function () { add(plate(), 'p'); return chain(cut()); },
  'deburring without an active process': function () {
    setInternalTable('process', kelo.tables.get('process').content.map(function (r) {
      if (r.type === 'manualMechanicalDeburring') { r.active = false; } return r; }));
    shared('automaticProcessConfig', { deburringMode: 'manualSingleSided' });
    add(plate(), 'p');
    return chain(cut());
  },
  'a project file gets no deburring': function () {
    add(plate(), 'p');
    var data = g.serialize();
    gm.clearGraph();
    shared('automaticProcessConfig', { deburringMode: 'manualSingleSided' });
    var r = gm.addToGraph([{ type: 'documentGraph', content: { data: data, id: 'project' } }]);
    return r[0].status + ' ' + chain(cut());
  },
  'legacy configurations': function () {
    var f = convertLegacyAutomaticProcessConfig;
    return [JSON.stringify(f({ automaticDeburringEnabled: true, manualDeburringEnabled: true })),
      JSON.stringify(f({ automaticDeburringEnabled: false, manualDeburringEnabled: true })),
      JSON.stringify(f({ automaticDeburringEnabled: false, manualDeburringEnabled: false })),
      isLegacyAutomaticProcessConfig({ deburringMode: 'manualSingleSided' }),
      isAutomaticProcessConfig({ deburringMode: 'sideways' })].join(' ');
  },
};

export function run(name) {
  fresh();
  var f = cases[name];
  return f === undefined ? 'unknown case' : String(f());
}

export function all() {
  var out = {};
  Object.keys(cases).forEach(function (name) { out[name] = attempt(function () { return run(name); }); });
  return JSON.stringify(out);
}

// Every sheet node of the parts of an assembly asked for a thickness 1 mm
// above its own, through the library and the native manipulator: per node its
// process type, its thickness, both answers and whether the graph stayed the
// same; sorted, since the parts come in no fixed order. Then whether the undo
// history is the one before: one step back is the graph before the add, and
// one step forward the graph again.
export function assemblyThickness() {
  fresh();
  kelo.graphManipulator.setMaxHistorySize(10);
  add(args()[0], 'asm');
  var current = g.currentUuid();
  var undone = kelo.graphManipulator.undo() ? g.currentUuid() : 'no undo';
  kelo.graphManipulator.redo();
  var rows = g.vertices().filter(function (v) {
    return node.workStepType(v) === 'sheetCutting' || node.workStepType(v) === 'sheetBending';
  }).map(function (v) { return node.rootId(v); }).map(function (rootId) {
    function vertex() { return node.vertexFromRootId(rootId); }
    var t = node.sheetThickness(vertex());
    var library = attempt(function () { return gm.changeNodeThickness(vertex(), t + 1); });
    var native = attempt(function () { return kelo.graphManipulator.changeNodeThickness(vertex(), t + 1); });
    return [node.processType(vertex()), t, library, native, g.currentUuid() === current ? 'kept' : 'changed',
      node.sheetThickness(vertex())].join(' ');
  });
  rows.sort();
  var history = [g.currentUuid() === current, kelo.graphManipulator.undo() && g.currentUuid() === undone,
    kelo.graphManipulator.redo() && g.currentUuid() === current].join(' ');
  return rows.join('\n') + '\n' + history;
}

// The same refusals on a job made by either road, the native add (whose
// articles have no names yet) and the library's: what the job is before and
// after, as its serialized bytes, its version, the user data of its nodes and
// its undo history (the versions undo steps back through, then redo forward
// again).
export function refusedThicknessOnEitherRoad() {
  function state() {
    var bytes = new Uint8Array(g.serialize()), text = [];
    for (var i = 0; i < bytes.length; ++i) { text.push(bytes[i]); }
    var userData = g.vertices().map(function (v) {
      return kelo.util.toKey(node.rootId(v)) + '=' + JSON.stringify(node.userData(v));
    }).sort();
    var back = [];
    while (kelo.graphManipulator.undo()) { back.push(g.currentUuid()); }
    back.forEach(function () { kelo.graphManipulator.redo(); });
    return { job: bytes.length + ':' + text.join(','), uuid: g.currentUuid(), userData: userData.join('\n'),
      history: back.join(' ') };
  }
  var roads = {
    'native add': function (path) {
      return kelo.graphManipulator.add([{ type: 'assembly', content: { data: kelo.io.fs.readFile(path), id: 'asm' } }]);
    },
    'library add': function (path) { return add(path, 'asm'); },
  };
  var out = {};
  Object.keys(roads).forEach(function (road) {
    fresh();
    kelo.graphManipulator.setMaxHistorySize(0);
    roads[road](args()[0]);
    var before = state();
    var answers = g.vertices().filter(function (v) {
      return node.workStepType(v) === 'sheetCutting' || node.workStepType(v) === 'sheetBending';
    }).map(function (v) { return node.rootId(v); }).map(function (rootId) {
      function vertex() { return node.vertexFromRootId(rootId); }
      var t = node.sheetThickness(vertex());
      return attempt(function () { return gm.changeNodeThickness(vertex(), t + 1); }) + '/'
        + attempt(function () { return kelo.graphManipulator.changeNodeThickness(vertex(), t + 1); });
    });
    answers.sort();
    var after = state();
    var changed = Object.keys(before).filter(function (key) { return before[key] !== after[key]; });
    out[road] = answers.join(' ') + ' | ' + (changed.length === 0 ? 'job, version, user data and history kept'
      : 'changed: ' + changed.join(', '));
  });
  return JSON.stringify(out);
}

// Die choices of a part of four bends: each attempt's answer, whether the
// node's map and the graph stayed as they were, or whether the map is the
// one asked for.
export function dieChoices() {
  fresh();
  add(args()[0], 'hat');
  function bend() { return ofType('sheetBending')[0]; }
  function map() { return node.dieChoiceMap(bend()); }
  function describe(m) {
    return m.map(function (e) {
      var c = e.bendDieChoice;
      return e.bendDescriptor + ':' + c.type + '/' + c.upperDieGroupId + '/' + c.lowerDieGroupId + '/'
        + c.baseClass.innerRadius;
    }).join(' ');
  }
  function refused(m, change) {
    var uuid = g.currentUuid(), before = describe(map());
    var ok = attempt(function () { return change(m); });
    return ok + ' ' + (describe(map()) === before ? 'kept' : 'changed') + ' '
      + (g.currentUuid() === uuid ? 'same graph' : 'other graph');
  }
  function held(m, change) { var ok = change(m); return ok + ' ' + (describe(map()) === describe(m)); }
  function library(m) { return gm.changeDieChoiceMap(bend(), m); }
  function native(m) { return kelo.graphManipulator.changeDieChoiceMap(bend(), m); }
  var initial = map(), candidates = computeBendDieChoiceCandidates(bend());
  function ofKind(type, last) {
    return candidates.map(function (c) {
      var fitting = c.bendDieChoices.filter(function (x) { return x.type === type; });
      return { bendDescriptor: c.bendDescriptor, bendDieChoice: fitting[last ? fitting.length - 1 : 0] };
    });
  }
  // The neutral axis with a radius and deduction of its own: no candidate.
  var neutral = initial.map(function (e) {
    return { bendDescriptor: e.bendDescriptor, bendDieChoice: { type: 'neutralAxis', upperDieGroupId: '',
      lowerDieGroupId: '', thickness: e.bendDieChoice.thickness, sharpDeduction: 0,
      baseClass: { innerRadius: 7.5, roundDeduction: 0.3 } } };
  });
  var lastOff = initial.map(function (e, i) { return i === initial.length - 1 ? neutral[i] : e; });
  var unknownBend = initial.concat([{ bendDescriptor: 99, bendDieChoice: initial[0].bendDieChoice }]);
  return JSON.stringify({
    'bends': String(initial.length),
    'a neutral-axis record that is no candidate': refused(neutral, library),
    'the same through the native manipulator': refused(neutral, native),
    'the last bend off its candidates': refused(lastOff, library),
    'an empty map': refused([], native),
    'a bend the node does not have': refused(unknownBend, library),
    'other candidates': held(ofKind('database', true), library),
    'the neutral-axis candidates': held(ofKind('neutralAxis', false), native),
  });
}

// The packaging a node behind a plate's laser cut starts with when it becomes
// a packaging node, with the mass of the node's article it is chosen by. (A
// packaging node appended as a new node is made before its arc, alone: no
// assembly, no mass, the first row.)
export function initialPackaging() {
  fresh();
  add(plate(), 'p');
  var v = gm.appendNode(cut(), 'slideGrinding', 'slideGrindingId');
  var changed = gm.changeNodeProcessId(v, 'packagingId', true);
  var p = ofType('packaging')[0];
  if (p === undefined) { return 'no packaging node: ' + changed; }
  var mass = computeNodeMass(p);
  return JSON.stringify({ packaging: node.userData(p).packaging, mass: mass === undefined ? 'none' : mass,
    sameArticle: g.article(p).length > 1 });
}

// Edits the graph handler fails after applying them: a sheet's nesting input
// that does not read (a time limit below 0 in the shared data) fails the
// run once the sheet is laid out again. Each answer, whether kelo.graph and
// kelo.node still show the graph and the data as they were, and whether a
// second edit, once the limit is whole again, starts from them.
export function failedEdits() {
  var sheetMaterials = kelo.tables.get('sheetMaterial').content;
  function cuts() { return ofType('sheetCutting'); }
  function bend() { return ofType('sheetBending')[0]; }
  function materials() { return JSON.stringify(cuts().map(function (v) { return node.userData(v).material; })); }
  function dies() { return JSON.stringify(node.dieChoiceMap(bend())); }
  function otherMaterial() {
    var now = node.userData(cuts()[0]).material.identifier;
    return { identifier: sheetMaterials.filter(function (r) { return r.identifier !== now; })[0].identifier };
  }
  function withMaterial(v, material) { var d = node.userData(v); d.material = material; return d; }
  function commented(v) { var d = node.userData(v); d.comment = 'second'; return d; }
  function tried(setUp, read, edit, next) {
    fresh();
    setUp();
    var uuid = g.currentUuid(), before = read(), data = kelo.sharedData.read();
    shared('nestorTimeLimit', -1);
    var answer = attempt(edit);
    var kept = [g.currentUuid() === uuid ? 'same graph' : 'other graph', read() === before ? 'kept' : 'changed'];
    kelo.sharedData.write(data);
    var second = attempt(next);
    return [answer].concat(kept).concat([second, read() === before ? 'kept' : 'changed']).join(' ');
  }
  var bent = function () { add(args()[1], 'q'); };
  return JSON.stringify({
    'changeNodeUserData': tried(function () { add(args()[0], 'p'); }, materials,
      function () { return kelo.graphManipulator.changeNodeUserData(cuts()[0], withMaterial(cuts()[0], otherMaterial())); },
      function () { return kelo.graphManipulator.changeNodeUserData(cuts()[0], commented(cuts()[0])); }),
    'changeNodesUserData': tried(function () { add(args()[0], 'p'); add(args()[0], 'q'); }, materials,
      function () {
        var m = otherMaterial();
        return kelo.graphManipulator.changeNodesUserData(cuts().map(function (v) {
          return { vertex: v, userData: withMaterial(v, m) };
        }));
      },
      function () {
        return kelo.graphManipulator.changeNodesUserData(cuts().map(function (v) { return { vertex: v, userData: commented(v) }; }));
      }),
    'changeDieChoiceMap': tried(bent, dies,
      function () {
        var other = computeBendDieChoiceCandidates(bend()).map(function (c) {
          var fitting = c.bendDieChoices.filter(function (x) { return x.type === 'database'; });
          return { bendDescriptor: c.bendDescriptor, bendDieChoice: fitting[fitting.length - 1] };
        });
        return dies() === JSON.stringify(other) ? 'no other die choice' : kelo.graphManipulator.changeDieChoiceMap(bend(), other);
      },
      function () { return kelo.graphManipulator.changeNodeUserData(bend(), commented(bend())); }),
  });
}
)js";

// run() answers one JSON object that maps a readable name to a number or a string. area() applies
// G.volume to a flat region, which yields its area, and answers the string "invalid" when the path
// gives no region; the test then fails on the type and prints that word. box() rounds to three
// decimals, so that the corners can be compared as text. points() writes the type and start point
// of each segment; the end points do not show in it.
const QByteArray partModule = R"js(
import * as pc from 'qrc:/js/lib/part_creation.js';
const G = kelo.geo.util;
function area(path) { var iop = G.createIop(path); return iop === undefined ? 'invalid' : G.volume(iop); }
function length(path) { return G.circumference(G.outerPolygon(G.createIop(path))); }
function box(path) {
  var b = G.boundingBox2d(G.createIop(path));
  return b.lower.entries.concat(b.upper.entries).map(function (x) { return Math.round(x * 1000) / 1000; }).join(',');
}
function attempt(f) { try { return f(); } catch (e) { return 'error: ' + String(e.message || e); } }
function points(path) {
  return path.map(function (s) { return s.type + '(' + s.content.from.entries.join(',') + ')'; }).join(' ');
}
export function run() {
  var L = { thickness: 2, innerRadius: 1, outerRadius: 3, xFlangeLength: 50, yFlangeLength: 40 };
  var tube = pc.createCircTube({ outerRadius: 20, thickness: 2 }, 100, 'round');
  var cs = kelo.geo.assembly.worldCoordinateSystem(tube);
  return JSON.stringify({
    'quad corners': points(pc.createQuadPath(20, 10)),
    'quad area': area(pc.createQuadPath(20, 10)),
    'polygon with an arc': points(pc.createPolygonPath([[0, 0], [10, 0, 10, 5, true], [10, 10], [0, 10]])),
    'polygon with an arc area': area(pc.createPolygonPath([[0, 0], [10, 0, 10, 5, true], [10, 10], [0, 10]])),
    'polygon of one point': attempt(function () { return pc.createPolygonPath([[0, 0]]); }),
    'cuboid volume': G.volume(pc.createCuboidAssembly(10, 20, 30, 'box')),
    'cuboid name': kelo.geo.assembly.name(pc.createCuboidAssembly(10, 20, 30, 'box')),
    'L area': area(pc.createLProfilePath(L)),
    'L bounding box': box(pc.createLProfilePath(L)),
    'L outline length': length(pc.createLProfilePath(L)),
    'quad outline length': length(pc.createQuadPath(20, 10)),
    'rounded rectangle outline length': length(pc.createRoundedRectangleProfilePath(40, 30, 5)),
    'L volume': G.volume(pc.createLProfileAssembly(L, 10)),
    'L segments': pc.createLProfilePath(L).map(function (s) { return s.type === 'arc' ? (s.content.ccw ? 'ccw' : 'cw') : 'l'; }).join(''),
    'circle area': area(pc.createCircleProfilePath(5)),
    'rounded rectangle area': area(pc.createRoundedRectangleProfilePath(40, 30, 5)),
    'rounded rectangle radius cut to half the shorter side': area(pc.createRoundedRectangleProfilePath(40, 20, 15)),
    'rounded rectangle radius 0.05 segments': points(pc.createRoundedRectangleProfilePath(40, 20, 0.05)),
    'circular tube profile area': area(pc.createCircTubeProfilePath({ outerRadius: 20, thickness: 2 })),
    'rectangular tube profile area': area(pc.createRectTubeProfilePath({ dimY: 60, dimZ: 40, thickness: 2 })),
    'circular tube volume': G.volume(tube),
    'rectangular tube volume': G.volume(pc.createRectTube({ dimY: 60, dimZ: 40, thickness: 2 }, 100)),
    'tube x-axis': cs.unitaryMatrix.entries.slice(0, 3).join(','),
    'tube y-axis': cs.unitaryMatrix.entries.slice(3, 6).join(','),
    'line segment': JSON.stringify(pc.createLineSegment(1, 2, 3, 4)),
    'arc segment': JSON.stringify(pc.createArcSegment(1, 0, 0, 1, 0, 0, true)),
  });
}
)js";

// Adds of a plate whose processing the graph handler fails, for a table or a
// setting a script broke, through the script API and the shop; then the
// same adds with everything restored.
const QByteArray failedAddModule = R"js(
import { callApiFunction } from 'qrc:/js/src/external_api_shop.js';
import { createCuboidAssembly } from 'qrc:/js/lib/part_creation.js';
function lastRowOnly(type) {
  kelo.tables.setInternalTable({ type: type, content: kelo.tables.get(type).content.slice(-1) });
}
const breakages = {
  'empty sheetPrice': () => kelo.tables.setInternalTable({ type: 'sheetPrice', content: [] }),
  'partial sheetPrice': () => lastRowOnly('sheetPrice'),
  'empty sheetMaterial': () => kelo.tables.setInternalTable({ type: 'sheetMaterial', content: [] }),
  'partial sheetMaterial': () => lastRowOnly('sheetMaterial'),
  'empty laserSheetCuttingGas': () => kelo.tables.setInternalTable({ type: 'laserSheetCuttingGas', content: [] }),
  'nesting limit -1': () => { const d = kelo.sharedData.read(); d.nestorTimeLimit = -1; kelo.sharedData.write(d); },
  'nothing broken': () => {},
};
export function run() {
  const bytes = kelo.io.fs.readFile(kelo.sharedData.positionalArguments()[0]);
  const upload = JSON.stringify([[{ importId: 'plate', data: kelo.util.arrayBufferToString(kelo.util.toBase64(bytes)) }]]);
  const tables = ['sheetPrice', 'sheetMaterial', 'laserSheetCuttingGas'].map((type) => kelo.tables.get(type));
  const shared = kelo.sharedData.read();
  const out = {};
  for (const name of Object.keys(breakages)) {
    kelo.graphManipulator.clear();
    breakages[name]();
    const before = kelo.graph.currentUuid();
    kelo.util.info('api add: ' + name);
    const added = kelo.graphManipulator.add([{ type: 'assembly', content: { data: bytes, id: 'plate' } }]);
    const api = added.map((r) => r.id + ':' + r.status + ':' + r.vertices.length).join(',')
      + ' ' + (kelo.graph.currentUuid() === before ? 'graph kept' : kelo.graph.vertices().length + ' vertices');
    kelo.graphManipulator.clear();
    kelo.util.info('shop add: ' + name);
    let shop;
    try {
      shop = callApiFunction('addData', upload).map((r) => r.importId + ':' + r.tag).join(',');
    } catch (e) {
      shop = 'error: ' + e.message;
    }
    out[name] = api + ' | ' + shop + ' ' + kelo.graph.vertices().length + ' vertices';
    kelo.graphManipulator.clear();
    const cleared = kelo.graph.currentUuid();
    kelo.util.info('const add: ' + name);
    const c = kelo.graphManipulator.addConstAssembly(createCuboidAssembly(200, 100, 1.5, 'plate'));
    out[name + ' (const)'] = c.status + ':' + c.vertices.length + ' '
      + (kelo.graph.currentUuid() === cleared ? 'graph kept' : kelo.graph.vertices().length + ' vertices');
    tables.forEach((table) => kelo.tables.setInternalTable(table));
    kelo.sharedData.write(shared);
  }
  kelo.util.info('done');
  return JSON.stringify(out);
}
)js";

// Base fixture for tests that run one exported function of a script module in a real kelocli
// process. SetUp() puts the modules in place, returned() runs one of them and unpacks its answer,
// and err then holds what that run wrote to its error stream. googletest builds a fresh fixture
// object for each test, so neither the scripts nor the log carry over from one test to the next.
class ScriptRun : public ::testing::Test {
protected:
    // All three modules are written for each test, although a test runs just one of them; a test
    // body can therefore call returned() with whichever module it needs.
    void SetUp() override
    {
        // The file name is what returned() passes on as the module, so a name changed here has to
        // change in the tests as well.
        kelocli.writeScript(QStringLiteral("graph.js"), graphModule);
        kelocli.writeScript(QStringLiteral("parts.js"), partModule);
        kelocli.writeScript(QStringLiteral("failedadd.js"), failedAddModule);
    }

    // Runs kelocli once on the given module and function and answers what the function returned.
    // Text that holds a JSON object comes back as that object, so callers can use toObject();
    // other text comes back as it is, for toString(). A failed run is reported here but does not
    // stop the caller: it then gets an undefined value, which toObject() turns into an empty
    // object, and the caller's own comparisons fail too.
    QJsonValue returned(const QString& module, const QString& function, const QStringList& arguments)
    {
        // The function name closes the list of options. What is appended after it reaches the
        // script through kelo.sharedData.positionalArguments(), in the same order, so the first
        // string of arguments is args()[0] in graph.js.
        QStringList all { QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"),
            QStringLiteral("-m"), module, QStringLiteral("--function"), function };
        all += arguments;
        const RunResult result = kelocli.run(all);
        // EXPECT and not ASSERT: the fatal macros of googletest return without a value and so
        // compile only in functions that return void. The error stream is printed with the
        // failure, since an exit code alone does not tell what went wrong.
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        // Kept for the tests that look for messages in the log after the call. A further call
        // overwrites it, so a search has to come before the next run.
        err = result.err.toStdString();
        // If the output is not JSON, the document is null and its object empty; the type below is
        // then an empty string, which is reported as a failure and does not crash the test.
        const QJsonObject answer = QJsonDocument::fromJson(result.out).object();
        // The answer's own error text goes into the failure message, because a script that throws
        // is described there.
        EXPECT_EQ(answer.value("type").toString(), QString("Success"))
            << answer.value("error").toString().toStdString();
        // The modules hand structured results over as JSON.stringify text, so the value of
        // "return" is a string that needs a second parse. For run() of parts.js that text is an
        // object and is unpacked. For assemblyThickness() of graph.js it is plain lines, the parse
        // gives a null document, and the string itself is returned below. A JSON array would stay
        // a string as well, since isObject() is false for it.
        const QJsonDocument inner = QJsonDocument::fromJson(answer.value("return").toString().toUtf8());
        return inner.isObject() ? QJsonValue(inner.object()) : QJsonValue(answer.value("return"));
    }

    Kelocli kelocli;
    // Error stream of the latest run, written by returned(); empty until then.
    std::string err;
};

constexpr double pi = 3.14159265358979323846;

// Compares the shapes built by the part creation library with values worked out from their
// dimensions. It stands on ScriptRun and not on FixtureGraphTest because the script draws its
// shapes itself and reads no fixture file, so it also runs where the fixtures are absent.
TEST_F(ScriptRun, PartCreationGivesTheGeometryOfItsDimensions)
{
    const QJsonObject values = returned(QStringLiteral("parts.js"), QStringLiteral("run"), {}).toObject();
    // The L of thickness 2 with radii 1 and 3: two legs and a quarter annulus.
    const double lArea = 2 * (50 - 3) + 2 * (40 - 3) + pi * (9 - 1) / 4;
    // Area of an x by y rectangle with corners of radius r. The four corner squares cover 4 r² and
    // the quarter discs in them together pi r², so (4 - pi) r² is lost. For 40 x 30 with radius 5
    // that is 1200 - 21.46 = 1178.54.
    const auto rounded = [](double x, double y, double r) { return x * y - (4 - pi) * r * r; };
    // The tube's wall is the outer rounded rectangle less the inner one. With a thickness of 2 the
    // inner sides are 60 - 4 = 56 and 40 - 4 = 36. The outer corner radius is twice the thickness
    // and the inner one the thickness, so both arcs share a centre and the wall keeps its width
    // round the corner. The result is 2386.27 - 2012.57 = 373.70.
    const double rectTubeArea = rounded(60, 40, 4) - rounded(56, 36, 2);
    // The type of an entry decides how it is compared: a double with a tolerance, a string
    // exactly. A number must therefore be written as a double. Some worked values: the L has 94 +
    // 74 + 6.28 = 174.28 of area; the circular tube with radii 20 and 18 has pi x 76 = 238.76; a
    // radius of 15 asked for on 40 x 20 is cut to 10, which leaves 800 - 85.84 = 714.16; a radius
    // of 0.05 gives plain corners, four lines and no arc.
    const std::map<std::string, QJsonValue> expected {
        { "quad corners", "line(-10,-5) line(10,-5) line(10,5) line(-10,5)" },
        { "quad area", 200.0 },
        { "polygon with an arc", "line(0,0) arc(10,0) line(10,10) line(0,10)" },
        { "polygon of one point",
            "error: Assertion failure: Expecting at least two points.  Actual number of points:  1" },
        { "cuboid volume", 6000.0 },
        { "cuboid name", "box" },
        { "L area", lArea },
        { "L volume", 10 * lArea },
        { "L bounding box", "0,0,50,40" },
        // Flanges 50 and 40 and their thickness edges, the straight inner
        // sides, and a quarter circle of each radius.
        { "L outline length", (50 - 3) + 2 + (50 - 3) + (40 - 3) + 2 + (40 - 3) + pi / 2 * (1 + 3) },
        { "quad outline length", 60.0 },
        { "rounded rectangle outline length", 2 * (40 + 30) - 8 * 5 + 2 * pi * 5 },
        { "L segments", "lllcwlllccw" },
        { "circle area", pi * 25 },
        { "rounded rectangle area", rounded(40, 30, 5) },
        { "rounded rectangle radius cut to half the shorter side", rounded(40, 20, 10) },
        { "rounded rectangle radius 0.05 segments", "line(-20,-10) line(20,-10) line(20,10) line(-20,10)" },
        { "circular tube profile area", pi * (400 - 324) },
        { "rectangular tube profile area", rectTubeArea },
        { "circular tube volume", 100 * pi * (400 - 324) },
        { "rectangular tube volume", 100 * rectTubeArea },
        { "tube x-axis", "0,0,1" },
        { "tube y-axis", "0,1,0" },
        { "line segment", R"({"type":"line","content":{"from":{"entries":[1,2]},"to":{"entries":[3,4]}}})" },
        { "arc segment",
            R"({"type":"arc","content":{"from":{"entries":[1,0]},"to":{"entries":[0,1]},"center":{"entries":[0,0]},"ccw":true}})" },
    };
    // The names here have to match the keys of the object that run() in parts.js builds. A key the
    // script does not have reads as undefined, which is neither a double nor one of the expected
    // texts, so a misspelt name fails and does not pass unnoticed.
    for (const auto& [name, value] : expected) {
        SCOPED_TRACE(name);
        const QJsonValue actual = values.value(QString::fromStdString(name));
        // The tolerance of the numeric branch is relative, one part in ten thousand, but not less
        // than 1e-4 in absolute terms: for the cuboid's 6000 it is 0.6, for the quad's area of 200
        // it is 0.02.
        if (value.isDouble()) {
            ASSERT_TRUE(actual.isDouble()) << actual.toString().toStdString();
            // Areas of arcs come from the outline's polygon: a little short.
            EXPECT_NEAR(actual.toDouble(), value.toDouble(), 1e-4 * std::max(1.0, value.toDouble()));
        } else {
            EXPECT_EQ(actual.toString().toStdString(), value.toString().toStdString());
        }
    }
    // A square of 10 with a half disc of radius 5 bulging out on the right.
    EXPECT_NEAR(values.value("polygon with an arc area").toDouble(), 100 + pi * 25 / 2, 1e-2);
}

// ScriptRun with the fixture parts at hand. The tests on it load STEP files from the fixtures
// folder and pass their paths to the scripts as positional arguments.
class FixtureGraphTest : public ScriptRun {
protected:
    // Without fixtures the test fails and is not skipped. GTEST_FAIL is a fatal failure that
    // returns from this method, and googletest does not run a test body after a fatal failure in
    // SetUp(), so no test works with an empty path.
    void SetUp() override
    {
        fixtures = kelo::testing::fixturesRoot();
        if (fixtures.empty()) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent();
        }
        // googletest calls only the most derived SetUp(), so the base version has to be called by
        // hand. Without this line the modules would never be written and kelocli would have no
        // script to run.
        ScriptRun::SetUp();
    }

    // The order is a contract with graph.js: plate() reads the first positional argument and
    // bent() the second. Swapped, the cases would load the bent part where they expect a flat one,
    // and lookups such as the one for the sheetBending node would not match.
    QStringList parts() const
    {
        return { QString::fromStdString((fixtures / "generated/plate_200x100.step").string()),
            QString::fromStdString((fixtures / "generated/L90.step").string()) };
    }

    // Root folder of the fixtures, set by SetUp() before a test body uses it.
    std::filesystem::path fixtures;
};

// Runs all cases of graph.js in one process and compares their answers with the table. The log is
// looked at afterwards for the cases that explain a refusal or a deprecation in a message, since
// their answer alone is just false, undefined or true.
TEST_F(FixtureGraphTest, EveryWrapperChangesTheGraphAsItShould)
{
    // One process for the whole set keeps the test short, since kelocli starts once. The cases
    // follow one another in the order in which the script lists them, with fresh() in between.
    const QJsonObject values = returned(QStringLiteral("graph.js"), QStringLiteral("all"), parts()).toObject();
    // An answer is the case's return value turned into text, often several values joined by
    // blanks. "sheet>laserSheetCutting>slideGrinding 0 slideGrindingId" is the chain from the
    // sheet on, the number of targets behind the new node and its process id. "undefined 0" for a
    // node with two targets means that no vertex was returned and that the graph gained no nodes.
    // "true One true Two" is the undo, the project name after it, the redo and the name after
    // that.
    const std::map<std::string, std::string> expected {
        // A taken name loses its number and gets the first free one.
        { "names of three parts proposing one name", "N,N_0,N_1,Sheet_0" },
        { "import id and valid vertex of every add result", "first:success:first second:success:second" },
        { "thickness of the laser cut", "true 3" },
        { "thickness of a sheet node", "false" },
        // Not below sheet cutting: refused without asking the graph.
        { "thickness of an initial bending node", "true false" },
        { "multiplicity 0", "error: Multiplicity invalid. Expecting value >= 1. Got 0" },
        { "multiplicity 3 on every import node", "true 3,3" },
        { "multiplicity of a node that is no import node", "error: Assertion failure: Expecting import node" },
        { "append behind a terminating node", "sheet>laserSheetCutting>slideGrinding 0 slideGrindingId" },
        { "append behind a node with one target injects", "sheet>manualMechanicalDeburring>laserSheetCutting" },
        { "append behind a node with two targets", "undefined 0" },
        { "inject before the laser cut", "sheet>slideGrinding>laserSheetCutting slideGrindingId" },
        { "inject before a node whose source has two targets", "undefined" },
        { "inject before a node without source", "undefined" },
        { "an injection the graph refuses leaves no node behind", "undefined sheet,sheetCutting" },
        { "an append behind a terminating node the graph refuses leaves no node behind",
            "error: Assertion failure: Could not at least one arc sheet,sheetCutting" },
        { "append by an unknown process id", "error: Assertion failure: Process ID invalid: noSuchId" },
        { "process change of an appended node", "true userDefinedCountersinkingId true" },
        { "processes of several nodes", "true userDefinedThreadingId,userDefinedThreadingId" },
        { "article names changed, the same name, and several at once", "true,true,true,true A,B,Sheet_0,Sheet_1" },
        { "article user data stored on the signature node", "L c P1 D1 R1" },
        { "project name", "true Project X" },
        { "external part", "userDefinedBase externalPartId false true" },
        { "an external part whose process is not offered adds nothing", "undefined 0 kept, undefined 0 kept" },
        { "new node", "slideGrindingId 1 true" },
        { "delete nothing and delete one node", "true true sheet>laserSheetCutting" },
        { "sheet filter of every node behind a sheet", "true true 2" },
        { "user data naming no row of its table",
            "error: graphManipulator.changeNodeUserData(): user data \"material\": identifier \"global-Titan\" is not "
            "in table sheetMaterial; expecting one of \"global-1.0038\" (kept)\n"
            "error: graphManipulator.changeNodeUserData(): user data \"material\" is \"global-1.0038\"; expecting "
            "{identifier} of a row of table sheetMaterial (kept)\n"
            "error: graphManipulator.changeNodesUserData(): user data \"laserCuttingGas\": identifier \"Ar\" is not "
            "in table laserSheetCuttingGas; expecting one of \"N2\" (kept)\n"
            "error: graphManipulator.changeNodeUserData(): user data \"packaging\": identifier \"crate\" is not in "
            "table packaging; expecting one of \"box1\" (kept)\n"
            "error: graphManipulator.changeNodeUserData(): user data \"tubeMaterial\": identifier \"Ti\" is not in "
            "table tubeMaterial; expecting one of \"1.0038\" (kept)\n"
            "error: graphManipulator.changeNodeUserData(): user data \"tubeSpecification\": identifier \"din-0\" is "
            "not in table tubeSpecification; expecting one of \"din-en-10210-1\" (kept)\n"
            "error: graphManipulator.changeNodeUserData(): user data \"sheetFilterSheetIds\": identifier \"s1\" is "
            "not in table sheet; expecting one of \"3000.0x1500.0-1.0038-0.8\" (kept)\n"
            "error: graphManipulator.changeNodeUserData(): user data \"sheetFilterSheetIds\" is \"s1\"; expecting a "
            "list of identifiers of table sheet (kept)\n"
            "error: graphManipulator.changeNodeUserData(): user data \"material\" is null; expecting {identifier} of a "
            "row of table sheetMaterial (kept)\n"
            "error: graphManipulator.changeNodesUserData(): user data \"laserCuttingGas\" is null; expecting "
            "{identifier} of a row of table laserSheetCuttingGas (kept)\n"
            "error: graphManipulator.changeNodeUserData(): user data \"packaging\" is null; expecting {identifier} of "
            "a row of table packaging (kept)" },
        { "a refused change of several nodes changes none",
            "error: graphManipulator.changeNodesUserData(): user data \"laserCuttingGas\" is null; expecting "
            "{identifier} of a row of table laserSheetCuttingGas (kept)" },
        { "user data naming rows of their tables", "true global-1.4301" },
        { "deprecated sheet filter of a sheet no table holds",
            "error: graphManipulator.changeSheetFilter(): sheet filter: identifier \"s1\" is not in table sheet; "
            "true" },
        // Refused as add() refuses them: false, and the log says why.
        { "thickness outside what a sheet may have", "false\nfalse\nfalse\nfalse\nfalse\nfalse\n1.5 true 0.01" },
        { "sheet filter of a node that is no sheet", "error: Assertion failure: Wrong workStepType." },
        { "flip side", "true true" },
        { "deprecated arc removal", "true" },
        { "clear", "0" },
        { "undo and redo", "true One true Two" },
        { "material of every node", "true true true" },
        { "process and user data of nodes",
            "true userDefinedThreadingId true threaded 0, userDefinedThreadingId true threaded 1" },
        { "forced sheet-metal parts", "sheetCutting true" },
        { "tube part of an unknown tube", "error: Assertion failure: Tube identifier invalid:  noSuchTube" },
        { "deburring mode manualDoubleSided", "laserSheetCutting>manualMechanicalDeburring true" },
        { "deburring mode automaticSingleSided on a bent part",
            "laserSheetCutting>automaticMechanicalDeburring>dieBending false" },
        { "legacy automatic deburring", "laserSheetCutting>automaticMechanicalDeburring" },
        { "no deburring mode", "laserSheetCutting" },
        { "deburring without an active process", "laserSheetCutting" },
        { "a project file gets no deburring", "success laserSheetCutting" },
        { "legacy configurations",
            R"({"deburringMode":"automaticSingleSided"} {"deburringMode":"manualSingleSided"} {} false false)" },
    };
    // A case in the script is compared only if it is named in this table or checked by itself
    // below, so a new case needs an entry here too. A name the script does not know reads as an
    // empty string and fails. A case that threw shows its "error: " text as the actual value,
    // which tells more than a missing one.
    for (const auto& [name, value] : expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(values.value(QString::fromStdString(name)).toString().toStdString(), value);
    }
    // This answer depends on the program's tables, so it stays out of the table above. With no row
    // in the tube table the case has nothing to build and says so. Otherwise the node must be a
    // tubeCutting node, carry the material and the specification of that row, and have the
    // extrusion length of 500 that was asked for.
    const std::string tube = values.value("tube part of a table tube").toString().toStdString();
    EXPECT_TRUE(tube == "no tube rows" || tube == "true tubeCutting true true 500") << tube;

    // Texts that the cases must leave in the log. Of the six thicknesses tried outside the range,
    // four are looked for here: 0.002 and -1 lie below the lower limit of 0.01, 2000 lies above
    // the upper limit of 1000, and Infinity is printed as inf yet reported against the lower
    // limit.
    for (const char* text : { "deleteArc(): This function is deprecated and will be removed in a future release.",
             "injectSourceNode(): Prepending a node at this position not (yet) supported",
             "injectSourceNode(): Prepending a node before node that has source with more than one target not "
             "supported",
             "injectTargetNode(): Appending a node at this position not (yet) supported",
             "Cannot insert deburring node(s).  No active process found for process type manualMechanicalDeburring",
             "graphManipulator.changeNodeThickness(): Invalid thickness. Expecting double >= 0.01; got 0.002",
             "graphManipulator.changeNodeThickness(): Invalid thickness. Expecting double >= 0.01; got -1",
             "graphManipulator.changeNodeThickness(): Invalid thickness. Expecting double >= 0.01; got inf",
             "graphManipulator.changeNodeThickness(): Invalid thickness. Expecting double <= 1000 (mm); got 2000" }) {
        // The search covers the log of the whole run, so it proves that a message was written but
        // not which case wrote it.
        EXPECT_NE(err.find(text), std::string::npos) << text;
    }
}

// No part of an assembly takes a new thickness: a flat one answers false
// (the log says why), and the nodes of the bent one are no flat part's own
// node, which the native manipulator refuses with its error. Nothing of the
// graph or of its undo history changes on the way.
TEST_F(FixtureGraphTest, NoPartOfAnAssemblyTakesANewThicknessAndTheGraphAndItsHistoryStay)
{
    // assemblyThickness() answers plain lines and not JSON, so returned() hands over the string.
    // The script remembers nodes by their root id and looks the vertex up anew for each call,
    // since a vertex could go stale if a change were to go through after all. It asks for the
    // present thickness plus 1, once through the library and once through the native manipulator.
    const QString values = returned(QStringLiteral("graph.js"), QStringLiteral("assemblyThickness"),
        { QString::fromStdString((fixtures / "step/asm_as1_nested.step").string()) })
                               .toString();
    // A line holds the process type, the thickness, the library's answer, the native answer,
    // whether the graph's version stayed, and the thickness afterwards. "laserSheetCutting 20
    // false false kept 20" is a node asked for 21 mm that was refused twice and still has 20. The
    // lines are sorted as text, which is why 3 comes after 20. The last line says that the version
    // is unchanged, that one undo reaches the graph from before the add, and that one redo returns
    // to the present one.
    EXPECT_EQ(values.toStdString(),
        "dieBending 10 false error: graphManipulator.changeNodeThickness(): WorkStepType not sheetCutting. kept 10\n"
        "laserSheetCutting 10 false error: graphManipulator.changeNodeThickness(): GraphNode not initial. kept 10\n"
        "laserSheetCutting 20 false false kept 20\n"
        "laserSheetCutting 3 false false kept 3\n"
        "true true true");
    // This text belongs to the flat parts. The two nodes of the bent part are turned down for
    // other reasons, as their native errors in the table above show.
    const std::string refused = "Changing the thickness refused: the part's occurrences are sources of an assembly";
    std::size_t count = 0;
    // Counts the occurrences in the log. The next search starts one character behind the last hit;
    // starting at the hit itself would find it again and never end.
    for (std::size_t at = err.find(refused); at != std::string::npos; at = err.find(refused, at + 1)) {
        ++count;
    }
    // Twice per flat part: through the library and natively.
    EXPECT_EQ(count, 4u) << err;
}

// A thickness change the graph refuses leaves the job as it was whichever
// road made it: before, the library named the articles that the native add
// had left without a name after every refused change, which gave the job a
// new version, renamed an article and added an undo step.
TEST_F(FixtureGraphTest, ARefusedThicknessChangeKeepsTheJobOnEitherRoad)
{
    // The script builds the job twice in one run, with fresh() before each road, and takes state()
    // before and after the refused changes. To list the history, state() undoes as far as it can
    // and then redoes the same number of steps, so that reading the history leaves the job where
    // it was. setMaxHistorySize(0) does not switch undo off: the case 'undo and redo' makes the
    // same call and then steps back and forward.
    const QJsonObject values = returned(QStringLiteral("graph.js"), QStringLiteral("refusedThicknessOnEitherRoad"),
        { QString::fromStdString((fixtures / "step/asm_as1_nested.step").string()) })
                                   .toObject();
    // One pair per node, the library's answer before the slash and the native one after it. The
    // script sorts the pairs as text, which puts the two with an error first and the two flat
    // parts last. The part behind the bar names what differs between the two states; were the
    // version and the user data to change, it would read "changed: uuid, userData".
    const std::string answers = "false/error: graphManipulator.changeNodeThickness(): GraphNode not initial. "
                                "false/error: graphManipulator.changeNodeThickness(): WorkStepType not sheetCutting. "
                                "false/false false/false | job, version, user data and history kept";
    // Both roads must give the very same text, so one expected string serves for both. The names
    // are the keys of the roads object in the script.
    for (const char* road : { "native add", "library add" }) {
        SCOPED_TRACE(road);
        EXPECT_EQ(values.value(QString::fromLatin1(road)).toString().toStdString(), answers);
    }
}

// A die choice set by a script either holds through the node's processing or
// is refused, and a refused one leaves the graph as it was: before, the
// pre-processing hook replaced a choice that is no candidate of its bend, and
// the call answered true all the same.
TEST_F(FixtureGraphTest, ADieChoiceHoldsOrIsRefused)
{
    // dieChoices() tries the refused maps first and the accepted ones last, because an accepted
    // map replaces the node's choices. For a refused map it reports the answer, whether the
    // choices stayed, and whether the graph kept its version. For an accepted one it reports the
    // answer and whether the node now holds the map that was asked for, compared by bend, type,
    // die groups and inner radius.
    const QJsonObject values = returned(QStringLiteral("graph.js"), QStringLiteral("dieChoices"),
        { QString::fromStdString((fixtures / "step/sm_hat_bracket_t2.step").string()) })
                                   .toObject();
    // Fatal, since the attempts below are made for a part with four bends: "the last bend off its
    // candidates" keeps three entries as they are and replaces the fourth. If the part were read
    // with no bends at all, the altered maps would be empty or nearly so and the refusals would
    // prove nothing about candidates.
    ASSERT_EQ(values.value("bends").toString().toStdString(), "4");
    // One bad entry is enough to have the whole map refused, as the map with three unchanged bends
    // shows. The last two entries are the counterpart: the type neutralAxis as such is accepted
    // when the record comes from the bend's candidates, while the made-up one with inner radius
    // 7.5 is not. Without them, a program that refused every map would pass.
    const std::map<std::string, std::string> expected {
        { "a neutral-axis record that is no candidate", "false kept same graph" },
        { "the same through the native manipulator", "false kept same graph" },
        { "the last bend off its candidates", "false kept same graph" },
        { "an empty map", "false kept same graph" },
        { "a bend the node does not have", "false kept same graph" },
        { "other candidates", "true true" },
        { "the neutral-axis candidates", "true true" },
    };
    for (const auto& [name, value] : expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(values.value(QString::fromStdString(name)).toString().toStdString(), value);
    }
    // The first text names bend 0, although the made-up map is off for all four bends. Its
    // thickness of 2 is taken over from the initial choice, while the inner radius of 7.5 is the
    // script's own value. The other two texts belong to the empty map and to the entry for bend
    // 99, which is appended to the four real ones.
    for (const char* text : { "graphManipulator.changeDieChoiceMap(): the die choice {type neutralAxis, upper die "
                              "group \"\", lower die group \"\", thickness 2, inner radius 7.5} for bend 0 is not "
                              "one the bend allows; the node keeps its die choices",
             "graphManipulator.changeDieChoiceMap(): an empty die choice map leaves the bends without dies",
             "graphManipulator.changeDieChoiceMap(): bend 99 is no bend of the node" }) {
        EXPECT_NE(err.find(text), std::string::npos) << text;
    }
}

// An edit the graph handler fails after applying it (the sheet's nesting
// input it made does not read) answers false and leaves the graph as it was
// for every reader in the same script, and the next edit starts from there:
// before, a refused die choice stayed in the graph the script read.
TEST_F(FixtureGraphTest, AnEditTheHandlerFailsLeavesTheGraphAsItWas)
{
    // For each kind of edit the script loads its parts, notes the graph's version and the data
    // concerned, sets the nesting time limit to -1 and makes the edit. It compares version and
    // data while the limit is still broken, then writes the saved shared data back and makes a
    // second edit.
    const QJsonObject values = returned(QStringLiteral("graph.js"), QStringLiteral("failedEdits"), parts()).toObject();
    for (const char* edit : { "changeNodeUserData", "changeNodesUserData", "changeDieChoiceMap" }) {
        SCOPED_TRACE(edit);
        // The five parts of the text are the answer of the failing edit, the graph's version, the
        // data read back, the answer of the second edit and the data after it. The last one is
        // "kept" as well because the second edit changes just a comment, while the script reads
        // materials or die choices. If the die edit had no differing choice to ask for, the text
        // would start with "no other die choice" and fail here, so an edit without effect cannot
        // pass for a refusal.
        EXPECT_EQ(values.value(QLatin1String(edit)).toString().toStdString(), "false same graph kept true kept");
    }
    // The log must tell of the failure too, since the scripts see nothing but false. The texts are
    // searched in the log of the whole run, which covers all three kinds of edit.
    for (const char* text : { "graphManipulator.changeNodeUserData(): Undefined Error.",
             "graphManipulator.changeDieChoiceMap(): Undefined Error.", "was refused: the change fails" }) {
        EXPECT_NE(err.find(text), std::string::npos) << text;
    }
}

// A packaging node starts with the cheapest packaging that its article fits
// by box and mass. The 200 x 100 x 1.5 mm plate of steel (7850 kg/m^3) weighs
// 29130.56 mm^3 x 7850e-9 kg/mm^3; its 200 mm are not below box1's 200 mm,
// and of the dearer rows the quarter pallet (400 x 600 x 130, up to 250 kg) is
// the cheapest. Without the mass the choice fell back to box1.
TEST_F(FixtureGraphTest, APackagingNodeStartsWithTheCheapestPackagingItsArticleFits)
{
    // The script appends a grinding node behind the laser cut and then turns it into a packaging
    // node. That way the node already belongs to the plate's article when its packaging is chosen,
    // and so has a mass to choose by. If no packaging node comes out of this, the script answers
    // plain text, toObject() gives an empty object and the first check below fails.
    const QJsonObject values
        = returned(QStringLiteral("graph.js"), QStringLiteral("initialPackaging"), parts()).toObject();
    // True when the article of the packaging node has more than one node, which means it is joined
    // to the plate. This is the precondition for the two checks on mass and packaging, so it ends
    // the test if it does not hold.
    ASSERT_TRUE(values.value("sameArticle").toBool()) << err;
    ASSERT_TRUE(values.value("mass").isDouble()) << err;
    // The product is about 0.228675 kg. The volume is that of the part itself and not of its
    // bounding box: 200 x 100 x 1.5 = 30000 mm³ would give 0.2355 kg, which is far outside the
    // tolerance of 1e-6 kg.
    EXPECT_NEAR(values.value("mass").toDouble(), 29130.56423 * 7850e-9, 1e-6);
    EXPECT_EQ(values.value("packaging").toObject().value("identifier").toString().toStdString(), "quarter-europalett");
}

// An add whose processing the graph handler fails adds nothing, and every
// caller says so: the script API gives each input a record with a failure
// (before, "success" and its vertices, the log alone telling of the failure),
// the shop's upload answers that the input was not taken, and an assembly
// added as it is answers the failure with the graph unchanged. Once the
// tables and settings are whole again, the same adds succeed.
TEST_F(FixtureGraphTest, AnAddTheHandlerFailsAddsNothingAndEveryCallerSaysSo)
{
    // For each breakage the script adds the plate in three ways: through the script API, through
    // the shop's addData, and as a cuboid with addConstAssembly(). The graph is cleared before
    // each add, and the breakage stays in force for all three. After that the tables and the
    // shared data, read once before the loop, are written back, so that one breakage does not
    // reach into the next.
    const QJsonObject values = returned(QStringLiteral("failedadd.js"), QStringLiteral("run"),
        { QString::fromStdString((fixtures / "generated/plate_200x100.step").string()) })
                                   .toObject();
    // Left of the bar stand the input's id, its status and the number of vertices in its record,
    // then whether the graph kept its version. Right of it stand the import id and the tag the
    // shop answers with, then the number of vertices in the graph.
    const std::string failed = "plate:undefinedError:0 graph kept | plate:InvalidInput 0 vertices";
    // The same plate drawn as a cuboid and added as it is.
    const std::string constFailed = "undefinedError:0 graph kept";
    // One breakage with what the three kinds of add must answer. failure tells whether the log
    // must hold the handler's error; it is checked both ways, so a case without failure also has
    // to be free of that message.
    struct Case {
        // Key of the breakages object in the script. It is used three times: as the key of the
        // first result, with " (const)" behind it as the key of the second, and as the end of the
        // markers in the log.
        const char* breakage;
        std::string expected;
        std::string expectedConst;
        bool failure;
    };
    // "nothing broken" also comes last in the script, after six breakages were made and undone, so
    // its success shows that the tables and settings really were restored. Its "success:1 2
    // vertices" means one vertex in the record of the add and two in the graph.
    const Case cases[] = {
        { "empty sheetPrice", failed, constFailed, true },
        { "partial sheetPrice", failed, constFailed, true },
        { "empty sheetMaterial", failed, constFailed, true },
        { "partial sheetMaterial", failed, constFailed, true },
        { "empty laserSheetCuttingGas", failed, constFailed, true },
        { "nesting limit -1", failed, constFailed, true },
        { "nothing broken", "plate:success:1 2 vertices | plate:AddSuccess 2 vertices", "success:1 2 vertices", false },
    };
    // Each part of the log: from its marker to the next.
    const auto logOf = [this](const std::string& marker) {
        // The marker is the message the script writes with kelo.util.info just before an add, for
        // example "api add: empty sheetPrice". A marker that is not in the log gives an empty
        // string, which the callers check for separately.
        const std::size_t from = err.find(marker);
        if (from == std::string::npos) {
            return std::string();
        }
        // The section ends where the next "[info]" message begins, so an info message written
        // during an add would cut its section short. The closing "done" of the script ends the
        // section of the last add. If nothing follows, the section runs to the end of the log.
        const std::size_t to = err.find("[info]", from + marker.size());
        return err.substr(from, to == std::string::npos ? std::string::npos : to - from);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.breakage);
        EXPECT_EQ(values.value(QLatin1String(c.breakage)).toString().toStdString(), c.expected);
        // The result of the constant add has a key of its own because its text has another form:
        // there is one record and not a list, and the script leaves out the id.
        EXPECT_EQ(values.value(QString::fromLatin1(c.breakage) + " (const)").toString().toStdString(), c.expectedConst);
        // The shop's upload is expected to log the same graphManipulator.add() message as the
        // direct call, so both roads are held to one check.
        for (const char* road : { "api add: ", "shop add: " }) {
            const std::string log = logOf(road + std::string(c.breakage));
            // Needed for the case without failure: an empty section does not contain the error
            // either, so a missing marker would otherwise pass as a clean run.
            EXPECT_FALSE(log.empty()) << road;
            // Compares presence with the flag and not just for presence. The message has to be in
            // this section when the add was meant to fail, and it must be absent when nothing was
            // broken.
            EXPECT_EQ(log.find("graphManipulator.add(): Undefined Error.") != std::string::npos, c.failure) << road;
        }
        // The constant add reports its failure under its own function name, so its section is
        // searched for another text than the two above.
        const std::string constLog = logOf("const add: " + std::string(c.breakage));
        EXPECT_FALSE(constLog.empty());
        EXPECT_EQ(
            constLog.find("graphManipulator.addConstAssembly(): Undefined Error.") != std::string::npos, c.failure);
    }
}

} // namespace
} // namespace kelo::cli
