// Which dies may bend each bend line of a bending node, and how far a die
// reaches into the flat part next to a bend.
//
// Only functions touch kelo: hook engines lack some of its objects.

import type {
    BendDieChoice,
    BendLineData,
    DieChoiceMapEntry,
    DieGroupPriority,
    Segment,
} from "./generated/typeguard.js";
import type { BendLineEngravingMode } from "./bend_line_engraving_mode.js";
import { isBendLineEngraved, isBendLineEngravingMode } from "./bend_line_engraving_mode.js";
import type { Color } from "./generated/enum.js";
import type { BendRateParameters, BendTimeParameters, SceneStyle, Tube, TubeProfile } from "./generated/typeguard.js";
import { isTubeProfileGeometry } from "./generated/typeguard.js";
import { getSharedDataEntry } from "./shared_data.js";
import { addSheetTappingNumbersToScene, addSheetTappingTextToScene, computeTappingCandidates } from "./sheet_tapping_utils.js";
import { tubeCuttingLayerNumbers } from "./tubecutting_util.js";
import { isTappingDataEntry } from "./userdata_config.js";
import { getSettingOrDefault } from "./settings_table.js";
import type { Box2, Sheet } from "./generated/typeguard.js";
import {
    computeNumPartsPerTube,
    defaultSheetModulus,
    grossTubeConsumption,
    NestingExtent,
    sheetConsumptionOfNestings,
    sheetFilterSheetIds,
    SheetModulusRule,
} from "./sheet_util.js";
import {
    computeTubeVolume,
    getTable,
    getTubesInStock,
    lookUpDensity,
    lookUpSheetId,
    tubeProfileForGeometry,
} from "./table_utils.js";
import {
    collectNodeUserDataEntries,
    getNodeUserDataEntry,
    isCompatibleToNodeUserDataEntry,
    isUserData,
    UserData,
    userDataAccess,
} from "./userdata_utils.js";
import { assert, bbDimensionX, bbDimensionY, isEqual, lexicographicObjectLess } from "./utils.js";

export interface BendDieChoiceCandidates {
    bendDescriptor: number;
    bendDieChoices: BendDieChoice[];
}

export function mappedSheetCuttingMaterialId(sheetMaterialId: string): string | undefined {
    const row = getTable("sheetCuttingMaterialMapping").find((entry) => entry.sheetMaterialId === sheetMaterialId);
    if (row === undefined) {
        kelo.util.error(
            "mappedSheetCuttingMaterialId(): no mapped laser sheet cutting material available for sheetMaterialId \"" +
                sheetMaterialId +
                "\"",
        );
        return undefined;
    }
    return row.sheetCuttingMaterialId;
}

export function mappedBendMaterialId(sheetMaterialId: string): string | undefined {
    const row = getTable("sheetBendingMaterialMapping").find((entry) => entry.sheetMaterialId === sheetMaterialId);
    if (row === undefined || typeof row.sheetBendingMaterialId !== "string") {
        kelo.util.error("mappedBendMaterialId(): Material not mapped to bend-material.");
        return undefined;
    }
    return row.sheetBendingMaterialId;
}

export function maxLowerDieOpeningWidth(
    bendLineData: Readonly<BendLineData>,
    flangeLength: { flangeLengthLhs: number; flangeLengthRhs: number },
    extraFlangeLength: number,
): number {
    const angle = Math.min(0.85 * Math.PI, Math.abs(bendLineData.bendAngle));
    const factor = Math.cos(angle / 2);
    const f0 = Math.max(0, flangeLength.flangeLengthLhs - extraFlangeLength);
    const f1 = Math.max(0, flangeLength.flangeLengthRhs - extraFlangeLength);
    return 2 * Math.min(factor * f0, factor * f1);
}

function point(segment: Segment, end: "from" | "to"): [number, number] {
    return segment.content[end].entries;
}

function bendLineLength(bendLineData: Readonly<BendLineData>): number {
    const segments = bendLineData.segments;
    if (segments.length === 0) {
        return 0;
    }
    const a = point(segments[0], "from");
    const b = point(segments[segments.length - 1], "to");
    return Math.sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]));
}

// Whether the group's dies come in units long enough for the bend line; a
// group without dies in the table is not limited.
function passesDieUnitTest(
    groupId: string,
    dies: readonly { identifier: string; groupId: string }[],
    units: readonly { dieId: string; multiplicity: number; dimX: number }[],
    length: number,
): boolean {
    const groupDies = dies.filter((die) => die.groupId === groupId);
    if (groupDies.length === 0) {
        return true;
    }
    return groupDies.some((die) => {
        const total = units
            .filter((unit) => unit.dieId === die.identifier)
            .reduce((sum, unit) => sum + unit.multiplicity * unit.dimX, 0);
        return total >= length;
    });
}

function singleSheetMaterial(vertex: kelo.Vertex): string | undefined {
    const values = collectNodeUserDataEntries("sheetMaterial", vertex, userDataAccess.self | userDataAccess.article);
    if (values.length !== 1 || !isUserData(values[0]) || typeof values[0]["identifier"] !== "string") {
        return undefined;
    }
    return values[0]["identifier"] as string;
}

export function computeBendDieChoiceCandidates(vertex: kelo.Vertex): BendDieChoiceCandidates[] {
    const materialId = singleSheetMaterial(vertex);
    if (materialId === undefined) {
        kelo.util.error("computeBendDieChoiceCandidates(): Expecting exactly one material");
        return [];
    }
    const bendMaterialId = mappedBendMaterialId(materialId);
    if (bendMaterialId === undefined) {
        kelo.util.error("computeBendDieChoiceCandidates(): no bend material available");
        return [];
    }
    const thickness = kelo.node.sheetThickness(vertex);
    if (thickness === undefined) {
        kelo.util.error("computeBendDieChoiceCandidates(): Thickness not available");
        return [];
    }
    const bendLines = kelo.node.computeBendLineData(vertex);
    if (bendLines === undefined) {
        kelo.util.error("computeBendDieChoiceCandidates(): Bend info not available");
        return [];
    }
    const flanges = kelo.node.computeBendLineFlangeLengths(vertex);
    if (flanges === undefined) {
        kelo.util.error("computeBendDieChoiceCandidates(): Flange lengths not available");
        return [];
    }
    const upperDieGroups = getTable("upperDieGroup").slice();
    const lowerDieGroups = getTable("lowerDieGroup").slice();
    // The groups' identifiers as sets: the test runs for every row of the
    // material, thousands in the shipped table.
    const upperIds = new Set<string>(upperDieGroups.map((group) => group.identifier));
    const lowerIds = new Set<string>(lowerDieGroups.map((group) => group.identifier));
    const deductions = getTable("bendDeduction").filter(
        (row) =>
            row.sheetBendingMaterialId === bendMaterialId &&
            upperIds.has(row.upperDieGroupId) &&
            lowerIds.has(row.lowerDieGroupId),
    );
    // The selector takes the rows of the nearest table thickness only (0 takes
    // part, ties keep the earlier row); handing it just those rows gives the
    // same choices and spares it converting the whole table for every bend.
    // A callback, not a loop in this function: the engine compiles a function
    // called for every row, while this one, called once, stays interpreted.
    const nearest = deductions.reduce(
        (best, row) => (Math.abs(row.thickness - thickness) < Math.abs(best - thickness) ? row.thickness : best),
        0,
    );
    const options = deductions.filter((row) => Math.abs(row.thickness - nearest) < 0.05);
    const priorities: Readonly<DieGroupPriority>[] = [];
    getTable("dieGroupPriority")
        .filter((row) => row.sheetBendingMaterialId === bendMaterialId && row.sheetThickness <= thickness + 0.01)
        .slice()
        .sort((lhs, rhs) => rhs.sheetThickness - lhs.sheetThickness)
        .forEach((row) => {
            const taken = priorities.some(
                (kept) => kept.upperDieGroupId === row.upperDieGroupId && kept.lowerDieGroupId === row.lowerDieGroupId,
            );
            if (!taken) {
                priorities.push(row);
            }
        });
    const upperDies = getTable("upperDie").map((die) => ({ identifier: die.identifier, groupId: die.upperDieGroupId }));
    const lowerDies = getTable("lowerDie").map((die) => ({ identifier: die.identifier, groupId: die.lowerDieGroupId }));
    const upperUnits = getTable("upperDieUnit").map((unit) => ({
        dieId: unit.upperDieId,
        multiplicity: unit.multiplicity,
        dimX: unit.dimX,
    }));
    const lowerUnits = getTable("lowerDieUnit").map((unit) => ({
        dieId: unit.lowerDieId,
        multiplicity: unit.multiplicity,
        dimX: unit.dimX,
    }));
    const safetyDistance = getSettingOrDefault("bendFlangeSafetyDistance");
    return bendLines.map((bendLine) => {
        const flange = flanges.find((entry) => entry.bendDescriptor === bendLine.bendDescriptor);
        assert(flange !== undefined, "Bend data inconsistent");
        const query = {
            thickness,
            bendAngle: Math.abs(bendLine.bendAngle),
            maxOpeningWidth: maxLowerDieOpeningWidth(bendLine, flange, safetyDistance),
        };
        const choices = kelo.cam.bend.selectDieGroups(
            options,
            upperDieGroups,
            lowerDieGroups,
            priorities,
            query,
            bendLine.constructedInnerRadius,
        );
        const length = bendLineLength(bendLine);
        return {
            bendDescriptor: bendLine.bendDescriptor,
            bendDieChoices: choices.filter(
                (choice) =>
                    choice.type === "neutralAxis" ||
                    (passesDieUnitTest(choice.upperDieGroupId, upperDies, upperUnits, length) &&
                        passesDieUnitTest(choice.lowerDieGroupId, lowerDies, lowerUnits, length)),
            ),
        };
    });
}

export function computeLowerDieAffectDistanceMapImpl(
    dieChoiceMap: readonly Readonly<DieChoiceMapEntry>[],
    bendLineData: readonly Readonly<BendLineData>[],
    thickness: number,
): { bendDescriptor: number; affectDistance: number }[] {
    const groups = getTable("lowerDieGroup");
    return dieChoiceMap.map((entry) => {
        const choice = entry.bendDieChoice;
        const group = groups.find((row) => row.identifier === choice.lowerDieGroupId);
        if (group === undefined) {
            if (choice.lowerDieGroupId !== "") {
                kelo.util.error(
                    "computeLowerDieAffectDistanceMap(): lower die group not found in table: " + choice.lowerDieGroupId,
                );
            }
            return { bendDescriptor: entry.bendDescriptor, affectDistance: 0 };
        }
        const line = bendLineData.find((data) => data.bendDescriptor === entry.bendDescriptor);
        const angle = line === undefined ? 0 : Math.abs(line.bendAngle);
        const o = group.openingWidth / 2;
        const ro = choice.baseClass.innerRadius + thickness;
        const alpha = Math.min((75 * Math.PI) / 180, angle / 2);
        const straight = (o - Math.sin(alpha) * ro) / Math.cos(alpha);
        return {
            bendDescriptor: entry.bendDescriptor,
            affectDistance: ro * alpha + straight + choice.baseClass.roundDeduction,
        };
    });
}

function isDieChoiceEntry(value: unknown): value is DieChoiceMapEntry {
    return isUserData(value) && typeof value["bendDescriptor"] === "number" && isUserData(value["bendDieChoice"]);
}

// The longest bend line of a bending node, counting only its straight pieces.
export function computeMaxBendLineNetLength(vertex: kelo.Vertex): number {
    const lines = kelo.node.computeBendLineData(vertex);
    assert(lines !== undefined && lines.length > 0, "Expecting valid bend line data");
    let longest = 0;
    for (const line of lines || []) {
        let sum = 0;
        for (const segment of line.segments) {
            if (segment.type === "line") {
                const from = segment.content.from.entries;
                const to = segment.content.to.entries;
                sum += Math.sqrt((to[0] - from[0]) * (to[0] - from[0]) + (to[1] - from[1]) * (to[1] - from[1]));
            }
        }
        longest = Math.max(longest, sum);
    }
    return longest;
}

// Per die choice entry, how far the upper die reaches past the bend line.
export function computeUpperDieAffectDistances(vertex: kelo.Vertex): number[] {
    const lines = kelo.node.computeBendLineData(vertex);
    if (lines === undefined) {
        kelo.util.error("computeUpperDieAffectDistances(): No bend info available for vertex " + kelo.util.toKey(vertex));
        return [];
    }
    const map = kelo.node.dieChoiceMap(vertex);
    if (!Array.isArray(map)) {
        kelo.util.error("computeUpperDieAffectDistances(): die choice missing for vertex " + kelo.util.toKey(vertex));
        return [];
    }
    const groups = getTable("upperDieGroup");
    return map.filter(isDieChoiceEntry).map((entry) => {
        const choice = entry.bendDieChoice;
        const group = groups.find((row) => row.identifier === choice.upperDieGroupId);
        if (group === undefined) {
            if (choice.upperDieGroupId !== "") {
                kelo.util.error(
                    "computeUpperDieAffectDistances(): upper die group not found in table: " + choice.upperDieGroupId,
                );
            }
            return 0;
        }
        const line = lines.find((data) => data.bendDescriptor === entry.bendDescriptor);
        const angle = line === undefined ? 0 : Math.abs(line.bendAngle);
        return (Math.PI - Math.min(angle, (150 * Math.PI) / 180)) * group.radius;
    });
}

// Per die choice entry of a bending node, how far its lower die reaches into
// the flat part on either side of the bend line; empty without the node's
// bend data or thickness.
export function computeLowerDieAffectDistanceMap(
    vertex: kelo.Vertex,
): { bendDescriptor: number; affectDistance: number }[] {
    const map = kelo.node.dieChoiceMap(vertex);
    const lines = kelo.node.computeBendLineData(vertex);
    const thickness = kelo.node.sheetThickness(vertex);
    if (!Array.isArray(map) || lines === undefined || thickness === undefined) {
        return [];
    }
    return computeLowerDieAffectDistanceMapImpl(map.filter(isDieChoiceEntry), lines, thickness);
}

// The engravings of a cut part, then the bend lines its engraving mode (in
// the given user data, the node's own by default) selects, each whole.
export function engravingSegmentsForVertex(
    vertex: kelo.Vertex,
    userData: UserData = kelo.node.userData(vertex),
): Segment[] {
    const twoDimRep = kelo.node.twoDimRep(vertex);
    const segments: Segment[] =
        twoDimRep === undefined ? [] : kelo.geo.util.sceneSegments(kelo.cam.util.extractEngravings(twoDimRep));
    const mode = isCompatibleToNodeUserDataEntry("bendLineEngravingMode", vertex)
        ? getNodeUserDataEntry("bendLineEngravingMode", vertex, userData)
        : undefined;
    if (!isBendLineEngravingMode(mode) || mode === "none") {
        return segments;
    }
    const lines = kelo.node.computeBendLineData(vertex) || [];
    return lines
        .filter((line) => isBendLineEngraved(mode, line.bendAngle))
        .reduce((all, line) => all.concat(line.segments), segments);
}

export interface BendSceneObjectData {
    zValue: number;
    upperDieGroup: string;
    lowerDieGroup: string;
    bendAngle: number;
    innerRadius: number;
    sharpDeduction: number;
}

// What a drawing writes beside each bend line: the dies by their export
// names, the angle, the radius and the sharp deduction.
export function computeBendSceneObjectDatas(vertex: kelo.Vertex): BendSceneObjectData[] {
    const map = kelo.node.dieChoiceMap(vertex);
    if (!Array.isArray(map)) {
        kelo.util.error("computeBendSceneObjectDatas(): dieChoiceArray missing");
        return [];
    }
    const lines = kelo.node.computeBendLineData(vertex);
    if (lines === undefined) {
        kelo.util.error("computeBendSceneObjectDatas(): bendLineData missing");
        return [];
    }
    const entries = map.filter(isDieChoiceEntry);
    if (entries.length !== lines.length) {
        kelo.util.error("computeBendSceneObjectDatas(): inconsistent bend data");
        return [];
    }
    const uppers = getTable("upperDieGroup");
    const lowers = getTable("lowerDieGroup");
    return entries.map((entry) => {
        const choice = entry.bendDieChoice;
        const line = lines.find((data) => data.bendDescriptor === entry.bendDescriptor);
        if (line === undefined) {
            kelo.util.info(JSON.stringify(lines));
            return kelo.throwError("Cannot find BendDescriptor " + entry.bendDescriptor.toString() + " in bendLineData");
        }
        const upper = uppers.find((row) => row.identifier === choice.upperDieGroupId);
        const lower = lowers.find((row) => row.identifier === choice.lowerDieGroupId);
        return {
            zValue: 1,
            upperDieGroup: upper === undefined ? "" : upper.exportIdentifier,
            lowerDieGroup: lower === undefined ? "" : lower.exportIdentifier,
            bendAngle: line.bendAngle,
            innerRadius: choice.baseClass.innerRadius,
            sharpDeduction: choice.sharpDeduction,
        };
    });
}

export interface SceneSceneData {
    material: string;
    thickness: number;
    identifier: string;
    comment: string;
    globalMaterial: string;
}

function distinctSheetMaterialIds(vertices: readonly kelo.Vertex[]): string[] {
    const ids: string[] = [];
    for (const vertex of vertices) {
        if (!isCompatibleToNodeUserDataEntry("sheetMaterial", vertex)) {
            continue;
        }
        const value = getNodeUserDataEntry("sheetMaterial", vertex);
        const id = isUserData(value) ? value["identifier"] : undefined;
        if (typeof id === "string" && ids.indexOf(id) < 0) {
            ids.push(id);
        }
    }
    return ids;
}

// The header of a node's drawing: its material as the machine names it, the
// material of the whole part, the thickness, and a name made unique by time
// and node.
export function computeSceneSceneData(vertex: kelo.Vertex): SceneSceneData {
    const related = [vertex].concat(kelo.graph.reaching(vertex), kelo.graph.reachable(vertex));
    const ids = distinctSheetMaterialIds(related);
    const globalMaterial = ids.length === 1 ? ids[0] : "";
    let material = globalMaterial;
    const type = kelo.node.workStepType(vertex);
    if (globalMaterial !== "" && (type === "sheetBending" || type === "sheetCutting")) {
        const mapped =
            type === "sheetBending" ? mappedBendMaterialId(globalMaterial) : mappedSheetCuttingMaterialId(globalMaterial);
        material = mapped === undefined ? "" : mapped;
    }
    const thickness = kelo.node.sheetThickness(vertex);
    return {
        material,
        thickness: thickness === undefined ? 0 : thickness,
        identifier: new Date().toISOString() + "_" + kelo.util.toKey(kelo.node.rootId(vertex)) + "_",
        comment: "",
        globalMaterial,
    };
}

function distinctIdentifiers(
    entry: "sheetMaterial" | "tubeMaterial",
    vertices: readonly kelo.Vertex[],
): string[] {
    const ids: string[] = [];
    for (const vertex of vertices) {
        if (!isCompatibleToNodeUserDataEntry(entry, vertex)) {
            continue;
        }
        const value = getNodeUserDataEntry(entry, vertex);
        const id = isUserData(value) ? value["identifier"] : undefined;
        if (typeof id === "string" && ids.indexOf(id) < 0) {
            ids.push(id);
        }
    }
    return ids;
}

// The first vertex's article and everything reachable from it.
function articleAndReachable(article: readonly kelo.Vertex[]): kelo.Vertex[] {
    const first = article[0];
    return kelo.graph.article(first).concat(kelo.graph.reachable(first));
}

// The volume of material a node stands for, in mm3; absent where the data
// are not there. Sheets and tubes count their consumption: the sheets a
// nesting uses, each of the nesting's format and the node's thickness, or the
// bars a tube cut takes, each of the bar's length and its profile's section.
export function nodeVolume(vertex: kelo.Vertex): number | undefined {
    const type = kelo.node.workStepType(vertex);
    if (type === "sheet") {
        return sheetNodeVolume(vertex);
    }
    if (type === "tube") {
        return tubeNodeVolume(vertex);
    }
    const twoDimRep = kelo.node.twoDimRep(vertex);
    const thickness = kelo.node.sheetThickness(vertex);
    if (twoDimRep !== undefined && thickness !== undefined) {
        return thickness * kelo.cam.util.twoDimRepVolume(twoDimRep);
    }
    const own = kelo.node.assembly(vertex);
    const assembly = own !== undefined ? own : kelo.node.inputAssembly(vertex);
    return assembly === undefined ? undefined : kelo.geo.util.volume(assembly);
}

function sheetNodeVolume(sheetVertex: kelo.Vertex): number | undefined {
    const thickness = kelo.node.sheetThickness(sheetVertex);
    const box = nestingTargetBoxForVertex(sheetVertex);
    if (thickness === undefined || box === undefined) {
        return undefined;
    }
    const consumption = computeSheetConsumption(sheetVertex);
    return consumption === undefined ? undefined : consumption * thickness * bbDimensionX(box) * bbDimensionY(box);
}

function tubeNodeVolume(tubeVertex: kelo.Vertex): number | undefined {
    const cutting = kelo.graph.reachable(tubeVertex).find((node) => kelo.node.workStepType(node) === "tubeCutting");
    if (cutting === undefined || !isTubeProfileGeometry(kelo.node.tubeProfileGeometry(cutting))) {
        return undefined;
    }
    const tube = tubeForVertex(cutting);
    const consumption = tube === undefined ? undefined : grossTubeConsumptionForVertex(cutting, tube);
    return tube === undefined || consumption === undefined ? undefined : consumption * computeTubeVolume(tube);
}

// The mass of one piece of an article in kg; absent where a density or a
// volume is missing.
export function computeArticleMass(article: readonly kelo.Vertex[]): number | undefined {
    if (article.length === 0) {
        return undefined;
    }
    const types = article.map((vertex) => kelo.node.workStepType(vertex));
    const first = article[0];
    if (types.indexOf("joining") >= 0) {
        let sum = 0;
        for (const source of kelo.graph.sources(first)) {
            const mass = computeArticleMass(kelo.graph.article(source));
            if (mass === undefined) {
                return undefined;
            }
            sum += mass * kelo.graph.sourceMultiplicity(source, first);
        }
        return sum;
    }
    const isType = (wanted: readonly string[]) => (vertex: kelo.Vertex) =>
        wanted.indexOf(kelo.node.workStepType(vertex)) >= 0;
    if (article.some(isType(["sheet", "sheetCutting", "sheetBending"]))) {
        const ids = distinctIdentifiers("sheetMaterial", articleAndReachable(article));
        assert(ids.length === 1, "Expecting exactly one material");
        const row = getTable("sheetMaterialDensity").find((entry) => entry.sheetMaterialId === ids[0]);
        const sheet = article.find(isType(["sheet"]));
        const volumeNode = sheet !== undefined ? sheet : article.find(isType(["sheetCutting", "sheetBending"]));
        const volume = volumeNode === undefined ? undefined : nodeVolume(volumeNode);
        return row === undefined || volume === undefined ? undefined : volume * row.density * 1e-9;
    }
    if (article.some(isType(["tube", "tubeCutting"]))) {
        const ids = distinctIdentifiers("tubeMaterial", articleAndReachable(article));
        assert(ids.length <= 1, "Expecting at most one material");
        if (ids.length === 0) {
            return undefined;
        }
        const row = getTable("tubeMaterialDensity").find((entry) => entry.tubeMaterialId === ids[0]);
        const tube = article.find(isType(["tube"]));
        const volumeNode = tube !== undefined ? tube : article.find(isType(["tubeCutting"]));
        const volume = volumeNode === undefined ? undefined : nodeVolume(volumeNode);
        return row === undefined || volume === undefined ? undefined : volume * row.density * 1e-9;
    }
    return undefined;
}

export function computeNodeMass(vertex: kelo.Vertex): number | undefined {
    return computeArticleMass(kelo.graph.article(vertex));
}

export interface SceneConfig {
    bendLineShowLabels: boolean;
    bendLineShowAffectedSegments: boolean;
    sheetTappingLabelMode: "names" | "indices";
    tubeCuttingShowTubeContours: boolean;
    tubeCuttingShowVirtualCuts: boolean;
}

const defaultSceneConfig: SceneConfig = {
    bendLineShowLabels: false,
    bendLineShowAffectedSegments: false,
    sheetTappingLabelMode: "names",
    tubeCuttingShowTubeContours: false,
    tubeCuttingShowVirtualCuts: false,
};

function completeSceneConfig(partial: Partial<SceneConfig>): SceneConfig {
    const config = { ...defaultSceneConfig };
    for (const key of Object.keys(defaultSceneConfig) as (keyof SceneConfig)[]) {
        const value = partial[key];
        if (value !== undefined) {
            (config as { [key: string]: unknown })[key] = value;
        }
    }
    return config;
}

function layerColor(layerNumber: number): Color {
    const colors: { [layerNumber: number]: Color } = {
        0: "closedContour",
        1: "closedContour",
        2: "engraving",
        3: "green",
        4: "cyan",
        5: "blue",
        6: "magenta",
        7: "white",
        8: "red",
    };
    const color = colors[layerNumber];
    return color === undefined ? "closedContour" : color;
}

// A long bend line is engraved at its two ends only, `length` each.
function engravedPieces(segment: Segment, length: number): Segment[] {
    const from = segment.content.from.entries;
    const to = segment.content.to.entries;
    const l = Math.sqrt((to[0] - from[0]) * (to[0] - from[0]) + (to[1] - from[1]) * (to[1] - from[1]));
    if (segment.type !== "line" || length === 0 || l < 4 * length) {
        return [segment];
    }
    const at = (t: number): { entries: [number, number] } => ({
        entries: [from[0] + (t * (to[0] - from[0])) / l, from[1] + (t * (to[1] - from[1])) / l],
    });
    return [
        { type: "line", content: { from: segment.content.from, to: at(length) } },
        { type: "line", content: { from: at(l - length), to: segment.content.to } },
    ];
}

function addBendLineEngravings(scene: kelo.Scene, vertex: kelo.Vertex): kelo.Scene {
    const mode = isCompatibleToNodeUserDataEntry("bendLineEngravingMode", vertex)
        ? getNodeUserDataEntry("bendLineEngravingMode", vertex)
        : undefined;
    if (!isBendLineEngravingMode(mode) || mode === "none") {
        return scene;
    }
    const length = getSharedDataEntry("bendLineEngravingLength");
    const lines = kelo.node.computeBendLineData(vertex) || [];
    const pieces = (selected: BendLineEngravingMode) =>
        lines
            .filter((line) => isBendLineEngraved(selected, line.bendAngle))
            .reduce<Segment[]>(
                (all, line) => all.concat(...line.segments.map((segment) => engravedPieces(segment, length))),
                [],
            );
    const style = (strokeStyle: "continuous" | "dashed"): SceneStyle => ({
        strokeWidth: 1,
        strokeColor: "engraving",
        strokeStyle,
        zValue: 4,
    });
    let result = scene;
    if (mode === "upwardOnly" || mode === "all") {
        result = kelo.geo.util.addSegmentsToScene(result, pieces("upwardOnly"), style("continuous"));
    }
    if (mode === "downwardOnly" || mode === "all") {
        result = kelo.geo.util.addSegmentsToScene(result, pieces("downwardOnly"), style("dashed"));
    }
    return result;
}

function addBendDrawing(
    scene: kelo.Scene,
    vertex: kelo.Vertex,
    twoDimRep: kelo.TwoDimRepresentation | undefined,
    config: SceneConfig,
): kelo.Scene {
    const lines = kelo.node.computeBendLineData(vertex) || [];
    let result = kelo.geo.util.addBendLinesToScene(
        scene,
        config.bendLineShowLabels,
        lines,
        computeBendSceneObjectDatas(vertex),
    );
    result = addBendLineEngravings(result, vertex);
    if (config.bendLineShowAffectedSegments && twoDimRep !== undefined) {
        const affected = kelo.cam.bend.affectedSegments(twoDimRep, computeLowerDieAffectDistanceMap(vertex));
        result = kelo.geo.util.addSegmentsToScene(result, affected, { strokeWidth: 2, strokeColor: "blue" });
        const overlaps = kelo.cam.util.extractOverlappingAreas(twoDimRep);
        if (overlaps.length > 0) {
            result = kelo.geo.util.addInnerOuterPolygonsToScene(result, overlaps, {
                strokeWidth: 1,
                strokeColor: "magenta",
            });
        }
    }
    return result;
}

function addTappingLabels(
    scene: kelo.Scene,
    vertex: kelo.Vertex,
    twoDimRep: kelo.TwoDimRepresentation | undefined,
    config: SceneConfig,
): kelo.Scene {
    if (config.sheetTappingLabelMode === "names") {
        const data = getNodeUserDataEntry("sheetTappingData", vertex);
        const entries = Array.isArray(data) ? data.filter(isTappingDataEntry) : [];
        const transformation = kelo.node.twoDimRepTransformation(vertex);
        return entries.length === 0 || transformation === undefined
            ? scene
            : addSheetTappingTextToScene(scene, entries, transformation);
    }
    const iops = twoDimRep === undefined ? [] : kelo.cam.util.extractInnerOuterPolygons(twoDimRep);
    assert(iops.length === 1, "Expecting one InnerOuterPolygon");
    const thickness = kelo.node.sheetThickness(vertex);
    return addSheetTappingNumbersToScene(scene, computeTappingCandidates(iops[0], thickness === undefined ? 0 : thickness));
}

// The 2D drawing of a node: its contours (or its tube-cutting layers), and by
// process its bend-line engravings, its bend lines with their dies, or its
// tapping labels.
export function sceneForVertex(vertex: kelo.Vertex, partialConfig: Partial<SceneConfig>): kelo.Scene {
    const config = completeSceneConfig(partialConfig);
    const twoDimRep = kelo.node.twoDimRep(vertex);
    const layered = kelo.node.layered(vertex);
    assert(twoDimRep === undefined || layered === undefined, "Expecting either layered or twoDimRep");
    let scene = kelo.geo.util.createScene(computeSceneSceneData(vertex));
    const process = kelo.node.processType(vertex);
    if (twoDimRep !== undefined) {
        const style: SceneStyle = { strokeWidth: 1, strokeColor: "closedContour" };
        if (process === "sheet") {
            scene = kelo.cam.util.addNestingToScene(scene, twoDimRep, style);
        } else {
            scene = kelo.geo.util.addInnerOuterPolygonsToScene(
                scene,
                kelo.cam.util.extractInnerOuterPolygons(twoDimRep),
                style,
            );
            scene = kelo.geo.util.combineScenes([scene, kelo.cam.util.extractEngravings(twoDimRep)]);
        }
    } else if (layered !== undefined) {
        const isTubeCutting = kelo.node.workStepType(vertex) === "tubeCutting";
        for (const layer of kelo.geo.util.layers(layered)) {
            if (isTubeCutting && layer.number === tubeCuttingLayerNumbers.tubeOutlines && !config.tubeCuttingShowTubeContours) {
                continue;
            }
            scene = kelo.geo.util.addLayersToScene(scene, layered, [layer.descriptor], {
                strokeWidth: 1,
                strokeColor: layerColor(layer.number),
            });
        }
    }
    switch (process) {
        case "sheetCutting":
        case "laserSheetCutting":
            return addBendLineEngravings(scene, vertex);
        case "dieBending":
            return addBendDrawing(scene, vertex, twoDimRep, config);
        case "sheetTapping":
            return addTappingLabels(scene, vertex, twoDimRep, config);
        default:
            return scene;
    }
}

export function defaultSceneForVertex(vertex: kelo.Vertex): kelo.Scene {
    return sceneForVertex(vertex, {});
}

export function createSceneForVertex(vertex: kelo.Vertex, labels: boolean, affectedSegments: boolean): kelo.Scene {
    kelo.util.warn("createSceneForVertex() is deprecated.  Consider using sceneForVertex() instead.");
    return sceneForVertex(vertex, { bendLineShowLabels: labels, bendLineShowAffectedSegments: affectedSegments });
}

// The number of bend lines of a bending node: its die choices.
export function sheetBendingWsNumBendLines(vertex: kelo.Vertex): number | undefined {
    const type = kelo.node.workStepType(vertex);
    if (type !== "sheetBending") {
        return kelo.throwError("sheetBendingWsNumBendLines(): unexpected workStepType: " + type);
    }
    const map = kelo.node.dieChoiceMap(vertex);
    return Array.isArray(map) ? map.length : undefined;
}

function cutRepresentation(vertex: kelo.Vertex, message: string): kelo.TwoDimRepresentation {
    const type = kelo.node.workStepType(vertex);
    if (type !== "sheetCutting") {
        return kelo.throwError(message + type);
    }
    const twoDimRep = kelo.node.twoDimRep(vertex);
    return twoDimRep === undefined ? kelo.throwError("TwoDimRepresentation missing") : twoDimRep;
}

// Each piece counts once, and each of its holes once more.
export function sheetCuttingWsContourCount(vertex: kelo.Vertex): number {
    const twoDimRep = cutRepresentation(vertex, "sheetCuttingWSContourCount(): unexpected workStepType:");
    return kelo.cam.util
        .extractInnerOuterPolygons(twoDimRep)
        .reduce((count, iop) => count + 1 + kelo.geo.util.innerPolygons(iop).length, 0);
}

export function sheetCuttingWsContourLength(vertex: kelo.Vertex): number {
    const twoDimRep = cutRepresentation(vertex, "sheetCuttingWsContourLength(): unexpected workStepType: ");
    return kelo.cam.util.extractInnerOuterPolygons(twoDimRep).reduce((length, iop) => {
        const polygons = [kelo.geo.util.outerPolygon(iop)].concat(kelo.geo.util.innerPolygons(iop));
        return polygons.reduce((sum, polygon) => sum + kelo.geo.util.circumference(polygon), length);
    }, 0);
}

export function nodeLaserSheetCuttingGasId(vertex: kelo.Vertex): string | undefined {
    if (!isCompatibleToNodeUserDataEntry("cuttingGas", vertex)) {
        return undefined;
    }
    const gas = getNodeUserDataEntry("cuttingGas", vertex);
    const id = isUserData(gas) ? gas["identifier"] : undefined;
    return typeof id === "string" ? id : undefined;
}

export function boundingBox3d(vertex: kelo.Vertex): import("./generated/typeguard.js").Box3 | undefined {
    const own = kelo.node.assembly(vertex);
    const assembly = own !== undefined ? own : kelo.node.inputAssembly(vertex);
    return assembly === undefined ? undefined : kelo.geo.util.boundingBox3d(assembly);
}

// The end of the graph: the first node, article by article, that is made
// from something and goes into nothing.
export function finalVertex(): kelo.Vertex | undefined {
    for (const article of kelo.graph.articles()) {
        for (const vertex of article) {
            if (kelo.graph.sources(vertex).length > 0 && kelo.graph.targets(vertex).length === 0) {
                return vertex;
            }
        }
    }
    return undefined;
}

// A sheet node answers for its first target.
export function getAssociatedSheetMaterialId(vertex: kelo.Vertex): string {
    let node = vertex;
    if (kelo.node.workStepType(vertex) === "sheet") {
        const targets = kelo.graph.targets(vertex);
        assert(targets.length > 0, "Expecting at least one target");
        node = targets[0];
    }
    const ids = distinctIdentifiers("sheetMaterial", kelo.graph.article(node).concat(kelo.graph.reachable(node)));
    if (ids.length !== 1) {
        return kelo.throwError(
            "Expecting exactly one material. Found materials: " + JSON.stringify(ids.map((identifier) => ({ identifier }))),
        );
    }
    return ids[0];
}

export function isSubJoining(vertex: kelo.Vertex): boolean {
    if (kelo.node.workStepType(vertex) !== "joining") {
        return false;
    }
    const targets = kelo.graph.targets(vertex);
    return targets.length === 1 && kelo.node.workStepType(targets[0]) === "joining";
}

export function getAllSubJoinings(): kelo.Vertex[] {
    return kelo.graph.vertices().filter(isSubJoining);
}

export function computeArticleTwoDimRepVolume(article: readonly kelo.Vertex[]): number | undefined {
    if (article.length === 1 && kelo.node.workStepType(article[0]) === "sheet") {
        return undefined;
    }
    for (const vertex of article) {
        const twoDimRep = kelo.node.twoDimRep(vertex);
        if (twoDimRep !== undefined) {
            return kelo.cam.util.twoDimRepVolume(twoDimRep);
        }
    }
    return undefined;
}

// The readers of a nesting; the hook engine has no cam.nest2.
interface Nest2Readers {
    nestingDescriptors(twoDimRep: kelo.TwoDimRepresentation): number[];
    nestingBoundingBox(twoDimRep: kelo.TwoDimRepresentation, descriptor: number): Box2;
    nestingTargetBoundary(twoDimRep: kelo.TwoDimRepresentation, descriptor: number): kelo.Polygon;
    nestingMultiplicity(twoDimRep: kelo.TwoDimRepresentation, descriptor: number): number;
    netVolumeNestedParts(twoDimRep: kelo.TwoDimRepresentation, descriptor: number, threshold: number): number;
}

function nest2Readers(): Nest2Readers | undefined {
    return (kelo.cam as { nest2?: Nest2Readers }).nest2;
}

interface SheetNesting {
    twoDimRep: kelo.TwoDimRepresentation;
    nest2: Nest2Readers;
    descriptors: number[];
}

// A sheet node holds a nesting once its parts are nested onto a format.
function sheetNesting(sheetVertex: kelo.Vertex): SheetNesting | undefined {
    const nest2 = nest2Readers();
    const twoDimRep = kelo.node.twoDimRep(sheetVertex);
    if (nest2 === undefined || twoDimRep === undefined) {
        return undefined;
    }
    const descriptors = nest2.nestingDescriptors(twoDimRep);
    return descriptors.length === 0 ? undefined : { twoDimRep, nest2, descriptors };
}

// The sheets a sheet node is cut from, one count per nesting layout; none
// without a nesting.
export function sheetNestingMultiplicities(sheetVertex: kelo.Vertex): number[] {
    const nesting = sheetNesting(sheetVertex);
    return nesting === undefined ? []
        : nesting.descriptors.map((descriptor) => nesting.nest2.nestingMultiplicity(nesting.twoDimRep, descriptor));
}

export function nestingTargetBoxForVertex(sheetVertex: kelo.Vertex): Box2 | undefined {
    const nesting = sheetNesting(sheetVertex);
    return nesting === undefined ? undefined
        : kelo.geo.util.boundingBox2d(nesting.nest2.nestingTargetBoundary(nesting.twoDimRep, 0));
}

// The format whose outline the nesting was made on.
export function sheetIdForVertex(sheetVertex: kelo.Vertex,
    sheetTable: readonly Readonly<Sheet>[] = getTable("sheet")): string | undefined {
    const thickness = kelo.node.sheetThickness(sheetVertex);
    assert(thickness !== undefined, "Expecting valid thickness");
    const box = nestingTargetBoxForVertex(sheetVertex);
    if (box === undefined) {
        return undefined;
    }
    return lookUpSheetId(box, thickness as number, getAssociatedSheetMaterialId(sheetVertex),
        sheetFilterSheetIds(sheetVertex), sheetTable);
}

function sheetModulusRule(sheetId: string): SheetModulusRule {
    const row = getTable("sheetModulus").find((entry) => entry.sheetId === sheetId);
    return row === undefined ? defaultSheetModulus
        : { xModulus: row.xModulus, yModulus: row.yModulus, applyToAll: row.applyToAll };
}

// Sheets consumed by the node's nesting, as a real number.
export function computeSheetConsumption(sheetVertex: kelo.Vertex,
    sheetTable: readonly Readonly<Sheet>[] = getTable("sheet")): number | undefined {
    const nesting = sheetNesting(sheetVertex);
    if (nesting === undefined) {
        return undefined;
    }
    const target = nestingTargetBoxForVertex(sheetVertex);
    assert(target !== undefined, "Execting valid target box");
    const sheetId = sheetIdForVertex(sheetVertex, sheetTable);
    if (sheetId === undefined) {
        return undefined;
    }
    const extents: NestingExtent[] = nesting.descriptors.map((descriptor) => {
        const box = nesting.nest2.nestingBoundingBox(nesting.twoDimRep, descriptor);
        return {
            multiplicity: nesting.nest2.nestingMultiplicity(nesting.twoDimRep, descriptor),
            boxX: bbDimensionX(box),
            boxY: bbDimensionY(box),
        };
    });
    return sheetConsumptionOfNestings(extents, bbDimensionX(target as Box2), bbDimensionY(target as Box2),
        sheetModulusRule(sheetId));
}

// The sheets the nested parts themselves cover, holes above the scrap
// threshold taken out.
export function computeSheetConsumptionNestedParts(sheetVertex: kelo.Vertex): number | undefined {
    const nesting = sheetNesting(sheetVertex);
    if (nesting === undefined) {
        return undefined;
    }
    const target = nestingTargetBoxForVertex(sheetVertex) as Box2;
    const threshold = getSettingOrDefault("sheetScrapAreaThreshold");
    const area = nesting.descriptors.reduce((sum, descriptor) =>
        sum + nesting.nest2.nestingMultiplicity(nesting.twoDimRep, descriptor)
            * nesting.nest2.netVolumeNestedParts(nesting.twoDimRep, descriptor, threshold), 0);
    return area / (bbDimensionX(target) * bbDimensionY(target));
}

// Mass of one whole sheet of the nesting's format in kg; 0 before nesting.
export function computeCompleteSingleSheetMass(sheetVertex: kelo.Vertex): number {
    if (kelo.node.twoDimRep(sheetVertex) === undefined) {
        return 0;
    }
    const sheetTable = getTable("sheet");
    const sheetId = sheetIdForVertex(sheetVertex, sheetTable);
    assert(sheetId !== undefined, "Expecting valid sheet id");
    const sheet = sheetTable.find((row) => row.identifier === sheetId);
    assert(sheet !== undefined, "Expecting valid sheet");
    const format = sheet as Readonly<Sheet>;
    const density = lookUpDensity(format.sheetMaterialId);
    const thickness = kelo.node.sheetThickness(sheetVertex) as number;
    return density === undefined ? 0 : thickness * format.dimX * format.dimY * density;
}

export type BendTimeParams = Omit<BendTimeParameters, "sheetBendingMaterialId" | "thickness" | "bendLineNetLength">;
export type BendRateParams = Omit<BendRateParameters, "sheetBendingMaterialId" | "thickness" | "bendLineNetLength">;

const neutralBendTimeParams: BendTimeParams = {
    setupTimeFactor: 1,
    setupTimeDelta: 0,
    setupTimePerBendFactor: 1,
    setupTimePerBendDelta: 0,
    unitTimeFactor: 1,
    unitTimeDelta: 0,
    unitTimePerBendFactor: 1,
    unitTimePerBendDelta: 0,
};

const neutralBendRateParams: BendRateParams = { hourlyRateFactor: 1, hourlyRateDelta: 0 };

interface BendParameterRow {
    sheetBendingMaterialId: string;
    thickness: number;
    bendLineNetLength: number;
}

// Of the rows of the node's bend material up to its thickness, those of the
// greatest thickness; of these the longest bend line the node's longest one
// does not exceed.
function lookUpBendParameterRow<T extends BendParameterRow>(vertex: kelo.Vertex, rows: readonly T[]): T | undefined {
    const thickness = kelo.node.sheetThickness(vertex);
    if (thickness === undefined) {
        return kelo.throwError("Expecting sheet actualThickness");
    }
    const maxThickness = thickness + 0.01;
    const sheetMaterialId = getAssociatedSheetMaterialId(vertex);
    const mapping = getTable("sheetBendingMaterialMapping").find((row) => row.sheetMaterialId === sheetMaterialId);
    if (mapping === undefined) {
        return kelo.throwError(
            "Tables inconsistent.  Expecting bend material for sheetMaterialId " + sheetMaterialId,
        );
    }
    const maxLength = computeMaxBendLineNetLength(vertex) + 0.01;
    const candidates = rows.filter(
        (row) => row.sheetBendingMaterialId === mapping.sheetBendingMaterialId && row.thickness <= maxThickness,
    );
    if (candidates.length === 0) {
        return undefined;
    }
    const thickest = candidates.reduce((best, row) => Math.max(best, row.thickness), candidates[0].thickness);
    return candidates
        .filter((row) => Math.abs(row.thickness - thickest) <= 0.01)
        .sort((a, b) => b.bendLineNetLength - a.bendLineNetLength)
        .find((row) => row.bendLineNetLength <= maxLength);
}

export function lookUpBendTimeParams(vertex: kelo.Vertex, table?: readonly BendTimeParameters[]): BendTimeParams {
    const row = lookUpBendParameterRow(vertex, table === undefined ? getTable("bendTimeParameters") : table);
    if (row === undefined) {
        return { ...neutralBendTimeParams };
    }
    return {
        setupTimeFactor: row.setupTimeFactor,
        setupTimeDelta: row.setupTimeDelta,
        setupTimePerBendFactor: row.setupTimePerBendFactor,
        setupTimePerBendDelta: row.setupTimePerBendDelta,
        unitTimeFactor: row.unitTimeFactor,
        unitTimeDelta: row.unitTimeDelta,
        unitTimePerBendFactor: row.unitTimePerBendFactor,
        unitTimePerBendDelta: row.unitTimePerBendDelta,
    };
}

export function lookUpBendRateParams(vertex: kelo.Vertex, table?: readonly BendRateParameters[]): BendRateParams {
    const row = lookUpBendParameterRow(vertex, table === undefined ? getTable("bendRateParameters") : table);
    return row === undefined
        ? { ...neutralBendRateParams }
        : { hourlyRateFactor: row.hourlyRateFactor, hourlyRateDelta: row.hourlyRateDelta };
}

// Bending nodes that share their setup: the same dies, the same bend time and
// rate parameters, and the same sheet. With the setting off, none share.
export function computeDieSharingPartitions(vertices: readonly kelo.Vertex[]): kelo.Vertex[][] {
    for (const vertex of vertices) {
        assert(kelo.node.processType(vertex) === "dieBending", "Expecting process type dieBending");
    }
    if (!getSettingOrDefault("dieBendingSetupTimeDistributionEnabled")) {
        return vertices.map((vertex) => [vertex]);
    }
    const keyOf = (vertex: kelo.Vertex) => {
        const map = kelo.node.dieChoiceMap(vertex);
        const dies = (Array.isArray(map) ? map.filter(isDieChoiceEntry) : [])
            .map((entry) => ({
                upperDieGroupId: entry.bendDieChoice.upperDieGroupId,
                lowerDieGroupId: entry.bendDieChoice.lowerDieGroupId,
            }))
            .sort(lexicographicObjectLess);
        const sheet = kelo.graph.reaching(vertex).find((node) => kelo.node.workStepType(node) === "sheet");
        assert(sheet !== undefined, "Expecting sheet vertex");
        return { dies, time: lookUpBendTimeParams(vertex), rate: lookUpBendRateParams(vertex), sheet };
    };
    const partitions: { key: ReturnType<typeof keyOf>; members: kelo.Vertex[] }[] = [];
    for (const vertex of vertices) {
        const key = keyOf(vertex);
        const partition = partitions.find((entry) => isEqual(entry.key, key));
        if (partition === undefined) {
            partitions.push({ key, members: [vertex] });
        } else {
            partition.members.push(vertex);
        }
    }
    return partitions.map((entry) => entry.members);
}

export function isTestReportRequiredForSheet(sheetVertex: kelo.Vertex): boolean {
    return kelo.graph.reachable(sheetVertex).some((vertex) => {
        if (!isCompatibleToNodeUserDataEntry("testReportRequired", vertex)) {
            return false;
        }
        return getNodeUserDataEntry("testReportRequired", vertex) === true;
    });
}

function singleTubeEntryId(entry: "tubeMaterial" | "tubeSpecification", vertex: kelo.Vertex): string | undefined {
    const ids: string[] = [];
    for (const node of kelo.graph.article(vertex).concat(kelo.graph.reachable(vertex))) {
        if (!isCompatibleToNodeUserDataEntry(entry, node)) {
            continue;
        }
        const value = getNodeUserDataEntry(entry, node);
        const id = isUserData(value) ? value["identifier"] : undefined;
        if (typeof id === "string" && ids.indexOf(id) < 0) {
            ids.push(id);
        }
    }
    assert(ids.length <= 1, "Expecting at most one matching entry");
    return ids.length === 0 ? undefined : ids[0];
}

export function getTubeMaterialId(vertex: kelo.Vertex): string | undefined {
    return singleTubeEntryId("tubeMaterial", vertex);
}

export function getTubeSpecificationId(vertex: kelo.Vertex): string | undefined {
    return singleTubeEntryId("tubeSpecification", vertex);
}

export function getTubeMaterialIdOrThrow(vertex: kelo.Vertex): string {
    const id = getTubeMaterialId(vertex);
    assert(id !== undefined, "Expecting valid tube material id");
    return id as string;
}

export function getTubeSpecificationIdOrThrow(vertex: kelo.Vertex): string {
    const id = getTubeSpecificationId(vertex);
    assert(id !== undefined, "Expecting valid tube specification id");
    return id as string;
}

// The profile row of a tube-cutting node's geometry; absent when the node has
// no profile or no row matches it.
export function tubeProfileForVertex(
    vertex: kelo.Vertex,
    profiles: readonly Readonly<TubeProfile>[] = getTable("tubeProfile"),
): Readonly<TubeProfile> | undefined {
    const geometry = kelo.node.tubeProfileGeometry(vertex);
    if (!isTubeProfileGeometry(geometry)) {
        return undefined;
    }
    return tubeProfileForGeometry(geometry, profiles);
}

// The stock bar a tube-cutting node is cut from: of its profile, tube material
// and specification, long enough for the part and the clamping, the longest.
export function tubeForVertex(vertex: kelo.Vertex): Readonly<Tube> | undefined {
    const profile = tubeProfileForVertex(vertex);
    const materialId = getTubeMaterialId(vertex);
    const specificationId = getTubeSpecificationId(vertex);
    if (profile === undefined || materialId === undefined || specificationId === undefined) {
        return undefined;
    }
    const length = kelo.node.profileExtrusionLength(vertex);
    if (length === undefined) {
        return undefined;
    }
    const minLength = length + getSettingOrDefault("tubeClampingLength");
    let best: Readonly<Tube> | undefined;
    for (const tube of getTubesInStock()) {
        if (tube.tubeProfileId === profile.identifier && tube.tubeMaterialId === materialId
            && tube.tubeSpecificationId === specificationId && tube.dimX >= minLength
            && (best === undefined || tube.dimX > best.dimX)) {
            best = tube;
        }
    }
    return best;
}

// Bars a tube-cutting node uses for all its pieces, as a real number.
export function grossTubeConsumptionForVertex(
    vertex: kelo.Vertex,
    tube: Readonly<Tube> | undefined = tubeForVertex(vertex),
): number | undefined {
    if (tube === undefined) {
        return undefined;
    }
    const length = kelo.node.profileExtrusionLength(vertex);
    if (length === undefined) {
        return undefined;
    }
    return grossTubeConsumption(kelo.node.multiplicity(vertex), computeNumPartsPerTube(tube, length));
}


// Geometry of a node: coloured areas, names, problem faces, renderings and
// which node a part of an assembly stands for.

import type { AssemblyPath, GeometryEntity } from "./generated/typeguard.js";
import { isBaseProcessType } from "./process_utils.js";
import { asyncRenderDefaultPng, computeEntityFaceArea, recursiveSubAssemblies } from "./utils.js";

// Everything the article's last node is made of, and that node.
export function collectSubGraphVertices(article: readonly kelo.Vertex[]): kelo.Vertex[] {
    const last = article[article.length - 1];
    return kelo.graph.reaching(last).concat([last]);
}

function ownOrInputAssembly(vertex: kelo.Vertex): kelo.Assembly | undefined {
    const own = kelo.node.assembly(vertex);
    return own !== undefined ? own : kelo.node.inputAssembly(vertex);
}

// The area the node's colouring commands cover.
export function computeCommandsFaceArea(vertex: kelo.Vertex): number {
    const assembly = kelo.node.assembly(vertex);
    assert(assembly !== undefined, "Expecting assembly");
    assert(kelo.node.workStepType(vertex) === "transform", "Expecting WorkStepType transform");
    let area = 0;
    for (const command of kelo.node.commands(vertex)) {
        if (command.type !== "setColor") {
            continue;
        }
        for (const entity of command.content.entities) {
            area += computeEntityFaceArea(assembly, entity);
        }
    }
    return area;
}

// Characters that no file name on the systems users save to may hold.
const nameProposalForbidden = /[/:*?"<>|\n\r\\]/g;

export function computeNameProposal(vertex: kelo.Vertex): string {
    const input = kelo.node.inputAssembly(vertex);
    const assembly = input !== undefined ? input : kelo.node.assembly(vertex);
    const name = assembly === undefined ? "" : kelo.geo.assembly.name(assembly).replace(nameProposalForbidden, "_").trim();
    if (name !== "") {
        return name;
    }
    const processType = kelo.node.processType(vertex);
    if (isBaseProcessType(processType)) {
        return kelo.util.translate(processType) + "_0";
    }
    return kelo.util.translate("Article") + "_0";
}

// Faces the unfolding or the tube analysis could not place; their paths are
// relative to the body they were found on.
export function extractGeometryErrorEntities(vertex: kelo.Vertex): GeometryEntity[] {
    const indicators = kelo.node.camReplyStateIndicators(vertex);
    const result: GeometryEntity[] = [];
    for (const type of ["sheetCutting", "sheetBending", "tubeCutting"]) {
        const entry = indicators[type] as
            | { replyStateIndicators?: { undetectedFeatures?: { unassignedFaceDescriptors?: number[] } } }
            | undefined;
        const features = entry === undefined || entry.replyStateIndicators === undefined
            ? undefined
            : entry.replyStateIndicators.undetectedFeatures;
        if (features === undefined || features.unassignedFaceDescriptors === undefined) {
            continue;
        }
        for (const face of features.unassignedFaceDescriptors) {
            result.push({ assemblyPath: { indices: [] }, descriptor: { type: "face", content: { value: face } } });
        }
    }
    return result;
}

export function problematicGeometryAsm(vertex: kelo.Vertex): kelo.Assembly | undefined {
    const input = kelo.node.inputAssembly(vertex);
    if (input === undefined) {
        return undefined;
    }
    const withBody = [input].concat(recursiveSubAssemblies(input)).find(
        (assembly) => kelo.geo.assembly.brep(assembly) !== undefined,
    );
    if (withBody === undefined) {
        return undefined;
    }
    return kelo.geo.assembly.setEntityColors(withBody, extractGeometryErrorEntities(vertex), { entries: [1, 0, 0] });
}

export interface PngFuture {
    vertex: kelo.Vertex;
    future: kelo.Future;
}

// Simple models first, so that their pictures are ready while the large
// ones still render.
export function createPngFutures(vertices: readonly kelo.Vertex[]): PngFuture[] {
    const jobs: { vertex: kelo.Vertex; assembly: kelo.Assembly; size: number }[] = [];
    for (const vertex of vertices) {
        const assembly = ownOrInputAssembly(vertex);
        if (assembly !== undefined) {
            jobs.push({ vertex, assembly, size: recursiveSubAssemblies(assembly).length });
        }
    }
    jobs.sort((lhs, rhs) => lhs.size - rhs.size);
    return jobs.map((job) => ({ vertex: job.vertex, future: asyncRenderDefaultPng(job.assembly) }));
}

const assemblyPathVertexTypes: readonly string[] = [
    "sheetCutting",
    "tubeCutting",
    "sheetBending",
    "userDefinedBase",
    "transform",
];

export function findVertexForAssemblyPath(vertex: kelo.Vertex, path: AssemblyPath): kelo.Vertex | undefined {
    const assembly = kelo.node.assembly(vertex);
    if (assembly === undefined) {
        return undefined;
    }
    const resolved = kelo.geo.assembly.resolvePath(assembly, path);
    if (resolved === undefined) {
        return undefined;
    }
    const candidates = [vertex]
        .concat(collectSubGraphVertices(kelo.graph.article(vertex)))
        .filter((candidate) => assemblyPathVertexTypes.indexOf(kelo.node.workStepType(candidate)) >= 0);
    return candidates.find((candidate) => {
        const own = kelo.node.assembly(candidate);
        return (
            own !== undefined &&
            [own].concat(recursiveSubAssemblies(own)).some((part) => kelo.geo.util.isIsomorphic(part, resolved))
        );
    });
}
