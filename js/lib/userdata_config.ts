// The entries of a node's user data: the key each is stored under, the values
// it takes, the nodes that may carry it, the processing state a node goes back
// to when it changes, and whether a value agrees with the tables. The order of
// the table is the order in which entries are visited everywhere.
//
// Only functions touch kelo: hook engines lack some of its objects.

import type { GraphNodeProcessingState, ProcessType, WorkStepType } from "./generated/enum.js";
import {
    isAttachment,
    isLaserSheetCuttingGasUniqueMembers,
    isPackagingUniqueMembers,
    isPoint3,
    isScrewThreadUniqueMembers,
    isSheetMaterialUniqueMembers,
    isTubeMaterialUniqueMembers,
    isTubeSpecificationUniqueMembers,
} from "./generated/typeguard.js";
import { isBendLineEngravingMode } from "./bend_line_engraving_mode.js";
import type { Point3, ScrewThreadUniqueMembers } from "./generated/typeguard.js";
import { getSettingOrDefault } from "./settings_table.js";
import { getTable } from "./table_utils.js";
import { isArray, isBoolean, isNumber, isObject, isString } from "./utils.js";

export interface NodeUserDataContext {
    workStepType: WorkStepType;
    processType: ProcessType;
    isSignatureNode: boolean;
    isInitialNode: boolean;
}

export type NodeUserDataEntry =
    | "sheetMaterial"
    | "comment"
    | "materialCostsPerPiece"
    | "setupTime"
    | "unitTimePerPiece"
    | "cuttingGas"
    | "packaging"
    | "transportDistance"
    | "importId"
    | "attachments"
    | "testReportRequired"
    | "fixedRotations"
    | "deburrDoubleSided"
    | "numThreads"
    | "numCountersinks"
    | "sheetTappingData"
    | "articleUserData"
    | "userDefinedScalePrices"
    | "tubeMaterial"
    | "tubeSpecification"
    | "sheetFilterSheetIds"
    | "bendLineEngravingMode";

export const articleUserDataMembers = [
    "name",
    "comment",
    "externalPartNumber",
    "externalDrawingNumber",
    "externalRevisionNumber",
] as const;

export interface ArticleUserData {
    name: string;
    comment: string;
    externalPartNumber: string;
    externalDrawingNumber: string;
    externalRevisionNumber: string;
}

export function isArticleUserDataEntry(member: string, value: unknown): boolean {
    return (articleUserDataMembers as readonly string[]).indexOf(member) >= 0 && isString(value);
}

function isArticleUserData(value: unknown): value is ArticleUserData {
    if (!isObject(value) || value === null || Array.isArray(value)) {
        return false;
    }
    const record = value as { [key: string]: unknown };
    return articleUserDataMembers.every((member) => isString(record[member]));
}

// A hole to be tapped: its centre on the part and the thread it gets.
export interface TappingDataEntry {
    center3: Point3;
    screwThread: ScrewThreadUniqueMembers;
}

export function isTappingDataEntry(value: unknown): value is TappingDataEntry {
    if (!isObject(value) || value === null) {
        return false;
    }
    const record = value as { [key: string]: unknown };
    return isPoint3(record["center3"]) && isScrewThreadUniqueMembers(record["screwThread"]);
}

function isScalePrice(value: unknown): boolean {
    if (!isObject(value) || value === null) {
        return false;
    }
    const record = value as { [key: string]: unknown };
    return isNumber(record["scaleValue"]) && isNumber(record["price"]);
}

function isOptionalNumber(value: unknown): boolean {
    return value === undefined || isNumber(value);
}

type Compatibility = (context: Readonly<NodeUserDataContext>) => boolean;

const initialSheetPart: Compatibility = (context) =>
    context.isInitialNode && (context.workStepType === "sheetCutting" || context.workStepType === "sheetBending");
const everything: Compatibility = () => true;

interface EntryConfig {
    storedKey: (context: Readonly<NodeUserDataContext>) => string;
    isType: (value: unknown) => boolean;
    isCompatible: Compatibility;
    stateOnChange: GraphNodeProcessingState;
    isValid: (value: unknown) => boolean;
}

const always = () => true;
const key = (name: string) => () => name;

function identifierIn(rows: readonly { identifier: string }[], value: unknown): boolean {
    const identifier = isObject(value) && value !== null ? (value as { identifier?: unknown }).identifier : undefined;
    return rows.some((row) => row.identifier === identifier);
}

export const nodeUserDataConfig: { readonly [E in NodeUserDataEntry]: EntryConfig } = {
    sheetMaterial: {
        storedKey: key("material"),
        isType: isSheetMaterialUniqueMembers,
        isCompatible: initialSheetPart,
        stateOnChange: "UpdateWorkStep",
        isValid: (value) => identifierIn(getTable("sheetMaterial"), value),
    },
    comment: {
        storedKey: key("comment"),
        isType: isString,
        isCompatible: (context) => context.workStepType !== "sheet",
        stateOnChange: "Finished",
        isValid: always,
    },
    materialCostsPerPiece: {
        storedKey: (context) => (context.workStepType === "userDefinedBase" ? "price" : "materialCostsPerPiece"),
        isType: isOptionalNumber,
        isCompatible: everything,
        stateOnChange: "Finished",
        isValid: always,
    },
    setupTime: {
        storedKey: key("setupTime"),
        isType: isOptionalNumber,
        isCompatible: everything,
        stateOnChange: "Finished",
        isValid: always,
    },
    unitTimePerPiece: {
        storedKey: key("unitTimePerPiece"),
        isType: isOptionalNumber,
        isCompatible: everything,
        stateOnChange: "Finished",
        isValid: always,
    },
    cuttingGas: {
        storedKey: key("laserCuttingGas"),
        isType: isLaserSheetCuttingGasUniqueMembers,
        isCompatible: (context) => context.processType === "laserSheetCutting",
        stateOnChange: "CreateSources",
        isValid: (value) => identifierIn(getTable("laserSheetCuttingGas"), value),
    },
    packaging: {
        storedKey: key("packaging"),
        isType: isPackagingUniqueMembers,
        isCompatible: (context) => context.workStepType === "packaging",
        stateOnChange: "FillFromSources",
        isValid: (value) => identifierIn(getTable("packaging"), value),
    },
    transportDistance: {
        storedKey: key("km"),
        isType: isNumber,
        isCompatible: (context) => context.processType === "transport",
        stateOnChange: "Finished",
        isValid: always,
    },
    importId: {
        storedKey: key("importId"),
        isType: (value) => value === undefined || isString(value),
        isCompatible: everything,
        stateOnChange: "Finished",
        isValid: always,
    },
    attachments: {
        storedKey: key("attachments"),
        isType: (value) => isArray(value, isAttachment),
        isCompatible: everything,
        stateOnChange: "Finished",
        isValid: always,
    },
    testReportRequired: {
        storedKey: key("testReportRequired"),
        isType: isBoolean,
        isCompatible: initialSheetPart,
        stateOnChange: "Finished",
        isValid: always,
    },
    fixedRotations: {
        storedKey: key("fixedRotations"),
        isType: (value) => isArray(value, isNumber),
        isCompatible: (context) =>
            context.workStepType === "sheetCutting" && getSettingOrDefault("sheetCuttingFixedRotationsEnabled"),
        stateOnChange: "CreateSources",
        isValid: always,
    },
    deburrDoubleSided: {
        storedKey: key("deburrDoubleSided"),
        isType: isBoolean,
        isCompatible: (context) =>
            context.processType === "automaticMechanicalDeburring" ||
            context.processType === "manualMechanicalDeburring",
        stateOnChange: "Finished",
        isValid: always,
    },
    numThreads: {
        storedKey: key("numThreads"),
        isType: isNumber,
        isCompatible: (context) => context.processType === "userDefinedThreading",
        stateOnChange: "Finished",
        isValid: always,
    },
    numCountersinks: {
        storedKey: key("numCountersinks"),
        isType: isNumber,
        isCompatible: (context) => context.processType === "userDefinedCountersinking",
        stateOnChange: "Finished",
        isValid: always,
    },
    sheetTappingData: {
        storedKey: key("sheetTappingData"),
        isType: (value) => Array.isArray(value),
        isCompatible: (context) => context.processType === "sheetTapping",
        stateOnChange: "Finished",
        isValid: (value) => Array.isArray(value) && value.every(isTappingDataEntry),
    },
    articleUserData: {
        storedKey: key("articleUserData"),
        isType: isArticleUserData,
        isCompatible: (context) => context.isSignatureNode,
        stateOnChange: "Finished",
        isValid: always,
    },
    userDefinedScalePrices: {
        storedKey: key("userDefinedScalePrices"),
        isType: (value) => Array.isArray(value) && value.every(isScalePrice),
        isCompatible: everything,
        stateOnChange: "Finished",
        isValid: always,
    },
    tubeMaterial: {
        storedKey: key("tubeMaterial"),
        isType: (value) => value === undefined || isTubeMaterialUniqueMembers(value),
        isCompatible: (context) => context.isInitialNode && context.workStepType === "tubeCutting",
        stateOnChange: "UpdateWorkStep",
        isValid: (value) => value === undefined || identifierIn(getTable("tubeMaterial"), value),
    },
    tubeSpecification: {
        storedKey: key("tubeSpecification"),
        isType: (value) => value === undefined || isTubeSpecificationUniqueMembers(value),
        isCompatible: (context) => context.isInitialNode && context.workStepType === "tubeCutting",
        stateOnChange: "UpdateWorkStep",
        isValid: (value) => value === undefined || identifierIn(getTable("tubeSpecification"), value),
    },
    sheetFilterSheetIds: {
        storedKey: key("sheetFilterSheetIds"),
        isType: (value) => isArray(value, isString),
        isCompatible: (context) => context.workStepType === "sheetCutting",
        stateOnChange: "CreateSources",
        isValid: (value) => isArray(value, isString) && value.every((id) => identifierIn(getTable("sheet"), { identifier: id })),
    },
    bendLineEngravingMode: {
        storedKey: key("bendLineEngravingMode"),
        isType: isBendLineEngravingMode,
        isCompatible: (context) => context.workStepType === "sheetCutting" || context.workStepType === "sheetBending",
        stateOnChange: "Finished",
        isValid: always,
    },
};

export function nodeUserDataEntries(): NodeUserDataEntry[] {
    return Object.keys(nodeUserDataConfig) as NodeUserDataEntry[];
}

export function isNodeUserDataEntry(name: unknown): name is NodeUserDataEntry {
    return isString(name) && Object.prototype.hasOwnProperty.call(nodeUserDataConfig, name);
}

export function isNodeUserDataEntryType(name: NodeUserDataEntry, value: unknown): boolean {
    return nodeUserDataConfig[name].isType(value);
}

export function createNodeUserDataStringIndex(name: NodeUserDataEntry, context: Readonly<NodeUserDataContext>): string {
    return nodeUserDataConfig[name].storedKey(context);
}

export function isCompatibleToNodeUserDataEntryImpl(
    name: NodeUserDataEntry,
    context: Readonly<NodeUserDataContext>,
): boolean {
    return nodeUserDataConfig[name].isCompatible(context);
}

export function isValidNodeUserDataValue(name: NodeUserDataEntry, value: unknown): boolean {
    return nodeUserDataConfig[name].isValid(value);
}

function makeProcessingStateMap(): { readonly [E in NodeUserDataEntry]: GraphNodeProcessingState } {
    const map: { [key: string]: GraphNodeProcessingState } = {};
    for (const name of nodeUserDataEntries()) {
        map[name] = nodeUserDataConfig[name].stateOnChange;
    }
    return map as { [E in NodeUserDataEntry]: GraphNodeProcessingState };
}

export const nodeUserDataProcessingStateMap = makeProcessingStateMap();
