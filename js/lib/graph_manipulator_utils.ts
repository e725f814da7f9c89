// Graph changes made of several calls of the graph manipulation library.

import type { WorkStepType } from "./generated/enum.js";
import type { SheetMaterialUniqueMembers } from "./generated/typeguard.js";
import {
    addConstAssemblyWithProcess,
    changeNodeProcessId,
    changeNodesUserData,
    changeNodeUserData,
    VertexWithUserData,
} from "./graph_manipulator.js";
import { createCircTube, createRectTube } from "./part_creation.js";
import { computeOrderedProcesses, isAvailableProcess } from "./process_utils.js";
import { checkNumberInRange } from "./input_checks.js";
import { getTable, parseTubeProfileGeometry } from "./table_utils.js";
import { applyTubeToUserData, createUpdatedNodeUserData, isCompatibleToNodeUserDataEntry, UserData } from "./userdata_utils.js";
import { assert } from "./utils.js";

export function changeMaterialGlobally(sheetMaterial: Readonly<SheetMaterialUniqueMembers>): boolean {
    const changes = kelo.graph
        .vertices()
        .filter((vertex) => isCompatibleToNodeUserDataEntry("sheetMaterial", vertex))
        .map((vertex) => ({
            vertex,
            userData: createUpdatedNodeUserData("sheetMaterial", vertex, { identifier: sheetMaterial.identifier }),
        }));
    return changes.length === 0 || changeNodesUserData(changes);
}

// A tube part of the given tube and length, cut by the tube-cutting process
// that the tube's material maps to (the given one when there is a choice).
export function addUserDefinedTubeNode(tubeId: string, length: number, name: string, processId?: string): boolean {
    const tube = getTable("tube").find((row) => row.identifier === tubeId);
    assert(tube !== undefined, "Tube identifier invalid:  " + tubeId);
    // The part is cut from one tube of the row: no longer than the tube.
    checkNumberInRange(
        "addUserDefinedTubeNode()",
        "length",
        length,
        { min: 0, max: tube.dimX, minIncluded: false, integer: false, unit: "mm" },
        "the length of tube " + JSON.stringify(tubeId),
    );
    const profile = getTable("tubeProfile").find((row) => row.identifier === tube.tubeProfileId);
    assert(profile !== undefined, "Expecting matching profile");

    const geometry = parseTubeProfileGeometry(profile.geometryJson);
    const content = geometry.content;
    let assembly: kelo.Assembly;
    if (geometry.type === "circular") {
        assert("outerRadius" in content, "Tube profile geometry inconsistent");
        assembly = createCircTube(content, length, name);
    } else {
        assert("dimY" in content, "Tube profile geometry inconsistent");
        assembly = createRectTube(content, length, name);
    }

    const material = getTable("tubeMaterial").find((row) => row.identifier === tube.tubeMaterialId);
    assert(material !== undefined, "Tables inconsistent");
    const specification = getTable("tubeSpecification").find((row) => row.identifier === tube.tubeSpecificationId);
    assert(specification !== undefined, "Tables inconsistent");

    const mapping = getTable("tubeCuttingProcessMapping").find(
        (row) => row.tubeMaterialId === material.identifier && (processId === undefined || row.processId === processId),
    );
    assert(mapping !== undefined, "Expecting at least one valid tube cutting process mapping");
    const process = getTable("process").find((row) => row.identifier === mapping.processId);
    assert(process !== undefined, "Expecting associated process");

    const vertex = addConstAssemblyWithProcess(assembly, process.type, process.identifier);
    if (vertex === undefined) {
        return false;
    }
    assert(kelo.node.workStepType(vertex) === "tubeCutting", "Expecting tubeCutting for generated tube node");
    return changeNodeUserData(vertex, applyTubeToUserData(vertex, tube));
}

const sheetMetalWorkStepTypes: readonly WorkStepType[] = ["sheetBending", "sheetCutting"];

// The first sheet-metal work-step type the node can take, if any.
export function sheetMetalWorkStepType(vertex: kelo.Vertex): WorkStepType | undefined {
    const available = kelo.node.checkWorkStepAvailability(vertex, sheetMetalWorkStepTypes);
    return sheetMetalWorkStepTypes.find((type) => available.indexOf(type) >= 0);
}

// The first active process of the work-step type in process order.
export function firstActiveProcessId(workStepType: WorkStepType): string | undefined {
    const row = computeOrderedProcesses(workStepType).find((entry) => isAvailableProcess(entry));
    return row === undefined ? undefined : row.identifier;
}

export function enforceSheetParts(vertices: readonly kelo.Vertex[]): void {
    const targets = vertices.map((vertex) => {
        const type = sheetMetalWorkStepType(vertex);
        if (type === undefined) {
            return kelo.throwError("Workstep must be convertible to sheetBending or sheetCutting");
        }
        return { rootId: kelo.node.rootId(vertex), type };
    });
    for (const target of targets) {
        const vertex = kelo.node.vertexFromRootId(target.rootId);
        if (vertex === undefined) {
            return kelo.throwError("Vertex invalid");
        }
        const processId = firstActiveProcessId(target.type);
        if (processId === undefined) {
            return kelo.throwError("No process available for workStepType " + target.type);
        }
        changeNodeProcessId(vertex, processId, true);
    }
}

export interface ProcessAndUserData {
    vertex: kelo.Vertex;
    processId: string;
    userData: UserData;
    forced?: boolean;
}

// The user data go only to the nodes whose process change succeeded.
export function changeNodesProcessAndUserData(entries: readonly ProcessAndUserData[]): boolean {
    const rootIds = entries.map((entry) => kelo.node.rootId(entry.vertex));
    let success = true;
    const changed: { rootId: kelo.GraphNodeRootId; userData: UserData }[] = [];
    entries.forEach((entry, index) => {
        const vertex = kelo.node.vertexFromRootId(rootIds[index]);
        const forced = entry.forced === undefined ? false : entry.forced;
        if (vertex !== undefined && changeNodeProcessId(vertex, entry.processId, forced)) {
            changed.push({ rootId: rootIds[index], userData: entry.userData });
        } else {
            success = false;
        }
    });
    const changes: VertexWithUserData[] = [];
    for (const entry of changed) {
        const vertex = kelo.node.vertexFromRootId(entry.rootId);
        if (vertex === undefined) {
            success = false;
        } else {
            changes.push({ vertex, userData: entry.userData });
        }
    }
    return (changes.length === 0 || changeNodesUserData(changes)) && success;
}
