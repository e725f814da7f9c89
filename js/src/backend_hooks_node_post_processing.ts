// Hooks the graph handler calls after the native step of a processing state:
// a new node's process and initial user data, and the deduced data of the
// sheet node a cutting node is nested on.

import type { ProcessType } from "../lib/generated/enum.js";
import type { Process } from "../lib/generated/typeguard.js";
import { computeInitialDeducedData } from "../lib/deduceddata_utils.js";
import { computeNodeMass, engravingSegmentsForVertex, tubeProfileForVertex } from "../lib/node_utils.js";
import { computeOrderedProcesses, isAvailableProcess } from "../lib/process_utils.js";
import { getSharedDataEntry } from "../lib/shared_data.js";
import { getTable } from "../lib/table_utils.js";
import type { NodeUserDataContext } from "../lib/userdata_config.js";
import type { InitialValueContext } from "../lib/userdata_initial_values.js";
import {
    createUpdatedNodeUserData,
    getNodeUserDataEntry,
    insertInitialValuesIfMissingImpl,
    UserData,
} from "../lib/userdata_utils.js";
import { assert, assertDebug } from "../lib/utils.js";
import { isSignatureVertex } from "../lib/workstep_util.js";

function tubeCuttingProcess(vertex: kelo.Vertex): Readonly<Process> {
    const available = getTable("process")
        .filter((row) => row.type === "tubeCutting" && isAvailableProcess(row))
        .sort((lhs, rhs) => (lhs.identifier < rhs.identifier ? -1 : lhs.identifier > rhs.identifier ? 1 : 0));
    assert(available.length > 0, "Expecting at least one available tube cutting process at this point");
    const fallback = available[0];
    const length = kelo.node.profileExtrusionLength(vertex);
    if (length === undefined) {
        return fallback;
    }
    const profile = tubeProfileForVertex(vertex);
    const materials = getTable("tube")
        .filter((tube) => tube.dimX >= length && (profile === undefined || tube.tubeProfileId === profile.identifier))
        .map((tube) => tube.tubeMaterialId);
    const mapping = getTable("tubeCuttingProcessMapping")
        .filter(
            (row) =>
                available.some((process) => process.identifier === row.processId) &&
                materials.indexOf(row.tubeMaterialId) >= 0,
        )
        .sort((lhs, rhs) => (lhs.processId < rhs.processId ? -1 : lhs.processId > rhs.processId ? 1 : 0))[0];
    if (mapping === undefined) {
        return fallback;
    }
    const row = available.find((process) => process.identifier === mapping.processId);
    return row === undefined ? fallback : row;
}

function initialProcess(vertex: kelo.Vertex): Readonly<Process> | undefined {
    if (kelo.node.processType(vertex) !== "undefined") {
        const id = kelo.node.processId(vertex);
        const row = getTable("process").find((entry) => entry.identifier === id);
        assert(row !== undefined, "Expecting valid associated process for forced process id");
        return row;
    }
    const workStepType = kelo.node.workStepType(vertex);
    if (workStepType === "userDefined") {
        return undefined;
    }
    if (workStepType === "tubeCutting") {
        return tubeCuttingProcess(vertex);
    }
    const rows = computeOrderedProcesses(workStepType).filter((row) => row.active);
    assert(rows.length > 0, "Expecting at least one valid process.");
    return rows[0];
}

// What the laser engraves on a new cut part: its own engravings and the bend
// lines of the engraving mode the part starts with.
function initialEngravings(vertex: kelo.Vertex) {
    const userData: UserData = {};
    const own = kelo.node.userData(vertex);
    for (const key of Object.keys(own)) {
        userData[key] = own[key];
    }
    if (getNodeUserDataEntry("bendLineEngravingMode", vertex, userData) === undefined) {
        createUpdatedNodeUserData(
            "bendLineEngravingMode",
            vertex,
            getSharedDataEntry("defaultBendLineEngravingMode"),
            userData,
        );
    }
    return engravingSegmentsForVertex(vertex, userData);
}

function initialValueContext(vertex: kelo.Vertex, process: Readonly<Process> | undefined): InitialValueContext {
    switch (kelo.node.workStepType(vertex)) {
        case "sheetBending": {
            const thickness = kelo.node.sheetThickness(vertex);
            assert(thickness !== undefined, "Context invalid");
            return { sheetThickness: thickness };
        }
        case "sheetCutting": {
            assert(process !== undefined, "Context invalid");
            const thickness = kelo.node.sheetThickness(vertex);
            const twoDimRep = kelo.node.twoDimRep(vertex);
            assert(thickness !== undefined && twoDimRep !== undefined, "Context invalid");
            const context: InitialValueContext = {
                processId: process.identifier,
                multiplicity: kelo.node.multiplicity(vertex),
                sheetThickness: thickness,
                twoDimRep,
                engravings: initialEngravings(vertex),
            };
            const targets = kelo.graph.targets(vertex);
            if (targets.length === 1 && kelo.node.workStepType(targets[0]) === "sheetBending") {
                const material = getNodeUserDataEntry("sheetMaterial", targets[0]) as { identifier?: string } | undefined;
                if (material !== undefined && typeof material.identifier === "string") {
                    context.sheetMaterialId = material.identifier;
                }
            }
            return context;
        }
        case "tubeCutting": {
            const profile = tubeProfileForVertex(vertex);
            return {
                tubeProfileId: profile === undefined ? undefined : profile.identifier,
                profileExtrusionLength: kelo.node.profileExtrusionLength(vertex),
            };
        }
        case "packaging": {
            const assembly = kelo.node.assembly(vertex);
            return {
                assembly: assembly !== undefined ? assembly : kelo.node.inputAssembly(vertex),
                mass: computeNodeMass(vertex),
            };
        }
        default:
            return {};
    }
}

export function createWorkStep(vertex: kelo.Vertex): { processType: ProcessType; processId: string; userData: UserData } {
    const process = initialProcess(vertex);
    const processType: ProcessType = process === undefined ? "undefined" : process.type;
    const nodeContext: NodeUserDataContext = {
        workStepType: kelo.node.workStepType(vertex),
        processType,
        isSignatureNode: isSignatureVertex(vertex),
        isInitialNode: kelo.node.isInitial(vertex),
    };
    const userData = insertInitialValuesIfMissingImpl(
        nodeContext,
        initialValueContext(vertex, process),
        kelo.node.userData(vertex),
    );
    return { processType, processId: process === undefined ? "" : process.identifier, userData };
}

export function updateWorkStep(): undefined {
    return undefined;
}

export function createSources(
    vertex: kelo.Vertex,
): { source: kelo.Vertex; deducedDataOfSource: UserData } | undefined {
    if (kelo.node.workStepType(vertex) !== "sheetCutting") {
        return undefined;
    }
    const sources = kelo.graph.sources(vertex);
    assert(sources.length === 1, "Wrong number of sources");
    const source = sources[0];
    assertDebug(() => kelo.node.workStepType(source) === "sheet", "Wrong workstepType");
    return { source, deducedDataOfSource: computeInitialDeducedData(source, vertex) };
}
