// The laser cutting time of one piece and the machine rate of a cut.
import { tolerances } from "./constants.js";
import type { LaserSheetCuttingPierceTime, LaserSheetCuttingRate, Segment } from "./generated/typeguard.js";
import { getSettingOrDefault } from "./settings_table.js";
import { getTable, laserSheetCuttingSpeed } from "./table_utils.js";
import { getRowForThreshold } from "./utils.js";

export interface LaserSheetCuttingCalcParams {
    twoDimRep: kelo.TwoDimRepresentation;
    thickness: number;
    sheetCuttingMaterialId: string;
    laserSheetCuttingGasId: string;
    engravings: Segment[];
}

// The acceleration the cutting head keeps to along a contour, mm/s^2.
export const contourAcceleration = 5000;

function quotedPieces(params: { sheetCuttingMaterialId: string; laserSheetCuttingGasId: string; thickness: number }) {
    return "\"" + params.sheetCuttingMaterialId + "\", laserSheetCuttingGasId \"" + params.laserSheetCuttingGasId
        + "\" and thickness " + params.thickness.toFixed(2);
}

// Seconds.
export function laserSheetCuttingPierceTime(
    params: { sheetCuttingMaterialId: string; laserSheetCuttingGasId: string; thickness: number },
    table: readonly Readonly<LaserSheetCuttingPierceTime>[] = getTable("laserSheetCuttingPierceTime"),
): number | undefined {
    const rows = table
        .filter((row) => row.sheetCuttingMaterialId === params.sheetCuttingMaterialId
            && row.laserSheetCuttingGasId === params.laserSheetCuttingGasId)
        .map((row, index) => ({ row, index }))
        .sort((lhs, rhs) => lhs.row.thickness - rhs.row.thickness || lhs.index - rhs.index)
        .map((entry) => entry.row);
    const row = rows.length === 0
        ? undefined
        : getRowForThreshold(rows, (candidate) => candidate.thickness >= params.thickness - tolerances.thickness);
    if (row === undefined) {
        kelo.util.error("laserSheetCuttingPierceTime(): There is no pierce time table for sheetCuttingMaterialId "
            + quotedPieces(params));
        return undefined;
    }
    return row.time;
}

// A contour much smaller than the sheet is thick is cut slower: the factor by
// which its time grows, against a circle whose diameter is the thickness.
export function smallContourFactor(area: number, thickness: number): number {
    const threshold = 0.25 * Math.PI * thickness * thickness;
    if (area < 0.7 * threshold) {
        return 4;
    }
    if (area < threshold) {
        return 2;
    }
    return 1;
}

// Absent when the tables hold no cutting speed or pierce time for the
// material, gas and thickness (both logged): the piece then has no time and
// no price, while every other piece keeps its own.
export function computeLaserSheetCuttingUnitTimePerPiece(params: LaserSheetCuttingCalcParams): number | undefined {
    const speed = laserSheetCuttingSpeed(params.thickness, params.sheetCuttingMaterialId, params.laserSheetCuttingGasId);
    if (speed === undefined) {
        return undefined;
    }
    const pierceTime = laserSheetCuttingPierceTime(params);
    if (pierceTime === undefined) {
        return undefined;
    }
    const vMax = getSettingOrDefault("laserSheetCuttingVMax") * 1000 / 60;
    const aMax = getSettingOrDefault("laserSheetCuttingAMax") * 1000;
    const contourTime = (polygon: kelo.Polygon) =>
        smallContourFactor(Math.abs(kelo.geo.util.volume(polygon)), params.thickness)
            * kelo.cam.laser.computeContourTime(polygon, speed, contourAcceleration)
        + pierceTime;
    let total = 0;
    for (const iop of kelo.cam.util.extractInnerOuterPolygons(params.twoDimRep)) {
        const outer = kelo.geo.util.outerPolygon(iop);
        const inners = kelo.geo.util.innerPolygons(iop);
        const centroids = inners.map((polygon) => kelo.geo.util.centroid(polygon));
        const order = centroids.length === 0 ? [] : kelo.geo.util.tsp(centroids);
        const travel = kelo.cam.laser.computePointsTime(order.map((index) => centroids[index]), vMax, aMax);
        const box = kelo.geo.util.boundingBox2d(outer);
        const diagonal = kelo.cam.laser.computePointsTime([box.lower, box.upper], vMax, aMax);
        total += travel + diagonal + contourTime(outer)
            + inners.reduce((sum, polygon) => sum + contourTime(polygon), 0);
    }
    return total + kelo.cam.laser.computeSegmentsTime(params.engravings, vMax, aMax);
}

// Per second; absent when the tables hold no rate for the material and gas.
export function laserSheetCuttingRatePerSecond(
    params: { sheetCuttingMaterialId: string; laserSheetCuttingGasId: string },
    table: readonly Readonly<LaserSheetCuttingRate>[] = getTable("laserSheetCuttingRate"),
): number | undefined {
    const row = table.find((entry) => entry.sheetCuttingMaterialId === params.sheetCuttingMaterialId
        && entry.laserSheetCuttingGasId === params.laserSheetCuttingGasId);
    if (row === undefined) {
        kelo.util.error("laserSheetCuttingRatePerSecond(): No laser sheet cutting rate available for sheetCuttingMaterialId \""
            + params.sheetCuttingMaterialId + "\" and cutting gas \"" + params.laserSheetCuttingGasId + "\".");
        return undefined;
    }
    return row.rate / 3600;
}
