// The main job of tools/run.sh: the program builds a bent bracket itself,
// writes it as a STEP model, adds that to an empty job as a user would, and
// reports what the built-in default tables make of it: the process of every
// node, the thickness, the bends, the size of the flat part, and the times and
// costs of every node, and the price of the job.
import { computeNodeTimes } from "qrc:/js/src/export_calc_times.js";
import { computeNodeCosts, computeProjectSellingPrice } from "qrc:/js/src/export_calc_costs.js";
import { createCalcCache } from "qrc:/js/src/export_calc_cache.js";

function point(x, y) {
    return { entries: [x, y] };
}

function line(a, b, c, d) {
    return { type: "line", content: { from: point(a, b), to: point(c, d) } };
}

// The cross-section of an L bracket 2 mm thick, bent 90 degrees at an inner
// radius of 2.4 mm: flanges of 50 and 30 mm measured outside to the virtual
// sharp. Swept 40 mm, it is the bent part.
function bracketSection() {
    const t = 2;
    const r = 2.4;
    const R = r + t;
    const arc = (a, b, c, d, ccw) => ({
        type: "arc",
        content: { from: point(a, b), to: point(c, d), center: point(50 - R, R), ccw: ccw },
    });
    return [
        line(0, 0, 50 - R, 0),
        arc(50 - R, 0, 50, R, true),
        line(50, R, 50, 30),
        line(50, 30, 50 - t, 30),
        line(50 - t, 30, 50 - t, R),
        arc(50 - t, R, 50 - R, t, false),
        line(50 - R, t, 0, t),
        line(0, t, 0, 0),
    ];
}

function round(value) {
    return Math.round(value * 100) / 100;
}

export function run() {
    const u = kelo.geo.util;
    const bracket = kelo.geo.assembly.fromIop(u.createIop(bracketSection()), 40, "sample bracket");
    const added = kelo.graphManipulator.add([
        { type: "assembly", content: { data: kelo.geo.assembly.createStep(bracket), id: "sample" } },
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
    const price = computeProjectSellingPrice(cache);
    lines.push("price: " + money(price));
    return lines.join("\n");
}
