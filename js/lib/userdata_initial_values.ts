// The values a new node's user data starts with, from the tables and what the
// node's geometry gives.
//
// Only functions touch kelo: hook engines lack some of its objects.

import type { LaserSheetCuttingGeometry } from "./calc_laser_sheet_cutting.js";
import {
    computeLaserSheetCuttingUnitTimePerPiece,
    laserSheetCuttingGeometry,
    laserSheetCuttingRatePerSecond,
} from "./calc_laser_sheet_cutting.js";
import type {
    LaserSheetCuttingGasUniqueMembers,
    PackagingUniqueMembers,
    Segment,
    SheetMaterialUniqueMembers,
    TubeMaterialUniqueMembers,
    TubeSpecificationUniqueMembers,
} from "./generated/typeguard.js";
import { getSharedDataEntry } from "./shared_data.js";
import { getSettingOrDefault } from "./settings_table.js";
import { computeValidLaserCuttingGasIds, getSheetsInStock, getTable, getTubesInStock } from "./table_utils.js";
import { assert, assertDebug, lexicographicObjectLess } from "./utils.js";

// What the initial values depend on beyond the node's context; every member
// is absent in the default context.
export interface InitialValueContext {
    sheetThickness?: number;
    processId?: string;
    multiplicity?: number;
    twoDimRep?: kelo.TwoDimRepresentation;
    // The segments the laser engraves on the part; none when absent.
    engravings?: Segment[];
    sheetMaterialId?: string;
    tubeProfileId?: string;
    profileExtrusionLength?: number;
    assembly?: kelo.Assembly;
    mass?: number;
}

function firstInObjectOrder<T extends object>(rows: readonly T[]): T | undefined {
    return rows.slice().sort(lexicographicObjectLess)[0];
}

function thicknessMatches(lhs: number, rhs: number): boolean {
    return Math.abs(lhs - rhs) <= 0.01;
}

export function computeInitialSheetMaterial(thickness: number): SheetMaterialUniqueMembers {
    const materials = getTable("sheetMaterial");
    const defaultId = getSharedDataEntry("defaultSheetMaterialId");
    const defaultNamesRow = defaultId !== undefined && materials.some((row) => row.identifier === defaultId);
    const matching = getSheetsInStock().filter((sheet) => thicknessMatches(sheet.thickness, thickness));
    if (defaultNamesRow && matching.some((sheet) => sheet.sheetMaterialId === defaultId)) {
        return { identifier: defaultId as string };
    }
    if (matching.length > 0) {
        const prices = getTable("sheetPrice");
        assertDebug(
            () => matching.every((sheet) => prices.some((price) => price.sheetId === sheet.identifier)),
            "Expecting price for each sheet",
        );
        let best: { sheetMaterialId: string; relative: number } | undefined;
        for (const price of prices) {
            const sheet = matching.find((candidate) => candidate.identifier === price.sheetId);
            if (sheet === undefined) {
                continue;
            }
            const relative = price.pricePerSheet / (sheet.dimX * sheet.dimY);
            // On equal relative prices the later row wins.
            if (best === undefined || relative <= best.relative) {
                best = { sheetMaterialId: sheet.sheetMaterialId, relative };
            }
        }
        assert(best !== undefined, "Expecting at least one matching sheet price");
        const materialId = best.sheetMaterialId;
        assert(
            materials.some((row) => row.identifier === materialId),
            "Tables inconsistent",
        );
        return { identifier: materialId };
    }
    if (defaultNamesRow) {
        return { identifier: defaultId as string };
    }
    const first = firstInObjectOrder(materials);
    assert(first !== undefined, "Expecting non-empty table");
    return { identifier: first.identifier };
}

function sheetCuttingMaterialId(sheetMaterialId: string): string | undefined {
    const row = getTable("sheetCuttingMaterialMapping").find((entry) => entry.sheetMaterialId === sheetMaterialId);
    return row === undefined ? undefined : row.sheetCuttingMaterialId;
}

// The laser cutting time of one piece with a gas, in seconds.
function laserCuttingTimePerPiece(
    gasId: string,
    sheetCuttingMaterialId: string,
    thickness: number,
    twoDimRep: kelo.TwoDimRepresentation,
    engravings: Segment[],
    geometry: () => LaserSheetCuttingGeometry,
): number | undefined {
    return computeLaserSheetCuttingUnitTimePerPiece(
        {
            twoDimRep,
            thickness,
            sheetCuttingMaterialId,
            laserSheetCuttingGasId: gasId,
            engravings,
        },
        geometry,
    );
}

// The machine rate of cutting the material with a gas, per second; absent
// when the rate table has no row for them. A gas without a rate is simply
// not chosen, so its missing row is no error here.
function laserCuttingRatePerSecond(gasId: string, sheetCuttingMaterialId: string): number | undefined {
    const rates = getTable("laserSheetCuttingRate");
    const known = rates.some(
        (row) => row.sheetCuttingMaterialId === sheetCuttingMaterialId && row.laserSheetCuttingGasId === gasId,
    );
    return known
        ? laserSheetCuttingRatePerSecond({ sheetCuttingMaterialId, laserSheetCuttingGasId: gasId }, rates)
        : undefined;
}

export function computeInitialCuttingGas(context: Readonly<InitialValueContext>): LaserSheetCuttingGasUniqueMembers {
    assert(
        context.sheetThickness !== undefined && context.twoDimRep !== undefined && context.processId !== undefined,
        "Context invalid",
    );
    const gases = getTable("laserSheetCuttingGas");
    const fallbackRow = firstInObjectOrder(gases);
    assert(fallbackRow !== undefined, "Expecting non-empty table");
    const fallback = { identifier: fallbackRow.identifier };
    const thickness = context.sheetThickness;
    const setupRow = getTable("processSetupTimeFallback").find((row) => row.processId === context.processId);
    const setupTime = setupRow === undefined ? 0 : setupRow.time * 60;
    const materialId =
        context.sheetMaterialId !== undefined ? context.sheetMaterialId : computeInitialSheetMaterial(thickness).identifier;
    const cuttingMaterialId = sheetCuttingMaterialId(materialId);
    if (cuttingMaterialId === undefined) {
        kelo.util.warn("computeInitialValueLaserCuttingGas(): No laser sheet cutting material found");
        return fallback;
    }
    const valid = computeValidLaserCuttingGasIds(thickness, cuttingMaterialId);
    if (valid.length === 0) {
        kelo.util.warn("computeInitialValueLaserCuttingGas(): No valid laser sheet cutting gas found");
        return fallback;
    }
    const multiplicity = context.multiplicity === undefined ? 1 : context.multiplicity;
    const twoDimRep = context.twoDimRep;
    const engravings = context.engravings === undefined ? [] : context.engravings;
    // The piece's geometry is the same for every gas: read once.
    let geometry: LaserSheetCuttingGeometry | undefined;
    const pieceGeometry = () => {
        if (geometry === undefined) {
            geometry = laserSheetCuttingGeometry(twoDimRep, thickness, engravings);
        }
        return geometry;
    };
    // What cutting all pieces with the gas costs; a gas without a rate costs
    // more than any gas with one.
    const price = (gasId: string) => {
        const rate = laserCuttingRatePerSecond(gasId, cuttingMaterialId);
        if (rate === undefined) {
            return Number.MAX_VALUE;
        }
        const time = laserCuttingTimePerPiece(gasId, cuttingMaterialId, thickness, twoDimRep, engravings, pieceGeometry);
        return time === undefined ? Number.MAX_VALUE : (setupTime + multiplicity * time) * rate;
    };
    let chosen = valid[0];
    let lowest = price(chosen);
    for (const gasId of valid.slice(1)) {
        const candidate = price(gasId);
        if (candidate < lowest) {
            chosen = gasId;
            lowest = candidate;
        }
    }
    if (!gases.some((row) => row.identifier === chosen)) {
        kelo.util.warn(
            "computeInitialValueLaserCuttingGas(): No laser sheet cutting gas available for laser sheet cutting gas id \"" +
                chosen +
                "\"",
        );
        return fallback;
    }
    return { identifier: chosen };
}

export function computeInitialPackaging(context: Readonly<InitialValueContext>): PackagingUniqueMembers {
    const rows = getTable("packaging");
    const fallbackRow = firstInObjectOrder(rows);
    assert(fallbackRow !== undefined, "Expecting non-empty table");
    const fallback = { identifier: fallbackRow.identifier };
    if (context.assembly === undefined || context.mass === undefined) {
        return fallback;
    }
    const box = kelo.geo.util.boundingBox3d(context.assembly);
    const x = box.upper.entries[0] - box.lower.entries[0];
    const y = box.upper.entries[1] - box.lower.entries[1];
    const z = box.upper.entries[2] - box.lower.entries[2];
    const mass = context.mass;
    const fitting = rows
        .slice()
        .sort((lhs, rhs) => lhs.price - rhs.price)
        .find((row) => x < row.dimX && y < row.dimY && z < row.dimZ && mass < row.maxWeight);
    return fitting === undefined ? fallback : { identifier: fitting.identifier };
}

function defaultTube(context: Readonly<InitialValueContext>) {
    if (context.tubeProfileId === undefined || context.profileExtrusionLength === undefined) {
        return undefined;
    }
    const minLength = getSettingOrDefault("tubeClampingLength") + context.profileExtrusionLength;
    const profileId = context.tubeProfileId;
    const candidates = getTubesInStock().filter((tube) => tube.dimX >= minLength && tube.tubeProfileId === profileId);
    return candidates.sort((lhs, rhs) => lexicographicObjectLess(rhs, lhs))[0];
}

export function computeInitialTubeMaterial(
    context: Readonly<InitialValueContext>,
): TubeMaterialUniqueMembers | undefined {
    const tube = defaultTube(context);
    return tube === undefined ? undefined : { identifier: tube.tubeMaterialId };
}

export function computeInitialTubeSpecification(
    context: Readonly<InitialValueContext>,
): TubeSpecificationUniqueMembers | undefined {
    const tube = defaultTube(context);
    return tube === undefined ? undefined : { identifier: tube.tubeSpecificationId };
}
