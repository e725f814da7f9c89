// Reading, writing and merging node user data, the initial values of a new
// node, and how far a node is processed again when its user data change: the
// graph handler's hooks computeNodeProcessingState and mergeUserData.
//
// Only functions touch kelo: hook engines lack some of its objects.

import type { GraphNodeProcessingState, WorkStepType } from "./generated/enum.js";
import type { Tube, TubeMaterial, TubeSpecification } from "./generated/typeguard.js";
import { isAttachment } from "./generated/typeguard.js";
import { getSharedDataEntry } from "./shared_data.js";
import { getTable } from "./table_utils.js";
import {
    ArticleUserData,
    createNodeUserDataStringIndex,
    isCompatibleToNodeUserDataEntryImpl,
    isNodeUserDataEntryType,
    NodeUserDataContext,
    NodeUserDataEntry,
    nodeUserDataConfig,
    nodeUserDataEntries,
} from "./userdata_config.js";
import {
    computeInitialCuttingGas,
    computeInitialPackaging,
    computeInitialSheetMaterial,
    computeInitialTubeMaterial,
    computeInitialTubeSpecification,
    InitialValueContext,
} from "./userdata_initial_values.js";
import { assert, assertDebug, isArray, isEqual, isObject, isString } from "./utils.js";

// The node of an article that carries the article's data: the one whose
// work-step type ranks first. Here, below the user data, which need it to
// tell the signature node.
const signatureRanks: { readonly [T in WorkStepType]: number } = {
    sheetBending: 0,
    sheetCutting: 1,
    tubeCutting: 2,
    joining: 3,
    userDefinedBase: 4,
    sheet: 5,
    tube: 6,
    userDefined: 7,
    packaging: 8,
    transform: 9,
    undefined: 10,
};

// Pairs (dominant, dominated): an article holding both types is signed by
// the first.
const signatureDominance: readonly (readonly [WorkStepType, WorkStepType])[] = [
    ["sheetBending", "sheetCutting"],
    ["sheetCutting", "userDefined"],
    ["sheetCutting", "transform"],
    ["sheetCutting", "packaging"],
    ["sheetCutting", "sheet"],
    ["joining", "userDefined"],
    ["joining", "transform"],
    ["joining", "packaging"],
    ["userDefinedBase", "userDefined"],
    ["userDefinedBase", "transform"],
];

export function computeSignatureWst(workStepTypes: readonly WorkStepType[]): WorkStepType {
    const signature = workStepTypes.reduce<WorkStepType>(
        (best, type) => (signatureRanks[type] < signatureRanks[best] ? type : best),
        "undefined",
    );
    assertDebug(
        () => signatureDominance.every(([dominant, dominated]) => signature !== dominated
            || workStepTypes.indexOf(dominant) < 0),
        "Expecting the dominant work-step type as signature",
    );
    return signature;
}

export function isSignatureWst(type: WorkStepType, articleTypes: readonly WorkStepType[]): boolean {
    return computeSignatureWst(articleTypes) === type;
}

export function isSignatureVertex(vertex: kelo.Vertex, article: readonly kelo.Vertex[] = kelo.graph.article(vertex)): boolean {
    const types = article.map((member) => kelo.node.workStepType(member));
    return isSignatureWst(kelo.node.workStepType(vertex), types);
}

export function getArticleSignatureVertex(article: readonly kelo.Vertex[]): kelo.Vertex {
    const type = computeSignatureWst(article.map((member) => kelo.node.workStepType(member)));
    const vertex = article.find((member) => kelo.node.workStepType(member) === type);
    assert(vertex !== undefined, "Expecting valid signature node");
    return vertex;
}

export type UserData = { [key: string]: unknown };

const processingStateOrder: readonly GraphNodeProcessingState[] = [
    "CreateWorkStep",
    "UpdateWorkStep",
    "CreateSources",
    "FillFromSources",
    "AfterFillFromSources",
    "Finished",
];

export function isUserData(value: unknown): value is UserData {
    return isObject(value) && value !== null && !Array.isArray(value);
}

export function nodeUserDataContextForVertex(vertex: kelo.Vertex): NodeUserDataContext {
    return {
        workStepType: kelo.node.workStepType(vertex),
        processType: kelo.node.processType(vertex),
        isSignatureNode: isSignatureVertex(vertex),
        isInitialNode: kelo.node.isInitial(vertex),
    };
}

export function isCompatibleToNodeUserDataEntry(name: NodeUserDataEntry, vertex: kelo.Vertex): boolean {
    return isCompatibleToNodeUserDataEntryImpl(name, nodeUserDataContextForVertex(vertex));
}

function quoted(text: string): string {
    return "\"" + text + "\"";
}

export function getNodeUserDataEntry(
    name: NodeUserDataEntry,
    vertex: kelo.Vertex,
    userData: UserData = kelo.node.userData(vertex),
): unknown {
    const context = nodeUserDataContextForVertex(vertex);
    if (!isCompatibleToNodeUserDataEntryImpl(name, context)) {
        return kelo.throwError(
            "Get UserData entry " +
                quoted(name) +
                " for incompatible vertex with key " +
                quoted(kelo.util.toKey(vertex)),
        );
    }
    const value = userData[createNodeUserDataStringIndex(name, context)];
    return isNodeUserDataEntryType(name, value) ? value : undefined;
}

export function getNodeUserDataEntryOrThrow(
    name: NodeUserDataEntry,
    vertex: kelo.Vertex,
    userData: UserData = kelo.node.userData(vertex),
): unknown {
    const value = getNodeUserDataEntry(name, vertex, userData);
    if (value === undefined && !isNodeUserDataEntryType(name, undefined)) {
        return kelo.throwError(
            "No UserData entry for key " + quoted(name) + " and vertex " + quoted(kelo.util.toKey(vertex)),
        );
    }
    return value;
}

export function createUpdatedNodeUserData(
    name: NodeUserDataEntry,
    vertex: kelo.Vertex,
    value: unknown,
    userData: UserData = kelo.node.userData(vertex),
): UserData {
    const context = nodeUserDataContextForVertex(vertex);
    if (!isCompatibleToNodeUserDataEntryImpl(name, context)) {
        return kelo.throwError(
            "Set UserData entry " +
                quoted(name) +
                " for incompatible vertex with key " +
                quoted(kelo.util.toKey(vertex)),
        );
    }
    userData[createNodeUserDataStringIndex(name, context)] = value;
    return userData;
}

function identifierOf(value: unknown): unknown {
    return isUserData(value) ? value["identifier"] : undefined;
}

function withoutRepeats(values: readonly unknown[]): unknown[] {
    const result: unknown[] = [];
    for (const value of values) {
        if (!result.some((taken) => isEqual(taken, value))) {
            result.push(value);
        }
    }
    return result;
}

// When two values of an entry count as the same.
export function isCloseNodeUserDataValue(name: NodeUserDataEntry, lhs: unknown, rhs: unknown): boolean {
    switch (name) {
        case "sheetMaterial":
        case "cuttingGas":
        case "packaging":
            return identifierOf(lhs) === identifierOf(rhs);
        case "tubeMaterial":
        case "tubeSpecification":
            if (lhs === undefined || rhs === undefined) {
                return lhs === rhs;
            }
            return identifierOf(lhs) === identifierOf(rhs);
        case "sheetTappingData": {
            if (!Array.isArray(lhs) || !Array.isArray(rhs) || lhs.length !== rhs.length) {
                return false;
            }
            return lhs.every((element, index) => {
                const other = rhs[index];
                return (
                    isUserData(element) &&
                    isUserData(other) &&
                    identifierOf(element["screwThread"]) === identifierOf(other["screwThread"]) &&
                    isEqual(element["center3"], other["center3"])
                );
            });
        }
        case "sheetFilterSheetIds":
            return (
                Array.isArray(lhs) && Array.isArray(rhs) && isEqual(withoutRepeats(lhs), withoutRepeats(rhs))
            );
        default:
            return isEqual(lhs, rhs);
    }
}

// The distinct values of an entry over the node and the nodes the flags name.
export const userDataAccess = { self: 1, reaching: 2, reachable: 4, article: 8 } as const;
export const accessAllUserData = userDataAccess.self | userDataAccess.reaching | userDataAccess.reachable;
export const accessSelfAndReachable = userDataAccess.self | userDataAccess.reachable;

export function collectNodeUserDataEntries(name: NodeUserDataEntry, vertex: kelo.Vertex, flags: number): unknown[] {
    const nodes: kelo.Vertex[] = [];
    const add = (list: readonly kelo.Vertex[]) => {
        for (const member of list) {
            const key = kelo.util.toKey(member);
            if (!nodes.some((taken) => kelo.util.toKey(taken) === key)) {
                nodes.push(member);
            }
        }
    };
    if (flags & userDataAccess.self) {
        add([vertex]);
    }
    if (flags & userDataAccess.reaching) {
        add(kelo.graph.reaching(vertex));
    }
    if (flags & userDataAccess.reachable) {
        add(kelo.graph.reachable(vertex));
    }
    if (flags & userDataAccess.article) {
        add(kelo.graph.article(vertex));
    }
    const values: unknown[] = [];
    for (const node of nodes) {
        if (!isCompatibleToNodeUserDataEntry(name, node)) {
            continue;
        }
        const value = getNodeUserDataEntry(name, node);
        if (value !== undefined && !values.some((taken) => isCloseNodeUserDataValue(name, taken, value))) {
            values.push(value);
        }
    }
    return values;
}

// Hook of the graph handler: every entry of toMerge, overwritten by every
// entry of toExtend.
export function mergeUserData(toExtend: UserData, toMerge: UserData): UserData {
    if (!isUserData(toExtend) || !isUserData(toMerge)) {
        return kelo.throwError("Input invalid");
    }
    const result: UserData = {};
    for (const key of Object.keys(toMerge)) {
        result[key] = toMerge[key];
    }
    for (const key of Object.keys(toExtend)) {
        result[key] = toExtend[key];
    }
    return result;
}

export function removeInvalidUserData(oldUserData: UserData, newUserData: UserData): UserData {
    const result: UserData = {};
    for (const key of Object.keys(oldUserData)) {
        if (newUserData[key] !== undefined) {
            result[key] = oldUserData[key];
        }
    }
    return result;
}

export function mergeArticleAttributes(
    lhs: { userData: UserData },
    rhs: { userData: UserData },
): { userData: UserData } {
    const userData = mergeUserData(lhs.userData, rhs.userData);
    if (typeof lhs.userData["name"] !== "string" && rhs.userData["name"] !== undefined) {
        userData["name"] = rhs.userData["name"];
    }
    return { userData };
}

export function hasManufacturingCostOverride(vertex: kelo.Vertex, userData: UserData = kelo.node.userData(vertex)): boolean {
    const prices = getNodeUserDataEntry("userDefinedScalePrices", vertex, userData);
    return Array.isArray(prices) && prices.length > 0;
}

function findVertex(vertexKey: string): kelo.Vertex | undefined {
    return kelo.graph.vertices().find((vertex) => kelo.util.toKey(vertex) === vertexKey);
}

// Hook of the graph handler: the earliest processing state from which the
// node is processed again after its user data changed.
export function computeNodeProcessingState(
    vertexKey: string,
    oldUserData: UserData,
    newUserData: UserData,
): GraphNodeProcessingState {
    const vertex = findVertex(vertexKey);
    if (vertex === undefined) {
        return kelo.throwError("Vertex key invalid: " + JSON.stringify(vertexKey));
    }
    if (!isUserData(oldUserData) || !isUserData(newUserData)) {
        return kelo.throwError("Input invalid");
    }
    const context = nodeUserDataContextForVertex(vertex);
    let result = processingStateOrder.length - 1;
    for (const name of nodeUserDataEntries()) {
        if (!isCompatibleToNodeUserDataEntryImpl(name, context)) {
            continue;
        }
        const key = createNodeUserDataStringIndex(name, context);
        if (!Object.prototype.hasOwnProperty.call(newUserData, key)) {
            continue;
        }
        const oldValue = oldUserData[key];
        const newValue = newUserData[key];
        const changed =
            !isNodeUserDataEntryType(name, oldValue) ||
            !isNodeUserDataEntryType(name, newValue) ||
            !isCloseNodeUserDataValue(name, oldValue, newValue);
        if (changed) {
            result = Math.min(result, processingStateOrder.indexOf(nodeUserDataConfig[name].stateOnChange));
        }
    }
    return processingStateOrder[result];
}

export function computeInitialArticleUserData(): ArticleUserData {
    return { name: "", comment: "", externalPartNumber: "", externalDrawingNumber: "", externalRevisionNumber: "" };
}

function initialValue(
    name: NodeUserDataEntry,
    nodeContext: Readonly<NodeUserDataContext>,
    context: Readonly<InitialValueContext>,
): unknown {
    switch (name) {
        case "sheetMaterial":
            assert(context.sheetThickness !== undefined, "Context invalid");
            return computeInitialSheetMaterial(context.sheetThickness);
        case "cuttingGas":
            return computeInitialCuttingGas(context);
        case "packaging":
            return computeInitialPackaging(context);
        case "tubeMaterial":
            return computeInitialTubeMaterial(context);
        case "tubeSpecification":
            return computeInitialTubeSpecification(context);
        case "comment":
        case "importId":
            return name === "comment" ? "" : undefined;
        case "transportDistance":
        case "numThreads":
        case "numCountersinks":
            return 0;
        case "attachments":
        case "fixedRotations":
        case "sheetTappingData":
        case "userDefinedScalePrices":
        case "sheetFilterSheetIds":
            return [];
        case "testReportRequired":
        case "deburrDoubleSided":
            return false;
        case "articleUserData":
            return computeInitialArticleUserData();
        case "bendLineEngravingMode":
            return getSharedDataEntry("defaultBendLineEngravingMode");
        case "materialCostsPerPiece":
        case "setupTime":
        case "unitTimePerPiece":
            return undefined;
    }
}

export function insertInitialValuesIfMissingImpl(
    nodeContext: Readonly<NodeUserDataContext>,
    initialValueContext: Readonly<InitialValueContext>,
    userData: UserData,
): UserData {
    for (const name of nodeUserDataEntries()) {
        if (!isCompatibleToNodeUserDataEntryImpl(name, nodeContext)) {
            continue;
        }
        const key = createNodeUserDataStringIndex(name, nodeContext);
        if (userData[key] !== undefined) {
            continue;
        }
        const value = initialValue(name, nodeContext, initialValueContext);
        assert(isNodeUserDataEntryType(name, value), "Type invalid");
        if (value !== undefined) {
            userData[key] = value;
        }
    }
    return userData;
}

export function insertInitialValuesIfMissing(vertex: kelo.Vertex, userData: UserData = kelo.node.userData(vertex)): UserData {
    return insertInitialValuesIfMissingImpl(nodeUserDataContextForVertex(vertex), {}, userData);
}

// The tube's material and specification, as the user data of a tube-cutting
// node hold them.
export function applyTubeToUserData(
    vertex: kelo.Vertex,
    tube: Readonly<Tube>,
    tubeMaterials: readonly Readonly<TubeMaterial>[] = getTable("tubeMaterial"),
    tubeSpecifications: readonly Readonly<TubeSpecification>[] = getTable("tubeSpecification"),
    userData: UserData = kelo.node.userData(vertex),
): UserData {
    const material = tubeMaterials.find((row) => row.identifier === tube.tubeMaterialId);
    const specification = tubeSpecifications.find((row) => row.identifier === tube.tubeSpecificationId);
    assert(material !== undefined && specification !== undefined, "Tables inconsistent");
    const withMaterial = createUpdatedNodeUserData("tubeMaterial", vertex, { identifier: material.identifier }, userData);
    return createUpdatedNodeUserData("tubeSpecification", vertex, { identifier: specification.identifier }, withMaterial);
}

// The entries of the graph's own user data: the project name and the
// project's attachments.
export type GraphUserDataEntry = "name" | "attachments";

const graphUserDataTypes: { readonly [E in GraphUserDataEntry]: (value: unknown) => boolean } = {
    name: (value) => isString(value),
    attachments: (value) => isArray(value, isAttachment),
};

const graphUserDataTypeNames: { readonly [E in GraphUserDataEntry]: string } = {
    name: "a string",
    attachments: "an array of attachment records",
};

function checkGraphUserDataEntry(key: string): void {
    if (!Object.prototype.hasOwnProperty.call(graphUserDataTypes, key)) {
        kelo.throwError("Unknown graph user data entry " + quoted(key));
    }
}

// The entry of the given graph user data (the graph's own by default);
// absent when the stored value is not of the entry's type.
export function getGraphUserDataEntry(
    key: GraphUserDataEntry,
    userData: UserData = kelo.graph.userData(),
): unknown {
    checkGraphUserDataEntry(key);
    const value = userData[key];
    return graphUserDataTypes[key](value) ? value : undefined;
}

// Sets the entry in the given graph user data (the graph's own by default)
// and returns the object; the caller hands it to the graph manipulator. A
// value the entry cannot hold is refused, since it would read as absent.
export function createUpdatedGraphUserData(
    key: GraphUserDataEntry,
    value: unknown,
    userData: UserData = kelo.graph.userData(),
): UserData {
    checkGraphUserDataEntry(key);
    if (!graphUserDataTypes[key](value)) {
        return kelo.throwError(
            "Set graph user data entry " + quoted(key) + ": expecting " + graphUserDataTypeNames[key],
        );
    }
    userData[key] = value;
    return userData;
}
