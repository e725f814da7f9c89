// The severities by which the interactive edition judges whether a node is
// fit for export: stricter than the minimal ones, every reply state
// indicator is fatal unless named below.

import {
    ReplyStateIndicatorJoining,
    ReplyStateIndicatorPackaging,
    ReplyStateIndicatorSheet,
    ReplyStateIndicatorSheetBending,
    ReplyStateIndicatorSheetCutting,
    ReplyStateIndicatorTransform,
    ReplyStateIndicatorTube,
    ReplyStateIndicatorTubeCutting,
    ReplyStateIndicatorUndefined,
    ReplyStateIndicatoruserDefined,
    ReplyStateIndicatoruserDefinedBase,
} from "qrc:/js/lib/generated/enum.js";
import type { Level } from "qrc:/js/lib/manufacturing_state.js";
import type { ConstraintLevelMap, ReplyStateLevelMap } from "qrc:/js/lib/min_manufacturing_state.js";

const indicatorsByType: { [workStepType: string]: Iterable<string> } = {
    undefined: ReplyStateIndicatorUndefined,
    sheet: ReplyStateIndicatorSheet,
    sheetCutting: ReplyStateIndicatorSheetCutting,
    joining: ReplyStateIndicatorJoining,
    tubeCutting: ReplyStateIndicatorTubeCutting,
    sheetBending: ReplyStateIndicatorSheetBending,
    userDefined: ReplyStateIndicatoruserDefined,
    userDefinedBase: ReplyStateIndicatoruserDefinedBase,
    packaging: ReplyStateIndicatorPackaging,
    transform: ReplyStateIndicatorTransform,
    tube: ReplyStateIndicatorTube,
};

const exceptions: readonly [string, string, Level][] = [
    ["sheet", "nestingFailed", "recoverableError"],
    ["sheetBending", "undefinedError", "recoverableError"],
    ["sheetBending", "undetectedFeatures", "warning"],
    ["sheetBending", "multipleOuterContours", "warning"],
    ["sheetBending", "contourInBend", "warning"],
    ["sheetCutting", "undetectedFeatures", "warning"],
    ["sheetCutting", "multipleOuterContours", "warning"],
    ["tubeCutting", "undetectedFeatures", "warning"],
];

function makeReplyStateLevelMap(): ReplyStateLevelMap {
    const map: ReplyStateLevelMap = {};
    for (const type of Object.keys(indicatorsByType)) {
        map[type] = {};
        for (const indicator of indicatorsByType[type]) {
            map[type][indicator] = "fatalError";
        }
    }
    for (const [type, indicator, level] of exceptions) {
        map[type][indicator] = level;
    }
    return map;
}

export const guiReplyStateLevelMap: ReplyStateLevelMap = makeReplyStateLevelMap();

export const guiConstraintLevelMap: ConstraintLevelMap = {
    bendAreasNotOverlapping: "warning",
    bendDie: "warning",
    bendFlangeTooShort: "warning",
    bendThickness: "warning",
    contourInBend: "warning",
    dataCompleteness: "warning",
    maxBendLineNetLength: "warning",
    maxDimensions: "warning",
    maxSheetThickness: "warning",
    minContourSize: "warning",
    profileSupport: "fatalError",
    dataConsistent: "recoverableError",
    dataValidity: "recoverableError",
    sheetAvailability: "recoverableError",
    sheetMaterialAvailability: "recoverableError",
    transportSource: "recoverableError",
    tubeAvailability: "recoverableError",
    tubeCuttingProcessCompatibility: "recoverableError",
    tubeNestingAvailability: "recoverableError",
    userDefinedProcessId: "recoverableError",
};
