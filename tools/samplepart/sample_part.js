// The main job of tools/run.sh: the program builds a bent bracket itself,
// writes it as a STEP model, adds that to an empty job as a user would, and
// reports what the built-in default tables make of it: which model it is, the
// process of every node, the thickness, the bends, the size of the flat part,
// and the times and costs of every node, and the price of the job.
import { computeNodeTimes } from "qrc:/js/src/export_calc_times.js";
import { computeNodeCosts, computeProjectSellingPrice } from "qrc:/js/src/export_calc_costs.js";
import { createCalcCache } from "qrc:/js/src/export_calc_cache.js";

function point(x, y) {
    return { entries: [x, y] };
}

function line(a, b, c, d) {
    return { type: "line", content: { from: point(a, b), to: point(c, d) } };
}

// The sample part: an L bracket 2 mm thick, bent 90 degrees at an inner
// radius of 2.4 mm, with flanges of 50 and 30 mm measured outside to the
// virtual sharp, 40 mm wide. The fixtures' L90.step is the same bracket with
// two holes.
const bracket = { name: "sample bracket", thickness: 2, innerRadius: 2.4, flanges: [50, 30], width: 40 };

// The model's name and sizes, as the first line of the job's report.
function bracketText() {
    return (
        "model: " + bracket.name + ", built by tools/samplepart/sample_part.js: an L of " + bracket.thickness +
        " mm sheet, flanges " + bracket.flanges.join(" and ") + " mm, " + bracket.width +
        " mm wide, bent 90 degrees at an inner radius of " + bracket.innerRadius + " mm"
    );
}

// The cross-section of the bracket; swept by its width, it is the bent part.
function bracketSection() {
    const t = bracket.thickness;
    const R = bracket.innerRadius + t;
    const [a0, a1] = bracket.flanges;
    const arc = (a, b, c, d, ccw) => ({
        type: "arc",
        content: { from: point(a, b), to: point(c, d), center: point(a0 - R, R), ccw: ccw },
    });
    return [
        line(0, 0, a0 - R, 0),
        arc(a0 - R, 0, a0, R, true),
        line(a0, R, a0, a1),
        line(a0, a1, a0 - t, a1),
        line(a0 - t, a1, a0 - t, R),
        arc(a0 - t, R, a0 - R, t, false),
        line(a0 - R, t, 0, t),
        line(0, t, 0, 0),
    ];
}

function round(value) {
    return Math.round(value * 100) / 100;
}

export function run() {
    const u = kelo.geo.util;
    const body = kelo.geo.assembly.fromIop(u.createIop(bracketSection()), bracket.width, bracket.name);
    const added = kelo.graphManipulator.add([
        { type: "assembly", content: { data: kelo.geo.assembly.createStep(body), id: "sample" } },
    ]);
    const lines = [bracketText(), "added: " + added.map((r) => r.status).join(", ")];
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
    lines.push("price: " + money(price) + " (1 " + bracket.name + ")");
    return lines.join("\n");
}
