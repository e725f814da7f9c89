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

// A contour with the factor its size gives its cutting time.
interface ScaledContour {
    polygon: kelo.Polygon;
    factor: number;
}

// What of a piece's cutting time no gas changes: for each of its pieces the
// travel between its holes and across its box and the contours with their
// factors, and the time of the engravings.
export interface LaserSheetCuttingGeometry {
    pieces: { travel: number; diagonal: number; outer: ScaledContour; inners: ScaledContour[] }[];
    engravingTime: number;
}

export function laserSheetCuttingGeometry(
    twoDimRep: kelo.TwoDimRepresentation,
    thickness: number,
    engravings: Segment[],
): LaserSheetCuttingGeometry {
    const vMax = getSettingOrDefault("laserSheetCuttingVMax") * 1000 / 60;
    const aMax = getSettingOrDefault("laserSheetCuttingAMax") * 1000;
    const scaled = (polygon: kelo.Polygon): ScaledContour => ({
        polygon,
        factor: smallContourFactor(Math.abs(kelo.geo.util.volume(polygon)), thickness),
    });
    const pieces = kelo.cam.util.extractInnerOuterPolygons(twoDimRep).map((iop) => {
        const outer = kelo.geo.util.outerPolygon(iop);
        const inners = kelo.geo.util.innerPolygons(iop);
        const centroids = inners.map((polygon) => kelo.geo.util.centroid(polygon));
        const order = centroids.length === 0 ? [] : kelo.geo.util.tsp(centroids);
        const travel = kelo.cam.laser.computePointsTime(order.map((index) => centroids[index]), vMax, aMax);
        const box = kelo.geo.util.boundingBox2d(outer);
        const diagonal = kelo.cam.laser.computePointsTime([box.lower, box.upper], vMax, aMax);
        return { travel, diagonal, outer: scaled(outer), inners: inners.map(scaled) };
    });
    return { pieces, engravingTime: kelo.cam.laser.computeSegmentsTime(engravings, vMax, aMax) };
}

// Absent when the tables hold no cutting speed or pierce time for the
// material, gas and thickness (both logged): the piece then has no time and
// no price, while every other piece keeps its own. `geometry` gives the
// piece's geometry where the caller keeps it for several gases.
export function computeLaserSheetCuttingUnitTimePerPiece(
    params: LaserSheetCuttingCalcParams,
    geometry: () => LaserSheetCuttingGeometry = () =>
        laserSheetCuttingGeometry(params.twoDimRep, params.thickness, params.engravings),
): number | undefined {
    const speed = laserSheetCuttingSpeed(params.thickness, params.sheetCuttingMaterialId, params.laserSheetCuttingGasId);
    if (speed === undefined) {
        return undefined;
    }
    const pierceTime = laserSheetCuttingPierceTime(params);
    if (pierceTime === undefined) {
        return undefined;
    }
    const contourTime = (contour: ScaledContour) =>
        contour.factor * kelo.cam.laser.computeContourTime(contour.polygon, speed, contourAcceleration)
        + pierceTime;
    const shape = geometry();
    let total = 0;
    for (const piece of shape.pieces) {
        total += piece.travel + piece.diagonal + contourTime(piece.outer)
            + piece.inners.reduce((sum, contour) => sum + contourTime(contour), 0);
    }
    return total + shape.engravingTime;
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
