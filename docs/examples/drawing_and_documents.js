// A DXF drawing added as a flat part beside a STEP model, the flat size of
// every cut part, and a job card of every article written as PDF.
//
//   kelocli --script-dir docs/examples -c -m drawing_and_documents.js --function run \
//       part.step drawing.dxf 2 out_dir
//
// The drawing must hold closed contours only: one that also holds bend
// lines on the layers that are cut is refused ("... do not close").
import { createJobCard, processName } from "qrc:/js/src/export_job_card.js";
import { isComponentArticle } from "qrc:/js/lib/graph_utils.js";
import { addInputs, baseName, readInput, writeOutput } from "./files.js";

const mm = (value) => value.toFixed(3);

// A DXF file becomes a flat part of the given thickness: every layer is cut.
function drawingInput(path, thickness) {
    const layered = kelo.geo.util.createLayered(readInput(path));
    if (layered === undefined) {
        kelo.throwError("Not a drawing: " + path);
    }
    const layers = kelo.geo.util.layers(layered).map((layer) => layer.descriptor);
    const converted = kelo.cam.util.twoDimRepFromLayered(layered, layers, [], 0.01);
    if (converted.type !== "success") {
        kelo.throwError("The contours of " + path + " do not close");
    }
    const name = baseName(path).replace(/\.dxf$/i, "");
    return {
        type: "twoDimRep",
        content: { twoDimRep: converted.content.twoDimRep, thickness: thickness, name: name, id: baseName(path) },
    };
}

export function run() {
    const [stepFile, dxfFile, thickness, outDir] = kelo.sharedData.positionalArguments();
    const lines = [
        "added: " +
            addInputs([
                { type: "assembly", content: { data: readInput(stepFile), id: baseName(stepFile) } },
                drawingInput(dxfFile, Number(thickness)),
            ]),
    ];
    const flats = [];
    for (const v of kelo.graph.vertices()) {
        if (kelo.node.workStepType(v) !== "sheetCutting") {
            continue;
        }
        const box = kelo.cam.util.boundingBox2(kelo.node.twoDimRep(v));
        flats.push(
            "flat " +
                mm(box.upper.entries[0] - box.lower.entries[0]) +
                " x " +
                mm(box.upper.entries[1] - box.lower.entries[1]) +
                " mm, thickness " +
                kelo.node.sheetThickness(v),
        );
    }
    lines.push(...flats.sort());
    const articles = kelo.graph.articles().filter(isComponentArticle);
    articles.forEach((article, k) => {
        const pdf = kelo.documentCreator.renderIntoPdf(createJobCard(article), { orientation: "portrait" });
        writeOutput(outDir, "card" + k + ".pdf", pdf);
    });
    lines.push(
        ...articles
            .map((article) => "job card: " + article.map((v) => processName(v)).join(", "))
            .sort(),
    );
    return lines.join("\n");
}
