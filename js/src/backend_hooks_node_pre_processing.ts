// Hooks the graph handler calls before the native step of a processing state:
// the process table a new node is given its work step from, and the inputs of
// the later steps.

import type { DieChoiceMapEntry, Process } from "../lib/generated/typeguard.js";
import { isDieChoiceMapEntry, isProcess } from "../lib/generated/typeguard.js";
import {
    computeSheetNestingInput,
    computeTubeNestingInput,
    missingNestingReason,
    SheetNestingInput,
    TubeNestingInput,
} from "../lib/nesting_input.js";
import { computeBendDieChoiceCandidates } from "../lib/node_utils.js";
import { computePackaging, PackagingInput } from "../lib/packaging_input.js";
import { getTable } from "../lib/table_utils.js";
import { assert, isEqual } from "../lib/utils.js";

export function createWorkStep(_vertex: kelo.Vertex): { processTable: Readonly<Process>[] } {
    const table = getTable("process");
    if (!table.every(isProcess)) {
        return kelo.throwError("Process table invalid");
    }
    return { processTable: table.slice() };
}

// A bending node keeps its die choices while every one is still a candidate
// of its bend; otherwise every bend gets its best candidate.
function dieChoiceMap(vertex: kelo.Vertex): DieChoiceMapEntry[] {
    const candidates = computeBendDieChoiceCandidates(vertex);
    const stored = kelo.node.dieChoiceMap(vertex);
    if (Array.isArray(stored) && stored.length > 0 && stored.every(isDieChoiceMapEntry)) {
        const kept = (stored as DieChoiceMapEntry[]).every((entry) => {
            const list = candidates.find((c) => c.bendDescriptor === entry.bendDescriptor);
            return list !== undefined && list.bendDieChoices.some((choice) => isEqual(choice, entry.bendDieChoice));
        });
        if (kept) {
            return stored as DieChoiceMapEntry[];
        }
    }
    return candidates.map((c) => {
        assert(c.bendDieChoices.length > 0, "There must be at least the neutral axis pseudo tool");
        return { bendDescriptor: c.bendDescriptor, bendDieChoice: c.bendDieChoices[0] };
    });
}

export function updateWorkStep(
    vertex: kelo.Vertex,
): DieChoiceMapEntry[] | SheetNestingInput | TubeNestingInput | undefined {
    const type = kelo.node.workStepType(vertex);
    if (type === "sheetBending") {
        return dieChoiceMap(vertex);
    }
    if (type === "sheet") {
        // Without an input the node gets no nesting: its parts are on no
        // sheet, and the log says why.
        const input = computeSheetNestingInput(vertex);
        if (input === undefined) {
            kelo.util.warn("Sheet node without nesting: " + missingNestingReason(vertex));
        }
        return input;
    }
    if (type === "tube") {
        return computeTubeNestingInput(vertex);
    }
    return undefined;
}

export function fillFromSources(vertex: kelo.Vertex): PackagingInput | undefined {
    return kelo.node.workStepType(vertex) === "packaging" ? computePackaging(vertex) : undefined;
}

export function afterFillFromSources(_vertex: kelo.Vertex): undefined {
    return undefined;
}
