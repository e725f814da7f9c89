// The constraints a node is checked against: the tables and its geometry. A
// member set to true is violated.
//
// Only functions touch kelo: hook engines lack some of its objects.

import type { BendLineConstraint, BendLineData, DieChoiceMapEntry } from "./generated/typeguard.js";
import { isDieChoiceMapEntry } from "./generated/typeguard.js";
import {
    computeLowerDieAffectDistanceMap,
    computeMaxBendLineNetLength,
    mappedBendMaterialId,
    maxLowerDieOpeningWidth,
    nestingTargetBoxForVertex,
    sheetIdForVertex,
    tubeForVertex,
} from "./node_utils.js";
import { getSettingOrDefault } from "./settings_table.js";
import { getTable } from "./table_utils.js";
import { isNodeUserDataEntry, nodeUserDataEntries } from "./userdata_config.js";
import {
    getNodeUserDataEntry,
    isCompatibleToNodeUserDataEntry,
    isUserData,
    nodeUserDataContextForVertex,
} from "./userdata_utils.js";
import { createNodeUserDataStringIndex, isValidNodeUserDataValue } from "./userdata_config.js";
import { getArticleName } from "./workstep_util.js";

export interface Constraints {
    maxDimensions: boolean;
    sheetAvailability: boolean;
    minContourSize: boolean;
    dataConsistent: boolean;
    dataCompleteness: boolean;
    dataValidity: boolean;
    bendDie: boolean;
    bendThickness: boolean;
    transportSource: boolean;
    userDefinedProcessId: boolean;
    maxBendLineNetLength: boolean;
    maxSheetThickness: boolean;
    bendAreasNotOverlapping: boolean;
    sheetMaterialAvailability: boolean;
    profileSupport: boolean;
    tubeAvailability: boolean;
    tubeNestingAvailability: boolean;
    tubeCuttingProcessCompatibility: boolean;
    contourInBend: boolean;
    bendFlangeTooShort: boolean;
}

export type Constraint = keyof Constraints;

export function createConstraints(): Constraints {
    return {
        maxDimensions: false,
        sheetAvailability: false,
        minContourSize: false,
        dataConsistent: false,
        dataCompleteness: false,
        dataValidity: false,
        bendDie: false,
        bendThickness: false,
        transportSource: false,
        userDefinedProcessId: false,
        maxBendLineNetLength: false,
        maxSheetThickness: false,
        bendAreasNotOverlapping: false,
        sheetMaterialAvailability: false,
        profileSupport: false,
        tubeAvailability: false,
        tubeNestingAvailability: false,
        tubeCuttingProcessCompatibility: false,
        contourInBend: false,
        bendFlangeTooShort: false,
    };
}

function sortedDescending(values: readonly number[]): number[] {
    return values.slice().sort((lhs, rhs) => rhs - lhs);
}

function violatesLimits(dimensions: readonly number[], lower: readonly number[], upper: readonly number[]): boolean {
    const d = sortedDescending(dimensions);
    const min = sortedDescending(lower);
    const max = sortedDescending(upper);
    return d.some((value, i) => value < min[i] - 0.001 || value > max[i] + 0.001);
}

function assemblyDimensions(assembly: kelo.Assembly | undefined): number[] | undefined {
    if (assembly === undefined) {
        return undefined;
    }
    const box = kelo.geo.util.boundingBox3d(assembly);
    return [0, 1, 2].map((i) => box.upper.entries[i] - box.lower.entries[i]);
}

export function violatesMaxDimensionConstraints(vertex: kelo.Vertex): boolean {
    const type = kelo.node.workStepType(vertex);
    if (type === "sheet") {
        return false;
    }
    const processId = kelo.node.processId(vertex);
    const row = getTable("dimensionConstraints").find((entry) => entry.processId === processId);
    if (row === undefined) {
        return false;
    }
    const lower = [row.minX, row.minY, row.minZ];
    const upper = [row.maxX, row.maxY, row.maxZ];
    const twoDimRep = kelo.node.twoDimRep(vertex);
    const thickness = kelo.node.sheetThickness(vertex);
    let flat: number[] | undefined;
    if (twoDimRep !== undefined && thickness !== undefined) {
        const box = kelo.cam.util.boundingBox2(twoDimRep);
        flat = [box.upper.entries[0] - box.lower.entries[0], box.upper.entries[1] - box.lower.entries[1], thickness];
    }
    const flatViolates = flat !== undefined && violatesLimits(flat, lower, upper);
    const process = kelo.node.processType(vertex);
    const flatOnly =
        type === "sheetCutting" ||
        (type === "userDefined" &&
            (process === "automaticMechanicalDeburring" ||
                process === "manualMechanicalDeburring" ||
                process === "sheetTapping"));
    if (flatOnly) {
        return flatViolates;
    }
    const own = kelo.node.assembly(vertex);
    const dimensions = assemblyDimensions(own !== undefined ? own : kelo.node.inputAssembly(vertex));
    return flatViolates || (dimensions !== undefined && violatesLimits(dimensions, lower, upper));
}

function identifierOf(value: unknown): string | undefined {
    const identifier = isUserData(value) ? value["identifier"] : undefined;
    return typeof identifier === "string" ? identifier : undefined;
}

function violatesDataValidity(vertex: kelo.Vertex): boolean {
    const context = nodeUserDataContextForVertex(vertex);
    const userData = kelo.node.userData(vertex);
    return nodeUserDataEntries().some((name) => {
        if (!isNodeUserDataEntry(name) || !isCompatibleToNodeUserDataEntry(name, vertex)) {
            return false;
        }
        const value = userData[createNodeUserDataStringIndex(name, context)];
        return value !== undefined && !isValidNodeUserDataValue(name, value);
    });
}

function sheetCuttingMaterialId(sheetMaterialId: string): string | undefined {
    const row = getTable("sheetCuttingMaterialMapping").find((entry) => entry.sheetMaterialId === sheetMaterialId);
    return row === undefined ? undefined : row.sheetCuttingMaterialId;
}

// The row of table laserSheetCuttingSpeed a laser cut of the material and
// gas needs, named, when the table has none; undefined when it has one.
function missingCuttingSpeedRow(cuttingMaterialId: string, gasId: string): string | undefined {
    const found = getTable("laserSheetCuttingSpeed").some(
        (row) => row.sheetCuttingMaterialId === cuttingMaterialId && row.laserSheetCuttingGasId === gasId,
    );
    return found
        ? undefined
        : "table laserSheetCuttingSpeed has no row of sheetCuttingMaterialId " +
              JSON.stringify(cuttingMaterialId) +
              " and laserSheetCuttingGasId " +
              JSON.stringify(gasId);
}

// Why a node's data are inconsistent (the row it misses), or undefined when
// they are not, or the node is no laser cut of a material the tables map.
export function dataInconsistency(vertex: kelo.Vertex): string | undefined {
    if (kelo.node.workStepType(vertex) !== "sheetCutting" || kelo.node.processType(vertex) !== "laserSheetCutting") {
        return undefined;
    }
    const materialId = sheetMaterialIdOf(vertex);
    const cuttingMaterialId = materialId === undefined ? undefined : sheetCuttingMaterialId(materialId);
    const gasId = identifierOf(getNodeUserDataEntry("cuttingGas", vertex));
    return cuttingMaterialId === undefined || gasId === undefined
        ? undefined
        : missingCuttingSpeedRow(cuttingMaterialId, gasId);
}

function checkLaserSheetCutting(vertex: kelo.Vertex, constraints: Constraints): void {
    const materialId = sheetMaterialIdOf(vertex);
    const cuttingMaterialId = materialId === undefined ? undefined : sheetCuttingMaterialId(materialId);
    if (cuttingMaterialId === undefined) {
        return;
    }
    const gasId = identifierOf(getNodeUserDataEntry("cuttingGas", vertex));
    if (gasId === undefined) {
        kelo.throwError("Laser sheet cutting gas id not available.");
        return;
    }
    constraints.dataConsistent = missingCuttingSpeedRow(cuttingMaterialId, gasId) !== undefined;
    const thickness = kelo.node.sheetThickness(vertex);
    const limit = getTable("laserSheetCuttingMaxThickness").find(
        (row) => row.sheetCuttingMaterialId === cuttingMaterialId && row.laserSheetCuttingGasId === gasId,
    );
    constraints.maxSheetThickness = limit !== undefined && thickness !== undefined && thickness - 0.01 > limit.maxThickness;
    constraints.minContourSize = violatesMinContourSize(vertex, cuttingMaterialId, gasId);
}

function violatesMinContourSize(vertex: kelo.Vertex, cuttingMaterialId: string, gasId: string): boolean {
    const thickness = kelo.node.sheetThickness(vertex);
    if (thickness === undefined) {
        kelo.throwError("checkConstraintsLaserSheetCutting(): Thickness not available");
        return false;
    }
    const twoDimRep = kelo.node.twoDimRep(vertex);
    if (twoDimRep === undefined) {
        kelo.throwError("checkConstraintsLaserSheetCutting(): TwoDimRepresentation not available");
        return false;
    }
    const row = getTable("laserSheetCuttingMinArea")
        .filter((entry) => entry.sheetCuttingMaterialId === cuttingMaterialId && entry.laserSheetCuttingGasId === gasId)
        .sort((a, b) => (a.thickness !== b.thickness ? a.thickness - b.thickness : a.area - b.area))
        .find((entry) => entry.thickness >= thickness);
    if (row === undefined) {
        kelo.util.warn(
            'minContourSizeCheck(): No min. contour size entry found in table "laserSheetCuttingMinArea" for thickness ' +
                thickness.toString() +
                ', sheetCuttingMaterialId "' +
                cuttingMaterialId +
                '", and laserSheetCuttingGasId "' +
                gasId +
                '"',
        );
        return false;
    }
    return kelo.cam.util.extractInnerOuterPolygons(twoDimRep).some((iop) => {
        const polygons = [kelo.geo.util.outerPolygon(iop)].concat(kelo.geo.util.innerPolygons(iop));
        return polygons.some((polygon) => kelo.geo.util.volume(polygon) < row.area);
    });
}

function sheetMaterialIdOf(vertex: kelo.Vertex): string | undefined {
    return identifierOf(
        kelo.graph
            .article(vertex)
            .concat([vertex])
            .filter((node) => isCompatibleToNodeUserDataEntry("sheetMaterial", node))
            .map((node) => getNodeUserDataEntry("sheetMaterial", node))
            .find((value) => value !== undefined),
    );
}

function violatesBendLineLength(vertex: kelo.Vertex, thickness: number): boolean {
    const materialId = sheetMaterialIdOf(vertex);
    const bendMaterialId = materialId === undefined ? undefined : mappedBendMaterialId(materialId);
    if (bendMaterialId === undefined) {
        kelo.util.error(
            "bendLineLengthConstraintViolated(): Tables inconsistent.  Expecting mapped bend material for sheetMaterialId " +
                String(materialId),
        );
        return false;
    }
    const row = getTable("bendLineConstraint")
        .filter((entry) => entry.sheetBendingMaterialId === bendMaterialId && entry.thickness - 0.01 <= thickness)
        .reduce<BendLineConstraint | undefined>(
            (best, entry) => (best === undefined || entry.thickness > best.thickness ? entry : best),
            undefined,
        );
    return row !== undefined && computeMaxBendLineNetLength(vertex) > row.maxNetLength;
}

// The lines that can carry a zone: known to the bend data, with a first and a
// last point apart (a zone is laid along that chord).
function bendLinesWithChord(lines: readonly BendLineData[]): number[] {
    return lines
        .filter((line) => {
            const segments = line.segments;
            if (segments.length === 0) {
                return false;
            }
            const from = segments[0].content.from.entries;
            const to = segments[segments.length - 1].content.to.entries;
            return Math.abs(to[0] - from[0]) + Math.abs(to[1] - from[1]) > 1e-4;
        })
        .map((line) => line.bendDescriptor);
}

function violatesContourInBend(vertex: kelo.Vertex, twoDimRep: kelo.TwoDimRepresentation): boolean {
    const lines = kelo.node.computeBendLineData(vertex);
    if (lines === undefined) {
        return false;
    }
    const descriptors = bendLinesWithChord(lines);
    const distances = computeLowerDieAffectDistanceMap(vertex).filter(
        (entry) => descriptors.indexOf(entry.bendDescriptor) >= 0,
    );
    return kelo.cam.bend.affectedSegments(twoDimRep, distances).length > 0;
}

function checkSheetBending(vertex: kelo.Vertex, constraints: Constraints): void {
    const map = kelo.node.dieChoiceMap(vertex);
    if (!Array.isArray(map)) {
        kelo.throwError("checkConstraintsSheetBending(): Missing die choices");
        return;
    }
    const thickness = kelo.node.sheetThickness(vertex);
    if (thickness === undefined) {
        kelo.throwError("checkConstraintsSheetBending(): missing thickness in BendDieChoice");
        return;
    }
    const entries = map.filter(isDieChoiceMapEntry) as DieChoiceMapEntry[];
    constraints.bendDie = entries.length === 0 || entries.some((entry) => entry.bendDieChoice.type === "neutralAxis");
    constraints.bendThickness = entries.some((entry) => Math.abs(entry.bendDieChoice.thickness - thickness) > 0.3);
    const twoDimRep = kelo.node.twoDimRep(vertex);
    constraints.bendAreasNotOverlapping =
        twoDimRep !== undefined && kelo.cam.util.extractOverlappingAreas(twoDimRep).length > 0;
    constraints.contourInBend = twoDimRep !== undefined && violatesContourInBend(vertex, twoDimRep);
    const bendLines = kelo.node.computeBendLineData(vertex);
    constraints.maxBendLineNetLength =
        bendLines !== undefined && bendLines.length > 0 && violatesBendLineLength(vertex, thickness);
    const flanges = kelo.node.computeBendLineFlangeLengths(vertex);
    const safetyDistance = getSettingOrDefault("bendFlangeSafetyDistance");
    const groups = getTable("lowerDieGroup");
    constraints.bendFlangeTooShort = entries.some((entry) => {
        const choice = entry.bendDieChoice;
        const group = groups.find((row) => row.identifier === choice.lowerDieGroupId);
        const line = (bendLines || []).find((data) => data.bendDescriptor === entry.bendDescriptor);
        const flange = (flanges || []).find((data) => data.bendDescriptor === entry.bendDescriptor);
        if (choice.type === "neutralAxis" || group === undefined || line === undefined || flange === undefined) {
            return false;
        }
        return maxLowerDieOpeningWidth(line, flange, safetyDistance) < group.openingWidth;
    });
}

// A sheet node is cut from a format of the tables once its parts are nested
// on one.
function hasSheetFormat(sheetVertex: kelo.Vertex): boolean {
    return nestingTargetBoxForVertex(sheetVertex) !== undefined && kelo.node.sheetThickness(sheetVertex) !== undefined
        && sheetIdForVertex(sheetVertex) !== undefined;
}

// Whether sheet nodes have a format, by kelo.util.toKey: the answer reads
// every node a sheet feeds, so the cutting nodes of one sheet share it.
export interface SheetFormatEntries {
    [sheetVertexKey: string]: boolean | undefined;
}

function hasSheetFormatCached(sheetVertex: kelo.Vertex, entries?: SheetFormatEntries): boolean {
    if (entries === undefined) {
        return hasSheetFormat(sheetVertex);
    }
    const key = kelo.util.toKey(sheetVertex);
    let known = entries[key];
    if (known === undefined) {
        known = hasSheetFormat(sheetVertex);
        entries[key] = known;
    }
    return known;
}

// With `sheetFormats`, a graph that does not change between the calls.
export function checkConstraints(vertex: kelo.Vertex, sheetFormats?: SheetFormatEntries): Constraints {
    const constraints = createConstraints();
    constraints.maxDimensions = violatesMaxDimensionConstraints(vertex);
    constraints.dataValidity = violatesDataValidity(vertex);
    if (isCompatibleToNodeUserDataEntry("sheetMaterial", vertex)) {
        const id = identifierOf(getNodeUserDataEntry("sheetMaterial", vertex));
        constraints.sheetMaterialAvailability =
            id !== undefined && !getTable("sheetMaterial").some((row) => row.identifier === id);
    }
    switch (kelo.node.workStepType(vertex)) {
        case "sheet":
            constraints.sheetAvailability = !hasSheetFormatCached(vertex, sheetFormats);
            break;
        case "sheetCutting": {
            const sources = kelo.graph.sources(vertex);
            constraints.sheetAvailability = sources.length !== 1 || kelo.node.workStepType(sources[0]) !== "sheet"
                || !hasSheetFormatCached(sources[0], sheetFormats);
            if (kelo.node.processType(vertex) === "laserSheetCutting") {
                checkLaserSheetCutting(vertex, constraints);
            }
            break;
        }
        case "sheetBending":
            checkSheetBending(vertex, constraints);
            break;
        case "tubeCutting": {
            constraints.profileSupport = kelo.node.tubeProfileGeometry(vertex) === undefined;
            const tube = constraints.profileSupport ? undefined : tubeForVertex(vertex);
            constraints.tubeAvailability = tube === undefined;
            if (tube !== undefined) {
                const processId = kelo.node.processId(vertex);
                constraints.tubeCuttingProcessCompatibility = !getTable("tubeCuttingProcessMapping").some((row) =>
                    row.processId === processId && row.tubeMaterialId === tube.tubeMaterialId);
            }
            break;
        }
        case "tube":
            constraints.tubeNestingAvailability = kelo.node.tubeNestingResult(vertex) === undefined;
            break;
        case "userDefinedBase":
            constraints.dataCompleteness = getArticleName(vertex) === "";
            break;
        case "userDefined": {
            constraints.userDefinedProcessId = kelo.node.processId(vertex) === "";
            if (kelo.node.processType(vertex) === "transport") {
                const sources = kelo.graph.sources(vertex);
                constraints.transportSource =
                    sources.length !== 1 || kelo.node.workStepType(sources[0]) !== "packaging";
            }
            break;
        }
        default:
            break;
    }
    return constraints;
}
