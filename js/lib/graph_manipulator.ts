// Every change of the document graph made by a script goes through here, so
// that each change is followed by the same after-steps: articles that appeared
// get unique names (A), nodes that lack their user data get the initial values
// (F, which names articles as well), and the graph is tested against its
// axioms (C).
//
// A change may give every node a new vertex; only root ids survive it. So
// every function that goes on working after a change takes root ids first and
// finds the vertices again afterwards.

import { checkGraphAxioms } from "./axioms.js";
import type { ProcessType } from "./generated/enum.js";
import type { AddResult, CamCommand, Joining } from "./generated/typeguard.js";
import { makeArticleNameUnique } from "./graph_utils.js";
import { convertLegacyAutomaticProcessConfig, isLegacyAutomaticProcessConfig } from "./graph_post_processing.js";
import { computeNameProposal } from "./node_utils.js";
import { computeOrderedProcesses, findActiveProcess, isAvailableProcess } from "./process_utils.js";
import type { AutomaticProcessConfig } from "./shared_data.js";
import { getSharedDataEntry } from "./shared_data.js";
import { getTable } from "./table_utils.js";
import {
    computeInitialArticleUserData,
    createUpdatedNodeUserData,
    getNodeUserDataEntry,
    insertInitialValuesIfMissing,
    isCompatibleToNodeUserDataEntry,
    isUserData,
    UserData,
} from "./userdata_utils.js";
import { assert } from "./utils.js";
import { getArticleName, getArticleSignatureVertex } from "./workstep_util.js";

export interface VertexWithUserData {
    vertex: kelo.Vertex;
    userData: UserData;
}

export interface VertexWithMultiplicity {
    vertex: kelo.Vertex;
    multiplicity: number;
}

export interface VertexWithProcessId {
    vertex: kelo.Vertex;
    processId: string;
    forced: boolean;
}

// A map from the key of a root id (kelo.util.toKey) to a value.
export type RootIdKeyMap<T> = { [rootIdKey: string]: T };

function rootIdKey(vertex: kelo.Vertex): string {
    return kelo.util.toKey(kelo.node.rootId(vertex));
}

function deprecated(name: string, hint = ""): void {
    kelo.util.warn(name + "(): This function is deprecated and will be removed in a future release." + hint);
}

function articleUserDataOf(signature: kelo.Vertex): UserData | undefined {
    const data = getNodeUserDataEntry("articleUserData", signature);
    return isUserData(data) ? data : undefined;
}

// A fresh record that is edited member by member.
function initialArticleUserData(): UserData {
    const initial: object = computeInitialArticleUserData();
    return initial as UserData;
}

function nameOf(data: UserData | undefined): string {
    const name = data === undefined ? undefined : data["name"];
    return typeof name === "string" ? name : "";
}

// The proposal for the signature node's root id; a proposal given for another
// node of the article (an added top node need not be the signature node)
// stands in for it.
function proposalFor(signature: kelo.Vertex, proposals: RootIdKeyMap<string>): string {
    const own = proposals[rootIdKey(signature)];
    if (own !== undefined) {
        return own;
    }
    for (const member of kelo.graph.article(signature)) {
        const proposal = proposals[rootIdKey(member)];
        if (proposal !== undefined) {
            return proposal;
        }
    }
    return computeNameProposal(signature);
}

// After-step A: every article without a name gets the proposal of the map for
// its signature node's root id, else the node's own proposal, made unique
// against the names already given.
function nameArticles(proposals: RootIdKeyMap<string> = {}): void {
    const signatures = kelo.graph.articles().map((article) => getArticleSignatureVertex(article));
    const datas = signatures.map(articleUserDataOf);
    const existingNames = datas.map(nameOf).filter((name) => name !== "");
    const changes: VertexWithUserData[] = [];
    signatures.forEach((signature, index) => {
        const data = datas[index];
        if (nameOf(data) !== "") {
            return;
        }
        const proposal = proposalFor(signature, proposals);
        const name = makeArticleNameUnique(proposal, existingNames);
        existingNames.push(name);
        const articleUserData = data === undefined ? initialArticleUserData() : data;
        articleUserData["name"] = name;
        changes.push({
            vertex: signature,
            userData: createUpdatedNodeUserData("articleUserData", signature, articleUserData),
        });
    });
    if (changes.length > 0) {
        assert(kelo.graphManipulator.changeNodesUserData(changes), "Expecting success");
    }
}

// After-step F: signature nodes without article user data get every missing
// initial value; then the articles are named.
function fillInUserData(): void {
    const changes: VertexWithUserData[] = [];
    for (const article of kelo.graph.articles()) {
        const signature = getArticleSignatureVertex(article);
        if (articleUserDataOf(signature) === undefined) {
            changes.push({ vertex: signature, userData: insertInitialValuesIfMissing(signature) });
        }
    }
    if (changes.length > 0) {
        kelo.graphManipulator.changeNodesUserData(changes);
    }
    nameArticles();
}

// After-step C.
function testGraph(): void {
    checkGraphAxioms();
    const named = kelo.graph
        .articles()
        .every((article) => nameOf(articleUserDataOf(getArticleSignatureVertex(article))) !== "");
    assert(named, "Expecting all article user data to be initialized");
}

// The after-steps follow a change the graph made. A change it refused (false)
// made none, and none of its own follows it: naming articles would give the
// graph a new version and the undo history a step, and the check would judge
// a graph this call never touched.
function afterA(result: boolean): boolean {
    if (result) {
        nameArticles();
    }
    return result;
}

function afterAC(result: boolean): boolean {
    if (result) {
        nameArticles();
        testGraph();
    }
    return result;
}

function afterFC(result: boolean): boolean {
    if (result) {
        fillInUserData();
        testGraph();
    }
    return result;
}

function afterC(result: boolean): boolean {
    if (result) {
        testGraph();
    }
    return result;
}

function vertexOrThrow(rootId: kelo.GraphNodeRootId, message: string): kelo.Vertex {
    const vertex = kelo.node.vertexFromRootId(rootId);
    if (vertex === undefined) {
        return kelo.throwError(message);
    }
    return vertex;
}

function validVertex(rootId: kelo.GraphNodeRootId): kelo.Vertex {
    const vertex = kelo.node.vertexFromRootId(rootId);
    assert(vertex !== undefined, "Expecting valid vertex");
    return vertex;
}

// Takes out a node this library made for a change that then failed, so that
// it does not stay behind as a part of its own.
function removeStrayNode(rootId: kelo.GraphNodeRootId): void {
    const vertex = kelo.node.vertexFromRootId(rootId);
    if (vertex !== undefined) {
        kelo.graphManipulator.deleteNodes([vertex]);
    }
}

// ---------------------------------------------------------------------------
// Deprecated changes

export function addArc(source: kelo.Vertex, target: kelo.Vertex): boolean {
    deprecated("addArc");
    return afterA(kelo.graphManipulator.addArc(source, target));
}

export function deleteArc(source: kelo.Vertex, target: kelo.Vertex): boolean {
    deprecated("deleteArc");
    return afterAC(kelo.graphManipulator.deleteArc(source, target));
}

export function deleteArticle(vertex: kelo.Vertex): boolean {
    deprecated("deleteArticle");
    return afterAC(kelo.graphManipulator.deleteReducibleComponent(vertex));
}

export function changeSheetFilter(vertex: kelo.Vertex, filter: unknown): boolean {
    deprecated("changeSheetFilter", "  Use changeSheetFilterSheetIdsOfSheet instead.");
    return afterC(kelo.graphManipulator.changeSheetFilter(vertex, filter));
}

// ---------------------------------------------------------------------------
// User data

export function changeNodesUserData(data: readonly VertexWithUserData[]): boolean {
    return afterAC(kelo.graphManipulator.changeNodesUserData(data));
}

export function changeNodeUserData(vertex: kelo.Vertex, userData: UserData): boolean {
    return changeNodesUserData([{ vertex, userData }]);
}

function signatureOf(vertex: kelo.Vertex): kelo.Vertex {
    return getArticleSignatureVertex(kelo.graph.article(vertex));
}

export function changeArticleUserData(vertex: kelo.Vertex, articleUserData: UserData): boolean {
    const signature = signatureOf(vertex);
    return changeNodeUserData(signature, createUpdatedNodeUserData("articleUserData", signature, articleUserData));
}

function renamedArticleUserData(signature: kelo.Vertex, name: string): UserData {
    const current = articleUserDataOf(signature);
    const data = current === undefined ? initialArticleUserData() : current;
    data["name"] = name;
    return data;
}

export function changeArticleNames(names: readonly (readonly [kelo.Vertex, string])[]): boolean {
    if (names.length === 0) {
        return true;
    }
    // Two pairs of one article: the later name wins, as if applied one by one.
    const bySignature: { [key: string]: VertexWithUserData } = {};
    const order: string[] = [];
    for (const [vertex, name] of names) {
        const signature = signatureOf(vertex);
        const key = kelo.util.toKey(signature);
        if (bySignature[key] === undefined) {
            order.push(key);
        }
        const userData = createUpdatedNodeUserData("articleUserData", signature, renamedArticleUserData(signature, name));
        bySignature[key] = { vertex: signature, userData };
    }
    return changeNodesUserData(order.map((key) => bySignature[key]));
}

export function changeArticleName(vertex: kelo.Vertex, name: string): boolean {
    if (getArticleName(vertex) === name) {
        return true;
    }
    const signature = signatureOf(vertex);
    return changeArticleUserData(signature, renamedArticleUserData(signature, name));
}

export function changeSheetFilterSheetIdsOfSheet(sheetVertex: kelo.Vertex, sheetIds: readonly string[]): boolean {
    assert(kelo.node.workStepType(sheetVertex) === "sheet", "Wrong workStepType.");
    const changes = kelo.graph
        .reachable(sheetVertex)
        .filter((vertex) => isCompatibleToNodeUserDataEntry("sheetFilterSheetIds", vertex))
        .map((vertex) => ({
            vertex,
            userData: createUpdatedNodeUserData("sheetFilterSheetIds", vertex, sheetIds.slice()),
        }));
    return changeNodesUserData(changes);
}

// ---------------------------------------------------------------------------
// Multiplicities

export function changeMultiplicity(vertex: kelo.Vertex, multiplicity: number): boolean {
    assert(kelo.node.isImport(vertex), "Expecting import node");
    return afterAC(kelo.graphManipulator.changeImportMultiplicity(vertex, multiplicity));
}

export function changeMultipleMultiplicities(data: readonly VertexWithMultiplicity[]): boolean {
    if (!kelo.util.isDebug()) {
        assert(data.every((entry) => kelo.node.isImport(entry.vertex)));
    }
    return afterAC(kelo.graphManipulator.changeImportMultiplicities(data));
}

export function setMultiplicity(multiplicity: number): boolean {
    if (!(multiplicity >= 1)) {
        return kelo.throwError("Multiplicity invalid. Expecting value >= 1. Got " + String(multiplicity));
    }
    const data = kelo.graph
        .vertices()
        .filter((vertex) => kelo.node.isImport(vertex))
        .map((vertex) => ({ vertex, multiplicity }));
    return changeMultipleMultiplicities(data);
}

// ---------------------------------------------------------------------------
// Processes and node attributes

export function changeNodeProcessId(vertex: kelo.Vertex, processId: string, forced: boolean): boolean {
    return afterFC(kelo.graphManipulator.changeProcess(vertex, processId, forced));
}

export function changeNodesProcessId(data: readonly VertexWithProcessId[]): boolean {
    return afterFC(kelo.graphManipulator.changeNodesProcess(data));
}

// True for "sheetCuttingId" and the processes below it in the process tree.
export function isSheetCuttingProcessId(processId: string): boolean {
    const table = getTable("process");
    const visited: string[] = [];
    let current = processId;
    // A table whose parents form a cycle must not hang the run.
    while (visited.indexOf(current) < 0) {
        if (current === "sheetCuttingId") {
            return true;
        }
        visited.push(current);
        const row = table.find((entry) => entry.identifier === current);
        if (row === undefined || typeof row.parentIdentifier !== "string" || row.parentIdentifier === "") {
            return false;
        }
        current = row.parentIdentifier;
    }
    return false;
}

// Why the sheet thickness of a node cannot be changed, or undefined when the
// change is the graph's to make: only a part's own node (an initial one) of a
// sheet-cutting process takes a thickness, that is the laser cut of a flat
// part. A bent part keeps the thickness of its model: its bending node is no
// cut, and its cut is made from the bent part, not the other way round.
export function thicknessChangeRefusal(vertex: kelo.Vertex): string | undefined {
    const processId = kelo.node.processId(vertex);
    const initial = kelo.node.isInitial(vertex);
    if (initial && isSheetCuttingProcessId(processId)) {
        return undefined;
    }
    if (kelo.graph.article(vertex).some((member) => kelo.node.workStepType(member) === "sheetBending")) {
        return "a bent part keeps the thickness of its model";
    }
    if (!initial) {
        return "the node is not initial: a thickness is given to the laser cut of a flat part";
    }
    return (
        "its process " +
        JSON.stringify(processId) +
        " is no sheet cutting: a thickness is given to the laser cut of a flat part"
    );
}

export function changeNodeThickness(vertex: kelo.Vertex, thickness: number): boolean {
    if (thicknessChangeRefusal(vertex) !== undefined) {
        return false;
    }
    return afterAC(kelo.graphManipulator.changeNodeThickness(vertex, thickness));
}

export function changeFlipSideUsage(vertex: kelo.Vertex, flipSide: boolean): boolean {
    return afterAC(kelo.graphManipulator.changeFlipSideUsage(vertex, flipSide));
}

export function changeBendCorrectionFlag(vertex: kelo.Vertex, correctBends: boolean): boolean {
    return afterAC(kelo.graphManipulator.changeBendCorrectionFlag(vertex, correctBends));
}

export function changeDieChoiceMap(vertex: kelo.Vertex, dieChoiceMap: unknown): boolean {
    return afterAC(kelo.graphManipulator.changeDieChoiceMap(vertex, dieChoiceMap));
}

export function setCommands(vertex: kelo.Vertex, commands: readonly CamCommand[]): boolean {
    return afterAC(kelo.graphManipulator.setCommands(vertex, commands));
}

export function changeJoining(vertex: kelo.Vertex, joining: Joining): boolean {
    return afterC(kelo.graphManipulator.changeJoining(vertex, joining));
}

// ---------------------------------------------------------------------------
// The graph as a whole

export function changeGraphUserData(userData: UserData): boolean {
    return afterC(kelo.graphManipulator.changeGraphUserData(userData));
}

export function changeProjectName(name: string): boolean {
    const userData = kelo.graph.userData();
    userData["name"] = name;
    return changeGraphUserData(userData);
}

export function clearGraph(): void {
    kelo.graphManipulator.clear();
    testGraph();
}

export function undo(): boolean {
    return kelo.graphManipulator.undo();
}

export function redo(): boolean {
    return kelo.graphManipulator.redo();
}

// ---------------------------------------------------------------------------
// Nodes

export function createNode(processType: ProcessType = "undefined", processId = ""): kelo.Vertex {
    const vertex = kelo.graphManipulator.createNode(processType, processId);
    assert(vertex !== undefined, "Expecting valid vertex");
    const rootId = kelo.node.rootId(vertex);
    afterAC(true);
    return validVertex(rootId);
}

// An external part: an import node of the first active user-defined base
// process, turned into an external part. Undefined, with nothing added, when
// there is no such process, the external part's own process is not active
// (the graph would refuse the change with an error, after the node was made)
// or the process change fails.
export function createExternalNode(): kelo.Vertex | undefined {
    const process = computeOrderedProcesses("userDefinedBase").find((row) => isAvailableProcess(row));
    const external = getTable("process").find((row) => row.identifier === "externalPartId");
    if (process === undefined || external === undefined || !isAvailableProcess(external)) {
        return undefined;
    }
    const vertex = kelo.graphManipulator.createImportNode(process.type, process.identifier);
    if (vertex === undefined) {
        return kelo.throwError("Couldn't create node");
    }
    const rootId = kelo.node.rootId(vertex);
    const forced = kelo.graphManipulator.changeProcess(vertex, "externalPartId", true);
    const again = forced ? kelo.node.vertexFromRootId(rootId) : undefined;
    if (again === undefined || !kelo.graphManipulator.changeProcess(again, "externalPartId", false)) {
        // The caller is told that no part was made: the node made for it
        // must not stay behind.
        removeStrayNode(rootId);
        return undefined;
    }
    afterAC(true);
    return kelo.node.vertexFromRootId(rootId);
}

export function deleteNodes(vertices: readonly kelo.Vertex[]): boolean {
    if (vertices.length === 0) {
        return true;
    }
    const result = kelo.graphManipulator.deleteNodes(vertices);
    if (result) {
        fillInUserData();
    }
    return result;
}

export function deleteNode(vertex: kelo.Vertex): boolean {
    return deleteNodes([vertex]);
}

export function deleteReducibleComponent(vertex: kelo.Vertex): boolean {
    return afterAC(kelo.graphManipulator.deleteReducibleComponent(vertex));
}

export function injectNode(source: kelo.Vertex, target: kelo.Vertex, vertexToInject: kelo.Vertex): boolean {
    return afterA(kelo.graphManipulator.injectNode(source, target, vertexToInject));
}

// A new node on the arc from source to target, both given by root id.
function injectBetween(
    sourceRootId: kelo.GraphNodeRootId,
    targetRootId: kelo.GraphNodeRootId,
    processType: ProcessType,
    processId: string,
): kelo.Vertex | undefined {
    const created = kelo.graphManipulator.createNode(processType, processId);
    assert(created !== undefined, "Expecting valid vertex");
    const createdRootId = kelo.node.rootId(created);
    const source = validVertex(sourceRootId);
    const target = validVertex(targetRootId);
    const injected = validVertex(createdRootId);
    if (!kelo.graphManipulator.injectNode(source, target, injected)) {
        // The caller is told that nothing was put in: the node made for the
        // injection must not stay behind as a part of its own.
        removeStrayNode(createdRootId);
        return undefined;
    }
    nameArticles();
    return kelo.node.vertexFromRootId(createdRootId);
}

export function injectSourceNode(
    vertex: kelo.Vertex,
    processType: ProcessType,
    processId: string,
): kelo.Vertex | undefined {
    const sources = kelo.graph.sources(vertex);
    if (sources.length !== 1) {
        kelo.util.error("injectSourceNode(): Prepending a node at this position not (yet) supported");
        return undefined;
    }
    if (kelo.graph.targets(sources[0]).length > 1) {
        kelo.util.error(
            "injectSourceNode(): Prepending a node before node that has source with more than one target not supported",
        );
        return undefined;
    }
    return injectBetween(kelo.node.rootId(sources[0]), kelo.node.rootId(vertex), processType, processId);
}

export function injectTargetNode(
    vertex: kelo.Vertex,
    processType: ProcessType,
    processId: string,
): kelo.Vertex | undefined {
    const targets = kelo.graph.targets(vertex);
    if (targets.length !== 1) {
        kelo.util.error("injectTargetNode(): Appending a node at this position not (yet) supported");
        return undefined;
    }
    return injectBetween(kelo.node.rootId(vertex), kelo.node.rootId(targets[0]), processType, processId);
}

// A new terminating node behind the given sources.
function appendBehind(
    sources: readonly kelo.Vertex[],
    processType: ProcessType,
    processId: string,
): kelo.Vertex | undefined {
    const sourceRootIds = sources.map((source) => kelo.node.rootId(source));
    const created = kelo.graphManipulator.createNode(processType, processId);
    assert(created !== undefined, "Expecting valid vertex");
    const createdRootId = kelo.node.rootId(created);
    let allAdded = true;
    for (const sourceRootId of sourceRootIds) {
        const source = vertexOrThrow(sourceRootId, "Vetex invalid");
        const target = vertexOrThrow(createdRootId, "Vetex invalid");
        allAdded = kelo.graphManipulator.addArc(source, target) && allAdded;
    }
    if (!allAdded) {
        // The run ends here: the node made for the append, with the arcs it
        // got, must not stay behind as a part of its own.
        removeStrayNode(createdRootId);
    }
    assert(allAdded, "Could not at least one arc");
    afterAC(true);
    return kelo.node.vertexFromRootId(createdRootId);
}

export function appendNode(
    vertex: kelo.Vertex,
    processType: ProcessType = "undefined",
    processId = "",
): kelo.Vertex | undefined {
    if (kelo.graph.targets(vertex).length > 0) {
        return injectTargetNode(vertex, processType, processId);
    }
    return appendBehind([vertex], processType, processId);
}

export function appendNodeWithProcessId(processId: string, vertex: kelo.Vertex): kelo.Vertex | undefined {
    const row = getTable("process").find((entry) => entry.identifier === processId);
    assert(row !== undefined, "Process ID invalid: " + processId);
    return appendNode(vertex, row.type, row.identifier);
}

// ---------------------------------------------------------------------------
// Adding

function singleAddedVertex(result: AddResult): kelo.Vertex | undefined {
    if (result.status !== "success") {
        return undefined;
    }
    assert(result.vertices.length === 1, "Expecting exactly one vertex");
    const rootId = kelo.node.rootId(result.vertices[0]);
    afterAC(true);
    return kelo.node.vertexFromRootId(rootId);
}

export function addConstAssembly(assembly: kelo.Assembly): kelo.Vertex | undefined {
    return singleAddedVertex(kelo.graphManipulator.addConstAssembly(assembly));
}

export function addConstAssemblyWithProcess(
    assembly: kelo.Assembly,
    processType: ProcessType,
    processId: string,
): kelo.Vertex | undefined {
    return singleAddedVertex(kelo.graphManipulator.addConstAssemblyWithProcess(assembly, processType, processId));
}

// An input of kelo.graphManipulator.add: its type and a content with the
// import id.
export interface GraphInput {
    type: string;
    content: { id?: unknown; [key: string]: unknown };
}

function automaticProcessConfig(): AutomaticProcessConfig {
    const config: unknown = getSharedDataEntry("automaticProcessConfig");
    return isLegacyAutomaticProcessConfig(config)
        ? convertLegacyAutomaticProcessConfig(config)
        : (config as AutomaticProcessConfig);
}

function articleHasDeburring(vertex: kelo.Vertex): boolean {
    return kelo.graph.article(vertex).some((member) => {
        const type = kelo.node.processType(member);
        return type === "automaticMechanicalDeburring" || type === "manualMechanicalDeburring";
    });
}

// Behind every laser cut among the given nodes and the nodes reaching them, a
// deburring node of the configured kind, unless its article has one already.
function insertAutomaticDeburring(rootIds: readonly kelo.GraphNodeRootId[]): void {
    const mode = automaticProcessConfig().deburringMode;
    if (mode === undefined) {
        return;
    }
    const processType: ProcessType =
        mode === "automaticSingleSided" || mode === "automaticDoubleSided"
            ? "automaticMechanicalDeburring"
            : "manualMechanicalDeburring";
    const doubleSided = mode === "automaticDoubleSided" || mode === "manualDoubleSided";
    const process = findActiveProcess(processType);
    if (process === undefined) {
        kelo.util.warn(
            "Cannot insert deburring node(s).  No active process found for process type " + processType,
        );
        return;
    }
    const candidates: kelo.GraphNodeRootId[] = [];
    const seen: string[] = [];
    for (const rootId of rootIds) {
        const vertex = kelo.node.vertexFromRootId(rootId);
        if (vertex === undefined) {
            continue;
        }
        for (const member of [vertex].concat(kelo.graph.reaching(vertex))) {
            const key = rootIdKey(member);
            if (seen.indexOf(key) < 0 && kelo.node.processType(member) === "laserSheetCutting") {
                seen.push(key);
                candidates.push(kelo.node.rootId(member));
            }
        }
    }
    for (const rootId of candidates) {
        const vertex = kelo.node.vertexFromRootId(rootId);
        if (vertex === undefined || articleHasDeburring(vertex)) {
            continue;
        }
        const appended = appendNodeWithProcessId(process.identifier, vertex);
        if (appended === undefined) {
            kelo.util.warn("Automatic node insertion failed for process type " + processType);
            continue;
        }
        changeNodeUserData(appended, createUpdatedNodeUserData("deburrDoubleSided", appended, doubleSided));
    }
}

// Adds files and data; every new node remembers the import id of its input,
// and articles take the name proposed for their input. Returns the add
// results with the vertices of the graph after all of this.
export function addToGraph(
    inputs: readonly GraphInput[],
    nameProposals: { [importId: string]: string } = {},
): AddResult[] {
    const results = kelo.graphManipulator.add(inputs);
    const typeOfImportId: { [importId: string]: string } = {};
    for (const input of inputs) {
        if (typeof input.content.id === "string") {
            typeOfImportId[input.content.id] = input.type;
        }
    }
    const rootIdsOfResults = results.map((result) => result.vertices.map((vertex) => kelo.node.rootId(vertex)));
    const importIds: RootIdKeyMap<string> = {};
    const proposals: RootIdKeyMap<string> = {};
    results.forEach((result, index) => {
        for (const rootId of rootIdsOfResults[index]) {
            const key = kelo.util.toKey(rootId);
            importIds[key] = result.id;
            if (Object.prototype.hasOwnProperty.call(nameProposals, result.id)) {
                proposals[key] = nameProposals[result.id];
            }
        }
    });
    nameArticles(proposals);

    const allRootIds = rootIdsOfResults.reduce((all, list) => all.concat(list), [] as kelo.GraphNodeRootId[]);
    if (allRootIds.length > 0) {
        changeNodesUserData(
            allRootIds.map((rootId) => {
                const vertex = kelo.node.vertexFromRootId(rootId);
                assert(vertex !== undefined, "Expecting valid vertex for rootId");
                const importId = importIds[kelo.util.toKey(rootId)];
                assert(typeof importId === "string", "Expecting valid import id");
                return { vertex, userData: createUpdatedNodeUserData("importId", vertex, importId) };
            }),
        );
    }

    const deburrable = results
        .map((result, index) => ({ type: typeOfImportId[result.id], rootIds: rootIdsOfResults[index] }))
        .filter((entry) => entry.type !== undefined && entry.type !== "undefined" && entry.type !== "documentGraph")
        .reduce((all, entry) => all.concat(entry.rootIds), [] as kelo.GraphNodeRootId[]);
    insertAutomaticDeburring(deburrable);

    return results.map((result, index) => ({
        id: result.id,
        status: result.status,
        vertices: rootIdsOfResults[index].map((rootId) => {
            assert(rootId !== undefined, "Expecting valid root id");
            return validVertex(rootId);
        }),
    }));
}
