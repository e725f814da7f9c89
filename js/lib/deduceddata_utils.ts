// The deduced data of sheet nodes: what their cutting nodes demand of the
// sheet, written when a sheet node gets its first cutting node.
//
// Only functions touch kelo: hook engines lack some of its objects.

import { getSettingOrDefault } from "./settings_table.js";
import { computeAllowedSheets } from "./table_utils.js";
import { assert } from "./utils.js";
import { getNodeUserDataEntry, isUserData, UserData } from "./userdata_utils.js";
import { isCompatibleToNodeUserDataEntry } from "./userdata_utils.js";

export const deducedDataEntries = [
    "sheetMaterial",
    "laserSheetCuttingGas",
    "sheetCuttingProcessId",
    "sheetFilterSheetIds",
    "targetsFitOnSheet",
] as const;

function identifierOf(value: unknown): string | undefined {
    const identifier = isUserData(value) ? value["identifier"] : undefined;
    return typeof identifier === "string" ? identifier : undefined;
}

// The single distinct sheet material of the node, its article and the nodes
// reachable from it; absent unless there is exactly one.
export function singleSheetMaterialId(vertex: kelo.Vertex): string | undefined {
    const ids: string[] = [];
    const nodes = [vertex].concat(kelo.graph.article(vertex), kelo.graph.reachable(vertex));
    for (const node of nodes) {
        if (!isCompatibleToNodeUserDataEntry("sheetMaterial", node)) {
            continue;
        }
        const id = identifierOf(getNodeUserDataEntry("sheetMaterial", node));
        if (id !== undefined && ids.indexOf(id) < 0) {
            ids.push(id);
        }
    }
    return ids.length === 1 ? ids[0] : undefined;
}

function sheetFilterOf(vertex: kelo.Vertex): string[] {
    const filter = getNodeUserDataEntry("sheetFilterSheetIds", vertex);
    return Array.isArray(filter) ? (filter as string[]) : [];
}

// Whether the cutting nodes fit some in-stock sheet of the material and the
// sheet node's thickness.
export function computeTargetsFitOnSheet(
    sheetVertex: kelo.Vertex,
    cuttingVertices: readonly kelo.Vertex[],
    materialId: string,
    sheetFilter: readonly string[] | undefined,
): boolean {
    const thickness = kelo.node.sheetThickness(sheetVertex);
    if (thickness === undefined) {
        return false;
    }
    const distance = getSettingOrDefault("sheetNestingDistance");
    let minDimX = 0;
    let minDimY = 0;
    for (const vertex of cuttingVertices) {
        const twoDimRep = kelo.node.twoDimRep(vertex);
        const assembly = kelo.node.assembly(vertex);
        if (twoDimRep === undefined || assembly === undefined) {
            return false;
        }
        // The cut part lies flat in its plane: its body's extent in x and y is
        // the extent of its two-dimensional representation.
        const box = kelo.geo.util.boundingBox3d(assembly);
        const x = box.upper.entries[0] - box.lower.entries[0];
        const y = box.upper.entries[1] - box.lower.entries[1];
        minDimX = Math.max(minDimX, distance + Math.max(x, y));
        minDimY = Math.max(minDimY, distance + Math.min(x, y));
    }
    const sheets = computeAllowedSheets(thickness, materialId, minDimX, minDimY);
    return sheets.some((sheet) => sheetFilter === undefined || sheetFilter.indexOf(sheet.identifier) >= 0);
}

export function computeInitialDeducedData(source: kelo.Vertex, target: kelo.Vertex): UserData {
    const base = kelo.node.deducedData(target);
    const result: UserData = {};
    for (const key of Object.keys(base)) {
        result[key] = base[key];
    }
    assert(deducedDataEntries.every((entry) => result[entry] === undefined));
    const materialId = singleSheetMaterialId(target);
    assert(materialId !== undefined, "Type invalid");
    result["sheetMaterial"] = { identifier: materialId };
    if (kelo.node.processType(target) === "laserSheetCutting") {
        const gas = identifierOf(getNodeUserDataEntry("cuttingGas", target));
        assert(gas !== undefined, "Type invalid");
        result["laserSheetCuttingGas"] = { identifier: gas };
    }
    result["sheetCuttingProcessId"] = kelo.node.processId(target);
    const filter = sheetFilterOf(target);
    if (filter.length > 0) {
        result["sheetFilterSheetIds"] = filter;
    }
    result["targetsFitOnSheet"] = computeTargetsFitOnSheet(
        source,
        [target],
        materialId,
        filter.length > 0 ? filter : undefined,
    );
    return result;
}
