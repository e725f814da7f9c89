// A bent part's flat pattern written as DXF with its bend lines, each bend
// line carrying its bend's data; then the bend lines read back from the file.
//
//   kelocli --script-dir docs/examples -c -m flat_with_bend_lines.js \
//       --function run part.step out_dir
//
// The drawing goes to out_dir/flat_bends.dxf.
import { computeSceneSceneData } from "qrc:/js/lib/node_utils.js";
import { addInputs, baseName, readInput, writeOutput } from "./files.js";

const mm = (value) => value.toFixed(3);
const point = (p) => "(" + mm(p.entries[0]) + ", " + mm(p.entries[1]) + ")";

// The part's bending node: its flat pattern holds the bend lines.
function bendingNode() {
    const vertex = kelo.graph.vertices().find((v) => kelo.node.workStepType(v) === "sheetBending");
    if (vertex === undefined) {
        kelo.throwError("The part has no bends");
    }
    return vertex;
}

// The export identifier of a die group, as the bending machine knows it.
function exportIdentifier(type, id) {
    const row = kelo.tables.get(type).content.find((r) => r.identifier === id);
    return row === undefined ? "" : row.exportIdentifier;
}

// One record per bend, at the index of its bend number: what the DXF writer
// puts on that bend's lines. The dies and the radius are the ones the job
// chose for the bend (its die choice).
function objectDatas(vertex, bendLines) {
    const datas = [];
    for (const entry of kelo.node.dieChoiceMap(vertex)) {
        const choice = entry.bendDieChoice;
        const line = bendLines.find((l) => l.bendDescriptor === entry.bendDescriptor);
        datas[entry.bendDescriptor] = {
            zValue: 1,
            bendAngle: line.bendAngle,
            innerRadius: choice.baseClass.innerRadius,
            upperDieGroup: exportIdentifier("upperDieGroup", choice.upperDieGroupId),
            lowerDieGroup: exportIdentifier("lowerDieGroup", choice.lowerDieGroupId),
            sharpDeduction: choice.sharpDeduction,
        };
    }
    return datas;
}

// The entities of a DXF text that carry bend data: layer, line type, ends
// and the bend's angle, from its group codes (a code line, then a value line).
function bendEntities(text) {
    const lines = text.split(/\r?\n/);
    const entities = [];
    let entity;
    for (let i = 0; i + 1 < lines.length; i += 2) {
        const code = lines[i].trim();
        const value = lines[i + 1].trim();
        if (code === "0") {
            entity = { type: value, groups: {}, data: [] };
            entities.push(entity);
        } else if (entity !== undefined && code === "1000") {
            entity.data.push(value);
        } else if (entity !== undefined) {
            entity.groups[code] = value;
        }
    }
    return entities.filter((e) => e.data.length > 0);
}

export function run() {
    const [stepFile, outDir] = kelo.sharedData.positionalArguments();
    const lines = ["added: " + addInputs([{ type: "assembly", content: { data: readInput(stepFile), id: baseName(stepFile) } }])];
    const vertex = bendingNode();
    const bendLines = kelo.node.computeBendLineData(vertex);
    for (const line of bendLines) {
        const segment = line.segments[0].content;
        lines.push("bend " + line.bendDescriptor + ": " + (line.bendAngle * 180 / Math.PI).toFixed(1)
            + " degrees, inner radius " + mm(line.resultingInnerRadius) + ", from " + point(segment.from)
            + " to " + point(segment.to));
    }

    // The flat pattern's contours, then its bend lines; the scene data give
    // the material and thickness the bend data name.
    let scene = kelo.geo.util.createScene(computeSceneSceneData(vertex));
    scene = kelo.geo.util.addInnerOuterPolygonsToScene(scene,
        kelo.cam.util.extractInnerOuterPolygons(kelo.node.twoDimRep(vertex)), { strokeColor: "closedContour" });
    scene = kelo.geo.util.addBendLinesToScene(scene, false, bendLines, objectDatas(vertex, bendLines));
    const dxf = kelo.geo.util.renderScene(scene, "dxf", {});
    writeOutput(outDir, "flat_bends.dxf", dxf);

    const read = bendEntities(kelo.util.arrayBufferToString(dxf));
    lines.push("flat_bends.dxf: " + read.length + " bend lines");
    for (const e of read) {
        lines.push(e.type + " on layer " + e.groups["8"] + ", line type " + e.groups["6"] + ", from ("
            + Number(e.groups["10"]).toFixed(3) + ", " + Number(e.groups["20"]).toFixed(3) + ") to ("
            + Number(e.groups["11"]).toFixed(3) + ", " + Number(e.groups["21"]).toFixed(3) + "): "
            + e.data.filter((d) => /^TC_(MATERIAL|BEND_ANGLE|BEND_RADIUS):/.test(d)).join(", "));
    }
    return lines.join("\n");
}
