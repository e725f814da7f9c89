// Brings the user tables of older table storages up to date. The steps run in
// order, each once per table storage: the setting "tableMigrationVersion"
// counts the steps applied. A table with an external table set for its type
// belongs to the running program, not to the storage, and is left alone.

import type { ProcessType, TableType } from "qrc:/js/lib/generated/enum.js";
import type { Process } from "qrc:/js/lib/generated/typeguard.js";
import { front } from "qrc:/js/lib/array_util.js";
import { createUpdatedTable, getSettingOrDefault } from "qrc:/js/lib/settings_table.js";
import type { TableRowTypeMap } from "qrc:/js/lib/table_utils.js";
import { getDefaultTable, getMutableTable, getTable, setInternalTable } from "qrc:/js/lib/table_utils.js";

// ---------------------------------------------------------------------------
// Helpers of the steps

function isExternal(type: TableType): boolean {
    return kelo.tables.isExternalTable(type);
}

function addDefaultTableIfMissing(type: TableType): void {
    if (!kelo.tables.isInternalTable(type) && !isExternal(type)) {
        setInternalTable(type, getDefaultTable(type));
    }
}

function replaceByDefaultTable(type: TableType): void {
    if (!isExternal(type)) {
        setInternalTable(type, getDefaultTable(type));
    }
}

function addDefaultRowIfMissing<T extends TableType>(type: T, predicate: (row: TableRowTypeMap[T]) => boolean): void {
    if (isExternal(type)) {
        return;
    }
    const table = getMutableTable(type);
    if (table.some(predicate)) {
        return;
    }
    const row = getDefaultTable(type).find(predicate);
    if (row !== undefined) {
        table.push(row);
        setInternalTable(type, table);
    }
}

type ProcessTimeTable = "processRate" | "processSetupTimeFallback" | "processUnitTimeFallback";

function addDefaultProcessRowsIfMissing(processId: string, types: readonly ProcessTimeTable[]): void {
    for (const type of types) {
        addDefaultRowIfMissing(type, (row) => row.processId === processId);
    }
}

function processesOfType(type: ProcessType, processes: readonly Readonly<Process>[] = getTable("process")): Readonly<Process>[] {
    return processes.filter((process) => process.type === type);
}

const allProcessTimeTables: readonly ProcessTimeTable[] = ["processRate", "processSetupTimeFallback", "processUnitTimeFallback"];

// A process type added with its default rows in the tables of its times.
function addProcessTypeIfMissing(type: ProcessType, timeTables: readonly ProcessTimeTable[]): void {
    addDefaultRowIfMissing("process", (row) => row.type === type);
    for (const process of processesOfType(type)) {
        addDefaultProcessRowsIfMissing(process.identifier, timeTables);
    }
}

// ---------------------------------------------------------------------------
// The steps

function fixProcessId(): void {
    if (isExternal("process")) {
        return;
    }
    const table = getMutableTable("process");
    const kept = table.filter((row) => row.identifier !== "mechanicalDeburring");
    if (kept.length === table.length) {
        return;
    }
    const replacement = getDefaultTable("process").find((row) => row.identifier === "mechanicalDeburringId");
    if (replacement !== undefined) {
        kept.push(replacement);
    }
    setInternalTable("process", kept);
}

function applyDeburringRelatedChanges(): void {
    const deburringTypes: readonly ProcessType[] = [
        "mechanicalDeburring",
        "automaticMechanicalDeburring",
        "manualMechanicalDeburring",
    ];
    if (!isExternal("process")) {
        const table = getMutableTable("process").filter((row) => row.type !== "mechanicalDeburring");
        const defaults = getDefaultTable("process");
        for (const type of deburringTypes) {
            const row = defaults.find((candidate) => candidate.type === type
                && !table.some((present) => present.identifier === candidate.identifier));
            if (row !== undefined) {
                table.push(row);
            }
        }
        setInternalTable("process", table);
    }
    const processes = getTable("process").filter((row) => row.type === "automaticMechanicalDeburring"
        || row.type === "manualMechanicalDeburring");
    for (const process of processes) {
        addDefaultProcessRowsIfMissing(process.identifier, ["processRate", "processSetupTimeFallback"]);
    }
    addDefaultTableIfMissing("automaticMechanicalDeburringMaterial");
    addDefaultTableIfMissing("automaticMechanicalDeburringParameters");
}

function addDimensionConstraintsTable(): void {
    addDefaultTableIfMissing("dimensionConstraints");
}

// Older tables held 2 minutes per article in every row, a value that was never
// meant as a real figure.
function fixPackagingTimePerArticle(): void {
    if (isExternal("packaging")) {
        return;
    }
    const table = getMutableTable("packaging");
    if (table.length === 0 || !table.every((row) => row.tea === 2)) {
        return;
    }
    setInternalTable("packaging", table.map((row) => Object.assign({}, row, { tea: 0 })));
}

function fillAutomaticDeburringTablesFromSheetMaterial(): void {
    if (isExternal("automaticMechanicalDeburringMaterial") || isExternal("automaticMechanicalDeburringParameters")) {
        return;
    }
    let mapping = getTable("automaticMechanicalDeburringMaterial");
    if (mapping.length === 0) {
        mapping = getDefaultTable("automaticMechanicalDeburringMaterial");
    }
    const sheetMaterials = getTable("sheetMaterial");
    const complete = sheetMaterials.every((material) => mapping.some((row) => row.sheetMaterialId === material.identifier));
    if (complete) {
        return;
    }
    const deburringMaterialId = front(mapping).automaticMechanicalDeburringMaterialId;
    setInternalTable("automaticMechanicalDeburringMaterial", sheetMaterials.map((material) => ({
        sheetMaterialId: material.identifier,
        automaticMechanicalDeburringMaterialId: deburringMaterialId,
    })));
    setInternalTable("automaticMechanicalDeburringParameters", getMutableTable("automaticMechanicalDeburringParameters")
        .filter((row) => row.automaticMechanicalDeburringMaterialId === deburringMaterialId));
}

function addLaserSheetCuttingMaxThicknessTable(): void {
    addDefaultTableIfMissing("laserSheetCuttingMaxThickness");
}

function addProcessTypeUserDefinedMachining(): void {
    const types: readonly ProcessType[] = ["userDefinedMachining", "userDefinedThreading", "userDefinedCountersinking"];
    for (const type of types) {
        addDefaultRowIfMissing("process", (row) => row.type === type);
    }
    const processes = getTable("process");
    if (!types.every((type) => processesOfType(type, processes).length > 0)) {
        return;
    }
    for (const type of types) {
        for (const process of processesOfType(type, processes)) {
            addDefaultProcessRowsIfMissing(process.identifier, allProcessTimeTables);
        }
    }
}

function addProcessTypeSlideGrinding(): void {
    addProcessTypeIfMissing("slideGrinding", allProcessTimeTables);
}

function addScrewThreadTable(): void {
    addDefaultTableIfMissing("screwThread");
}

function addProcessTypeSheetTapping(): void {
    addProcessTypeIfMissing("sheetTapping", ["processRate", "processSetupTimeFallback"]);
}

function addTappingTimeParametersTable(): void {
    addDefaultTableIfMissing("tappingTimeParameters");
}

// Transportation costs became rows of their own, named after their packaging.
function extendTransportationCostsTable(): void {
    if (isExternal("transportationCosts")) {
        return;
    }
    const table = getMutableTable("transportationCosts");
    if (table.length === 0) {
        return;
    }
    const packagings = getTable("packaging");
    setInternalTable("transportationCosts", table.map((row, index) => {
        const packaging = packagings.find((entry) => entry.identifier === row.packagingId);
        return packaging === undefined
            ? Object.assign({}, row, { identifier: "transport-" + index })
            : Object.assign({}, row, { identifier: "transport-" + packaging.identifier, name: packaging.name });
    }));
}

function copyDefaultExportIdentifiers(type: "upperDieGroup" | "lowerDieGroup"): void {
    if (isExternal(type)) {
        return;
    }
    const table = getMutableTable(type);
    const defaults = getDefaultTable(type);
    let changed = false;
    const result = table.map((row) => {
        const fallback = defaults.find((entry) => entry.identifier === row.identifier);
        if (fallback === undefined) {
            return row;
        }
        changed = true;
        return Object.assign({}, row, { exportIdentifier: fallback.exportIdentifier });
    });
    if (changed) {
        setInternalTable(type, result);
    }
}

function addExportIdentifierToUpperDieGroupTable(): void {
    copyDefaultExportIdentifiers("upperDieGroup");
}

function addExportIdentifierToLowerDieGroupTable(): void {
    copyDefaultExportIdentifiers("lowerDieGroup");
}

function addTubeTables(): void {
    for (const type of ["tubeProfile", "tubeMaterial", "tubeMaterialDensity", "tubeSpecification", "tube"] as const) {
        addDefaultTableIfMissing(type);
    }
}

// Kept so that the positions of the later steps stay what storages recorded.
function addProcessUserDefinedTube(): void {
}

function removeDeprecatedSurchargesIfDefault(): void {
    if (isExternal("surcharge")) {
        return;
    }
    const table = getMutableTable("surcharge");
    const kept = table.filter((row) => !((row.type === "globalDelta" || row.type === "articleDelta") && row.value !== 0));
    if (kept.length !== table.length) {
        setInternalTable("surcharge", kept);
    }
}

function distinct(values: readonly string[]): string[] {
    return values.filter((value, index) => values.indexOf(value) === index);
}

function populateSheetCuttingMaterials(): void {
    if (isExternal("sheetCuttingMaterial")) {
        return;
    }
    const ids = distinct(getTable("sheetCuttingMaterialMapping").map((row) => row.sheetCuttingMaterialId));
    setInternalTable("sheetCuttingMaterial", ids.map((id) => ({ identifier: id, name: id })));
}

function populateSheetBendingMaterials(): void {
    if (isExternal("sheetBendingMaterial")) {
        return;
    }
    const ids = distinct(getTable("sheetBendingMaterialMapping").map((row) => row.sheetBendingMaterialId));
    setInternalTable("sheetBendingMaterial", ids.map((id) => ({ identifier: id, name: id })));
}

function populateBendDeductions(): void {
    addDefaultTableIfMissing("bendDeduction");
}

function populateTubeRelatedTables(): void {
    if (processesOfType("tubeCutting").length > 0) {
        return;
    }
    const defaults = getDefaultTable("process");
    for (const process of processesOfType("tubeCutting", defaults)) {
        addDefaultRowIfMissing("process", (row) => row.identifier === process.identifier);
        addDefaultProcessRowsIfMissing(process.identifier, ["processRate", "processSetupTimeFallback"]);
    }
    for (const process of processesOfType("tube", defaults)) {
        addDefaultRowIfMissing("process", (row) => row.identifier === process.identifier);
    }
    const replaced: readonly TableType[] = [
        "tubeProfile",
        "tubeMaterial",
        "tubeMaterialDensity",
        "tubeSpecification",
        "tubeCuttingProcess",
        "tubeCuttingProcessMapping",
        "tubeCuttingSpeed",
        "tubeCuttingPierceTime",
        "tube",
        "tubePrice",
        "tubeStock",
        "tubeMaterialScrapValue",
    ];
    for (const type of replaced) {
        replaceByDefaultTable(type);
    }
}

// The order is part of every storage's recorded version: append, never insert.
const steps: readonly (() => void)[] = [
    fixProcessId,
    applyDeburringRelatedChanges,
    addDimensionConstraintsTable,
    fixPackagingTimePerArticle,
    fillAutomaticDeburringTablesFromSheetMaterial,
    addLaserSheetCuttingMaxThicknessTable,
    addProcessTypeUserDefinedMachining,
    addProcessTypeSlideGrinding,
    addScrewThreadTable,
    addProcessTypeSheetTapping,
    addTappingTimeParametersTable,
    extendTransportationCostsTable,
    addExportIdentifierToUpperDieGroupTable,
    addExportIdentifierToLowerDieGroupTable,
    addTubeTables,
    addProcessUserDefinedTube,
    removeDeprecatedSurchargesIfDefault,
    populateSheetCuttingMaterials,
    populateSheetBendingMaterials,
    populateBendDeductions,
    populateTubeRelatedTables,
];

export function currentVersion(): number {
    return steps.length;
}

export function run(): void {
    const version = getSettingOrDefault("tableMigrationVersion");
    steps.forEach((step, position) => {
        if (position >= version) {
            step();
        }
    });
    setInternalTable("setting", createUpdatedTable("tableMigrationVersion", currentVersion()));
}
