// The project document of a shop order: the articles with their nodes,
// prices and states for the whole graph, and pictures and models only for the
// nodes the shop does not know yet.

import { Costs } from "../lib/calc_costs.js";
import type { CalcSettings } from "../lib/calc_settings.js";
import { dataInconsistency } from "../lib/constraints.js";
import { getFutureResult } from "../lib/future.js";
import { isSheetMaterialUniqueMembers } from "../lib/generated/typeguard.js";
import type { MeasurementScene, SheetMaterial } from "../lib/generated/typeguard.js";
import { point2To3 } from "../lib/geometry_utils.js";
import { isComponentArticle, isJoiningArticle, projectName } from "../lib/graph_utils.js";
import type { ManufacturingStateCache } from "../lib/manufacturing_state_util.js";
import {
    computeActualManufacturingStateCached,
    computeVirtualManufacturingState,
    createManufacturingStateCache,
} from "../lib/manufacturing_state_util.js";
import type { PngFuture } from "../lib/node_utils.js";
import {
    createPngFutures,
    extractGeometryErrorEntities,
    getAssociatedSheetMaterialId, nodeLaserSheetCuttingGasId, problematicGeometryAsm, sceneForVertex } from "../lib/node_utils.js";
import { getSettingOrDefault } from "../lib/settings_table.js";
import { addSheetTappingNumbersToScene, addSheetTappingTextToScene, computeTappingCandidates } from "../lib/sheet_tapping_utils.js";
import { getTable, lookUpProcessSetupTimeFallBack, lookUpProcessUnitTimeFallBack } from "../lib/table_utils.js";
import { getNodeUserDataEntry, isCompatibleToNodeUserDataEntry } from "../lib/userdata_utils.js";
import { assert } from "../lib/utils.js";
import { getArticleUserData } from "../lib/workstep_util.js";
import { createCalcCache } from "./export_calc_cache.js";
import type { CalcCache } from "./export_calc_cache.js";
import { computeMinCompletionTime } from "./export_calc_completion_time.js";
import {
    computeNodeCosts,
    computeProjectSellingPrice,
    computeRecursiveArticleScaleSellingPrice,
    computeScaleValues,
    processRatePerSecond,
    shopOnlyComputeSellingPriceInclGlobalSurcharges,
} from "./export_calc_costs.js";
import { computeAutomaticMechanicalDeburringTimes, computeManualMechanicalDeburringTimes } from "./export_calc_times.js";
import { allowedAdditionalProcesses } from "./cli_shop_configuration.js";
import { isExportReady, shopConstraintLevelMap, shopReplyStateLevelMap } from "./cli_shop_manufacturing_state.js";

export interface TechnicalDrawingFuture {
    vertex: kelo.Vertex;
    future: kelo.Future;
}

type Json = { [key: string]: unknown };

const pngTypes: readonly string[] = ["joining", "sheetBending", "tubeCutting", "userDefinedBase"];
const gltfTypes: readonly string[] = ["joining", "sheetBending", "sheetCutting", "tubeCutting", "userDefinedBase"];
const svgTypes: readonly string[] = ["sheetCutting", "sheetBending", "tubeCutting"];

const shopScaleSettings: CalcSettings = { scaleValueMode: "relative", baseScaleValues: [2, 5, 10, 20, 50, 100] };

function key(object: kelo.Keyable): string {
    return kelo.util.toKey(object);
}

function ofWorkStepTypes(types: readonly string[]): (vertex: kelo.Vertex) => boolean {
    return (vertex) => types.indexOf(kelo.node.workStepType(vertex)) >= 0;
}

function assemblyOf(vertex: kelo.Vertex): kelo.Assembly | undefined {
    const own = kelo.node.assembly(vertex);
    return own !== undefined ? own : kelo.node.inputAssembly(vertex);
}

function base64(data: ArrayBuffer): string {
    return kelo.util.arrayBufferToString(kelo.util.toBase64(data));
}

function accepts(vertex: kelo.Vertex, entry: Parameters<typeof isCompatibleToNodeUserDataEntry>[0]): boolean {
    return isCompatibleToNodeUserDataEntry(entry, vertex);
}

function entryOf(vertex: kelo.Vertex, entry: Parameters<typeof getNodeUserDataEntry>[0]): unknown {
    return accepts(vertex, entry) ? getNodeUserDataEntry(entry, vertex) : undefined;
}

function sellingPrice(costs: Costs | undefined): number | undefined {
    return shopOnlyComputeSellingPriceInclGlobalSurcharges(costs);
}

function costsOfTimes(setup: number, unit: number, rate: number): Costs {
    return new Costs(0, setup * rate, unit * rate);
}

function deburringPreviewPrices(vertex: kelo.Vertex): number[] | undefined {
    const twoDimRep = kelo.node.twoDimRep(vertex);
    if (twoDimRep === undefined) {
        kelo.util.error("computeDeburringCosts(): Missing twoDimRep");
        return undefined;
    }
    const processes = getTable("process");
    const automatic = processes.find((row) => row.type === "automaticMechanicalDeburring");
    const manual = processes.find((row) => row.type === "manualMechanicalDeburring");
    const multiplicity = kelo.node.multiplicity(vertex);
    let processId: string;
    let single: { setup: number; unit: number };
    let double: { setup: number; unit: number };
    if (automatic !== undefined) {
        const materialId = getAssociatedSheetMaterialId(vertex);
        single = computeAutomaticMechanicalDeburringTimes(twoDimRep, false, multiplicity, materialId, automatic.identifier);
        double = computeAutomaticMechanicalDeburringTimes(twoDimRep, true, multiplicity, materialId, automatic.identifier);
        processId = "automaticMechanicalDeburringId";
    } else if (manual !== undefined) {
        single = computeManualMechanicalDeburringTimes(twoDimRep, false, multiplicity, manual.identifier);
        double = computeManualMechanicalDeburringTimes(twoDimRep, true, multiplicity, manual.identifier);
        processId = "manualMechanicalDeburringId";
    } else {
        kelo.util.error("computeDeburringCosts(): Missing process type");
        return undefined;
    }
    const rate = processRatePerSecond(processId);
    if (rate === undefined) {
        return undefined;
    }
    let singleSetup = single.setup;
    let doubleSetup = double.setup;
    const fallback = getTable("processSetupTimeFallback").find((row) => row.processId === processId);
    if ((singleSetup === 0 || doubleSetup === 0) && fallback !== undefined) {
        singleSetup = fallback.time * 60;
        doubleSetup = fallback.time * 60;
    }
    const singlePrice = sellingPrice(costsOfTimes(singleSetup, single.unit, rate));
    const doublePrice = sellingPrice(costsOfTimes(doubleSetup, double.unit, rate));
    return singlePrice === undefined || doublePrice === undefined ? undefined : [singlePrice, doublePrice];
}

function slideGrindingPreviewPrice(vertex: kelo.Vertex): number | undefined {
    const row = getTable("process").find((entry) => entry.type === "slideGrinding");
    if (row === undefined) {
        return undefined;
    }
    const rate = processRatePerSecond(row.identifier);
    if (rate === undefined) {
        return undefined;
    }
    const setup = lookUpProcessSetupTimeFallBack(row.identifier);
    const unit = lookUpProcessUnitTimeFallBack(row.identifier) * kelo.node.multiplicity(vertex);
    return sellingPrice(costsOfTimes(setup, unit, rate));
}

function materialOf(vertex: kelo.Vertex): SheetMaterial | undefined {
    const stored = entryOf(vertex, "sheetMaterial");
    if (stored === undefined) {
        return undefined;
    }
    if (!isSheetMaterialUniqueMembers(stored)) {
        return kelo.throwError("Material user data entry invalid");
    }
    const row = getTable("sheetMaterial").find((entry) => entry.identifier === stored.identifier);
    if (row === undefined) {
        return kelo.throwError("Material user data entry does not match any row in the current material table.");
    }
    return row;
}

function deburrDoubleSidedOf(vertex: kelo.Vertex): boolean | undefined {
    const value = entryOf(vertex, "deburrDoubleSided");
    if (value !== undefined && typeof value !== "boolean") {
        return kelo.throwError("Deburring user data entry invalid");
    }
    return value as boolean | undefined;
}

// The job has no price: the log says, per node that blocks it, what is wrong
// and, where a table misses a row, which one.
function warnWhyUnpriced(ready: (vertex: kelo.Vertex) => boolean, stateCache: ManufacturingStateCache): void {
    for (const vertex of kelo.graph.vertices()) {
        if (ready(vertex)) {
            continue;
        }
        const state = computeActualManufacturingStateCached(
            vertex,
            shopReplyStateLevelMap,
            shopConstraintLevelMap,
            stateCache,
        );
        const problems = state.filter((entry) => entry.level === "fatalError").map((entry) => entry.message);
        const missing = dataInconsistency(vertex);
        if (missing !== undefined) {
            problems.push(missing);
        }
        const articleData = getArticleUserData(vertex);
        const name = articleData === undefined ? undefined : articleData["name"];
        kelo.util.warn(
            "createProjectObject(): no price for the job: node " +
                key(vertex) +
                " (" +
                kelo.node.processType(vertex) +
                (typeof name === "string" ? " of article " + JSON.stringify(name) : "") +
                "): " +
                (problems.length === 0 ? "not ready" : problems.join("; ")),
        );
    }
}

interface Context {
    calcCache: CalcCache;
    stateCache: ManufacturingStateCache;
    allowed: readonly string[];
    testReportEnabled: boolean;
}

function nodeObject(vertex: kelo.Vertex, context: Context): Json {
    const workStepType = kelo.node.workStepType(vertex);
    const processType = kelo.node.processType(vertex);
    const assembly = assemblyOf(vertex);
    const articleData = getArticleUserData(vertex);
    const result: Json = {
        vertex: key(vertex),
        nodeIdKey: key(kelo.node.nodeId(vertex)),
        rootIdKey: key(kelo.node.rootId(vertex)),
        name: articleData === undefined ? undefined : articleData["name"],
        assemblyId: assembly === undefined ? undefined : key(assembly),
        processId: kelo.node.processId(vertex),
        processType,
        workStepType,
        processTypeTranslation: kelo.util.translate(processType),
        userData: { material: materialOf(vertex), doubleSidedMechanicalDeburring: deburrDoubleSidedOf(vertex) },
        importMultiplicity: kelo.node.importMultiplicity(vertex),
        sources: kelo.graph.sources(vertex).map(key),
        targets: kelo.graph.targets(vertex).map(key),
        actualManufacturingState: computeActualManufacturingStateCached(
            vertex,
            shopReplyStateLevelMap,
            shopConstraintLevelMap,
            context.stateCache,
        ),
        virtualManufacturingState: computeVirtualManufacturingState(vertex, shopReplyStateLevelMap, shopConstraintLevelMap),
        forcedProcessType: kelo.node.forcedProcessType(vertex),
    };
    if (workStepType === "sheetCutting" || workStepType === "sheetBending") {
        const twoDimRep = kelo.node.twoDimRep(vertex);
        if (twoDimRep === undefined) {
            return kelo.throwError("nodeToObject(): Missing Box2");
        }
        const box = kelo.cam.util.boundingBox2(twoDimRep);
        result["thickness"] = kelo.node.sheetThickness(vertex);
        result["width"] = box.upper.entries[0] - box.lower.entries[0];
        result["height"] = box.upper.entries[1] - box.lower.entries[1];
    }
    if (context.testReportEnabled && accepts(vertex, "testReportRequired")) {
        const required = getNodeUserDataEntry("testReportRequired", vertex) === true;
        result["testReportRequired"] = required;
        result["testReportPrice"] = required
            ? sellingPrice(new Costs(getSettingOrDefault("sheetTestReportCosts"), 0, 0))
            : 0;
    }
    if (accepts(vertex, "fixedRotations")) {
        result["fixedRotations"] = getNodeUserDataEntry("fixedRotations", vertex);
    }
    if (workStepType === "sheetCutting" && context.allowed.indexOf("mechanicalDeburring") >= 0) {
        result["deburringPreviewPrices"] = deburringPreviewPrices(vertex);
    }
    if (workStepType === "sheetCutting" && context.allowed.indexOf("slideGrinding") >= 0) {
        result["slideGrindingPreviewPrice"] = slideGrindingPreviewPrice(vertex);
    }
    if (processType === "automaticMechanicalDeburring" || processType === "manualMechanicalDeburring") {
        result["deburringPrice"] = sellingPrice(computeNodeCosts(vertex, undefined, context.calcCache));
    }
    if (processType === "laserSheetCutting") {
        result["cuttingGasId"] = nodeLaserSheetCuttingGasId(vertex);
    }
    result["flipSide"] = kelo.node.flipSide(vertex);
    result["comment"] = entryOf(vertex, "comment");
    result["numThreads"] = entryOf(vertex, "numThreads");
    result["numCountersinks"] = entryOf(vertex, "numCountersinks");
    return result;
}

function scalePrices(article: readonly kelo.Vertex[], calcCache: CalcCache): Json[] {
    const last = article[article.length - 1];
    const result: Json[] = [];
    for (const scaleValue of computeScaleValues(kelo.node.multiplicity(last), shopScaleSettings)) {
        const price = computeRecursiveArticleScaleSellingPrice(article, scaleValue, calcCache);
        if (price !== undefined) {
            result.push({ scaleValue, sellingPrice: price });
        }
    }
    return result;
}

function joiningScalePricesComputable(article: readonly kelo.Vertex[], ready: (vertex: kelo.Vertex) => boolean): boolean {
    const last = article[article.length - 1];
    if (!kelo.graph.reaching(last).every(ready)) {
        return false;
    }
    return kelo.graph.sources(article[0]).every((source) => {
        const types = kelo.graph.article(source).map((vertex) => kelo.node.workStepType(vertex));
        return types.indexOf("sheetCutting") >= 0 || types.indexOf("sheetBending") >= 0;
    });
}

function articleObject(article: readonly kelo.Vertex[], context: Context, ready: (vertex: kelo.Vertex) => boolean): Json {
    const first = article[0];
    const data = getArticleUserData(first) || {};
    const component = isComponentArticle(article as kelo.Vertex[]);
    const allReady = article.every(ready);
    let prices: Json[] = [];
    if (component ? allReady : isJoiningArticle(article as kelo.Vertex[]) && joiningScalePricesComputable(article, ready)) {
        prices = scalePrices(article, context.calcCache);
    }
    return {
        name: data["name"],
        externalPartNumber: data["externalPartNumber"],
        externalDrawingNumber: data["externalDrawingNumber"],
        externalRevisionNumber: data["externalRevisionNumber"],
        multiplicity: kelo.node.multiplicity(first),
        nodes: article.map((vertex) => nodeObject(vertex, context)),
        approxPrice:
            component && allReady
                ? computeRecursiveArticleScaleSellingPrice(article as kelo.Vertex[], kelo.node.multiplicity(first), context.calcCache)
                : undefined,
        scalePrices: prices,
    };
}

function nodeSvg(vertex: kelo.Vertex): string {
    let scene = sceneForVertex(vertex, {
        bendLineShowLabels: true,
        bendLineShowAffectedSegments: true,
        tubeCuttingShowTubeContours: true,
        tubeCuttingShowVirtualCuts: true,
    });
    const tapping = kelo.graph.article(vertex).find((member) => kelo.node.processType(member) === "sheetTapping");
    if (tapping !== undefined) {
        const entries = entryOf(tapping, "sheetTappingData");
        const transformation = kelo.node.twoDimRepTransformation(vertex);
        if (Array.isArray(entries) && transformation !== undefined) {
            scene = addSheetTappingTextToScene(scene, entries, transformation);
        }
    }
    return kelo.util.arrayBufferToString(kelo.geo.util.renderScene(scene, "svg", {}));
}

function tappingEntry(article: readonly kelo.Vertex[], listed: (vertex: kelo.Vertex) => boolean): Json | undefined {
    const laser = article.find((vertex) => kelo.node.processType(vertex) === "laserSheetCutting");
    if (laser === undefined) {
        return undefined;
    }
    const tapping = article.find((vertex) => kelo.node.processType(vertex) === "sheetTapping");
    if (listed(tapping !== undefined ? tapping : laser)) {
        return undefined;
    }
    const thickness = kelo.node.sheetThickness(laser);
    assert(thickness !== undefined, "Expecting valid sheet thickness");
    const twoDimRep = kelo.node.twoDimRep(laser);
    assert(twoDimRep !== undefined, "Expecting valid twoDimRep");
    const iops = kelo.cam.util.extractInnerOuterPolygons(twoDimRep as kelo.TwoDimRepresentation);
    assert(iops.length > 0, "Expecting at least one iop");
    const screwThreads = getTable("screwThread");
    const candidates = computeTappingCandidates(iops[0], thickness as number, screwThreads);
    if (candidates.length === 0) {
        return undefined;
    }
    const transformation = kelo.node.twoDimRepTransformation(laser);
    assert(transformation !== undefined, "Expecting valid two dim rep transformation");
    const selection = tapping === undefined ? [] : entryOf(tapping, "sheetTappingData");
    const scene = addSheetTappingNumbersToScene(sceneForVertex(laser, {}), candidates, screwThreads);
    return {
        laserSheetCuttingVertexKey: key(laser),
        candidates: candidates.map((candidate) => ({
            center3: point2To3(candidate.center2, transformation as NonNullable<typeof transformation>),
            matchingScrewThreads: candidate.matchingScrewThreads,
        })),
        selection: Array.isArray(selection) ? selection : [],
        svg: kelo.util.arrayBufferToString(kelo.geo.util.renderScene(scene, "svg", {})),
    };
}

function tubeEntry(vertex: kelo.Vertex): Json {
    const length = kelo.node.profileExtrusionLength(vertex);
    assert(length !== undefined, "Expecting valid profile extrusion length");
    const geometry = kelo.node.tubeProfileGeometry(vertex);
    assert(geometry !== undefined, "Expecting valid profile geometry");
    const material = entryOf(vertex, "tubeMaterial") as { identifier?: string } | undefined;
    const specification = entryOf(vertex, "tubeSpecification") as { identifier?: string } | undefined;
    return {
        vertexKey: key(vertex),
        processId: kelo.node.processId(vertex),
        dimX: length,
        tubeProfileGeometry: geometry,
        tubeMaterialId: material === undefined ? undefined : material.identifier,
        tubeSpecificationId: specification === undefined ? undefined : specification.identifier,
    };
}

function narrowed<T extends { vertex: kelo.Vertex }>(futures: readonly T[], wanted: readonly kelo.Vertex[]): T[] {
    const keys = wanted.map(key);
    return futures.filter((entry) => keys.indexOf(key(entry.vertex)) >= 0);
}

export function createProjectObj(
    knownVertices: readonly kelo.Vertex[],
    pngFutures?: readonly PngFuture[],
    technicalDrawingFutures?: readonly TechnicalDrawingFuture[],
    calcCache: CalcCache = createCalcCache(),
    stateCache: ManufacturingStateCache = createManufacturingStateCache(),
): Json {
    const knownKeys: { [key: string]: boolean } = {};
    knownVertices.forEach((vertex) => (knownKeys[key(vertex)] = true));
    const listed = (vertex: kelo.Vertex) => knownKeys[key(vertex)] === true;
    const unlisted = kelo.graph.vertices().filter((vertex) => !listed(vertex));

    // The pool renders while the prices are computed below; nothing waits
    // for a future before the resources are built.
    const pngVertices = unlisted.filter(ofWorkStepTypes(pngTypes));
    const pngs = pngFutures === undefined ? createPngFutures(pngVertices) : narrowed(pngFutures, pngVertices);
    const bendingVertices = unlisted.filter(ofWorkStepTypes(["sheetBending"]));
    const drawings =
        technicalDrawingFutures === undefined
            ? bendingVertices.map((vertex) => ({ vertex, future: kelo.node.asyncBendMeasurementScenes(vertex, 30) }))
            : narrowed(technicalDrawingFutures, bendingVertices);
    const gltfs: { vertex: kelo.Vertex; future: kelo.Future }[] = [];
    for (const vertex of unlisted.filter(ofWorkStepTypes(gltfTypes))) {
        const assembly = assemblyOf(vertex);
        if (assembly !== undefined) {
            gltfs.push({ vertex, future: kelo.geo.assembly.asyncGltf(assembly) });
        }
    }
    const forceTests = unlisted
        .filter((vertex) => kelo.node.processType(vertex) === "externalPart")
        .map((vertex) => ({ vertex, future: kelo.node.asyncCanForceSheetMetalPart(vertex) }));

    const context: Context = {
        calcCache,
        stateCache,
        allowed: allowedAdditionalProcesses(),
        testReportEnabled: getSettingOrDefault("sheetTestReportEnabled"),
    };
    const readiness: { [key: string]: boolean } = {};
    const ready = (vertex: kelo.Vertex) => {
        const k = key(vertex);
        if (readiness[k] === undefined) {
            readiness[k] = isExportReady(vertex, stateCache);
        }
        return readiness[k];
    };
    const graphArticles = kelo.graph.articles();
    const articles = graphArticles.map((article) => articleObject(article, context, ready));
    const allReady = kelo.graph.vertices().every(ready);
    if (!allReady) {
        warnWhyUnpriced(ready, stateCache);
    }

    const resources = {
        attachments: {} as Json,
        gltfs: {} as Json,
        pngs: {} as Json,
        svgs: {} as Json,
        technicalDrawings: {} as Json,
        sheetTappingNodeData: [] as Json[],
        tubeCuttingData: [] as Json[],
        canForceSheetPartData: [] as Json[],
        problematicGeometryGlfts: {} as Json,
    };
    for (const vertex of unlisted) {
        const workStepType = kelo.node.workStepType(vertex);
        if (accepts(vertex, "attachments")) {
            resources.attachments[key(vertex)] = getNodeUserDataEntry("attachments", vertex);
        }
        if (svgTypes.indexOf(workStepType) >= 0 || (workStepType === "sheet" && kelo.node.twoDimRep(vertex) !== undefined)) {
            resources.svgs[key(vertex)] = nodeSvg(vertex);
        }
        if (kelo.node.processType(vertex) === "tubeCutting") {
            resources.tubeCuttingData.push(tubeEntry(vertex));
        }
        const problematic = extractGeometryErrorEntities(vertex).length > 0 ? problematicGeometryAsm(vertex) : undefined;
        if (problematic !== undefined) {
            resources.problematicGeometryGlfts[key(vertex)] = base64(kelo.geo.assembly.gltf(problematic));
        }
    }
    for (const article of graphArticles) {
        const entry = tappingEntry(article, listed);
        if (entry !== undefined) {
            resources.sheetTappingNodeData.push(entry);
        }
    }
    for (const entry of pngs) {
        resources.pngs[key(entry.vertex)] = base64(getFutureResult<ArrayBuffer>(entry.future));
    }
    for (const entry of drawings) {
        const scenes = getFutureResult<MeasurementScene[]>(entry.future);
        resources.technicalDrawings[key(entry.vertex)] = scenes.map((measurement) =>
            kelo.util.arrayBufferToString(kelo.geo.util.renderScene(measurement.scene, "svg", {})),
        );
    }
    for (const entry of gltfs) {
        resources.gltfs[key(entry.vertex)] = base64(getFutureResult<ArrayBuffer>(entry.future));
    }
    for (const entry of forceTests) {
        resources.canForceSheetPartData.push({
            vertexKey: key(entry.vertex),
            canForce: getFutureResult<boolean>(entry.future) === true,
        });
    }

    return {
        creator: kelo.util.programInfo(),
        projectName: projectName(),
        articles,
        resources,
        minCompletionTime: allReady ? computeMinCompletionTime(calcCache) : undefined,
        netSellingPrice: allReady ? computeProjectSellingPrice(calcCache) : undefined,
    };
}
