// The attributes a shop customer may change on the nodes of an order. Each
// kind of change is one step; a step works on the nodes that still exist
// after the steps before it, since changes recreate nodes.

import {
    changeFlipSideUsage,
    changeMultipleMultiplicities,
    changeNodesProcessId,
    changeNodesUserData,
    changeNodeThickness,
    thicknessChangeRefusal,
    VertexWithProcessId,
    VertexWithUserData,
} from "../lib/graph_manipulator.js";
import { changeNodesProcessAndUserData, firstActiveProcessId, sheetMetalWorkStepType } from "../lib/graph_manipulator_utils.js";
import { checkIdentifierInTable, checkNumberInRange, multiplicityRange, sheetThicknessRange } from "../lib/input_checks.js";
import { getTable } from "../lib/table_utils.js";
import type { NodeUserDataEntry } from "../lib/userdata_config.js";
import { applyTubeToUserData, computeInitialArticleUserData, createUpdatedNodeUserData, UserData } from "../lib/userdata_utils.js";
import { assert, quotedPrefix } from "../lib/utils.js";
import { getArticleUserData, partName } from "../lib/workstep_util.js";
import type { GraphNodeWritableAttributes } from "./cli_shop_interface.js";

export interface RootIdWithAttributes {
    rootId: kelo.GraphNodeRootId;
    attributes: GraphNodeWritableAttributes;
}

interface Request {
    rootId: kelo.GraphNodeRootId;
    vertex: kelo.Vertex;
    attributes: GraphNodeWritableAttributes;
}

type Step = (requests: readonly Request[]) => boolean;

function userDataStep(
    entry: NodeUserDataEntry,
    value: (attributes: GraphNodeWritableAttributes) => unknown,
): Step {
    return (requests) => {
        const changes: VertexWithUserData[] = [];
        for (const request of requests) {
            const entryValue = value(request.attributes);
            if (entryValue !== undefined) {
                changes.push({
                    vertex: request.vertex,
                    userData: createUpdatedNodeUserData(entry, request.vertex, entryValue),
                });
            }
        }
        return storeUserData(changes);
    };
}

function storeUserData(changes: readonly VertexWithUserData[]): boolean {
    if (changes.length === 0 || changeNodesUserData(changes)) {
        return true;
    }
    kelo.util.error("Error changing userdata");
    return false;
}

const articleMembers: readonly [keyof GraphNodeWritableAttributes, string][] = [
    ["articleName", "name"],
    ["articleExternalPartNumber", "externalPartNumber"],
    ["articleExternalDrawingNumber", "externalDrawingNumber"],
    ["articleExternalRevisionNumber", "externalRevisionNumber"],
];

const articleDenominationStep: Step = (requests) => {
    const changes: VertexWithUserData[] = [];
    for (const request of requests) {
        const given = articleMembers.filter(([attribute]) => request.attributes[attribute] !== undefined);
        if (given.length === 0) {
            continue;
        }
        const current = getArticleUserData(request.vertex);
        const initial: object = computeInitialArticleUserData();
        const data: UserData = current !== undefined ? current : (initial as UserData);
        for (const [attribute, member] of given) {
            data[member] = request.attributes[attribute];
        }
        changes.push({ vertex: request.vertex, userData: createUpdatedNodeUserData("articleUserData", request.vertex, data) });
    }
    return storeUserData(changes);
};

const thicknessStep: Step = (requests) => {
    let success = true;
    for (const request of requests) {
        const thickness = request.attributes.thickness;
        if (thickness === undefined) {
            continue;
        }
        // Thickness changes recreate nodes: every request is found again.
        const vertex = kelo.node.vertexFromRootId(request.rootId);
        const refusal = vertex === undefined ? "the node is gone" : thicknessChangeRefusal(vertex);
        if (refusal !== undefined || !changeNodeThickness(vertex as kelo.Vertex, thickness)) {
            kelo.util.error(
                "Error changing thickness" +
                    (vertex === undefined ? "" : " of " + quotedPrefix(partName(vertex))) +
                    " to " +
                    String(thickness) +
                    " mm: " +
                    (refusal !== undefined ? refusal : "the graph refused the change"),
            );
            success = false;
        }
    }
    return success;
};

const flipSideStep: Step = (requests) => {
    const taken = requests.filter((request) => request.attributes.flipSide !== undefined);
    if (taken.length > 1) {
        return kelo.throwError("Attributes only changeable for one node at a time");
    }
    if (taken.length === 0) {
        return true;
    }
    if (changeFlipSideUsage(taken[0].vertex, taken[0].attributes.flipSide as boolean)) {
        return true;
    }
    kelo.util.error("Error changing bottom side usage");
    return false;
};

const tubeStep: Step = (requests) => {
    const entries = [];
    for (const request of requests) {
        const params = request.attributes.tubeCuttingEditParams;
        if (params === undefined) {
            continue;
        }
        const tube = getTable("tube").find((row) => row.identifier === params.tubeId);
        assert(tube !== undefined, "No matching tube found for ID " + params.tubeId);
        entries.push({
            vertex: request.vertex,
            processId: params.processId,
            userData: applyTubeToUserData(request.vertex, tube),
        });
    }
    if (entries.length === 0 || changeNodesProcessAndUserData(entries)) {
        return true;
    }
    kelo.util.error("Error changing userdata");
    return false;
};

const importMultiplicityStep: Step = (requests) => {
    const data = [];
    for (const request of requests) {
        const multiplicity = request.attributes.importMultiplicity;
        if (multiplicity !== undefined) {
            data.push({ vertex: request.vertex, multiplicity });
        }
    }
    if (data.length === 0 || changeMultipleMultiplicities(data)) {
        return true;
    }
    kelo.util.error("Error changing importAttributes");
    return false;
};

const forceSheetMetalPartStep: Step = (requests) => {
    const data: VertexWithProcessId[] = [];
    for (const request of requests) {
        const force = request.attributes.forceSheetMetalPart;
        if (force === undefined) {
            continue;
        }
        if (!force) {
            data.push({ vertex: request.vertex, processId: kelo.node.processId(request.vertex), forced: false });
            continue;
        }
        const type = sheetMetalWorkStepType(request.vertex);
        const processId = type === undefined ? undefined : firstActiveProcessId(type);
        if (processId !== undefined) {
            data.push({ vertex: request.vertex, processId, forced: true });
        }
    }
    if (data.length === 0 || changeNodesProcessId(data)) {
        return true;
    }
    kelo.util.error("Error changing userdata");
    return false;
};

const steps: readonly Step[] = [
    userDataStep("comment", (attributes) => attributes.comment),
    articleDenominationStep,
    userDataStep("attachments", (attributes) => attributes.attachments),
    userDataStep("testReportRequired", (attributes) => attributes.testReportRequired),
    userDataStep("cuttingGas", (attributes) =>
        attributes.cuttingGas === undefined ? undefined : { identifier: attributes.cuttingGas },
    ),
    userDataStep("fixedRotations", (attributes) => attributes.fixedRotations),
    thicknessStep,
    userDataStep("sheetMaterial", (attributes) =>
        attributes.sheetMaterial === undefined ? undefined : { identifier: attributes.sheetMaterial.identifier },
    ),
    flipSideStep,
    tubeStep,
    importMultiplicityStep,
    forceSheetMetalPartStep,
];

// The values of the attributes that the graph cannot check itself: a sheet
// material or a cutting gas that no table row names would break every later
// document, and a multiplicity that is no whole number would be rounded.
export function checkGraphNodeWritableAttributes(caller: string, attributes: GraphNodeWritableAttributes): void {
    if (attributes.thickness !== undefined) {
        checkNumberInRange(caller, "thickness", attributes.thickness, sheetThicknessRange());
    }
    if (attributes.importMultiplicity !== undefined) {
        checkNumberInRange(caller, "importMultiplicity", attributes.importMultiplicity, multiplicityRange);
    }
    if (attributes.sheetMaterial !== undefined) {
        checkIdentifierInTable(
            caller,
            "sheetMaterial",
            attributes.sheetMaterial.identifier,
            "sheetMaterial",
            getTable("sheetMaterial"),
        );
    }
    if (attributes.cuttingGas !== undefined) {
        checkIdentifierInTable(
            caller,
            "cuttingGas",
            attributes.cuttingGas,
            "laserSheetCuttingGas",
            getTable("laserSheetCuttingGas"),
        );
    }
}

export function applyGraphNodeWritableAttributesToRootIds(entries: readonly RootIdWithAttributes[]): boolean {
    for (const step of steps) {
        const requests: Request[] = [];
        for (const entry of entries) {
            const vertex = kelo.node.vertexFromRootId(entry.rootId);
            if (vertex !== undefined) {
                requests.push({ rootId: entry.rootId, vertex, attributes: entry.attributes });
            }
        }
        if (!step(requests)) {
            return false;
        }
    }
    return true;
}
