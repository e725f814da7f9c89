// Changes a shop customer makes to the parts of an order: the processes that
// follow the laser cut, and the writable attributes of the nodes.

import { checkGraphAxioms } from "../lib/axioms.js";
import type { ProcessType } from "../lib/generated/enum.js";
import type { SheetMaterial } from "../lib/generated/typeguard.js";
import { isSegment, isSheetMaterial } from "../lib/generated/typeguard.js";
import { addConstAssembly, appendNode, changeNodeProcessId, changeNodeUserData, deleteNode } from "../lib/graph_manipulator.js";
import { createManufacturingStateCache } from "../lib/manufacturing_state_util.js";
import { isComponentArticle } from "../lib/graph_utils.js";
import { createPngFutures } from "../lib/node_utils.js";
import { getSettingOrDefault } from "../lib/settings_table.js";
import { getTable } from "../lib/table_utils.js";
import { createUpdatedNodeUserData, isCompatibleToNodeUserDataEntry } from "../lib/userdata_utils.js";
import { checkIdentifierInTable, checkNumberInRange, sheetThicknessRange } from "../lib/input_checks.js";
import { thicknessEquivalence } from "../lib/constants.js";
import { listOf, numberForm, recordOf, stringForm, tested } from "../lib/value_forms.js";
import {
    assert,
    bbDimensionX,
    bbDimensionY,
    isBoolean,
    rootIdToVertex,
    textPrefix,
} from "../lib/utils.js";
import { getArticleName } from "../lib/workstep_util.js";
import { createEntry, createCsv } from "./export_bom.js";
import type { BomEntry } from "./export_bom.js";
import { createCalcCache } from "./export_calc_cache.js";
import { createInternalCalc } from "./export_calculation.js";
import { createGraphRepresentation } from "./export_graph_representation.js";
import type { GraphRepresentation } from "./export_graph_representation.js";
import { createProjectObj } from "./cli_shop_project_json.js";
import { applyGraphNodeWritableAttributesToRootIds, checkGraphNodeWritableAttributes } from "./cli_shop_graph_manipulator.js";
import type { AdditionalProcess, UserDataEntryChange, VertexKeyWithChangeData } from "./cli_shop_interface.js";

// The steps behind a laser cut, in the order they are done; within a group
// the types are alternatives.
const additionalProcessGroups: readonly (readonly ProcessType[])[] = [
    ["automaticMechanicalDeburring", "manualMechanicalDeburring"],
    ["slideGrinding"],
    ["userDefinedCountersinking"],
    ["sheetTapping", "userDefinedThreading"],
];

function groupOf(processType: ProcessType): number {
    const index = additionalProcessGroups.findIndex((group) => group.indexOf(processType) >= 0);
    return index < 0 ? 0 : index;
}

// The node a step of the given type goes behind: the nearest earlier step of
// the chain that exists, else the laser cut itself.
export function findSource(laserCutVertex: kelo.Vertex, processType: ProcessType): kelo.Vertex {
    if (kelo.node.workStepType(laserCutVertex) !== "sheetCutting") {
        return kelo.throwError("findSource(): Wrong workStepType of source node");
    }
    const reachable = kelo.graph.reachable(laserCutVertex);
    for (let group = groupOf(processType) - 1; group >= 0; --group) {
        for (const type of additionalProcessGroups[group]) {
            const found = reachable.find((vertex) => kelo.node.processType(vertex) === type);
            if (found !== undefined) {
                return found;
            }
        }
    }
    return laserCutVertex;
}

interface NodeKind {
    // The types that count as this kind of node.
    types: readonly ProcessType[];
    // The type and identifier of a new node.
    processType: ProcessType;
    processId: string;
    // The name that messages start with.
    caller: string;
}

function hasType(vertex: kelo.Vertex, types: readonly ProcessType[]): boolean {
    return types.indexOf(kelo.node.processType(vertex)) >= 0;
}

function applyEntries(vertex: kelo.Vertex, entries: readonly UserDataEntryChange[]): boolean {
    let userData = kelo.node.userData(vertex);
    for (const entry of entries) {
        userData = createUpdatedNodeUserData(entry.key, vertex, entry.value, userData);
    }
    return changeNodeUserData(vertex, userData);
}

function addNode(laserCutVertex: kelo.Vertex, kind: NodeKind, entries?: readonly UserDataEntryChange[]): boolean {
    const source = findSource(laserCutVertex, kind.processType);
    const sourceRootId = kelo.node.rootId(source);
    const existing = kelo.graph.targets(source).find((target) => hasType(target, kind.types));
    let isNew = false;
    if (existing === undefined) {
        if (appendNode(source, kind.processType, kind.processId) === undefined) {
            kelo.util.error(kind.caller + ": Injecting failed");
            return false;
        }
        isNew = true;
    }
    const targets = kelo.graph.targets(rootIdToVertex(sourceRootId));
    if (targets.length !== 1) {
        return kelo.throwError(kind.caller + ": Injecting failed");
    }
    const rootId = kelo.node.rootId(targets[0]);
    if (isNew && !changeNodeProcessId(targets[0], kind.processId, true)) {
        return false;
    }
    if (entries !== undefined && entries.length > 0 && !applyEntries(rootIdToVertex(rootId), entries)) {
        return false;
    }
    checkGraphAxioms();
    return true;
}

function removeNode(laserCutVertex: kelo.Vertex, kind: NodeKind, strictTargets: boolean): boolean {
    const source = findSource(laserCutVertex, kind.processType);
    const targets = kelo.graph.targets(source);
    if (targets.length !== 1) {
        if (strictTargets) {
            kelo.util.error("removeSheetTappingNode(): Wrong number of targets:" + targets.length.toString());
            return false;
        }
        return true;
    }
    if (!hasType(targets[0], kind.types)) {
        return true;
    }
    if (!deleteNode(targets[0])) {
        return false;
    }
    checkGraphAxioms();
    return true;
}

function hasProcessOfType(type: ProcessType): boolean {
    return getTable("process").some((row) => row.type === type);
}

const deburringTypes: readonly ProcessType[] = ["automaticMechanicalDeburring", "manualMechanicalDeburring"];

function deburringKind(): NodeKind {
    const caller = "addMechanicalDeburringNode()";
    if (hasProcessOfType("automaticMechanicalDeburring")) {
        return {
            types: deburringTypes,
            processType: "automaticMechanicalDeburring",
            processId: "automaticMechanicalDeburringId",
            caller,
        };
    }
    if (hasProcessOfType("manualMechanicalDeburring")) {
        return {
            types: deburringTypes,
            processType: "manualMechanicalDeburring",
            processId: "manualMechanicalDeburringId",
            caller,
        };
    }
    return kelo.throwError("addMechanicalDeburringNode(): No deburring process found");
}

function tappingKind(): NodeKind {
    if (!hasProcessOfType("sheetTapping")) {
        return kelo.throwError("addSheetTappingNode(): No tapping process found");
    }
    return { types: ["sheetTapping"], processType: "sheetTapping", processId: "sheetTappingId", caller: "addSheetTappingNode()" };
}

function simpleKind(processType: ProcessType, processId: string): NodeKind {
    return { types: [processType], processType, processId, caller: "addAdditionalNode()" };
}

export function addMechanicalDeburringNode(vertex: kelo.Vertex, entries?: readonly UserDataEntryChange[]): boolean {
    return addNode(vertex, deburringKind(), entries);
}

export function addSheetTappingNode(vertex: kelo.Vertex, entries?: readonly UserDataEntryChange[]): boolean {
    return addNode(vertex, tappingKind(), entries);
}

function applyAdditionalProcess(rootId: kelo.GraphNodeRootId, request: AdditionalProcess): boolean {
    const vertex = rootIdToVertex(rootId);
    const entries = request.userDataEntries;
    switch (request.process) {
        case "mechanicalDeburring":
            if (request.addNode) {
                return addMechanicalDeburringNode(vertex, entries);
            }
            // Removal needs no process row: any deburring node goes.
            return removeNode(
                vertex,
                { types: deburringTypes, processType: "automaticMechanicalDeburring", processId: "", caller: "" },
                false,
            );
        case "tapping":
            if (request.addNode) {
                return addSheetTappingNode(vertex, entries);
            }
            return removeNode(
                vertex,
                { types: ["sheetTapping"], processType: "sheetTapping", processId: "", caller: "" },
                true,
            );
        case "slideGrinding":
        case "countersinking":
        case "threading": {
            const kind =
                request.process === "slideGrinding"
                    ? simpleKind("slideGrinding", "slideGrindingId")
                    : request.process === "countersinking"
                      ? simpleKind("userDefinedCountersinking", "userDefinedCountersinkingId")
                      : simpleKind("userDefinedThreading", "userDefinedThreadingId");
            return request.addNode ? addNode(vertex, kind, entries) : removeNode(vertex, kind, false);
        }
    }
}

function hasAttributes(request: VertexKeyWithChangeData): boolean {
    return request.attributes !== undefined && Object.keys(request.attributes).length > 0;
}

function hasAdditionalProcesses(request: VertexKeyWithChangeData): boolean {
    return request.additionalProcesses !== undefined && request.additionalProcesses.length > 0;
}

function rootIdOfKey(key: string, vertices: readonly kelo.Vertex[]): kelo.GraphNodeRootId {
    const vertex = vertices.find((candidate) => kelo.util.toKey(candidate) === key);
    if (vertex === undefined) {
        return kelo.throwError("No vertex found for key " + textPrefix(key));
    }
    return kelo.node.rootId(vertex);
}

// Vertex keys name the graph as the request was made; they are turned into
// root ids before the first change, which gives nodes new vertices.
export function applyChangesToVertices(requests: readonly VertexKeyWithChangeData[]): boolean {
    if (requests.length === 0 || requests.some((request) => !hasAttributes(request) && !hasAdditionalProcesses(request))) {
        return false;
    }
    requests.forEach((request) => checkGraphNodeWritableAttributes("applyChangesToVertices()", request.attributes));
    const vertices = kelo.graph.vertices();
    const processRequests = requests
        .filter(hasAdditionalProcesses)
        .map((request) => ({ rootId: rootIdOfKey(request.vertexKey, vertices), processes: request.additionalProcesses }));
    const attributeRequests = requests
        .filter(hasAttributes)
        .map((request) => ({ rootId: rootIdOfKey(request.vertexKey, vertices), attributes: request.attributes }));

    for (const request of processRequests) {
        for (const process of request.processes) {
            if (!applyAdditionalProcess(request.rootId, process)) {
                return false;
            }
        }
    }
    checkGraphAxioms();

    return applyGraphNodeWritableAttributesToRootIds(attributeRequests);
}

export interface PartCreationInformation {
    segments: import("../lib/generated/typeguard.js").Segment[];
    thickness: number;
    name: string;
    material: SheetMaterial;
    gasId: string;
}

// The form of a drawn part, member by member, so that a refused part names
// the member that is wrong.
export const partCreationInformationForm = recordOf<PartCreationInformation>({
    segments: listOf(tested(isSegment, "a segment {type: \"line\" or \"arc\", content}")),
    thickness: numberForm,
    name: stringForm,
    material: tested(
        isSheetMaterial,
        "a row of table sheetMaterial {identifier: string, name: string, description: string}",
    ),
    gasId: stringForm,
});

export function isPartCreationInformation(value: unknown): value is PartCreationInformation {
    return partCreationInformationForm.test(value);
}

// The new part must be the sheet-metal part it was drawn as: an outline too
// small for its thickness is taken as a bought part, or as a sheet of another
// thickness laid on its side.
function checkSimplePartNode(vertex: kelo.Vertex, part: PartCreationInformation, iop: kelo.InnerOuterPolygon): void {
    const box = kelo.geo.util.boundingBox2d(iop);
    const drawn =
        "addSimplePart(): thickness " +
        JSON.stringify(part.thickness) +
        " mm gives no sheet-metal part of this outline (" +
        JSON.stringify(bbDimensionX(box)) +
        " x " +
        JSON.stringify(bbDimensionY(box)) +
        " mm)";
    const thickness = kelo.node.sheetThickness(vertex);
    if (!isCompatibleToNodeUserDataEntry("sheetMaterial", vertex) || thickness === undefined) {
        kelo.throwError(drawn + "; expecting a thickness well below the outline's sides");
    }
    if (!thicknessEquivalence(thickness, part.thickness)) {
        kelo.throwError(
            drawn +
                ": it is taken as a sheet of " +
                JSON.stringify(thickness) +
                " mm; expecting a thickness well below the outline's sides",
        );
    }
}

// An extruded flat part; the cutting gas goes to the first node of the new
// part that takes one, which need not be the new node itself.
export function addSimplePart(part: PartCreationInformation): void {
    checkNumberInRange("addSimplePart()", "thickness", part.thickness, sheetThicknessRange());
    checkIdentifierInTable(
        "addSimplePart()",
        "material",
        part.material.identifier,
        "sheetMaterial",
        getTable("sheetMaterial"),
    );
    checkIdentifierInTable("addSimplePart()", "gasId", part.gasId, "laserSheetCuttingGas", getTable("laserSheetCuttingGas"));
    const iop = kelo.geo.util.createIop(part.segments);
    assert(iop !== undefined, "Expecting valid iop");
    const assembly = kelo.geo.assembly.fromIop(iop as kelo.InnerOuterPolygon, part.thickness, part.name);
    const added = addConstAssembly(assembly);
    assert(added !== undefined, "Expecting valid vertex");
    const rootId = kelo.node.rootId(added as kelo.Vertex);
    let vertex = rootIdToVertex(rootId);
    checkSimplePartNode(vertex, part, iop as kelo.InnerOuterPolygon);
    assert(
        changeNodeUserData(vertex, createUpdatedNodeUserData("sheetMaterial", vertex, part.material)),
        "Expecting sheetMaterial to be set",
    );
    vertex = rootIdToVertex(rootId);
    const candidates = [vertex].concat(kelo.graph.reaching(vertex));
    const target = candidates.find((candidate) => isCompatibleToNodeUserDataEntry("cuttingGas", candidate));
    if (target !== undefined) {
        changeNodeUserData(target, createUpdatedNodeUserData("cuttingGas", target, { identifier: part.gasId }));
    }
}

export function serializeProject(): string {
    return kelo.util.arrayBufferToString(kelo.util.toBase64(kelo.graph.serialize()));
}

export interface ShopBackendDataConfig {
    bomEnabled: boolean;
    graphRepEnabled: boolean;
}

export function isShopBackendDataConfig(value: unknown): value is ShopBackendDataConfig {
    if (typeof value !== "object" || value === null || Array.isArray(value)) {
        return false;
    }
    const record = value as { [key: string]: unknown };
    return isBoolean(record["bomEnabled"]) && isBoolean(record["graphRepEnabled"]);
}

interface BomFile {
    name: string;
    base64Data: string;
}

const bomResourceTypes: readonly ProcessType[] = [
    "automaticMechanicalDeburring",
    "dieBending",
    "laserSheetCutting",
    "manualMechanicalDeburring",
    "userDefinedCountersinking",
    "userDefinedThreading",
    "sheetTapping",
];

function componentArticles(): kelo.Vertex[][] {
    return kelo.graph.articles().filter((article) => isComponentArticle(article));
}

function bomResources(articles: readonly kelo.Vertex[][], representation: GraphRepresentation): { [type: string]: BomFile[] } {
    const resources = representation.resources as unknown as { [name: string]: { [vertexKey: string]: unknown } | undefined };
    const result: { [type: string]: BomFile[] } = {};
    bomResourceTypes.forEach((type) => (result[type] = []));
    articles.forEach((article, itemNumber) => {
        const name = article.length === 0 ? "unknown" : getArticleName(article[0]) || "unknown";
        const prefix = itemNumber.toString() + "_" + name;
        for (const type of bomResourceTypes) {
            const vertex = article.find((member) => kelo.node.processType(member) === type);
            if (vertex === undefined) {
                continue;
            }
            const key = kelo.util.toKey(vertex);
            const attachments = resources["attachments"] === undefined ? undefined : resources["attachments"][key];
            if (Array.isArray(attachments)) {
                for (const attachment of attachments as { name: string; data: string }[]) {
                    result[type].push({ name: prefix + "_" + attachment.name, base64Data: attachment.data });
                }
            }
            const files: [string, string][] = [
                ["dxfs", ".dxf"],
                ["geos", ".geo"],
                ["inputSteps", ".step"],
            ];
            for (const [resource, suffix] of files) {
                const entries = resources[resource];
                const data = entries === undefined ? undefined : entries[key];
                if (typeof data === "string") {
                    result[type].push({ name: prefix + suffix, base64Data: data });
                }
            }
        }
    });
    return result;
}

// One set of caches and render futures serves all documents of the request,
// so every node's times, costs and state are computed once.
export function createShopBackendProjectData(
    knownVertices: readonly kelo.Vertex[],
    config: ShopBackendDataConfig = { bomEnabled: true, graphRepEnabled: true },
): { [key: string]: unknown } {
    const stateCache = createManufacturingStateCache();
    const calcCache = createCalcCache();
    const pngFutures = createPngFutures(kelo.graph.vertices());
    const representation =
        config.graphRepEnabled || config.bomEnabled
            ? createGraphRepresentation({ type: "actualMultiplicity" }, pngFutures, calcCache)
            : undefined;
    let bomCsv: string | undefined;
    let resources: { [type: string]: BomFile[] } | undefined;
    const csvLocale = getSettingOrDefault("csvLocale");
    if (config.bomEnabled && representation !== undefined) {
        const articles = componentArticles();
        const entries: BomEntry[] = articles.map((article, itemNumber) => createEntry(article, itemNumber, calcCache));
        bomCsv = createCsv(entries, csvLocale);
        resources = bomResources(articles, representation);
    }
    const calcHtml = kelo.documentCreator.renderIntoHtml(createInternalCalc(pngFutures, calcCache), {
        orientation: "portrait",
    });
    return {
        projectObject: createProjectObj(knownVertices, pngFutures, undefined, calcCache, stateCache),
        graphRepresentation: representation,
        bomCsv,
        bomResources: resources,
        calcHtml,
        csvLocale,
    };
}
