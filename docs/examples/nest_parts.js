// A STEP model of a flat part added for a number of pieces and nested on its
// sheet: the size of the sheet, the parts per sheet, the number of sheets and
// how much of each sheet the parts use, and a drawing of the nesting as SVG.
//
//   kelocli --script-dir docs/examples -c -m nest_parts.js --function run \
//       part.step 5 out_dir [1000x500]
//
// Without a sheet size the parts go on the sheet of the tables (the default
// tables have 3000 x 1500 mm sheets of four materials in 11 or 14
// thicknesses from 0.8 to 25 mm); with one, every sheet of the tables has
// that size for this run. Parts for which no sheet of their material and
// thickness is in stock are on no sheet: the example says which. The drawing
// of the parts on their sheet goes to out_dir/nesting1.svg (nesting2.svg for
// the parts of a second sheet node, and so on).
import { missingNestingReason } from "qrc:/js/lib/nesting_input.js";
import { createEmptyScene, renderScene } from "qrc:/js/lib/geometry_utils.js";
import { addInputs, baseName, readInput, writeOutput } from "./files.js";

const mm = (value) => value.toFixed(0);

// Every sheet of the tables made dimX x dimY mm, for this run only.
function useSheetSize(text) {
    const size = /^([0-9.]+)x([0-9.]+)$/.exec(text);
    if (size === null || !(Number(size[1]) > 0) || !(Number(size[2]) > 0)) {
        kelo.throwError("Not a sheet size (expecting dimXxdimY in mm, e.g. 1000x500): " + text);
    }
    const rows = kelo.tables.get("sheet").content;
    kelo.tables.setInternalTable({
        type: "sheet",
        content: rows.map((row) => Object.assign({}, row, { dimX: Number(size[1]), dimY: Number(size[2]) })),
    });
}

export function run() {
    const [stepFile, pieces, outDir, sheetSize] = kelo.sharedData.positionalArguments();
    if (!(Number(pieces) >= 1)) {
        kelo.throwError("Not a number of pieces: " + pieces);
    }
    if (sheetSize !== undefined) {
        useSheetSize(sheetSize);
    }
    addInputs([{ type: "assembly", content: { data: readInput(stepFile), id: baseName(stepFile) } }]);
    // The quantity is set on the part's last node; the change gives the graph
    // new vertices, so the node is found again by its root id.
    for (const root of kelo.graph
        .vertices()
        .filter((v) => kelo.graph.targets(v).length === 0)
        .map((v) => kelo.node.rootId(v))) {
        kelo.graphManipulator.changeImportMultiplicity(kelo.node.vertexFromRootId(root), Number(pieces));
    }
    const lines = [];
    let drawings = 0;
    for (const v of kelo.graph.vertices()) {
        // A part the job takes as a purchased part (sheet metal with features
        // no sheet step makes, such as countersinks) is bought, not cut: it is
        // on no sheet. The log says why.
        if (kelo.node.workStepType(v) === "userDefinedBase") {
            lines.push("not nested: " + kelo.geo.assembly.name(kelo.node.assembly(v)) + " (a purchased part)");
        }
        if (kelo.node.workStepType(v) !== "sheet") {
            continue;
        }
        // A sheet node without nesting: its parts were placed on no sheet.
        const rep = kelo.node.twoDimRep(v);
        if (rep === undefined) {
            lines.push("not nested: " + missingNestingReason(v));
            continue;
        }
        for (const d of kelo.cam.nest2.nestingDescriptors(rep)) {
            // The sheet is a polygon (an opaque handle): its extent, its area
            // and its segments come from kelo.geo.util.
            const sheet = kelo.cam.nest2.nestingTargetBoundary(rep, d);
            const box = kelo.geo.util.boundingBox2d(sheet);
            const segments = kelo.geo.util.polygonSegments(sheet);
            // The area of the parts, their holes taken out (holes of less
            // than 100 mm² are counted as part: no other part fits in them).
            const used = kelo.cam.nest2.netVolumeNestedParts(rep, d, 100) / kelo.geo.util.volume(sheet);
            lines.push(
                "sheet " +
                    mm(box.upper.entries[0] - box.lower.entries[0]) +
                    " x " +
                    mm(box.upper.entries[1] - box.lower.entries[1]) +
                    " mm (" +
                    segments.length +
                    " " +
                    segments[0].type +
                    "s), " +
                    kelo.cam.nest2.nesting(rep, d).length +
                    " parts per sheet, " +
                    kelo.cam.nest2.nestingMultiplicity(rep, d) +
                    " sheets, " +
                    (100 * used).toFixed(1) +
                    " % used",
            );
        }
        // The sheet node's nestings drawn: each sheet's outline in blue, its
        // parts in black, and below it a label of how many sheets are cut
        // with that layout; several layouts are stacked one above the other.
        const name = "nesting" + ++drawings + ".svg";
        const svg = renderScene(kelo.cam.util.addNestingToScene(createEmptyScene(), rep, { strokeWidth: 1 }), "svg");
        writeOutput(outDir, name, svg);
        // What the drawing holds, read back from the file.
        const text = kelo.util.arrayBufferToString(svg);
        const count = (pattern) => (text.match(pattern) || []).length;
        const labels = (text.match(/<text[^>]*>[^<]*/g) || []).map((t) => '"' + t.replace(/^[^>]*>/, "") + '"');
        lines.push(
            name +
                ": " +
                count(/<path [^>]*stroke="blue"/g) +
                " sheet outlines, " +
                count(/<path [^>]*stroke="black"/g) +
                " parts, labels " +
                labels.join(", "),
        );
    }
    return lines.join("\n");
}
