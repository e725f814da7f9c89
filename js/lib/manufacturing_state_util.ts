// A node's manufacturing state: the problems the native processing reported
// and the constraints it violates, each with its issue type, level and
// translated message.
//
// Only functions touch kelo: hook engines lack some of its objects.

import { checkConstraints, Constraint, Constraints, SheetFormatEntries } from "./constraints.js";
import type { Level, ManufacturingState } from "./manufacturing_state.js";
import { isExportReadyImpl } from "./manufacturing_state.js";
import type { ConstraintLevelMap, ReplyStateLevelMap } from "./min_manufacturing_state.js";
import { minConstraintLevelMap, minReplyStateLevelMap } from "./min_manufacturing_state.js";

interface Issue {
    type: string;
    messageKey: string;
}

const replyStateIssues: { readonly [indicator: string]: Issue } = {
    undefinedError: { type: "unknownError", messageKey: "error_part" },
    undetectedFeatures: { type: "backendIssueUndetectedFeatures", messageKey: "undetected_features" },
    nestingFailed: { type: "backendIssueNestingFailed", messageKey: "nesting_failed" },
    multipleOuterContours: { type: "backendIssueMultipleOuterContours", messageKey: "warning_multiple_outer_contours" },
    contourInBend: { type: "unknownError", messageKey: "warning_innercontour_in_bend" },
    invalidBend: { type: "backendIssueInvalidBend", messageKey: "error_invalid_bends" },
    insufficientPackageVolume: { type: "unknownError", messageKey: "error_package_size_too_small" },
    overweightParts: { type: "unknownError", messageKey: "error_assembly_too_heavy" },
    unused0: { type: "unknownError", messageKey: "" },
};

export const constraintIssues: { readonly [C in Constraint]: Issue } = {
    maxDimensions: { type: "constraintMaxDimensionExceeded", messageKey: "max_dimensions_constraint_violated" },
    sheetAvailability: { type: "constraintSheetNotAvailable", messageKey: "sheet_availability_constraint_violated" },
    minContourSize: { type: "constraintMinContourSizeUndercut", messageKey: "min_contour_size_constraint_violated" },
    dataConsistent: { type: "unknownError", messageKey: "data_consistent_constraint_violated" },
    dataCompleteness: { type: "unknownError", messageKey: "data_completeness_constraint_violated" },
    dataValidity: { type: "unknownError", messageKey: "data_validity_constraint_violated" },
    bendDie: { type: "constraintNoBendDieAssigned", messageKey: "benddie_constraint_violated" },
    bendThickness: { type: "constraintNoBendDeductionFound", messageKey: "bendthickness_constraint_violated" },
    transportSource: { type: "unknownError", messageKey: "transport_source_constraint_violated" },
    userDefinedProcessId: { type: "unknownError", messageKey: "user_defined_process_id_constraint_violated" },
    maxBendLineNetLength: {
        type: "constraintMaxBendLineNetLengthExceeded",
        messageKey: "max_bend_line_net_length_constraint_violated",
    },
    maxSheetThickness: {
        type: "constraintMaxSheetThicknessExceeded",
        messageKey: "max_sheet_thickness_constraint_violated",
    },
    bendAreasNotOverlapping: {
        type: "constraintBendAreasOverlap",
        messageKey: "bend_area_not_overlapping_constraint_violated",
    },
    sheetMaterialAvailability: { type: "unknownError", messageKey: "sheet_material_not_available" },
    profileSupport: { type: "constraintProfileNotSupported", messageKey: "profile_not_supported" },
    tubeAvailability: { type: "constraintTubeNotAvailable", messageKey: "tube_not_available" },
    tubeNestingAvailability: { type: "constraintTubeNestingNotAvailable", messageKey: "nesting_failed" },
    tubeCuttingProcessCompatibility: {
        type: "constraintTubeCuttingProcessCompatibility",
        messageKey: "process_not_applicable",
    },
    contourInBend: { type: "constraintContourInBend", messageKey: "warning_innercontour_in_bend" },
    bendFlangeTooShort: { type: "constraintBendFlangeTooShort", messageKey: "bend_flange_too_short" },
};

function translated(key: string): string {
    return key === "" ? "" : kelo.util.translate(key);
}

function isRecord(value: unknown): value is { [key: string]: unknown } {
    return typeof value === "object" && value !== null && !Array.isArray(value);
}

export type ConstraintMap = { [workStepType: string]: Constraints };

export function computeManufacturingStateImpl(
    replyStateIndicators: { [workStepType: string]: unknown },
    constraintMap: ConstraintMap,
    replyStateLevelMap: ReplyStateLevelMap,
    constraintLevelMap: ConstraintLevelMap,
    targetWorkStepTypes: readonly string[],
): ManufacturingState {
    const state: ManufacturingState = [];
    for (const type of Object.keys(replyStateIndicators)) {
        const value = replyStateIndicators[type];
        if (targetWorkStepTypes.indexOf(type) < 0 || !isRecord(value) || !isRecord(value["replyStateIndicators"])) {
            continue;
        }
        const levels = replyStateLevelMap[type] || {};
        for (const indicator of Object.keys(value["replyStateIndicators"])) {
            const issue = replyStateIssues[indicator];
            const level: Level | undefined = levels[indicator];
            if (issue !== undefined && level !== undefined) {
                state.push({ type: issue.type, level, message: translated(issue.messageKey) });
            }
        }
    }
    for (const type of Object.keys(constraintMap)) {
        if (targetWorkStepTypes.indexOf(type) < 0) {
            continue;
        }
        const constraints = constraintMap[type];
        for (const constraint of Object.keys(constraints) as Constraint[]) {
            if (constraints[constraint]) {
                const issue = constraintIssues[constraint];
                state.push({ type: issue.type, level: constraintLevelMap[constraint], message: translated(issue.messageKey) });
            }
        }
    }
    return state;
}

export function computeActualManufacturingState(
    vertex: kelo.Vertex,
    replyStateLevelMap: ReplyStateLevelMap,
    constraintLevelMap: ConstraintLevelMap,
    sheetFormats?: SheetFormatEntries,
): ManufacturingState {
    const type = kelo.node.workStepType(vertex);
    const constraintMap: ConstraintMap = {};
    constraintMap[type] = checkConstraints(vertex, sheetFormats);
    return computeManufacturingStateImpl(
        kelo.node.camReplyStateIndicators(vertex),
        constraintMap,
        replyStateLevelMap,
        constraintLevelMap,
        [type],
    );
}

// Keyed by kelo.util.toKey, so that a document over many nodes looks each one
// up without a scan. One cache serves one set of level maps.
export interface ManufacturingStateCache {
    entries: { [vertexKey: string]: ManufacturingState | undefined };
    // Whether the sheet nodes have a format, shared by the nodes they feed.
    sheetFormats: SheetFormatEntries;
}

export function createManufacturingStateCache(): ManufacturingStateCache {
    return { entries: {}, sheetFormats: {} };
}

export function computeActualManufacturingStateCached(
    vertex: kelo.Vertex,
    replyStateLevelMap: ReplyStateLevelMap,
    constraintLevelMap: ConstraintLevelMap,
    cache: ManufacturingStateCache,
): ManufacturingState {
    const key = kelo.util.toKey(vertex);
    const cached = cache.entries[key];
    if (cached !== undefined) {
        return cached;
    }
    const state = computeActualManufacturingState(vertex, replyStateLevelMap, constraintLevelMap, cache.sheetFormats);
    cache.entries[key] = state;
    return state;
}

// The node reports for the virtual nodes it stands for: every type but its own.
export function computeVirtualManufacturingState(
    vertex: kelo.Vertex,
    replyStateLevelMap: ReplyStateLevelMap,
    constraintLevelMap: ConstraintLevelMap,
): ManufacturingState {
    const own = kelo.node.workStepType(vertex);
    const indicators = kelo.node.camReplyStateIndicators(vertex);
    const others = Object.keys(indicators).filter((type) => type !== own);
    return computeManufacturingStateImpl(indicators, {}, replyStateLevelMap, constraintLevelMap, others);
}

export function isExportReady(
    vertex: kelo.Vertex,
    replyStateLevelMap: ReplyStateLevelMap,
    constraintLevelMap: ConstraintLevelMap,
): boolean {
    return isExportReadyImpl(computeActualManufacturingState(vertex, replyStateLevelMap, constraintLevelMap));
}

export function isMinExportReady(vertex: kelo.Vertex): boolean {
    return isExportReady(vertex, minReplyStateLevelMap, minConstraintLevelMap);
}
