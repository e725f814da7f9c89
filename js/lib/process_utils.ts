// Process rows: availability, where in the graph a process type may be
// applied, the order in which processes are offered, and the look-up of a
// row's type that the graph handler calls when a script changes a node's
// process.
//
// Only functions touch kelo: hook engines lack some of its objects.

import type { ProcessType, WorkStepType } from "./generated/enum.js";
import type { Process } from "./generated/typeguard.js";
import { parentProcessMap, workStepTypeMap } from "./process.js";
import { getTable } from "./table_utils.js";
import { assert, computeArrayIntersection } from "./utils.js";

type ProcessTable = readonly Readonly<Process>[];

export interface GraphContext {
    reachingWsts: WorkStepType[];
    reachableWsts: WorkStepType[];
}

// Whether parentType lies on the chain of parents of childType; "undefined"
// is everybody's parent.
export function isSubProcess(parentType: ProcessType, childType: ProcessType): boolean {
    if (parentType === "undefined") {
        return true;
    }
    let type = childType;
    while (type !== "undefined") {
        type = parentProcessMap[type];
        if (type === parentType) {
            return true;
        }
    }
    return false;
}

function findRow(identifier: string, processes: ProcessTable): Readonly<Process> | undefined {
    return processes.find((row) => row.identifier === identifier);
}

function isSubTreeActive(row: Readonly<Process>, processes: ProcessTable): boolean {
    let current: Readonly<Process> | undefined = row;
    // A cycle of parent identifiers would never reach a root.
    for (let steps = 0; current !== undefined; ++steps) {
        assert(steps <= processes.length, "Process table inconsistent");
        if (!current.childrenActive) {
            return false;
        }
        current = findRow(current.parentIdentifier, processes);
    }
    return true;
}

export function isAvailableProcess(processRow: Readonly<Process>, processes: ProcessTable = getTable("process")): boolean {
    const parent = findRow(processRow.parentIdentifier, processes);
    if (parent === undefined) {
        return processRow.active;
    }
    return processRow.active && isSubTreeActive(parent, processes);
}

function needsFlatSheetMetalPart(type: ProcessType): boolean {
    return type === "automaticMechanicalDeburring" || type === "manualMechanicalDeburring" || type === "sheetTapping";
}

export function matchesGraphConstraints(processType: ProcessType, context: Readonly<GraphContext>): boolean {
    if (needsFlatSheetMetalPart(processType)) {
        return (
            context.reachingWsts.indexOf("sheetCutting") >= 0 &&
            context.reachingWsts.indexOf("sheetBending") < 0 &&
            context.reachingWsts.indexOf("joining") < 0
        );
    }
    return processType !== "transport" && processType !== "packaging";
}

function workStepTypes(vertices: readonly kelo.Vertex[]): WorkStepType[] {
    return vertices.map((vertex) => kelo.node.workStepType(vertex));
}

export function computeGraphContext(vertex: kelo.Vertex): GraphContext {
    return {
        reachingWsts: workStepTypes(kelo.graph.reaching(vertex)),
        reachableWsts: workStepTypes(kelo.graph.reachable(vertex)),
    };
}

// A new source of the reference node: the reference itself comes after it.
export function computeVirtualSourceGraphContext(reference: kelo.Vertex): GraphContext {
    const context = computeGraphContext(reference);
    return {
        reachingWsts: context.reachingWsts,
        reachableWsts: context.reachableWsts.concat([kelo.node.workStepType(reference)]),
    };
}

// A new target of the reference node: the reference itself comes before it.
export function computeVirtualTargetGraphContext(reference: kelo.Vertex): GraphContext {
    const context = computeGraphContext(reference);
    return {
        reachingWsts: context.reachingWsts.concat([kelo.node.workStepType(reference)]),
        reachableWsts: context.reachableWsts,
    };
}

function intersectContexts(contexts: readonly GraphContext[]): GraphContext {
    const intersect = (lists: WorkStepType[][]) => (lists.length === 0 ? [] : computeArrayIntersection(lists));
    return {
        reachingWsts: intersect(contexts.map((context) => context.reachingWsts)),
        reachableWsts: intersect(contexts.map((context) => context.reachableWsts)),
    };
}

export function computeVirtualSourcesGraphContext(references: readonly kelo.Vertex[]): GraphContext {
    return intersectContexts(references.map(computeVirtualSourceGraphContext));
}

export function computeVirtualTargetsGraphContext(references: readonly kelo.Vertex[]): GraphContext {
    return intersectContexts(references.map(computeVirtualTargetGraphContext));
}

export function isBaseWorkStepType(type: WorkStepType): boolean {
    return type === "sheet" || type === "userDefinedBase" || type === "tube";
}

export function isBaseProcessType(processType: ProcessType): boolean {
    return isBaseWorkStepType(workStepTypeMap[processType]);
}

function depth(row: Readonly<Process>, processes: ProcessTable): number {
    let result = 0;
    let current = row;
    // A cycle of parent identifiers would never reach a root.
    for (let steps = 0; current.parentIdentifier !== ""; ++steps) {
        assert(steps <= processes.length, "Process table inconsistent");
        const parent = findRow(current.parentIdentifier, processes);
        assert(parent !== undefined);
        current = parent;
        ++result;
    }
    return result;
}

export function computeOrderedProcesses(workStepType: WorkStepType): Readonly<Process>[] {
    const processes = getTable("process");
    const rows = processes
        .filter((row) => workStepTypeMap[row.type] === workStepType)
        .map((row) => ({ row, depth: depth(row, processes) }));
    rows.sort((lhs, rhs) => {
        if (lhs.depth !== rhs.depth) {
            return lhs.depth - rhs.depth;
        }
        assert(lhs.row.identifier !== rhs.row.identifier, "Process identifiers must be unique");
        return lhs.row.identifier < rhs.row.identifier ? -1 : 1;
    });
    return rows.map((entry) => entry.row);
}

export function findActiveProcess(
    type: ProcessType,
    table: ProcessTable = getTable("process"),
): Readonly<Process> | undefined {
    return table.find((row) => row.type === type && isAvailableProcess(row, table));
}

export function getProcessTypes(): ProcessType[] {
    return getTable("process").map((row) => row.type);
}

export function getActiveProcessTypes(): ProcessType[] {
    return getTable("process")
        .filter((row) => row.active)
        .map((row) => row.type);
}

export function lookUpProcessType(processId: string, table: ProcessTable = getTable("process")): ProcessType | undefined {
    const row = findRow(processId, table);
    return row === undefined ? undefined : row.type;
}

export function isChildProcess(
    processId: string,
    parentProcessId: string,
    table: ProcessTable = getTable("process"),
): boolean {
    let current = findRow(processId, table);
    for (let steps = 0; ; ++steps) {
        assert(current !== undefined && steps <= table.length, "Process table inconsistent");
        if (current.parentIdentifier === "") {
            return false;
        }
        if (current.parentIdentifier === parentProcessId) {
            return true;
        }
        current = findRow(current.parentIdentifier, table);
    }
}

export function collectChildProcesses(parentProcessId: string): string[] {
    const table = getTable("process");
    return table
        .filter((row) => row.identifier !== parentProcessId && isChildProcess(row.identifier, parentProcessId, table))
        .map((row) => row.identifier);
}
