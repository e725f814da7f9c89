// What the web shop sends to change the parts of an order, and the checks
// that every request passes before anything is changed.

import type { ProcessType } from "../lib/generated/enum.js";
import { isAttachment, isSheetMaterial } from "../lib/generated/typeguard.js";
import type { Attachment, SheetMaterial } from "../lib/generated/typeguard.js";
import { isNodeUserDataEntry, isNodeUserDataEntryType } from "../lib/userdata_config.js";
import type { NodeUserDataEntry } from "../lib/userdata_config.js";
import { isArray, isBoolean, isNumber, isString } from "../lib/utils.js";

export interface TubeCuttingParams {
    processId: string;
    tubeId: string;
}

export interface GraphNodeWritableAttributes {
    articleName?: string;
    articleExternalPartNumber?: string;
    articleExternalDrawingNumber?: string;
    articleExternalRevisionNumber?: string;
    attachments?: Attachment[];
    flipSide?: boolean;
    comment?: string;
    cuttingGas?: string;
    fixedRotations?: number[];
    sheetMaterial?: SheetMaterial;
    importMultiplicity?: number;
    testReportRequired?: boolean;
    thickness?: number;
    tubeCuttingEditParams?: TubeCuttingParams;
    forceSheetMetalPart?: boolean;
}

export type AdditionalProcessType = "mechanicalDeburring" | "slideGrinding" | "threading" | "countersinking" | "tapping";

export interface UserDataEntryChange {
    key: NodeUserDataEntry;
    value: unknown;
}

export interface AdditionalProcess {
    process: AdditionalProcessType;
    addNode: boolean;
    userDataEntries?: UserDataEntryChange[];
}

export interface VertexKeyWithChangeData {
    vertexKey: string;
    attributes: GraphNodeWritableAttributes;
    additionalProcesses: AdditionalProcess[];
}

// What the shop can add behind a laser cut, and the process types that stand for each.
const additionalProcesses: readonly { name: AdditionalProcessType; types: readonly ProcessType[] }[] = [
    { name: "mechanicalDeburring", types: ["automaticMechanicalDeburring", "manualMechanicalDeburring"] },
    { name: "slideGrinding", types: ["slideGrinding"] },
    { name: "threading", types: ["userDefinedThreading"] },
    { name: "countersinking", types: ["userDefinedCountersinking"] },
    { name: "tapping", types: ["sheetTapping"] },
];

export function getAdditionalProcesses(): { name: AdditionalProcessType; types: readonly ProcessType[] }[] {
    return additionalProcesses.slice();
}

const additionalProcessTypes: readonly AdditionalProcessType[] = additionalProcesses.map((entry) => entry.name);

function isRecord(value: unknown): value is { [key: string]: unknown } {
    return typeof value === "object" && value !== null && !Array.isArray(value);
}

function optional(test: (value: unknown) => boolean): (value: unknown) => boolean {
    return (value) => value === undefined || test(value);
}

export function isTubeCuttingParams(value: unknown): value is TubeCuttingParams {
    return isRecord(value) && isString(value["processId"]) && isString(value["tubeId"]);
}

const attributeTests: { readonly [K in keyof GraphNodeWritableAttributes]-?: (value: unknown) => boolean } = {
    articleName: optional(isString),
    articleExternalPartNumber: optional(isString),
    articleExternalDrawingNumber: optional(isString),
    articleExternalRevisionNumber: optional(isString),
    attachments: optional((value) => isArray(value, isAttachment)),
    flipSide: optional(isBoolean),
    comment: optional(isString),
    cuttingGas: optional(isString),
    fixedRotations: optional((value) => isArray(value, isNumber)),
    sheetMaterial: optional(isSheetMaterial),
    importMultiplicity: optional(isNumber),
    testReportRequired: optional(isBoolean),
    thickness: optional(isNumber),
    tubeCuttingEditParams: optional(isTubeCuttingParams),
    forceSheetMetalPart: optional(isBoolean),
};

// Only the members listed above are tested; others pass unseen.
export function isGraphNodeWritableAttributes(value: unknown): value is GraphNodeWritableAttributes {
    if (!isRecord(value)) {
        return false;
    }
    return Object.keys(attributeTests).every((key) =>
        attributeTests[key as keyof GraphNodeWritableAttributes](value[key]),
    );
}

function isUserDataEntryChange(value: unknown): value is UserDataEntryChange {
    return isRecord(value) && isNodeUserDataEntry(value["key"]) && isNodeUserDataEntryType(value["key"], value["value"]);
}

export function isAdditionalProcess(value: unknown): value is AdditionalProcess {
    return (
        isRecord(value) &&
        isString(value["process"]) &&
        additionalProcessTypes.indexOf(value["process"] as AdditionalProcessType) >= 0 &&
        isBoolean(value["addNode"]) &&
        (value["userDataEntries"] === undefined || isArray(value["userDataEntries"], isUserDataEntryChange))
    );
}

export function isVertexKeyWithChangeData(value: unknown): value is VertexKeyWithChangeData {
    return (
        isRecord(value) &&
        isString(value["vertexKey"]) &&
        isGraphNodeWritableAttributes(value["attributes"]) &&
        isArray(value["additionalProcesses"], isAdditionalProcess)
    );
}
