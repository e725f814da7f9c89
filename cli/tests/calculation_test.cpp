// Times and costs of fixture parts on the default tables, against the same
// figures worked out by hand from the table rows, and the constants of the
// price rules.
#include "kelocliprocess.h"
#include "rawhttpclient.h"
#include "scriptserver.h"

#include <kelo/testing/fixtures.h>
#include <kelo/testing/timefactor.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace kelo::cli {
namespace {

using testing::Kelocli;
using testing::RunResult;

// The hand side reads the table rows itself and uses only native calls of the
// script API; the module side is the calculation under test.
const QByteArray calcModule
    = "import { computeNodeTimes } from 'qrc:/js/src/export_calc_times.js';\n"
      "import { computeNodeCosts, computeScaleValues, userDefinedScalePrice, roundSellingPrice, surchargeFactor,\n"
      "  transportUnitCosts, computeManufacturingPriceInclSurcharges, computeManufacturingPriceExclSurcharges,\n"
      "  shopOnlyComputeSellingPriceInclGlobalSurcharges, erpExportOnlyComputeSellingPriceInclGlobalSurcharges }\n"
      "  from 'qrc:/js/src/export_calc_costs.js';\n"
      "import { handlingTimeRow, bendTimeRow, automaticDeburringFeedLength } from "
      "'qrc:/js/src/export_calc_times.js';\n"
      "import { createCalcCache } from 'qrc:/js/src/export_calc_cache.js';\n"
      "import { smallContourFactor } from 'qrc:/js/lib/calc_laser_sheet_cutting.js';\n"
      "import { Times } from 'qrc:/js/lib/calc_times.js';\n"
      "import { computeTappingUnitTimePerPiece } from 'qrc:/js/lib/calc_times_tapping.js';\n"
      "import { sheetConsumptionOfNestings, roundUpToModulus, computeNumPartsPerTube, grossTubeConsumption,\n"
      "  sheetSourceShare } from 'qrc:/js/lib/sheet_util.js';\n"
      "import { Costs } from 'qrc:/js/lib/calc_costs.js';\n"
      "import { computeNodeMass, computeSheetConsumption, computeSheetConsumptionNestedParts,\n"
      "  computeCompleteSingleSheetMass, tubeForVertex, grossTubeConsumptionForVertex } from "
      "'qrc:/js/lib/node_utils.js';\n"
      "import { computeArticleSheetConsumption, computeProjectSellingPrice, computeRecursiveArticleScaleSellingPrice "
      "}\n"
      "  from 'qrc:/js/src/export_calc_costs.js';\n"
      "import { setInternalTable } from 'qrc:/js/lib/table_utils.js';\n"
      "const g = kelo.graph, node = kelo.node;\n"
      "function rows(type) { return kelo.tables.get(type).content; }\n"
      "function add(path) {\n"
      "  return kelo.graphManipulator.add([{ type: 'assembly', content: { data: kelo.io.fs.readFile(path), id: path } "
      "}]);\n"
      "}\n"
      "function ofType(type) { return g.vertices().filter(function (v) { return node.workStepType(v) === type; }); }\n"
      "function threshold(list, key, value) {\n"
      "  var sorted = list.slice().sort(function (a, b) { return a[key] - b[key]; });\n"
      "  for (var i = 0; i < sorted.length; ++i) { if (sorted[i][key] >= value) { return sorted[i]; } }\n"
      "  return sorted[sorted.length - 1];\n"
      "}\n"
      "function handling(v) {\n"
      "  var mass = computeNodeMass(v) || 0, best;\n"
      "  rows('processHandlingTime').forEach(function (r) {\n"
      "    if (r.processId === node.processId(v) && r.mass < mass && (!best || r.mass > best.mass)) { best = r; }\n"
      "  });\n"
      "  return best ? { setup: 60 * best.setupTimeDelta, unit: 60 * best.unitTimeDelta * node.multiplicity(v) }\n"
      "              : { setup: 0, unit: 0 };\n"
      "}\n"
      "function minutes(type, v) {\n"
      "  var r = rows(type).filter(function (x) { return x.processId === node.processId(v); })[0];\n"
      "  return r ? 60 * r.time : 0;\n"
      "}\n"
      "function rate(v) {\n"
      "  return rows('processRate').filter(function (x) { return x.processId === node.processId(v); })[0].rate / "
      "3600;\n"
      "}\n"
      "function laserHand(v) {\n"
      "  var sheet = g.reaching(v).filter(function (x) { return node.workStepType(x) === 'sheet'; })[0];\n"
      "  var material = node.deducedData(sheet).sheetMaterial.identifier;\n"
      "  var cutMaterial = rows('sheetCuttingMaterialMapping').filter(function (r) { return r.sheetMaterialId === "
      "material; })[0]\n"
      "    .sheetCuttingMaterialId;\n"
      "  var gas = node.userData(v).laserCuttingGas.identifier, t = node.sheetThickness(v);\n"
      "  function ofCut(type) { return rows(type).filter(function (r) {\n"
      "    return r.sheetCuttingMaterialId === cutMaterial && r.laserSheetCuttingGasId === gas; }); }\n"
      "  var v0 = threshold(ofCut('laserSheetCuttingSpeed'), 'thickness', t - 0.01).speed * 1000 / 60;\n"
      "  var p = threshold(ofCut('laserSheetCuttingPierceTime'), 'thickness', t - 0.01).time;\n"
      "  var vMax = 100 * 1000 / 60, aMax = 10 * 1000, rep = node.twoDimRep(v), L = kelo.cam.laser, G = "
      "kelo.geo.util;\n"
      "  function contour(poly) {\n"
      "    var area = Math.abs(G.volume(poly)), circle = 0.25 * Math.PI * t * t;\n"
      "    var f = area < 0.7 * circle ? 4 : area < circle ? 2 : 1;\n"
      "    return f * L.computeContourTime(poly, v0, 5000) + p;\n"
      "  }\n"
      "  var perPiece = 0;\n"
      "  kelo.cam.util.extractInnerOuterPolygons(rep).forEach(function (iop) {\n"
      "    var outer = G.outerPolygon(iop), inner = G.innerPolygons(iop);\n"
      "    var c = inner.map(function (x) { return G.centroid(x); });\n"
      "    var order = c.length ? G.tsp(c) : [];\n"
      "    var box = G.boundingBox2d(outer);\n"
      "    perPiece += L.computePointsTime(order.map(function (i) { return c[i]; }), vMax, aMax)\n"
      "      + L.computePointsTime([box.lower, box.upper], vMax, aMax) + contour(outer)\n"
      "      + inner.reduce(function (s, x) { return s + contour(x); }, 0);\n"
      "  });\n"
      "  perPiece += L.computeSegmentsTime(G.sceneSegments(kelo.cam.util.extractEngravings(rep)), vMax, aMax);\n"
      "  var h = handling(v), m = node.multiplicity(v);\n"
      "  var laserRate = ofCut('laserSheetCuttingRate')[0].rate / 3600;\n"
      "  var setup = h.setup + minutes('processSetupTimeFallback', v), unit = h.unit + m * perPiece;\n"
      "  return { setup: setup, unit: unit, material: 0, setupCosts: laserRate * setup, unitCosts: laserRate * unit "
      "};\n"
      "}\n"
      "// The default tables hold no bend time or rate parameters: factors 1, deltas 0.\n"
      "function bendHand(v) {\n"
      "  if (rows('bendTimeParameters').length || rows('bendRateParameters').length) { throw new Error('parameters'); "
      "}\n"
      "  var row = threshold(rows('bendTime'), 'mass', computeNodeMass(v)), n = node.dieChoiceMap(v).length;\n"
      "  var h = handling(v), m = node.multiplicity(v), r = rate(v);\n"
      "  var setup = h.setup + row.setupTime * 60 + n * row.setupTimePerBend * 60;\n"
      "  var unit = h.unit + m * (row.unitTime * 60 + n * row.unitTimePerBend * 60);\n"
      "  return { setup: setup, unit: unit, material: 0, setupCosts: r * setup, unitCosts: r * unit };\n"
      "}\n"
      "// A sheet node: the consumption of its nesting with the sheet's modulus\n"
      "// rules, its price, the scrap credit, and the handling of whole sheets.\n"
      "function sheetHand(v) {\n"
      "  var rep = node.twoDimRep(v), n2 = kelo.cam.nest2, G = kelo.geo.util, t = node.sheetThickness(v);\n"
      "  var tb = G.boundingBox2d(n2.nestingTargetBoundary(rep, 0));\n"
      "  var Tx = tb.upper.entries[0] - tb.lower.entries[0], Ty = tb.upper.entries[1] - tb.lower.entries[1];\n"
      "  var material = node.deducedData(v).sheetMaterial.identifier;\n"
      "  var sheet = rows('sheet').filter(function (r) { return r.dimX === Tx && r.dimY === Ty\n"
      "    && Math.abs(r.thickness - t) < 0.01 && r.sheetMaterialId === material; })[0];\n"
      "  var mod = rows('sheetModulus').filter(function (r) { return r.sheetId === sheet.identifier; })[0]\n"
      "    || { xModulus: 0, yModulus: 0, applyToAll: true };\n"
      "  function up(used, side, m) { return m < 0.0001 ? used : Math.min(side, Math.ceil(used / (side * m)) * side * "
      "m); "
      "}\n"
      "  var nestings = n2.nestingDescriptors(rep).map(function (d) {\n"
      "    var b = n2.nestingBoundingBox(rep, d), m = n2.nestingMultiplicity(rep, d);\n"
      "    var ux = up(Math.min(10 + b.upper.entries[0] - b.lower.entries[0], Tx), Tx, mod.xModulus);\n"
      "    var uy = up(Math.min(10 + b.upper.entries[1] - b.lower.entries[1], Ty), Ty, mod.yModulus);\n"
      "    return { m: m, f: ux * uy / (Tx * Ty), parts: m * n2.netVolumeNestedParts(rep, d, 0) / (Tx * Ty) };\n"
      "  });\n"
      "  var T = 0, P = 0, count = 0, rest = -1;\n"
      "  var singles = nestings.filter(function (x) { return x.m === 1; }), pool = singles.length ? singles : "
      "nestings;\n"
      "  pool.forEach(function (x) { if (rest < 0 || x.f < nestings[rest].f) { rest = nestings.indexOf(x); } });\n"
      "  nestings.forEach(function (x, i) {\n"
      "    T += mod.applyToAll ? x.m * x.f : i === rest ? x.m - 1 + x.f : x.m; P += x.parts; count += x.m;\n"
      "  });\n"
      "  var density = rows('sheetMaterialDensity').filter(function (r) { return r.sheetMaterialId === material; "
      "})[0].density;\n"
      "  var perSheet = Tx * Ty * t * density * 1e-9;\n"
      "  var scrap = rows('sheetMaterialScrapValue').filter(function (r) { return r.sheetMaterialId === material; "
      "})[0];\n"
      "  var credit = scrap ? scrap.scrapValue * (T - P) * perSheet : 0;\n"
      "  var price = rows('sheetPrice').filter(function (r) { return r.sheetId === sheet.identifier; "
      "})[0].pricePerSheet;\n"
      "  var report = g.reachable(v).some(function (x) { return node.userData(x).testReportRequired === true; }) ? 20 "
      ": "
      "0;\n"
      "  var best;\n"
      "  rows('processHandlingTime').forEach(function (r) {\n"
      "    if (r.processId === node.processId(v) && r.mass < perSheet && (!best || r.mass > best.mass)) { best = r; }\n"
      "  });\n"
      "  var h = best ? { setup: 60 * best.setupTimeDelta, unit: 60 * best.unitTimeDelta * count } : { setup: 0, unit: "
      "0 "
      "};\n"
      "  var setup = h.setup + minutes('processSetupTimeFallback', v);\n"
      "  var unit = h.unit + count * minutes('processUnitTimeFallback', v);\n"
      "  var rateRow = rows('processRate').filter(function (x) { return x.processId === node.processId(v); })[0];\n"
      "  var r = rateRow ? rateRow.rate / 3600 : 0;\n"
      "  return { setup: setup, unit: unit, material: report + Math.max(0, T * price - credit), setupCosts: r * "
      "setup,\n"
      "    unitCosts: r * unit, consumption: T, parts: P, mass: perSheet };\n"
      "}\n"
      "// A tube cut: its outer and inner contours at the speed of the process its\n"
      "// tube material maps to, a pierce each, and the empty runs between starts.\n"
      "function tubeCuttingHand(v) {\n"
      "  var layered = node.layered(v), G = kelo.geo.util, L = kelo.cam.laser, paths = [];\n"
      "  [0, 8].forEach(function (n) {\n"
      "    var d = G.layerDescriptorWithNumber(layered, n);\n"
      "    if (d !== undefined) { paths = paths.concat(G.layerPaths(layered, d)); }\n"
      "  });\n"
      "  var tube = tubeForVertex(v), t = node.sheetThickness(v);\n"
      "  var mapping = rows('tubeCuttingProcessMapping').filter(function (r) {\n"
      "    return r.tubeMaterialId === tube.tubeMaterialId && r.processId === node.processId(v); })[0];\n"
      "  function ofProcess(type) {\n"
      "    return rows(type).filter(function (r) { return r.tubeCuttingProcessId === mapping.tubeCuttingProcessId; "
      "});\n"
      "  }\n"
      "  var speed = threshold(ofProcess('tubeCuttingSpeed'), 'thickness', t - 0.01).speed * 1000 / 60;\n"
      "  var pierce = threshold(ofProcess('tubeCuttingPierceTime'), 'thickness', t - 0.01).time;\n"
      "  var starts = paths.map(function (p) { return p[0].content.from; });\n"
      "  var empty = starts.length > 1 ? L.computePointsTime(G.tsp(starts).map(function (i) { return starts[i]; }),\n"
      "    50 * 1000 / 60, 5000) : 0;\n"
      "  var perPiece = paths.reduce(function (s, p) { return s + pierce + L.computeSegmentsTime(p, speed, 2500); }, "
      "0) + empty;\n"
      "  var h = handling(v), r = rate(v);\n"
      "  var setup = h.setup + minutes('processSetupTimeFallback', v), unit = h.unit + node.multiplicity(v) * "
      "perPiece;\n"
      "  return { setup: setup, unit: unit, material: 0, setupCosts: r * setup, unitCosts: r * unit };\n"
      "}\n"
      "// A tube node: the bars its cut takes, by the part's length and the distance\n"
      "// between parts, at their price; every bar begun is handled whole.\n"
      "function tubeHand(v) {\n"
      "  if (rows('tubeMaterialScrapValue').length) { throw new Error('tube scrap values'); }\n"
      "  var cut = g.targets(v)[0], tube = tubeForVertex(cut), length = node.profileExtrusionLength(cut);\n"
      "  var parts = 1 + Math.floor((tube.dimX - length) / (length + 10)), gross = node.multiplicity(cut) / parts;\n"
      "  var price = rows('tubePrice').filter(function (r) { return r.tubeId === tube.identifier; })[0].pricePerTube;\n"
      "  var h = handling(v), perTube = minutes('processUnitTimeFallback', v);\n"
      "  var rateRow = rows('processRate').filter(function (x) { return x.processId === node.processId(v); })[0];\n"
      "  var r = rateRow ? rateRow.rate / 3600 : 0;\n"
      "  var setup = h.setup + minutes('processSetupTimeFallback', v), unit = h.unit + Math.ceil(gross) * perTube;\n"
      "  return { setup: setup, unit: unit, material: gross * price, setupCosts: r * setup, unitCosts: r * unit,\n"
      "    consumption: gross };\n"
      "}\n"
      "function figures(v, cache, multiplicity) {\n"
      "  var t = computeNodeTimes(v, multiplicity, cache), c = computeNodeCosts(v, multiplicity, cache);\n"
      "  return { setup: t ? t.setup : 'N/A', unit: t ? t.unit : 'N/A', material: c ? c.material : 'N/A',\n"
      "    setupCosts: c ? c.setup : 'N/A', unitCosts: c ? c.unit : 'N/A' };\n"
      "}\n"
      "// [label, module, hand] per figure; with a cache the unit figures of three\n"
      "// pieces are three times those of one.\n"
      "export function byHand() {\n"
      "  var a = kelo.sharedData.positionalArguments(), out = [];\n"
      "  if (a[1] === 'modulus') {\n"
      "    setInternalTable('sheetModulus', rows('sheet').map(function (r) {\n"
      "      return { sheetId: r.identifier, xModulus: 0.25, yModulus: 0.5, applyToAll: false }; }));\n"
      "    setInternalTable('sheetMaterialScrapValue', rows('sheetMaterial').map(function (r) {\n"
      "      return { sheetMaterialId: r.identifier, scrapValue: 0.3 }; }));\n"
      "  }\n"
      "  add(a[0]);\n"
      "  if (a[2] !== undefined) {\n"
      "    g.vertices().filter(function (v) { return g.targets(v).length === 0; }).map(node.rootId)\n"
      "      .forEach(function (root) {\n"
      "        kelo.graphManipulator.changeImportMultiplicity(node.vertexFromRootId(root), Number(a[2])); });\n"
      "  }\n"
      "  var hands = { sheet: sheetHand, sheetCutting: laserHand, sheetBending: bendHand, tube: tubeHand,\n"
      "    tubeCutting: tubeCuttingHand }, cache = "
      "createCalcCache();\n"
      "  var material = 0, work = 0;\n"
      "  ofType('sheet').forEach(function (v) {\n"
      "    var hand = sheetHand(v), cut = g.targets(v)[0];\n"
      "    out.push(['consumption sheets', computeSheetConsumption(v), hand.consumption]);\n"
      "    out.push(['consumption parts', computeSheetConsumptionNestedParts(v), hand.parts]);\n"
      "    out.push(['consumption article', computeArticleSheetConsumption(g.article(cut), cache), "
      "hand.consumption]);\n"
      "    out.push(['consumption whole sheet mass', computeCompleteSingleSheetMass(v), hand.mass]);\n"
      "  });\n"
      "  ofType('tube').forEach(function (v) {\n"
      "    out.push(['consumption tubes', grossTubeConsumptionForVertex(g.targets(v)[0]), tubeHand(v).consumption]);\n"
      "  });\n"
      "  Object.keys(hands).forEach(function (type) {\n"
      "    ofType(type).forEach(function (v) {\n"
      "      var hand = hands[type](v), plain = figures(v), cached = figures(v, cache), triple = figures(v, cache, "
      "3);\n"
      "      delete hand.consumption; delete hand.parts; delete hand.mass;\n"
      "      Object.keys(hand).forEach(function (k) {\n"
      "        out.push([type + ' ' + k, plain[k], hand[k]]);\n"
      "        out.push([type + ' cached ' + k, cached[k], hand[k]]);\n"
      "        var scaled = k === 'setup' || k === 'setupCosts' ? hand[k] : 3 * hand[k];\n"
      "        out.push([type + ' x3 ' + k, triple[k], scaled]);\n"
      "      });\n"
      "      material += hand.material; work += hand.setupCosts + hand.unitCosts;\n"
      "    });\n"
      "  });\n"
      "  // One part of one piece on its own sheet: it carries the whole sheet. Work\n"
      "  // carries the overhead, material its own surcharge, both the global one,\n"
      "  // and the price is rounded up to the cent.\n"
      "  function factor(type) { return rows('surcharge').reduce(function (f, r) {\n"
      "    return r.type === type ? f * (1 + r.value) : f; }, 1); }\n"
      "  var price = Math.ceil(100 * factor('globalFactor') * (factor('productionOverheadFactor') * work\n"
      "    + factor('materialCostsFactor') * material)) / 100;\n"
      "  var last = g.vertices().filter(function (v) { return g.targets(v).length === 0; })[0];\n"
      "  out.push(['price project', computeProjectSellingPrice(cache), price]);\n"
      "  out.push(['price recursive', computeRecursiveArticleScaleSellingPrice(g.article(last), 1, cache), price]);\n"
      "  out.push(['price uncached', computeProjectSellingPrice(), price]);\n"
      "  return JSON.stringify(out);\n"
      "}\n"
      "// Every node of the job: its times and costs, each a finite number or N/A.\n"
      "export function priced() {\n"
      "  var a = kelo.sharedData.positionalArguments();\n"
      "  if (a[1] === 'noBendRate') {\n"
      "    setInternalTable('processRate', rows('processRate').filter(function (r) { return r.processId !== "
      "'dieBendingId'; }));\n"
      "  }\n"
      "  add(a[0]);\n"
      "  var cache = createCalcCache();\n"
      "  return JSON.stringify(g.vertices().map(function (v) {\n"
      "    var f = figures(v, cache); f.type = node.workStepType(v); return f;\n"
      "  }).sort(function (x, y) { return x.type < y.type ? -1 : 1; }));\n"
      "}\n"
      "// A job of several models over the server: per node its figures, and the\n"
      "// job's totals, absent when one node is.\n"
      "import { addCosts } from 'qrc:/js/lib/calc_costs.js';\n"
      "// Without a bend rate the bending nodes, and so the job, have no price.\n"
      "export function pricedJob(paths, withoutBendRate) {\n"
      "  if (withoutBendRate) {\n"
      "    setInternalTable('processRate', rows('processRate').filter(function (r) { return r.processId !== "
      "'dieBendingId'; }));\n"
      "  }\n"
      "  paths.forEach(add);\n"
      "  var cache = createCalcCache(), costs = [], setup = 0, unit = 0, timed = true;\n"
      "  var nodes = g.vertices().map(function (v) {\n"
      "    var t = computeNodeTimes(v, undefined, cache), c = computeNodeCosts(v, undefined, cache);\n"
      "    costs.push(c);\n"
      "    if (t) { setup += t.setup; unit += t.unit; } else { timed = false; }\n"
      "    var f = figures(v, cache); f.type = node.workStepType(v); return f;\n"
      "  });\n"
      "  var total = addCosts(costs);\n"
      "  return { nodes: nodes, totals: { setup: timed ? setup : 'N/A', unit: timed ? unit : 'N/A',\n"
      "    costs: total ? total.material + total.setup + total.unit : 'N/A',\n"
      "    price: computeProjectSellingPrice(cache) === undefined ? 'N/A' : computeProjectSellingPrice(cache) } };\n"
      "}\n"
      "import { computeMinCompletionTime } from 'qrc:/js/src/export_calc_completion_time.js';\n"
      "import { createUpdatedTable } from 'qrc:/js/lib/settings_table.js';\n"
      "// The L is one path, sheet to cut to bend; the idle rows are empty by default.\n"
      "export function completion() {\n"
      "  add(kelo.sharedData.positionalArguments()[0]);\n"
      "  if (rows('processIdlePeriod').length) { throw new Error('idle rows'); }\n"
      "  var sum = 0, most = 0;\n"
      "  g.vertices().forEach(function (v) {\n"
      "    var t = computeNodeTimes(v); if (t) { sum += t.setup + t.unit; most = Math.max(most, t.setup + t.unit); }\n"
      "  });\n"
      "  var out = [['maximalPath', computeMinCompletionTime(), sum]];\n"
      "  ['maximalNodeInclManufacturingTime', 'maximalNodeExclManufacturingTime'].forEach(function (mode) {\n"
      "    setInternalTable('setting', createUpdatedTable('completionTimeMode', mode));\n"
      "    out.push([mode, computeMinCompletionTime(), mode === 'maximalNodeExclManufacturingTime' ? 0 : most]);\n"
      "  });\n"
      "  return JSON.stringify(out);\n"
      "}\n"
      "function attempt(f) { try { return f(); } catch (e) { return String(e.message || e); } }\n"
      "function price(p) { return p.fixComponent + '/' + p.varComponent; }\n"
      "export function constants() {\n"
      "  var relative = { baseScaleValues: [5, 50], scaleValueMode: 'relative' };\n"
      "  var surcharges = [{ name: 'a', type: 'globalFactor', value: 0.1, description: '' },\n"
      "    { name: 'b', type: 'globalFactor', value: 0.2, description: '' },\n"
      "    { name: 'c', type: 'materialCostsFactor', value: 0.5, description: '' }];\n"
      "  var pair = [{ scaleValue: 10, price: 550 }, { scaleValue: 1, price: 100 }];\n"
      "  var handlingRows = [0, 10, 50].map(function (m) {\n"
      "    return { processId: 'p', mass: m, setupTimeDelta: m, unitTimeDelta: m }; });\n"
      "  var bendRows = [10, 20].map(function (m) {\n"
      "    return { mass: m, setupTime: m, setupTimePerBend: 0, unitTime: 0, unitTimePerBend: 0 }; });\n"
      "  var full = { multiplicity: 3, boxX: 1000, boxY: 1000 }, part = { multiplicity: 1, boxX: 400, boxY: 1000 };\n"
      "  var all = { xModulus: 0, yModulus: 0, applyToAll: true }, rest = { xModulus: 0, yModulus: 0, applyToAll: "
      "false "
      "};\n"
      "  var tapping = [{ processId: 'p', screwThreadId: 'a', unitTimePerMm: 0.5 },\n"
      "    { processId: 'p', screwThreadId: 'b', unitTimePerMm: 0.25 }];\n"
      "  var r = {\n"
      "    'scale relative 7': computeScaleValues(7, relative).join(','),\n"
      "    'scale relative 120': computeScaleValues(120, relative).join(','),\n"
      "    'scale relative 1': computeScaleValues(1, relative).join(','),\n"
      "    'scale absolute 7': computeScaleValues(7, { baseScaleValues: [50, 5], scaleValueMode: 'absolute' "
      "}).join(','),\n"
      "    'scale absolute keeps a base value equal to the multiplicity': computeScaleValues(5, { baseScaleValues: "
      "[50, 5], scaleValueMode: 'absolute' }).join(','),\n"
      "    'scale none': computeScaleValues(7, { baseScaleValues: [5], scaleValueMode: 'none' }).join(','),\n"
      "    'override 5': price(userDefinedScalePrice(pair, 5)),\n"
      "    'override 20': price(userDefinedScalePrice(pair, 20)),\n"
      "    'override 1': price(userDefinedScalePrice(pair, 1)),\n"
      "    'override 15': price(userDefinedScalePrice([{ scaleValue: 10, price: 100 }, { scaleValue: 20, price: 150 "
      "}], 15)),\n"
      "    'override equal scale keeps lower price': price(userDefinedScalePrice(pair.concat([{ scaleValue: 10, price: "
      "600 }]), 5)),\n"
      "    'override fixed': price(userDefinedScalePrice([{ scaleValue: 0, price: 80 }], 7)),\n"
      "    'override single': price(userDefinedScalePrice([{ scaleValue: 10, price: 100 }], 5)),\n"
      "    'round 10.001 x1': roundSellingPrice(10.001, 1),\n"
      "    'round 30.001 x3': roundSellingPrice(30.001, 3),\n"
      "    'round 0.07 x1': roundSellingPrice(0.07, 1),\n"
      "    'round 10 x1': roundSellingPrice(10, 1),\n"
      "    'price incl surcharges': computeManufacturingPriceInclSurcharges([new Costs(10, 20, 30)], "
      "surcharges.concat([\n"
      "      { name: 'd', type: 'productionOverheadFactor', value: 0.1, description: '' }])),\n"
      "    'price excl surcharges': computeManufacturingPriceExclSurcharges([new Costs(10, 20, 30), new Costs(1, 2, "
      "3)]),\n"
      "    'price with an absent node': String(computeManufacturingPriceInclSurcharges([new Costs(1, 2, 3), "
      "undefined])),\n"
      "    'tapping 2 mm of a and b': computeTappingUnitTimePerPiece({ processId: 'p', tappingData: [\n"
      "      { screwThreadId: 'a', depth: 2 }, { screwThreadId: 'b', depth: 2 }] }, tapping),\n"
      "    'tapping without a row': attempt(function () { return computeTappingUnitTimePerPiece({ processId: 'q',\n"
      "      tappingData: [{ screwThreadId: 'a', depth: 2 }] }, tapping); }).split('\\n')[0],\n"
      "    'deburring feed 10 of 100x40 on 500': automaticDeburringFeedLength(100, 40, 10, 500),\n"
      "    'deburring feed 3 of 100x40 on 500': automaticDeburringFeedLength(100, 40, 3, 500),\n"
      "    'deburring feed 1 of 600x700 on 500': automaticDeburringFeedLength(600, 700, 1, 500),\n"
      "    'selling price incl global surcharges': shopOnlyComputeSellingPriceInclGlobalSurcharges(new Costs(10, 20, "
      "30),\n"
      "      surcharges),\n"
      "    'selling price of no costs': String(erpExportOnlyComputeSellingPriceInclGlobalSurcharges(undefined, "
      "surcharges)),\n"
      "    'global factor': surchargeFactor('globalFactor', surcharges),\n"
      "    'material factor': surchargeFactor('materialCostsFactor', surcharges),\n"
      "    'overhead factor': surchargeFactor('productionOverheadFactor', surcharges),\n"
      "    'transport 10 kg 1000 km': transportUnitCosts([10], 1000, 0.001),\n"
      "    'transport 10+5 kg 1000 km': transportUnitCosts([10, 5], 1000, 0.001),\n"
      "    'contour factor 1.5 t2': smallContourFactor(1.5, 2),\n"
      "    'contour factor 3 t2': smallContourFactor(3, 2),\n"
      "    'contour factor 4 t2': smallContourFactor(4, 2),\n"
      "    'handling row 10 kg': handlingTimeRow('p', 10, handlingRows).mass,\n"
      "    'handling row 0 kg': String(handlingTimeRow('p', 0, handlingRows)),\n"
      "    'bend row 15 kg': bendTimeRow(15, bendRows).mass,\n"
      "    'bend row 30 kg': bendTimeRow(30, bendRows).mass,\n"
      "    'sheets all 3x1.0 1x0.4': sheetConsumptionOfNestings([full, part], 1000, 1000, all, 0),\n"
      "    'sheets rest 3x1.0 1x0.4': sheetConsumptionOfNestings([full, part], 1000, 1000, rest, 0),\n"
      "    'sheets rest 3x1.0 2x0.4': sheetConsumptionOfNestings([full, { multiplicity: 2, boxX: 400, boxY: 1000 }],\n"
      "      1000, 1000, rest, 0),\n"
      "    'sheets distance clipped to sheet': sheetConsumptionOfNestings([{ multiplicity: 1, boxX: 995, boxY: 490 "
      "}],\n"
      "      1000, 1000, all, 10),\n"
      "    'sheets modulus 0.5': sheetConsumptionOfNestings([{ multiplicity: 1, boxX: 1600, boxY: 1000 }], 3000, "
      "1000,\n"
      "      { xModulus: 0.5, yModulus: 0, applyToAll: true }, 0),\n"
      "    'sheets empty nesting': attempt(function () {\n"
      "      return sheetConsumptionOfNestings([{ multiplicity: 1, boxX: 0, boxY: 10 }], 1000, 1000, all, 0); }),\n"
      "    'modulus 0.5 of 3000 used 1600': roundUpToModulus(1600, 3000, 0.5),\n"
      "    'modulus 0.5 of 3000 used 1400': roundUpToModulus(1400, 3000, 0.5),\n"
      "    'modulus above 1 clamped': roundUpToModulus(1400, 3000, 7),\n"
      "    'parts per tube 6000/1000': computeNumPartsPerTube(6000, 1000, 0, 10),\n"
      "    'parts per tube clamped 6000/1000': computeNumPartsPerTube(6000, 1000, 1000, 10),\n"
      "    'parts per tube too long': String(computeNumPartsPerTube(6000, 7000, 0, 10)),\n"
      "    'gross tubes 11 at 5 per tube': grossTubeConsumption(11, computeNumPartsPerTube(6000, 1000, 0, 10)),\n"
      "    'gross tubes too long': String(grossTubeConsumption(1, computeNumPartsPerTube(6000, 7000, 0, 10))),\n"
      "    'share 100x4 of 100x4+200x1': sheetSourceShare(100, 4, [{ area: 100, pieces: 4 }, { area: 200, pieces: 1 "
      "}]),\n"
      "    'share 200x1 of 100x4+200x1': sheetSourceShare(200, 1, [{ area: 100, pieces: 4 }, { area: 200, pieces: 1 "
      "}]),\n"
      "    'times negative': attempt(function () { return new Times(-1, 0); }),\n"
      "    'times infinite': attempt(function () { return new Times(0, Infinity); }),\n"
      "    'costs NaN': attempt(function () { return new Costs(NaN, 0, 0); }),\n"
      "    'costs negative unit': attempt(function () { return new Costs(0, 0, -1); }),\n"
      "  };\n"
      "  return JSON.stringify(r);\n"
      "}\n"
      "import { computeArticleScaleCosts, computeRecursiveArticleScaleCosts } from "
      "'qrc:/js/src/export_calc_costs.js';\n"
      "import { computeSheetSourceShare, computeSemimanufacturedShareCosts, "
      "computeArticleManufacturingPriceExclSurcharges,\n"
      "  computeNodeManufacturingPriceInclSurcharges } from 'qrc:/js/src/export_calc_costs.js';\n"
      "import { sheetFilterSheetIds, extractUserSelection } from 'qrc:/js/lib/sheet_util.js';\n"
      "import { sheetIdForVertex } from 'qrc:/js/lib/node_utils.js';\n"
      "import { computeAllowedSheets } from 'qrc:/js/lib/graph_utils.js';\n"
      "import { createUpdatedNodeUserData } from 'qrc:/js/lib/userdata_utils.js';\n"
      "function surcharge(type) {\n"
      "  return rows('surcharge').reduce(function (f, r) { return r.type === type ? f * (1 + r.value) : f; }, 1);\n"
      "}\n"
      "function setEntry(root, name, value) {\n"
      "  var v = node.vertexFromRootId(root);\n"
      "  kelo.graphManipulator.changeNodeUserData(v, createUpdatedNodeUserData(name, v, value));\n"
      "}\n"
      "function area(v) { return kelo.cam.util.twoDimRepVolume(node.twoDimRep(v)) * node.multiplicity(v); }\n"
      "// The share of the article in its sheet, by the area its pieces cover.\n"
      "function handShare(article) {\n"
      "  var all = g.targets(g.sources(article[0])[0]).reduce(function (s, t) { return s + area(t); }, 0);\n"
      "  return area(article[0]) / all;\n"
      "}\n"
      "// Work carries the overhead, material its surcharge, a user's price neither;\n"
      "// all of them the global surcharge; rounded up to the cent per piece.\n"
      "function handPrice(article, override) {\n"
      "  var q = node.multiplicity(article[0]), share = handShare(article), sheet = "
      "computeNodeCosts(g.sources(article[0])[0], 1);\n"
      "  var material = share * sheet.material, work = share * (sheet.setup + sheet.unit), fixed = 0;\n"
      "  article.forEach(function (v) {\n"
      "    if (override && node.workStepType(v) === 'sheetBending') { fixed += override; return; }\n"
      "    var c = computeNodeCosts(v, q); material += c.material; work += c.setup + c.unit;\n"
      "  });\n"
      "  var price = surcharge('globalFactor') * (surcharge('productionOverheadFactor') * work\n"
      "    + surcharge('materialCostsFactor') * material + fixed);\n"
      "  return Math.ceil(100 * price / q) * q / 100;\n"
      "}\n"
      "function handProject(override) {\n"
      "  return g.articles().filter(function (a) { return node.workStepType(a[0]) !== 'sheet'; })\n"
      "    .reduce(function (s, a) { return s + handPrice(a, override); }, 0);\n"
      "}\n"
      "// Two plates of 1.5 mm on one sheet, one of them in three pieces, and the L\n"
      "// of 2 mm on a sheet of its own.\n"
      "export function sharedSheet() {\n"
      "  var a = kelo.sharedData.positionalArguments(), out = [];\n"
      "  // Sheets that take time and have a rate, so that their setup and unit\n"
      "  // costs are shared too.\n"
      "  function sheetRow(type, member, value) {\n"
      "    setInternalTable(type, rows(type).filter(function (r) { return r.processId !== 'sheetId'; })\n"
      "      .concat([JSON.parse('{\"processId\":\"sheetId\",\"' + member + '\":' + value + '}')]));\n"
      "  }\n"
      "  sheetRow('processRate', 'rate', 60);\n"
      "  sheetRow('processSetupTimeFallback', 'time', 3);\n"
      "  sheetRow('processUnitTimeFallback', 'time', 2);\n"
      "  [a[0], a[0], a[1]].forEach(add);\n"
      "  function plates() { return ofType('sheetCutting').filter(function (v) { return node.sheetThickness(v) < 1.75; "
      "}); }\n"
      "  kelo.graphManipulator.changeImportMultiplicity(plates()[0], 3);\n"
      "  var sheet = g.sources(plates()[0])[0], sheetCosts = computeNodeCosts(sheet, 1), sum = [0, 0, 0];\n"
      "  g.targets(sheet).forEach(function (cut) {\n"
      "    var article = g.article(cut), m = node.multiplicity(cut), s = computeSemimanufacturedShareCosts(article, "
      "m);\n"
      "    out.push(['share of ' + m + ' pieces', computeSheetSourceShare(article), handShare(article)]);\n"
      "    out.push(['share of ' + m + ' pieces by their number', computeSheetSourceShare(article), m / 4]);\n"
      "    sum[0] += s.material; sum[1] += s.setup; sum[2] += s.unit;\n"
      "  });\n"
      "  out.push(['shares sum to the sheet material', sum[0], sheetCosts.material]);\n"
      "  out.push(['shares sum to the sheet setup', sum[1], sheetCosts.setup]);\n"
      "  out.push(['shares sum to the sheet unit', sum[2], sheetCosts.unit]);\n"
      "  out.push(['project price', computeProjectSellingPrice(), handProject()]);\n"
      "  var bend = node.rootId(ofType('sheetBending')[0]);\n"
      "  setEntry(bend, 'userDefinedScalePrices', [{ scaleValue: 0, price: 80 }]);\n"
      "  out.push(['override node price', computeNodeManufacturingPriceInclSurcharges(node.vertexFromRootId(bend), 1), "
      "80]);\n"
      "  out.push(['override article costs', String(computeArticleManufacturingPriceExclSurcharges(\n"
      "    g.article(node.vertexFromRootId(bend)), 1)), 'undefined']);\n"
      "  out.push(['override project price', computeProjectSellingPrice(), handProject(80)]);\n"
      "  // Filters on both plates: the sheet admits the formats both admit.\n"
      "  var id = sheetIdForVertex(g.sources(plates()[0])[0]);\n"
      "  var others = rows('sheet').map(function (r) { return r.identifier; }).filter(function (x) { return x !== id; "
      "});\n"
      "  var roots = plates().map(node.rootId);\n"
      "  setEntry(roots[0], 'sheetFilterSheetIds', [others[0], id, others[1]]);\n"
      "  setEntry(roots[1], 'sheetFilterSheetIds', [others[1], id]);\n"
      "  sheet = g.sources(node.vertexFromRootId(roots[0]))[0];\n"
      "  var t = node.sheetThickness(sheet), material = node.deducedData(sheet).sheetMaterial.identifier;\n"
      "  out.push(['filter', JSON.stringify(sheetFilterSheetIds(sheet)), JSON.stringify([id, others[1]])]);\n"
      "  out.push(['filter selection', extractUserSelection(sheet, rows('sheet')).map(function (r) { return "
      "r.identifier; }).join(),\n"
      "    rows('sheet').filter(function (r) { return r.identifier === id || r.identifier === others[1]; })\n"
      "      .map(function (r) { return r.identifier; }).join()]);\n"
      "  out.push(['filter format', sheetIdForVertex(sheet), id]);\n"
      "  out.push(['format 1 mm larger', String(sheetIdForVertex(sheet, rows('sheet').map(function (r) {\n"
      "    return Object.assign({}, r, { dimX: r.dimX + 1 }); }))), 'undefined']);\n"
      "  out.push(['allowed sheets', computeAllowedSheets(sheet).map(function (r) { return r.identifier; }).join(),\n"
      "    rows('sheet').filter(function (r) {\n"
      "      return r.sheetMaterialId === material && Math.abs(r.thickness - t) < 0.01 && r.dimX >= 220 && r.dimY >= "
      "110;\n"
      "    }).map(function (r) { return r.identifier; }).join()]);\n"
      "  out.push(['allowed sheets of a cut', attempt(function () { return computeAllowedSheets(plates()[0]); }),\n"
      "    'Assertion failure: computeAllowedSheets(): Wrong WorkStepType']);\n"
      "  return JSON.stringify(out);\n"
      "}\n"
      "// The plate cut, then a chain of the processes with formulas of their own,\n"
      "// ten pieces.\n"
      "export function ownFormulas() {\n"
      "  var gm = kelo.graphManipulator, out = [];\n"
      "  add(kelo.sharedData.positionalArguments()[0]);\n"
      "  var last = node.rootId(ofType('sheetCutting')[0]), roots = {};\n"
      "  [['automaticMechanicalDeburring', 'automaticMechanicalDeburringId'],\n"
      "    ['manualMechanicalDeburring', 'manualMechanicalDeburringId'], ['userDefinedThreading', "
      "'userDefinedThreadingId'],\n"
      "    ['userDefinedCountersinking', 'userDefinedCountersinkingId'], ['slideGrinding', 'slideGrindingId'],\n"
      "    ['sheetTapping', 'sheetTappingId']].forEach(function (p) {\n"
      "    var root = node.rootId(gm.createNode(p[0], p[1]));\n"
      "    gm.addArc(node.vertexFromRootId(last), node.vertexFromRootId(root));\n"
      "    roots[p[0]] = last = root;\n"
      "  });\n"
      "  gm.changeImportMultiplicity(ofType('sheetCutting')[0], 10);\n"
      "  var threads = [{ center3: { entries: [0, 0, 0] }, screwThread: { identifier: 'm3Id' } },\n"
      "    { center3: { entries: [10, 0, 0] }, screwThread: { identifier: 'm4Id' } }];\n"
      "  [['manualMechanicalDeburring', 'deburrDoubleSided', true], ['userDefinedThreading', 'numThreads', 3],\n"
      "    ['userDefinedCountersinking', 'numCountersinks', 2], ['sheetTapping', 'sheetTappingData', threads]]\n"
      "    .forEach(function (e) { setEntry(roots[e[0]], e[1], e[2]); });\n"
      "  var cut = ofType('sheetCutting')[0], rep = node.twoDimRep(cut), G = kelo.geo.util, t = "
      "node.sheetThickness(cut);\n"
      "  var box = kelo.cam.util.boundingBox2(rep);\n"
      "  var x = box.upper.entries[0] - box.lower.entries[0], y = box.upper.entries[1] - box.lower.entries[1];\n"
      "  var material = node.deducedData(g.sources(cut)[0]).sheetMaterial.identifier;\n"
      "  var mapped = rows('automaticMechanicalDeburringMaterial').filter(function (r) { return r.sheetMaterialId === "
      "material; })[0];\n"
      "  var params = rows('automaticMechanicalDeburringParameters').filter(function (r) {\n"
      "    return r.automaticMechanicalDeburringMaterialId === mapped.automaticMechanicalDeburringMaterialId; })[0];\n"
      "  function automatic(m) {\n"
      "    var width = Math.max(params.maxDimY, Math.min(x, y));\n"
      "    var cx = Math.min(m, Math.floor(width / x)), cy = Math.min(m, Math.floor(width / y));\n"
      "    var length = cx * x > cy * y ? Math.ceil(m / cx) * y : Math.ceil(m / cy) * x;\n"
      "    return m * params.unitTimeBase * 60 + length / (params.speed * 1000 / 60);\n"
      "  }\n"
      "  var contour = kelo.cam.util.extractInnerOuterPolygons(rep).reduce(function (s, iop) {\n"
      "    return [G.outerPolygon(iop)].concat(G.innerPolygons(iop)).reduce(function (l, p) { return l + "
      "G.circumference(p); }, s);\n"
      "  }, 0);\n"
      "  function fallbackOfType(type) {\n"
      "    var id = rows('process').filter(function (r) { return r.type === type; })[0].identifier;\n"
      "    var r = rows('processUnitTimeFallback').filter(function (x) { return x.processId === id; })[0];\n"
      "    return r ? 60 * r.time : 0;\n"
      "  }\n"
      "  function perMm(thread) {\n"
      "    return rows('tappingTimeParameters').filter(function (r) {\n"
      "      return r.processId === 'sheetTappingId' && r.screwThreadId === thread; })[0].unitTimePerMm;\n"
      "  }\n"
      "  var own = {\n"
      "    automaticMechanicalDeburring: automatic(10),\n"
      "    manualMechanicalDeburring: 10 * 2 * contour / (2 * 1000 / 60),\n"
      "    userDefinedThreading: 10 * 3 * fallbackOfType('userDefinedThreading'),\n"
      "    userDefinedCountersinking: 10 * 2 * fallbackOfType('userDefinedCountersinking'),\n"
      "    slideGrinding: 10 * minutes('processUnitTimeFallback', node.vertexFromRootId(roots.slideGrinding)),\n"
      "    sheetTapping: 10 * t * (perMm('m3Id') + perMm('m4Id')),\n"
      "  };\n"
      "  var cache = createCalcCache();\n"
      "  Object.keys(own).forEach(function (type) {\n"
      "    var v = node.vertexFromRootId(roots[type]), h = handling(v), r = rate(v);\n"
      "    var setup = h.setup + minutes('processSetupTimeFallback', v), unit = h.unit + own[type];\n"
      "    var f = figures(v);\n"
      "    out.push([type + ' setup', f.setup, setup], [type + ' unit', f.unit, unit],\n"
      "      [type + ' setupCosts', f.setupCosts, r * setup], [type + ' unitCosts', f.unitCosts, r * unit]);\n"
      "  });\n"
      "  // With a cache the batch of ten is ten batches of one.\n"
      "  var deburring = node.vertexFromRootId(roots.automaticMechanicalDeburring), h1 = handling(deburring);\n"
      "  out.push(['automaticMechanicalDeburring cached unit', figures(deburring, cache).unit, h1.unit + 10 * "
      "automatic(1)]);\n"
      "  return JSON.stringify(out);\n"
      "}\n"
      "// The top article of an assembly: the costs of everything it is made of, each\n"
      "// sub-article at the quantity its target needs; an article met again adds its\n"
      "// material and unit costs but not its setup.\n"
      "export function recursive() {\n"
      "  add(kelo.sharedData.positionalArguments()[0]);\n"
      "  var top = g.article(g.vertices().filter(function (v) { return g.targets(v).length === 0; })[0]);\n"
      "  var q = node.multiplicity(top[0]), seen = {}, visits = 0, hand = { material: 0, setup: 0, unit: 0 };\n"
      "  (function walk(article, quantity) {\n"
      "    if (article.length === 1 && ['sheet', 'tube'].indexOf(node.workStepType(article[0])) >= 0) { return; }\n"
      "    var c = computeArticleScaleCosts(article, quantity), key = kelo.util.toKey(article[0]);\n"
      "    hand.material += c.material; hand.unit += c.unit;\n"
      "    if (!seen[key]) { hand.setup += c.setup; }\n"
      "    seen[key] = true; ++visits;\n"
      "    g.sources(article[0]).forEach(function (s) {\n"
      "      var sourceArticle = g.article(s), last = sourceArticle[sourceArticle.length - 1];\n"
      "      walk(sourceArticle, quantity * g.sourceMultiplicity(last, article[0]));\n"
      "    });\n"
      "  })(top, q);\n"
      "  var module = computeRecursiveArticleScaleCosts(top, q);\n"
      "  return JSON.stringify([['material', module.material, hand.material], ['setup', module.setup, hand.setup],\n"
      "    ['unit', module.unit, hand.unit], ['articles met again', visits - Object.keys(seen).length, 1]]);\n"
      "}\n"
      "import { fillFromSources } from 'qrc:/js/src/backend_hooks_node_pre_processing.js';\n"
      "import { createNode as createGraphNode, addArc as addGraphArc } from 'qrc:/js/lib/graph_manipulator.js';\n"
      "// One piece of a cut part: its flat times its thickness at its material's\n"
      "// density.\n"
      "function pieceMass(v) {\n"
      "  var cut = g.article(v).filter(function (x) { return node.workStepType(x) === 'sheetCutting'; })[0];\n"
      "  var material = node.deducedData(g.sources(cut)[0]).sheetMaterial.identifier;\n"
      "  var density = rows('sheetMaterialDensity').filter(function (r) { return r.sheetMaterialId === material; "
      "})[0];\n"
      "  return kelo.cam.util.twoDimRepVolume(node.twoDimRep(cut)) * node.sheetThickness(cut) * density.density * "
      "1e-9;\n"
      "}\n"
      "// Ten plates and one L packed together into containers that carry at most\n"
      "// 1 kg, each piece taking 3 s to put in: the containers the weight asks for,\n"
      "// each set up and packed at its row's minutes, and bought at its price.\n"
      "export function packaged() {\n"
      "  var a = kelo.sharedData.positionalArguments(), out = [];\n"
      "  var boxes = rows('packaging').map(function (r) { return Object.assign({}, r, { maxWeight: 1, tea: 0.05 }); "
      "});\n"
      "  setInternalTable('packaging', boxes);\n"
      "  add(a[0]); add(a[1]);\n"
      "  kelo.graphManipulator.changeImportMultiplicity(ofType('sheetCutting').filter(function (v) {\n"
      "    return g.targets(v).length === 0; })[0], 10);\n"
      "  var plate = node.rootId(ofType('sheetCutting').filter(function (v) { return g.targets(v).length === 0; "
      "})[0]);\n"
      "  var bend = node.rootId(ofType('sheetBending')[0]), pack = node.rootId(createGraphNode('packaging', "
      "'packagingId'));\n"
      "  [plate, bend].forEach(function (r) { addGraphArc(node.vertexFromRootId(r), node.vertexFromRootId(pack)); });\n"
      "  setEntry(pack, 'packaging', { identifier: 'box2' });\n"
      "  var v = node.vertexFromRootId(pack), row = boxes.filter(function (r) { return r.identifier === 'box2'; "
      "})[0];\n"
      "  var sources = g.sources(v), masses = sources.map(pieceMass);\n"
      "  var input = fillFromSources(v);\n"
      "  out.push(['input sources', input.masses.length, 2], ['input max weight', input.maxWeight, 1]);\n"
      "  masses.forEach(function (m, i) { out.push(['input mass ' + i, input.masses[i], m]); });\n"
      "  ['dimX', 'dimY', 'dimZ'].forEach(function (k, i) {\n"
      "    out.push(['input lower ' + k, input.package.lower.entries[i], 0], ['input upper ' + k, "
      "input.package.upper.entries[i], row[k]]);\n"
      "  });\n"
      "  var total = masses.reduce(function (s, m, i) { return s + m * node.multiplicity(sources[i]); }, 0);\n"
      "  var weights = node.packagingContainerWeights(v), c = Math.ceil(total / row.maxWeight);\n"
      "  out.push(['containers by weight', weights.length, c]);\n"
      "  out.push(['packed weight', weights.reduce(function (s, w) { return s + w; }, 0), total]);\n"
      "  var h = handling(v), r = rate(v);\n"
      "  var setup = h.setup + c * row.tr * 60, unit = h.unit + c * row.tep * 60 + (10 + 1) * row.tea * 60;\n"
      "  var hand = { setup: setup, unit: unit, material: c * row.price, setupCosts: r * setup, unitCosts: r * unit "
      "};\n"
      "  var plain = figures(v), cached = figures(v, createCalcCache());\n"
      "  Object.keys(hand).forEach(function (k) {\n"
      "    out.push(['packaging ' + k, plain[k], hand[k]], ['packaging cached ' + k, cached[k], hand[k]]);\n"
      "  });\n"
      "  return JSON.stringify(out);\n"
      "}\n"
      "// A packaging node whose source has no known mass is not filled: it has no\n"
      "// containers and no costs. The fill hook gives nothing for it, for a\n"
      "// container the table does not hold and for any other node.\n"
      "export function unpacked() {\n"
      "  var a = kelo.sharedData.positionalArguments(), out = [];\n"
      "  add(a[0]);\n"
      "  var boxes = rows('packaging'), densities = rows('sheetMaterialDensity');\n"
      "  setInternalTable('sheetMaterialDensity', []);\n"
      "  var cut = node.rootId(ofType('sheetCutting')[0]), pack = node.rootId(createGraphNode('packaging', "
      "'packagingId'));\n"
      "  addGraphArc(node.vertexFromRootId(cut), node.vertexFromRootId(pack));\n"
      "  var v = node.vertexFromRootId(pack);\n"
      "  out.push(['containers without masses', node.packagingContainerWeights(v).length, 0]);\n"
      "  out.push(['costs without containers', String(computeNodeCosts(v)), 'undefined']);\n"
      "  out.push(['source without mass', String(fillFromSources(v)), 'undefined']);\n"
      "  setInternalTable('sheetMaterialDensity', densities);\n"
      "  out.push(['source with mass', fillFromSources(v).masses.length, 1]);\n"
      "  out.push(['not a packaging node', String(fillFromSources(node.vertexFromRootId(cut))), 'undefined']);\n"
      "  setInternalTable('packaging', []);\n"
      "  out.push(['container not in the table', String(fillFromSources(v)), 'undefined']);\n"
      "  setInternalTable('packaging', boxes);\n"
      "  return JSON.stringify(out);\n"
      "}\n"
      "// The job of an L and a plate priced by hand. The hand side takes table rows\n"
      "// and native calls of the script API only, and chooses the cutting gas\n"
      "// itself: of the gases the cutting tables hold for the material and\n"
      "// thickness, the one that cuts the node's pieces for the least money.\n"
      "function tableRow(type, test) { return rows(type).filter(test)[0]; }\n"
      "function sheetMaterialOf(cut) { return node.deducedData(g.sources(cut)[0]).sheetMaterial.identifier; }\n"
      "function cutMaterialOf(cut) {\n"
      "  var material = sheetMaterialOf(cut);\n"
      "  return tableRow('sheetCuttingMaterialMapping', function (r) { return r.sheetMaterialId === material; })\n"
      "    .sheetCuttingMaterialId;\n"
      "}\n"
      "function flatMass(cut) {\n"
      "  var material = sheetMaterialOf(cut);\n"
      "  var density = tableRow('sheetMaterialDensity', function (r) { return r.sheetMaterialId === material; });\n"
      "  var area = kelo.cam.util.twoDimRepVolume(node.twoDimRep(cut));\n"
      "  return node.sheetThickness(cut) * area * density.density * 1e-9;\n"
      "}\n"
      "// The setup time and the unit time of one piece that handling adds.\n"
      "function handlingOf(v, mass) {\n"
      "  var best;\n"
      "  rows('processHandlingTime').forEach(function (r) {\n"
      "    if (r.processId === node.processId(v) && r.mass < mass && (!best || r.mass > best.mass)) { best = r; }\n"
      "  });\n"
      "  return best ? { setup: 60 * best.setupTimeDelta, unit: 60 * best.unitTimeDelta }\n"
      "              : { setup: 0, unit: 0 };\n"
      "}\n"
      "function laserPerPiece(cut, material, gas) {\n"
      "  if (node.userData(cut).bendLineEngravingMode !== 'none') { throw new Error('engraved bend lines'); }\n"
      "  var t = node.sheetThickness(cut);\n"
      "  function ofCut(type) { return rows(type).filter(function (r) {\n"
      "    return r.sheetCuttingMaterialId === material && r.laserSheetCuttingGasId === gas; }); }\n"
      "  var v0 = threshold(ofCut('laserSheetCuttingSpeed'), 'thickness', t - 0.01).speed * 1000 / 60;\n"
      "  var p = threshold(ofCut('laserSheetCuttingPierceTime'), 'thickness', t - 0.01).time;\n"
      "  var vMax = 100 * 1000 / 60, aMax = 10 * 1000, rep = node.twoDimRep(cut);\n"
      "  var L = kelo.cam.laser, G = kelo.geo.util;\n"
      "  function contour(poly) {\n"
      "    var area = Math.abs(G.volume(poly)), circle = 0.25 * Math.PI * t * t;\n"
      "    return (area < 0.7 * circle ? 4 : area < circle ? 2 : 1) * L.computeContourTime(poly, v0, 5000) + p;\n"
      "  }\n"
      "  var time = 0;\n"
      "  kelo.cam.util.extractInnerOuterPolygons(rep).forEach(function (iop) {\n"
      "    var outer = G.outerPolygon(iop), inner = G.innerPolygons(iop);\n"
      "    var c = inner.map(function (x) { return G.centroid(x); });\n"
      "    var order = c.length ? G.tsp(c) : [];\n"
      "    var box = G.boundingBox2d(outer);\n"
      "    time += L.computePointsTime(order.map(function (i) { return c[i]; }), vMax, aMax)\n"
      "      + L.computePointsTime([box.lower, box.upper], vMax, aMax) + contour(outer)\n"
      "      + inner.reduce(function (s, x) { return s + contour(x); }, 0);\n"
      "  });\n"
      "  var engravings = G.sceneSegments(kelo.cam.util.extractEngravings(rep));\n"
      "  return time + L.computeSegmentsTime(engravings, vMax, aMax);\n"
      "}\n"
      "function laserRate(material, gas) {\n"
      "  var r = tableRow('laserSheetCuttingRate', function (x) {\n"
      "    return x.sheetCuttingMaterialId === material && x.laserSheetCuttingGasId === gas; });\n"
      "  return r === undefined ? undefined : r.rate / 3600;\n"
      "}\n"
      "function handGas(cut) {\n"
      "  var material = cutMaterialOf(cut), t = node.sheetThickness(cut), gases = [];\n"
      "  rows('laserSheetCuttingSpeed').forEach(function (r) {\n"
      "    var gas = r.laserSheetCuttingGasId;\n"
      "    var excluded = rows('laserSheetCuttingMaxThickness').some(function (x) {\n"
      "      return x.sheetCuttingMaterialId === material && x.laserSheetCuttingGasId === gas\n"
      "        && (x.maxThickness < t - 0.01 || x.minThickness > t + 0.01); });\n"
      "    if (r.sheetCuttingMaterialId === material && !excluded && gases.indexOf(gas) < 0) { gases.push(gas); }\n"
      "  });\n"
      "  var setup = minutes('processSetupTimeFallback', cut), best, lowest = Infinity;\n"
      "  gases.forEach(function (gas) {\n"
      "    var rate = laserRate(material, gas);\n"
      "    var cost = rate === undefined ? Infinity\n"
      "      : (setup + node.multiplicity(cut) * laserPerPiece(cut, material, gas)) * rate;\n"
      "    if (best === undefined || cost < lowest) { best = gas; lowest = cost; }\n"
      "  });\n"
      "  return best;\n"
      "}\n"
      "// The costs of a node once per order and per piece.\n"
      "function handCut(cut) {\n"
      "  var material = cutMaterialOf(cut), gas = handGas(cut), h = handlingOf(cut, flatMass(cut));\n"
      "  var rate = laserRate(material, gas);\n"
      "  return { setup: rate * (h.setup + minutes('processSetupTimeFallback', cut)),\n"
      "    unit: rate * (h.unit + laserPerPiece(cut, material, gas)) };\n"
      "}\n"
      "function handBend(bend) {\n"
      "  if (rows('bendTimeParameters').length || rows('bendRateParameters').length) {\n"
      "    throw new Error('parameters');\n"
      "  }\n"
      "  var mass = flatMass(g.sources(bend)[0]), row = threshold(rows('bendTime'), 'mass', mass);\n"
      "  var n = node.dieChoiceMap(bend).length, h = handlingOf(bend, mass), r = rate(bend);\n"
      "  return { setup: r * (h.setup + row.setupTime * 60 + n * row.setupTimePerBend * 60),\n"
      "    unit: r * (h.unit + row.unitTime * 60 + n * row.unitTimePerBend * 60) };\n"
      "}\n"
      "// The article's selling price for q pieces: its share of the sheet, the work\n"
      "// of its nodes, the surcharges, rounded up to the cent per piece.\n"
      "function handSellingPrice(article, q) {\n"
      "  var sheet = sheetHand(g.sources(article[0])[0]), r = handShare(article);\n"
      "  var f = q / node.multiplicity(article[0]);\n"
      "  var material = r * f * sheet.material, work = r * sheet.setupCosts + r * f * sheet.unitCosts;\n"
      "  article.forEach(function (v) {\n"
      "    var c = node.workStepType(v) === 'sheetCutting' ? handCut(v) : handBend(v);\n"
      "    work += c.setup + q * c.unit;\n"
      "  });\n"
      "  var price = surcharge('globalFactor') * (surcharge('productionOverheadFactor') * work\n"
      "    + surcharge('materialCostsFactor') * material);\n"
      "  return Math.ceil(Math.round(1e6 * 100 * price / q) / 1e6) * q / 100;\n"
      "}\n"
      "// With the table \"cheapN2\" nitrogen costs a quarter of its rate.\n"
      "export function handPricedJob() {\n"
      "  var a = kelo.sharedData.positionalArguments(), out = [];\n"
      "  if (a[2] === 'cheapN2') {\n"
      "    setInternalTable('laserSheetCuttingRate', rows('laserSheetCuttingRate').map(function (r) {\n"
      "      return Object.assign({}, r, { rate: r.laserSheetCuttingGasId === 'N2' ? r.rate / 4 : r.rate });\n"
      "    }));\n"
      "  }\n"
      "  add(a[0]); add(a[1]);\n"
      "  var cache = createCalcCache(), hand = { 1: 0, 10: 0 }, module = { 1: 0, 10: 0 };\n"
      "  ofType('sheetCutting').forEach(function (cut) {\n"
      "    var article = g.article(cut), name = article.length === 1 ? 'plate' : 'L';\n"
      "    out.push(['gas ' + name, node.userData(cut).laserCuttingGas.identifier, handGas(cut)]);\n"
      "    [1, 10].forEach(function (q) {\n"
      "      var byHand = handSellingPrice(article, q);\n"
      "      var price = computeRecursiveArticleScaleSellingPrice(article, q, cache);\n"
      "      out.push([name + ' x' + q, price, byHand]);\n"
      "      hand[q] += byHand; module[q] += price;\n"
      "    });\n"
      "  });\n"
      "  out.push(['job x1', computeProjectSellingPrice(cache), hand[1]]);\n"
      "  out.push(['job x10', module[10], hand[10]]);\n"
      "  return JSON.stringify(out);\n"
      "}\n"
      "import { computeArticleMass } from 'qrc:/js/lib/node_utils.js';\n"
      "import { createInternalCalc } from 'qrc:/js/src/export_calculation.js';\n"
      "import { createGraphRepresentation } from 'qrc:/js/src/export_graph_representation.js';\n"
      "// The cells of every table of a document, row by row.\n"
      "function tableRows(rows) {\n"
      "  var out = [];\n"
      "  rows.forEach(function (row) { row.forEach(function (item) {\n"
      "    if (item.type === 'table') { item.content.rows.forEach(function (cells) {\n"
      "      out.push(cells.map(function (c) { return c.text; })); }); }\n"
      "  }); });\n"
      "  return out;\n"
      "}\n"
      "// What the calculation document writes beside \"Mass\", article by article.\n"
      "function documentMasses() {\n"
      "  var label = kelo.util.translate('Mass');\n"
      "  return tableRows(createInternalCalc([], createCalcCache())).filter(function (cells) {\n"
      "    return cells[0] === label; }).map(function (cells) { return cells[1]; });\n"
      "}\n"
      "// A sheet article weighs the sheets its nesting uses, a tube article the bars\n"
      "// its cut takes: by hand, the formats and bars of the tables by their\n"
      "// outlines, the profile's section and the material's density.\n"
      "function barSection(tube) {\n"
      "  var profile = tableRow('tubeProfile', function (r) { return r.identifier === tube.tubeProfileId; });\n"
      "  var c = JSON.parse(profile.geometryJson).content, t = c.thickness;\n"
      "  if (c.outerRadius !== undefined) {\n"
      "    var inner = Math.max(0, c.outerRadius - t);\n"
      "    return Math.PI * (c.outerRadius * c.outerRadius - inner * inner);\n"
      "  }\n"
      "  function rounded(w, h, r) { return w * h - (4 - Math.PI) * r * r; }\n"
      "  var y = c.dimY, z = c.dimZ;\n"
      "  return rounded(y, z, 2 * t) - rounded(Math.max(0, y - 2 * t), Math.max(0, z - 2 * t), t);\n"
      "}\n"
      "export function semimanufacturedMasses() {\n"
      "  kelo.sharedData.positionalArguments().forEach(add);\n"
      "  var out = [], erp = {};\n"
      "  createGraphRepresentation().nodes.forEach(function (n) { erp[n.vertexKey] = n.mass; });\n"
      "  ofType('sheet').forEach(function (v) {\n"
      "    var hand = sheetHand(v);\n"
      "    out.push(['sheet', computeArticleMass(g.article(v)), hand.consumption * hand.mass]);\n"
      "    out.push(['sheet in the ERP export', erp[kelo.util.toKey(v)], hand.consumption * hand.mass]);\n"
      "  });\n"
      "  ofType('tube').forEach(function (v) {\n"
      "    var tube = tubeForVertex(g.targets(v)[0]), gross = tubeHand(v).consumption;\n"
      "    var density = tableRow('tubeMaterialDensity', function (r) {\n"
      "      return r.tubeMaterialId === tube.tubeMaterialId; });\n"
      "    var mass = gross * tube.dimX * barSection(tube) * density.density * 1e-9;\n"
      "    out.push(['tube', computeArticleMass(g.article(v)), mass]);\n"
      "    out.push(['tube in the ERP export', erp[kelo.util.toKey(v)], mass]);\n"
      "  });\n"
      "  out.push(['articles of the document with a mass', documentMasses().filter(function (text) {\n"
      "    return text !== kelo.util.translate('Unknown'); }).length, g.articles().length]);\n"
      "  return JSON.stringify(out);\n"
      "}\n"
      "// A value the user sets on the plate's cut that no figure can be made of: the\n"
      "// node has no times or no costs, the job no price, and the calculation\n"
      "// document is still made.\n"
      "var badUserValueCases = {\n"
      "  negativeSetupTime: ['setupTime', -60],\n"
      "  negativeUnitTime: ['unitTimePerPiece', -2],\n"
      "  negativeMaterialCosts: ['materialCostsPerPiece', -5],\n"
      "  setupTime: ['setupTime', 30]\n"
      "};\n"
      "export function badUserValues() {\n"
      "  var a = kelo.sharedData.positionalArguments(), entry = badUserValueCases[a[2]];\n"
      "  add(a[0]); add(a[1]);\n"
      "  function part(v) {\n"
      "    return g.article(node.workStepType(v) === 'sheet' ? g.targets(v)[0] : v).length === 1 ? 'plate' : 'L';\n"
      "  }\n"
      "  var plate = ofType('sheetCutting').filter(function (v) { return part(v) === 'plate'; })[0];\n"
      "  setEntry(node.rootId(plate), entry[0], entry[1]);\n"
      "  var cache = createCalcCache(), out = {};\n"
      "  g.vertices().forEach(function (v) {\n"
      "    var f = figures(v, cache);\n"
      "    var kinds = ['setup', 'unit', 'material', 'setupCosts', 'unitCosts'];\n"
      "    out[node.workStepType(v) + ' of the ' + part(v)] = kinds.filter(function (k) {\n"
      "      return typeof f[k] === 'number'; }).join(',');\n"
      "  });\n"
      "  out.job = typeof computeProjectSellingPrice(cache);\n"
      "  out.document = tableRows(createInternalCalc([], cache)).length > 0;\n"
      "  return JSON.stringify(out);\n"
      "}\n"
      "// A plate whose thickness has no sheet in stock, or only sheets too small for\n"
      "// it: the sheet node is not nested and has no costs, and the warning says\n"
      "// which sheet is missing.\n"
      "export function sheetWithoutNesting() {\n"
      "  var a = kelo.sharedData.positionalArguments();\n"
      "  var sheets = rows('sheet').filter(function (r) { return Math.abs(r.thickness - 1.5) >= 0.01; });\n"
      "  if (a[1] === 'small') {\n"
      "    sheets = sheets.concat(rows('sheet').filter(function (r) {\n"
      "      return Math.abs(r.thickness - 1.5) < 0.01; })\n"
      "      .map(function (r) { return Object.assign({}, r, { dimX: 150, dimY: 100 }); }));\n"
      "  }\n"
      "  setInternalTable('sheet', sheets);\n"
      "  add(a[0]);\n"
      "  var sheet = ofType('sheet')[0];\n"
      "  return JSON.stringify([String(computeNodeCosts(sheet))]);\n"
      "}\n"
      "import { getFixedMultiplicity } from 'qrc:/js/src/export_calc_times.js';\n"
      "import { getArticleName } from 'qrc:/js/lib/workstep_util.js';\n"
      "// The setup, unit and material cost tables of the calculation document, and\n"
      "// what each of their cells should say: one row per article with the costs of\n"
      "// its own nodes, and sums that are the sums over every node of the job.\n"
      "export function costTables() {\n"
      "  var a = kelo.sharedData.positionalArguments();\n"
      "  if (a[1] === 'noSheet') {\n"
      "    setInternalTable('sheet', rows('sheet').filter(function (r) { return Math.abs(r.thickness - 1.5) >= 0.01; "
      "}));\n"
      "  }\n"
      "  if (a[1] === 'sheetRate') {\n"
      "    // Sheets handled at a rate, ten minutes to set up and one per sheet.\n"
      "    var ids = rows('process').filter(function (r) { return r.type === 'sheet'; })\n"
      "      .map(function (r) { return r.identifier; });\n"
      "    function without(type) { return rows(type).filter(function (r) { return ids.indexOf(r.processId) < 0; }); "
      "}\n"
      "    setInternalTable('processRate', without('processRate').concat(ids.map(function (id) {\n"
      "      return { processId: id, rate: 36 }; })));\n"
      "    setInternalTable('processSetupTimeFallback', without('processSetupTimeFallback').concat(ids.map(\n"
      "      function (id) { return { processId: id, time: 10 }; })));\n"
      "    setInternalTable('processUnitTimeFallback', without('processUnitTimeFallback').concat(ids.map(\n"
      "      function (id) { return { processId: id, time: 1 }; })));\n"
      "  }\n"
      "  add(a[0]);\n"
      "  if (a[1] === 'override') {\n"
      "    setEntry(node.rootId(ofType('sheetCutting')[0]), 'userDefinedScalePrices', [{ scaleValue: 1, price: 50 "
      "}]);\n"
      "  }\n"
      "  var t = kelo.util.translate, cache = createCalcCache(), doc = createInternalCalc([], cache);\n"
      "  function money(x) { return x === undefined ? 'N/A' : kelo.util.toCurrencyString(x, 2); }\n"
      "  function table(heading) {\n"
      "    var found = false, cells;\n"
      "    doc.forEach(function (row) { row.forEach(function (item) {\n"
      "      if (item.type === 'heading' && item.content.level === 3) { found = item.content.text === t(heading); }\n"
      "      else if (found && cells === undefined && item.type === 'table') {\n"
      "        cells = item.content.rows.map(function (r) { return r.map(function (c) { return c.text; }); });\n"
      "      }\n"
      "    }); });\n"
      "    return cells || [];\n"
      "  }\n"
      "  function costsOf(v, m) {\n"
      "    var overridden = (node.userData(v).userDefinedScalePrices || []).length > 0;\n"
      "    return overridden ? undefined : computeNodeCosts(v, m, cache);\n"
      "  }\n"
      "  function part(list, kind) {\n"
      "    return list.some(function (c) { return c === undefined; }) ? undefined\n"
      "      : list.reduce(function (s, c) { return s + c[kind]; }, 0);\n"
      "  }\n"
      "  var expected = { SetupCosts: [[t('Article'), '', '', t('OverallPrice')]],\n"
      "    UnitCosts: [[t('Article'), t('SinglePrice'), t('Multiplicity'), t('OverallPrice')]],\n"
      "    MaterialCosts: [[t('Article'), '', '', t('OverallPrice')]] };\n"
      "  g.articles().forEach(function (article) {\n"
      "    var m = getFixedMultiplicity(article[0]), label = getArticleName(article[0]) || 'N/A';\n"
      "    var list = article.map(function (v) { return costsOf(v, m); });\n"
      "    var setup = part(list, 'setup'), unit = part(list, 'unit'), material = part(list, 'material');\n"
      "    expected.SetupCosts.push([label, '', '', money(setup)]);\n"
      "    expected.UnitCosts.push([label, money(unit === undefined ? undefined : unit / m), String(m), "
      "money(unit)]);\n"
      "    expected.MaterialCosts.push([label, '', '', money(material)]);\n"
      "  });\n"
      "  // The sums over every node of the job, each at its own fixed multiplicity.\n"
      "  var all = g.vertices().map(function (v) { return costsOf(v, getFixedMultiplicity(v)); });\n"
      "  expected.SetupCosts.push(['', '', '', 'Σ ' + money(part(all, 'setup'))]);\n"
      "  expected.UnitCosts.push(['', '', '', 'Σ ' + money(part(all, 'unit'))]);\n"
      "  expected.MaterialCosts.push(['', '', '', 'Σ ' + money(part(all, 'material'))]);\n"
      "  return JSON.stringify({ articles: table('Articles'),\n"
      "    tables: ['SetupCosts', 'UnitCosts', 'MaterialCosts'].map(function (heading) {\n"
      "      return { table: heading, rows: table(heading), expected: expected[heading] }; }) });\n"
      "}\n";

// Runs functions of the module calc.js in the real program and hands their answers to the tests. A
// test calls run with the name of an exported function, passes the answer to returned, and
// compares the module's figures with the hand's, which mostly come side by side in one row.
// GoogleTest makes a new object for each test, so the script folder and the module are written
// anew and tests do not see each other's scripts. What the program logged stays in err until the
// next run.
class CalculationTest : public ::testing::Test {
protected:
    // The module has to be in the script folder before the first run. Its name, calc.js, is used
    // again by run and by the request that the server test sends, so the three must agree.
    void SetUp() override { kelocli.writeScript(QStringLiteral("calc.js"), calcModule); }

    // Calls one exported function of the module in a program run of its own and gives back the
    // parsed answer. The graph is built anew by the function called, so a function that needs a
    // part adds it from the paths it is given. Besides returning the answer it replaces err.
    QJsonObject run(const QString& function, const QStringList& arguments)
    {
        // The options come first and the caller's arguments are appended after them, where the
        // script reads them by position. For run("byHand", { plate, "modulus" }) the script finds
        // the plate's path at index 0 and "modulus" at index 1; index 2 is then undefined, which
        // byHand tests for.
        QStringList all { QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"),
            QStringLiteral("-m"), QStringLiteral("calc.js"), QStringLiteral("--function"), function };
        all += arguments;
        const RunResult result = kelocli.run(all);
        // An EXPECT and not an ASSERT, as GoogleTest's ASSERT macros return without a value and so
        // cannot be used in a function that returns one. After a failed run the function therefore
        // goes on, and the caller gets whatever could be parsed.
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        // Overwritten at every run. A test that loops over cases has to search err within the same
        // pass, since the next case's run drops the text.
        err = result.err.toStdString();
        // Output that is not valid JSON gives a null document and so an empty object. That object
        // has no "type", so returned reports it as an answer that is not a success.
        return QJsonDocument::fromJson(result.out).object();
    }

    // Takes the script's own result out of the program's answer. It gives a document and not an
    // object or array, because constants and costTables answer with an object while byHand, priced
    // and others answer with an array; the caller picks the one it expects.
    QJsonDocument returned(const QJsonObject& answer)
    {
        // On failure the program's own error text is printed, which says more than the type does.
        // The check does not stop the test, so a caller that would index into the result checks
        // its size or labels too.
        EXPECT_EQ(answer.value("type").toString(), QString("Success"))
            << answer.value("error").toString().toStdString();
        // The functions run from the command line end in JSON.stringify, so "return" is a string
        // that holds JSON and needs a second parse. A function that returned an object directly
        // would give an empty string here and a null document.
        return QJsonDocument::fromJson(answer.value("return").toString().toUtf8());
    }

    // Holds the script folder that calc.js is written to and starts the program on it. The server
    // test hands this same object to startServer, so that the server finds the module as well.
    Kelocli kelocli;
    // The standard error of the latest run, kept because warnings are checked after the answer has
    // been taken apart.
    std::string err;
};

// Needs no fixture file: the script function constants calls the rules with literal rows and
// numbers, so this test derives from the plain class and runs without the fixtures folder. Calls
// that are expected to throw are wrapped in attempt, which turns the exception into its message,
// so a refused value is compared like any other result.
TEST_F(CalculationTest, ConstantsOfThePriceRules)
{
    // One run computes the whole table of results, an object keyed by the labels that the map
    // below repeats word for word.
    const auto values = returned(run(QStringLiteral("constants"), {})).object();
    // Prices of a scale read as fixed part, slash, part that grows with the quantity. The points
    // (10, 100) and (20, 150) have slope 5 and offset 50, so 15 pieces give 50/75; a single point
    // (10, 100) is taken as a line through zero, so 5 pieces give 0/50. Rounding goes up per
    // piece: 30.001 for three is 10.0003 each, so 10.01 each and 30.03 together. With 3 full
    // layouts and 2 of 0.4, the rest rule counts 3 + 1 + 0.4 = 4.4.
    const std::map<std::string, QJsonValue> expected {
        { "scale relative 7", "1,7,50" },
        { "scale relative 120", "1,120,500,5000" },
        { "scale relative 1", "1,5,50" },
        { "scale absolute 7", "5,7,50" },
        { "scale absolute keeps a base value equal to the multiplicity", "5,5,50" },
        { "scale none", "" },
        // The line through (1, 100) and (10, 550): slope 50, offset 50.
        { "override 5", "50/250" },
        { "override 20", "50/1000" },
        { "override 1", "50/50" },
        { "override 15", "50/75" },
        { "override equal scale keeps lower price", "50/250" },
        { "override fixed", "80/0" },
        { "override single", "0/50" },
        { "round 10.001 x1", 10.01 },
        { "round 30.001 x3", 30.03 },
        // 0.07 * 100 is 7.000000000000001 in binary: still 7 cents.
        { "round 0.07 x1", 0.07 },
        { "round 10 x1", 10.0 },
        // Setup and unit carry the overhead, material its own factor.
        { "price incl surcharges", 20 * 1.1 + 30 * 1.1 + 10 * 1.5 },
        { "price excl surcharges", 66.0 },
        { "price with an absent node", "undefined" },
        // Work without overhead, material x 1.5, all x 1.32.
        // Five across at x = 100 fill 500 better than ten at y = 40: two rows
        // of 40; three fill 300 across against 120.
        // Seconds per millimetre of depth, per thread.
        { "tapping 2 mm of a and b", 2 * 0.5 + 2 * 0.25 },
        { "tapping without a row", "Assertion failure: No tapping time parameters for {" },
        { "deburring feed 10 of 100x40 on 500", 80 },
        { "deburring feed 3 of 100x40 on 500", 40 },
        // Wider than the machine: the machine is taken as wide as the part.
        { "deburring feed 1 of 600x700 on 500", 700 },
        { "selling price incl global surcharges", (20 + 30 + 10 * 1.5) * 1.32 },
        { "selling price of no costs", "undefined" },
        { "global factor", 1.32 },
        { "material factor", 1.5 },
        { "overhead factor", 1.0 },
        // kg x km x factor: 10 kg over 1000 km at 0.001 is 10.
        { "transport 10 kg 1000 km", 10.0 },
        { "transport 10+5 kg 1000 km", 15.0 },
        // Against a circle of the thickness' diameter, pi for 2 mm.
        { "contour factor 1.5 t2", 4 },
        { "contour factor 3 t2", 2 },
        { "contour factor 4 t2", 1 },
        // Strictly lighter rows only.
        { "handling row 10 kg", 0 },
        { "handling row 0 kg", "undefined" },
        { "bend row 15 kg", 20 },
        { "bend row 30 kg", 20 },
        // Every sheet by its used part, or whole sheets but the last of the
        // rest layout (the one of multiplicity 1, else the smallest).
        { "sheets all 3x1.0 1x0.4", 3.4 },
        { "sheets rest 3x1.0 1x0.4", 3.4 },
        { "sheets rest 3x1.0 2x0.4", 4.4 },
        { "sheets distance clipped to sheet", 0.5 },
        { "sheets modulus 0.5", 1.0 },
        { "sheets empty nesting",
            "Assertion failure: Sheet fraction for nesting invalid; expecting 0 < fraction <= 1; actual fraction: 0" },
        { "modulus 0.5 of 3000 used 1600", 3000 },
        { "modulus 0.5 of 3000 used 1400", 1500 },
        { "modulus above 1 clamped", 3000 },
        // 1 + floor(5000 / 1010); with 1000 mm clamped 1 + floor(4000 / 1010).
        { "parts per tube 6000/1000", 5 },
        { "parts per tube clamped 6000/1000", 4 },
        { "parts per tube too long", "undefined" },
        { "gross tubes 11 at 5 per tube", 2.2 },
        { "gross tubes too long", "undefined" },
        { "share 100x4 of 100x4+200x1", 2.0 / 3.0 },
        { "share 200x1 of 100x4+200x1", 1.0 / 3.0 },
        { "times negative", "Assertion failure: Setup time invalid" },
        { "times infinite", "Assertion failure: Unit time invalid" },
        { "costs NaN", "Assertion failure: Invalid material costs" },
        { "costs negative unit", "Assertion failure: Invalid unit costs" },
    };
    // The loop below walks the expected entries only, so a result that the script adds without an
    // entry here would go unseen. Comparing the sizes makes a new label on either side fail until
    // both have it.
    EXPECT_EQ(values.size(), static_cast<int>(expected.size()));
    for (const auto& [name, value] : expected) {
        SCOPED_TRACE(name);
        const QJsonValue actual = values.value(QString::fromStdString(name));
        // The type of the expected value picks the comparison. JSON has one kind of number, so
        // entries written as integers, such as the 80 of the deburring feed, take this branch
        // together with the fractions.
        if (value.isDouble()) {
            ASSERT_TRUE(actual.isDouble()) << actual.toString().toStdString();
            // The tolerance takes up binary rounding alone: 1.1 * 1.2 for the global factor is not
            // exactly 1.32. The smallest step between two prices here is a cent, far above it.
            EXPECT_NEAR(actual.toDouble(), value.toDouble(), 1e-9);
        } else {
            // Texts must match to the letter, the assertion messages included. Changing the
            // wording of such a message in the script library means changing it here.
            EXPECT_EQ(actual.toString().toStdString(), value.toString().toStdString());
        }
    }
    // The two rules that fall back to a value outside their table still return a figure, so the
    // log is the one place that tells. A bend of 30 kg against rows of 10 and 20 kg takes the row
    // of 20 kg, as the map above expects.
    EXPECT_NE(err.find("threshold exceeds largest tableData value"), std::string::npos) << err;
    // The counterpart for deburring: a part of 600 by 700 on a width of 500 is computed as if the
    // machine were 600 wide, the smaller of the part's sides. One part fits across, which leaves
    // the feed length of 700.
    EXPECT_NE(err.find("Part exceeds machine dimensions.  Increasing machine machine's dimY."), std::string::npos)
        << err;
}

// Adds the folder of fixture parts to the base class, for the tests whose script functions read a
// part from disk. Those tests pass full paths made by fixture, and the script opens them itself.
class FixtureCalculationTest : public CalculationTest {
protected:
    // A fatal failure raised here keeps GoogleTest from running the test's body, so the bodies may
    // rely on the folder and on calc.js being there without asking again.
    void SetUp() override
    {
        fixtures = kelo::testing::fixturesRoot();
        if (fixtures.empty()) {
            // The macro returns from SetUp at once, so the module is not written either. An absent
            // folder is a failure and not a skip, so a run without the parts cannot look like a
            // pass.
            GTEST_FAIL() << kelo::testing::fixtureAbsent();
        }
        // The override replaces the base class's SetUp, so it has to be called by name. Without
        // this line calc.js would not be in the script folder and each run would ask for a module
        // that is not there.
        CalculationTest::SetUp();
    }

    // Joins a name such as "generated/L90.step" to the folder. It is valid once SetUp has found
    // the folder; before that the path would be relative to the working directory.
    QString fixture(const char* file) const { return QString::fromStdString((fixtures / file).string()); }

    // Empty until SetUp fills it, and an empty path is also how fixturesRoot tells that there is
    // no folder.
    std::filesystem::path fixtures;
};

// The sheets, the laser cut of the plate and of the L's flat, the L's bends,
// and the bars and cuts of the round and the rectangular tube; on the default
// tables and with sheet moduli and a scrap value.
TEST_F(FixtureCalculationTest, FiguresMatchTheFormulasWorkedOutByHand)
{
    // One job of a single part, computed twice by the script function byHand: by the module under
    // test and by formulas on the table rows. It answers with rows of label, module figure and
    // hand figure.
    struct Case {
        const char* file;
        // Passed as the second argument. "modulus" gives each sheet format steps of a quarter
        // along x and a half along y, counted on the rest layout alone, and each sheet material a
        // scrap value of 0.3. With a side of 1000 mm, a used length of 210 then counts as 250.
        // Another word leaves the tables as they are.
        const char* tables;
        // How many compared rows each kind of label must yield, keyed by the label's first word.
        // It is the guard against a figure that silently stops being reported.
        std::map<std::string, int> rows;
        // Set for the two sheet cases with 500 pieces; the other cases leave it out and keep 1.
        int copies = 1;
    };
    // Five figures each, plain, cached and for three pieces; four consumption
    // figures per sheet node; the job's price three ways.
    const Case cases[] = {
        { "generated/plate_200x100.step", "default",
            { { "consumption", 4 }, { "price", 3 }, { "sheet", 15 }, { "sheetCutting", 15 } } },
        { "generated/plate_200x100.step", "modulus",
            { { "consumption", 4 }, { "price", 3 }, { "sheet", 15 }, { "sheetCutting", 15 } } },
        { "generated/L90.step", "default",
            { { "consumption", 4 }, { "price", 3 }, { "sheet", 15 }, { "sheetCutting", 15 }, { "sheetBending", 15 } } },
        // Enough copies for several sheets: the nesting's layouts repeat and
        // the last one is the rest layout. The hand figures of the cut and of
        // the price are those of one piece, so only the sheet's are compared.
        { "generated/plate_200x100.step", "default", { { "consumption", 4 }, { "sheet", 15 } }, 500 },
        { "generated/plate_200x100.step", "modulus", { { "consumption", 4 }, { "sheet", 15 } }, 500 },
        { "generated/tube_round_40.step", "default",
            { { "consumption", 1 }, { "price", 3 }, { "tube", 15 }, { "tubeCutting", 15 } } },
        { "generated/tube_rect_60x40.step", "default",
            { { "consumption", 1 }, { "price", 3 }, { "tube", 15 }, { "tubeCutting", 15 } } },
    };
    // The cases do not build on one another: each starts the program again, so it begins with an
    // empty graph and its table word decides alone which rows the script replaces.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.tables + " x" + std::to_string(c.copies));
        QStringList arguments { fixture(c.file), QString::fromLatin1(c.tables) };
        // The script tests whether a third argument is there at all, and if so sets that quantity
        // on each final node's root. For a single piece it is left out, so the part keeps the
        // quantity it was added with.
        if (c.copies != 1) {
            arguments << QString::number(c.copies);
        }
        // The price rows of the answer are built on the figures before them: the hand side adds up
        // the material and the work of its own nodes, applies the overhead to work and the
        // material surcharge to material, the global one to both, and rounds up to the cent.
        const QJsonArray figures = returned(run(QStringLiteral("byHand"), arguments)).array();
        // Counts the rows that were really compared, by kind, for the comparison with the case's
        // table after the loop.
        std::map<std::string, int> seen;
        for (const auto& entry : figures) {
            const QJsonArray row = entry.toArray();
            const std::string label = row.at(0).toString().toStdString();
            // rfind with position 0 asks whether the label starts with the word. The blank in
            // "sheet " matters: without it "sheetCutting unit" would be taken for a figure of the
            // sheet. Rows skipped here are not counted, which is why the cases of 500 pieces list
            // two kinds only.
            if (c.copies > 1 && label.rfind("consumption", 0) != 0 && label.rfind("sheet ", 0) != 0) {
                continue;
            }
            SCOPED_TRACE(label);
            ASSERT_TRUE(row.at(1).isDouble()) << row.at(1).toString().toStdString();
            // JSON has no NaN or infinity: JSON.stringify writes them as null. A hand formula that
            // divides by zero or reads an absent column therefore shows up here as a value that is
            // not a number.
            ASSERT_TRUE(row.at(2).isDouble());
            const double hand = row.at(2).toDouble();
            EXPECT_TRUE(std::isfinite(hand));
            // Relative for large figures and absolute for small ones. A time of 2000 s may differ
            // by 0.000002, while a cost of 0.2 may still differ by no more than 0.000000001, since
            // the factor does not fall below 1.
            EXPECT_NEAR(row.at(1).toDouble(), hand, 1e-9 * std::max(1.0, std::fabs(hand)));
            // Makes sure that the case exercises what it is for. 500 plates of 200 by 100 mm cover
            // 10 square metres before any gap between them. If they came out on one sheet, the
            // rules for repeated layouts would not be reached.
            if (label == "consumption sheets" && c.copies > 1) {
                // More than one sheet: repeated layouts and a rest layout.
                EXPECT_GT(hand, 1.0);
            }
            // The labels are compared whole, so this takes the plain figure and not its cached or
            // tripled row. The sheet's hand formula cuts off at 0 when the scrap credit exceeds
            // the price, and then module and hand could agree on nothing at all.
            if (label == "sheet material" || label == "tube material") {
                // Sheets and bars are bought whole or by their used part: never
                // for nothing.
                EXPECT_GT(hand, 0.0);
            }
            // The part before the first blank is the kind, so "sheetCutting x3 unit" and
            // "sheetCutting setup" both count as sheetCutting, and the longer consumption labels
            // all count as consumption.
            ++seen[label.substr(0, label.find(' '))];
        }
        // Comparing whole maps catches a kind that is absent as well as one too many. If the L
        // were no longer given a bend, every row present could be right and the case would still
        // fail, as its 15 rows of sheetBending would be gone.
        EXPECT_EQ(seen, c.rows);
    }
}

// The job of an outside review, an L and a 200x100 plate, priced for one and
// for ten pieces each: every part is cut with the gas that cuts its pieces for
// the least money, and every selling price is the one worked out from the
// table rows. On the default tables oxygen cuts mild steel for less; with
// nitrogen at a quarter of its rate nitrogen does.
TEST_F(FixtureCalculationTest, TheHandPricedJobIsCutWithTheCheapestGas)
{
    // One table setting for the same two parts, with the gas that must win under it and, where
    // known, prices written down as plain numbers.
    struct Case {
        // The script knows the word "cheapN2" and divides the hourly rate of the gas "N2" by 4 for
        // it, before the parts are added, so the choice made while they are processed already sees
        // the lower rate.
        const char* tables;
        // The identifier expected for both parts. It is written out here so that the hand's own
        // choice is checked too and not just compared with the module's.
        const char* gas;
        // The review's own figures.
        std::map<std::string, double> reviewed;
    };
    // The job's hand price is the sum of its articles' prices, so 59.22 less 22.35 for the plate
    // leaves 36.87 for the L. The second case carries no such numbers; there module and hand are
    // compared with each other alone.
    const Case cases[] = {
        { "default", "O2", { { "plate x1", 22.35 }, { "job x1", 59.22 } } },
        { "cheapN2", "N2", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tables);
        // The plate comes first and the L second, but the script does not rely on that order: it
        // calls an article of one node the plate and a longer one, with its bend, the L.
        const QJsonArray rows = returned(run(QStringLiteral("handPricedJob"),
                                             { fixture("generated/plate_200x100.step"), fixture("generated/L90.step"),
                                                 QString::fromLatin1(c.tables) }))
                                    .array();
        // Collected because the loop can only judge rows that are there.
        std::set<std::string> labels;
        for (const auto& entry : rows) {
            const QJsonArray row = entry.toArray();
            const std::string label = row.at(0).toString().toStdString();
            SCOPED_TRACE(label);
            labels.insert(label);
            // The rows about gas hold identifiers, so they have to leave the loop before the
            // checks for numbers below.
            if (label.rfind("gas ", 0) == 0) {
                // The hand goes through the gases that the speed table lists for the cutting
                // material and drops those whose thickness limits exclude the part. For the rest
                // it takes setup time plus quantity times cutting time, times the gas's rate. The
                // lowest cost wins, the first of equal ones is kept, and a gas without a rate wins
                // only if no other has one.
                EXPECT_EQ(row.at(1).toString().toStdString(), row.at(2).toString().toStdString());
                // Without this comparison a gas that both sides chose wrongly in the same way
                // would pass.
                EXPECT_EQ(row.at(2).toString().toStdString(), c.gas);
                continue;
            }
            ASSERT_TRUE(row.at(1).isDouble()) << row.at(1).toString().toStdString();
            ASSERT_TRUE(row.at(2).isDouble()) << row.at(2).toString().toStdString();
            // Both prices are already rounded up to the cent per piece, so a real difference is at
            // least 0.01. For ten pieces the step is 0.10: a raw total of 123.41 is 12.341 each,
            // which becomes 12.35 each and 123.50 together.
            EXPECT_NEAR(row.at(1).toDouble(), row.at(2).toDouble(), 1e-9);
            const auto reviewed = c.reviewed.find(label);
            // Most labels have no number of their own, and then the comparison of module and hand
            // is the whole check.
            if (reviewed != c.reviewed.end()) {
                // Held against the hand's figure, which is enough: the line before has just tied
                // the module's figure to it.
                EXPECT_NEAR(row.at(2).toDouble(), reviewed->second, 1e-9);
            }
        }
        // The set is exact, so it also shows that both parts were recognised. If the L had lost
        // its bend, both articles would be called plate and the three rows of the L would be
        // absent.
        EXPECT_EQ(labels,
            (std::set<std::string> {
                "gas plate", "gas L", "plate x1", "plate x10", "L x1", "L x10", "job x1", "job x10" }));
        // The script can answer with success while the program still logs an error, so the log of
        // this case's run is searched as well.
        EXPECT_EQ(err.find("[error]"), std::string::npos) << err;
    }
}

// Sheet and tube articles weigh what they consume: the sheets of the nesting
// at their format, thickness and density, the bars of the cut at their
// length, section and density; the calculation document gives every article
// a mass, and the ERP export carries the same masses.
TEST_F(FixtureCalculationTest, SemiFinishedArticlesWeighWhatTheyConsume)
{
    // The sheet's mass is its consumption in sheets times the mass of one whole sheet. A bar's
    // section comes from its profile: for a round tube the outer circle less the inner one, for a
    // rectangular tube two rounded rectangles with corner radii of twice and once the wall. A 60
    // by 40 profile with a 2 mm wall would have 2386.3 - 2012.6, or about 373.7 square
    // millimetres, which is multiplied by the consumed length and the density.
    const QJsonArray rows
        = returned(run(QStringLiteral("semimanufacturedMasses"),
                       { fixture("generated/plate_200x100.step"), fixture("generated/L90.step"),
                           fixture("generated/tube_round_40.step"), fixture("generated/tube_rect_60x40.step") }))
              .array();
    // A multiset, because the labels do not name the part and so come twice: the plate of 1.5 mm
    // and the L of 2 mm lie on different sheets, and each tube is cut from a bar of its own.
    std::multiset<std::string> labels;
    for (const auto& entry : rows) {
        const QJsonArray row = entry.toArray();
        const std::string label = row.at(0).toString().toStdString();
        SCOPED_TRACE(label);
        labels.insert(label);
        // A node that the ERP export leaves out gives undefined in the script, which becomes null
        // inside a JSON array and is caught here.
        ASSERT_TRUE(row.at(1).isDouble()) << row.at(1).toString().toStdString();
        const double hand = row.at(2).toDouble();
        // For the masses it rules out an agreement on 0. The last row compares two counts, the
        // document's masses that are not "Unknown" and the articles of the job, and there it rules
        // out an empty job.
        EXPECT_GT(hand, 0.0);
        EXPECT_NEAR(row.at(1).toDouble(), hand, 1e-9 * std::max(1.0, std::fabs(hand)));
    }
    // Two rows for each of the four nodes, one from the article's mass and one from the export,
    // and the single row about the document: nine in all. A sheet node shared by both parts would
    // leave fewer.
    EXPECT_EQ(labels,
        (std::multiset<std::string> { "sheet", "sheet", "sheet in the ERP export", "sheet in the ERP export", "tube",
            "tube", "tube in the ERP export", "tube in the ERP export", "articles of the document with a mass" }));
}

// A value the user set on the plate's cut that no figure can be made of (a
// negative time or material cost) takes the figures off that node and the
// price off the job, with a warning that names the node and the value; the
// other nodes keep theirs and the calculation document is still made.
TEST_F(FixtureCalculationTest, AUserValueThatCannotBeTakenLeavesOnlyItsNodeUnpriced)
{
    // The script lists the names of those figures that are numbers, joined by commas in this
    // order, so a node with times and costs reads exactly like this. The order is part of the
    // comparison.
    const std::string all = "setup,unit,material,setupCosts,unitCosts";
    // One entry that the script sets on the plate's cut, and what must be left of the plate's
    // figures, of the job's price and of the log.
    struct Case {
        // Also the key under which the script finds the entry and its value: "negativeSetupTime"
        // stands for a setupTime of -60. A name added here needs a line in the script's table as
        // well.
        const char* name;
        const char* plateFigures;
        // The type of the job's price and not its amount: "undefined" where a node has no costs,
        // "number" otherwise.
        const char* job;
        const char* warning;
    };
    // Costs are worked out from times, so a refused time takes the costs with it, while a refused
    // material cost leaves the two times standing, hence "setup,unit". The last case sets a setup
    // time of 30, a value that can be taken, and shows that setting an entry does not by itself
    // remove a figure.
    const Case cases[] = {
        { "negativeSetupTime", "", "undefined",
            "computeNodeTimes(): the setup time set on the sheetCutting node of \"plate_200x100 11\" is -60, not a "
            "finite non-negative number; the node has no times" },
        { "negativeUnitTime", "", "undefined",
            "computeNodeTimes(): the unit time per piece set on the sheetCutting node of \"plate_200x100 11\" is -2, "
            "not a finite non-negative number; the node has no times" },
        { "negativeMaterialCosts", "setup,unit", "undefined",
            "computeNodeCosts(): the material costs per piece set on the sheetCutting node of \"plate_200x100 11\" "
            "are -5, not a finite non-negative number; the node has no costs" },
        { "setupTime", "setup,unit,material,setupCosts,unitCosts", "number", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both parts go into one job, so that there are nodes beside the plate's cut to stay
        // untouched. The script names a node by its type and its part; a sheet is given to the
        // part of its first target.
        const QJsonObject figures = returned(run(QStringLiteral("badUserValues"),
                                                 { fixture("generated/plate_200x100.step"),
                                                     fixture("generated/L90.step"), QString::fromLatin1(c.name) }))
                                        .object();
        // The plate is the part whose article has a single node, and the entry was set on that
        // node.
        EXPECT_EQ(figures.value("sheetCutting of the plate").toString().toStdString(), c.plateFigures);
        // Four nodes that must keep all five figures. The plate's own sheet is among them: the
        // value belongs to the cut, and the sheet's costs do not depend on it.
        for (const char* other :
            { "sheet of the plate", "sheet of the L", "sheetCutting of the L", "sheetBending of the L" }) {
            EXPECT_EQ(figures.value(other).toString().toStdString(), all) << other;
        }
        // One node without costs leaves the whole job without a price. A price summed over the
        // remaining nodes would look complete and be too low.
        EXPECT_EQ(figures.value("job").toString().toStdString(), c.job);
        // The script reports whether the document holds at least one table row. It builds the
        // document after the price, with the same cache, so neither an absent price nor cached
        // absent costs may stop it.
        EXPECT_TRUE(figures.value("document").toBool());
        // The constants test shows that a negative time given to Times throws with this text. The
        // value has to be caught before it gets that far and reported as a warning, so the text
        // must not turn up in the log.
        EXPECT_EQ(err.find("Assertion failure"), std::string::npos) << err;
        // The case with a value that can be taken names no warning, and there is then nothing to
        // look for.
        if (*c.warning != '\0') {
            EXPECT_NE(err.find(c.warning), std::string::npos) << err;
        }
    }
}

// A plate whose thickness has no sheet in stock, or only sheets too small
// for it, has a sheet node without nesting and without costs; the warning
// says which sheet is missing for which part.
TEST_F(FixtureCalculationTest, ASheetNodeWithoutNestingSaysWhichSheetIsMissing)
{
    // One way in which the stock does not serve a plate of 1.5 mm, and the warning that must tell
    // the two ways apart.
    struct Case {
        // The script takes the formats within 0.01 mm of 1.5 mm out of the table in both cases.
        // For "small" it puts them back as 150 by 100 mm, too short for a plate 200 mm long;
        // "none" is not tested for and simply leaves them out.
        const char* sheets;
        const char* warning;
    };
    // The two texts send the user to different remedies: one says that the material is not stocked
    // in that thickness, the other that a larger format is needed. Both name the material, the
    // thickness and the parts concerned.
    const Case cases[] = {
        { "none",
            "computeNodeCosts(): sheet node without nesting: no sheet of material \"global-1.0038\" and thickness "
            "1.5 mm is in stock for the parts \"plate_200x100 11\"; the node has no costs" },
        { "small",
            "computeNodeCosts(): sheet node without nesting: no sheet of material \"global-1.0038\" and thickness "
            "1.5 mm in stock is large enough for the parts \"plate_200x100 11\"; the node has no costs" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheets);
        const QJsonArray answer
            = returned(run(QStringLiteral("sheetWithoutNesting"),
                           { fixture("generated/plate_200x100.step"), QString::fromLatin1(c.sheets) }))
                  .array();
        // The script wraps the result in String, as a bare undefined in an array would arrive as
        // null. The text shows that the costs are absent and not 0.
        EXPECT_EQ(answer.at(0).toString(), QString("undefined"));
        // The table is changed before the part is added, so the node is made without a nesting;
        // the warning comes when its costs are asked for.
        EXPECT_NE(err.find(c.warning), std::string::npos) << err;
    }
}

// The setup, unit and material cost tables of the calculation document have
// a row for every article, the sheet and the tube included, each with the
// costs of its own nodes, and sums that are those of all nodes of the job: on
// a plate, a tube, a plate no sheet in stock is thick enough for (its sheet
// has no costs: "N/A", and so has every sum), a plate whose sheet has setup
// and unit costs, and a plate whose cut has a price of its own (its part has
// no costs, and the sums are "N/A").
TEST_F(FixtureCalculationTest, TheArticleCostTablesListEveryArticleAndSumThemAll)
{
    // One job whose three cost tables are read out of the calculation document and compared with
    // the cells that the script makes from the costs of the single nodes.
    struct Case {
        const char* file;
        // "noSheet" removes the formats of the plate's thickness, "override" gives the cut a price
        // of its own of 50 for one piece, and "sheetRate" gives sheets a rate of 36 an hour with
        // 10 minutes of setup and 1 minute per sheet. Before handling that is 600 s at 0.01, or
        // 6.00, for the setup and 0.60 for each sheet. Other words change nothing.
        const char* tables;
        // The material sum of the review, where it gave one.
        const char* materialSum;
        // Whether the part's row of the articles table has its manufacturing
        // costs (with its share of the sheet or tube).
        bool partCosts;
    };
    // The material sums are written out because the cells the script expects come from the same
    // cost function as the document. The sum stays at $0.20 with "sheetRate", since a rate and
    // times add work and no material.
    const Case cases[] = {
        { "generated/plate_200x100.step", "default", "Σ $0.20", true },
        { "generated/tube_rect_60x40.step", "default", "Σ $6.65", true },
        { "generated/plate_200x100.step", "noSheet", "Σ N/A", false },
        // The sheet has setup and unit costs of its own, which its part's
        // row leaves to the sheet's: the sums count them once.
        { "generated/plate_200x100.step", "sheetRate", "Σ $0.20", true },
        { "generated/plate_200x100.step", "override", "Σ N/A", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.tables);
        // The answer has two parts: the rows of the articles table, and for each cost table the
        // rows found beside the rows expected. The script finds a table by the translated heading
        // of level 3 above it, taking the first table that follows.
        const QJsonObject answer
            = returned(run(QStringLiteral("costTables"), { fixture(c.file), QString::fromLatin1(c.tables) })).object();
        // The articles table lists the part alone; its three manufacturing
        // cost columns are "N/A" where a node has no costs.
        const QJsonArray articles = answer.value("articles").toArray();
        // An assertion, as the loop below reads the first row without asking again.
        ASSERT_EQ(articles.size(), 1);
        for (int column = 2; column <= 4; ++column) {
            const std::string text = articles.at(0).toArray().at(column).toString().toStdString();
            // Compares two truth values, so it works both ways: a cost that should be there must
            // not read "N/A", and one that cannot be given must not show an amount.
            EXPECT_EQ(text == "N/A", !c.partCosts) << column << ": " << text;
        }
        const QJsonArray tables = answer.value("tables").toArray();
        // The tables come in the order in which the script asks for them, setup, unit and
        // material. A heading that is not found would give an empty list of rows and fail at the
        // comparison below.
        ASSERT_EQ(tables.size(), 3);
        for (const auto& entry : tables) {
            const QJsonObject table = entry.toObject();
            SCOPED_TRACE(table.value("table").toString().toStdString());
            const QJsonArray rows = table.value("rows").toArray();
            const QJsonArray expected = table.value("expected").toArray();
            // A title row, a sheet or tube article and the part, the sum.
            EXPECT_EQ(expected.size(), 4);
            // Compared as compact JSON text, so that a difference in a cell or in the order of the
            // rows fails and both tables can be read in the message. In the unit table a row holds
            // the price of one piece, the quantity and their product; in all three a single node
            // without costs turns the sum into "N/A".
            EXPECT_EQ(QJsonDocument(rows).toJson(QJsonDocument::Compact).toStdString(),
                QJsonDocument(expected).toJson(QJsonDocument::Compact).toStdString());
            // Of the three sums only the material one has a number written down in the cases.
            if (table.value("table").toString() == QStringLiteral("MaterialCosts")) {
                // The sum stands in the last row under the column of overall prices, with the sign
                // before the amount, to two decimals.
                EXPECT_EQ(rows.last().toArray().at(3).toString().toStdString(), c.materialSum);
            }
        }
    }
}

// Parts cut from one sheet share its costs by the area of their pieces and
// together carry all of it; a user's price replaces a node's costs; the
// sheet filters of the parts meet in the sheet node.
TEST_F(FixtureCalculationTest, PartsOfOneSheetShareItsCostsAndFilters)
{
    // The script adds the plate twice and the L once, and sets three pieces on one of the plates.
    // Both plates have the same area, so the shares of their sheet are 3/4 and 1/4. Sheets also
    // get a rate of 60 an hour, 3 minutes of setup and 2 minutes each: before handling that is
    // 3.00 of setup costs, of which the parts carry 2.25 and 0.75. Without this the sums for setup
    // and unit could match as 0.
    const QJsonArray rows = returned(
        run(QStringLiteral("sharedSheet"), { fixture("generated/plate_200x100.step"), fixture("generated/L90.step") }))
                                .array();
    // A set is enough here, as no label is given twice; the labels of the two parts differ by
    // their number of pieces.
    std::set<std::string> labels;
    for (const auto& entry : rows) {
        const QJsonArray row = entry.toArray();
        const std::string label = row.at(0).toString().toStdString();
        SCOPED_TRACE(label);
        labels.insert(label);
        // The hand's column decides the kind. Shares, costs and prices are numbers; the sheet
        // filters, lists of formats and the "undefined" of costs that a user's price replaces are
        // texts.
        if (row.at(2).isDouble()) {
            // Where the hand has a number the module must have one as well, otherwise an absent
            // price would be compared as 0.
            ASSERT_TRUE(row.at(1).isDouble()) << row.at(1).toString().toStdString();
            const double hand = row.at(2).toDouble();
            EXPECT_NEAR(row.at(1).toDouble(), hand, 1e-9 * std::max(1.0, std::fabs(hand)));
        } else {
            // The lists of formats are compared in order: a filter of both plates keeps the order
            // of the first plate's list, and a selection from the table keeps the table's order. A
            // format 1 mm larger than the nested one must not be taken for it and gives
            // "undefined".
            EXPECT_EQ(row.at(1).toString().toStdString(), row.at(2).toString().toStdString());
        }
    }
    // Two labels for each of the two plates on the sheet, three sums of shares, four rows about
    // prices and six about filters and formats. Plates that did not end up on one sheet would
    // leave out two.
    EXPECT_EQ(labels.size(), 17u);
    // Shows that the quantity was taken over: if the change had no effect, both plates would have
    // one piece and share the same labels.
    EXPECT_EQ(labels.count("share of 3 pieces"), 1u);
    EXPECT_EQ(labels.count("share of 1 pieces"), 1u);
}

// Deburring, threading, countersinking, grinding and tapping of ten plates,
// each by its own formula from the table rows and the user's entries.
TEST_F(FixtureCalculationTest, UserDefinedStepsFollowTheirFormulas)
{
    // The script hangs six steps in a chain behind the cut, sets ten pieces and gives four of the
    // steps their entries: deburring on both sides, three threads, two countersinks, and an M3 and
    // an M4 to tap. Manual deburring, for one, runs along each contour twice at 2 m a minute. An
    // outline of 600 mm would take 10 * 2 * 600 / 33.33 = 360 s for the ten.
    const QJsonArray rows
        = returned(run(QStringLiteral("ownFormulas"), { fixture("generated/plate_200x100.step") })).array();
    // Setup, unit and the costs of both for six steps, and one row for automatic deburring with a
    // cache. That row differs by design: uncached, ten pieces pass the machine side by side where
    // they fit, while the cache multiplies the time of a single piece by ten.
    EXPECT_EQ(rows.size(), 25);
    for (const auto& entry : rows) {
        const QJsonArray row = entry.toArray();
        SCOPED_TRACE(row.at(0).toString().toStdString());
        // A step without a rate has no costs and reports "N/A", which stops the test here.
        ASSERT_TRUE(row.at(1).isDouble()) << row.at(1).toString().toStdString();
        const double hand = row.at(2).toDouble();
        // The hand's helpers give 0 for a process without a row in a table of times. A setup or
        // unit time of 0 on both sides would agree and say nothing about the formula.
        EXPECT_GT(hand, 0.0);
        EXPECT_NEAR(row.at(1).toDouble(), hand, 1e-9 * std::max(1.0, std::fabs(hand)));
    }
}

// The nested AS1 assembly: its eight-piece part goes into two joinings, and
// its setup is paid once however often the part is met.
TEST_F(FixtureCalculationTest, RecursiveCostsCountTheSetupOfAnArticleOnce)
{
    // The hand side walks from the top article to the sources, multiplying the quantity by what
    // each target needs, and adds up the costs of the articles it meets. It leaves out articles
    // that are a lone sheet or tube. The costs of one article come from the module itself, so what
    // is compared is the recursion: the quantities, and the setup counted at the first visit
    // alone.
    const QJsonArray rows = returned(run(QStringLiteral("recursive"), { fixture("step/asm_as1_nested.step") })).array();
    // Material, setup, unit, and the number of visits beyond the first to an article.
    ASSERT_EQ(rows.size(), 4);
    for (const auto& entry : rows) {
        const QJsonArray row = entry.toArray();
        SCOPED_TRACE(row.at(0).toString().toStdString());
        ASSERT_TRUE(row.at(1).isDouble()) << row.at(1).toString().toStdString();
        const double hand = row.at(2).toDouble();
        // Also guards the last row, where both sides must be 1: an assembly in which no article is
        // met twice could not show that its setup is counted once.
        EXPECT_GT(hand, 0.0);
        EXPECT_NEAR(row.at(1).toDouble(), hand, 1e-9 * std::max(1.0, std::fabs(hand)));
    }
}

// Ten plates and an L in containers of at most 1 kg: the fill hook hands the
// container, its limit and the masses in source order; the packing fills as
// few containers as the weight allows; their setup, packing and price follow
// the container's row.
TEST_F(FixtureCalculationTest, APackagingNodeIsPackedAndPricedByHand)
{
    // The script limits the containers to 1 kg, sets 0.05 minutes for putting in a piece, and
    // joins ten plates and the L to one packaging node. The eleven pieces take 11 * 0.05 * 60 = 33
    // s, to which each container adds its own packing time; the setup and the price are counted
    // per container.
    const QJsonArray rows = returned(
        run(QStringLiteral("packaged"), { fixture("generated/plate_200x100.step"), fixture("generated/L90.step") }))
                                .array();
    // Rows about the input carry an index or an axis in their label, so the set counts them one by
    // one.
    std::set<std::string> labels;
    for (const auto& entry : rows) {
        const QJsonArray row = entry.toArray();
        const std::string label = row.at(0).toString().toStdString();
        SCOPED_TRACE(label);
        labels.insert(label);
        // All rows of this function are numbers, the corners of the container included, so one
        // comparison serves for them.
        ASSERT_TRUE(row.at(1).isDouble()) << row.at(1).toString().toStdString();
        const double hand = row.at(2).toDouble();
        EXPECT_NEAR(row.at(1).toDouble(), hand, 1e-9 * std::max(1.0, std::fabs(hand)));
        // The number is pinned here because the hand derives it from the same masses as the other
        // rows, and with a single container the figures per container would not be told apart from
        // figures per order. Four plates weigh 0.92 kg and a fifth does not fit, so the weight
        // really limits the packing.
        if (label == "containers by weight") {
            // 10 x 0.23 kg + 0.05 kg: three containers, not one.
            EXPECT_EQ(hand, 3.0);
        }
        // Covers the plain and the cached rows, as both labels start with this word. Times and
        // costs of 0 on both sides would otherwise count as agreement.
        if (label.rfind("packaging ", 0) == 0) {
            EXPECT_GT(hand, 0.0);
        }
    }
    // Ten rows about what the fill hook hands over for two sources, two about the containers
    // found, and five figures each with and without a cache.
    EXPECT_EQ(labels.size(), 22u);
}

// Goes through the ways in which a packaging node cannot be filled. The script empties the density
// table before it joins the cut to the node, so the node is made without a known mass; it then
// puts the densities back and asks the fill hook again, which shows that the mass was the sole
// obstacle. Last it empties the table of containers.
TEST_F(FixtureCalculationTest, APackagingNodeWithoutContainerOrMassesIsNotPacked)
{
    const QJsonArray rows
        = returned(run(QStringLiteral("unpacked"), { fixture("generated/plate_200x100.step") })).array();
    // Two rows on the node that was not filled and four on the fill hook: without a mass, with
    // one, for a cut node, and for a container that the table does not hold.
    ASSERT_EQ(rows.size(), 6);
    for (const auto& entry : rows) {
        const QJsonArray row = entry.toArray();
        SCOPED_TRACE(row.at(0).toString().toStdString());
        // Counts arrive as numbers, and results that must be absent as the text "undefined", made
        // by String in the script.
        if (row.at(2).isDouble()) {
            // Compared exactly, since these are lengths of lists, whole numbers that JSON carries
            // without rounding.
            EXPECT_EQ(row.at(1).toDouble(), row.at(2).toDouble());
        } else {
            EXPECT_EQ(row.at(1).toString().toStdString(), row.at(2).toString().toStdString());
        }
    }
    // To the script both situations are just an undefined result. These two messages are what
    // tells a user whether the container is unknown or whether there was nothing to price, so they
    // belong to the behaviour under test.
    EXPECT_NE(err.find("computePackaging(): No matching packaging table entry found"), std::string::npos) << err;
    EXPECT_NE(err.find("packagingWsCosts(): Package calculation not possible. No packages."), std::string::npos) << err;
}

// Per node of a job: finite figures, and N/A, with a warning, where the
// tables hold no rate; a unit figure of a cut or bend is never 0.
TEST_F(FixtureCalculationTest, EveryFigureIsFiniteOrAbsent)
{
    // One part under one set of tables, and for each type of node whether it must have all of its
    // five figures.
    struct Case {
        const char* file;
        const char* tables;
        // False means that at least one figure is "N/A", not that all are: without a rate the bend
        // still has its times and lacks its costs.
        std::map<std::string, bool> priced;
    };
    // For "noBendRate" the script takes the row of the process "dieBendingId" out of the rates
    // before it adds the part. The sheet and the cut must stay complete, so an absent rate must
    // not spread to the neighbours.
    const Case cases[] = {
        { "generated/plate_200x100.step", "default", { { "sheet", true }, { "sheetCutting", true } } },
        { "generated/L90.step", "default", { { "sheet", true }, { "sheetBending", true }, { "sheetCutting", true } } },
        { "generated/L90.step", "noBendRate",
            { { "sheet", true }, { "sheetBending", false }, { "sheetCutting", true } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.tables);
        const QJsonArray nodes
            = returned(run(QStringLiteral("priced"), { fixture(c.file), QString::fromLatin1(c.tables) })).array();
        // Keyed by type, which is enough as these jobs hold one part and so one node of each type;
        // a second node of a type would overwrite the first.
        std::map<std::string, bool> priced;
        for (const auto& entry : nodes) {
            const QJsonObject figures = entry.toObject();
            const std::string type = figures.value("type").toString().toStdString();
            // Stays true as long as the five figures are numbers, and one "N/A" clears it for the
            // node.
            bool complete = true;
            for (const char* key : { "setup", "unit", "material", "setupCosts", "unitCosts" }) {
                const QJsonValue value = figures.value(key);
                // NaN and infinity reach this place as null, not as numbers. They then take the
                // other branch and fail there, as null does not read "N/A".
                if (value.isDouble()) {
                    EXPECT_TRUE(std::isfinite(value.toDouble())) << type << " " << key;
                    EXPECT_GE(value.toDouble(), 0.0) << type << " " << key;
                } else {
                    // An absent figure has exactly one form. Accepting other texts would let a
                    // broken value pass for one that is knowingly left out.
                    EXPECT_EQ(value.toString(), QString("N/A")) << type << " " << key;
                    complete = false;
                }
            }
            // Sheets are left out because their handling may take no time on the default tables;
            // they are paid for by their material, which the next check looks at. A cut or a bend
            // that takes no time would mean that its formula found nothing to work on.
            if (complete && type != "sheet") {
                EXPECT_GT(figures.value("unit").toDouble(), 0.0) << type;
                EXPECT_GT(figures.value("unitCosts").toDouble(), 0.0) << type;
            }
            if (complete && type == "sheet") {
                EXPECT_GT(figures.value("material").toDouble(), 0.0);
            }
            priced[type] = complete;
        }
        // Tells of a node type that is absent or unexpected as well as of a wrong flag.
        EXPECT_EQ(priced, c.priced);
        // Made into a string first: comparing the two pointers would ask whether they are the same
        // address and not whether the text is equal.
        if (std::string(c.tables) == "noBendRate") {
            // The figures say that the costs are absent; the warning has to name the process, so
            // that the user knows which row to add.
            EXPECT_NE(err.find("no rate for process \"dieBendingId\""), std::string::npos) << err;
        }
    }
}

// Asks for the completion time three times on one graph, switching the setting between the calls.
// The L is a plain chain, so its longest path is the sum of setup and unit times over its nodes.
// The second mode takes the largest single node, and the third, which leaves manufacturing time
// out, gives 0.
TEST_F(FixtureCalculationTest, CompletionTimeInEachMode)
{
    // The script throws if the table of idle periods has rows, as the expected values, above all
    // the 0 of the third mode, hold without them only. A default row added there makes this test
    // fail with that message.
    const QJsonArray modes = returned(run(QStringLiteral("completion"), { fixture("generated/L90.step") })).array();
    // Needed before the first two rows are read by index at the end.
    ASSERT_EQ(modes.size(), 3);
    for (const auto& entry : modes) {
        const QJsonArray row = entry.toArray();
        SCOPED_TRACE(row.at(0).toString().toStdString());
        ASSERT_TRUE(row.at(1).isDouble());
        // The lower bound of 1 keeps the tolerance above zero for the mode whose expected time is
        // 0.
        EXPECT_NEAR(row.at(1).toDouble(), row.at(2).toDouble(), 1e-9 * std::max(1.0, row.at(2).toDouble()));
    }
    // Shows that the setting has an effect. With two or more nodes that take time the sum must
    // exceed the largest of them; equal values would mean that the first two modes were not told
    // apart.
    EXPECT_GT(modes.at(0).toArray().at(1).toDouble(), modes.at(1).toArray().at(1).toDouble());
}

// Through the HTTP server: the plate and the bent L make a job with finite
// totals, and so they stay when the round tube joins it by a second request;
// once the bend rate is gone the bending node and the job's costs and price
// are absent, not 0, while the times stay.
TEST_F(FixtureCalculationTest, AJobIsPricedThroughTheServer)
{
    // Filled in by startServer and used for each of the requests below.
    std::uint16_t port = 0;
    testing::ServerProcess server;
    // A fatal failure inside the helper returns from the helper alone. The macro ends this test as
    // well, which would otherwise send its requests to port 0.
    ASSERT_NO_FATAL_FAILURE(testing::startServer(kelocli, port, server));
    // One request to the running server, with what the whole job must look like after it. The
    // expectations add up: they cover the nodes of the earlier requests too.
    struct Step {
        // The parts that this request adds. The last step adds none and prices again what the
        // server already holds.
        std::vector<const char*> files;
        // Handed to pricedJob as its second argument, which then takes the bend rate out of the
        // table. As the tables stay, this has to be the last step.
        bool withoutBendRate;
        // A multiset, since the plate and the L each bring a sheet and a cut: five nodes after the
        // first request, seven once the tube and its cut have joined.
        std::multiset<std::string> priced;
        std::multiset<std::string> absent;
        // Whether the job's costs and price are numbers. The totals of the times are expected to
        // be numbers in each step.
        bool finiteCosts;
    };
    // The graph and the tables stay from one request to the next.
    const Step steps[] = {
        { { "generated/plate_200x100.step", "generated/L90.step" }, false,
            { "sheet", "sheet", "sheetBending", "sheetCutting", "sheetCutting" }, {}, true },
        { { "generated/tube_round_40.step" }, false,
            { "sheet", "sheet", "sheetBending", "sheetCutting", "sheetCutting", "tube", "tubeCutting" }, {}, true },
        { {}, true, { "sheet", "sheet", "sheetCutting", "sheetCutting", "tube", "tubeCutting" }, { "sheetBending" },
            false },
    };
    // Order matters here, unlike in the loops over cases above: a step relies on the graph left by
    // the one before it, so steps cannot be reordered or run alone.
    for (const auto& step : steps) {
        // The step without files needs a name of its own, as front must not be called on an empty
        // vector.
        SCOPED_TRACE(step.files.empty() ? "without a bend rate" : step.files.front());
        // For the last step it stays empty, and the script's loop over the paths then adds
        // nothing.
        QJsonArray paths;
        for (const char* file : step.files) {
            paths.append(fixture(file));
        }
        // The members of "args" become the parameters of the function, so pricedJob(paths,
        // withoutBendRate) receives an array and a truth value. From the command line the same
        // module gets its arguments as positional texts instead.
        const QJsonObject request { { "modulePath", "calc.js" }, { "functionName", "pricedJob" },
            { "args", QJsonArray { paths, step.withoutBendRate } } };
        // Turned into bytes before the header is written, because Content-Length counts bytes: a
        // path with an umlaut has more bytes than characters. With a wrong length the server would
        // read too little or wait for more.
        const std::string body = QJsonDocument(request).toJson(QJsonDocument::Compact).toStdString();
        const testing::RawExchange exchange = testing::rawExchange(port,
            "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
        // An HTTP header ends with an empty line, and the body begins behind those four
        // characters.
        const auto split = exchange.received.find("\r\n\r\n");
        // Must stop the test: npos is the largest value of its unsigned type, so npos + 4 wraps
        // round to 3, and the text from there on would be parsed as the body.
        ASSERT_NE(split, std::string::npos) << exchange.received;
        const QJsonObject answer
            = QJsonDocument::fromJson(QByteArray::fromStdString(exchange.received.substr(split + 4))).object();
        ASSERT_EQ(answer.value("type").toString(), QString("Success")) << exchange.received;
        // pricedJob returns an object and not a string, so the value is taken as it is. The helper
        // returned, which parses a string a second time, would find nothing here.
        const QJsonObject result = answer.value("return").toObject();
        // Nodes sorted by whether their five figures are all there. A node goes into exactly one
        // of the two, so together they hold the whole graph.
        std::multiset<std::string> priced;
        std::multiset<std::string> absent;
        for (const auto& entry : result.value("nodes").toArray()) {
            const QJsonObject figures = entry.toObject();
            const std::string type = figures.value("type").toString().toStdString();
            bool complete = true;
            for (const char* key : { "setup", "unit", "material", "setupCosts", "unitCosts" }) {
                const QJsonValue value = figures.value(key);
                if (value.isDouble()) {
                    EXPECT_TRUE(std::isfinite(value.toDouble())) << type << " " << key;
                } else {
                    EXPECT_EQ(value.toString(), QString("N/A")) << type << " " << key;
                    complete = false;
                }
            }
            // Looks at one figure per node that must not be 0. Which one depends on the type, as a
            // cut has no material costs of its own and a sheet may take no time.
            if (complete) {
                // Sheets and tubes are paid for by their material, the work steps
                // by their time.
                EXPECT_GT(figures.value(type == "sheet" || type == "tube" ? "material" : "unitCosts").toDouble(), 0.0)
                    << type;
            }
            (complete ? priced : absent).insert(type);
        }
        // Also shows that the graph was kept: a server that began each request afresh would answer
        // the second with the tube and its cut alone.
        EXPECT_EQ(priced, step.priced);
        // After the last request this is the bend alone, whose times are still numbers while its
        // costs are not.
        EXPECT_EQ(absent, step.absent);
        const QJsonObject totals = result.value("totals").toObject();
        for (const char* key : { "setup", "unit", "costs", "price" }) {
            const QJsonValue value = totals.value(key);
            // Times do not need a rate, so their totals hold even where the costs are gone. The
            // script gives the totals of costs and price as "N/A" as soon as one node has none.
            if (step.finiteCosts || std::string(key) == "setup" || std::string(key) == "unit") {
                ASSERT_TRUE(value.isDouble()) << key << " " << value.toString().toStdString();
                EXPECT_TRUE(std::isfinite(value.toDouble())) << key;
                EXPECT_GT(value.toDouble(), 0.0) << key;
            } else {
                // A total of 0, or one summed over the nodes that still have costs, would look
                // like a real price; the absent one has to be said in words.
                EXPECT_EQ(value.toString(), QString("N/A")) << key;
            }
        }
    }
    // Asks the server to end by itself; on Unix QProcess sends SIGTERM for this.
    server->terminate();
    // Waits for the process to end, so that it does not outlive the test. The time is given in
    // seconds, stretched by the factor for slow machines, and turned into the milliseconds that Qt
    // expects: 10 s are 10000 before stretching.
    server->waitForFinished(kelo::testing::scaledSeconds(10) * 1000);
}

} // namespace
} // namespace kelo::cli
