// Setup and unit times of the nodes of a job, in seconds.
import {
    computeLaserSheetCuttingUnitTimePerPiece,
    LaserSheetCuttingCalcParams,
} from "../lib/calc_laser_sheet_cutting.js";
import { Times } from "../lib/calc_times.js";
import type { BendTime, ProcessHandlingTime } from "../lib/generated/typeguard.js";
import {
    computeCompleteSingleSheetMass,
    computeDieSharingPartitions,
    computeNodeMass,
    engravingSegmentsForVertex,
    getAssociatedSheetMaterialId,
    lookUpBendTimeParams,
    mappedSheetCuttingMaterialId,
    nodeLaserSheetCuttingGasId,
    sheetBendingWsNumBendLines,
    sheetNestingMultiplicities,
} from "../lib/node_utils.js";
import { getTable, lookUpProcessSetupTimeFallBack, lookUpProcessUnitTimeFallBack } from "../lib/table_utils.js";
import { getNodeUserDataEntry, isCompatibleToNodeUserDataEntry } from "../lib/userdata_utils.js";
import { assert, getRowForThreshold } from "../lib/utils.js";
import { CalcCache, lookUpOrCompute, vertexKey } from "./export_calc_cache.js";

export function getFixedMultiplicity(vertex: kelo.Vertex): number {
    const type = kelo.node.workStepType(vertex);
    return type === "packaging" || type === "tube" || type === "sheet" ? 1 : kelo.node.multiplicity(vertex);
}

function userNumber(name: "setupTime" | "unitTimePerPiece", vertex: kelo.Vertex): number | undefined {
    if (!isCompatibleToNodeUserDataEntry(name, vertex)) {
        return undefined;
    }
    const value = getNodeUserDataEntry(name, vertex);
    return typeof value === "number" && isFinite(value) ? value : undefined;
}

function sheetCount(vertex: kelo.Vertex): number {
    return sheetNestingMultiplicities(vertex).reduce((sum, count) => sum + count, 0);
}

// Of the rows lighter than the node, the heaviest applies.
export function handlingTimeRow(
    processId: string,
    mass: number,
    table: readonly Readonly<ProcessHandlingTime>[] = getTable("processHandlingTime"),
): Readonly<ProcessHandlingTime> | undefined {
    let best: Readonly<ProcessHandlingTime> | undefined;
    for (const row of table) {
        if (row.processId === processId && row.mass < mass && (best === undefined || row.mass > best.mass)) {
            best = row;
        }
    }
    return best;
}

export function computeNodeHandlingTime(vertex: kelo.Vertex, multiplicity?: number): Times | undefined {
    const isSheet = kelo.node.workStepType(vertex) === "sheet";
    let count: number;
    let mass: number;
    if (isSheet) {
        assert(multiplicity === undefined || multiplicity === 1, "Expecting multiplicity 1 for sheet node");
        count = sheetCount(vertex);
        mass = computeCompleteSingleSheetMass(vertex);
    } else {
        count = multiplicity === undefined ? getFixedMultiplicity(vertex) : multiplicity;
        const nodeMass = computeNodeMass(vertex);
        mass = nodeMass === undefined ? 0 : nodeMass;
    }
    const row = handlingTimeRow(kelo.node.processId(vertex), mass);
    return row === undefined ? new Times(0, 0) : new Times(60 * row.setupTimeDelta, 60 * row.unitTimeDelta * count);
}

export function computeLaserSheetCuttingCalcParams(vertex: kelo.Vertex): LaserSheetCuttingCalcParams {
    const processType = kelo.node.processType(vertex);
    assert(processType === "laserSheetCutting",
        "Expected ProcessType: laserSheetCutting;  actual ProcessType: " + processType);
    const thickness = kelo.node.sheetThickness(vertex);
    assert(thickness !== undefined, "Thickness invalid");
    const twoDimRep = kelo.node.twoDimRep(vertex);
    assert(twoDimRep !== undefined, "TwoDimRep invalid");
    const sheetCuttingMaterialId = mappedSheetCuttingMaterialId(getAssociatedSheetMaterialId(vertex));
    assert(sheetCuttingMaterialId !== undefined, "Expecting valid laser sheet cutting material");
    const laserSheetCuttingGasId = nodeLaserSheetCuttingGasId(vertex);
    assert(laserSheetCuttingGasId !== undefined, "Expecting valid laser sheet cutting gas");
    return { twoDimRep, thickness, sheetCuttingMaterialId, laserSheetCuttingGasId,
        engravings: engravingSegmentsForVertex(vertex) };
}

// The first row at or above the node's mass.
export function bendTimeRow(mass: number, table: readonly Readonly<BendTime>[] = getTable("bendTime")): Readonly<BendTime> {
    const rows = table.map((row, index) => ({ row, index }))
        .sort((lhs, rhs) => lhs.row.mass - rhs.row.mass || lhs.index - rhs.index)
        .map((entry) => entry.row);
    const row = getRowForThreshold(rows, (candidate) => candidate.mass >= mass);
    assert(row !== undefined, "Expecting valid bend times");
    return row;
}

function dieBendingInput(vertex: kelo.Vertex): { row: Readonly<BendTime>; bends: number } {
    const mass = computeNodeMass(vertex);
    assert(mass !== undefined, "Expecting valid mass for die bending node");
    const bends = sheetBendingWsNumBendLines(vertex);
    return { row: bendTimeRow(mass), bends: bends === undefined ? 0 : bends };
}

export function computeDieBendingUnitTimePerPiece(vertex: kelo.Vertex): number {
    const { row, bends } = dieBendingInput(vertex);
    const p = lookUpBendTimeParams(vertex);
    return (p.unitTimeDelta * 60 + p.unitTimeFactor * row.unitTime * 60)
        + bends * (p.unitTimePerBendDelta * 60 + p.unitTimePerBendFactor * row.unitTimePerBend * 60);
}

function dieBendingPartitions(cache?: CalcCache): kelo.Vertex[][] {
    const compute = () => computeDieSharingPartitions(
        kelo.graph.vertices().filter((vertex) => kelo.node.processType(vertex) === "dieBending"));
    if (cache === undefined) {
        return compute();
    }
    if (cache.dieSharingPartitions === undefined) {
        cache.dieSharingPartitions = compute();
    }
    return cache.dieSharingPartitions;
}

// Nodes on the same dies are set up once: the costliest setup of the partition,
// shared evenly among its members.
export function computeDieBendingSetupTime(vertex: kelo.Vertex, cache?: CalcCache): number {
    const key = vertexKey(vertex);
    const partition = dieBendingPartitions(cache).find((members) => members.some((m) => vertexKey(m) === key));
    const members = partition === undefined ? [vertex] : partition;
    const p = lookUpBendTimeParams(members[0]);
    const setups = members.map((member) => {
        const { row, bends } = dieBendingInput(member);
        return (p.setupTimeDelta * 60 + p.setupTimeFactor * row.setupTime * 60)
            + bends * (p.setupTimePerBendDelta * 60 + p.setupTimePerBendFactor * row.setupTimePerBend * 60);
    });
    return Math.max.apply(null, setups) / members.length;
}

// Processes whose unit time follows formulas of their own, not yet calculated
// here: their nodes have no times rather than a made-up one.
const processesWithOwnFormula: readonly string[] = [
    "automaticMechanicalDeburring",
    "manualMechanicalDeburring",
    "userDefinedThreading",
    "userDefinedCountersinking",
    "sheetTapping",
];

// The work step's own unit time of all pieces; absent where it cannot be told.
function ownUnitTime(vertex: kelo.Vertex, multiplicity: number): number | undefined {
    const workStep = kelo.node.workStepType(vertex);
    const process = kelo.node.processType(vertex);
    const processId = kelo.node.processId(vertex);
    if (workStep === "sheetCutting" && process === "laserSheetCutting") {
        return multiplicity * computeLaserSheetCuttingUnitTimePerPiece(computeLaserSheetCuttingCalcParams(vertex));
    }
    if (workStep === "sheetBending" && process === "dieBending") {
        return multiplicity * computeDieBendingUnitTimePerPiece(vertex);
    }
    if (workStep === "sheet") {
        return sheetCount(vertex) * lookUpProcessUnitTimeFallBack(processId);
    }
    if (workStep === "tubeCutting" || workStep === "tube" || workStep === "packaging"
        || (workStep === "userDefined" && processesWithOwnFormula.indexOf(process) >= 0)) {
        kelo.util.warn("computeNodeTimes(): no time calculation for work step " + workStep + " and process " + process);
        return undefined;
    }
    return lookUpProcessUnitTimeFallBack(processId) * multiplicity;
}

function computeNodeTimesImpl(vertex: kelo.Vertex, multiplicity: number, cache?: CalcCache): Times | undefined {
    let handling: Times | undefined | null = null;
    const handlingTime = () => {
        if (handling === null) {
            handling = computeNodeHandlingTime(vertex, multiplicity);
        }
        return handling;
    };
    let setup: number | undefined = userNumber("setupTime", vertex);
    if (setup === undefined) {
        const h = handlingTime();
        if (h === undefined) {
            return undefined;
        }
        const own = kelo.node.workStepType(vertex) === "sheetBending" && kelo.node.processType(vertex) === "dieBending"
            ? computeDieBendingSetupTime(vertex, cache)
            : lookUpProcessSetupTimeFallBack(kelo.node.processId(vertex));
        setup = h.setup + own;
    }
    const perPiece = userNumber("unitTimePerPiece", vertex);
    let unit: number;
    if (perPiece !== undefined) {
        unit = multiplicity * perPiece;
    } else {
        const own = ownUnitTime(vertex, multiplicity);
        const h = handlingTime();
        if (own === undefined || h === undefined) {
            return undefined;
        }
        unit = h.unit + own;
    }
    return new Times(setup, unit);
}

// With a cache a node is computed once, for one piece, and its unit time is
// scaled to the multiplicity asked for.
export function computeNodeTimes(vertex: kelo.Vertex, multiplicity?: number, cache?: CalcCache): Times | undefined {
    const count = multiplicity === undefined ? getFixedMultiplicity(vertex) : multiplicity;
    if (cache === undefined) {
        return computeNodeTimesImpl(vertex, count);
    }
    const single = lookUpOrCompute(cache.nodeTimesEntries, vertexKey(vertex), () => computeNodeTimesImpl(vertex, 1, cache));
    return single === undefined ? undefined : new Times(single.setup, count * single.unit);
}
