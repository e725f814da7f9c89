// Hook the graph handler calls when a sheet-cutting node needs the sheet node
// it is nested on: a sheet node that parts of the same sheet share.

import { singleSheetMaterialId } from "../lib/deduceddata_utils.js";
import { getSharedDataEntry } from "../lib/shared_data.js";
import { getSettingOrDefault } from "../lib/settings_table.js";
import { computeAllowedSheets } from "../lib/table_utils.js";
import { getNodeUserDataEntry, isUserData } from "../lib/userdata_utils.js";
import { assert } from "../lib/utils.js";

function identifierOf(value: unknown): string | undefined {
    const identifier = isUserData(value) ? value["identifier"] : undefined;
    return typeof identifier === "string" ? identifier : undefined;
}

function sameThickness(lhs: kelo.Vertex, rhs: kelo.Vertex): boolean {
    const a = kelo.node.sheetThickness(lhs);
    const b = kelo.node.sheetThickness(rhs);
    if (a === undefined || b === undefined) {
        return kelo.throwError("sameThickness(): Missing thickness");
    }
    return Math.abs(a - b) <= 0.01;
}

// Whether sheet node S takes cutting node T onto its sheets.
export function isSource(sheet: kelo.Vertex, cutting: kelo.Vertex): boolean {
    if (kelo.node.workStepType(sheet) !== "sheet") {
        return kelo.throwError("isSource(): Source has wrong workStepType \"" + kelo.node.workStepType(sheet) + "\"");
    }
    if (kelo.node.workStepType(cutting) !== "sheetCutting") {
        return kelo.throwError(
            "isSource(): Target has wrong workStepType \"" + kelo.node.workStepType(cutting) + "\"",
        );
    }
    if (!getSharedDataEntry("sheetMergingEnabled")) {
        return false;
    }
    if (!sameThickness(sheet, cutting)) {
        return false;
    }
    const deduced = kelo.node.deducedData(sheet);
    assert(Object.keys(deduced).length > 0, "Deduced data is not filled for sheet node");
    if (kelo.node.processId(cutting) !== deduced["sheetCuttingProcessId"]) {
        return false;
    }
    const materialId = singleSheetMaterialId(cutting);
    if ((materialId === undefined ? "" : materialId) !== identifierOf(deduced["sheetMaterial"])) {
        return false;
    }
    const deducedGas = identifierOf(deduced["laserSheetCuttingGas"]);
    if (deducedGas !== undefined) {
        assert(kelo.node.processType(cutting) === "laserSheetCutting", "isSource(): Wrong process type.");
        const gas = identifierOf(getNodeUserDataEntry("cuttingGas", cutting));
        assert(gas !== undefined, "isSource(): Missing laserCuttingGas");
        if (gas !== deducedGas) {
            return false;
        }
    }
    if (deduced["targetsFitOnSheet"] !== true || kelo.node.twoDimRep(cutting) === undefined) {
        return false;
    }
    const deducedFilter = deduced["sheetFilterSheetIds"];
    const ownFilter = getNodeUserDataEntry("sheetFilterSheetIds", cutting);
    if (Array.isArray(deducedFilter) && Array.isArray(ownFilter) && ownFilter.length > 0) {
        if (!ownFilter.some((id) => deducedFilter.indexOf(id) >= 0)) {
            return false;
        }
    }
    const twoDimRep = kelo.node.twoDimRep(cutting);
    const thickness = kelo.node.sheetThickness(sheet);
    if (twoDimRep === undefined || thickness === undefined || materialId === undefined) {
        return false;
    }
    const box = kelo.cam.util.boundingBox2(twoDimRep);
    const x = box.upper.entries[0] - box.lower.entries[0];
    const y = box.upper.entries[1] - box.lower.entries[1];
    const distance = getSettingOrDefault("sheetNestingDistance");
    return (
        computeAllowedSheets(thickness, materialId, distance + Math.max(x, y), distance + Math.min(x, y))
            .length > 0
    );
}

export function findSheetCuttingSource(cutting: kelo.Vertex): kelo.Vertex | undefined {
    const sources = kelo.graph.sources(cutting);
    const current = sources.length === 1 ? sources[0] : undefined;
    const currentKey = current === undefined ? undefined : kelo.util.toKey(current);
    for (const vertex of kelo.graph.vertices()) {
        if (kelo.node.workStepType(vertex) !== "sheet" || kelo.util.toKey(vertex) === currentKey) {
            continue;
        }
        if (isSource(vertex, cutting)) {
            return vertex;
        }
    }
    if (current !== undefined) {
        const targets = kelo.graph
            .targets(current)
            .filter((target) => kelo.node.workStepType(target) !== "undefined");
        if (targets.every((target) => isSource(current, target))) {
            return current;
        }
    }
    return undefined;
}
