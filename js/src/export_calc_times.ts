// Setup and unit times of the nodes of a job, in seconds.
import {
    computeLaserSheetCuttingUnitTimePerPiece,
    LaserSheetCuttingCalcParams,
} from "../lib/calc_laser_sheet_cutting.js";
import { Times } from "../lib/calc_times.js";
import { computeTappingUnitTimePerPiece } from "../lib/calc_times_tapping.js";
import {
    computeTubeCuttingUnitTimePerPiece,
    TubeCuttingCalcParams,
    tubeCuttingPaths,
} from "../lib/calc_times_tube_cutting.js";
import type {
    BendTime,
    Packaging,
    ProcessHandlingTime,
    TubeCuttingProcessMapping,
} from "../lib/generated/typeguard.js";
import {
    computeCompleteSingleSheetMass,
    computeDieSharingPartitions,
    computeNodeMass,
    engravingSegmentsForVertex,
    getAssociatedSheetMaterialId,
    grossTubeConsumptionForVertex,
    lookUpBendTimeParams,
    mappedSheetCuttingMaterialId,
    nodeLaserSheetCuttingGasId,
    sheetBendingWsNumBendLines,
    sheetNestingMultiplicities,
    tubeForVertex,
} from "../lib/node_utils.js";
import { getSettingOrDefault } from "../lib/settings_table.js";
import { isTappingDataEntry } from "../lib/userdata_config.js";
import {
    getTable,
    lookUpAutomaticDeburringParams,
    lookUpProcessSetupTimeFallBack,
    lookUpProcessUnitTimeFallBack,
} from "../lib/table_utils.js";
import { getNodeUserDataEntry, isCompatibleToNodeUserDataEntry } from "../lib/userdata_utils.js";
import { assert, bbDimensionX, bbDimensionY, getRowForThreshold } from "../lib/utils.js";
import { partName } from "../lib/workstep_util.js";
import { CalcCache, lookUpOrCompute, vertexKey } from "./export_calc_cache.js";

export function getFixedMultiplicity(vertex: kelo.Vertex): number {
    const type = kelo.node.workStepType(vertex);
    return type === "packaging" || type === "tube" || type === "sheet" ? 1 : kelo.node.multiplicity(vertex);
}

export function nodeDescription(vertex: kelo.Vertex): string {
    return "the " + kelo.node.workStepType(vertex) + " node of \"" + partName(vertex) + "\"";
}

// A value the user set on a node that the calculation takes as it is: absent
// when none is set, null when it is no finite non-negative number (the node
// then has no figure, and the warning says why).
export function userNonNegativeNumber(
    name: "setupTime" | "unitTimePerPiece" | "materialCostsPerPiece",
    vertex: kelo.Vertex,
    caller: string,
): number | undefined | null {
    if (!isCompatibleToNodeUserDataEntry(name, vertex)) {
        return undefined;
    }
    const value = getNodeUserDataEntry(name, vertex);
    if (typeof value !== "number") {
        return undefined;
    }
    if (!isFinite(value) || value < 0) {
        const what = { setupTime: "setup time", unitTimePerPiece: "unit time per piece",
            materialCostsPerPiece: "material costs per piece" }[name];
        const costs = name === "materialCostsPerPiece";
        kelo.util.warn(caller + "(): the " + what + " set on " + nodeDescription(vertex) + (costs ? " are " : " is ")
            + String(value) + ", not a finite non-negative number; the node has no " + (costs ? "costs" : "times"));
        return null;
    }
    return value;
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

// ---------------------------------------------------------------------------
// Deburring, threading, countersinking, tapping

function processSetupTime(processId: string): number {
    return lookUpProcessSetupTimeFallBack(processId);
}

function extents(twoDimRep: kelo.TwoDimRepresentation): { x: number; y: number } {
    const box = kelo.cam.util.boundingBox2(twoDimRep);
    return { x: bbDimensionX(box), y: bbDimensionY(box) };
}

// The feed length of a batch of m parts through the deburring machine: as
// many side by side across its width as fit, in the way that fills more of it.
export function computeAutomaticMechanicalDeburringLength(twoDimRep: kelo.TwoDimRepresentation, multiplicity: number,
    sheetMaterialId: string): number {
    const { x, y } = extents(twoDimRep);
    return automaticDeburringFeedLength(x, y, multiplicity, lookUpAutomaticDeburringParams(sheetMaterialId).maxDimY);
}

// Parts of extent (x, y) on a machine of width maxDimY; a part wider than the
// machine widens it.
export function automaticDeburringFeedLength(x: number, y: number, multiplicity: number, maxDimY: number): number {
    const width = Math.max(maxDimY, Math.min(x, y));
    if (width > maxDimY) {
        kelo.util.warn("computeAutomaticMechanicalDeburringLength(): Part exceeds machine dimensions.  "
            + "Increasing machine machine's dimY.");
    }
    const countX = Math.min(multiplicity, Math.floor(width / x));
    const countY = Math.min(multiplicity, Math.floor(width / y));
    assert(countX > 0 || countY > 0, "Expecting at least one part across the machine");
    return countX * x > countY * y ? Math.ceil(multiplicity / countX) * y : Math.ceil(multiplicity / countY) * x;
}

export function computeAutomaticMechanicalDeburringTimes(twoDimRep: kelo.TwoDimRepresentation, deburrDoubleSided: boolean,
    multiplicity: number, sheetMaterialId: string, processId: string): Times {
    const params = lookUpAutomaticDeburringParams(sheetMaterialId);
    const length = computeAutomaticMechanicalDeburringLength(twoDimRep, multiplicity, sheetMaterialId);
    const sides = deburrDoubleSided ? 2 : 1;
    const unit = sides * (multiplicity * params.unitTimeBase * 60 + length / (params.speed * 1000 / 60));
    return new Times(processSetupTime(processId), unit);
}

function contourLength(twoDimRep: kelo.TwoDimRepresentation): number {
    return kelo.cam.util.extractInnerOuterPolygons(twoDimRep).reduce((length, iop) => {
        const polygons = [kelo.geo.util.outerPolygon(iop)].concat(kelo.geo.util.innerPolygons(iop));
        return polygons.reduce((sum, polygon) => sum + kelo.geo.util.circumference(polygon), length);
    }, 0);
}

export function computeManualMechanicalDeburringTimes(twoDimRep: kelo.TwoDimRepresentation, deburrDoubleSided: boolean,
    multiplicity: number, processId: string): Times {
    const sides = deburrDoubleSided ? 2 : 1;
    const speed = getSettingOrDefault("manualMechanicalDeburringSpeed") * 1000 / 60;
    return new Times(processSetupTime(processId), multiplicity * sides * contourLength(twoDimRep) / speed);
}

// A deburred part is the flat part of its article.
function articleTwoDimRep(vertex: kelo.Vertex): kelo.TwoDimRepresentation | undefined {
    const own = kelo.node.twoDimRep(vertex);
    if (own !== undefined) {
        return own;
    }
    for (const node of kelo.graph.article(vertex)) {
        const twoDimRep = kelo.node.twoDimRep(node);
        if (twoDimRep !== undefined) {
            return twoDimRep;
        }
    }
    return undefined;
}

function userEntry(name: "deburrDoubleSided" | "numThreads" | "numCountersinks" | "sheetTappingData",
    vertex: kelo.Vertex): unknown {
    return isCompatibleToNodeUserDataEntry(name, vertex) ? getNodeUserDataEntry(name, vertex) : undefined;
}

// Threads and countersinks take the fallback time of the process of their
// type, per thread or countersink.
function perFeatureTime(vertex: kelo.Vertex, entry: "numThreads" | "numCountersinks"): number {
    const type = kelo.node.processType(vertex);
    const process = getTable("process").find((row) => row.type === type);
    if (process === undefined) {
        return 0;
    }
    const count = userEntry(entry, vertex);
    return lookUpProcessUnitTimeFallBack(process.identifier) * (typeof count === "number" ? count : 0);
}

function sheetTappingTimePerPiece(vertex: kelo.Vertex): number | undefined {
    const thickness = kelo.node.sheetThickness(vertex);
    if (thickness === undefined) {
        return undefined;
    }
    const data = userEntry("sheetTappingData", vertex);
    const entries = Array.isArray(data) ? data.filter(isTappingDataEntry) : [];
    return computeTappingUnitTimePerPiece({
        tappingData: entries.map((entry) => ({ screwThreadId: entry.screwThread.identifier, depth: thickness })),
        processId: kelo.node.processId(vertex),
    });
}

// The batch time of a user-defined deburring, threading, countersinking,
// grinding or tapping step; undefined for other processes.
function userDefinedProcessUnitTime(vertex: kelo.Vertex, multiplicity: number): number | undefined | null {
    const process = kelo.node.processType(vertex);
    const processId = kelo.node.processId(vertex);
    const doubleSided = userEntry("deburrDoubleSided", vertex) === true;
    switch (process) {
        case "automaticMechanicalDeburring": {
            const twoDimRep = articleTwoDimRep(vertex);
            return twoDimRep === undefined ? undefined
                : computeAutomaticMechanicalDeburringTimes(twoDimRep, doubleSided, multiplicity,
                    getAssociatedSheetMaterialId(vertex), processId).unit;
        }
        case "manualMechanicalDeburring": {
            const twoDimRep = articleTwoDimRep(vertex);
            return twoDimRep === undefined ? undefined
                : computeManualMechanicalDeburringTimes(twoDimRep, doubleSided, multiplicity, processId).unit;
        }
        case "userDefinedThreading":
            return multiplicity * perFeatureTime(vertex, "numThreads");
        case "userDefinedCountersinking":
            return multiplicity * perFeatureTime(vertex, "numCountersinks");
        case "slideGrinding":
            return multiplicity * lookUpProcessUnitTimeFallBack(processId);
        case "sheetTapping": {
            const perPiece = sheetTappingTimePerPiece(vertex);
            return perPiece === undefined ? undefined : multiplicity * perPiece;
        }
        default:
            return null;
    }
}

// ---------------------------------------------------------------------------
// Packaging, tubes

interface PackagingNode {
    packagingContainerWeights?(vertex: kelo.Vertex): number[] | undefined;
}

export function packagingContainerWeights(vertex: kelo.Vertex): number[] | undefined {
    const reader = (kelo.node as unknown as PackagingNode).packagingContainerWeights;
    return reader === undefined ? undefined : reader(vertex);
}

export function packagingRow(vertex: kelo.Vertex): Readonly<Packaging> | undefined {
    const entry = isCompatibleToNodeUserDataEntry("packaging", vertex) ? getNodeUserDataEntry("packaging", vertex)
                                                                        : undefined;
    const identifier = entry !== null && typeof entry === "object" ? (entry as { identifier?: unknown }).identifier
                                                                   : undefined;
    return getTable("packaging").find((row) => row.identifier === identifier);
}

// Containers are set up (tr) and packed (tep), and every article piece put
// in (tea); table times are minutes.
export function packagingWsTimes(vertex: kelo.Vertex): Times {
    const weights = packagingContainerWeights(vertex);
    assert(weights !== undefined, "Missing packaging weights");
    const containers = (weights as number[]).length;
    const articles = kelo.graph.sources(vertex).reduce((sum, source) => sum + kelo.node.multiplicity(source), 0);
    assert(articles > 0, "Expecting packaged pieces");
    const row = packagingRow(vertex) as { [key: string]: unknown } | undefined;
    const minutes = (key: "tep" | "tea" | "tr") => {
        const value = row === undefined ? undefined : row[key];
        assert(typeof value === "number", "Key \"" + key + "\" missing.");
        return (value as number) * 60;
    };
    return new Times(containers * minutes("tr"), containers * minutes("tep") + articles * minutes("tea"));
}

export function computeTubeCuttingCalcParams(vertex: kelo.Vertex): TubeCuttingCalcParams | undefined {
    const layered = kelo.node.layered(vertex);
    assert(layered !== undefined, "Expecting valid layered for node of type tubeCutting");
    const cuttingPaths = tubeCuttingPaths(layered as kelo.Layered);
    const tube = tubeForVertex(vertex);
    if (tube === undefined) {
        return undefined;
    }
    const processId = kelo.node.processId(vertex);
    const mapping = getTable("tubeCuttingProcessMapping").find((row) => row.tubeMaterialId === tube.tubeMaterialId
        && row.processId === processId);
    assert(mapping !== undefined, "Expecting valid TubeCuttingProcessMapping at this point");
    const thickness = kelo.node.sheetThickness(vertex);
    assert(thickness !== undefined, "Expecting valid sheet thickness for node of type tube cutting");
    return { cuttingPaths, engravingPaths: [], thickness: thickness as number,
        tubeCuttingProcessId: (mapping as TubeCuttingProcessMapping).tubeCuttingProcessId };
}

function tubeCuttingTimePerPiece(vertex: kelo.Vertex): number | undefined {
    const params = computeTubeCuttingCalcParams(vertex);
    return params === undefined ? undefined : computeTubeCuttingUnitTimePerPiece(params);
}

// Every bar begun is handled whole.
function tubeUnitTime(vertex: kelo.Vertex): number | undefined {
    const perTube = lookUpProcessUnitTimeFallBack(kelo.node.processId(vertex));
    if (perTube === 0) {
        return 0;
    }
    const cutting = kelo.graph.reachable(vertex).filter((node) => kelo.node.workStepType(node) === "tubeCutting");
    assert(cutting.length === 1, "Expecting one reachable tube cutting vertex");
    const gross = grossTubeConsumptionForVertex(cutting[0]);
    if (gross === undefined) {
        return undefined;
    }
    const tubes = Math.ceil(gross);
    assert(tubes >= 1, "Expecting at least one tube to be required");
    return tubes * perTube;
}

// The work step's own unit time of all pieces; absent where it cannot be told.
function ownUnitTime(vertex: kelo.Vertex, multiplicity: number): number | undefined {
    const workStep = kelo.node.workStepType(vertex);
    const process = kelo.node.processType(vertex);
    const processId = kelo.node.processId(vertex);
    if (workStep === "sheetCutting" && process === "laserSheetCutting") {
        const perPiece = computeLaserSheetCuttingUnitTimePerPiece(computeLaserSheetCuttingCalcParams(vertex));
        return perPiece === undefined ? undefined : multiplicity * perPiece;
    }
    if (workStep === "sheetBending" && process === "dieBending") {
        return multiplicity * computeDieBendingUnitTimePerPiece(vertex);
    }
    if (workStep === "sheet") {
        return sheetCount(vertex) * lookUpProcessUnitTimeFallBack(processId);
    }
    if (workStep === "tube") {
        return tubeUnitTime(vertex);
    }
    if (workStep === "packaging") {
        return packagingWsTimes(vertex).unit;
    }
    if (workStep === "userDefined") {
        const own = userDefinedProcessUnitTime(vertex, multiplicity);
        if (own !== null) {
            return own;
        }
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
    const userSetup = userNonNegativeNumber("setupTime", vertex, "computeNodeTimes");
    const userUnit = userNonNegativeNumber("unitTimePerPiece", vertex, "computeNodeTimes");
    if (userSetup === null || userUnit === null) {
        return undefined;
    }
    let setup: number | undefined = userSetup;
    if (setup === undefined) {
        const h = handlingTime();
        if (h === undefined) {
            return undefined;
        }
        const workStep = kelo.node.workStepType(vertex);
        const own = workStep === "sheetBending" && kelo.node.processType(vertex) === "dieBending"
            ? computeDieBendingSetupTime(vertex, cache)
            : workStep === "packaging" ? packagingWsTimes(vertex).setup
                                       : lookUpProcessSetupTimeFallBack(kelo.node.processId(vertex));
        setup = h.setup + own;
    }
    // A tube cut that cannot be timed leaves the node without times, whatever
    // the user set.
    const tubeCutting = kelo.node.workStepType(vertex) === "tubeCutting" ? tubeCuttingTimePerPiece(vertex) : null;
    if (tubeCutting === undefined) {
        return undefined;
    }
    const perPiece = userUnit;
    let unit: number;
    if (perPiece !== undefined) {
        unit = multiplicity * perPiece;
    } else {
        const own = tubeCutting !== null ? multiplicity * tubeCutting : ownUnitTime(vertex, multiplicity);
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
