// The main job of tools/run.sh: the program draws a part itself, adds the
// drawing to an empty job as a user would, and reports what the built-in
// default tables make of it: the process of every node, the thickness, the
// bends, the size of the flat part, and the times and costs of every node.
import { computeNodeTimes } from "qrc:/js/src/export_calc_times.js";
import { computeNodeCosts } from "qrc:/js/src/export_calc_costs.js";
import { createCalcCache } from "qrc:/js/src/export_calc_cache.js";

function point(x, y) {
    return { entries: [x, y] };
}

function line(a, b, c, d) {
    return { type: "line", content: { from: point(a, b), to: point(c, d) } };
}

function circle(x, y, r) {
    const arc = (from, to) => ({ type: "arc", content: { from: from, to: to, center: point(x, y), ccw: true } });
    return [arc(point(x + r, y), point(x - r, y)), arc(point(x - r, y), point(x + r, y))];
}

// A 120 x 80 mounting plate with its corners cut at 45 degrees and four
// holes of 6.6 mm.
function plate() {
    const c = 8;
    const outline = [
        line(c, 0, 120 - c, 0),
        line(120 - c, 0, 120, c),
        line(120, c, 120, 80 - c),
        line(120, 80 - c, 120 - c, 80),
        line(120 - c, 80, c, 80),
        line(c, 80, 0, 80 - c),
        line(0, 80 - c, 0, c),
        line(0, c, c, 0),
    ];
    return outline.concat(circle(15, 15, 3.3), circle(105, 15, 3.3), circle(105, 65, 3.3), circle(15, 65, 3.3));
}

function round(value) {
    return Math.round(value * 100) / 100;
}

export function run() {
    const u = kelo.geo.util;
    const data = { material: "", thickness: 0, identifier: "", comment: "", globalMaterial: "" };
    const drawing = u.renderScene(u.addSegmentsToScene(u.createScene(data), plate(), {}), "dxf", {});
    const layered = u.createLayered(drawing);
    const added = kelo.graphManipulator.add([
        { type: "layered", content: { data: layered, thickness: 2, tolerance: 0.01, name: "sample plate", id: "sample" } },
    ]);
    const lines = ["added: " + added.map((r) => r.status).join(", ")];
    let bends = 0;
    const cache = createCalcCache();
    const money = (value) => (value === undefined ? "N/A" : value.toFixed(2));
    for (const v of kelo.graph.vertices()) {
        const type = kelo.node.workStepType(v);
        let text = type + ": process " + kelo.node.processId(v);
        const thickness = kelo.node.sheetThickness(v);
        if (thickness !== undefined) {
            text += ", thickness " + thickness;
        }
        if (type === "sheetBending") {
            bends += kelo.node.dieChoiceMap(v).length;
        }
        const rep = type === "sheet" ? undefined : kelo.node.twoDimRep(v);
        if (rep !== undefined) {
            const box = kelo.cam.util.boundingBox2(rep);
            const iops = kelo.cam.util.extractInnerOuterPolygons(rep);
            const holes = iops.reduce((n, iop) => n + u.innerPolygons(iop).length, 0);
            text +=
                ", flat " +
                round(box.upper.entries[0] - box.lower.entries[0]) +
                " x " +
                round(box.upper.entries[1] - box.lower.entries[1]) +
                " mm, " +
                holes +
                " holes, area " +
                round(kelo.cam.util.twoDimRepVolume(rep)) +
                " mm2";
        }
        const times = computeNodeTimes(v, undefined, cache);
        const costs = computeNodeCosts(v, undefined, cache);
        text +=
            times === undefined
                ? ", times N/A"
                : ", setup " + round(times.setup) + " s, unit " + round(times.unit) + " s";
        text +=
            costs === undefined
                ? ", costs N/A"
                : ", costs " + money(costs.material + costs.setup + costs.unit) + " (material " +
                  money(costs.material) + ", setup " + money(costs.setup) + ", unit " + money(costs.unit) + ")";
        lines.push(text);
    }
    lines.push("bends: " + bends);
    return lines.join("\n");
}
