// LST machine programs of nested sheets: the LST material of a node, the
// laser technology table identifiers that suit a sheet, the last settings the
// user chose, and the call of the native LST writer.

import { LstEvaporateMode, SheetCorner, TrumpfLoadingSystem } from "qrc:/js/lib/generated/enum.js";
import {
    isLstEvaporateMode,
    isSheetCorner,
    isTrumpfLoadingSystem,
    LstCreationParameters,
} from "qrc:/js/lib/generated/typeguard.js";
import { projectName } from "qrc:/js/lib/graph_utils.js";
import { getAssociatedSheetMaterialId } from "qrc:/js/lib/node_utils.js";
import { getTable } from "qrc:/js/lib/table_utils.js";
import { assert, isBoolean, isString, parseJson } from "qrc:/js/lib/utils.js";

export type LstMaterial = "St37" | "1.4301" | "AlMg3";
export type LstGas = "N2" | "O2";

export interface LstCreationInfo {
    lttIdentifier: string;
    measureSheet: boolean;
    loadingSystem: TrumpfLoadingSystem;
    evaporate: LstEvaporateMode;
    measuringCorner: SheetCorner;
    sheetMetalStop: SheetCorner;
}

export interface LstIdentifierProposal {
    id: string;
    laserPowerWarning: boolean;
}

interface ProcessEntry {
    process: string;
    processType: string;
    laserPowerWarning: boolean;
}

interface ProposalRow {
    material: LstMaterial;
    gas: LstGas;
    // Minimum inclusive, maximum exclusive, in mm.
    from: number;
    below: number;
    entries: readonly ProcessEntry[];
}

function entry(process: string, processType: string, laserPowerWarning: boolean): ProcessEntry {
    return { process: process, processType: processType, laserPowerWarning: laserPowerWarning };
}

function row(material: LstMaterial, gas: LstGas, from: number, below: number, entries: ProcessEntry[]): ProposalRow {
    return { material: material, gas: gas, from: from, below: below, entries: entries };
}

// The rows overlap on purpose: a thickness may be cut by several processes.
export const possibleProcesses: readonly ProposalRow[] = [
    row("St37", "O2", 1, 20, [entry("MD0", "S0", false)]),
    row("St37", "O2", 20, 25.1, [entry("MD0", "S0", true)]),
    row("St37", "N2", 1, 12, [entry("MD5", "S0", true)]),
    row("St37", "N2", 1, 8, [entry("MD0", "S0", false)]),
    row("St37", "N2", 1, 1.5, [entry("MD0", "H0", true), entry("MD4", "S0", true)]),
    row("St37", "N2", 1.5, 8, [entry("MD0", "H0", false), entry("MD4", "S0", false)]),
    row("St37", "N2", 8, 12, [entry("MD4", "S0", true)]),
    row("St37", "N2", 8, 20, [entry("MD0", "S0", true), entry("MD0", "H0", true)]),
    row("St37", "O2", 10, 25.1, [entry("MD0", "B0", false)]),
    row("St37", "N2", 10, 20, [entry("MD0", "B0", true)]),
    row("AlMg3", "O2", 1, 25.1, [entry("MD0", "H0", false)]),
    row("AlMg3", "N2", 1, 25.1, [entry("MD0", "S0", false)]),
    row("AlMg3", "N2", 15, 25.1, [entry("MD0", "B0", true)]),
    row("1.4301", "N2", 1, 6, [entry("MD4", "S0", false)]),
    row("1.4301", "N2", 10, 25, [entry("MD0", "B0", true)]),
    row("1.4301", "N2", 1, 12, [entry("MD5", "S0", true)]),
    row("1.4301", "N2", 1, 25, [entry("MD0", "S0", false), entry("MD0", "H0", false)]),
];

const materialPrefixes: { readonly [material in LstMaterial]: string } = {
    St37: "ST",
    "1.4301": "SS",
    AlMg3: "AL",
};

const lttIdentifierLength = 18;

// The script settings key of the interactive edition's local settings.
const lstConfigSettingsKey = "gui_local_settings_" + "lst_config_json";

export function getLstMaterial(vertex: kelo.Vertex): LstMaterial {
    const materialId = getAssociatedSheetMaterialId(vertex);
    assert(isString(materialId) && materialId !== "", "Missing material for node");
    const mapping = getTable("sheetCuttingMaterialMapping").find((r) => r.sheetMaterialId === materialId);
    assert(mapping !== undefined, "Missing sheet cutting material id");
    const material = getTable("sheetCuttingMaterial").find((r) => r.identifier === mapping.sheetCuttingMaterialId);
    assert(material !== undefined, "Missing material id");
    switch (material.name) {
        case "1.4301":
            return "1.4301";
        case "1.0038":
            return "St37";
        case "AlMg3":
            return "AlMg3";
        default:
            kelo.util.warn("Couldn't identify lst material.  Using mild steel");
            return "St37";
    }
}

function thicknessText(thickness: number): string {
    const tenths = String(Math.round(10 * thickness));
    return tenths.length >= 3 ? tenths : "000".slice(tenths.length) + tenths;
}

export function getPossibleLstIdentifiers(
    thickness: number,
    material: LstMaterial,
    gas: string,
): LstIdentifierProposal[] {
    assert(gas === "N2" || gas === "O2", "Wrong gas string");
    const thicknessKey = thicknessText(thickness);
    const proposals: LstIdentifierProposal[] = [];
    possibleProcesses
        .filter((r) => r.gas === gas && r.material === material && r.from <= thickness && thickness < r.below)
        .forEach((r) =>
            r.entries.forEach((e) => {
                const id =
                    materialPrefixes[material] + thicknessKey + e.process + "-" + gas + e.processType + "-30-2";
                assert(id.length === lttIdentifierLength, "Wrong length of lttIdentifier string");
                proposals.push({ id: id, laserPowerWarning: e.laserPowerWarning });
            }),
        );
    return proposals.sort((lhs, rhs) => (lhs.id < rhs.id ? -1 : lhs.id > rhs.id ? 1 : 0));
}

export function isLstCreationInfo(value: unknown): value is LstCreationInfo {
    if (typeof value !== "object" || value === null || Array.isArray(value)) {
        return false;
    }
    const record = value as { [key: string]: unknown };
    return (
        isString(record["lttIdentifier"]) &&
        isBoolean(record["measureSheet"]) &&
        isTrumpfLoadingSystem(record["loadingSystem"]) &&
        isLstEvaporateMode(record["evaporate"]) &&
        isSheetCorner(record["measuringCorner"]) &&
        isSheetCorner(record["sheetMetalStop"])
    );
}

export function defaultLstCreationInfo(): LstCreationInfo {
    return {
        lttIdentifier: "",
        measureSheet: true,
        loadingSystem: "paletteChange",
        evaporate: "none",
        measuringCorner: "lowerRight",
        sheetMetalStop: "lowerRight",
    };
}

export function getLstCreationInfoInitialValues(): LstCreationInfo {
    const text = kelo.io.settings.read(lstConfigSettingsKey);
    if (isString(text)) {
        const stored = parseJson(text, isLstCreationInfo);
        if (stored !== undefined) {
            return stored;
        }
    }
    return defaultLstCreationInfo();
}

export function writeLstCreationInfoToSettings(info: LstCreationInfo): void {
    kelo.io.settings.write(lstConfigSettingsKey, JSON.stringify(info));
}

export function createLst(vertex: kelo.Vertex, info: LstCreationInfo): string {
    assert(kelo.node.workStepType(vertex) === "sheet", "Missing twoDimRep");
    const twoDimRep = kelo.node.twoDimRep(vertex);
    assert(twoDimRep !== undefined, "Missing twoDimRep");
    const sheetThickness = kelo.node.sheetThickness(vertex);
    assert(sheetThickness !== undefined, "Missing sheetThickness");
    const name = projectName();
    const parameters: LstCreationParameters = {
        programName: name === "" ? "HP" : name,
        sheetThickness: sheetThickness,
        sheetMaterial: getLstMaterial(vertex),
        lttIdentifier: info.lttIdentifier,
        measureSheet: info.measureSheet,
        loadingSystem: info.loadingSystem,
        evaporate: info.evaporate,
        measuringCorner: info.measuringCorner,
        sheetMetalStop: info.sheetMetalStop,
    };
    return kelo.cam.util.createLst(twoDimRep, parameters);
}
