// Turning loosely typed rows (spreadsheet CSV, JSON arrays, older table
// forms) into valid rows of a table type: columns are found by member name or
// an older alias, and each cell is parsed by its member's type.

import type { TableType } from "qrc:/js/lib/generated/enum.js";
import { ProcessType, TableType as TableTypes } from "qrc:/js/lib/generated/enum.js";
import type { AnyTable } from "qrc:/js/lib/generated/typeguard.js";
import { isTableType } from "qrc:/js/lib/generated/typeguard.js";
import type { TableRowTypeMap } from "qrc:/js/lib/table_utils.js";
import { rowGuards } from "qrc:/js/lib/table_utils.js";

// How a cell of a member is read.
export type MemberKind = "string" | "decimal" | "integer" | "boolean" | "processType";

type RowDescription<T> = { readonly [K in keyof T]-?: MemberKind };

// The members of every row record in declaration order, with their kinds.
const rowDescriptions: { readonly [T in TableType]: RowDescription<TableRowTypeMap[T]> } = {
    sheetMaterial: { identifier: "string", name: "string", description: "string" },
    sheetMaterialDensity: { sheetMaterialId: "string", density: "decimal" },
    sheetCuttingMaterialMapping: { sheetMaterialId: "string", sheetCuttingMaterialId: "string" },
    sheetBendingMaterialMapping: { sheetMaterialId: "string", sheetBendingMaterialId: "string" },
    bendTime: { mass: "decimal", setupTime: "decimal", setupTimePerBend: "decimal", unitTime: "decimal", unitTimePerBend: "decimal" },
    bendTimeParameters: { sheetBendingMaterialId: "string", thickness: "decimal", bendLineNetLength: "decimal", setupTimeFactor: "decimal", setupTimeDelta: "decimal", setupTimePerBendFactor: "decimal", setupTimePerBendDelta: "decimal", unitTimeFactor: "decimal", unitTimeDelta: "decimal", unitTimePerBendFactor: "decimal", unitTimePerBendDelta: "decimal" },
    bendRateParameters: { sheetBendingMaterialId: "string", thickness: "decimal", bendLineNetLength: "decimal", hourlyRateFactor: "decimal", hourlyRateDelta: "decimal" },
    bendLineConstraint: { sheetBendingMaterialId: "string", thickness: "decimal", maxNetLength: "decimal" },
    laserSheetCuttingGas: { identifier: "string", name: "string" },
    laserSheetCuttingSpeed: { sheetCuttingMaterialId: "string", laserSheetCuttingGasId: "string", thickness: "decimal", speed: "decimal" },
    laserSheetCuttingPierceTime: { sheetCuttingMaterialId: "string", laserSheetCuttingGasId: "string", thickness: "decimal", time: "decimal" },
    laserSheetCuttingRate: { sheetCuttingMaterialId: "string", laserSheetCuttingGasId: "string", rate: "decimal" },
    laserSheetCuttingMinArea: { sheetCuttingMaterialId: "string", laserSheetCuttingGasId: "string", thickness: "decimal", area: "decimal" },
    laserSheetCuttingMaxThickness: { sheetCuttingMaterialId: "string", laserSheetCuttingGasId: "string", maxThickness: "decimal", minThickness: "decimal" },
    packaging: { identifier: "string", name: "string", dimX: "decimal", dimY: "decimal", dimZ: "decimal", maxWeight: "decimal", price: "decimal", tr: "decimal", tep: "decimal", tea: "decimal", packagingWeight: "decimal" },
    transportationCosts: { identifier: "string", name: "string", packagingId: "string", fixedCosts: "decimal", minCosts: "decimal", kmKgFactor: "decimal", kmFactor: "decimal", minDistance: "decimal", maxDistance: "decimal" },
    surcharge: { name: "string", type: "string", value: "decimal", description: "string" },
    process: { identifier: "string", parentIdentifier: "string", type: "processType", name: "string", costCenter: "string", active: "boolean", childrenActive: "boolean", description: "string" },
    processRate: { processId: "string", rate: "decimal" },
    processSetupTimeFallback: { processId: "string", time: "decimal" },
    processUnitTimeFallback: { processId: "string", time: "decimal" },
    sheet: { identifier: "string", name: "string", sheetMaterialId: "string", dimX: "decimal", dimY: "decimal", thickness: "decimal", description: "string" },
    sheetModulus: { sheetId: "string", xModulus: "decimal", yModulus: "decimal", applyToAll: "boolean" },
    sheetPrice: { sheetId: "string", pricePerSheet: "decimal" },
    upperDieGroup: { identifier: "string", name: "string", exportIdentifier: "string", radius: "decimal" },
    lowerDieGroup: { identifier: "string", name: "string", exportIdentifier: "string", openingWidth: "decimal" },
    bendDeduction: { sheetBendingMaterialId: "string", upperDieGroupId: "string", lowerDieGroupId: "string", thickness: "decimal", bendAngle: "decimal", innerRadius: "decimal", sharpDeduction: "decimal" },
    setting: { key: "string", value: "string" },
    automaticMechanicalDeburringMaterial: { sheetMaterialId: "string", automaticMechanicalDeburringMaterialId: "string" },
    automaticMechanicalDeburringParameters: { automaticMechanicalDeburringMaterialId: "string", maxDimY: "decimal", unitTimeBase: "decimal", speed: "decimal" },
    dimensionConstraints: { processId: "string", minX: "decimal", minY: "decimal", minZ: "decimal", maxX: "decimal", maxY: "decimal", maxZ: "decimal" },
    screwThread: { identifier: "string", name: "string", coreHoleDiameter: "decimal", minDepth: "decimal", symmetricTolerance: "decimal" },
    tappingTimeParameters: { processId: "string", screwThreadId: "string", unitTimePerMm: "decimal" },
    tubeMaterial: { identifier: "string", name: "string", description: "string" },
    tubeMaterialDensity: { tubeMaterialId: "string", density: "decimal" },
    tubeProfile: { identifier: "string", name: "string", description: "string", geometryJson: "string" },
    tubeSpecification: { identifier: "string", name: "string", description: "string" },
    tube: { identifier: "string", name: "string", tubeMaterialId: "string", tubeProfileId: "string", tubeSpecificationId: "string", dimX: "decimal" },
    upperDie: { identifier: "string", name: "string", upperDieGroupId: "string", description: "string" },
    lowerDie: { identifier: "string", name: "string", lowerDieGroupId: "string", description: "string" },
    upperDieUnit: { upperDieId: "string", dimX: "decimal", multiplicity: "integer" },
    lowerDieUnit: { lowerDieId: "string", dimX: "decimal", multiplicity: "integer" },
    processHandlingTime: { processId: "string", mass: "decimal", setupTimeDelta: "decimal", unitTimeDelta: "decimal" },
    sheetStock: { sheetId: "string", count: "integer" },
    processIdlePeriod: { processId: "string", time: "decimal" },
    sheetMaterialScrapValue: { sheetMaterialId: "string", scrapValue: "decimal" },
    sheetPriority: { sheetId: "string", priority: "integer" },
    dieGroupPriority: { upperDieGroupId: "string", lowerDieGroupId: "string", sheetBendingMaterialId: "string", sheetThickness: "decimal", priority: "integer" },
    sheetCuttingMaterial: { identifier: "string", name: "string" },
    sheetBendingMaterial: { identifier: "string", name: "string" },
    tubeCuttingProcess: { identifier: "string", name: "string" },
    tubeCuttingProcessMapping: { processId: "string", tubeMaterialId: "string", tubeCuttingProcessId: "string" },
    tubeCuttingSpeed: { tubeCuttingProcessId: "string", thickness: "decimal", speed: "decimal" },
    tubeCuttingPierceTime: { tubeCuttingProcessId: "string", thickness: "decimal", time: "decimal" },
    tubePrice: { tubeId: "string", pricePerTube: "decimal" },
    tubeStock: { tubeId: "string", count: "integer" },
    tubeMaterialScrapValue: { tubeMaterialId: "string", scrapValue: "decimal" },
};

// Older member names, tried after the member's own name.
const columnAliases: { readonly [member: string]: { alias: string; tables: readonly TableType[] } } = {
    sheetMaterialId: {
        alias: "globalMaterialId",
        tables: [
            "sheetMaterialDensity",
            "sheetCuttingMaterialMapping",
            "sheetBendingMaterialMapping",
            "sheet",
            "automaticMechanicalDeburringMaterial",
        ],
    },
    sheetCuttingMaterialId: {
        alias: "laserSheetCuttingMaterialId",
        tables: [
            "sheetCuttingMaterialMapping",
            "laserSheetCuttingSpeed",
            "laserSheetCuttingPierceTime",
            "laserSheetCuttingRate",
            "laserSheetCuttingMinArea",
            "laserSheetCuttingMaxThickness",
        ],
    },
    sheetBendingMaterialId: {
        alias: "bendMaterialId",
        tables: [
            "sheetBendingMaterialMapping",
            "bendTimeParameters",
            "bendRateParameters",
            "bendLineConstraint",
            "bendDeduction",
            "dieGroupPriority",
        ],
    },
};

// Older file and resource names of tables.
const tableNameAliases: { readonly [T in TableType]?: readonly string[] } = {
    sheetMaterial: ["globalMaterial"],
    sheetMaterialDensity: ["materialDensity"],
    sheetCuttingMaterialMapping: ["laserSheetCuttingMaterial"],
    sheetBendingMaterialMapping: ["bendMaterial"],
};

export interface PotentialAnyTable {
    type: TableType;
    content: object[];
}

export function isPotentialAnyTable(value: unknown): value is PotentialAnyTable {
    if (typeof value !== "object" || value === null) {
        return false;
    }
    const table = value as { type?: unknown; content?: unknown };
    return isTableType(table.type)
        && Array.isArray(table.content)
        && table.content.every((row) => typeof row === "object" && row !== null);
}

// The type's own name, then its older names.
export function tableTypeNames(type: TableType): string[] {
    const aliases = tableNameAliases[type];
    return [type as string].concat(aliases === undefined ? [] : aliases);
}

// The table type a file name stands for, by the name without folder and
// extension (exact, case-sensitive); undefined when none matches.
export function tableTypeOfFileName(path: string): TableType | undefined {
    const name = path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
    const dot = name.lastIndexOf(".");
    const stem = dot > 0 ? name.slice(0, dot) : name;
    for (const type of TableTypes) {
        if (tableTypeNames(type).indexOf(stem) >= 0) {
            return type;
        }
    }
    return undefined;
}

export function memberNames(type: TableType): string[] {
    return Object.keys(rowDescriptions[type]);
}

function memberAliases(type: TableType, member: string): readonly string[] {
    const entry = columnAliases[member];
    return entry !== undefined && entry.tables.indexOf(type) >= 0 ? [entry.alias] : [];
}

// Each parser yields undefined for a cell it cannot read.
function parseString(cell: unknown): string | undefined {
    return typeof cell === "string" ? cell : undefined;
}

// Decimal commas are read as points; as with the language's float parse,
// the leading number counts ("12 mm" is 12).
function parseDecimal(cell: unknown): number | undefined {
    if (typeof cell === "number") {
        return cell;
    }
    if (typeof cell !== "string") {
        return undefined;
    }
    const value = parseFloat(cell.replace(/,/g, "."));
    return isNaN(value) ? undefined : value;
}

function parseInteger(cell: unknown): number | undefined {
    if (typeof cell === "number") {
        return Number.isInteger(cell) ? cell : undefined;
    }
    if (typeof cell !== "string") {
        return undefined;
    }
    const value = parseInt(cell, 10);
    return isNaN(value) ? undefined : value;
}

// Only the JSON texts of the two values: spreadsheets write TRUE, which is
// not taken as a boolean.
function parseBoolean(cell: unknown): boolean | undefined {
    if (typeof cell === "boolean") {
        return cell;
    }
    return cell === "true" ? true : cell === "false" ? false : undefined;
}

function parseProcessType(cell: unknown): string | undefined {
    if (typeof cell !== "string") {
        return undefined;
    }
    for (const member of ProcessType) {
        if (member === cell) {
            return cell;
        }
    }
    return undefined;
}

const parsers: { readonly [K in MemberKind]: (cell: unknown) => unknown } = {
    string: parseString,
    decimal: parseDecimal,
    integer: parseInteger,
    boolean: parseBoolean,
    processType: parseProcessType,
};

function hasOwn(object: object, name: string): boolean {
    return Object.prototype.hasOwnProperty.call(object, name);
}

// A row with exactly the record's members; the first of the member's names
// that the input holds is read, even when its value is undefined.
function buildRow(type: TableType, input: object): { [member: string]: unknown } {
    const description = rowDescriptions[type] as { readonly [member: string]: MemberKind };
    const cells = input as { [name: string]: unknown };
    const row: { [member: string]: unknown } = {};
    for (const member of Object.keys(description)) {
        const names = [member].concat(memberAliases(type, member));
        const name = names.find((candidate) => hasOwn(input, candidate));
        row[member] = name === undefined ? undefined : parsers[description[member]](cells[name]);
    }
    return row;
}

// The table with every row made valid, or undefined as soon as one row
// cannot be: a table is taken whole or not at all.
export function convertToAnyTable(potentialTable: PotentialAnyTable): AnyTable | undefined {
    const type = potentialTable.type;
    const guard = rowGuards[type] as (value: unknown) => boolean;
    const rows: unknown[] = [];
    for (const input of potentialTable.content) {
        if (guard(input)) {
            rows.push(input);
            continue;
        }
        const row = buildRow(type, input);
        if (!guard(row)) {
            return undefined;
        }
        rows.push(row);
    }
    return { type, content: rows } as AnyTable;
}
