// A STEP model added for a number of pieces: the bent part written as GLB,
// the nesting of its flat parts on the sheet, and the sheet's LST file for
// the laser.
//
//   kelocli --script-dir docs/examples -c -m nest_and_lst.js --function run \
//       part.step 20 out_dir
import { createLst, getLstCreationInfoInitialValues, getLstMaterial, getPossibleLstIdentifiers } from "qrc:/js/src/export_lst.js";
import { addInputs, baseName, readInput, writeOutput } from "./files.js";

export function run() {
    const [stepFile, pieces, outDir] = kelo.sharedData.positionalArguments();
    if (!(Number(pieces) >= 1)) {
        kelo.throwError("Not a number of pieces: " + pieces);
    }
    addInputs([{ type: "assembly", content: { data: readInput(stepFile), id: baseName(stepFile) } }]);
    // The quantity is set on the part's last node (the one without successor).
    // A change rebuilds the graph and its vertices: keep the nodes by their
    // root ids, which stay, and look the vertex up again.
    const parts = kelo.graph
        .vertices()
        .filter((v) => kelo.graph.targets(v).length === 0)
        .map((v) => kelo.node.rootId(v));
    for (const root of parts) {
        kelo.graphManipulator.changeImportMultiplicity(kelo.node.vertexFromRootId(root), Number(pieces));
    }
    const lines = [];
    for (const v of kelo.graph.vertices()) {
        const type = kelo.node.workStepType(v);
        if (type === "sheetBending") {
            const glb = kelo.geo.assembly.gltf(kelo.node.assembly(v));
            writeOutput(outDir, "part.glb", glb);
            lines.push("part.glb: " + glb.byteLength + " bytes");
        }
        if (type !== "sheet" || kelo.node.twoDimRep(v) === undefined) {
            continue;
        }
        // A nesting is one layout of parts on a sheet, cut as many times as its multiplicity says.
        const rep = kelo.node.twoDimRep(v);
        for (const d of kelo.cam.nest2.nestingDescriptors(rep)) {
            lines.push(
                "nesting: " +
                    kelo.cam.nest2.nesting(rep, d).length +
                    " parts per sheet, " +
                    kelo.cam.nest2.nestingMultiplicity(rep, d) +
                    " sheets",
            );
        }
        // The LST names the cutting technology table by an identifier the tables propose.
        const info = getLstCreationInfoInitialValues();
        const proposals = getPossibleLstIdentifiers(kelo.node.sheetThickness(v), getLstMaterial(v), "N2");
        if (proposals.length > 0) {
            info.lttIdentifier = proposals[0].id;
        }
        const lst = createLst(v, info);
        writeOutput(outDir, "sheet.lst", lst);
        lines.push("sheet.lst: technology table " + info.lttIdentifier);
    }
    return lines.join("\n");
}
