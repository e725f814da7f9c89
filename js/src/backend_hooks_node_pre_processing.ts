// Hooks the graph handler calls before the native step of a processing state:
// the process table a new node is given its work step from, and the inputs of
// the later steps.

import type { Process } from "../lib/generated/typeguard.js";
import { isProcess } from "../lib/generated/typeguard.js";
import { getTable } from "../lib/table_utils.js";

export function createWorkStep(_vertex: kelo.Vertex): { processTable: Readonly<Process>[] } {
    const table = getTable("process");
    if (!table.every(isProcess)) {
        return kelo.throwError("Process table invalid");
    }
    return { processTable: table.slice() };
}

// The die choices of bending nodes and the nesting inputs of sheet and tube
// nodes come with the bend die selection and the nesting of work steps; until
// then the native step takes its own defaults.
export function updateWorkStep(_vertex: kelo.Vertex): undefined {
    return undefined;
}

// The packaging input needs the masses of the articles, which come with the
// calculation.
export function fillFromSources(_vertex: kelo.Vertex): undefined {
    return undefined;
}

export function afterFillFromSources(_vertex: kelo.Vertex): undefined {
    return undefined;
}
