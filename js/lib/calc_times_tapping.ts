// The time to tap the threads of one piece: the depth of every thread at the
// speed the table gives for its screw thread and the process.
import type { TappingTimeParameters } from "./generated/typeguard.js";
import { getTable } from "./table_utils.js";
import { assert } from "./utils.js";

export interface TappingCalcParams {
    tappingData: { screwThreadId: string; depth: number }[];
    processId: string;
}

// Seconds per piece; the table's time is per millimetre of depth.
export function computeTappingUnitTimePerPiece(params: TappingCalcParams,
    table: readonly Readonly<TappingTimeParameters>[] = getTable("tappingTimeParameters")): number {
    return params.tappingData.reduce((sum, entry) => {
        const row = table.find((candidate) => candidate.processId === params.processId
            && candidate.screwThreadId === entry.screwThreadId);
        assert(row !== undefined, "No tapping time parameters for " + JSON.stringify(params, null, 4) + " in "
            + JSON.stringify(table, null, 4));
        return sum + entry.depth * (row as TappingTimeParameters).unitTimePerMm;
    }, 0);
}
