// Reads every node of the current graph through kelo.node, the way the
// calculation modules do.

function round(x) {
    return Math.round(x * 1000) / 1000;
}

export function describeNodes(fontSize) {
    const node = kelo.node;
    const result = [];
    const futures = [];
    for (const v of kelo.graph.vertices()) {
        const entry = {
            type: node.workStepType(v),
            thickness: node.sheetThickness(v),
            available: node.checkWorkStepAvailability(v, []),
            bends: node.computeBendLineData(v),
            flanges: node.computeBendLineFlangeLengths(v),
            camera: node.prismBodyCamera(v),
            placement: node.twoDimRepTransformation(v),
            sameAssembly: node.assembly(v)._referenceId === node.assembly(v)._referenceId,
            twoDimRep: node.twoDimRep(v) !== undefined,
        };
        const drawings = node.bendMeasurementScenes(v, fontSize);
        entry.drawingsAtOnce = drawings.length;
        entry.drawingKeys = drawings.length > 0 ? Object.keys(drawings[0]).sort().join() + "/"
            + Object.keys(drawings[0].scene).sort().join() : "";
        entry.bendLineLengths = (entry.bends || []).map((b) =>
            round(b.segments.reduce((sum, s) => sum + Math.hypot(s.content.to.entries[0] - s.content.from.entries[0],
                s.content.to.entries[1] - s.content.from.entries[1]), 0)));
        // Started first, read afterwards.
        futures.push({
            entry: entry,
            shadow: entry.camera ? kelo.geo.util.asyncShadow(node.assembly(v), entry.camera) : undefined,
            drawings: node.asyncBendMeasurementScenes(v, fontSize),
            forcible: node.asyncCanForceSheetMetalPart(v),
        });
        result.push(entry);
    }
    for (const f of futures) {
        if (f.shadow) {
            f.entry.shadowSegments = kelo.geo.util.polygonSegments(kelo.util.getFutureResult(f.shadow)).length;
        }
        f.entry.drawings = kelo.util.getFutureResult(f.drawings).length;
        f.entry.forcible = kelo.util.getFutureResult(f.forcible);
    }
    return JSON.stringify(result);
}
