// A node as a part for three-dimensional nesting (packing): its body, or the
// prism of its flat part, with its multiplicity and mass.
//
// Only functions touch kelo: hook engines lack some of its objects.

import type { Camera3 } from "./generated/typeguard.js";
import { computeNodeMass } from "./node_utils.js";
import { getArticleName } from "./workstep_util.js";

export interface Nest3Part {
    assembly: kelo.Assembly;
    multiplicity: number;
    mass: number;
    prismBodyShadow?: kelo.Future;
    prismBodyCamera?: Camera3;
}

function partAssembly(vertex: kelo.Vertex): kelo.Assembly | undefined {
    const own = kelo.node.assembly(vertex);
    if (own !== undefined) {
        return own;
    }
    const twoDimRep = kelo.node.twoDimRep(vertex);
    const thickness = kelo.node.sheetThickness(vertex);
    if (twoDimRep === undefined || thickness === undefined) {
        return undefined;
    }
    const iops = kelo.cam.util.extractInnerOuterPolygons(twoDimRep);
    return iops.length === 1 ? kelo.geo.assembly.fromIop(iops[0], thickness, getArticleName(vertex)) : undefined;
}

// Absent without a body or a mass. A prism body is packed by its shadow along
// its bends, computed while the packing is prepared.
export function nest3Part(vertex: kelo.Vertex): Nest3Part | undefined {
    const assembly = partAssembly(vertex);
    if (assembly === undefined) {
        return undefined;
    }
    const mass = computeNodeMass(vertex);
    if (mass === undefined) {
        return undefined;
    }
    const part: Nest3Part = { assembly, multiplicity: kelo.node.multiplicity(vertex), mass };
    const camera = kelo.node.prismBodyCamera(vertex);
    if (camera !== undefined) {
        part.prismBodyCamera = camera;
        part.prismBodyShadow = kelo.geo.util.asyncShadow(assembly, camera);
    }
    return part;
}
