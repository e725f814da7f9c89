// The minimal levels of reply state indicators and violated constraints: what
// makes a node unfit for export in any case.

import type { Constraint } from "./constraints.js";
import type { Level } from "./manufacturing_state.js";

export type ReplyStateLevelMap = { [workStepType: string]: { [indicator: string]: Level } };
export type ConstraintLevelMap = { [C in Constraint]: Level };

const everyType = [
    "undefined",
    "sheet",
    "sheetCutting",
    "joining",
    "tubeCutting",
    "sheetBending",
    "userDefined",
    "userDefinedBase",
    "packaging",
    "transform",
    "tube",
];

function makeReplyStateLevelMap(): ReplyStateLevelMap {
    const map: ReplyStateLevelMap = {};
    for (const type of everyType) {
        map[type] = { undefinedError: type === "sheetBending" ? "recoverableError" : "fatalError" };
    }
    for (const type of ["tubeCutting", "sheetCutting", "sheetBending"]) {
        map[type]["undetectedFeatures"] = "warning";
    }
    map["sheet"]["nestingFailed"] = "recoverableError";
    map["sheetCutting"]["multipleOuterContours"] = "warning";
    map["sheetBending"]["multipleOuterContours"] = "warning";
    map["sheetBending"]["contourInBend"] = "warning";
    map["sheetBending"]["invalidBend"] = "fatalError";
    map["packaging"]["insufficientPackageVolume"] = "fatalError";
    map["packaging"]["overweightParts"] = "fatalError";
    map["sheetCutting"]["unused0"] = "fatalError";
    return map;
}

export const minReplyStateLevelMap: ReplyStateLevelMap = makeReplyStateLevelMap();

export const minConstraintLevelMap: ConstraintLevelMap = {
    maxDimensions: "warning",
    sheetAvailability: "recoverableError",
    minContourSize: "warning",
    dataConsistent: "recoverableError",
    dataCompleteness: "warning",
    dataValidity: "recoverableError",
    bendDie: "warning",
    bendThickness: "warning",
    transportSource: "recoverableError",
    userDefinedProcessId: "recoverableError",
    maxBendLineNetLength: "warning",
    maxSheetThickness: "warning",
    bendAreasNotOverlapping: "warning",
    sheetMaterialAvailability: "recoverableError",
    profileSupport: "fatalError",
    tubeAvailability: "recoverableError",
    tubeNestingAvailability: "recoverableError",
    tubeCuttingProcessCompatibility: "recoverableError",
    contourInBend: "warning",
    bendFlangeTooShort: "warning",
};
