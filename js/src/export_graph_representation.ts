// The graph representation: the machine-readable record of a whole project
// for ERP systems and the web shop. Nodes carry their times, costs and
// work-step data, articles their names, material and scale prices, and the
// resources the drawings, models and pictures that belong to the nodes.

import type { ProcessType, WorkStepType } from "../lib/generated/enum.js";
import type { Box2, Point2 } from "../lib/generated/typeguard.js";
import type { CalcSettings } from "../lib/calc_settings.js";
import { getFutureResult } from "../lib/future.js";
import { point3To2 } from "../lib/geometry_utils.js";
import { isSheetArticle, isTubeArticle, serializeUndirectedConnectedComponent } from "../lib/graph_utils.js";
import type { PngFuture } from "../lib/node_utils.js";
import {
    computeNodeMass,
    computeSheetConsumption,
    createPngFutures,
    defaultSceneForVertex,
    getAssociatedSheetMaterialId,
    grossTubeConsumptionForVertex,
    isTestReportRequiredForSheet,
    nestingTargetBoxForVertex,
    sheetIdForVertex,
    tubeForVertex,
} from "../lib/node_utils.js";
import { getScriptArg } from "../lib/script_args.js";
import type { GraphRepResourcesConfig } from "../lib/settings_table.js";
import { getSettingGraphRepResourcesConfig, getSettingOrDefault } from "../lib/settings_table.js";
import { getTable } from "../lib/table_utils.js";
import { tubeCuttingLayerPaths } from "../lib/tubecutting_util.js";
import type { UserData } from "../lib/userdata_utils.js";
import {
    getNodeUserDataEntry,
    hasManufacturingCostOverride,
    isCompatibleToNodeUserDataEntry,
} from "../lib/userdata_utils.js";
import { assert, computeContourCount, computeContourLength } from "../lib/utils.js";
import { getArticleUserData } from "../lib/workstep_util.js";
import type { CalcCache } from "./export_calc_cache.js";
import { cachedSheetId, createCalcCache } from "./export_calc_cache.js";
import { createBendDrawing } from "./export_bend_drawing.js";
import {
    computeArticleSheetConsumption,
    computeManufacturingPriceExclSurcharges,
    computeNodeCosts,
    computeRecursiveArticleScaleCosts,
    computeRecursiveArticleScaleSellingPrice,
    computeScaleValues,
    erpExportOnlyComputeSellingPriceInclGlobalSurcharges,
} from "./export_calc_costs.js";
import { computeAutomaticMechanicalDeburringLength, computeNodeTimes } from "./export_calc_times.js";
import { pathLength } from "./export_utils.js";

export type ScaleDataConfigType = "none" | "actualMultiplicity" | "relativeValues" | "absoluteValues";

export interface ScaleDataConfig {
    type: ScaleDataConfigType;
    // The base scale values of the relative and absolute types.
    values?: number[];
}

export interface LegacyCosts {
    material: number;
    setup: number;
    unit: number;
    manufacturing: number;
    selling: number;
}

export interface NodeRepresentation {
    processId: string;
    costCenter: string;
    times?: { setup: number; unit: number };
    userDefinedScalePrices: unknown[];
    costs?: LegacyCosts;
    vertexKey: string;
    sourceVertexKeys: string[];
    targetVertexKeys: string[];
    sourceMultiplicities: { vertexKey: string; multiplicity: number }[];
    importId?: string;
    workStep: { type: WorkStepType; content: object };
    processRep: { type: ProcessType; content?: object };
    mass?: number;
    comment: string;
}

export interface ScaleDataEntry {
    scaleValue: number;
    scaleCosts?: { material: number; setup: number; unit: number };
    manufacturingCosts?: number;
    sellingPrice: number;
}

export interface ArticleRepresentation {
    vertexKeys: string[];
    name: string;
    externalPartNumber: string;
    externalDrawingNumber: string;
    externalRevisionNumber: string;
    comment: string;
    multiplicity: number;
    sheetMaterialId?: string;
    globalMaterialId?: string;
    scaleData: ScaleDataEntry[];
}

export interface GraphRepResources {
    bendDrawingHtmls: { [vertexKey: string]: unknown };
    dxfs: { [vertexKey: string]: string };
    dxfsCompressed: { [vertexKey: string]: string };
    geos: { [vertexKey: string]: string };
    geosCompressed: { [vertexKey: string]: string };
    inputSteps: { [vertexKey: string]: string };
    inputStepsCompressed: { [vertexKey: string]: string };
    outputSteps: { [vertexKey: string]: string };
    outputStepsCompressed: { [vertexKey: string]: string };
    attachments: { [vertexKey: string]: unknown };
    pngs: { [vertexKey: string]: string };
    svgs: { [vertexKey: string]: string };
    svgsCompressed: { [vertexKey: string]: string };
    subGraphs: { vertexKeys: string[]; dataBase64: string }[];
}

export interface GraphRepresentation {
    creator: string;
    erpInterfaceVersion: "v0" | "v1";
    projectName: string;
    projectId?: string;
    nodes: NodeRepresentation[];
    articles: ArticleRepresentation[];
    resources: GraphRepResources;
}

const key = (vertex: kelo.Vertex): string => kelo.util.toKey(vertex);

function base64(data: ArrayBuffer): string {
    return kelo.util.arrayBufferToString(kelo.util.toBase64(data));
}

function compressedBase64(data: ArrayBuffer): string {
    return base64(kelo.util.compress(data));
}

function userDataEntryIfAccepted(
    name: Parameters<typeof getNodeUserDataEntry>[0],
    vertex: kelo.Vertex,
    userData: UserData,
): unknown {
    return isCompatibleToNodeUserDataEntry(name, vertex) ? getNodeUserDataEntry(name, vertex, userData) : undefined;
}

// ---------------------------------------------------------------------------
// Work-step and process contents

function firstReachableSheetThickness(vertex: kelo.Vertex): number | undefined {
    for (const candidate of kelo.graph.reachable(vertex)) {
        const thickness = kelo.node.sheetThickness(candidate);
        if (thickness !== undefined) {
            return thickness;
        }
    }
    return undefined;
}

function sheetContent(vertex: kelo.Vertex) {
    if (nestingTargetBoxForVertex(vertex) === undefined) {
        const thickness = firstReachableSheetThickness(vertex);
        assert(thickness !== undefined, "Expecting target with valid sheet thickness");
        return { sheetIds: [], consumptions: [], sheetThickness: thickness };
    }
    const sheetId = sheetIdForVertex(vertex);
    assert(sheetId !== undefined, "Expecting valid sheet id");
    const sheet = getTable("sheet").find((row) => row.identifier === sheetId);
    assert(sheet !== undefined, "Expecting valid sheet");
    const thickness = kelo.node.sheetThickness(vertex);
    assert(thickness !== undefined, "Expecting valid sheet thickness");
    const consumption = computeSheetConsumption(vertex);
    assert(consumption !== undefined, "Expecting valid sheet consumption");
    return {
        sheetIds: [sheetId],
        consumptions: [consumption],
        sheetThickness: thickness,
        dimX: sheet.dimX,
        dimY: sheet.dimY,
        testReportRequired: getSettingOrDefault("sheetTestReportEnabled")
            ? isTestReportRequiredForSheet(vertex)
            : undefined,
    };
}

function reachingSheetVertex(vertex: kelo.Vertex): kelo.Vertex | undefined {
    return kelo.graph.reaching(vertex).find((candidate) => kelo.node.workStepType(candidate) === "sheet");
}

function laserCuttingContent(vertex: kelo.Vertex, userData: UserData, cache: CalcCache) {
    const twoDimRep = kelo.node.twoDimRep(vertex);
    if (twoDimRep === undefined) {
        return kelo.throwError("Expecting twoDimRep for vertex of WorkStepType sheetCutting");
    }
    const thickness = kelo.node.sheetThickness(vertex);
    if (thickness === undefined) {
        return kelo.throwError("Expecting sheetThickness for vertex of WorkStepType sheetCutting");
    }
    const gas = userDataEntryIfAccepted("cuttingGas", vertex, userData) as { identifier?: unknown } | undefined;
    const sheetVertex = reachingSheetVertex(vertex);
    const box: Box2 = kelo.cam.util.boundingBox2(twoDimRep);
    return {
        contourLength: computeContourLength(twoDimRep),
        contourCount: computeContourCount(twoDimRep),
        boundingBox: box,
        sheetThickness: thickness,
        fixedRotations: userDataEntryIfAccepted("fixedRotations", vertex, userData),
        cuttingGasId: gas !== undefined && typeof gas.identifier === "string" ? gas.identifier : undefined,
        sheetId: sheetVertex === undefined ? undefined : cachedSheetId(sheetVertex, cache),
        sheetConsumption: computeArticleSheetConsumption(kelo.graph.article(vertex), cache),
    };
}

function bendLines(vertex: kelo.Vertex) {
    const data = kelo.node.computeBendLineData(vertex);
    return data === undefined ? [] : data;
}

function bendingContent(vertex: kelo.Vertex) {
    const thickness = kelo.node.sheetThickness(vertex);
    if (thickness === undefined) {
        return kelo.throwError("Sheet thickness not available");
    }
    return {
        bendLineData: bendLines(vertex).map((entry) => ({
            bendDescriptor: entry.bendDescriptor,
            constructedInnerRadius: entry.constructedInnerRadius,
            resultingInnerRadius: entry.resultingInnerRadius,
            innerRadius: entry.constructedInnerRadius,
            bendAngle: entry.bendAngle,
            segments: entry.segments,
        })),
        sheetThickness: thickness,
    };
}

function tubeCuttingContent(vertex: kelo.Vertex) {
    const layered = kelo.node.layered(vertex);
    assert(layered !== undefined, "Expecting valid layered for node of type tubeCutting");
    const paths = tubeCuttingLayerPaths("cuttingOuterContour", layered).concat(
        tubeCuttingLayerPaths("cuttingInnerContour", layered),
    );
    const profileGeometry = kelo.node.tubeProfileGeometry(vertex);
    assert(profileGeometry !== undefined, "Expecting valid tube profile geometry at this point");
    const tube = tubeForVertex(vertex);
    return {
        contourLength: paths.reduce((sum, path) => sum + pathLength(path), 0),
        contourCount: paths.length,
        profileGeometry: profileGeometry,
        profileExtrusionLength: kelo.node.profileExtrusionLength(vertex),
        tubeId: tube === undefined ? undefined : tube.identifier,
        tubeConsumption: tube === undefined ? undefined : grossTubeConsumptionForVertex(vertex, tube),
    };
}

function workStepContent(vertex: kelo.Vertex, type: WorkStepType, userData: UserData, cache: CalcCache): object {
    switch (type) {
        case "sheet":
            return sheetContent(vertex);
        case "sheetCutting":
            return laserCuttingContent(vertex, userData, cache);
        case "sheetBending":
            return bendingContent(vertex);
        case "tubeCutting":
        case "tube":
        case "joining":
        case "packaging":
        case "transform":
        case "userDefined":
        case "userDefinedBase":
            return {};
        default:
            return kelo.throwError("Unexpected WorkStepType: " + type);
    }
}

function sheetTappingEntries(vertex: kelo.Vertex, userData: UserData) {
    const entries = userDataEntryIfAccepted("sheetTappingData", vertex, userData);
    if (!Array.isArray(entries) || entries.length === 0) {
        return [];
    }
    const transformation = kelo.node.twoDimRepTransformation(vertex);
    assert(transformation !== undefined, "Expecting valid transformation");
    return entries.map((entry: { center3: import("../lib/generated/typeguard.js").Point3; screwThread: unknown }) => ({
        center2: point3To2(entry.center3, transformation) as Point2,
        screwThread: entry.screwThread,
    }));
}

// A deburring node deburrs the part of its article: the cut's drawing.
function ownOrArticleTwoDimRep(vertex: kelo.Vertex): kelo.TwoDimRepresentation | undefined {
    const candidates = [vertex].concat(kelo.graph.article(vertex));
    for (const candidate of candidates) {
        const twoDimRep = kelo.node.twoDimRep(candidate);
        if (twoDimRep !== undefined) {
            return twoDimRep;
        }
    }
    return undefined;
}

function processContent(
    vertex: kelo.Vertex,
    type: ProcessType,
    userData: UserData,
    cache: CalcCache,
): object | undefined {
    switch (type) {
        case "automaticMechanicalDeburring": {
            const twoDimRep = ownOrArticleTwoDimRep(vertex);
            return {
                netLength:
                    twoDimRep === undefined
                        ? undefined
                        : computeAutomaticMechanicalDeburringLength(
                              twoDimRep,
                              kelo.node.multiplicity(vertex),
                              getAssociatedSheetMaterialId(vertex),
                          ),
                doubleSided: userDataEntryIfAccepted("deburrDoubleSided", vertex, userData),
            };
        }
        case "manualMechanicalDeburring":
            return { doubleSided: userDataEntryIfAccepted("deburrDoubleSided", vertex, userData) };
        case "dieBending":
            return bendingContent(vertex);
        case "laserSheetCutting":
            return laserCuttingContent(vertex, userData, cache);
        case "sheet":
            return sheetContent(vertex);
        case "userDefinedCountersinking":
            return { numCountersinks: userDataEntryIfAccepted("numCountersinks", vertex, userData) };
        case "userDefinedThreading":
            return { numThreads: userDataEntryIfAccepted("numThreads", vertex, userData) };
        case "sheetTapping":
            return { entries: sheetTappingEntries(vertex, userData) };
        case "tubeCutting":
            return tubeCuttingContent(vertex);
        case "tube": {
            const cutting = kelo.graph.reachable(vertex).find((v) => kelo.node.workStepType(v) === "tubeCutting");
            assert(cutting !== undefined, "Expecting reachable tubeCutting node");
            const tube = tubeForVertex(cutting);
            return {
                tubeId: tube === undefined ? undefined : tube.identifier,
                consumption: tube === undefined ? undefined : grossTubeConsumptionForVertex(cutting, tube),
            };
        }
        default:
            return undefined;
    }
}

// ---------------------------------------------------------------------------
// Nodes

function legacyCosts(vertex: kelo.Vertex, type: WorkStepType, cache: CalcCache): LegacyCosts | undefined {
    const costs = computeNodeCosts(vertex, undefined, cache);
    if (costs === undefined) {
        return undefined;
    }
    const manufacturing = computeManufacturingPriceExclSurcharges(costs);
    if (manufacturing === undefined) {
        return undefined;
    }
    const selling = erpExportOnlyComputeSellingPriceInclGlobalSurcharges(costs);
    if (selling === undefined) {
        return undefined;
    }
    const divisor = type === "sheet" || type === "tube" || type === "packaging" ? 1 : kelo.node.multiplicity(vertex);
    return {
        material: costs.material / divisor,
        setup: costs.setup,
        unit: costs.unit / divisor,
        manufacturing: manufacturing,
        selling: selling,
    };
}

function nodeRepresentation(vertex: kelo.Vertex, cache: CalcCache): NodeRepresentation {
    const userData = kelo.node.userData(vertex);
    const workStepType = kelo.node.workStepType(vertex);
    const processType = kelo.node.processType(vertex);
    const processId = kelo.node.processId(vertex);
    const processRow = getTable("process").find((row) => row.identifier === processId);
    const override = hasManufacturingCostOverride(vertex, userData);
    const times = override ? undefined : computeNodeTimes(vertex, undefined, cache);
    const importId = userDataEntryIfAccepted("importId", vertex, userData);
    const comment = userDataEntryIfAccepted("comment", vertex, userData);
    const scalePrices = override ? getNodeUserDataEntry("userDefinedScalePrices", vertex, userData) : [];
    return {
        processId: processId,
        costCenter: processRow === undefined ? "" : processRow.costCenter,
        times: times === undefined ? undefined : { setup: times.setup, unit: times.unit },
        userDefinedScalePrices: Array.isArray(scalePrices) ? scalePrices : [],
        costs: override ? undefined : legacyCosts(vertex, workStepType, cache),
        vertexKey: key(vertex),
        sourceVertexKeys: kelo.graph.sources(vertex).map(key),
        targetVertexKeys: kelo.graph.targets(vertex).map(key),
        sourceMultiplicities: kelo.graph.sources(vertex).map((source) => ({
            vertexKey: key(source),
            multiplicity: kelo.graph.sourceMultiplicity(source, vertex),
        })),
        importId: typeof importId === "string" ? importId : undefined,
        workStep: { type: workStepType, content: workStepContent(vertex, workStepType, userData, cache) },
        processRep: { type: processType, content: processContent(vertex, processType, userData, cache) },
        mass: computeNodeMass(vertex),
        comment: typeof comment === "string" ? comment : "",
    };
}

// ---------------------------------------------------------------------------
// Articles

function articleText(data: UserData | undefined, name: string): string {
    const value = data === undefined ? undefined : data[name];
    return typeof value === "string" ? value : "";
}

function distinctSheetMaterialIds(article: readonly kelo.Vertex[]): string[] {
    const ids: string[] = [];
    for (const vertex of article) {
        const material = userDataEntryIfAccepted("sheetMaterial", vertex, kelo.node.userData(vertex)) as
            | { identifier?: unknown }
            | undefined;
        const id = material === undefined || material === null ? undefined : material.identifier;
        if (typeof id === "string" && ids.indexOf(id) === -1) {
            ids.push(id);
        }
    }
    return ids;
}

function scaleValuesOf(config: ScaleDataConfig, multiplicity: number): number[] {
    const settings = (mode: CalcSettings["scaleValueMode"]): CalcSettings => ({
        scaleValueMode: mode,
        baseScaleValues: config.values === undefined ? [] : config.values,
    });
    switch (config.type) {
        case "none":
            return [];
        case "actualMultiplicity":
            return [multiplicity];
        case "relativeValues":
            return computeScaleValues(multiplicity, settings("relative"));
        case "absoluteValues":
            return computeScaleValues(multiplicity, settings("absolute"));
    }
}

function scaleData(article: readonly kelo.Vertex[], config: ScaleDataConfig, cache: CalcCache): ScaleDataEntry[] {
    if (isSheetArticle(article) || isTubeArticle(article)) {
        return [];
    }
    const last = article[article.length - 1];
    const overridden = article
        .concat(kelo.graph.reaching(last))
        .some((vertex) => hasManufacturingCostOverride(vertex));
    const entries: ScaleDataEntry[] = [];
    for (const q of scaleValuesOf(config, kelo.node.multiplicity(last))) {
        const sellingPrice = computeRecursiveArticleScaleSellingPrice(article, q, cache);
        if (sellingPrice === undefined) {
            continue;
        }
        const costs = overridden ? undefined : computeRecursiveArticleScaleCosts(article, q, cache);
        entries.push({
            scaleValue: q,
            scaleCosts:
                costs === undefined ? undefined : { material: costs.material, setup: costs.setup, unit: costs.unit },
            manufacturingCosts: costs === undefined ? undefined : computeManufacturingPriceExclSurcharges(costs),
            sellingPrice: sellingPrice,
        });
    }
    return entries;
}

function articleRepresentation(
    article: readonly kelo.Vertex[],
    config: ScaleDataConfig,
    cache: CalcCache,
): ArticleRepresentation {
    assert(article.length > 0, "Expecting component-article or joining-article");
    const data = getArticleUserData(article[0]);
    const materials = distinctSheetMaterialIds(article);
    const material = materials.length === 1 ? materials[0] : undefined;
    return {
        vertexKeys: article.map(key),
        name: articleText(data, "name"),
        externalPartNumber: articleText(data, "externalPartNumber"),
        externalDrawingNumber: articleText(data, "externalDrawingNumber"),
        externalRevisionNumber: articleText(data, "externalRevisionNumber"),
        comment: articleText(data, "comment"),
        multiplicity: kelo.node.multiplicity(article[article.length - 1]),
        sheetMaterialId: material,
        globalMaterialId: material,
        scaleData: scaleData(article, config, cache),
    };
}

// ---------------------------------------------------------------------------
// Resources

function emptyResources(): GraphRepResources {
    return {
        bendDrawingHtmls: {},
        dxfs: {},
        dxfsCompressed: {},
        geos: {},
        geosCompressed: {},
        inputSteps: {},
        inputStepsCompressed: {},
        outputSteps: {},
        outputStepsCompressed: {},
        attachments: {},
        pngs: {},
        svgs: {},
        svgsCompressed: {},
        subGraphs: [],
    };
}

function addDrawings(resources: GraphRepResources, config: GraphRepResourcesConfig, vertex: kelo.Vertex): void {
    const drawings: [keyof GraphRepResources, keyof GraphRepResources, "dxf" | "geo" | "svg"][] = [
        ["dxfs", "dxfsCompressed", "dxf"],
        ["geos", "geosCompressed", "geo"],
        ["svgs", "svgsCompressed", "svg"],
    ];
    const wanted = drawings.filter(([plain, compressed]) => config[plain] || config[compressed]);
    if (wanted.length === 0 || kelo.node.twoDimRep(vertex) === undefined) {
        return;
    }
    const scene = defaultSceneForVertex(vertex);
    for (const [plain, compressed, fileType] of wanted) {
        const file = kelo.geo.util.renderScene(scene, fileType, {});
        if (config[plain]) {
            (resources[plain] as { [key: string]: string })[key(vertex)] = base64(file);
        }
        if (config[compressed]) {
            (resources[compressed] as { [key: string]: string })[key(vertex)] = compressedBase64(file);
        }
    }
}

function addSteps(
    target: { [key: string]: string },
    compressedTarget: { [key: string]: string },
    plain: boolean,
    compressed: boolean,
    vertex: kelo.Vertex,
    assembly: kelo.Assembly | undefined,
): void {
    if ((!plain && !compressed) || assembly === undefined) {
        return;
    }
    const file = kelo.geo.assembly.createStep(assembly);
    if (plain) {
        target[key(vertex)] = base64(file);
    }
    if (compressed) {
        compressedTarget[key(vertex)] = compressedBase64(file);
    }
}

function createResources(config: GraphRepResourcesConfig, pngFutures: readonly PngFuture[]): GraphRepResources {
    const resources = emptyResources();
    const vertices = kelo.graph.vertices();
    for (const vertex of vertices) {
        addDrawings(resources, config, vertex);
        addSteps(
            resources.inputSteps,
            resources.inputStepsCompressed,
            config.inputSteps,
            config.inputStepsCompressed,
            vertex,
            kelo.node.inputAssembly(vertex),
        );
        addSteps(
            resources.outputSteps,
            resources.outputStepsCompressed,
            config.outputSteps,
            config.outputStepsCompressed,
            vertex,
            kelo.node.assembly(vertex),
        );
        if (config.attachments) {
            const attachments = userDataEntryIfAccepted("attachments", vertex, kelo.node.userData(vertex));
            if (Array.isArray(attachments) && attachments.length > 0) {
                resources.attachments[key(vertex)] = attachments;
            }
        }
    }
    if (config.bendDrawingHtmls) {
        for (const vertex of vertices.filter((v) => kelo.node.workStepType(v) === "sheetBending")) {
            resources.bendDrawingHtmls[key(vertex)] = kelo.documentCreator.renderIntoHtml(createBendDrawing(vertex), {
                orientation: "landscape",
            });
        }
    }
    if (config.pngs) {
        for (const entry of pngFutures) {
            resources.pngs[key(entry.vertex)] = base64(getFutureResult<ArrayBuffer>(entry.future));
        }
    }
    if (config.subGraphs) {
        resources.subGraphs = kelo.graph.undirectedConnectedComponents().map((component) => ({
            vertexKeys: component.map(key),
            dataBase64: base64(serializeUndirectedConnectedComponent(component[0])),
        }));
    }
    return resources;
}

// ---------------------------------------------------------------------------
// Versions

// In "v0" a sheet forms one article with the part cut from it: an article of
// one sheet node with one target joins the article that begins with that target.
export function convertToV0(representation: GraphRepresentation): GraphRepresentation {
    const nodeOf: { [vertexKey: string]: NodeRepresentation } = {};
    for (const node of representation.nodes) {
        nodeOf[node.vertexKey] = node;
    }
    const dissolved = representation.articles.filter((article) => {
        if (article.vertexKeys.length !== 1) {
            return false;
        }
        const node = nodeOf[article.vertexKeys[0]];
        return node !== undefined && node.processRep.type === "sheet" && node.targetVertexKeys.length === 1;
    });
    const articles = representation.articles
        .filter((article) => dissolved.indexOf(article) === -1)
        .map((article) => Object.assign({}, article, { vertexKeys: article.vertexKeys.slice() }));
    for (const sheet of dissolved) {
        const target = nodeOf[sheet.vertexKeys[0]].targetVertexKeys[0];
        const article = articles.find((candidate) => candidate.vertexKeys[0] === target);
        assert(article !== undefined, "Expecting valid target node of sheet node");
        article.vertexKeys.unshift(sheet.vertexKeys[0]);
    }
    return Object.assign({}, representation, { erpInterfaceVersion: "v0" as const, articles: articles });
}

export function createGraphRepresentation(
    scaleDataConfig: ScaleDataConfig = { type: "none" },
    pngFutures?: readonly PngFuture[],
    calcCache?: CalcCache,
): GraphRepresentation {
    const config = getSettingGraphRepResourcesConfig();
    // The pictures render on the pool while the nodes and articles are computed.
    const futures = !config.pngs ? [] : pngFutures !== undefined ? pngFutures : createPngFutures(kelo.graph.vertices());
    const cache = calcCache === undefined ? createCalcCache() : calcCache;
    const projectConfig = getScriptArg("projectConfig");
    const projectName = kelo.graph.userData()["name"];
    const nodes = kelo.graph.vertices().map((vertex) => nodeRepresentation(vertex, cache));
    const articles = kelo.graph.articles().map((article) => articleRepresentation(article, scaleDataConfig, cache));
    const representation: GraphRepresentation = {
        creator: kelo.util.programInfo(),
        erpInterfaceVersion: "v1",
        projectName: typeof projectName === "string" ? projectName : "",
        projectId: projectConfig === undefined ? undefined : projectConfig.id,
        nodes: nodes,
        articles: articles,
        resources: createResources(config, futures),
    };
    return getSettingOrDefault("erpInterfaceVersion") === "v0" ? convertToV0(representation) : representation;
}
