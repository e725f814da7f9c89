// The graph as the interactive edition's graph widget shows it. The widget
// keeps what it was sent, so the costly resources are only computed for the
// nodes it does not know yet or knows in an older state (a changed node has a
// new node id). The pictures, bend measurement drawings and sheet-metal tests
// run on the pool while the prices are computed; nothing waits for them
// before all of them are started.

import type { Level } from "../lib/manufacturing_state.js";
import type {
    MeasurementScene,
    PrivateArticleCalcDataResourceEntry,
    PrivateArticleRepresentation,
    PrivateGuiData,
    PrivateManufacturingStateEntry,
    PrivateNodeRepresentation,
    PrivateResources,
    PrivateSourceMultEntry,
    SceneStyle,
} from "../lib/generated/typeguard.js";
import { computeActualManufacturingState, computeVirtualManufacturingState } from "../lib/manufacturing_state_util.js";
import { getFutureResult } from "../lib/future.js";
import { isSemimanufacturedArticle } from "../lib/graph_utils.js";
import {
    computeLowerDieAffectDistanceMap,
    computeNodeMass,
    createPngFutures,
    extractGeometryErrorEntities,
    sceneForVertex,
} from "../lib/node_utils.js";
import type { PngFuture } from "../lib/node_utils.js";
import { getTable } from "../lib/table_utils.js";
import { getArticleSignatureVertex } from "../lib/workstep_util.js";
import { createCalcCache } from "./export_calc_cache.js";
import type { CalcCache } from "./export_calc_cache.js";
import {
    articleSellingPriceWithSemimanufacturedShare,
    computeArticleManufacturingPriceExclSurcharges,
    computeArticleManufacturingPriceInclSurcharges,
    computeManufacturingPriceExclSurcharges,
    computeNodeCosts,
    computeNodeManufacturingPriceInclSurcharges,
    computeRecursiveArticleManufacturingPriceExclSurcharges,
    computeRecursiveArticleManufacturingPriceInclSurcharges,
    computeRecursiveArticleScaleSellingPrice,
    computeSemimanufacturedShareCosts,
    guiOnlyApplyGlobalSurcharges,
} from "./export_calc_costs.js";
import { computeNodeTimes, getFixedMultiplicity } from "./export_calc_times.js";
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

const zoneStyle: SceneStyle = { strokeWidth: 1, strokeColor: "blue" };
const affectZoneStyle: SceneStyle = { strokeWidth: 1, strokeColor: "magenta" };

function addBendingScenes(resources: PrivateResources, vertex: kelo.Vertex, nodeId: kelo.GraphNodeId): void {
    const twoDimRep = kelo.node.twoDimRep(vertex);
    if (kelo.node.workStepType(vertex) !== "sheetBending" || twoDimRep === undefined) {
        return;
    }
    // Each zone drawn over the flat part's contours, so that the scene shows
    // where it lies without the default scene beside it.
    const zones = kelo.cam.bend.extractBendZones(twoDimRep);
    resources.bendZoneScenes.push({
        nodeId,
        data: kelo.geo.util.addInnerOuterPolygonsToScene(sceneForVertex(vertex, {}), zones, zoneStyle),
    });
    const affectZones = kelo.cam.bend.computeLowerDieAffectZones(twoDimRep, computeLowerDieAffectDistanceMap(vertex));
    resources.lowerDieAffectZoneScenes.push({
        nodeId,
        data: kelo.geo.util.addPolygonsToScene(sceneForVertex(vertex, {}), affectZones, affectZoneStyle),
    });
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
    if (kelo.node.twoDimRep(vertex) !== undefined || kelo.node.layered(vertex) !== undefined) {
        resources.defaultScenes.push({ nodeId, data: sceneForVertex(vertex, {}) });
    }
    addBendingScenes(resources, vertex, nodeId);
    if (kelo.node.workStepType(vertex) === "tubeCutting" && kelo.node.layered(vertex) !== undefined) {
        resources.tubeOutlineScenes.push({ nodeId, data: sceneForVertex(vertex, { tubeCuttingShowTubeContours: true }) });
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
    const priceInclSurcharges = computeNodeManufacturingPriceInclSurcharges(vertex, getFixedMultiplicity(vertex), cache);
    resources.nodeCalcData.push({
        nodeId,
        materialCosts: costs === undefined ? undefined : costs.material,
        setupTime: times === undefined ? undefined : times.setup,
        unitTime: times === undefined ? undefined : times.unit,
        manufacturingPriceExclSurcharges: computeManufacturingPriceExclSurcharges(costs),
        manufacturingPriceInclSurcharges: priceInclSurcharges,
        sellingPrice: guiOnlyApplyGlobalSurcharges(priceInclSurcharges),
    });
    resources.nodeProblematicGeometryData.push({
        nodeId,
        hasProblematicGeometries: extractGeometryErrorEntities(vertex).length > 0,
    });
}

// The figures of an article at the quantity ordered. Sheets and tubes are the
// semi-finished material itself: they take no share of one, and as nothing
// lies below them their figures with everything they are made of are their
// own (the recursive walk leaves semi-finished articles out, which would
// price them at 0).
function articleCalcData(article: readonly kelo.Vertex[], nodeId: kelo.GraphNodeId,
    cache: CalcCache): PrivateArticleCalcDataResourceEntry {
    const q = getFixedMultiplicity(article[0]);
    const semimanufactured = isSemimanufacturedArticle(article);
    const exclSurcharges = computeArticleManufacturingPriceExclSurcharges(article, q, cache);
    const inclSurcharges = computeArticleManufacturingPriceInclSurcharges(article, q, cache);
    const sellingPrice = articleSellingPriceWithSemimanufacturedShare(article, q, cache);
    return {
        nodeId,
        approxSemimanufacturedShare: semimanufactured
            ? undefined
            : computeManufacturingPriceExclSurcharges(computeSemimanufacturedShareCosts(article, q, cache)),
        manufacturingPriceExclSurcharges: exclSurcharges,
        manufacturingPriceInclSurcharges: inclSurcharges,
        recursiveManufacturingPriceExclSurcharges: semimanufactured
            ? exclSurcharges
            : computeRecursiveArticleManufacturingPriceExclSurcharges(article, q, cache),
        recursiveManufacturingPriceInclSurcharges: semimanufactured
            ? inclSurcharges
            : computeRecursiveArticleManufacturingPriceInclSurcharges(article, q, cache),
        sellingPrice,
        recursiveSellingPrice: semimanufactured ? sellingPrice : computeRecursiveArticleScaleSellingPrice(article, q,
            cache),
    };
}

function addArticleResources(resources: PrivateResources, article: readonly kelo.Vertex[], cache: CalcCache): void {
    const signature = getArticleSignatureVertex(article);
    const nodeId = kelo.node.nodeId(signature);
    resources.articleCalcData.push(articleCalcData(article, nodeId, cache));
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

// As the shop's drawings, so that both show the same measures.
const measurementFontSize = 30;

function addPictures(resources: PrivateResources, pngs: readonly PngFuture[]): void {
    pngs.forEach((entry) => resources.pngs.push({
        nodeId: kelo.node.nodeId(entry.vertex),
        data: getFutureResult<ArrayBuffer>(entry.future),
    }));
}

// The record the widget gets; resources only for the vertices whose node ids
// are not among those given.
export function createGuiGraphRepresentation(knownNodeIds: readonly kelo.GraphNodeId[]): PrivateGuiData {
    const known: { [key: string]: boolean } = {};
    knownNodeIds.forEach((id) => (known[idKey(id)] = true));
    const isNew = (vertex: kelo.Vertex) => known[idKey(kelo.node.nodeId(vertex))] !== true;
    const newVertices = kelo.graph.vertices().filter(isNew);
    const pngs = createPngFutures(newVertices);
    const drawings = newVertices
        .filter((vertex) => kelo.node.workStepType(vertex) === "sheetBending")
        .map((vertex) => ({ vertex, future: kelo.node.asyncBendMeasurementScenes(vertex, measurementFontSize) }));
    const resources = emptyResources();
    newVertices
        .filter((vertex) => kelo.node.processType(vertex) === "externalPart")
        .forEach((vertex) => resources.nodeForceSheetMetalPartData.push({
            nodeId: kelo.node.nodeId(vertex),
            canForceFuture: kelo.node.asyncCanForceSheetMetalPart(vertex),
        }));
    const names = processNames();
    const cache = createCalcCache();
    newVertices.forEach((vertex) => addNodeResources(resources, vertex, names, cache));
    kelo.graph.articles()
        .filter((article) => article.length > 0 && isNew(getArticleSignatureVertex(article)))
        .forEach((article) => addArticleResources(resources, article, cache));
    addPictures(resources, pngs);
    drawings.forEach((entry) => resources.technicalDrawingScenes.push({
        nodeId: kelo.node.nodeId(entry.vertex),
        data: getFutureResult<MeasurementScene[]>(entry.future).map((measurement) => measurement.scene),
    }));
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
