// Which problems block a shop order: stricter than the minimal levels, since
// the shop offers no way to repair a part by hand.

import type { Level } from "../lib/manufacturing_state.js";
import { isExportReadyImpl } from "../lib/manufacturing_state.js";
import type { ManufacturingStateCache } from "../lib/manufacturing_state_util.js";
import { computeActualManufacturingStateCached } from "../lib/manufacturing_state_util.js";
import type { ConstraintLevelMap, ReplyStateLevelMap } from "../lib/min_manufacturing_state.js";

function makeShopReplyStateLevelMap(): ReplyStateLevelMap {
    const map: ReplyStateLevelMap = {};
    for (const type of ["undefined", "userDefined", "userDefinedBase", "joining", "transform", "tube"]) {
        map[type] = { undefinedError: "fatalError" };
    }
    map["tubeCutting"] = { undefinedError: "fatalError", undetectedFeatures: "warning" };
    map["sheet"] = { undefinedError: "fatalError", nestingFailed: "fatalError" };
    map["sheetBending"] = {
        undefinedError: "fatalError",
        undetectedFeatures: "warning",
        multipleOuterContours: "warning",
        contourInBend: "warning",
        invalidBend: "fatalError",
    };
    map["packaging"] = { undefinedError: "fatalError", insufficientPackageVolume: "fatalError", overweightParts: "fatalError" };
    map["sheetCutting"] = {
        undefinedError: "fatalError",
        undetectedFeatures: "warning",
        multipleOuterContours: "warning",
        unused0: "fatalError",
    };
    return map;
}

export const shopReplyStateLevelMap: ReplyStateLevelMap = makeShopReplyStateLevelMap();

const fatal: Level = "fatalError";

export const shopConstraintLevelMap: ConstraintLevelMap = {
    contourInBend: "warning",
    bendAreasNotOverlapping: fatal,
    bendDie: fatal,
    bendFlangeTooShort: fatal,
    bendThickness: fatal,
    dataCompleteness: fatal,
    dataConsistent: fatal,
    dataValidity: fatal,
    maxBendLineNetLength: fatal,
    maxDimensions: fatal,
    maxSheetThickness: fatal,
    minContourSize: fatal,
    profileSupport: fatal,
    sheetAvailability: fatal,
    sheetMaterialAvailability: fatal,
    transportSource: fatal,
    tubeAvailability: fatal,
    tubeCuttingProcessCompatibility: fatal,
    tubeNestingAvailability: fatal,
    userDefinedProcessId: fatal,
};

// The cache holds states under the shop maps only: a cache filled under
// other maps must not be passed here.
export function isExportReady(vertex: kelo.Vertex, cache: ManufacturingStateCache): boolean {
    return isExportReadyImpl(
        computeActualManufacturingStateCached(vertex, shopReplyStateLevelMap, shopConstraintLevelMap, cache),
    );
}
