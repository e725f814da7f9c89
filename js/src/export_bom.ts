// The bill of materials: one CSV row per component article with its names,
// quantity, mass, prices, and per process whether the part needs it with the
// process's times and comment.

import { ProcessType } from "qrc:/js/lib/generated/enum.js";
import { isComponentArticle } from "qrc:/js/lib/graph_utils.js";
import { computeArticleMass } from "qrc:/js/lib/node_utils.js";
import {
    accessAllUserData,
    collectNodeUserDataEntries,
    getNodeUserDataEntry,
    hasManufacturingCostOverride,
    isCompatibleToNodeUserDataEntry,
} from "qrc:/js/lib/userdata_utils.js";
import { assert, CsvCell, formulaSafeCsvCell, toCsvString } from "qrc:/js/lib/utils.js";
import { getArticleUserData } from "qrc:/js/lib/workstep_util.js";
import { CalcCache, createCalcCache, lookUpOrCompute, vertexKey } from "qrc:/js/src/export_calc_cache.js";
import { computeNodeTimes, getFixedMultiplicity } from "qrc:/js/src/export_calc_times.js";
import { identifierOf, priceFunction } from "qrc:/js/src/export_utils.js";

type Article = readonly kelo.Vertex[];

const bomColumns = [
    "articleMaterialCosts",
    "articleMultiplicity",
    "articleName",
    "articlePartNumber",
    "articleDrawingNumber",
    "articleRevisionNumber",
    "articleComment",
    "articleSellingPrice",
    "articleSetupCosts",
    "articleUnitCosts",
    "articleMass",
    "automaticMechanicalDeburringComment",
    "automaticMechanicalDeburringRequired",
    "automaticMechanicalDeburringSetupTime",
    "automaticMechanicalDeburringUnitTime",
    "dieBendingComment",
    "dieBendingRequired",
    "dieBendingSetupTime",
    "dieBendingUnitTime",
    "sheetMaterialId",
    "globalMaterialId",
    "itemNumber",
    "laserSheetCuttingComment",
    "laserSheetCuttingFixedRotations",
    "laserSheetCuttingGasId",
    "laserSheetCuttingRequired",
    "laserSheetCuttingSetupTime",
    "laserSheetCuttingUnitTime",
    "manualMechanicalDeburringComment",
    "manualMechanicalDeburringRequired",
    "manualMechanicalDeburringSetupTime",
    "manualMechanicalDeburringUnitTime",
    "mechanicalDeburringDeburrDoubleSided",
    "sheetConsumption",
    "sheetId",
    "sheetTestReportRequired",
    "sheetThickness",
    "slideGrindingComment",
    "slideGrindingRequired",
    "slideGrindingSetupTime",
    "slideGrindingUnitTime",
    "tubeConsumption",
    "tubeCuttingComment",
    "tubeCuttingProcessId",
    "tubeCuttingRequired",
    "tubeCuttingSetupTime",
    "tubeCuttingUnitTime",
    "tubeId",
    "userDefinedCountersinkingComment",
    "userDefinedCountersinkingNumSinks",
    "userDefinedCountersinkingRequired",
    "userDefinedCountersinkingSetupTime",
    "userDefinedCountersinkingUnitTime",
    "userDefinedThreadingComment",
    "userDefinedThreadingNumThreads",
    "userDefinedThreadingRequired",
    "userDefinedThreadingSetupTime",
    "userDefinedThreadingUnitTime",
] as const;

export type BomColumn = (typeof bomColumns)[number];
export type BomEntry = { [column in BomColumn]: CsvCell };

export function entryKeys(): BomColumn[] {
    return bomColumns.slice();
}

interface PriceFunctions {
    computeRecursiveArticleScaleCosts?: (
        article: Article,
        q: number,
        cache?: CalcCache,
    ) => { material: number; setup: number; unit: number } | undefined;
    computeRecursiveArticleScaleSellingPrice?: (article: Article, q: number, cache?: CalcCache) => number | undefined;
    computeArticleSheetConsumption?: (article: Article, cache?: CalcCache) => number | undefined;
    sheetIdForVertex?: (vertex: kelo.Vertex) => string | undefined;
    tubeForVertex?: (vertex: kelo.Vertex) => { identifier: string } | undefined;
    grossTubeConsumptionForVertex?: (vertex: kelo.Vertex) => number | undefined;
}

function priceFunctions(): PriceFunctions {
    return {
        computeRecursiveArticleScaleCosts: priceFunction("computeRecursiveArticleScaleCosts"),
        computeRecursiveArticleScaleSellingPrice: priceFunction("computeRecursiveArticleScaleSellingPrice"),
        computeArticleSheetConsumption: priceFunction("computeArticleSheetConsumption"),
        sheetIdForVertex: priceFunction("sheetIdForVertex"),
        tubeForVertex: priceFunction("tubeForVertex"),
        grossTubeConsumptionForVertex: priceFunction("grossTubeConsumptionForVertex"),
    };
}

function firstOfProcessType(article: Article, type: ProcessType): kelo.Vertex | undefined {
    return article.find((v) => kelo.node.processType(v) === type);
}

function entryOf(vertex: kelo.Vertex | undefined, name: Parameters<typeof getNodeUserDataEntry>[0]): unknown {
    if (vertex === undefined || !isCompatibleToNodeUserDataEntry(name, vertex)) {
        return undefined;
    }
    return getNodeUserDataEntry(name, vertex);
}

function textCell(value: unknown): CsvCell {
    return typeof value === "string" ? value : undefined;
}

function numberCell(value: unknown): CsvCell {
    return typeof value === "number" && isFinite(value) ? value : undefined;
}

function processColumns(
    entry: { [key: string]: CsvCell },
    prefix: string,
    node: kelo.Vertex | undefined,
    cache: CalcCache,
): void {
    entry[prefix + "Comment"] = textCell(entryOf(node, "comment"));
    entry[prefix + "Required"] = node !== undefined;
    const times = node === undefined ? undefined : computeNodeTimes(node, getFixedMultiplicity(node), cache);
    entry[prefix + "SetupTime"] = times === undefined ? undefined : times.setup;
    entry[prefix + "UnitTime"] = times === undefined ? undefined : times.unit;
}

function sheetMaterialId(article: Article): string | undefined {
    const ids: string[] = [];
    article.forEach((v) =>
        collectNodeUserDataEntries("sheetMaterial", v, accessAllUserData).forEach((value) => {
            const id = identifierOf(value);
            if (id !== undefined && ids.indexOf(id) < 0) {
                ids.push(id);
            }
        }),
    );
    assert(ids.length <= 1, "Expecting at most one user data entry for sheetMaterial");
    return ids.length === 0 ? undefined : ids[0];
}

function anyOverride(article: Article): boolean {
    const nodes = article.slice();
    article.forEach((v) => kelo.graph.reaching(v).forEach((r) => nodes.push(r)));
    return nodes.some((v) => hasManufacturingCostOverride(v));
}

export function createEntry(article: Article, itemNumber: number, cache: CalcCache = createCalcCache()): BomEntry {
    assert(article.length > 0 && isComponentArticle(article), "Expecting component article");
    const functions = priceFunctions();
    const first = article[0];
    const last = article[article.length - 1];
    const multiplicity = kelo.node.multiplicity(last);
    const userData = getArticleUserData(first);
    const member = (name: string) => textCell(userData === undefined ? undefined : userData[name]);
    const costs =
        anyOverride(article) || functions.computeRecursiveArticleScaleCosts === undefined
            ? undefined
            : functions.computeRecursiveArticleScaleCosts(article, multiplicity, cache);
    const entry: { [key: string]: CsvCell } = {};
    entry["articleMaterialCosts"] = costs === undefined ? undefined : costs.material;
    entry["articleMultiplicity"] = multiplicity;
    entry["articleName"] = member("name");
    entry["articlePartNumber"] = member("externalPartNumber");
    entry["articleDrawingNumber"] = member("externalDrawingNumber");
    entry["articleRevisionNumber"] = member("externalRevisionNumber");
    entry["articleComment"] = member("comment");
    entry["articleSellingPrice"] =
        functions.computeRecursiveArticleScaleSellingPrice === undefined
            ? undefined
            : numberCell(functions.computeRecursiveArticleScaleSellingPrice(article, multiplicity, cache));
    entry["articleSetupCosts"] = costs === undefined ? undefined : costs.setup;
    entry["articleUnitCosts"] = costs === undefined ? undefined : costs.unit;
    entry["articleMass"] = numberCell(computeArticleMass(article));

    const processes: [string, ProcessType][] = [
        ["automaticMechanicalDeburring", "automaticMechanicalDeburring"],
        ["dieBending", "dieBending"],
        ["laserSheetCutting", "laserSheetCutting"],
        ["manualMechanicalDeburring", "manualMechanicalDeburring"],
        ["slideGrinding", "slideGrinding"],
        ["tubeCutting", "tubeCutting"],
        ["userDefinedCountersinking", "userDefinedCountersinking"],
        ["userDefinedThreading", "userDefinedThreading"],
    ];
    processes.forEach(([prefix, type]) => processColumns(entry, prefix, firstOfProcessType(article, type), cache));

    const materialId = sheetMaterialId(article);
    entry["sheetMaterialId"] = materialId;
    entry["globalMaterialId"] = materialId;
    entry["itemNumber"] = itemNumber;

    const laser = firstOfProcessType(article, "laserSheetCutting");
    const rotations = entryOf(laser, "fixedRotations");
    entry["laserSheetCuttingFixedRotations"] =
        Array.isArray(rotations) && rotations.length > 0 ? rotations.join(",") : undefined;
    entry["laserSheetCuttingGasId"] = identifierOf(entryOf(laser, "cuttingGas"));

    const deburring = article.find((v) => {
        const type = kelo.node.processType(v);
        return type === "automaticMechanicalDeburring" || type === "manualMechanicalDeburring";
    });
    const doubleSided = entryOf(deburring, "deburrDoubleSided");
    entry["mechanicalDeburringDeburrDoubleSided"] = typeof doubleSided === "boolean" ? doubleSided : undefined;

    entry["sheetConsumption"] =
        functions.computeArticleSheetConsumption === undefined
            ? undefined
            : numberCell(functions.computeArticleSheetConsumption(article, cache));
    const sheetNode = article
        .concat(kelo.graph.reaching(first))
        .find((v) => kelo.node.processType(v) === "sheet");
    const sheetIdForVertex = functions.sheetIdForVertex;
    entry["sheetId"] =
        sheetNode === undefined || sheetIdForVertex === undefined
            ? undefined
            : lookUpOrCompute(cache.sheetIdEntries, vertexKey(sheetNode), () => sheetIdForVertex(sheetNode));
    const testReportNode = article.find((v) => isCompatibleToNodeUserDataEntry("testReportRequired", v));
    const testReport = entryOf(testReportNode, "testReportRequired");
    entry["sheetTestReportRequired"] = typeof testReport === "boolean" ? testReport : undefined;
    const thickness = article.map((v) => kelo.node.sheetThickness(v)).find((t) => t !== undefined);
    entry["sheetThickness"] = thickness;

    const tubeCutting = article.find((v) => kelo.node.workStepType(v) === "tubeCutting");
    entry["tubeConsumption"] =
        tubeCutting === undefined || functions.grossTubeConsumptionForVertex === undefined
            ? undefined
            : numberCell(functions.grossTubeConsumptionForVertex(tubeCutting));
    entry["tubeCuttingProcessId"] = tubeCutting === undefined ? undefined : kelo.node.processId(tubeCutting);
    const tube =
        tubeCutting === undefined || functions.tubeForVertex === undefined
            ? undefined
            : functions.tubeForVertex(tubeCutting);
    entry["tubeId"] = tube === undefined ? undefined : tube.identifier;

    entry["userDefinedCountersinkingNumSinks"] = numberCell(
        entryOf(firstOfProcessType(article, "userDefinedCountersinking"), "numCountersinks"),
    );
    entry["userDefinedThreadingNumThreads"] = numberCell(
        entryOf(firstOfProcessType(article, "userDefinedThreading"), "numThreads"),
    );

    const result = {} as BomEntry;
    bomColumns.forEach((column) => {
        result[column] = entry[column];
    });
    return result;
}

// The bill of materials is opened in spreadsheets: a text from a model or a
// user (a product description "=2+5") must not become a formula there.
export function createCsv(entries: readonly BomEntry[], locale: string): string {
    const rows: CsvCell[][] = [entryKeys()];
    entries.forEach((e) => rows.push(bomColumns.map((column) => formulaSafeCsvCell(e[column]))));
    return toCsvString(rows, locale);
}
