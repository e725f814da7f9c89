// A fresh install calculates parts: a module run adds sheet models to an
// empty job with nothing in the script folder but the module itself, so every
// business rule the graph handler consults comes from the program's own
// modules on the default tables.
#include "kelocliprocess.h"

#include <kelo/testing/fixtures.h>
#include <kelo/testing/sourceroot.h>
#include <kelo/testing/sweep.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

namespace kelo::cli {
namespace {

using testing::Kelocli;
using testing::RunResult;

// Per node, sorted: work-step type, process type and identifier, and the user
// data entries a calculation starts from.
const QByteArray jobModule
    = "import { computeActualManufacturingState } from 'qrc:/js/lib/manufacturing_state_util.js';\n"
      "import { computeResultingLevel } from 'qrc:/js/lib/manufacturing_state.js';\n"
      "import { checkGraphAxioms } from 'qrc:/js/lib/axioms.js';\n"
      "import { computeNodeProcessingState } from 'qrc:/js/lib/userdata_utils.js';\n"
      "import { checkConstraints } from 'qrc:/js/lib/constraints.js';\n"
      "import { computeMaxBendLineNetLength } from 'qrc:/js/lib/node_utils.js';\n"
      "import { getDefaultTable, setInternalTable } from 'qrc:/js/lib/table_utils.js';\n"
      "import { createExternalJoining, createInternalJoining, createJoining, isExternalJoining }\n"
      "  from 'qrc:/js/lib/joining_utils.js';\n"
      "import { tubeCuttingLayerPaths } from 'qrc:/js/lib/tubecutting_util.js';\n"
      "import { computeBendSceneObjectDatas, computeNodeMass, computeSceneSceneData, engravingSegmentsForVertex,\n"
      "  sceneForVertex } from 'qrc:/js/lib/node_utils.js';\n"
      "import { nest3Part } from 'qrc:/js/lib/nest3_utils.js';\n"
      "import * as nu from 'qrc:/js/lib/node_utils.js';\n"
      "import * as gu from 'qrc:/js/lib/graph_utils.js';\n"
      "import { minConstraintLevelMap, minReplyStateLevelMap } from 'qrc:/js/lib/min_manufacturing_state.js';\n"
      "const g = kelo.graph, node = kelo.node;\n"
      "function entry(data, key) {\n"
      "  var value = data[key];\n"
      "  if (value === undefined) { return key + '=-'; }\n"
      "  return key + '=' + (value && value.identifier !== undefined ? value.identifier : JSON.stringify(value));\n"
      "}\n"
      "function describe(v) {\n"
      "  var d = node.userData(v);\n"
      "  var keys = ['material', 'laserCuttingGas', 'testReportRequired', 'comment', 'attachments',\n"
      "    'bendLineEngravingMode', 'sheetFilterSheetIds', 'articleUserData'];\n"
      "  return [node.workStepType(v), node.processType(v), node.processId(v)]\n"
      "    .concat(keys.map(function (k) { return entry(d, k); })).join(' ');\n"
      "}\n"
      "function add(path) {\n"
      "  return kelo.graphManipulator.add([{ type: 'assembly', content: { data: kelo.io.fs.readFile(path), id: path } "
      "}]);\n"
      "}\n"
      "function sheets() {\n"
      "  return g.vertices().filter(function (v) { return node.workStepType(v) === 'sheet'; }).map(function (v) {\n"
      "    var d = node.deducedData(v);\n"
      "    return 'sheet ' + g.targets(v).length + ' ' + d.sheetMaterial.identifier + ' ' + d.sheetCuttingProcessId\n"
      "      + ' ' + (d.laserSheetCuttingGas || {}).identifier + ' ' + d.targetsFitOnSheet;\n"
      "  }).join(', ');\n"
      "}\n"
      "// Two plates of one thickness share their sheet; the stored job comes back\n"
      "// through the import hooks with the same nodes and data.\n"
      "export function sharedSheet() {\n"
      "  var a = kelo.sharedData.positionalArguments();\n"
      "  add(a[0]); add(a[0]);\n"
      "  var before = sheets() + ' | ' + g.vertices().map(describe).sort().join(' | ');\n"
      "  checkGraphAxioms();\n"
      "  kelo.io.fs.writeFile(a[1], g.serialize());\n"
      "  kelo.graphManipulator.clear();\n"
      "  kelo.graphManipulator.add([{ type: 'documentGraph', content: { data: kelo.io.fs.readFile(a[1]), id: 'job' } "
      "}]);\n"
      "  var after = sheets() + ' | ' + g.vertices().map(describe).sort().join(' | ');\n"
      "  checkGraphAxioms();\n"
      "  return before === after ? before : before + ' <> ' + after;\n"
      "}\n"
      "// The tables may lose, once the job is made, the sheet format its nesting\n"
      "// was made on, the tubes, or the tube cutting processes.\n"
      "export function manufacturingStates() {\n"
      "  var a = kelo.sharedData.positionalArguments();\n"
      "  add(a[0]);\n"
      "  var drop = { noSheetFormats: 'sheet', noTubes: 'tube', noTubeProcesses: 'tubeCuttingProcessMapping' }[a[1]];\n"
      "  if (drop) { kelo.tables.setInternalTable({ type: drop, content: [] }); }\n"
      "  return g.vertices().map(function (v) {\n"
      "    var state = computeActualManufacturingState(v, minReplyStateLevelMap, minConstraintLevelMap);\n"
      "    return node.workStepType(v) + ' ' + computeResultingLevel(state) + ' '\n"
      "      + state.map(function (e) { return e.type + ':' + e.level + ':' + e.message; }).join(',');\n"
      "  }).sort().join(' | ');\n"
      "}\n"
      "export function dieChoices() {\n"
      "  add(kelo.sharedData.positionalArguments()[0]);\n"
      "  return g.vertices().filter(function (v) { return node.workStepType(v) === 'sheetBending'; }).map(function (v) "
      "{\n"
      "    return node.dieChoiceMap(v).map(function (e) {\n"
      "      var c = e.bendDieChoice;\n"
      "      return e.bendDescriptor + ':' + c.type + ':' + c.upperDieGroupId + '/' + c.lowerDieGroupId + ':'\n"
      "        + c.thickness + ':' + c.baseClass.innerRadius.toFixed(3) + ':' + "
      "c.baseClass.roundDeduction.toFixed(3);\n"
      "    }).join(' ');\n"
      "  }).join(' | ');\n"
      "}\n"
      "// The flat outline of the cut part: its pieces, holes, area and extent.\n"
      "export function flatOutline() {\n"
      "  add(kelo.sharedData.positionalArguments()[0]);\n"
      "  var cut = g.vertices().filter(function (v) { return node.workStepType(v) === 'sheetCutting'; })[0];\n"
      "  var rep = node.twoDimRep(cut), u = kelo.cam.util;\n"
      "  var iops = u.extractInnerOuterPolygons(rep), box = u.boundingBox2(rep);\n"
      "  var nesting;\n"
      "  try { u.extractNesting(rep); nesting = 'read'; } catch (e) { nesting = String(e); }\n"
      "  return iops.length + ' ' + iops[0].innerPolygons.length + ' ' + u.twoDimRepVolume(rep).toFixed(2) + ' '\n"
      "    + (box.upper.entries[0] - box.lower.entries[0]).toFixed(2) + 'x'\n"
      "    + (box.upper.entries[1] - box.lower.entries[1]).toFixed(2) + ' ' + u.extractOverlappingAreas(rep).length\n"
      "    + ' | ' + nesting;\n"
      "}\n"
      "// Every model added with a multiplicity; per sheet node the copies its\n"
      "// cutting nodes ask for and the copies its nestings place.\n"
      "export function nestedSheets() {\n"
      "  var args = kelo.sharedData.positionalArguments();\n"
      "  for (var i = 0; i < args.length; i += 2) {\n"
      "    var id = function (v) { return JSON.stringify(node.rootId(v)); };\n"
      "    var before = g.vertices().map(id);\n"
      "    add(args[i]);\n"
      "    var added = g.vertices().filter(function (v) { return before.indexOf(id(v)) < 0\n"
      "      && g.targets(v).length === 0; }).map(node.rootId);\n"
      "    added.forEach(function (root) {\n"
      "      kelo.graphManipulator.changeImportMultiplicity(node.vertexFromRootId(root), Number(args[i + 1]));\n"
      "    });\n"
      "  }\n"
      "  var n2 = kelo.cam.nest2;\n"
      "  return g.vertices().filter(function (v) { return node.workStepType(v) === 'sheet'; }).map(function (v) {\n"
      "    var wanted = g.targets(v).reduce(function (s, t) { return s + node.multiplicity(t); }, 0);\n"
      "    var rep = node.twoDimRep(v);\n"
      "    if (rep === undefined) { return wanted + ' none'; }\n"
      "    var placed = n2.nestingDescriptors(rep).reduce(function (s, d) {\n"
      "      return s + n2.nesting(rep, d).length * n2.nestingMultiplicity(rep, d); }, 0);\n"
      "    return wanted + ' ' + placed;\n"
      "  }).sort().join(' | ');\n"
      "}\n"
      "// The tube model added count times: the bar its cutting node is cut from,\n"
      "// then per bar layout of the tube node its parts and bars; every part must\n"
      "// be placed once, no bar overfilled. Forcing the tube node's process makes\n"
      "// it nest again on its own, which must give the same bars.\n"
      "export function tubeBars() {\n"
      "  var a = kelo.sharedData.positionalArguments(), count = Number(a[1]);\n"
      "  add(a[0]);\n"
      "  var of = function (type) { return g.vertices().filter(function (v) { return node.workStepType(v) === type; "
      "}); };\n"
      "  kelo.graphManipulator.changeImportMultiplicity(of('tubeCutting')[0], count);\n"
      "  var cut = of('tubeCutting')[0], length = node.profileExtrusionLength(cut), bar = nu.tubeForVertex(cut);\n"
      "  function bars() {\n"
      "    var result = node.tubeNestingResult(of('tube')[0]);\n"
      "    if (result === undefined) { return 'none'; }\n"
      "    var placed = 0, used = 0, overfilled = 0;\n"
      "    var layouts = result.nestings.map(function (n) {\n"
      "      placed += n.transformations.length * n.multiplicity;\n"
      "      used += n.multiplicity * result.inputLength;\n"
      "      n.transformations.forEach(function (t) {\n"
      "        if (t.origin.entries[0] + length > result.inputLength + 1e-6) { overfilled += 1; } });\n"
      "      return n.multiplicity + 'x' + n.transformations.length;\n"
      "    });\n"
      "    return result.inputLength + ' ' + layouts.join('+') + ' placed ' + placed + ' long enough '\n"
      "      + (used >= placed * length) + ' overfilled ' + overfilled;\n"
      "  }\n"
      "  var first = bars();\n"
      "  var tube = of('tube')[0];\n"
      "  kelo.graphManipulator.changeProcess(tube, node.processId(tube), true);\n"
      "  var again = bars();\n"
      "  return (bar ? bar.identifier + ' ' + bar.dimX : 'no bar') + ' ' + length.toFixed(3) + ' | ' + first\n"
      "    + (again === first ? '' : ' <> ' + again);\n"
      "}\n"
      "// The bar the round tube is cut from among rows that each miss one rule\n"
      "// (profile, material, specification, stock, length) and two that keep them\n"
      "// all; then with so much clamping that no row is long enough. Bars used by\n"
      "// count pieces, gross and net (the part's volume is 70952.006 mm3).\n"
      "export function tubeChoice() {\n"
      "  var a = kelo.sharedData.positionalArguments();\n"
      "  add(a[0]);\n"
      "  var cut = g.vertices().filter(function (v) { return node.workStepType(v) === 'tubeCutting'; })[0];\n"
      "  kelo.graphManipulator.changeImportMultiplicity(cut, Number(a[1]));\n"
      "  cut = g.vertices().filter(function (v) { return node.workStepType(v) === 'tubeCutting'; })[0];\n"
      "  var own = nu.tubeForVertex(cut), profile = nu.tubeProfileForVertex(cut).identifier;\n"
      "  var other = kelo.tables.get('tubeProfile').content.filter(function (r) { return r.identifier !== profile; "
      "})[0];\n"
      "  function row(id, changes) {\n"
      "    var r = { identifier: id, name: id, tubeMaterialId: own.tubeMaterialId, tubeProfileId: profile,\n"
      "      tubeSpecificationId: own.tubeSpecificationId, dimX: 6000 };\n"
      "    Object.keys(changes).forEach(function (k) { r[k] = changes[k]; });\n"
      "    return r;\n"
      "  }\n"
      "  var otherMaterial = kelo.tables.get('tubeMaterial').content.filter(function (r) {\n"
      "    return r.identifier !== own.tubeMaterialId; })[0].identifier;\n"
      "  var otherSpecification = kelo.tables.get('tubeSpecification').content.filter(function (r) {\n"
      "    return r.identifier !== own.tubeSpecificationId; })[0].identifier;\n"
      "  setInternalTable('tube', [row('kept', {}), row('profile', { tubeProfileId: other.identifier, dimX: 9000 }),\n"
      "    row('material', { tubeMaterialId: otherMaterial, dimX: 9000 }),\n"
      "    row('specification', { tubeSpecificationId: otherSpecification, dimX: 9000 }),\n"
      "    row('stock', { dimX: 9000 }), row('short', { dimX: 299 }), row('longest', { dimX: 6500 })]);\n"
      "  setInternalTable('tubeStock', [{ tubeId: 'stock', count: 0 }, { tubeId: 'kept', count: 3 }]);\n"
      "  var chosen = nu.tubeForVertex(cut);\n"
      "  var r = [own.dimX, chosen.identifier, chosen.dimX, nu.grossTubeConsumptionForVertex(cut).toFixed(4),\n"
      "    nu.grossTubeConsumptionForVertex(cut, row('k', { dimX: 6000 })).toFixed(4),\n"
      "    Math.abs(gu.netTubeConsumptionForVertex(cut, row('k', { dimX: 6000 })) * 6000 * Math.PI * (400 - 324)\n"
      "      / node.multiplicity(cut) / 70952.00622851973 - 1) < 1e-5,\n"
      "    String(nu.grossTubeConsumptionForVertex(cut, row('k', { dimX: 299 })))];\n"
      "  setInternalTable('setting', [{ key: 'tubeClampingLength', value: '6201' }]);\n"
      "  r.push(String(nu.tubeForVertex(cut)), String(nu.grossTubeConsumptionForVertex(cut)),\n"
      "    String(gu.netTubeConsumptionForVertex(cut)));\n"
      "  return r.join(' ');\n"
      "}\n"
      "// How far the cut plate is processed again when its user data change.\n"
      "export function processingStates() {\n"
      "  add(kelo.sharedData.positionalArguments()[0]);\n"
      "  var cut = g.vertices().filter(function (v) { return node.workStepType(v) === 'sheetCutting'; })[0];\n"
      "  var key = kelo.util.toKey(cut), old = node.userData(cut);\n"
      "  function changed(entries) { return computeNodeProcessingState(key, old, Object.assign({}, old, entries)); }\n"
      "  var invalid;\n"
      "  try { computeNodeProcessingState('nokey', old, old); } catch (e) { invalid = String(e); }\n"
      "  return [changed({}), changed({ comment: 'x' }), changed({ comment: 'x', laserCuttingGas: { identifier: 'N2' } "
      "}),\n"
      "    changed({ material: { identifier: 'other' } }), changed({ comment: 5 }), changed({ unknownKey: 1 }),\n"
      "    changed({ laserCuttingGas: { identifier: 'O2', extra: 1 } }), invalid].join(' ');\n"
      "}\n"
      "// Per node: work step, process and, for a bending node, its bends and\n"
      "// how many of them only the neutral axis can make.\n"
      "export function processes() {\n"
      "  add(kelo.sharedData.positionalArguments()[0]);\n"
      "  return g.vertices().map(function (v) {\n"
      "    var t = node.workStepType(v), map = t === 'sheetBending' ? node.dieChoiceMap(v) : [];\n"
      "    var neutral = map.filter(function (e) { return e.bendDieChoice.type === 'neutralAxis'; }).length;\n"
      "    return t + ':' + node.processId(v) + (t === 'sheetBending' ? ':' + map.length + '/' + neutral : '');\n"
      "  }).sort().join(' ');\n"
      "}\n"
      "// A limit equal to the part's own figure holds; 0.01 past it is violated:\n"
      "// the smallest contour area of the cut part, the longest bend line.\n"
      "export function limits() {\n"
      "  add(kelo.sharedData.positionalArguments()[0]);\n"
      "  var of = function (t) { return g.vertices().filter(function (v) { return node.workStepType(v) === t; })[0]; "
      "};\n"
      "  var cut = of('sheetCutting'), bend = of('sheetBending'), gu = kelo.geo.util;\n"
      "  var smallest = Infinity;\n"
      "  kelo.cam.util.extractInnerOuterPolygons(node.twoDimRep(cut)).forEach(function (iop) {\n"
      "    [gu.outerPolygon(iop)].concat(gu.innerPolygons(iop)).forEach(function (p) {\n"
      "      smallest = Math.min(smallest, gu.volume(p)); });\n"
      "  });\n"
      "  var longest = computeMaxBendLineNetLength(bend);\n"
      "  function flagged(area, length) {\n"
      "    setInternalTable('laserSheetCuttingMinArea', getDefaultTable('laserSheetCuttingMinArea').map(function (r) "
      "{\n"
      "      return Object.assign({}, r, { area: area }); }));\n"
      "    // The row of the greatest thickness up to the sheet's 2 mm applies.\n"
      "    setInternalTable('bendLineConstraint', [[1, 1000], [2, length], [3, 1]].map(function (r) {\n"
      "      return { sheetBendingMaterialId: '1.0038', thickness: r[0], maxNetLength: r[1] }; }));\n"
      "    var a = checkConstraints(cut), b = checkConstraints(bend);\n"
      "    return a.minContourSize + '/' + b.maxBendLineNetLength;\n"
      "  }\n"
      "  return longest.toFixed(2) + ' ' + flagged(smallest, longest) + ' ' + flagged(smallest + 0.01, longest - "
      "0.01);\n"
      "}\n"
      "// The joining sequence of the root joining node, each part by its article\n"
      "// name and with the sequence of its own joining; back from the exchange form.\n"
      "export function joinings() {\n"
      "  add(kelo.sharedData.positionalArguments()[0]);\n"
      "  var vs = g.vertices();\n"
      "  var root = vs.filter(function (v) { return node.workStepType(v) === 'joining' && g.targets(v).length === 0; "
      "})[0];\n"
      "  var part = vs.filter(function (v) { return node.workStepType(v) === 'sheetCutting'; })[0];\n"
      "  function describe(j) {\n"
      "    return j.joiningSteps.map(function (s) { return s.entries.map(function (e) {\n"
      "      return JSON.stringify(e.identifier) + (e.subJoining ? '{' + describe(e.subJoining) + '}' : ''); "
      "}).join(','); })\n"
      "      .join(';');\n"
      "  }\n"
      "  function keys(j) { return j.joiningSteps.map(function (s) { return s.entries.map(function (e) {\n"
      "    return kelo.util.toKey(e.assembly); }).join(); }).join(';'); }\n"
      "  function failure(f) { try { f(); return 'none'; } catch (e) { return String(e); } }\n"
      "  var external = createExternalJoining(createInternalJoining(root));\n"
      "  var unknown = JSON.parse(JSON.stringify(external));\n"
      "  unknown.joiningSteps[0].entries[0].assembly = 'nokey';\n"
      "  return [describe(createInternalJoining(root)), isExternalJoining(external),\n"
      "    keys(createJoining(root, external)) === keys(node.joining(root)), createInternalJoining(part),\n"
      "    failure(function () { createJoining(part, external); }), failure(function () { createJoining(root, "
      "unknown); })]\n"
      "    .join(' | ');\n"
      "}\n"
      "// The dies a person picks for each bend of a part bent at table angles: of the\n"
      "// rows of the part's material at the nearest table thickness and the bend's\n"
      "// angle, those whose die opens no wider than the shorter flange (less 2 mm)\n"
      "// allows and whose radius is at least the target over 1.75; then the highest\n"
      "// priority, the radius nearest the target (radius + 0.01, radii counted in\n"
      "// 1/32 mm), the smaller upper die radius, the narrower opening. The round\n"
      "// deduction follows from the row's sharp deduction at outer radius R (no\n"
      "// opening here is narrow enough to limit the row's radius):\n"
      "// 2 R tan(a/2) + sharp - a R.\n"
      "export function handPicked() {\n"
      "  add(kelo.sharedData.positionalArguments()[0]);\n"
      "  var bend = g.vertices().filter(function (v) { return node.workStepType(v) === 'sheetBending'; })[0];\n"
      "  var t = node.sheetThickness(bend), tables = kelo.tables;\n"
      "  var material = tables.get('sheetBendingMaterialMapping').content.filter(function (m) {\n"
      "    return m.sheetMaterialId === node.userData(bend).material.identifier; })[0].sheetBendingMaterialId;\n"
      "  var rows = tables.get('bendDeduction').content.filter(function (r) { return r.sheetBendingMaterialId === "
      "material; "
      "});\n"
      "  var near = rows.reduce(function (b, r) { return Math.abs(r.thickness - t) < Math.abs(b - t) ? r.thickness : "
      "b; }, "
      "0);\n"
      "  var group = function (table, id) { return tables.get(table).content.filter(function (x) { return x.identifier "
      "=== "
      "id; })[0]; };\n"
      "  var priority = function (r) { var p = tables.get('dieGroupPriority').content.filter(function (x) {\n"
      "    return x.upperDieGroupId === r.upperDieGroupId && x.lowerDieGroupId === r.lowerDieGroupId; })[0];\n"
      "    return p ? p.priority : 0; };\n"
      "  var in32 = function (v) { return Math.round(v * 32) / 32; };\n"
      "  var chosen = node.dieChoiceMap(bend);\n"
      "  return node.computeBendLineData(bend).map(function (line) {\n"
      "    var angle = Math.abs(line.bendAngle), degrees = angle * 180 / Math.PI, target = line.constructedInnerRadius "
      "+ 0.01;\n"
      "    var f = node.computeBendLineFlangeLengths(bend).filter(function (x) { return x.bendDescriptor === "
      "line.bendDescriptor; })[0];\n"
      "    var widest = 2 * Math.cos(angle / 2) * Math.max(0, Math.min(f.flangeLengthLhs, f.flangeLengthRhs) - 2);\n"
      "    var fit = rows.filter(function (r) {\n"
      "      return Math.abs(r.thickness - near) < 0.05 && Math.abs(r.bendAngle - degrees) < 1e-6\n"
      "        && group('lowerDieGroup', r.lowerDieGroupId).openingWidth <= widest && 1.75 * r.innerRadius >= target;\n"
      "    }).sort(function (x, y) {\n"
      "      return priority(y) - priority(x) || Math.abs(in32(x.innerRadius) - target) - Math.abs(in32(y.innerRadius) "
      "- "
      "target)\n"
      "        || group('upperDieGroup', x.upperDieGroupId).radius - group('upperDieGroup', y.upperDieGroupId).radius\n"
      "        || group('lowerDieGroup', x.lowerDieGroupId).openingWidth - group('lowerDieGroup', "
      "y.lowerDieGroupId).openingWidth;\n"
      "    });\n"
      "    var r = fit[0], R = r.innerRadius + r.thickness;\n"
      "    var round = 2 * R * Math.tan(angle / 2) + r.sharpDeduction - angle * R;\n"
      "    var c = chosen.filter(function (e) { return e.bendDescriptor === line.bendDescriptor; })[0].bendDieChoice;\n"
      "    var same = c.upperDieGroupId === r.upperDieGroupId && c.lowerDieGroupId === r.lowerDieGroupId\n"
      "      && Math.abs(c.baseClass.roundDeduction - round) < 1e-9 && Math.abs(c.sharpDeduction - r.sharpDeduction) < "
      "1e-9\n"
      "      && Math.abs(c.baseClass.innerRadius - r.innerRadius) < 1e-9;\n"
      "    return line.bendDescriptor + ':' + r.upperDieGroupId + '/' + r.lowerDieGroupId + ':' + r.innerRadius\n"
      "      + ':' + r.sharpDeduction + ':' + round.toFixed(3) + ':' + (same ? 'chosen' : 'not chosen');\n"
      "  }).join(' ');\n"
      "}\n"
      "// A part bought until it is forced to sheet bending with the shipped process\n"
      "// table: its nodes, bends with their dies, and the flat size.\n"
      "export function forced() {\n"
      "  add(kelo.sharedData.positionalArguments()[0]);\n"
      "  var before = g.vertices().map(function (v) { return node.workStepType(v) + ':' + node.processId(v); }).join(' "
      "');\n"
      "  kelo.graphManipulator.changeProcess(g.vertices()[0], 'dieBendingId', true);\n"
      "  var after = g.vertices().map(function (v) {\n"
      "    var t = node.workStepType(v), text = t + ':' + node.processId(v);\n"
      "    if (t === 'sheetBending') {\n"
      "      var map = node.dieChoiceMap(v);\n"
      "      text += ':' + map.length + '/' + map.filter(function (e) { return e.bendDieChoice.type === 'neutralAxis'; "
      "}).length;\n"
      "    }\n"
      "    if (t === 'sheetCutting') {\n"
      "      var b = kelo.cam.util.boundingBox2(node.twoDimRep(v));\n"
      "      text += ':' + (b.upper.entries[0] - b.lower.entries[0]).toFixed(3) + 'x'\n"
      "        + (b.upper.entries[1] - b.lower.entries[1]).toFixed(3);\n"
      "    }\n"
      "    return text;\n"
      "  }).sort().join(' ');\n"
      "  checkGraphAxioms();\n"
      "  return before + ' -> ' + after;\n"
      "}\n"
      "// The flat outline and holes of a bent part written as DXF and SVG; the\n"
      "// DXF read back gives the same part.\n"
      "export function flatExport() {\n"
      "  add(kelo.sharedData.positionalArguments()[0]);\n"
      "  var u = kelo.geo.util, cu = kelo.cam.util;\n"
      "  var cut = g.vertices().filter(function (v) { return node.workStepType(v) === 'sheetCutting'; })[0];\n"
      "  var rep = node.twoDimRep(cut), iops = cu.extractInnerOuterPolygons(rep);\n"
      "  var data = { material: '', thickness: 0, identifier: '', comment: '', globalMaterial: '' };\n"
      "  var scene = u.addInnerOuterPolygonsToScene(u.createScene(data), iops, {});\n"
      "  var svg = kelo.util.arrayBufferToString(u.renderScene(scene, 'svg', {}));\n"
      "  var back = u.createLayered(u.renderScene(scene, 'dxf', {}));\n"
      "  var read = cu.twoDimRepFromLayered(back, u.layers(back).map(function (l) { return l.descriptor; }), [], "
      "0.01);\n"
      "  function size(r) {\n"
      "    var b = cu.boundingBox2(r), holes = 0;\n"
      "    cu.extractInnerOuterPolygons(r).forEach(function (iop) { holes += u.innerPolygons(iop).length; });\n"
      "    return (b.upper.entries[0] - b.lower.entries[0]).toFixed(2) + 'x'\n"
      "      + (b.upper.entries[1] - b.lower.entries[1]).toFixed(2) + ' ' + holes + ' holes ' + "
      "cu.twoDimRepVolume(r).toFixed(1);\n"
      "  }\n"
      "  var a = cu.boundingBox2(rep), b = cu.boundingBox2(read.content.twoDimRep);\n"
      "  var same = [0, 1].every(function (i) { return Math.abs(a.lower.entries[i] - b.lower.entries[i]) < 0.01\n"
      "    && Math.abs(a.upper.entries[i] - b.upper.entries[i]) < 0.01; });\n"
      "  return [size(rep), read.type + ' ' + size(read.content.twoDimRep), same,\n"
      "    svg.indexOf('<svg') === 0 && svg.indexOf('<path') > 0].join(' | ');\n"
      "}\n"
      "// What the drawings of a bent part show: the bend lines each engraving mode\n"
      "// engraves on the cut part, the dies and angles beside the bend lines, and\n"
      "// the drawing's header.\n"
      "export function drawings() {\n"
      "  add(kelo.sharedData.positionalArguments()[0]);\n"
      "  var of = function (t) { return g.vertices().filter(function (v) { return node.workStepType(v) === t; })[0]; "
      "};\n"
      "  var engraved = ['none', 'upwardOnly', 'downwardOnly', 'all'].map(function (mode) {\n"
      "    var cut = of('sheetCutting');\n"
      "    kelo.graphManipulator.changeNodeUserData(cut, Object.assign({}, node.userData(cut), { "
      "bendLineEngravingMode: "
      "mode }));\n"
      "    return mode + ':' + engravingSegmentsForVertex(of('sheetCutting')).length;\n"
      "  });\n"
      "  var labels = computeBendSceneObjectDatas(of('sheetBending')).map(function (d) {\n"
      "    return d.upperDieGroup + '/' + d.lowerDieGroup + '@' + Math.round(d.bendAngle * 180 / Math.PI) + ':' + "
      "d.zValue;\n"
      "  });\n"
      "  var header = [of('sheetBending'), of('sheetCutting')].map(function (v) {\n"
      "    var d = computeSceneSceneData(v);\n"
      "    return [d.material, d.globalMaterial, d.thickness, "
      "/^\\d{4}-\\d\\d-\\d\\dT[0-9:.]+Z_\\d+_$/.test(d.identifier),\n"
      "      JSON.stringify(d.comment)].join(' ');\n"
      "  });\n"
      "  var reach = nu.computeUpperDieAffectDistances(of('sheetBending')).map(function (d) { return d.toFixed(3); "
      "});\n"
      "  return [engraved.join(' '), labels.join(' '), header.join(', '), reach.join(' ')].join(' | ');\n"
      "}\n"
      "// Parts for packing: per node its mass (kg) and, where it has a body and a\n"
      "// mass, its packing record; then a drawn part, which packs as the prism of\n"
      "// its flat part.\n"
      "export function packingParts() {\n"
      "  add(kelo.sharedData.positionalArguments()[0]);\n"
      "  function describe() {\n"
      "    return g.vertices().map(function (v) {\n"
      "      var m = computeNodeMass(v), p = nest3Part(v);\n"
      "      return node.workStepType(v) + ':' + (m === undefined ? '-' : m.toFixed(4)) + ':'\n"
      "        + (p ? p.multiplicity + '/' + kelo.geo.util.volume(p.assembly).toFixed(1) + '/' + (p.prismBodyCamera "
      "!== "
      "undefined) : '-');\n"
      "    }).sort().join(' ');\n"
      "  }\n"
      "  var fixture = describe();\n"
      "  kelo.graphManipulator.clear();\n"
      "  var u = kelo.geo.util, P = function (x, y) { return { entries: [x, y] }; };\n"
      "  var L = function (a, b, c, d) { return { type: 'line', content: { from: P(a, b), to: P(c, d) } }; };\n"
      "  var data = { material: '', thickness: 0, identifier: '', comment: '', globalMaterial: '' };\n"
      "  var scene = u.addSegmentsToScene(u.createScene(data), [L(0, 0, 50, 0), L(50, 0, 50, 20), L(50, 20, 0, 20),\n"
      "    L(0, 20, 0, 0)], {});\n"
      "  kelo.graphManipulator.add([{ type: 'layered', content: { data: u.createLayered(u.renderScene(scene, 'dxf', "
      "{})),\n"
      "    thickness: 2, tolerance: 0.01, name: 'strip', id: 'strip' } }]);\n"
      "  return fixture + ' | ' + describe();\n"
      "}\n"
      "// Node drawings: the contour pieces in the dies' reach drawn on demand on the\n"
      "// bending node; the bend lines engraved on the cut part, whole or, when they\n"
      "// are at least four engraving lengths long, at their two ends only.\n"
      "export function scenes() {\n"
      "  add(kelo.sharedData.positionalArguments()[0]);\n"
      "  var u = kelo.geo.util;\n"
      "  var of = function (t) { return g.vertices().filter(function (v) { return node.workStepType(v) === t; })[0]; "
      "};\n"
      "  var blue = [{}, { bendLineShowAffectedSegments: true }].map(function (config) {\n"
      "    return u.sceneSegmentsWithStyle(sceneForVertex(of('sheetBending'), config), { strokeColor: 'blue', "
      "strokeWidth: 2 "
      "}).length;\n"
      "  });\n"
      "  var cut = of('sheetCutting');\n"
      "  kelo.graphManipulator.changeNodeUserData(cut, Object.assign({}, node.userData(cut), { bendLineEngravingMode: "
      "'all' "
      "}));\n"
      "  var engraved = [0, 10, 10.01].map(function (length) {\n"
      "    kelo.sharedData.write({ bendLineEngravingLength: length });\n"
      "    return length + ':' + u.sceneSegmentsWithStyle(sceneForVertex(of('sheetCutting'), {}), { strokeColor: "
      "'engraving' "
      "}).length;\n"
      "  });\n"
      "  return blue.join('/') + ' ' + engraved.join(' ');\n"
      "}\n"
      "// Queries on nodes and articles; texts of refusals as scripts see them.\n"
      "export function queries() {\n"
      "  add(kelo.sharedData.positionalArguments()[0]);\n"
      "  var of = function (t) { return g.vertices().filter(function (v) { return node.workStepType(v) === t; })[0]; "
      "};\n"
      "  function failure(f) { try { return String(f()); } catch (e) { return String(e); } }\n"
      "  var cut = of('sheetCutting'), sheet = of('sheet'), article = g.article(cut);\n"
      "  function byKeys() {\n"
      "    var same = function (a, b) { return a.length === b.length && a.every(function (v, i) {\n"
      "      return kelo.util.toKey(v) === kelo.util.toKey(b[i]); }); };\n"
      "    var nodeKey = Number(kelo.util.toKey(node.nodeId(cut))), rootKey = "
      "Number(kelo.util.toKey(node.rootId(sheet)));\n"
      "    return [same(gu.vertexKeysToVertices(['nokey', kelo.util.toKey(sheet), kelo.util.toKey(cut)]), [sheet, "
      "cut]),\n"
      "      gu.vertexKeysToVertices('x').length, gu.vertexKeysToVertices([1]).length,\n"
      "      same([gu.nodeIdKeyToVertex(nodeKey)], [cut]), same(gu.nodeIdKeysToVertices([nodeKey, -7, 'x']), [cut]),\n"
      "      same([gu.rootIdKeyToVertex(rootKey)], [sheet]), gu.rootIdKeysToVertices(5).length].join();\n"
      "  }\n"
      "  var answers = [nu.sheetCuttingWsContourCount(cut), nu.sheetCuttingWsContourLength(cut).toFixed(2),\n"
      "    failure(function () { return nu.sheetCuttingWsContourCount(sheet); }),\n"
      "    failure(function () { return nu.sheetCuttingWsContourLength(sheet); }),\n"
      "    failure(function () { return nu.sheetBendingWsNumBendLines(cut); }),\n"
      "    nu.nodeLaserSheetCuttingGasId(cut), node.workStepType(nu.finalVertex()), "
      "nu.getAssociatedSheetMaterialId(sheet),\n"
      "    [gu.isSheetArticle(g.article(sheet)), gu.isComponentArticle(article), gu.hasSheetSourceArticle(article),\n"
      "      gu.isJoiningArticle(article)].join(), gu.countComponentArticles(g.vertices()), "
      "gu.computeSubGraphSize(article),\n"
      "    nu.computeArticleTwoDimRepVolume(article).toFixed(2), nu.computeArticleTwoDimRepVolume(g.article(sheet)),\n"
      "    byKeys(), failure(function () { return gu.nodeIdKeyToVertex('1'); }),\n"
      "    failure(function () { return gu.rootIdKeyToVertex(999); }), failure(function () {\n"
      "      return nu.getTubeMaterialIdOrThrow(cut); })];\n"
      "  var report = nu.isTestReportRequiredForSheet(sheet);\n"
      "  kelo.graphManipulator.changeNodeUserData(cut, Object.assign({}, node.userData(cut), { testReportRequired: "
      "true "
      "}));\n"
      "  return answers.concat([report + '>' + nu.isTestReportRequiredForSheet(of('sheet'))]).join(' | ');\n"
      "}\n"
      "// Every way from a raw part to the finished assembly, by the work steps on it.\n"
      "export function maximalPaths() {\n"
      "  add(kelo.sharedData.positionalArguments()[0]);\n"
      "  var paths = [];\n"
      "  gu.visitMaximalPaths(function (path) {\n"
      "    paths.push(path.map(function (v) { return node.workStepType(v); }).join('>')\n"
      "      + (g.sources(path[0]).length === 0 && g.targets(path[path.length - 1]).length === 0 ? '' : '!'));\n"
      "  });\n"
      "  return paths.sort().join(' ');\n"
      "}\n"
      "// Two L profiles bent from one sheet share their die setup; bend parameter\n"
      "// rows by thickness, then by bend line length.\n"
      "export function bendParameters() {\n"
      "  var a = kelo.sharedData.positionalArguments();\n"
      "  add(a[0]); add(a[0]);\n"
      "  var bends = g.vertices().filter(function (v) { return node.workStepType(v) === 'sheetBending'; });\n"
      "  var row = function (t, length, factor) { return { sheetBendingMaterialId: '1.0038', thickness: t,\n"
      "    bendLineNetLength: length, setupTimeFactor: factor, setupTimeDelta: 0, setupTimePerBendFactor: 1,\n"
      "    setupTimePerBendDelta: 0, unitTimeFactor: 1, unitTimeDelta: 0, unitTimePerBendFactor: 1, "
      "unitTimePerBendDelta: 0 "
      "}; };\n"
      "  var rows = [row(1, 0, 10), row(2, 0, 20), row(2, 100, 30), row(3, 0, 40)];\n"
      "  return [nu.computeDieSharingPartitions(bends).map(function (p) { return p.length; }).join('+'),\n"
      "    nu.lookUpBendTimeParams(bends[0], rows).setupTimeFactor,\n"
      "    nu.lookUpBendTimeParams(bends[0], rows.concat([row(2.005, 30, 25)])).setupTimeFactor,\n"
      "    JSON.stringify(nu.lookUpBendRateParams(bends[0], [])), nu.lookUpBendTimeParams(bends[0], "
      "[]).unitTimeFactor]\n"
      "    .join(' | ');\n"
      "}\n"
      "// The plate taken out of a job of a plate and an L profile, as a job of its own.\n"
      "export function component() {\n"
      "  var a = kelo.sharedData.positionalArguments();\n"
      "  add(a[0]); add(a[1]);\n"
      "  var before = g.userData().name + ' ' + g.vertices().length;\n"
      "  var cut = g.vertices().filter(function (v) { return node.workStepType(v) === 'sheetCutting' && g.sources(v)\n"
      "    .some(function (s) { return g.targets(s).length === 1; }) && g.targets(v).length === 0; })[0];\n"
      "  var parts = [gu.serializeUndirectedConnectedComponent(cut), gu.serializeUndirectedConnectedComponent(cut, "
      "'mine')];\n"
      "  return before + ' | ' + parts.map(function (data) {\n"
      "    kelo.graphManipulator.clear();\n"
      "    kelo.graphManipulator.add([{ type: 'documentGraph', content: { data: data, id: 'part' } }]);\n"
      "    return JSON.stringify(g.userData()) + ' ' + g.vertices().map(function (v) { return node.workStepType(v); "
      "}).sort();\n"
      "  }).join(' | ');\n"
      "}\n"
      "// Paths per layer of a tube's cutting drawing.\n"
      "export function tubeLayers() {\n"
      "  add(kelo.sharedData.positionalArguments()[0]);\n"
      "  var cut = g.vertices().filter(function (v) { return node.workStepType(v) === 'tubeCutting'; })[0];\n"
      "  var layered = node.layered(cut);\n"
      "  return ['cuttingOuterContour', 'cuttingInnerContour', 'unfoldCuts', 'tubeOutlines'].map(function (name) {\n"
      "    return name + ':' + tubeCuttingLayerPaths(name, layered).length; }).join(' ');\n"
      "}\n"
      "// Rates of the laser cut: as the defaults have them, nitrogen at a quarter\n"
      "// of its rate, oxygen without a rate, or no rates at all.\n"
      "var laserRates = {\n"
      "  cheapN2: function (r) { return r.laserSheetCuttingGasId === 'N2' ? Object.assign({}, r, { rate: r.rate / 4 }) "
      ": r; },\n"
      "  noO2Rate: function (r) { return r.laserSheetCuttingGasId === 'O2' ? undefined : r; },\n"
      "  noRates: function () { return undefined; }\n"
      "};\n"
      "import { callApiFunction } from 'qrc:/js/src/external_api_shop.js';\n"
      "// What the shop learns of an uploaded model: per node its process and, for\n"
      "// purchased parts, whether the part can be forced to sheet metal.\n"
      "export function shopView() {\n"
      "  var path = kelo.sharedData.positionalArguments()[0];\n"
      "  var data = kelo.util.arrayBufferToString(kelo.util.toBase64(kelo.io.fs.readFile(path)));\n"
      "  callApiFunction('addData', JSON.stringify([[{ importId: 'model', data: data }]]));\n"
      "  var project = callApiFunction('createProjectObject', JSON.stringify([[]]));\n"
      "  var forcible = project.resources.canForceSheetPartData.map(function (e) { return e.canForce; });\n"
      "  return project.articles.map(function (a) { return a.nodes.map(function (n) { return n.processType; }); })\n"
      "    .join(' ') + ' | ' + forcible.join(' ');\n"
      "}\n"
      "import { getDeducedDataEntryOrThrow, deducedDataEntries } from 'qrc:/js/lib/deduceddata_config.js';\n"
      "// The deduced data of the plate's sheet by entry; read from the cut, and\n"
      "// from data whose entries are missing or of the wrong type.\n"
      "export function deducedEntries() {\n"
      "  add(kelo.sharedData.positionalArguments()[0]);\n"
      "  var sheet = g.vertices().filter(function (v) { return node.workStepType(v) === 'sheet'; })[0];\n"
      "  var cut = g.targets(sheet)[0];\n"
      "  function read(name, v, data) {\n"
      "    try { return String(JSON.stringify(getDeducedDataEntryOrThrow(name, v, data))); }\n"
      "    catch (e) { return String(e).split(kelo.util.toKey(v)).join('KEY'); }\n"
      "  }\n"
      "  return deducedDataEntries().map(function (name) { return read(name, sheet); }).concat([\n"
      "    read('sheetMaterial', cut), read('sheetMaterial', sheet, {}), read('laserSheetCuttingGas', sheet, {}),\n"
      "    read('targetsFitOnSheet', sheet, { targetsFitOnSheet: 'yes' })]).join(' | ');\n"
      "}\n"
      "import { computeSheetNestingInput } from 'qrc:/js/lib/nesting_input.js';\n"
      "// The nesting input of the plate's sheet when no sheet format takes its\n"
      "// part, in a release and a debug run: the sheet formats shrink before the\n"
      "// part is added (its sheet then knows it fits on none) or after.\n"
      "export function unnestedSheet() {\n"
      "  var a = kelo.sharedData.positionalArguments();\n"
      "  var small = kelo.tables.get('sheet').content.map(function (r) {\n"
      "    return Object.assign({}, r, { dimX: 20, dimY: 10 }); });\n"
      "  if (a[1] === 'before') { setInternalTable('sheet', small); }\n"
      "  add(a[0]);\n"
      "  if (a[1] === 'after') { setInternalTable('sheet', small); }\n"
      "  var sheet = g.vertices().filter(function (v) { return node.workStepType(v) === 'sheet'; })[0];\n"
      "  return [false, true].map(function (debug) {\n"
      "    kelo.util.setDebug(debug);\n"
      "    try { return JSON.stringify(computeSheetNestingInput(sheet)) + ''; }\n"
      "    catch (e) { return String(e); }\n"
      "    finally { kelo.util.setDebug(false); }\n"
      "  }).join(' | ') + ' | fits ' + node.deducedData(sheet).targetsFitOnSheet;\n"
      "}\n"
      "import { updateUserData, migrateSheetFilterSheetIds, updateDeducedData }\n"
      "  from 'qrc:/js/src/backend_hooks_import.js';\n"
      "// The import hooks on a job of two plates on one sheet and a purchased part\n"
      "// whose user data are as an older version wrote them.\n"
      "export function importHooks() {\n"
      "  var a = kelo.sharedData.positionalArguments();\n"
      "  add(a[0]); add(a[0]); add(a[1]);\n"
      "  var of = function (t) { return g.vertices().filter(function (v) { return node.workStepType(v) === t; }); };\n"
      "  function change(v, f) { var d = Object.assign({}, node.userData(v)); f(d);\n"
      "    kelo.graphManipulator.changeNodeUserData(v, d); }\n"
      "  change(of('sheet')[0], function (d) { d.testReportRequired = true; });\n"
      "  change(of('sheetCutting')[0], function (d) { delete d.testReportRequired;\n"
      "    d.articleUserData = Object.assign({}, d.articleUserData, { comment: 5, externalPartNumber: null });\n"
      "    d.materialCosts = 3; });\n"
      "  change(of('userDefinedBase')[0], function (d) { d.materialCosts = 12.5; d.unitTime = 2; });\n"
      "  var stored = of('sheetCutting').map(function (v) { return "
      "JSON.stringify(node.userData(v).testReportRequired); });\n"
      "  var migrated = updateUserData().map(function (e) {\n"
      "    var d = e.userData, t = node.workStepType(e.vertex), article = d.articleUserData || {};\n"
      "    return t + ' report=' + d.testReportRequired + ' comment=' + JSON.stringify(article.comment)\n"
      "      + ' partNumber=' + JSON.stringify(article.externalPartNumber) + ' materialCosts=' + d.materialCosts\n"
      "      + ' price=' + d.price + ' materialCostsPerPiece=' + d.materialCostsPerPiece + ' unitTime=' + d.unitTime\n"
      "      + ' unitTimePerPiece=' + d.unitTimePerPiece;\n"
      "  }).sort();\n"
      "  var sheet = of('sheet')[0];\n"
      "  function moved(list) {\n"
      "    try { return migrateSheetFilterSheetIds(list).map(function (e) {\n"
      "      return node.workStepType(e.vertex) + ':' + JSON.stringify(e.userData.sheetFilterSheetIds); }).join(' '); "
      "}\n"
      "    catch (e) { return String(e); }\n"
      "  }\n"
      "  var filters = [moved([{ sheetVertex: sheet, sheetFilterSheetIds: ['a', 'b'] }]),\n"
      "    moved([{ sheetVertex: sheet, sheetFilterSheetIds: [] }]), moved([{ sheetVertex: sheet }])];\n"
      "  var deduced = updateDeducedData().filter(function (e) {\n"
      "    return JSON.stringify(e.userData) !== JSON.stringify(node.deducedData(e.vertex)); }).length;\n"
      "  return [stored.join(','), migrated.join(' / '), filters.join(' / '),\n"
      "    updateDeducedData().length + ' nodes, ' + deduced + ' changed'].join(' | ');\n"
      "}\n"
      "// The models in one job, saved; the saved job read back into an empty one\n"
      "// and saved again.\n"
      "export function savedAgain() {\n"
      "  var a = kelo.sharedData.positionalArguments(), m = kelo.graphManipulator, fs = kelo.io.fs;\n"
      "  for (var i = 2; i < a.length; ++i) { add(a[i]); }\n"
      "  fs.writeFile(a[0], g.serialize());\n"
      "  m.clear();\n"
      "  var r = m.add([{ type: 'documentGraph', content: { data: fs.readFile(a[0]), id: 'job' } }]);\n"
      "  fs.writeFile(a[1], g.serialize());\n"
      "  return r.map(function (x) { return x.status; }).join(',') + ' ' + g.vertices().length;\n"
      "}\n"
      "export function addPart() {\n"
      "  var a = kelo.sharedData.positionalArguments(), path = a[0], rates = laserRates[a[1]];\n"
      "  if (rates) {\n"
      "    setInternalTable('laserSheetCuttingRate', kelo.tables.get('laserSheetCuttingRate').content.map(rates)\n"
      "      .filter(function (r) { return r !== undefined; }));\n"
      "  }\n"
      "  var r = kelo.graphManipulator.add([{ type: 'assembly', content: { data: kelo.io.fs.readFile(path), id: path } "
      "}]);\n"
      "  checkGraphAxioms();\n"
      "  return r.map(function (x) { return x.status; }).join(',') + ' | '\n"
      "    + g.vertices().map(describe).sort().join(' | ');\n"
      "}\n";

// What entry() makes of untouched article data: the object has no identifier, so it is printed as
// JSON, with its keys in this order. The constants below are built from this one while the program
// starts, in the order they stand in, so it has to stay above them.
const std::string articleUserData
    = "articleUserData={\"comment\":\"\",\"externalDrawingNumber\":\"\",\"externalPartNumber\":\"\","
      "\"externalRevisionNumber\":\"\",\"name\":\"\"}";
// Spells out what describe() returns for a cut plate: work-step type, process type and process id,
// then the eight entries of its keys array in that order. Material and gas appear by their
// identifier, the rest as JSON, hence the quotes around an empty comment. A key added to that
// array or moved in it changes this text, sheetNode and the longer texts written out in the cases.
std::string plateNodeCutWith(const std::string& gas)
{
    // The gas is the one part that varies: "O2" gives laserCuttingGas=O2, the result on the
    // default rates, and "N2" the text for the changed rate tables.
    return "sheetCutting laserSheetCutting laserSheetCuttingId material=global-1.0038 laserCuttingGas=" + gas
        + " testReportRequired=false comment=\"\" attachments=[] bendLineEngravingMode=\"none\" "
          "sheetFilterSheetIds=[] "
        + articleUserData;
}
// Oxygen cuts the default mild steel for less than nitrogen.
const std::string plateNode = plateNodeCutWith("O2");
// A dash stands for an entry that is undefined; a null would read "null". The sheet node of a
// fresh job carries just attachments and article data here. Its material, gas and fit are kept in
// its deduced data, which sharedSheet() prints instead.
const std::string sheetNode = "sheet sheet sheetId material=- laserCuttingGas=- testReportRequired=- comment=- "
                              "attachments=[] bendLineEngravingMode=- sheetFilterSheetIds=- "
    + articleUserData;

// Base of the tests that read model files. A test names a function exported by job.js, passes it
// models and options as positional arguments through Kelocli, and compares the text that the
// function returns. The JavaScript side thus decides the format, and an expected string is best
// read next to the function it belongs to.
class FreshInstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty path means that the model files are not there. GTEST_FAIL records the failure
        // and returns from SetUp, and gtest then skips the test body, so a checkout without the
        // models turns red instead of passing with nothing checked.
        fixtures = kelo::testing::fixturesRoot();
        if (fixtures.empty()) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent();
        }
        // Has to come before any run: the runs give this folder as --script-dir and name job.js
        // with -m.
        kelocli.writeScript(QStringLiteral("job.js"), jobModule);
    }

    // Root of the model files. The case tables hold paths relative to it, such as
    // generated/L90.step.
    std::filesystem::path fixtures;
    // gtest builds a new fixture object for each test, so no test gets a Kelocli object that
    // another one has used.
    Kelocli kelocli;
};

// The default tables offer die bending and laser cutting of mild steel; a
// bent part is cut as a flat of its own. A part is cut with the gas that cuts
// its pieces for the least money, oxygen on the default rates; a gas without
// a rate only when no gas has one (then the first the cutting tables name).
TEST_F(FreshInstallTest, SheetModelsGetTheirProcessAndInitialUserData)
{
    // rates names an entry of laserRates in job.js. "default" is no entry there, so addPart()
    // finds no function for it and leaves the rate table as shipped. The other three names rewrite
    // the table before the part is added, which matters because the gas already stands in the
    // node's initial user data.
    struct Case {
        const char* file;
        std::string expected;
        const char* rates = "default";
    };
    // A text starts with the import status, followed by the node descriptions sorted as text. A
    // space sorts before a letter, so "sheet sheet" comes ahead of "sheetBending", and that ahead
    // of "sheetCutting", whatever order the graph lists its vertices in. The plate's four rows
    // differ in the rates and the gas: with nitrogen at a quarter of its rate, or with oxygen left
    // without one, N2 replaces O2.
    const Case cases[] = {
        { "generated/plate_200x100.step", "success | " + sheetNode + " | " + plateNode },
        { "generated/plate_200x100.step", "success | " + sheetNode + " | " + plateNodeCutWith("N2"), "cheapN2" },
        { "generated/plate_200x100.step", "success | " + sheetNode + " | " + plateNodeCutWith("N2"), "noO2Rate" },
        { "generated/plate_200x100.step", "success | " + sheetNode + " | " + plateNodeCutWith("N2"), "noRates" },
        // The flat of a bent part is cut: its material is the bent part's.
        { "generated/L90.step",
            "success | " + sheetNode
                + " | sheetBending dieBending dieBendingId material=global-1.0038 laserCuttingGas=- "
                  "testReportRequired=false comment=\"\" attachments=[] bendLineEngravingMode=\"none\" "
                  "sheetFilterSheetIds=- "
                + articleUserData
                + " | sheetCutting laserSheetCutting laserSheetCuttingId material=- laserCuttingGas=O2 "
                  "testReportRequired=- comment=\"\" attachments=[] bendLineEngravingMode=\"none\" "
                  "sheetFilterSheetIds=[] articleUserData=-" },
        { "generated/tube_rect_60x40.step",
            "success | tube tube tubeId material=- laserCuttingGas=- testReportRequired=- comment=\"\" attachments=[] "
            "bendLineEngravingMode=- sheetFilterSheetIds=- "
                + articleUserData
                + " | tubeCutting tubeCutting tubeCuttingN2Id material=- laserCuttingGas=- testReportRequired=- "
                  "comment=\"\" attachments=[] bendLineEngravingMode=- sheetFilterSheetIds=- "
                + articleUserData },
    };
    for (const auto& c : cases) {
        // The plate occurs in four cases, so the file name alone would not tell which of them
        // failed.
        SCOPED_TRACE(std::string(c.file) + " " + c.rates);
        const QString path = QString::fromStdString((fixtures / c.file).string());
        // What follows the function name reaches the module as positional arguments: the path
        // becomes a[0] of addPart() and the name of the rates a[1]. The other runs of job.js pass
        // their arguments the same way.
        const RunResult result = kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(),
            QStringLiteral("-c"), QStringLiteral("-m"), QStringLiteral("job.js"), QStringLiteral("--function"),
            QStringLiteral("addPart"), path, QString::fromLatin1(c.rates) });
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        // Output that is not JSON gives a null document, from which value() reads undefined and
        // toString() an empty text. The comparison with "Success" then fails and prints the raw
        // output, with no crash on the way.
        const auto document = QJsonDocument::fromJson(result.out);
        EXPECT_EQ(document.object().value("type").toString(), QString("Success")) << result.out.toStdString();
        // Compares the whole text, so an additional node, an additional status or one changed
        // entry is enough to fail.
        EXPECT_EQ(document.object().value("return").toString().toStdString(), c.expected);
        // The answer and the log come on separate streams: the JSON is parsed from out, and
        // messages are searched for in err.
        const std::string err = result.err.toStdString();
        // The returned text says nothing about how the rules were found, so the log is searched as
        // well for a module that was looked for in vain.
        EXPECT_EQ(err.find("Script module not found"), std::string::npos) << err;
    }
}

// Sheet-metal parts whose countersinks no sheet step makes stay purchased
// parts, without costs until priced or forced; a warning names each and says
// why, and the shop is told that each can be forced to sheet metal.
TEST_F(FreshInstallTest, DetectedSheetMetalWithoutASheetStepIsBoughtWithAWarning)
{
    // The warning is the full sentence, reasons included, but without its level; the level is put
    // in front when the log is searched.
    struct Case {
        const char* file;
        const char* warning;
    };
    // The sentences differ in what the parentheses say: 4 or 16 countersinkings, and for the
    // tilted plate a second reason after a comma. The name in quotes is not the file name, so a
    // renamed fixture would leave the sentence as it is.
    const Case cases[] = {
        { "step/sm_front_panel_t2.step",
            "\"MMP.00.00.00.001 Front panel\" is sheet metal that no sheet step takes (it has 4 countersinkings); it "
            "becomes a purchased part, without costs until it is given a price or forced to sheet metal" },
        { "step/sm_base_tray_t2.step",
            "\"MMP.02.00.00.001 Base\" is sheet metal that no sheet step takes (it has 16 countersinkings); it "
            "becomes a purchased part, without costs until it is given a price or forced to sheet metal" },
        { "step/plate_kb_back_t2p5_tilted.step",
            "\"FINAL v9\" is sheet metal that no sheet step takes (it has 4 countersinkings, faces on no sheet "
            "surface); it becomes a purchased part, without costs until it is given a price or forced to sheet "
            "metal" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = QString::fromStdString((fixtures / c.file).string());
        // addPart() gets no second argument here, so its lookup in laserRates yields no function
        // and the default rates stay.
        const RunResult result = kelocli.run(
            { QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"), QStringLiteral("-m"),
                QStringLiteral("job.js"), QStringLiteral("--function"), QStringLiteral("addPart"), path });
        const auto document = QJsonDocument::fromJson(result.out);
        EXPECT_EQ(document.object().value("type").toString(), QString("Success")) << result.out.toStdString();
        const std::string nodes = document.object().value("return").toString().toStdString();
        // rfind with position 0 tests for a prefix. The descriptions are sorted, and the sheet,
        // tube and joining types sort before "userDefinedBase", so finding this one first also
        // shows that the part got no sheet or cutting node. The user data behind the process type
        // are left open.
        EXPECT_EQ(nodes.rfind("success | userDefinedBase externalPart ", 0), 0u) << nodes;
        const std::string err = result.err.toStdString();
        // Searching with the level in front makes sure that the sentence is logged as a warning
        // and not merely at some other level.
        EXPECT_NE(err.find("[warning] " + std::string(c.warning)), std::string::npos) << err;
        // The shop is told that the part can be made of sheet metal when forced.
        const RunResult shop = kelocli.run(
            { QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"), QStringLiteral("-m"),
                QStringLiteral("job.js"), QStringLiteral("--function"), QStringLiteral("shopView"), path });
        // shopView() loads the model again through the shop's calls, in a run of its own. Before
        // the | sign stand the process types of the nodes, article by article, after it the flags
        // that say whether a part can be forced. One article with one node gives "externalPart",
        // and the single flag gives "true".
        EXPECT_EQ(
            QJsonDocument::fromJson(shop.out).object().value("return").toString().toStdString(), "externalPart | true")
            << shop.out.toStdString() << shop.err.toStdString();
    }
}

// sharedSheet() adds the plate twice and describes the graph, stores it, clears it, reads it back
// and describes it again. It returns the first description alone when both agree; otherwise the
// second follows after a <> sign. The comparison below therefore checks the round trip too. In its
// first part "sheet 2" is one sheet node with two targets, so two plates give three nodes, not
// four.
TEST_F(FreshInstallTest, PlatesOfOneThicknessShareTheirSheetAndComeBackFromTheStoredJob)
{
    const QString path = QString::fromStdString((fixtures / "generated/plate_200x100.step").string());
    // The second argument is the file the job is stored in and read back from, placed in the home
    // folder of this Kelocli.
    const RunResult result = kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"),
        QStringLiteral("-m"), QStringLiteral("job.js"), QStringLiteral("--function"), QStringLiteral("sharedSheet"),
        path, kelocli.home() + QStringLiteral("/job.kelo") });
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    const auto document = QJsonDocument::fromJson(result.out);
    EXPECT_EQ(document.object().value("type").toString(), QString("Success")) << result.out.toStdString();
    // The sheet's deduced data: material, cutting process, gas and fit.
    EXPECT_EQ(document.object().value("return").toString().toStdString(),
        "sheet 2 global-1.0038 laserSheetCuttingId O2 true | " + sheetNode + " | " + plateNode + " | " + plateNode);
    const std::string err = result.err.toStdString();
    // The type of the answer does not cover the log, so the log is checked on its own.
    EXPECT_EQ(err.find("[error]"), std::string::npos) << err;
}

// The deduced data of a sheet node read entry by entry: only from a sheet
// node, and each entry only when it holds a value of its type (the gas and
// the sheet filter may be absent).
TEST_F(FreshInstallTest, DeducedDataAreReadByEntry)
{
    // The plate's sheet node supplies the complete data. The other reads go to the cutting node,
    // which is a target of that sheet, and to data made up in the module: an empty object, and one
    // whose fit is the text "yes".
    const QString path = QString::fromStdString((fixtures / "generated/plate_200x100.step").string());
    const RunResult result
        = kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"), QStringLiteral("-m"),
            QStringLiteral("job.js"), QStringLiteral("--function"), QStringLiteral("deducedEntries"), path });
    const auto answer = QJsonDocument::fromJson(result.out).object();
    EXPECT_EQ(answer.value("type").toString(), QString("Success")) << result.out.toStdString();
    // Nine results: the sheet's five entries in the order of deducedDataEntries(), then four
    // probes. The fourth entry is undefined because no sheet filter is set. Of the probes, the
    // cutting node is refused as a vertex, an empty object lacks the material, its absent gas is
    // accepted as undefined, and "yes" is refused because it is a text where the fit holds true or
    // false. The module puts KEY in place of the vertex key, so the texts do not depend on its
    // value.
    EXPECT_EQ(answer.value("return").toString().toStdString(),
        "{\"identifier\":\"global-1.0038\"} | {\"identifier\":\"O2\"} | \"laserSheetCuttingId\" | undefined | true | "
        "Error: Get UserData entry \"sheetMaterial\" for incompatible vertex with key \"KEY\" | "
        "Error: No DeducedData entry for key \"sheetMaterial\" and vertex \"KEY\" | undefined | "
        "Error: No DeducedData entry for key \"targetsFitOnSheet\" and vertex \"KEY\"");
}

// What a fresh install reports on each node; the tube is nested onto a bar of
// its profile.
// A sheet node gets no nesting input when no sheet format takes its part. A
// debug run insists that the node's deduced data say so already: formats
// that shrink after the node was filled leave it claiming a fit.
TEST_F(FreshInstallTest, ASheetWithoutAFittingFormatGetsNoNestingInput)
{
    // The formats become 20 x 10 mm, too small for the 200 x 100 mm plate. A text holds the
    // nesting input of the release run, that of the debug run, and the fit stored on the sheet
    // node. With "before" the node was filled from the small formats, and all three agree. With
    // "after" the stored fit is still true, and the debug pass alone reports the contradiction.
    const std::pair<const char*, const char*> cases[] = {
        { "before", "undefined | undefined | fits false" },
        { "after", "undefined | Error: Assertion failure: Wrong filling. | fits true" },
    };
    const QString path = QString::fromStdString((fixtures / "generated/plate_200x100.step").string());
    for (const auto& [when, expected] : cases) {
        SCOPED_TRACE(when);
        // Both passes happen in one run of the program: the module switches debug on for the
        // second and off again in a finally block, so an assertion does not leave it on.
        const RunResult result = kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(),
            QStringLiteral("-c"), QStringLiteral("-m"), QStringLiteral("job.js"), QStringLiteral("--function"),
            QStringLiteral("unnestedSheet"), path, QString::fromLatin1(when) });
        const auto answer = QJsonDocument::fromJson(result.out).object();
        EXPECT_EQ(answer.value("type").toString(), QString("Success")) << result.out.toStdString();
        // An undefined input is turned into the word "undefined" and an assertion into the text of
        // its error, which lets one string cover both outcomes.
        EXPECT_EQ(answer.value("return").toString().toStdString(), expected);
    }
}

// A job that an older version wrote comes up to date through the import
// hooks: the cutting node without a test report flag takes its sheet's, an
// article text that is not text is emptied, the old material costs and unit
// time move to their entries (a purchased part keeps its costs as "price")
// and stay; an older sheet node's filter moves to each of its cutting nodes.
TEST_F(FreshInstallTest, TheImportHooksBringAnOlderJobUpToDate)
{
    // importHooks() adds the plate twice and the bought part once, then makes the data old before
    // it calls the hooks: the sheet gets a report flag of true, the first cutting node loses its
    // own flag and gets a number as comment and null as part number, and costs and times go under
    // their old names.
    const QString plate = QString::fromStdString((fixtures / "generated/plate_200x100.step").string());
    const QString bought = QString::fromStdString((fixtures / "step/sm_front_panel_t2.step").string());
    // The hooks return lists of vertices with their new data. The module prints these lists and
    // does not write them back, so the stored flags, the migrated data and the deduced data in the
    // answer all belong to one and the same job.
    const RunResult result
        = kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"), QStringLiteral("-m"),
            QStringLiteral("job.js"), QStringLiteral("--function"), QStringLiteral("importHooks"), plate, bought });
    const auto answer = QJsonDocument::fromJson(result.out).object();
    EXPECT_EQ(answer.value("type").toString(), QString("Success")) << result.out.toStdString();
    // The fields of a node that the hooks have nothing to move for. The module prints undefined as
    // a word, so an entry that turns up unasked on such a node would show.
    const std::string untouched = "comment=\"\" partNumber=\"\" materialCosts=undefined price=undefined "
                                  "materialCostsPerPiece=undefined unitTime=undefined unitTimePerPiece=undefined";
    // Four groups: stored report flags, migrated nodes, filter moves, deduced data. The cutting
    // node with report=true is the one that lost its flag and took the sheet's; the other keeps
    // its false. Costs of 3 reach materialCostsPerPiece and no price, while the bought part's 12.5
    // reach price and its time of 2 reaches unitTimePerPiece. A filter of "a" and "b" goes to both
    // cutting nodes, an empty one yields no entry, and an absent one is an assertion.
    EXPECT_EQ(answer.value("return").toString().toStdString(),
        // The first cutting node's stored flag is missing, the second's false.
        ",false | sheet report=true " + untouched + " / sheetCutting report=false " + untouched
            + " / sheetCutting report=true comment=\"\" partNumber=\"\" materialCosts=3 price=undefined "
              "materialCostsPerPiece=3 unitTime=undefined unitTimePerPiece=undefined"
              " / userDefinedBase report=undefined comment=\"\" partNumber=\"\" materialCosts=12.5 price=12.5 "
              "materialCostsPerPiece=undefined unitTime=2 unitTimePerPiece=2"
              // A filter, an empty one, none.
              " | sheetCutting:[\"a\",\"b\"] sheetCutting:[\"a\",\"b\"] /  / Error: Assertion failure: Missing "
              "sheet filter."
              // The deduced data of this version's nodes have every entry.
              " | 4 nodes, 0 changed");
}

// manufacturingStates() prints per node its work step, the resulting level and its constraints as
// type:level:message. The state is computed when the function asks for it, after the table named
// by the second argument has been emptied. A part that was nested and given its process on full
// tables can thus be judged against reduced ones.
TEST_F(FreshInstallTest, NodesGetTheirManufacturingState)
{
    // type decides which field of the answer is compared with expected. tables names what is to be
    // emptied, and "default" matches none of the names the module knows, so nothing is.
    struct Case {
        const char* file;
        const char* type;
        const char* expected;
        const char* tables = "default";
    };
    // An empty constraint list leaves the blank behind the level, which is why "info" is followed
    // by two spaces before a | sign and by one at the end. Emptying the formats turns both plate
    // nodes to recoverableError; emptying the tubes or the tube cutting processes touches the
    // cutting node alone, and the tube node stays at info.
    const Case cases[] = {
        { "generated/plate_200x100.step", "Success", "sheet info  | sheetCutting info " },
        { "generated/L90.step", "Success", "sheet info  | sheetBending info  | sheetCutting info " },
        // Holes 6.3 mm from the bend lines, within the 8.3 mm that the 16 mm die
        // reaches into the flat part.
        { "step/sm_hat_bracket_t2.step", "Success",
            "sheet info  | sheetBending warning constraintContourInBend:warning:Inner contour in bend or die zone!  "
            "Blue contours could be deformed | sheetCutting info " },
        // Two bends of the 0.8 mm cover have no die in the tables.
        { "step/sm_cover_t0p8.step", "Success",
            "sheet info  | sheetBending warning constraintNoBendDieAssigned:warning:No die assigned | sheetCutting "
            "info " },
        { "generated/tube_rect_60x40.step", "Success", "tube info  | tubeCutting info " },
        // The format of the nesting gone: neither the sheet nor its cut has one.
        { "generated/plate_200x100.step", "Success",
            "sheet recoverableError constraintSheetNotAvailable:recoverableError:Sheet not available | sheetCutting "
            "recoverableError constraintSheetNotAvailable:recoverableError:Sheet not available",
            "noSheetFormats" },
        { "generated/tube_rect_60x40.step", "Success",
            "tube info  | tubeCutting recoverableError constraintTubeNotAvailable:recoverableError:Tube not available",
            "noTubes" },
        { "generated/tube_rect_60x40.step", "Success",
            "tube info  | tubeCutting recoverableError "
            "constraintTubeCuttingProcessCompatibility:recoverableError:Process not applicable",
            "noTubeProcesses" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.tables);
        const QString path = QString::fromStdString((fixtures / c.file).string());
        const RunResult result = kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(),
            QStringLiteral("-c"), QStringLiteral("-m"), QStringLiteral("job.js"), QStringLiteral("--function"),
            QStringLiteral("manufacturingStates"), path, QString::fromLatin1(c.tables) });
        const auto answer = QJsonDocument::fromJson(result.out).object();
        EXPECT_EQ(answer.value("type").toString(), QString(c.type)) << result.out.toStdString();
        // The field follows the expected type, so a case that expected a refusal would compare the
        // error text. The cases above all expect Success.
        const auto text = answer.value(QString(c.type) == "Success" ? "return" : "error").toString().toStdString();
        EXPECT_EQ(text, c.expected);
    }
}

// dieChoices() prints per bend its descriptor, the type of the choice, upper and lower die group,
// thickness, inner radius and round deduction, parted by colons. Here the type is "database", a
// die from the tables; processes() counts the other type, "neutralAxis", for bends that have none.
TEST_F(FreshInstallTest, BendsGetTheirDiesFromTheDefaultTables)
{
    // The L has one bend, the U two and the hat four, numbered from 0, and within a part they end
    // with the same dies. The last number is the deduction for the rounded bend, not the sharp one
    // that the table holds: for the L the row's -3.994 becomes -2.037.
    const std::pair<const char*, const char*> cases[] = {
        // 2 mm: the 16 mm die; the table gives a sharp deduction of -4 at 90°.
        { "generated/L90.step", "0:database:Trumpf_OWR0.5/Trumpf_EVG16W30:2:2.560:-2.037" },
        { "generated/U90.step",
            "0:database:Trumpf_OWR0.5/Trumpf_EVG20W30:3:3.200:-3.148 "
            "1:database:Trumpf_OWR0.5/Trumpf_EVG20W30:3:3.200:-3.148" },
        { "generated/hat4.step",
            "0:database:Trumpf_OWR2.0/Trumpf_EVG08W30:1.5:2.000:-1.517 "
            "1:database:Trumpf_OWR2.0/Trumpf_EVG08W30:1.5:2.000:-1.517 "
            "2:database:Trumpf_OWR2.0/Trumpf_EVG08W30:1.5:2.000:-1.517 "
            "3:database:Trumpf_OWR2.0/Trumpf_EVG08W30:1.5:2.000:-1.517" },
    };
    for (const auto& [file, expected] : cases) {
        SCOPED_TRACE(file);
        const QString path = QString::fromStdString((fixtures / file).string());
        const RunResult result = kelocli.run(
            { QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"), QStringLiteral("-m"),
                QStringLiteral("job.js"), QStringLiteral("--function"), QStringLiteral("dieChoices"), path });
        const auto answer = QJsonDocument::fromJson(result.out).object();
        EXPECT_EQ(answer.value("type").toString(), QString("Success")) << result.out.toStdString();
        EXPECT_EQ(answer.value("return").toString().toStdString(), expected);
        const std::string err = result.err.toStdString();
        EXPECT_EQ(err.find("[error]"), std::string::npos) << err;
    }
}

// The rows picked by hand from the default deduction table are the dies the
// part gets: for the 2 mm L the 16 mm opening (radius 2.56, nearest 2.41), for
// the 3 mm U the 20 mm one, for the 1.5 mm hat the 2 mm punch on 8 mm.
TEST_F(FreshInstallTest, TheDiesOfEachBendAreTheRowsAPersonPicks)
{
    // handPicked() works the choice out again from the raw tables and compares it with the
    // program's. For the L the outer radius is 2.56 + 2 = 4.56 mm, and 2 x 4.56 x tan 45° - 3.994
    // - 1.5708 x 4.56 gives 9.12 - 3.994 - 7.163 = -2.037, the last number before the verdict. The
    // number before that is the sharp deduction as the table has it.
    const std::pair<const char*, const char*> cases[] = {
        { "generated/L90.step", "0:Trumpf_OWR0.5/Trumpf_EVG16W30:2.56:-3.994:-2.037:chosen" },
        { "generated/U90.step",
            "0:Trumpf_OWR0.5/Trumpf_EVG20W30:3.2:-5.809:-3.148:chosen "
            "1:Trumpf_OWR0.5/Trumpf_EVG20W30:3.2:-5.809:-3.148:chosen" },
        { "generated/hat4.step",
            "0:Trumpf_OWR2.0/Trumpf_EVG08W30:2:-3.019:-1.517:chosen "
            "1:Trumpf_OWR2.0/Trumpf_EVG08W30:2:-3.019:-1.517:chosen "
            "2:Trumpf_OWR2.0/Trumpf_EVG08W30:2:-3.019:-1.517:chosen "
            "3:Trumpf_OWR2.0/Trumpf_EVG08W30:2:-3.019:-1.517:chosen" },
    };
    for (const auto& [file, expected] : cases) {
        SCOPED_TRACE(file);
        const QString path = QString::fromStdString((fixtures / file).string());
        // The module rounds a row's radius to 1/32 mm before it measures the distance to the
        // target: 2.56 counts as 82/32 = 2.5625, which is 0.1525 from 2.41. By then the rows are
        // narrowed to the nearest thickness, the bend's angle, an opening the flanges allow, and a
        // radius that reaches the target when multiplied by 1.75, here 4.48 against 2.41. The
        // priority of the die pair is compared before this distance.
        const RunResult result = kelocli.run(
            { QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"), QStringLiteral("-m"),
                QStringLiteral("job.js"), QStringLiteral("--function"), QStringLiteral("handPicked"), path });
        const auto answer = QJsonDocument::fromJson(result.out).object();
        EXPECT_EQ(answer.value("type").toString(), QString("Success")) << result.out.toStdString();
        // "chosen" demands the same die groups, and a radius and deductions that agree within
        // 1e-9. The printed decimals are there for the reader; the verdict is the finer check. A
        // different choice by the program would read "not chosen" behind the row picked by hand.
        EXPECT_EQ(answer.value("return").toString().toStdString(), expected);
    }
}

// 200 x 100 less ten holes of 5 to 12 mm; the part is no nesting, which
// extractNesting answers without an error.
TEST_F(FreshInstallTest, TheFlatOutlineIsReadableFromAModule)
{
    // flatOutline() looks at the first cutting node it finds, and the plate has just the one.
    const QString path = QString::fromStdString((fixtures / "generated/plate_200x100.step").string());
    const RunResult result
        = kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"), QStringLiteral("-m"),
            QStringLiteral("job.js"), QStringLiteral("--function"), QStringLiteral("flatOutline"), path });
    const auto answer = QJsonDocument::fromJson(result.out).object();
    EXPECT_EQ(answer.value("type").toString(), QString("Success")) << result.out.toStdString();
    // In order: one piece, ten holes, the area, the extent, no overlapping areas, and what became
    // of extractNesting. The full rectangle has 20000 mm2, so the holes take 579.57 mm2. The
    // module catches an exception from extractNesting and would print its text in place of "read",
    // so a refusal there shows in this comparison and does not end the run.
    EXPECT_EQ(answer.value("return").toString().toStdString(), "1 10 19420.43 200.00x100.00 0 | read");
}

// Sheet models added with multiplicities through the program's own hooks and
// tables: every sheet node's nestings place every copy its cutting nodes ask for.
TEST_F(FreshInstallTest, SheetNodesNestEveryCopyOfTheirParts)
{
    // The list is extended below because nestedSheets() takes its arguments in pairs, a model and
    // its number of copies, and steps through them by two. A model without a number would shift
    // the pairs after it.
    QStringList arguments { QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"),
        QStringLiteral("-m"), QStringLiteral("job.js"), QStringLiteral("--function"), QStringLiteral("nestedSheets") };
    // Parts of different shape and thickness meet in one job. The copies are set on the nodes that
    // a model has just added and that have no targets; the module finds them by comparing the root
    // ids before and after the import, so the number given for one model does not reach the nodes
    // of an earlier one.
    for (const auto& [file, count] : { std::pair { "generated/plate_200x100.step", 7 },
             std::pair { "generated/L90.step", 12 }, std::pair { "step/sm_hat_bracket_t2.step", 3 } }) {
        arguments << QString::fromStdString((fixtures / file).string()) << QString::number(count);
    }
    // The text has per sheet node the copies wanted and the copies placed, where a nesting counts
    // its parts times its multiplicity. 12 L profiles and 3 hat brackets make 15 for the 2 mm
    // sheet, and the 7 plates stand alone. The pairs are sorted as text, so "15 15" comes before
    // "7 7".
    const RunResult result = kelocli.run(arguments);
    const auto answer = QJsonDocument::fromJson(result.out).object();
    ASSERT_EQ(answer.value("type").toString(), QString("Success")) << result.out.toStdString();
    // The two 2 mm parts share one sheet node, the 1.5 mm plate has its own.
    EXPECT_EQ(answer.value("return").toString().toStdString(), "15 15 | 7 7");

    // A hundred and fifty copies of the plate, nested under the hooks' time
    // limit of a tenth of a second: every copy is placed.
    const RunResult many = kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"),
        QStringLiteral("-m"), QStringLiteral("job.js"), QStringLiteral("--function"), QStringLiteral("nestedSheets"),
        QString::fromStdString((fixtures / "generated/plate_200x100.step").string()), QStringLiteral("150") });
    const auto manyAnswer = QJsonDocument::fromJson(many.out).object();
    ASSERT_EQ(manyAnswer.value("type").toString(), QString("Success")) << many.out.toStdString();
    // One sheet node with 150 copies wanted and 150 placed. Had the node no nesting at all, the
    // module would answer "150 none".
    EXPECT_EQ(manyAnswer.value("return").toString().toStdString(), "150 150");
}

// The tube models added with multiplicities through the program's hooks and
// tables: each tube node nests every copy onto 6 m bars of its profile, the
// round tube (300 mm) 19 to a bar and the rectangular one (250 mm) 23 with the
// 10 mm nesting distance; nesting again gives the same bars. A profile the
// tables do not have gets no bar and no nesting.
TEST_F(FreshInstallTest, TubeNodesNestEveryCopyOntoBars)
{
    // expected is a std::string because most rows put it together from the two pieces below.
    struct Case {
        const char* file;
        int count;
        std::string expected;
    };
    // What stays the same for the round tube: the bar's identifier and length, the part's length
    // with three decimals, and behind the | sign the bar length that the nesting used.
    const std::string round = "AlMg3-din-en-755-2-circ-40x2-6000 6000 300.000 | 6000 ";
    // The module's own checks on a nesting. "long enough" compares the total length of the bars
    // used with that of the parts, for 45 round tubes 3 x 6000 = 18000 mm against 13500 mm.
    // "overfilled" counts placed parts that reach past the end of their bar by more than 1e-6 mm.
    const std::string valid = " long enough true overfilled 0";
    // A layout reads as bars x parts per bar, and layouts are joined by a plus: 2x19+1x7 is 45
    // parts on three bars. 19 round tubes with 18 gaps take 5700 + 180 = 5880 mm, while 20 would
    // need 6190. Of the rectangular tube 23 take 5750 + 220 = 5970 mm, and 24 would need 6230. The
    // counts 1, 19 and 45 cover a single part, a full bar and a job that needs a second layout.
    const Case cases[] = {
        { "generated/tube_round_40.step", 1, round + "1x1 placed 1" + valid },
        { "generated/tube_round_40.step", 19, round + "1x19 placed 19" + valid },
        { "generated/tube_round_40.step", 45, round + "2x19+1x7 placed 45" + valid },
        { "generated/tube_rect_60x40.step", 50,
            "AlMg3-din-en-755-2-rect-60x40x3-6000 6000 250.000 | 6000 2x23+1x4 placed 50" + valid },
        // No profile of the tables is 0.8 mm wide: no bar, no nesting.
        { "step/tube_square_perforated_1to48.step", 3, "no bar 50.800 | none" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " x" + std::to_string(c.count));
        const QString path = QString::fromStdString((fixtures / c.file).string());
        // tubeBars() sets the copies, reads the nesting, forces the tube node to the process it
        // already has and reads the nesting again. If the second result differs, it is added after
        // a <> sign, so an equal text below also means that the nesting can be repeated.
        const RunResult result = kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(),
            QStringLiteral("-c"), QStringLiteral("-m"), QStringLiteral("job.js"), QStringLiteral("--function"),
            QStringLiteral("tubeBars"), path, QString::number(c.count) });
        const auto answer = QJsonDocument::fromJson(result.out).object();
        // ASSERT leaves the loop as well, so the cases after a failed run are not tried.
        ASSERT_EQ(answer.value("type").toString(), QString("Success")) << result.out.toStdString();
        EXPECT_EQ(answer.value("return").toString().toStdString(), c.expected);
        const std::string err = result.err.toStdString();
        // Holds for the last case too: a tube whose profile is not in the tables gets no nesting,
        // and that is not logged as an error.
        EXPECT_EQ(err.find("[error]"), std::string::npos) << err;
    }
}

// The bar of a tube-cutting node: of its profile, material and specification,
// in stock, long enough for the part and the clamping, the longest of them;
// what pieces take of bars, gross (whole pieces per bar) and net (their
// volume against the bar's: the model's volume back within 0.001 %).
TEST_F(FreshInstallTest, TubeCuttingNodesTakeTheLongestSuitableBar)
{
    // The module replaces the tube table by seven rows. Four are 9000 mm long but wrong in one
    // point each, be it profile, material, specification or a stock of 0, so one of them would win
    // if its rule were not applied. The row of 299 mm is too short for the 300 mm part. That
    // leaves 6000 and 6500 mm. The latter has no row in the stock table and still counts as
    // available.
    const QString path = QString::fromStdString((fixtures / "generated/tube_round_40.step").string());
    // 45 is the number of copies, the numerator of the gross figures. The net figure is turned
    // back into a volume per piece: times the bar's 6000 mm and the ring between the radii 20 and
    // 18 mm, pi x (400 - 324), divided by the copies, it has to meet the model's volume.
    const RunResult result = kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"),
        QStringLiteral("-m"), QStringLiteral("job.js"), QStringLiteral("--function"), QStringLiteral("tubeChoice"),
        path, QStringLiteral("45") });
    const auto answer = QJsonDocument::fromJson(result.out).object();
    // Ten values are compared next: the first bar's length, the chosen row and its length, the
    // gross use on it and on a 6000 mm bar, the net check, and four times undefined. The first
    // undefined is for a bar of 299 mm, which takes no piece. The other three come after the
    // clamping length was set to 6201 mm: even the longest bar then leaves 6500 - 6201 = 299 mm,
    // one short of the part.
    ASSERT_EQ(answer.value("type").toString(), QString("Success")) << result.out.toStdString();
    // 6500 mm take 21 pieces (45 / 21), 6000 mm 19 (45 / 19).
    EXPECT_EQ(answer.value("return").toString().toStdString(),
        "6000 longest 6500 2.1429 2.3684 true undefined undefined undefined undefined");
}

// The cut flat of the L profile (its two holes the smallest contours) and its
// 40 mm bend line against limits set in the tables.
TEST_F(FreshInstallTest, ContourAreasAndBendLinesAreCheckedAgainstTheirLimits)
{
    // limits() measures the part first and sets the limits from those figures, so the smallest
    // contour area need not be written down here.
    const QString path = QString::fromStdString((fixtures / "generated/L90.step").string());
    // The three bend line rows show which one is applied. The 1 mm row would allow 1000 mm and
    // flag nothing, and the 3 mm row would allow 1 mm and flag the line at once. The 2 mm row is
    // the one that gives false at the line's own length and true when its limit is 0.01 mm
    // shorter.
    const RunResult result = kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"),
        QStringLiteral("-m"), QStringLiteral("job.js"), QStringLiteral("--function"), QStringLiteral("limits"), path });
    const auto answer = QJsonDocument::fromJson(result.out).object();
    EXPECT_EQ(answer.value("type").toString(), QString("Success")) << result.out.toStdString();
    // After the bend line's length come two pairs, each contour check/bend line check, where true
    // means violated. Both limits are inclusive: a value equal to its limit gives false, and
    // moving the limits by 0.01 against the part, the area up and the length down, turns both to
    // true.
    EXPECT_EQ(answer.value("return").toString().toStdString(), "40.00 false/false true/true");
}

// The front panel and the base tray, bought parts by themselves, forced to
// sheet bending: every bend gets dies of the tables. The front panel's flat is
// its DXF's 417.693 x 197.893 less 0.44 per bend: the shipped rows bend 2 mm
// with the 2.56 mm radius of the 16 mm die, where the CAD system took R 2.4
// at K 0.47 (the hat bracket's flat differs from its DXF by the same 0.44 per
// bend). The fixtures hold no flat pattern of the base tray.
TEST_F(FreshInstallTest, PartsForcedToSheetBendingUnfoldWithTheirDies)
{
    // Left of the arrow stands the job as imported, right of it the job after the process was
    // changed. 4/0 means four bends, none of them left to the neutral axis. The front panel is
    // 0.881 mm smaller than its DXF in both directions, 417.693 - 416.812 and 197.893 - 197.012.
    // That is two bends of 0.44 mm each way and accounts for all four.
    const std::pair<const char*, const char*> cases[] = {
        { "step/sm_front_panel_t2.step",
            "userDefinedBase:externalPartId -> sheet:sheetId sheetBending:dieBendingId:4/0 "
            "sheetCutting:laserSheetCuttingId:416.812x197.012" },
        { "step/sm_base_tray_t2.step",
            "userDefinedBase:externalPartId -> sheet:sheetId sheetBending:dieBendingId:10/0 "
            "sheetCutting:laserSheetCuttingId:808.012x612.012" },
    };
    for (const auto& [file, expected] : cases) {
        SCOPED_TRACE(file);
        const QString path = QString::fromStdString((fixtures / file).string());
        // forced() changes the process of the first vertex in the graph. This hits the right node
        // because these models come in as a single bought part; a second node would show in the
        // text before the arrow. After the change the module checks the graph's axioms before it
        // answers.
        const RunResult result = kelocli.run(
            { QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"), QStringLiteral("-m"),
                QStringLiteral("job.js"), QStringLiteral("--function"), QStringLiteral("forced"), path });
        const auto answer = QJsonDocument::fromJson(result.out).object();
        EXPECT_EQ(answer.value("type").toString(), QString("Success")) << result.out.toStdString();
        EXPECT_EQ(answer.value("return").toString().toStdString(), expected);
        const std::string err = result.err.toStdString();
        EXPECT_EQ(err.find("[error]"), std::string::npos) << err;
    }
}

// The hat bracket's flat part on the default bend deductions: 174.02 x 90
// with its seven holes, the same when its DXF is read back.
TEST_F(FreshInstallTest, TheFlatOutlineOfABentPartIsWrittenAsDxfAndSvg)
{
    const QString path = QString::fromStdString((fixtures / "step/sm_hat_bracket_t2.step").string());
    // flatExport() renders one scene twice. The DXF is read back into a flat part with a tolerance
    // of 0.01 and measured by the same function as the source. Of the SVG, the module looks at the
    // opening tag and at whether a path follows.
    const RunResult result
        = kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"), QStringLiteral("-m"),
            QStringLiteral("job.js"), QStringLiteral("--function"), QStringLiteral("flatExport"), path });
    const auto answer = QJsonDocument::fromJson(result.out).object();
    EXPECT_EQ(answer.value("type").toString(), QString("Success")) << result.out.toStdString();
    // The two measured texts are rounded, so the third field compares the corners of both bounding
    // boxes within 0.01 mm. It would also notice an outline that kept its size but moved, which
    // the sizes cannot show. The last field is the SVG check.
    EXPECT_EQ(answer.value("return").toString().toStdString(),
        "174.02x90.00 7 holes 13287.4 | success 174.02x90.00 7 holes 13287.4 | true | true");
}

// The nested assembly: two sub-assemblies joined in steps of their own; the
// parts have no article names yet.
TEST_F(FreshInstallTest, AJoiningReadsAsNamedPartsWithTheirSubJoiningsAndComesBackFromItsExchangeForm)
{
    // The module takes as root the joining node that has no targets. As the counterpart it takes
    // the first cutting node, a part without a joining of its own, to provoke the first refusal.
    const QString path = QString::fromStdString((fixtures / "step/asm_as1_nested.step").string());
    const RunResult result
        = kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"), QStringLiteral("-m"),
            QStringLiteral("job.js"), QStringLiteral("--function"), QStringLiteral("joinings"), path });
    const auto answer = QJsonDocument::fromJson(result.out).object();
    EXPECT_EQ(answer.value("type").toString(), QString("Success")) << result.out.toStdString();
    // In the first field a comma parts the entries of a step, a semicolon the steps, and braces
    // hold the joining of a sub-assembly; a pair of quotes is an empty article name. Then: the
    // exchange form is recognised, and it turns back into a joining of the same assemblies. The
    // cutting node has no internal joining, hence the empty fourth field. The second refusal comes
    // from a deep copy whose first assembly key was replaced by an unknown one, which leaves the
    // original form intact.
    EXPECT_EQ(answer.value("return").toString().toStdString(),
        "\"\"{\"\",\"\";\"\"};\"\"{\"\"{\"\";\"\"},\"\"{\"\";\"\"},\"\"{\"\";\"\"};\"\"},\"\"{\"\"{\"\";\"\"},"
        "\"\"{\"\";\"\"},\"\"{\"\";\"\"};\"\"};\"\" | true | true |  | Error: toAssembly(): Missing joining | "
        "Error: findAssembly(): Missing assembly");
}

// The profile of four bends, 30, 60, -45 and 120 degrees, in 1 mm steel; the
// upper dies (radius 0.5, 1, 0.5, 2) reach (pi - |angle|) times their radius.
TEST_F(FreshInstallTest, DrawingsOfABentPartShowItsBendLinesDiesAndMaterial)
{
    // The reach at the end of the text follows from angle and die. 30 degrees leave pi - 0.524 =
    // 2.618, times 0.5 is 1.309; 120 degrees leave 1.047, times 2 is 2.094. The absolute angle
    // counts, so -45 degrees give 2.356 x 0.5 = 1.178. The signed angle would give a larger value
    // there.
    const QString path = QString::fromStdString((fixtures / "generated/mixed4.step").string());
    // drawings() sets the four engraving modes one after another on the cutting node and fetches
    // the node anew after each change. It ends with "all", so the labels and headers read
    // afterwards belong to that state.
    const RunResult result
        = kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"), QStringLiteral("-m"),
            QStringLiteral("job.js"), QStringLiteral("--function"), QStringLiteral("drawings"), path });
    const auto answer = QJsonDocument::fromJson(result.out).object();
    EXPECT_EQ(answer.value("type").toString(), QString("Success")) << result.out.toStdString();
    // Three bends have a positive angle and one a negative, which matches 3 lines for upwardOnly
    // and 1 for downwardOnly, together the 4 of all. A label is upper die/lower die@angle:z value,
    // and the die names contain slashes themselves. In the headers, true stands for an identifier
    // that fits a time stamp pattern. A time stamp differs between runs, so the module tests the
    // pattern and leaves the text out.
    EXPECT_EQ(answer.value("return").toString().toStdString(),
        "none:0 upwardOnly:3 downwardOnly:1 all:4 | "
        "OW210/S R0.5/28 H239.8/EV/S W5/30 R0.6@30:1 OW210/S R1/28 H240/EV/S W5/30 R0.6@60:1 "
        "OW210/S R0.5/28 H239.8/EV/S W5/30 R0.6@-45:1 OW200/K R2/86 H119.2/EV002 W8/30 R1@120:1 | "
        "1.0038 global-1.0038 1 true \"\", 1.0038 global-1.0038 1 true \"\" | 1.309 2.094 1.178 2.094");
}

// Steel of 7850 kg/m3: the plate's 19420.43 mm2 at 1.5 mm; a joining whose
// rivet nuts are bought parts without mass has none; a nested sheet weighs
// the sheets it uses (and, with one part on it, packs as that part's prism),
// one without a nesting has no mass. The support's cut part packs as its flat
// part of 16798.24 mm2 at 1.2 mm (20157.88 mm3). The drawn 50 x 20 strip of
// 2 mm packs as its prism.
TEST_F(FreshInstallTest, PartsForPackingCarryTheirBodyAndMass)
{
    // A node reads as work step:mass in kg:packing record, the record as copies/volume/whether it
    // has a prism body camera, and a dash means undefined. The plate's 19420.43 mm2 x 1.5 mm are
    // 29130.6 mm3, at 7850 kg/m3 0.2287 kg. The sheet's record has exactly that volume, while the
    // cutting node's body is measured at 29145.6 mm3, so mass and packing body need not agree to
    // the last digit.
    const std::pair<const char*, const char*> cases[] = {
        { "generated/plate_200x100.step", "sheet:0.2720:1/29130.6/false sheetCutting:0.2287:1/29145.6/false" },
        { "step/asm_support_rivnuts.step",
            "joining:-:- sheet:-:- sheetBending:0.1582:1/20302.6/false sheetCutting:0.1582:1/20157.9/false "
            "userDefinedBase:-:-" },
    };
    for (const auto& [file, expected] : cases) {
        SCOPED_TRACE(file);
        const QString path = QString::fromStdString((fixtures / file).string());
        // packingParts() clears the job after the first description and makes the strip itself:
        // four lines in a scene, rendered as DXF, read as layers and added with a thickness of 2
        // mm. The part thus starts from a drawing, without any solid model behind it.
        const RunResult result = kelocli.run(
            { QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"), QStringLiteral("-m"),
                QStringLiteral("job.js"), QStringLiteral("--function"), QStringLiteral("packingParts"), path });
        const auto answer = QJsonDocument::fromJson(result.out).object();
        EXPECT_EQ(answer.value("type").toString(), QString("Success")) << result.out.toStdString();
        // The second half is the same for both files, as the strip starts from a cleared job: 50 x
        // 20 x 2 = 2000 mm3, which weigh 0.0157 kg.
        EXPECT_EQ(answer.value("return").toString().toStdString(),
            std::string(expected) + " | sheet:0.0283:1/2000.0/false sheetCutting:0.0157:1/2000.0/false");
    }
}

// The hat bracket's holes within the dies' reach (8 arc pieces) and its four
// bend lines of 90 mm; the L profile's one bend line of 40 mm.
TEST_F(FreshInstallTest, NodeDrawingsShowAffectedContoursAndEngravedBendLines)
{
    // Around the slash stand the blue pieces without and with the affected segments switched on,
    // then engraving length:number of strokes. Length 0 engraves whole lines. The L's 40 mm line
    // is exactly four lengths of 10 mm, so it gets two end strokes; at 10.01 mm it would have to
    // be 40.04 mm long, so it is engraved whole, 1 stroke. The hat's 90 mm lines are long enough
    // for both lengths, 4 x 2 = 8.
    const std::pair<const char*, const char*> cases[] = {
        { "step/sm_hat_bracket_t2.step", "0/8 0:4 10:8 10.01:8" },
        { "generated/L90.step", "0/0 0:1 10:2 10.01:1" },
    };
    for (const auto& [file, expected] : cases) {
        SCOPED_TRACE(file);
        const QString path = QString::fromStdString((fixtures / file).string());
        // scenes() sets the engraving mode to "all" before it counts strokes, since a fresh part
        // starts with "none" and would show no engraving. The length is passed through the shared
        // data, where each count overwrites the value of the one before.
        const RunResult result = kelocli.run(
            { QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"), QStringLiteral("-m"),
                QStringLiteral("job.js"), QStringLiteral("--function"), QStringLiteral("scenes"), path });
        const auto answer = QJsonDocument::fromJson(result.out).object();
        EXPECT_EQ(answer.value("type").toString(), QString("Success")) << result.out.toStdString();
        EXPECT_EQ(answer.value("return").toString().toStdString(), expected);
    }
}

// The plate: one piece with ten holes (600 mm of outline and 257.61 mm of
// holes), cut with oxygen from a sheet of its own; a sheet article has no
// flat area (the empty entry); vertices by their keys, node ids and root ids,
// unknown keys dropped; the misspelt and spaced texts of the refusals are the
// program's (a root id that matches nothing is reported as a node id key);
// a plate has no tube material; its sheet needs a test report once the plate
// asks for one.
TEST_F(FreshInstallTest, NodeAndArticleQueriesOfAPlate)
{
    // The plate suits these queries because its job holds both a cutting node and a sheet node, so
    // a query meant for the one can be put to the other to provoke its refusal. The module turns
    // the exceptions into text, which lets the later queries still run.
    const QString path = QString::fromStdString((fixtures / "generated/plate_200x100.step").string());
    // The final field of the answer is the sheet's need of a report before and after the flag was
    // set on the plate. It is the one change queries() makes, and it comes last, so the other
    // answers describe the part as imported. The sheet node is fetched anew for the second
    // reading.
    const RunResult result
        = kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"), QStringLiteral("-m"),
            QStringLiteral("job.js"), QStringLiteral("--function"), QStringLiteral("queries"), path });
    const auto answer = QJsonDocument::fromJson(result.out).object();
    EXPECT_EQ(answer.value("type").toString(), QString("Success")) << result.out.toStdString();
    // The contours are the outline and ten holes, 11, with 600 + 257.61 mm. Behind the article
    // kinds, 1 counts the component articles and 2 the nodes of the plate's subgraph. In
    // "true,0,0,true,true,true,0" a zero is the length of the answer to input that is no array or
    // holds a number where a text key is due; a true is a lookup that gave the expected vertices
    // in order. Lookups of several keys skip an unknown one, whereas those of a single key raise
    // an assertion.
    EXPECT_EQ(answer.value("return").toString().toStdString(),
        "11 | 857.61 | Error: sheetCuttingWSContourCount(): unexpected workStepType:sheet | "
        "Error: sheetCuttingWsContourLength(): unexpected workStepType: sheet | "
        "Error: sheetBendingWsNumBendLines(): unexpected workStepType: sheetCutting | O2 | sheetCutting | "
        "global-1.0038 | true,true,true,false | 1 | 2 | 19420.43 |  | true,0,0,true,true,true,0 | "
        "Error: Assertion failure: Node id key is expected to be of type number | "
        "Error: Assertion failure: No vertex matches node id key 999 | "
        "Error: Assertion failure: Expecting valid tube material id | false>true");
}

// The nested assembly: cut parts, one of them bent, and bought parts in
// joinings within joinings; every path runs from a node without sources to
// the one without targets (a path that does not would be marked "!").
TEST_F(FreshInstallTest, MaximalPathsRunFromRawPartsToTheAssembly)
{
    // maximalPaths() writes a path as its work steps joined by > signs and sorts the list, so the
    // order in which the paths are visited does not matter to the test.
    const QString path = QString::fromStdString((fixtures / "step/asm_as1_nested.step").string());
    const RunResult result
        = kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"), QStringLiteral("-m"),
            QStringLiteral("job.js"), QStringLiteral("--function"), QStringLiteral("maximalPaths"), path });
    const auto answer = QJsonDocument::fromJson(result.out).object();
    EXPECT_EQ(answer.value("type").toString(), QString("Success")) << result.out.toStdString();
    // The number of joinings at the end shows how deep a part sits: one for a part joined directly
    // in the root, three for a part in a sub-assembly of a sub-assembly. The bent part has both
    // its cutting and its bending on the way. The module drops no duplicates, so the six texts are
    // six paths, and a path visited twice would be listed twice.
    EXPECT_EQ(answer.value("return").toString().toStdString(),
        "sheet>sheetCutting>joining sheet>sheetCutting>joining>joining sheet>sheetCutting>joining>joining>joining "
        "sheet>sheetCutting>sheetBending>joining>joining userDefinedBase>joining>joining "
        "userDefinedBase>joining>joining>joining");
}

// The L's 40 mm bend line of 2 mm: rows over 2.01 mm and rows for longer
// lines do not apply; rows within 0.01 of the thickest that applies compete
// by length; without rows the parameters are neutral.
TEST_F(FreshInstallTest, BendingNodesShareTheirSetupAndFindTheirParameterRows)
{
    const QString path = QString::fromStdString((fixtures / "generated/L90.step").string());
    // bendParameters() adds the same L twice so that there are two bending nodes to be
    // partitioned. The parameter rows are made up in the module and looked up for the first of
    // these nodes; the shipped tables play no part in that.
    const RunResult result
        = kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"), QStringLiteral("-m"),
            QStringLiteral("job.js"), QStringLiteral("--function"), QStringLiteral("bendParameters"), path });
    const auto answer = QJsonDocument::fromJson(result.out).object();
    EXPECT_EQ(answer.value("type").toString(), QString("Success")) << result.out.toStdString();
    // "2" is one partition holding both nodes; two partitions would read "1+1". Of the made-up
    // rows the 3 mm one is too thick and the one for 100 mm too long, and 2 mm goes before 1 mm,
    // which leaves factor 20. The added row of 2.005 mm lies within 0.01 of the 2 mm row and
    // starts at 30 mm instead of 0, nearer to the 40 mm line, so its 25 wins. With no rows,
    // factors are 1 and deltas 0.
    EXPECT_EQ(answer.value("return").toString().toStdString(),
        "2 | 20 | 25 | {\"hourlyRateFactor\":1,\"hourlyRateDelta\":0} | 1");
}

// The component of the plate: its sheet and itself, named after the project
// and the (empty) article name unless a name is given, without attachments.
TEST_F(FreshInstallTest, AConnectedPartOfAJobIsWrittenAsAJobOfItsOwn)
{
    const QString plate = QString::fromStdString((fixtures / "generated/plate_200x100.step").string());
    const QString profile = QString::fromStdString((fixtures / "generated/L90.step").string());
    // component() finds the plate as the cutting node that has no targets and whose sheet serves
    // it alone; the L's cutting node drops out because its bending node follows it. Both jobs are
    // serialised before the first clear(), since the vertex they start from belongs to the full
    // job. The second is given the name "mine".
    const RunResult result
        = kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"), QStringLiteral("-m"),
            QStringLiteral("job.js"), QStringLiteral("--function"), QStringLiteral("component"), plate, profile });
    const auto answer = QJsonDocument::fromJson(result.out).object();
    EXPECT_EQ(answer.value("type").toString(), QString("Success")) << result.out.toStdString();
    // The text starts with the project's name, "plate_200x100 11", and its 5 nodes, two of the
    // plate and three of the L. Without a given name the component is called project name,
    // underscore, article name, and as the article name is empty, the underscore ends it. Read
    // into a cleared job, each component brings two nodes, so nothing of the L came along.
    EXPECT_EQ(answer.value("return").toString().toStdString(),
        "plate_200x100 11 5 | {\"attachments\":[],\"name\":\"plate_200x100 11_\"} sheet,sheetCutting | "
        "{\"attachments\":[],\"name\":\"mine\"} sheet,sheetCutting");
}

// The round tube of 40 mm: its two end cuts, and its three holes and slot,
// the hole on the seam of the unfolded drawing in two pieces; no outline is
// drawn.
TEST_F(FreshInstallTest, TubeCuttingDrawingsAreReadByTheirLayerNames)
{
    const QString path = QString::fromStdString((fixtures / "generated/tube_round_40.step").string());
    // tubeLayers() asks for four layers by name and counts the paths in each, so the test depends
    // on the names and not on the order of the layers in the drawing.
    const RunResult result
        = kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"), QStringLiteral("-m"),
            QStringLiteral("job.js"), QStringLiteral("--function"), QStringLiteral("tubeLayers"), path });
    const auto answer = QJsonDocument::fromJson(result.out).object();
    EXPECT_EQ(answer.value("type").toString(), QString("Success")) << result.out.toStdString();
    // Three holes and a slot are four openings; the hole on the seam counts twice, which gives the
    // 5 inner contours. A layer without paths is reported as 0 and not refused.
    EXPECT_EQ(answer.value("return").toString().toStdString(),
        "cuttingOuterContour:2 cuttingInnerContour:5 unfoldCuts:4 tubeOutlines:0");
}

// The main job of tools/run.sh: an L bracket the program builds and writes
// as STEP itself, calculated on the built-in defaults. Needs no fixtures.
TEST(FreshInstallSample, TheMainJobCalculatesThePartTheProgramBuilds)
{
    // A Kelocli of its own, since this is a plain TEST: the fixture class would fail in SetUp
    // where the model files are absent, and this case reads none of them.
    Kelocli kelocli;
    // The script folder is the one in the source tree, so the run uses the very sample_part.js
    // that is kept there, and nothing has to be written first.
    const QString dir = QString::fromStdString((kelo::testing::sourceRoot() / "tools/samplepart").string());
    const RunResult result = kelocli.run({ QStringLiteral("--script-dir"), dir, QStringLiteral("-c"),
        QStringLiteral("-m"), QStringLiteral("sample_part.js"), QStringLiteral("--function"), QStringLiteral("run") });
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    const auto answer = QJsonDocument::fromJson(result.out).object();
    // The figures in the report hang together. 50 + 30 - 3.994 = 76.006 mm is printed as 76.01,
    // and by 40 mm it gives 3040.24 mm2. The costs of a node are material, setup and unit: 0.00 +
    // 9.97 + 0.23 = 10.20 for bending, 14.25 + 0.08 = 14.33 for cutting. With the sheet's 0.05 the
    // nodes make 24.58 before the surcharges. A changed default rate or die row therefore shows in
    // several places at once.
    EXPECT_EQ(answer.value("type").toString(), QString("Success")) << result.out.toStdString();
    // The L bracket 50 x 30 mm, 40 mm wide, bends once; its flat is the 80 mm
    // of outer flange lengths less the deduction of the die row the default
    // tables choose for 2 mm at 90 degrees, by 40 mm.
    // The report says first which model it is, and the price names it too.
    EXPECT_EQ(answer.value("return").toString().toStdString(),
        "model: sample bracket, built by tools/samplepart/sample_part.js: an L of 2 mm sheet, flanges 50 and 30 mm, "
        "40 mm wide, bent 90 degrees at an inner radius of 2.4 mm\n"
        "added: success\n"
        "sheetBending: process dieBendingId, thickness 2, flat 76.01 x 40 mm, 0 holes, area 3040.24 mm2, "
        "setup 528 s, unit 12 s, costs 10.20 (material 0.00, setup 9.97, unit 0.23)\n"
        "sheetCutting: process laserSheetCuttingId, thickness 2, flat 76.01 x 40 mm, 0 holes, area 3040.24 mm2, "
        "setup 540 s, unit 3.17 s, costs 14.33 (material 0.00, setup 14.25, unit 0.08)\n"
        // The sheet is paid for by the part of the sheet its nesting uses.
        "sheet: process sheetId, thickness 2, setup 0 s, unit 0 s, costs 0.05 (material 0.05, setup 0.00, unit 0.00)\n"
        "bends: 1\n"
        // The three nodes' costs with the default surcharges, rounded up to the cent.
        "price: 36.79 (1 sample bracket)");
    const std::string err = result.err.toStdString();
    EXPECT_EQ(err.find("[error]"), std::string::npos) << err;
    // The geometry kit's reports on the STEP it writes are no news at the
    // default log level.
    EXPECT_EQ(err.find("Statistics on Transfer"), std::string::npos) << err;
}

// A changed comment needs nothing again, a changed gas new sources, a changed
// material the work step; a value of the wrong type counts as changed, and
// the gas is compared by its identifier only.
TEST_F(FreshInstallTest, ChangedUserDataSendTheNodeBackAsFarAsTheyMatter)
{
    const QString path = QString::fromStdString((fixtures / "generated/plate_200x100.step").string());
    // processingStates() changes nothing in the job: it copies the cutting node's user data,
    // replaces entries in the copy and asks how far the node would have to go back. A state is a
    // single word, so the answer can be read off in the order of the calls.
    const RunResult result
        = kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"), QStringLiteral("-m"),
            QStringLiteral("job.js"), QStringLiteral("--function"), QStringLiteral("processingStates"), path });
    const auto answer = QJsonDocument::fromJson(result.out).object();
    EXPECT_EQ(answer.value("type").toString(), QString("Success")) << result.out.toStdString();
    // Seven states and a refusal. Where comment and gas change together, the gas decides:
    // CreateSources. A comment of 5 is a change by its type, yet a changed comment needs nothing,
    // and an unknown key has no effect either, so both stay Finished. The plate is cut with O2,
    // which is why N2 counts as a change and O2 with an additional field does not. The error for a
    // key of no vertex is caught in the module, so the other results are still returned.
    EXPECT_EQ(answer.value("return").toString().toStdString(),
        "Finished Finished CreateSources UpdateWorkStep Finished Finished Finished "
        "Error: Vertex key invalid: \"nokey\"");
}

// Every model of the fixtures: sheet parts are cut or bent on a sheet of
// their own, tubes cut from a tube, the rest bought; every bend has its dies
// (on the 0.8 mm cover two bends have no die of the tables and keep the
// neutral axis). The front panel and the base tray, whose countersinks keep
// them from unfolding by themselves, are bought parts unless forced. Under
// the sanitizers one model of each road: a flat plate, a countersunk plate
// that is bought, a bent part, the cover with its bends without dies, a round
// and a rectangular tube.
// A job of models of every kind is stored; read back and stored again, it
// gives the same bytes: the first file already holds what reading makes of it.
TEST_F(FreshInstallTest, AStoredJobReadBackIsStoredAsTheSameBytes)
{
    // Flat, bent, bought, tube and assembly models go into one job, so that a single stored file
    // holds nodes of all these kinds.
    const char* files[] = { "step/plate_kb_switch_t1p5.step", "step/plate_kb_back_t2p5_tilted.step",
        "step/sm_base_tray_t2.step", "step/sm_cover_t0p8.step", "step/sm_hat_bracket_t2.step",
        "step/sm_lidar_support_t1p2.step", "step/tube_square_perforated_1to48.step", "step/asm_as1_nested.step",
        "step/ns_cube_cylinder.step", "generated/L90.step", "generated/box_120x80.step", "generated/plate_200x100.step",
        "generated/tube_round_40.step" };
    // Two files are needed: storing again under the first name would overwrite the bytes that the
    // second result is compared with.
    const QString first = kelocli.home() + QStringLiteral("/first.kelo");
    const QString second = kelocli.home() + QStringLiteral("/second.kelo");
    // savedAgain() takes the two job files as its first two arguments and adds whatever follows as
    // a model, so the files have to stand ahead of the models appended below.
    QStringList arguments { QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"),
        QStringLiteral("-m"), QStringLiteral("job.js"), QStringLiteral("--function"), QStringLiteral("savedAgain"),
        first, second };
    for (const char* file : files) {
        arguments << QString::fromStdString((fixtures / file).string());
    }
    const RunResult result = kelocli.run(arguments, {}, 300000);
    const auto answer = QJsonDocument::fromJson(result.out).object();
    ASSERT_EQ(answer.value("type").toString(), QString("Success")) << result.out.toStdString();
    const std::string read = answer.value("return").toString().toStdString();
    // The text is the status of reading the stored job back, a blank and the number of nodes. One
    // job is read, so one status stands there, and the blank in the prefix rules out a list such
    // as "success,success". The number of nodes is left open.
    EXPECT_EQ(read.rfind("success ", 0), 0u) << read;
    QFile a(first);
    QFile b(second);
    // Asserted because a file that did not open would be read as no bytes, and two such files
    // would compare as equal.
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray once = a.readAll();
    const QByteArray twice = b.readAll();
    int at = 0;
    // Finds the first byte that differs, for the message alone. The bounds come first in the
    // condition because at() needs a valid index. If one file is the beginning of the other, the
    // loop stops at the shorter length; if both are the same, at their common size.
    while (at < once.size() && at < twice.size() && once.at(at) == twice.at(at)) {
        ++at;
    }
    // Compared to a bool so that a failure prints the sizes and the position; EXPECT_EQ would
    // print the contents of both files.
    EXPECT_TRUE(once == twice) << "the files of " << once.size() << " and " << twice.size()
                               << " bytes differ from byte " << at << " on";
}

// processes() gives per node its work step and process id, sorted as text. For a bending node it
// adds the number of bends and how many of them are on the neutral axis, so one short line shows
// both the road a part takes and whether its dies were found.
TEST_F(FreshInstallTest, EveryFixtureModelGetsItsProcessAndItsDies)
{
    using kelo::testing::representative;
    // A colon sorts before a capital letter, so the sheet node comes first, then the bending node,
    // then the cutting node. The texts here have to keep that order.
    const std::string flat = "sheet:sheetId sheetCutting:laserSheetCuttingId";
    // bends is total/on the neutral axis, so "2/0" is two bends that both have dies. The
    // std::string around the first literal is needed, since two char pointers cannot be added.
    const auto bent = [](const char* bends) {
        return std::string("sheet:sheetId sheetBending:dieBendingId:") + bends + " sheetCutting:laserSheetCuttingId";
    };
    // A bought part comes without a sheet node beside it, so this one entry is the whole text.
    const std::string bought = "userDefinedBase:externalPartId";
    const std::string tube = "tube:tubeId tubeCutting:tubeCuttingN2Id";
    struct Case {
        const char* file;
        std::string expected;
        // Rows that leave this out get a default SweepCase; the others carry representative. The
        // loop hands it to runsInThisBuild() to learn whether the row is run.
        kelo::testing::SweepCase sweep = {};
    };
    // The bent parts go from one bend to sixteen. The cover is the one row whose second number is
    // not 0: two of its ten bends stay without a die. It is held to the same checks as the others,
    // so this too must end as Success and log no error.
    const Case cases[] = {
        { "step/plate_kb_switch_t1p5.step", flat },
        { "step/plate_kb_back_t2p5_tilted.step", bought, representative },
        { "step/sm_base_tray_t2.step", bought },
        { "step/sm_center_bracket_t2.step", bent("16/0") },
        { "step/sm_cover_t0p8.step", bent("10/2"), representative },
        { "step/sm_front_panel_t2.step", bought },
        { "step/sm_hat_bracket_t2.step", bent("4/0") },
        { "step/sm_lidar_support_t1p2.step", bent("5/0") },
        { "step/sm_side_panel_t0p8.step", bent("16/0") },
        { "step/sm_support_bracket_t1p2.step", bent("4/0") },
        { "step/sm_wheel_bracket_inner_t2.step", bent("5/0") },
        { "step/sm_wheel_bracket_outer_t2.step", bent("2/0") },
        { "step/tube_square_perforated_1to48.step", tube },
        { "generated/L120_thin.step", bent("1/0") },
        { "generated/L135.step", bent("1/0") },
        { "generated/L45.step", bent("1/0") },
        { "generated/L90.step", bent("1/0"), representative },
        { "generated/U90.step", bent("2/0") },
        { "generated/Z90.step", bent("2/0") },
        { "generated/box_120x80.step", bent("4/0") },
        { "generated/hat4.step", bent("4/0") },
        { "generated/mixed4.step", bent("4/0") },
        { "generated/plate_200x100.step", flat, representative },
        { "generated/web_at_t_4p7.step", bent("4/0") },
        { "generated/web_above_t_4p7.step", bent("4/0") },
        { "generated/L90_slot_web_at_t_3.step", bent("1/0") },
        { "generated/tube_rect_60x40.step", tube, representative },
        { "generated/tube_round_40.step", tube, representative },
    };
    for (const auto& [file, expected, sweep] : cases) {
        // Asked before the trace and the run, so a reduced build spends no time on the rows it
        // leaves out. Such a row is passed over without a message.
        if (!kelo::testing::runsInThisBuild(sweep)) {
            continue;
        }
        SCOPED_TRACE(file);
        const QString path = QString::fromStdString((fixtures / file).string());
        // One run per model, so the nodes of one cannot turn up in the text of another.
        const RunResult result = kelocli.run(
            { QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"), QStringLiteral("-m"),
                QStringLiteral("job.js"), QStringLiteral("--function"), QStringLiteral("processes"), path });
        const auto answer = QJsonDocument::fromJson(result.out).object();
        EXPECT_EQ(answer.value("type").toString(), QString("Success")) << result.out.toStdString();
        EXPECT_EQ(answer.value("return").toString().toStdString(), expected);
        const std::string err = result.err.toStdString();
        EXPECT_EQ(err.find("[error]"), std::string::npos) << err;
    }
}

} // namespace
} // namespace kelo::cli
