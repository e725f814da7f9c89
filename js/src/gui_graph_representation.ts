// The graph as the interactive edition's graph widget shows it. The widget
// keeps what it was sent, so the costly resources are only computed for the
// nodes it does not know yet or knows in an older state (a changed node has a
// new node id).

import type { Level } from "../lib/manufacturing_state.js";
import type {
    PrivateArticleRepresentation,
    PrivateGuiData,
    PrivateManufacturingStateEntry,
    PrivateNodeRepresentation,
    PrivateResources,
    PrivateSourceMultEntry,
} from "../lib/generated/typeguard.js";
import { computeActualManufacturingState, computeVirtualManufacturingState } from "../lib/manufacturing_state_util.js";
import { computeNodeMass, sceneForVertex } from "../lib/node_utils.js";
import { getTable } from "../lib/table_utils.js";
import { getArticleSignatureVertex } from "../lib/workstep_util.js";
import { createCalcCache } from "./export_calc_cache.js";
import type { CalcCache } from "./export_calc_cache.js";
import { computeNodeCosts } from "./export_calc_costs.js";
import { computeNodeTimes } from "./export_calc_times.js";
import { guiConstraintLevelMap, guiReplyStateLevelMap } from "./gui_manufacturing_state.js";

function idKey(id: kelo.GraphNodeId): string {
    return kelo.util.toKey(id);
}

function processNames(): { [processId: string]: string } {
    const names: { [processId: string]: string } = {};
    getTable("process").forEach((row) => (names[row.identifier] = row.name));
    return names;
}

function nodeRepresentation(vertex: kelo.Vertex, names: { [id: string]: string }): PrivateNodeRepresentation {
    const processId = kelo.node.processId(vertex);
    return {
        nodeId: kelo.node.nodeId(vertex),
        rootId: kelo.node.rootId(vertex),
        sourceNodeIds: kelo.graph.sources(vertex).map((source) => kelo.node.nodeId(source)),
        targetNodeIds: kelo.graph.targets(vertex).map((target) => kelo.node.nodeId(target)),
        workStepType: kelo.node.workStepType(vertex),
        processType: kelo.node.processType(vertex),
        processId: processId,
        processName: names[processId] === undefined ? "" : names[processId],
    };
}

function text(value: unknown): string {
    return typeof value === "string" ? value : "";
}

function articleRepresentation(article: readonly kelo.Vertex[]): PrivateArticleRepresentation {
    const signature = getArticleSignatureVertex(article);
    const userData = kelo.node.articleAttributes(signature).userData;
    return {
        name: text(userData["name"]),
        externalPartNumber: text(userData["externalPartNumber"]),
        externalDrawingNumber: text(userData["externalDrawingNumber"]),
        externalRevisionNumber: text(userData["externalRevisionNumber"]),
        comment: text(userData["comment"]),
        multiplicity: kelo.node.multiplicity(signature),
        nodeId: kelo.node.nodeId(signature),
        rootId: kelo.node.rootId(signature),
        nodeIds: article.map((vertex) => kelo.node.nodeId(vertex)),
    };
}

// How many pieces of one article go into the next one.
function sourceMultiplicities(): PrivateSourceMultEntry[] {
    const signatureOf: { [vertexKey: string]: kelo.Vertex } = {};
    kelo.graph.articles().forEach((article) => {
        const signature = getArticleSignatureVertex(article);
        article.forEach((vertex) => (signatureOf[kelo.util.toKey(vertex)] = signature));
    });
    const entries: PrivateSourceMultEntry[] = [];
    kelo.graph.vertices().forEach((target) => {
        const targetSignature = signatureOf[kelo.util.toKey(target)];
        kelo.graph.sources(target).forEach((source) => {
            const sourceSignature = signatureOf[kelo.util.toKey(source)];
            if (sourceSignature === undefined || targetSignature === undefined
                || kelo.util.toKey(sourceSignature) === kelo.util.toKey(targetSignature)) {
                return;
            }
            entries.push({
                sourceArticleNodeId: kelo.node.nodeId(sourceSignature),
                targetArticleNodeId: kelo.node.nodeId(targetSignature),
                multiplicity: kelo.graph.sourceMultiplicity(source, target),
            });
        });
    });
    return entries;
}

function emptyResources(): PrivateResources {
    return {
        pngs: [],
        inputAssemblies: [],
        outputAssemblies: [],
        defaultScenes: [],
        bendZoneScenes: [],
        lowerDieAffectZoneScenes: [],
        technicalDrawingScenes: [],
        tubeOutlineScenes: [],
        manufacturingStates: [],
        nodeTexts: [],
        articleTexts: [],
        articleCalcData: [],
        articleSignatureNodeData: [],
        nodeCalcData: [],
        nodeProblematicGeometryData: [],
        nodeForceSheetMetalPartData: [],
    };
}

function stateEntries(state: readonly { level: Level; message: string }[]): PrivateManufacturingStateEntry[] {
    return state.map((entry) => ({ level: entry.level, message: entry.message }));
}

function addNodeResources(resources: PrivateResources, vertex: kelo.Vertex, names: { [id: string]: string },
    cache: CalcCache): void {
    const nodeId = kelo.node.nodeId(vertex);
    const input = kelo.node.inputAssembly(vertex);
    if (input !== undefined) {
        resources.inputAssemblies.push({ nodeId, assembly: input });
    }
    const output = kelo.node.assembly(vertex);
    if (output !== undefined) {
        resources.outputAssemblies.push({ nodeId, assembly: output });
    }
    if (kelo.node.twoDimRep(vertex) !== undefined) {
        resources.defaultScenes.push({ nodeId, data: sceneForVertex(vertex, {}) });
    }
    resources.manufacturingStates.push({
        nodeId,
        actualState: stateEntries(computeActualManufacturingState(vertex, guiReplyStateLevelMap, guiConstraintLevelMap)),
        virtualState: stateEntries(computeVirtualManufacturingState(vertex, guiReplyStateLevelMap,
            guiConstraintLevelMap)),
    });
    const processName = names[kelo.node.processId(vertex)];
    resources.nodeTexts.push({
        nodeId,
        brief: processName === undefined ? kelo.node.processType(vertex) : processName,
        details: text(kelo.node.userData(vertex)["comment"]),
        toolTip: kelo.node.workStepType(vertex),
    });
    const times = computeNodeTimes(vertex, undefined, cache);
    const costs = computeNodeCosts(vertex, undefined, cache);
    resources.nodeCalcData.push({
        nodeId,
        materialCosts: costs === undefined ? undefined : costs.material,
        setupTime: times === undefined ? undefined : times.setup,
        unitTime: times === undefined ? undefined : times.unit,
    });
}

function addArticleResources(resources: PrivateResources, article: readonly kelo.Vertex[]): void {
    const signature = getArticleSignatureVertex(article);
    const nodeId = kelo.node.nodeId(signature);
    const userData = kelo.node.userData(signature);
    const material = userData["sheetMaterial"];
    resources.articleSignatureNodeData.push({
        nodeId,
        material: typeof material === "string" ? material : "",
        mass: computeNodeMass(signature),
        sheetThickness: kelo.node.sheetThickness(signature),
    });
    resources.articleTexts.push({ nodeId, details: text(kelo.node.articleAttributes(signature).userData["comment"]) });
}

// The record the widget gets; resources only for the vertices whose node ids
// are not among those given.
export function createGuiGraphRepresentation(knownNodeIds: readonly kelo.GraphNodeId[]): PrivateGuiData {
    const known: { [key: string]: boolean } = {};
    knownNodeIds.forEach((id) => (known[idKey(id)] = true));
    const isNew = (vertex: kelo.Vertex) => known[idKey(kelo.node.nodeId(vertex))] !== true;
    const names = processNames();
    const cache = createCalcCache();
    const resources = emptyResources();
    kelo.graph.vertices().filter(isNew).forEach((vertex) => addNodeResources(resources, vertex, names, cache));
    kelo.graph.articles()
        .filter((article) => article.length > 0 && isNew(getArticleSignatureVertex(article)))
        .forEach((article) => addArticleResources(resources, article));
    const projectName = kelo.graph.userData()["name"];
    return {
        type: "graphRep",
        content: {
            nodes: kelo.graph.vertices().map((vertex) => nodeRepresentation(vertex, names)),
            articles: kelo.graph.articles().filter((article) => article.length > 0).map(articleRepresentation),
            resources: resources,
            data: { projectName: text(projectName) },
            sourceMults: sourceMultiplicities(),
        },
    };
}

// The main engine's hand-over to the widget; the declarations of the script
// API do not name it, as no other module uses it.
interface InternalApi {
    internal: { emitGuiData(guiData: PrivateGuiData): void };
}

export function computeGraphRepresentation(knownNodeIds: readonly kelo.GraphNodeId[]): void {
    (kelo as unknown as InternalApi).internal.emitGuiData(createGuiGraphRepresentation(knownNodeIds));
}
