// A STEP model in, its nodes read, its flat part written as DXF, and its
// price for 1 and 10 pieces and its laser cutting time out.
//
//   kelocli --script-dir docs/examples -c -m price_a_part.js --function run \
//       part.step out_dir
//
// A STEP file that cannot be read, or is not added, ends the run with an
// error naming it; the flat part goes to out_dir/flat.dxf.
import { computeNodeTimes } from "qrc:/js/src/export_calc_times.js";
import {
    computeProjectSellingPrice,
    articleSellingPriceWithSemimanufacturedShare,
} from "qrc:/js/src/export_calc_costs.js";
import { createCalcCache } from "qrc:/js/src/export_calc_cache.js";
import { addIopsToScene, createEmptyScene, renderScene } from "qrc:/js/lib/geometry_utils.js";
import { addInputs, baseName, readInput, writeOutput } from "./files.js";

const mm = (value) => value.toFixed(3);
const money = (value) => (value === undefined ? "N/A" : value.toFixed(2));

// Adds a STEP file to the job, named by its file name. (A DXF drawing is
// added as a flat part: see drawing_and_documents.js.)
function addStep(path) {
    return addInputs([{ type: "assembly", content: { data: readInput(path), id: baseName(path) } }]);
}

// The price of every article that is not bought as a sheet or tube, for q pieces.
function priceFor(q, cache) {
    let sum = 0;
    for (const article of kelo.graph.articles()) {
        const types = article.map((v) => kelo.node.workStepType(v));
        if (types.includes("sheet") || types.includes("tube")) {
            continue;
        }
        const price = articleSellingPriceWithSemimanufacturedShare(article, q, cache);
        if (price === undefined) {
            return undefined;
        }
        sum += price;
    }
    return sum;
}

export function run() {
    const [stepFile, outDir] = kelo.sharedData.positionalArguments();
    const lines = ["added: " + addStep(stepFile)];
    const cache = createCalcCache();
    for (const v of kelo.graph.vertices()) {
        const type = kelo.node.workStepType(v);
        let text = type + ": process " + kelo.node.processId(v);
        const thickness = kelo.node.sheetThickness(v);
        if (thickness !== undefined) {
            text += ", thickness " + thickness;
        }
        if (type === "sheetBending") {
            text += ", bends " + kelo.node.dieChoiceMap(v).length;
        }
        if (type === "sheetCutting") {
            const rep = kelo.node.twoDimRep(v);
            const box = kelo.cam.util.boundingBox2(rep);
            text +=
                ", flat " +
                mm(box.upper.entries[0] - box.lower.entries[0]) +
                " x " +
                mm(box.upper.entries[1] - box.lower.entries[1]) +
                " mm";
            const iops = kelo.cam.util.extractInnerOuterPolygons(rep);
            const holes = iops.reduce((n, iop) => n + kelo.geo.util.innerPolygons(iop).length, 0);
            text += ", " + holes + " holes";
            const dxf = renderScene(addIopsToScene(createEmptyScene(), iops), "dxf");
            writeOutput(outDir, "flat.dxf", dxf);
            const times = computeNodeTimes(v, 1, cache);
            text += ", laser cutting " + (times === undefined ? "N/A" : times.unit.toFixed(2) + " s per piece");
        }
        lines.push(text);
    }
    lines.push("price for 1: " + money(computeProjectSellingPrice(cache)));
    lines.push("price for 10: " + money(priceFor(10, cache)));
    return lines.join("\n");
}
