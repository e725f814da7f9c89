// The entries of a node's deduced data: what the cutting nodes of a sheet node
// demand of its sheet. Only sheet nodes carry them; the order of the list is
// the order in which entries are visited everywhere.
//
// Only functions touch kelo: hook engines lack some of its objects.

import { isLaserSheetCuttingGasUniqueMembers, isSheetMaterialUniqueMembers } from "./generated/typeguard.js";
import { isArray, isBoolean, isString } from "./utils.js";

export type DeducedDataEntry =
    | "sheetMaterial"
    | "laserSheetCuttingGas"
    | "sheetCuttingProcessId"
    | "sheetFilterSheetIds"
    | "targetsFitOnSheet";

const entryTypes: { readonly [E in DeducedDataEntry]: (value: unknown) => boolean } = {
    sheetMaterial: (value) => isSheetMaterialUniqueMembers(value),
    laserSheetCuttingGas: (value) => value === undefined || isLaserSheetCuttingGasUniqueMembers(value),
    sheetCuttingProcessId: (value) => isString(value),
    sheetFilterSheetIds: (value) => value === undefined || isArray(value, isString),
    targetsFitOnSheet: (value) => isBoolean(value),
};

export function deducedDataEntries(): DeducedDataEntry[] {
    return ["sheetMaterial", "laserSheetCuttingGas", "sheetCuttingProcessId", "sheetFilterSheetIds", "targetsFitOnSheet"];
}

export function isDeducedDataEntry(name: unknown): name is DeducedDataEntry {
    return isString(name) && (deducedDataEntries() as string[]).indexOf(name) >= 0;
}

export function isDeducedDataEntryType(name: DeducedDataEntry, value: unknown): boolean {
    return entryTypes[name](value);
}

function quoted(text: string): string {
    return "\"" + text + "\"";
}

// The entry of a sheet node's deduced data (its own by default); absent only
// where the entry admits absence.
export function getDeducedDataEntryOrThrow(
    name: DeducedDataEntry,
    vertex: kelo.Vertex,
    deducedData: { [key: string]: unknown } = kelo.node.deducedData(vertex),
): unknown {
    if (kelo.node.workStepType(vertex) !== "sheet") {
        return kelo.throwError(
            "Get UserData entry " + quoted(name) + " for incompatible vertex with key " + quoted(kelo.util.toKey(vertex)),
        );
    }
    const value = deducedData[name];
    if (!isDeducedDataEntryType(name, value)) {
        return kelo.throwError(
            "No DeducedData entry for key " + quoted(name) + " and vertex " + quoted(kelo.util.toKey(vertex)),
        );
    }
    return value;
}
