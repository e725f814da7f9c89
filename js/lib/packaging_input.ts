// What a packaging node is filled with: the inner box of its container, the
// weight the container may carry and the mass of one piece of every source,
// from which the handler packs the pieces into as many containers as needed.
//
// Runs on the hook engine: only the objects it has are touched.

import { isPackagingUniqueMembers } from "./generated/typeguard.js";
import { computeNodeMass } from "./node_utils.js";
import { getTable } from "./table_utils.js";
import { getNodeUserDataEntry } from "./userdata_utils.js";

export interface PackagingInput {
    package: { lower: { entries: number[] }; upper: { entries: number[] } };
    maxWeight: number;
    masses: number[];
}

// Absent, with the reason logged, when the node names no usable container;
// absent when the mass of one of its sources is unknown.
export function computePackaging(vertex: kelo.Vertex): PackagingInput | undefined {
    const entry = getNodeUserDataEntry("packaging", vertex);
    if (!isPackagingUniqueMembers(entry)) {
        kelo.util.error("computePackaging(): Incorrect packaging");
        return undefined;
    }
    const row = getTable("packaging").find((candidate) => candidate.identifier === entry.identifier);
    if (row === undefined) {
        kelo.util.error("computePackaging(): No matching packaging table entry found");
        return undefined;
    }
    const values = row as unknown as { [key: string]: unknown };
    for (const key of ["dimX", "dimY", "dimZ", "maxWeight"]) {
        const value = values[key];
        if (typeof value !== "number" || !isFinite(value)) {
            kelo.util.error("computePackaging(): " + key + " missing");
            return undefined;
        }
    }
    const masses: number[] = [];
    for (const source of kelo.graph.sources(vertex)) {
        const mass = computeNodeMass(source);
        if (mass === undefined) {
            return undefined;
        }
        masses.push(mass);
    }
    return {
        package: { lower: { entries: [0, 0, 0] }, upper: { entries: [row.dimX, row.dimY, row.dimZ] } },
        maxWeight: row.maxWeight,
        masses,
    };
}
