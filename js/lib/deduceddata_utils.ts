// The deduced data of sheet nodes: what their cutting nodes demand of the
// sheet, written when a sheet node gets its first cutting node.
//
// Only functions touch kelo: hook engines lack some of its objects.

import { deducedDataEntries, isDeducedDataEntryType } from "./deduceddata_config.js";
import type { DeducedDataEntry } from "./deduceddata_config.js";
import { getSettingOrDefault } from "./settings_table.js";
import { computeAllowedSheets } from "./table_utils.js";
import { assert } from "./utils.js";
import { getNodeUserDataEntry, isUserData, UserData } from "./userdata_utils.js";
import { isCompatibleToNodeUserDataEntry } from "./userdata_utils.js";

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
        if (twoDimRep === undefined) {
            return false;
        }
        const box = kelo.cam.util.boundingBox2(twoDimRep);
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
    assert(deducedDataEntries().every((entry) => result[entry] === undefined));
    const materialId = singleSheetMaterialId(target);
    const filter = sheetFilterOf(target);
    const values: { [E in DeducedDataEntry]: unknown } = {
        sheetMaterial: materialId === undefined ? undefined : { identifier: materialId },
        laserSheetCuttingGas: undefined,
        sheetCuttingProcessId: kelo.node.processId(target),
        sheetFilterSheetIds: filter.length > 0 ? filter : undefined,
        targetsFitOnSheet:
            materialId === undefined
                ? undefined
                : computeTargetsFitOnSheet(source, [target], materialId, filter.length > 0 ? filter : undefined),
    };
    if (kelo.node.processType(target) === "laserSheetCutting") {
        values.laserSheetCuttingGas = { identifier: identifierOf(getNodeUserDataEntry("cuttingGas", target)) };
    }
    for (const entry of deducedDataEntries()) {
        const value = values[entry];
        assert(isDeducedDataEntryType(entry, value), "Type invalid");
        if (value !== undefined) {
            result[entry] = value;
        }
    }
    return result;
}

function firstReachable(vertex: kelo.Vertex, test: (node: kelo.Vertex) => boolean): kelo.Vertex | undefined {
    return kelo.graph.reachable(vertex).find(test);
}

function reachableCuttingNodes(sheet: kelo.Vertex): kelo.Vertex[] {
    return kelo.graph.reachable(sheet).filter((node) => kelo.node.workStepType(node) === "sheetCutting");
}

function firstTargetMaterialId(sheet: kelo.Vertex): string {
    const targets = kelo.graph.targets(sheet);
    assert(targets.length > 0, "Missing vertex.");
    const ids: string[] = [];
    const nodes = [targets[0]].concat(kelo.graph.article(targets[0]), kelo.graph.reachable(targets[0]));
    for (const node of nodes) {
        if (!isCompatibleToNodeUserDataEntry("sheetMaterial", node)) {
            continue;
        }
        const id = identifierOf(getNodeUserDataEntry("sheetMaterial", node));
        if (id !== undefined && ids.indexOf(id) < 0) {
            ids.push(id);
        }
    }
    if (ids.length !== 1) {
        return kelo.throwError("Expecting exactly one material. Found materials: " + JSON.stringify(ids));
    }
    return ids[0];
}

// The sheet filter of a sheet node: the identifiers every reachable cutting
// node's filter admits; absent when no cutting node has one.
function sheetFilterOfSheet(sheet: kelo.Vertex): string[] | undefined {
    const filters = reachableCuttingNodes(sheet)
        .map(sheetFilterOf)
        .filter((filter) => filter.length > 0);
    if (filters.length === 0) {
        return undefined;
    }
    return filters[0].filter((id, index) => filters[0].indexOf(id) === index && filters.every((f) => f.indexOf(id) >= 0));
}

// Adds the entries a sheet node's deduced data lacks, from the current graph;
// entries present stay as they are.
export function migrateDeducedData(vertex: kelo.Vertex, deducedData: UserData): UserData {
    if (kelo.node.workStepType(vertex) !== "sheet") {
        return deducedData;
    }
    const result: UserData = {};
    for (const key of Object.keys(deducedData)) {
        result[key] = deducedData[key];
    }
    if (result["laserSheetCuttingGas"] === undefined) {
        const carrier = firstReachable(vertex, (node) => kelo.node.processType(node) === "laserSheetCutting");
        const gas = carrier === undefined ? undefined : identifierOf(getNodeUserDataEntry("cuttingGas", carrier));
        if (gas !== undefined) {
            result["laserSheetCuttingGas"] = { identifier: gas };
        }
    }
    if (result["sheetCuttingProcessId"] === undefined) {
        const cutting = firstReachable(vertex, (node) => kelo.node.workStepType(node) === "sheetCutting");
        assert(cutting !== undefined, "Missing vertex.");
        result["sheetCuttingProcessId"] = kelo.node.processId(cutting);
    }
    const filter = sheetFilterOfSheet(vertex);
    if (result["sheetFilterSheetIds"] === undefined && filter !== undefined) {
        result["sheetFilterSheetIds"] = filter;
    }
    const materialId = firstTargetMaterialId(vertex);
    if (result["sheetMaterial"] === undefined) {
        result["sheetMaterial"] = { identifier: materialId };
    }
    if (result["targetsFitOnSheet"] === undefined) {
        result["targetsFitOnSheet"] = computeTargetsFitOnSheet(vertex, reachableCuttingNodes(vertex), materialId, filter);
    }
    return result;
}

function sameIdentifiers(lhs: unknown, rhs: unknown): boolean {
    if (lhs === undefined || rhs === undefined) {
        return lhs === rhs;
    }
    return identifierOf(lhs) === identifierOf(rhs);
}

function sameFilter(lhs: unknown, rhs: readonly string[] | undefined): boolean {
    if (lhs === undefined || rhs === undefined) {
        return lhs === rhs;
    }
    if (!Array.isArray(lhs)) {
        return false;
    }
    const distinct = (list: readonly unknown[]) => list.filter((id, index) => list.indexOf(id) === index);
    return JSON.stringify(distinct(lhs)) === JSON.stringify(distinct(rhs));
}

// Whether a sheet node's deduced data still agree with the nodes it feeds.
export function nodeDeducedDataConsistent(vertex: kelo.Vertex): boolean {
    if (kelo.node.workStepType(vertex) !== "sheet") {
        return true;
    }
    const deduced = kelo.node.deducedData(vertex);
    const gasCarrier = firstReachable(vertex, (node) => kelo.node.processType(node) === "laserSheetCutting");
    if (gasCarrier !== undefined) {
        const gas = getNodeUserDataEntry("cuttingGas", gasCarrier);
        if (!sameIdentifiers(deduced["laserSheetCuttingGas"], gas)) {
            return false;
        }
    }
    const cutting = reachableCuttingNodes(vertex);
    if (!cutting.every((node) => kelo.node.processId(node) === deduced["sheetCuttingProcessId"])) {
        return false;
    }
    const filter = sheetFilterOfSheet(vertex);
    if (!sameFilter(deduced["sheetFilterSheetIds"], filter)) {
        return false;
    }
    const materialId = identifierOf(deduced["sheetMaterial"]);
    const carriers = kelo.graph
        .reachable(vertex)
        .filter((node) => isCompatibleToNodeUserDataEntry("sheetMaterial", node));
    const carried = carriers.map((node) => identifierOf(getNodeUserDataEntry("sheetMaterial", node)));
    if (!carried.every((id) => id === undefined || id === materialId)) {
        return false;
    }
    if (materialId === undefined) {
        return false;
    }
    return deduced["targetsFitOnSheet"] === computeTargetsFitOnSheet(vertex, cutting, materialId, filter);
}
