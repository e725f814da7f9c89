// The time a tube laser takes for one piece: its cuts with a pierce each, its
// engravings, and the empty runs between their starts.
import type { Point2, Segment } from "./generated/typeguard.js";
import { lookUpTubeCuttingPierceTime, lookUpTubeCuttingSpeed } from "./table_utils.js";
import { tubeCuttingLayerPaths } from "./tubecutting_util.js";

export interface TubeCuttingCalcParams {
    cuttingPaths: Segment[][];
    engravingPaths: Segment[][];
    thickness: number;
    tubeCuttingProcessId: string;
}

// 50 m/min and 5 m/s² between paths, 2.5 m/s² while cutting.
const emptyRunSpeed = 50 * 1000 / 60;
const emptyRunAcceleration = 5000;
const cuttingAcceleration = 2500;

// The cuts of a tube-cutting drawing: its outer and inner contours. The
// drawing must have both layers; a tube without holes has an empty layer of
// inner contours.
export function tubeCuttingPaths(layered: kelo.Layered): Segment[][] {
    return tubeCuttingLayerPaths("cuttingOuterContour", layered).concat(
        tubeCuttingLayerPaths("cuttingInnerContour", layered),
    );
}

function startPoint(path: readonly Segment[]): Point2 | undefined {
    return path.length === 0 ? undefined : path[0].content.from;
}

export function emptyRunTime(paths: readonly (readonly Segment[])[]): number {
    const starts = paths.map(startPoint).filter((point): point is Point2 => point !== undefined);
    if (starts.length < 2) {
        return 0;
    }
    const order = kelo.geo.util.tsp(starts);
    return kelo.cam.laser.computePointsTime(order.map((index) => starts[index]), emptyRunSpeed, emptyRunAcceleration);
}

// Seconds per piece; absent when the tables have no speed or pierce time for
// the process and thickness.
export function computeTubeCuttingUnitTimePerPiece(params: TubeCuttingCalcParams): number | undefined {
    const key = { tubeCuttingProcessId: params.tubeCuttingProcessId, thickness: params.thickness };
    const speed = lookUpTubeCuttingSpeed(key);
    const pierce = lookUpTubeCuttingPierceTime(key);
    if (speed === undefined || pierce === undefined) {
        return undefined;
    }
    const cutting = params.cuttingPaths.reduce((sum, path) =>
        sum + pierce + kelo.cam.laser.computeSegmentsTime(path, speed, cuttingAcceleration), 0)
        + emptyRunTime(params.cuttingPaths);
    const engraving = params.engravingPaths.reduce((sum, path) =>
        sum + kelo.cam.laser.computeSegmentsTime(path, emptyRunSpeed, emptyRunAcceleration), 0)
        + emptyRunTime(params.engravingPaths);
    return cutting + engraving;
}
