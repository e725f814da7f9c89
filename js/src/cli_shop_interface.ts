// What the web shop sends to change the parts of an order, and the checks
// that every request passes before anything is changed.

import type { ProcessType } from "../lib/generated/enum.js";
import { isAttachment, isSheetMaterial } from "../lib/generated/typeguard.js";
import type { Attachment, SheetMaterial } from "../lib/generated/typeguard.js";
import { isNodeUserDataEntryType, nodeUserDataEntries } from "../lib/userdata_config.js";
import type { NodeUserDataEntry } from "../lib/userdata_config.js";
import {
    booleanForm,
    formOf,
    isRecord,
    kindOf,
    listOf,
    numberForm,
    oneOf,
    optional,
    recordOf,
    stringForm,
    tested,
} from "../lib/value_forms.js";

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

// The forms of a change request, member by member, so that a refused request
// names the member that is wrong and what it takes.

export const tubeCuttingParamsForm = recordOf<TubeCuttingParams>({ processId: stringForm, tubeId: stringForm });

const graphNodeWritableAttributesForm = recordOf<GraphNodeWritableAttributes>({
    articleName: optional(stringForm),
    articleExternalPartNumber: optional(stringForm),
    articleExternalDrawingNumber: optional(stringForm),
    articleExternalRevisionNumber: optional(stringForm),
    attachments: optional(listOf(tested(isAttachment, "an attachment {name: string, data: string}"))),
    flipSide: optional(booleanForm),
    comment: optional(stringForm),
    cuttingGas: optional(stringForm),
    fixedRotations: optional(listOf(numberForm)),
    sheetMaterial: optional(
        tested(isSheetMaterial, "a row of table sheetMaterial {identifier: string, name: string, description: string}"),
    ),
    importMultiplicity: optional(numberForm),
    testReportRequired: optional(booleanForm),
    thickness: optional(numberForm),
    tubeCuttingEditParams: optional(tubeCuttingParamsForm),
    forceSheetMetalPart: optional(booleanForm),
});

const userDataEntryNameForm = oneOf(nodeUserDataEntries());

// The value's form depends on the entry it is for.
const userDataEntryChangeForm = formOf<UserDataEntryChange>("an object {key, value}", (value) => {
    if (!isRecord(value)) {
        return { path: "", found: kindOf(value), takes: "an object {key, value}" };
    }
    const key = userDataEntryNameForm.fault(value["key"]);
    if (key !== undefined) {
        return { path: ".key" + key.path, found: key.found, takes: key.takes };
    }
    const name = value["key"] as NodeUserDataEntry;
    if (!isNodeUserDataEntryType(name, value["value"])) {
        return {
            path: ".value",
            found: value["value"] === undefined ? undefined : kindOf(value["value"]),
            takes: "a value of user-data entry " + JSON.stringify(name),
        };
    }
    return undefined;
});

const additionalProcessForm = recordOf<AdditionalProcess>({
    process: oneOf(additionalProcessTypes),
    addNode: booleanForm,
    userDataEntries: optional(listOf(userDataEntryChangeForm)),
});

export const vertexKeyWithChangeDataForm = recordOf<VertexKeyWithChangeData>({
    vertexKey: stringForm,
    attributes: graphNodeWritableAttributesForm,
    additionalProcesses: listOf(additionalProcessForm),
});

export function isTubeCuttingParams(value: unknown): value is TubeCuttingParams {
    return tubeCuttingParamsForm.test(value);
}

// Only the members listed above are tested; others pass unseen.
export function isGraphNodeWritableAttributes(value: unknown): value is GraphNodeWritableAttributes {
    return graphNodeWritableAttributesForm.test(value);
}

export function isAdditionalProcess(value: unknown): value is AdditionalProcess {
    return additionalProcessForm.test(value);
}

export function isVertexKeyWithChangeData(value: unknown): value is VertexKeyWithChangeData {
    return vertexKeyWithChangeDataForm.test(value);
}
