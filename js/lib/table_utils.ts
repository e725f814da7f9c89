// Access to the user tables: every table handed out has passed the row guards
// of its type, and the look-ups that calculation, hooks and exports share.
// Look-ups take their table as an optional last argument so that callers that
// already hold it (or test it) need not read it again.

import type { TableType } from "./generated/enum.js";
import type {
    AnyTable,
    Box2,
    Box3,
    TubeProfileGeometry,
    TubeProfileGeometryCircular,
    TubeProfileGeometryRectangular,
    SheetMaterial,
    SheetMaterialDensity,
    SheetCuttingMaterialMapping,
    SheetBendingMaterialMapping,
    BendTime,
    BendTimeParameters,
    BendRateParameters,
    BendLineConstraint,
    LaserSheetCuttingGas,
    LaserSheetCuttingSpeed,
    LaserSheetCuttingPierceTime,
    LaserSheetCuttingRate,
    LaserSheetCuttingMinArea,
    LaserSheetCuttingMaxThickness,
    Packaging,
    TransportationCosts,
    Surcharge,
    Process,
    ProcessRate,
    ProcessSetupTimeFallback,
    ProcessUnitTimeFallback,
    Sheet,
    SheetModulus,
    SheetPrice,
    UpperDieGroup,
    LowerDieGroup,
    BendDeduction,
    Setting,
    AutomaticMechanicalDeburringMaterial,
    AutomaticMechanicalDeburringParameters,
    DimensionConstraints,
    ScrewThread,
    TappingTimeParameters,
    TubeMaterial,
    TubeMaterialDensity,
    TubeProfile,
    TubeSpecification,
    Tube,
    UpperDie,
    LowerDie,
    UpperDieUnit,
    LowerDieUnit,
    ProcessHandlingTime,
    SheetStock,
    ProcessIdlePeriod,
    SheetMaterialScrapValue,
    SheetPriority,
    DieGroupPriority,
    SheetCuttingMaterial,
    SheetBendingMaterial,
    TubeCuttingProcess,
    TubeCuttingProcessMapping,
    TubeCuttingSpeed,
    TubeCuttingPierceTime,
    TubePrice,
    TubeStock,
    TubeMaterialScrapValue,
} from "./generated/typeguard.js";
import * as g from "./generated/typeguard.js";
import { assert, bbDimensionX, bbDimensionY, getRowForThreshold, parseJson } from "./utils.js";
import { tolerances } from "./constants.js";

// The row record of every table type.
export interface TableRowTypeMap {
    sheetMaterial: SheetMaterial;
    sheetMaterialDensity: SheetMaterialDensity;
    sheetCuttingMaterialMapping: SheetCuttingMaterialMapping;
    sheetBendingMaterialMapping: SheetBendingMaterialMapping;
    bendTime: BendTime;
    bendTimeParameters: BendTimeParameters;
    bendRateParameters: BendRateParameters;
    bendLineConstraint: BendLineConstraint;
    laserSheetCuttingGas: LaserSheetCuttingGas;
    laserSheetCuttingSpeed: LaserSheetCuttingSpeed;
    laserSheetCuttingPierceTime: LaserSheetCuttingPierceTime;
    laserSheetCuttingRate: LaserSheetCuttingRate;
    laserSheetCuttingMinArea: LaserSheetCuttingMinArea;
    laserSheetCuttingMaxThickness: LaserSheetCuttingMaxThickness;
    packaging: Packaging;
    transportationCosts: TransportationCosts;
    surcharge: Surcharge;
    process: Process;
    processRate: ProcessRate;
    processSetupTimeFallback: ProcessSetupTimeFallback;
    processUnitTimeFallback: ProcessUnitTimeFallback;
    sheet: Sheet;
    sheetModulus: SheetModulus;
    sheetPrice: SheetPrice;
    upperDieGroup: UpperDieGroup;
    lowerDieGroup: LowerDieGroup;
    bendDeduction: BendDeduction;
    setting: Setting;
    automaticMechanicalDeburringMaterial: AutomaticMechanicalDeburringMaterial;
    automaticMechanicalDeburringParameters: AutomaticMechanicalDeburringParameters;
    dimensionConstraints: DimensionConstraints;
    screwThread: ScrewThread;
    tappingTimeParameters: TappingTimeParameters;
    tubeMaterial: TubeMaterial;
    tubeMaterialDensity: TubeMaterialDensity;
    tubeProfile: TubeProfile;
    tubeSpecification: TubeSpecification;
    tube: Tube;
    upperDie: UpperDie;
    lowerDie: LowerDie;
    upperDieUnit: UpperDieUnit;
    lowerDieUnit: LowerDieUnit;
    processHandlingTime: ProcessHandlingTime;
    sheetStock: SheetStock;
    processIdlePeriod: ProcessIdlePeriod;
    sheetMaterialScrapValue: SheetMaterialScrapValue;
    sheetPriority: SheetPriority;
    dieGroupPriority: DieGroupPriority;
    sheetCuttingMaterial: SheetCuttingMaterial;
    sheetBendingMaterial: SheetBendingMaterial;
    tubeCuttingProcess: TubeCuttingProcess;
    tubeCuttingProcessMapping: TubeCuttingProcessMapping;
    tubeCuttingSpeed: TubeCuttingSpeed;
    tubeCuttingPierceTime: TubeCuttingPierceTime;
    tubePrice: TubePrice;
    tubeStock: TubeStock;
    tubeMaterialScrapValue: TubeMaterialScrapValue;
}

export type TableRow<T extends TableType> = TableRowTypeMap[T];

export const rowGuards: { readonly [T in TableType]: (value: unknown) => value is TableRowTypeMap[T] } = {
    sheetMaterial: g.isSheetMaterial,
    sheetMaterialDensity: g.isSheetMaterialDensity,
    sheetCuttingMaterialMapping: g.isSheetCuttingMaterialMapping,
    sheetBendingMaterialMapping: g.isSheetBendingMaterialMapping,
    bendTime: g.isBendTime,
    bendTimeParameters: g.isBendTimeParameters,
    bendRateParameters: g.isBendRateParameters,
    bendLineConstraint: g.isBendLineConstraint,
    laserSheetCuttingGas: g.isLaserSheetCuttingGas,
    laserSheetCuttingSpeed: g.isLaserSheetCuttingSpeed,
    laserSheetCuttingPierceTime: g.isLaserSheetCuttingPierceTime,
    laserSheetCuttingRate: g.isLaserSheetCuttingRate,
    laserSheetCuttingMinArea: g.isLaserSheetCuttingMinArea,
    laserSheetCuttingMaxThickness: g.isLaserSheetCuttingMaxThickness,
    packaging: g.isPackaging,
    transportationCosts: g.isTransportationCosts,
    surcharge: g.isSurcharge,
    process: g.isProcess,
    processRate: g.isProcessRate,
    processSetupTimeFallback: g.isProcessSetupTimeFallback,
    processUnitTimeFallback: g.isProcessUnitTimeFallback,
    sheet: g.isSheet,
    sheetModulus: g.isSheetModulus,
    sheetPrice: g.isSheetPrice,
    upperDieGroup: g.isUpperDieGroup,
    lowerDieGroup: g.isLowerDieGroup,
    bendDeduction: g.isBendDeduction,
    setting: g.isSetting,
    automaticMechanicalDeburringMaterial: g.isAutomaticMechanicalDeburringMaterial,
    automaticMechanicalDeburringParameters: g.isAutomaticMechanicalDeburringParameters,
    dimensionConstraints: g.isDimensionConstraints,
    screwThread: g.isScrewThread,
    tappingTimeParameters: g.isTappingTimeParameters,
    tubeMaterial: g.isTubeMaterial,
    tubeMaterialDensity: g.isTubeMaterialDensity,
    tubeProfile: g.isTubeProfile,
    tubeSpecification: g.isTubeSpecification,
    tube: g.isTube,
    upperDie: g.isUpperDie,
    lowerDie: g.isLowerDie,
    upperDieUnit: g.isUpperDieUnit,
    lowerDieUnit: g.isLowerDieUnit,
    processHandlingTime: g.isProcessHandlingTime,
    sheetStock: g.isSheetStock,
    processIdlePeriod: g.isProcessIdlePeriod,
    sheetMaterialScrapValue: g.isSheetMaterialScrapValue,
    sheetPriority: g.isSheetPriority,
    dieGroupPriority: g.isDieGroupPriority,
    sheetCuttingMaterial: g.isSheetCuttingMaterial,
    sheetBendingMaterial: g.isSheetBendingMaterial,
    tubeCuttingProcess: g.isTubeCuttingProcess,
    tubeCuttingProcessMapping: g.isTubeCuttingProcessMapping,
    tubeCuttingSpeed: g.isTubeCuttingSpeed,
    tubeCuttingPierceTime: g.isTubeCuttingPierceTime,
    tubePrice: g.isTubePrice,
    tubeStock: g.isTubeStock,
    tubeMaterialScrapValue: g.isTubeMaterialScrapValue,
};

// The text of a table file or reply. Undefined when the bytes hold a zero
// byte: no JSON or CSV text holds one, and the text would silently end there.
export function tableText(data: ArrayBuffer): string | undefined {
    return new Uint8Array(data).indexOf(0) >= 0 ? undefined : kelo.util.arrayBufferToString(data);
}

export function isTable<T extends TableType>(type: T, value: unknown): value is TableRowTypeMap[T][] {
    const guard = rowGuards[type] as (value: unknown) => boolean;
    return Array.isArray(value) && value.every((row) => guard(row));
}

// The mark of rows the program has just built from its own table: each
// member is of the kind its guard asks for, so that the rows pass the guards
// by construction. Only the array as read carries it.
const builtRows = Symbol.for("kelo.tables.builtRows");

// The rows of a table as read a moment ago: the guards run unless the
// program built the rows itself. The deduction table has thousands.
function isReadTable<T extends TableType>(type: T, value: unknown): value is TableRowTypeMap[T][] {
    const built = Array.isArray(value) && (value as unknown as Record<symbol, unknown>)[builtRows] === true;
    return built || isTable(type, value);
}

export function getMutableTable<T extends TableType>(type: T): TableRowTypeMap[T][] {
    const content = kelo.tables.get(type).content;
    if (!isReadTable(type, content)) {
        return kelo.throwError("Table invalid for type \"" + type + "\"");
    }
    return content;
}

export function getTable<T extends TableType>(type: T): readonly Readonly<TableRowTypeMap[T]>[] {
    return getMutableTable(type);
}

export function getDefaultTable<T extends TableType>(type: T): TableRowTypeMap[T][] {
    const content = kelo.tables.getDefault(type).content;
    if (!isReadTable(type, content)) {
        return kelo.throwError("Table invalid");
    }
    return content;
}

function toAnyTable<T extends TableType>(type: T, rows: readonly TableRowTypeMap[T][]): AnyTable {
    return { type, content: rows.slice() } as AnyTable;
}

export function setInternalTable<T extends TableType>(type: T, rows: readonly TableRowTypeMap[T][]): void {
    kelo.tables.setInternalTable(toAnyTable(type, rows));
}

export function setExternalTable<T extends TableType>(type: T, rows: readonly TableRowTypeMap[T][]): void {
    kelo.tables.setExternalTable(toAnyTable(type, rows));
}

// An empty default is no table at all: the type's internal table goes rather
// than being replaced by an empty one.
export function resetInternalTables(types: readonly TableType[]): void {
    const defaults = types.map((type) => ({ type, rows: getDefaultTable(type) }));
    for (const entry of defaults) {
        if (entry.rows.length === 0) {
            kelo.tables.removeInternalTable(entry.type);
        }
    }
    for (const entry of defaults) {
        if (entry.rows.length !== 0) {
            setInternalTable(entry.type, entry.rows);
        }
    }
}

export function setInternalTables(tables: readonly AnyTable[]): void {
    for (const table of tables) {
        kelo.tables.setInternalTable(table);
    }
}

// ---------------------------------------------------------------------------
// Sheets

function thicknessEqual(lhs: number, rhs: number): boolean {
    return Math.abs(lhs - rhs) < tolerances.thickness;
}

export function lookUpSheetId(
    targetBox: Box2 | Box3,
    thickness: number,
    sheetMaterialId: string,
    sheetFilterIds: readonly string[] | undefined,
    sheets: readonly Readonly<Sheet>[] = getTable("sheet"),
): string | undefined {
    const dimX = bbDimensionX(targetBox);
    const dimY = bbDimensionY(targetBox);
    const found = sheets.find((sheet) => sheet.dimX === dimX
        && sheet.dimY === dimY
        && thicknessEqual(sheet.thickness, thickness)
        && sheet.sheetMaterialId === sheetMaterialId
        && (sheetFilterIds === undefined || sheetFilterIds.indexOf(sheet.identifier) >= 0));
    return found === undefined ? undefined : found.identifier;
}

export function lookUpDensity(
    sheetMaterialId: string,
    densities: readonly Readonly<SheetMaterialDensity>[] = getTable("sheetMaterialDensity"),
): number | undefined {
    const row = densities.find((entry) => entry.sheetMaterialId === sheetMaterialId);
    // The table holds kg/m³; the calculation works in mm.
    return row === undefined ? undefined : row.density / 1e9;
}

// A sheet or tube without a stock row is taken as available.
export function isSheetInStock(
    sheetId: string,
    stock: readonly Readonly<SheetStock>[] = getTable("sheetStock"),
): boolean {
    const row = stock.find((entry) => entry.sheetId === sheetId);
    return row === undefined || row.count > 0;
}

export function isTubeInStock(tubeId: string, stock: readonly Readonly<TubeStock>[] = getTable("tubeStock")): boolean {
    const row = stock.find((entry) => entry.tubeId === tubeId);
    return row === undefined || row.count > 0;
}

export function getSheetsInStock(
    sheets: readonly Readonly<Sheet>[] = getTable("sheet"),
    stock: readonly Readonly<SheetStock>[] = getTable("sheetStock"),
): Readonly<Sheet>[] {
    return sheets.filter((sheet) => isSheetInStock(sheet.identifier, stock));
}

export function getTubesInStock(
    tubes: readonly Readonly<Tube>[] = getTable("tube"),
    stock: readonly Readonly<TubeStock>[] = getTable("tubeStock"),
): Readonly<Tube>[] {
    return tubes.filter((tube) => isTubeInStock(tube.identifier, stock));
}

export function computeAllowedSheets(
    thickness: number,
    sheetMaterialId: string,
    minDimX: number,
    minDimY: number,
    sheets: readonly Readonly<Sheet>[] = getTable("sheet"),
    stock: readonly Readonly<SheetStock>[] = getTable("sheetStock"),
): Readonly<Sheet>[] {
    return getSheetsInStock(sheets, stock).filter((sheet) => sheet.sheetMaterialId === sheetMaterialId
        && thicknessEqual(sheet.thickness, thickness)
        && sheet.dimX >= minDimX
        && sheet.dimY >= minDimY);
}

// ---------------------------------------------------------------------------
// Cutting

// Sorting that keeps rows of equal keys in table order, whatever the engine's
// own sort does.
function stableSortBy<T>(rows: readonly T[], key: (row: T) => number): T[] {
    return rows
        .map((row, index) => ({ row, index }))
        .sort((lhs, rhs) => key(lhs.row) - key(rhs.row) || lhs.index - rhs.index)
        .map((entry) => entry.row);
}

// m/min to mm/s.
function metresPerMinuteToMmPerSecond(speed: number): number {
    return speed * 1000 / 60;
}

export function laserSheetCuttingSpeed(
    thickness: number,
    sheetCuttingMaterialId: string,
    laserSheetCuttingGasId: string,
    report = true,
    speeds: readonly Readonly<LaserSheetCuttingSpeed>[] = getTable("laserSheetCuttingSpeed"),
): number | undefined {
    const rows = stableSortBy(speeds.filter((row) => row.sheetCuttingMaterialId === sheetCuttingMaterialId
        && row.laserSheetCuttingGasId === laserSheetCuttingGasId), (row) => row.thickness);
    if (rows.length === 0) {
        if (report) {
            kelo.util.error("laserSheetCuttingSpeed(): There is no laser sheet cutting speed for sheetCuttingMaterialId \""
                + sheetCuttingMaterialId + "\", laserSheetCuttingGasId \"" + laserSheetCuttingGasId
                + "\" and thickness " + thickness.toFixed(2));
        }
        return undefined;
    }
    const row = getRowForThreshold(rows, (candidate) => candidate.thickness >= thickness - tolerances.thickness);
    const speed = row === undefined ? undefined : (row as { speed?: unknown }).speed;
    if (typeof speed !== "number") {
        return kelo.throwError("laserSheetCuttingSpeed(): Missing property \"speed\"");
    }
    return metresPerMinuteToMmPerSecond(speed);
}

export function computeValidLaserCuttingGasIds(
    thickness: number,
    sheetCuttingMaterialId: string,
    speeds: readonly Readonly<LaserSheetCuttingSpeed>[] = getTable("laserSheetCuttingSpeed"),
    maxThicknesses: readonly Readonly<LaserSheetCuttingMaxThickness>[] = getTable("laserSheetCuttingMaxThickness"),
): string[] {
    const excluded = (gasId: string) => maxThicknesses.some((row) => row.sheetCuttingMaterialId === sheetCuttingMaterialId
        && row.laserSheetCuttingGasId === gasId
        && (row.maxThickness < thickness - tolerances.thickness || row.minThickness > thickness + tolerances.thickness));
    const result: string[] = [];
    for (const row of speeds) {
        if (row.sheetCuttingMaterialId === sheetCuttingMaterialId && result.indexOf(row.laserSheetCuttingGasId) < 0) {
            result.push(row.laserSheetCuttingGasId);
        }
    }
    return result.filter((gasId) => !excluded(gasId));
}

export interface TubeCuttingKey {
    tubeCuttingProcessId: string;
    thickness: number;
}

function tubeCuttingRow<T extends { tubeCuttingProcessId: string; thickness: number }>(
    key: TubeCuttingKey,
    table: readonly T[],
): T | undefined {
    const rows = stableSortBy(table.filter((row) => row.tubeCuttingProcessId === key.tubeCuttingProcessId),
        (row) => row.thickness);
    if (rows.length === 0) {
        return undefined;
    }
    return getRowForThreshold(rows, (row) => row.thickness >= key.thickness - tolerances.thickness);
}

export function lookUpTubeCuttingSpeed(
    key: TubeCuttingKey,
    speeds: readonly Readonly<TubeCuttingSpeed>[] = getTable("tubeCuttingSpeed"),
): number | undefined {
    const row = tubeCuttingRow(key, speeds);
    return row === undefined ? undefined : metresPerMinuteToMmPerSecond(row.speed);
}

export function lookUpTubeCuttingPierceTime(
    key: TubeCuttingKey,
    pierceTimes: readonly Readonly<TubeCuttingPierceTime>[] = getTable("tubeCuttingPierceTime"),
): number | undefined {
    const row = tubeCuttingRow(key, pierceTimes);
    return row === undefined ? undefined : row.time;
}

// ---------------------------------------------------------------------------
// Deburring, fallback times, bending

export function lookUpAutomaticDeburringParams(
    sheetMaterialId: string,
    materials: readonly Readonly<AutomaticMechanicalDeburringMaterial>[] = getTable("automaticMechanicalDeburringMaterial"),
    parameters: readonly Readonly<AutomaticMechanicalDeburringParameters>[]
        = getTable("automaticMechanicalDeburringParameters"),
): Readonly<AutomaticMechanicalDeburringParameters> {
    const mapping = materials.find((row) => row.sheetMaterialId === sheetMaterialId);
    const result = mapping === undefined
        ? parameters[0]
        : parameters.find((row) => row.automaticMechanicalDeburringMaterialId
            === mapping.automaticMechanicalDeburringMaterialId);
    assert(result !== undefined, "Expecting valid automatic mechanical deburring parameters");
    return result;
}

// Table times are minutes.
export function lookUpProcessSetupTimeFallBack(
    processId: string,
    table: readonly Readonly<ProcessSetupTimeFallback>[] = getTable("processSetupTimeFallback"),
): number {
    const row = table.find((entry) => entry.processId === processId);
    return row === undefined ? 0 : row.time * 60;
}

export function lookUpProcessUnitTimeFallBack(
    processId: string,
    table: readonly Readonly<ProcessUnitTimeFallback>[] = getTable("processUnitTimeFallback"),
): number {
    const row = table.find((entry) => entry.processId === processId);
    return row === undefined ? 0 : row.time * 60;
}

export interface BendParameterRow {
    sheetBendingMaterialId: string;
    thickness: number;
    bendLineNetLength: number;
}

// The row of the thickest sheet not thicker than the part, and of it the row
// for the longest bend line not longer than the part's.
export function pickBendParameterRow<T extends BendParameterRow>(
    rows: readonly T[],
    sheetBendingMaterialId: string,
    maxThickness: number,
    maxBendLineNetLength: number,
): T | undefined {
    const candidates = rows.filter((row) => row.sheetBendingMaterialId === sheetBendingMaterialId
        && row.thickness <= maxThickness);
    if (candidates.length === 0) {
        return undefined;
    }
    const thickest = Math.max(...candidates.map((row) => row.thickness));
    const ofThickness = candidates.filter((row) => thicknessEqual(row.thickness, thickest));
    const descending = stableSortBy(ofThickness, (row) => -row.bendLineNetLength);
    return descending.find((row) => row.bendLineNetLength <= maxBendLineNetLength);
}

// ---------------------------------------------------------------------------
// Tubes

export function parseTubeProfileGeometryType(json: string): TubeProfileGeometry["type"] {
    const value = parseJson(json, (v): v is { [key: string]: unknown } => typeof v === "object" && v !== null);
    assert(value !== undefined && !Array.isArray(value), "Tube profile geometry JSON invalid");
    const type = value.type;
    assert(g.isTubeProfileGeometryType(type), "Expecting valid tube profile geometry type.  Got " + JSON.stringify(type));
    return type;
}

export function parseTubeProfileGeometry(json: string): TubeProfileGeometry {
    const value = parseJson(json, (v): v is { [key: string]: unknown } => typeof v === "object" && v !== null);
    if (value === undefined || Array.isArray(value) || !g.isTubeProfileGeometryType(value.type)
        || typeof value.content !== "object" || value.content === null) {
        return kelo.throwError("Tube profile geometry JSON invalid");
    }
    if (value.type === "circular") {
        assert(g.isTubeProfileGeometryCircular(value.content), "Tube profile geometry content invalid for type circular");
    } else {
        assert(g.isTubeProfileGeometryRectangular(value.content),
            "Tube profile geometry content invalid for type rectangular");
    }
    return { type: value.type, content: value.content };
}

function isCircular(geometry: TubeProfileGeometry): geometry is { type: "circular"; content: TubeProfileGeometryCircular } {
    return geometry.type === "circular";
}

function sameProfile(lhs: TubeProfileGeometry, rhs: TubeProfileGeometry): boolean {
    const near = (a: number, b: number) => Math.abs(a - b) < tolerances.thickness;
    if (lhs.type !== rhs.type || !near(lhs.content.thickness, rhs.content.thickness)) {
        return false;
    }
    if (isCircular(lhs)) {
        return near(lhs.content.outerRadius, (rhs.content as TubeProfileGeometryCircular).outerRadius);
    }
    const a = lhs.content as TubeProfileGeometryRectangular;
    const b = rhs.content as TubeProfileGeometryRectangular;
    return (near(a.dimY, b.dimY) && near(a.dimZ, b.dimZ)) || (near(a.dimY, b.dimZ) && near(a.dimZ, b.dimY));
}

export function tubeProfileForGeometry(
    geometry: TubeProfileGeometry,
    profiles: readonly Readonly<TubeProfile>[] = getTable("tubeProfile"),
): Readonly<TubeProfile> | undefined {
    return profiles.find((profile) => sameProfile(parseTubeProfileGeometry(profile.geometryJson), geometry));
}

export function tubeProfileGeometryForTube(
    tube: Readonly<Tube>,
    profiles: readonly Readonly<TubeProfile>[] = getTable("tubeProfile"),
): TubeProfileGeometry {
    const profile = profiles.find((entry) => entry.identifier === tube.tubeProfileId);
    assert(profile !== undefined, "Expecting associated profile for tube " + tube.identifier);
    return parseTubeProfileGeometry(profile.geometryJson);
}

// A rectangle whose corners are rounded with radius r.
function roundedRectangleArea(width: number, height: number, radius: number): number {
    return width * height - (4 - Math.PI) * radius * radius;
}

function computeTubeCrossSectionArea(geometry: TubeProfileGeometry): number {
    if (isCircular(geometry)) {
        const outer = geometry.content.outerRadius;
        const inner = Math.max(0, outer - geometry.content.thickness);
        return Math.PI * outer * outer - Math.PI * inner * inner;
    }
    const content = geometry.content as TubeProfileGeometryRectangular;
    const t = content.thickness;
    const area = roundedRectangleArea(content.dimY, content.dimZ, 2 * t)
        - roundedRectangleArea(Math.max(0, content.dimY - 2 * t), Math.max(0, content.dimZ - 2 * t), t);
    assert(area > 0, "Rectangular profile area invalid");
    return area;
}

export function computeTubeVolume(tube: Readonly<Tube>, geometry: TubeProfileGeometry = tubeProfileGeometryForTube(tube)): number {
    return tube.dimX * computeTubeCrossSectionArea(geometry);
}
