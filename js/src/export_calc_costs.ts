// Costs of the nodes of a job, prices with surcharges and price overrides.
import { addCosts, Costs } from "../lib/calc_costs.js";
import { laserSheetCuttingRatePerSecond } from "../lib/calc_laser_sheet_cutting.js";
import type { CalcSettings } from "../lib/calc_settings.js";
import type {
    ProcessRate,
    Sheet,
    SheetMaterialDensity,
    SheetPrice,
    Surcharge,
    TransportationCosts,
    Tube,
    TubeMaterialDensity,
    TubeProfileGeometry,
    UserDefinedScalePrice,
} from "../lib/generated/typeguard.js";
import { isTubeProfileGeometry } from "../lib/generated/typeguard.js";
import {
    netTubeConsumptionForVertex,
    hasSheetSourceArticle,
    hasTubeSourceArticle,
    isJoiningArticle,
    isSemimanufacturedArticle,
} from "../lib/graph_utils.js";
import {
    computeArticleTwoDimRepVolume,
    computeSheetConsumption,
    computeSheetConsumptionNestedParts,
    grossTubeConsumptionForVertex,
    isTestReportRequiredForSheet,
    lookUpBendRateParams,
    sheetIdForVertex,
    tubeForVertex,
} from "../lib/node_utils.js";
import { missingNestingReason } from "../lib/nesting_input.js";
import { getSettingOrDefault } from "../lib/settings_table.js";
import { computeTubeVolume, getTable } from "../lib/table_utils.js";
import {
    getNodeUserDataEntry,
    hasManufacturingCostOverride,
    isCompatibleToNodeUserDataEntry,
    isUserData,
} from "../lib/userdata_utils.js";
import { assert } from "../lib/utils.js";
import { articleKey, cachedSheetConsumption, CalcCache, lookUpOrCompute, vertexKey } from "./export_calc_cache.js";
import {
    computeLaserSheetCuttingCalcParams,
    computeNodeTimes,
    getFixedMultiplicity,
    packagingContainerWeights,
    packagingRow,
    userNonNegativeNumber,
} from "./export_calc_times.js";

export interface Price {
    fixComponent: number;
    varComponent: number;
}

export type SurchargeType = "productionOverheadFactor" | "materialCostsFactor" | "globalFactor";

export function processRatePerSecond(
    processId: string,
    table: readonly Readonly<ProcessRate>[] = getTable("processRate"),
): number | undefined {
    const row = table.find((entry) => entry.processId === processId);
    return row === undefined ? undefined : row.rate / 3600;
}

// The user's material costs for the pieces; null when the user's value
// cannot be taken (the node then has no costs).
function materialCostsOverride(vertex: kelo.Vertex, multiplicity: number): number | undefined | null {
    const value = userNonNegativeNumber("materialCostsPerPiece", vertex, "computeNodeCosts");
    return value === undefined || value === null ? value : multiplicity * value;
}

// A node without a rate has no price: charging it 0 would under-price the quote.
export function genericNodeCosts(vertex: kelo.Vertex, multiplicity: number, rate?: number,
    ownMaterial = 0, cache?: CalcCache): Costs | undefined {
    const perSecond = rate === undefined ? processRatePerSecond(kelo.node.processId(vertex)) : rate;
    if (perSecond === undefined) {
        kelo.util.warn("genericNodeCosts(): no process rate for process \"" + kelo.node.processId(vertex)
            + "\"; the node has no costs");
        return undefined;
    }
    const override = materialCostsOverride(vertex, multiplicity);
    if (override === null) {
        return undefined;
    }
    const material = override === undefined ? ownMaterial : override;
    const times = computeNodeTimes(vertex, multiplicity, cache);
    return times === undefined ? undefined : new Costs(material, perSecond * times.setup, perSecond * times.unit);
}

// Weight in kg, distance in km: the transport of every container is charged
// by its weight times the distance, times the factor of the transport option.
export function transportUnitCosts(containerWeights: readonly number[], distance: number, kmKgFactor: number): number {
    return containerWeights.reduce((sum, weight) => sum + weight * distance * kmKgFactor, 0);
}

function transportProcessCosts(vertex: kelo.Vertex, multiplicity: number,
    options: readonly Readonly<TransportationCosts>[] = getTable("transportationCosts")): Costs | undefined {
    const sources = kelo.graph.sources(vertex);
    if (sources.length === 0) {
        kelo.util.error("transportProcessCosts(): Transport has no sources.");
        return undefined;
    }
    if (sources.length > 1) {
        kelo.util.error("transportProcessCosts(): Transport has more than one source.");
        return undefined;
    }
    const source = sources[0];
    if (kelo.node.workStepType(source) !== "packaging") {
        kelo.util.error("transportProcessCosts(): Source of Transport is not Packaging.");
        return undefined;
    }
    const packaging = getNodeUserDataEntry("packaging", source);
    const packagingId = packaging !== null && typeof packaging === "object"
        ? (packaging as { identifier?: unknown }).identifier : undefined;
    const option = options.find((row) => row.packagingId === packagingId);
    if (option === undefined) {
        kelo.util.error("transportProcessCosts(): There is no transport option with identifier \"" + String(packagingId)
            + "\"");
        return undefined;
    }
    assert(typeof option.kmKgFactor === "number", "Kilometer Kilogram Factor missing.");
    assert(typeof option.fixedCosts === "number", "Fixed Costs missing.");
    const reader = (kelo.node as { packagingContainerWeights?: (v: kelo.Vertex) => number[] | undefined })
        .packagingContainerWeights;
    const weights = reader === undefined ? undefined : reader(source);
    assert(weights !== undefined, "No packagingContainerWeights of source.");
    if (weights.length === 0) {
        kelo.util.error("transportProcessCosts(): No Packaging count.");
        return undefined;
    }
    const distanceEntry = getNodeUserDataEntry("transportDistance", vertex);
    const distance = typeof distanceEntry === "number" ? distanceEntry : 0;
    return new Costs(0, option.fixedCosts * weights.length,
        multiplicity * transportUnitCosts(weights, distance, option.kmKgFactor));
}

export function lookupSheetPrice(sheetId: string,
    table: readonly Readonly<SheetPrice>[] = getTable("sheetPrice")): number {
    const row = table.find((entry) => entry.sheetId === sheetId);
    if (row === undefined) {
        return kelo.throwError("lookupSheetPrice(): sheet price not available");
    }
    if (typeof row.pricePerSheet !== "number" || !isFinite(row.pricePerSheet)) {
        return kelo.throwError("lookupSheetPrice(): sheet price table invalid");
    }
    return row.pricePerSheet;
}

// Masses in kg of the sheets consumed and of the part of them that is not
// the nested parts.
export function computeSheetConsumptionMasses(sheet: Readonly<Sheet>, consumption: { total: number; parts: number },
    densities: readonly Readonly<SheetMaterialDensity>[] = getTable("sheetMaterialDensity")): { total: number; scrap: number } {
    const density = densities.find((row) => row.sheetMaterialId === sheet.sheetMaterialId);
    assert(density !== undefined, "Tables inconsistent");
    assert(consumption.parts <= consumption.total, "Parts sheet consumption cannot exceed total sheet consumption");
    const perSheet = sheet.dimX * sheet.dimY * sheet.thickness * (density as SheetMaterialDensity).density * 1e-9;
    return { total: consumption.total * perSheet, scrap: (consumption.total - consumption.parts) * perSheet };
}

// The sheets a sheet node consumes at their price, the test report where a
// part needs one, less what the scrap of the sheets is worth.
export function sheetMaterialCosts(sheetVertex: kelo.Vertex): number | undefined {
    if (kelo.node.twoDimRep(sheetVertex) === undefined) {
        return undefined;
    }
    const sheetTable = getTable("sheet");
    const sheetId = sheetIdForVertex(sheetVertex, sheetTable);
    assert(sheetId !== undefined, "Format not found in table");
    const sheet = sheetTable.find((row) => row.identifier === sheetId) as Readonly<Sheet>;
    const total = computeSheetConsumption(sheetVertex, sheetTable);
    if (total === undefined) {
        return undefined;
    }
    const testReport = isTestReportRequiredForSheet(sheetVertex) ? getSettingOrDefault("sheetTestReportCosts") : 0;
    const scrapRow = getTable("sheetMaterialScrapValue").find((row) => row.sheetMaterialId === sheet.sheetMaterialId);
    let credit = 0;
    if (scrapRow !== undefined) {
        const parts = computeSheetConsumptionNestedParts(sheetVertex);
        assert(parts !== undefined && parts <= total, "Nested parts volume cannot exceed sheet consumption");
        credit = scrapRow.scrapValue * computeSheetConsumptionMasses(sheet, { total, parts: parts as number }).scrap;
    }
    return testReport + Math.max(0, total * lookupSheetPrice(sheet.identifier) - credit);
}

// Masses in kg of the bars consumed and of what of them is not the parts.
export function computeTubeConsumptionMasses(tube: Readonly<Tube>, profileGeometry: TubeProfileGeometry,
    consumption: { gross: number; net: number },
    densities: readonly Readonly<TubeMaterialDensity>[] = getTable("tubeMaterialDensity")): { gross: number; scrap: number } {
    const density = densities.find((row) => row.tubeMaterialId === tube.tubeMaterialId);
    assert(density !== undefined, "Tables inconsistent");
    assert(consumption.net <= consumption.gross, "Net consumption cannot exceed gross consumption: "
        + consumption.net.toFixed(3) + " vs. " + consumption.gross.toFixed(3));
    const perTube = computeTubeVolume(tube, profileGeometry) * (density as TubeMaterialDensity).density * 1e-9;
    return { gross: consumption.gross * perTube, scrap: (consumption.gross - consumption.net) * perTube };
}

// The bars the tube node's cutting node uses at their price, less what the
// offcuts are worth.
export function tubeMaterialCosts(tubeVertex: kelo.Vertex): number | undefined {
    const targets = kelo.graph.targets(tubeVertex);
    assert(targets.length === 1, "Expecting exactly one target vertex for a tube node");
    const cutting = targets[0];
    const tube = tubeForVertex(cutting);
    if (tube === undefined) {
        return undefined;
    }
    const gross = grossTubeConsumptionForVertex(cutting, tube);
    const priceRow = getTable("tubePrice").find((row) => row.tubeId === tube.identifier);
    if (gross === undefined || priceRow === undefined) {
        return undefined;
    }
    const scrapRow = getTable("tubeMaterialScrapValue").find((row) => row.tubeMaterialId === tube.tubeMaterialId);
    const geometry = kelo.node.tubeProfileGeometry(cutting);
    let credit = 0;
    if (scrapRow !== undefined && isTubeProfileGeometry(geometry)) {
        const net = netTubeConsumptionForVertex(cutting, tube);
        if (net !== undefined) {
            credit = scrapRow.scrapValue * computeTubeConsumptionMasses(tube, geometry, { gross, net }).scrap;
        }
    }
    return Math.max(0, gross * priceRow.pricePerTube - credit);
}

// Containers at their price; the work of packing at the process rate.
function packagingWsCosts(vertex: kelo.Vertex, cache?: CalcCache): Costs | undefined {
    const rate = processRatePerSecond(kelo.node.processId(vertex));
    if (rate === undefined) {
        kelo.util.error("packagingWsCosts(): Rate invalid");
        return undefined;
    }
    const row = packagingRow(vertex);
    if (row === undefined) {
        return kelo.throwError("No table entry matches unique members");
    }
    const weights = packagingContainerWeights(vertex);
    if (weights === undefined) {
        return kelo.throwError("Package calculation not possible. No packagingContainerWeights.");
    }
    if (weights.length === 0) {
        kelo.util.error("packagingWsCosts(): Package calculation not possible. No packages.");
        return undefined;
    }
    const times = computeNodeTimes(vertex, 1, cache);
    return times === undefined ? undefined
        : new Costs(row.price * weights.length, rate * times.setup, rate * times.unit);
}

// The sheet node an article is cut from: in the article itself or among
// the nodes reaching it.
function articleSheetVertex(article: readonly kelo.Vertex[]): kelo.Vertex | undefined {
    if (article.length === 0) {
        return undefined;
    }
    return article.concat(kelo.graph.reaching(article[0])).find((vertex) => kelo.node.workStepType(vertex) === "sheet");
}

function sheetTargetArea(sheetVertex: kelo.Vertex): number | undefined {
    let total = 0;
    for (const target of kelo.graph.targets(sheetVertex)) {
        const article = kelo.graph.article(target);
        const area = computeArticleTwoDimRepVolume(article);
        if (area === undefined) {
            return undefined;
        }
        total += area * kelo.node.multiplicity(article[0]);
    }
    return total;
}

// The parts cut from one sheet node share it by the area their pieces cover.
export function computeSheetSourceShare(article: readonly kelo.Vertex[], cache?: CalcCache): number | undefined {
    const compute = () => {
        const sources = article.length === 0 ? [] : kelo.graph.sources(article[0]);
        const sheetVertex = sources.length === 1
            ? kelo.graph.article(sources[0]).find((vertex) => kelo.node.workStepType(vertex) === "sheet") : undefined;
        if (sheetVertex === undefined) {
            return kelo.throwError("Expecting source article");
        }
        const area = computeArticleTwoDimRepVolume(article);
        if (area === undefined) {
            return undefined;
        }
        const total = cache === undefined ? sheetTargetArea(sheetVertex)
            : lookUpOrCompute(cache.sheetTargetAreaEntries, vertexKey(sheetVertex), () => sheetTargetArea(sheetVertex));
        return total === undefined ? undefined : area * kelo.node.multiplicity(article[0]) / total;
    };
    return cache === undefined ? compute() : lookUpOrCompute(cache.sheetShareEntries, articleKey(article), compute);
}

export function computeTubeSourceShare(_article: readonly kelo.Vertex[]): number {
    return 1;
}

export function computeArticleSheetConsumption(article: readonly kelo.Vertex[], cache?: CalcCache): number | undefined {
    const sheetVertex = articleSheetVertex(article);
    if (sheetVertex === undefined) {
        return undefined;
    }
    const consumption = cachedSheetConsumption(sheetVertex, cache);
    if (consumption === undefined || !hasSheetSourceArticle(article)) {
        return consumption;
    }
    const share = computeSheetSourceShare(article, cache);
    return share === undefined ? undefined : consumption * share;
}

function computeNodeCostsImpl(vertex: kelo.Vertex, multiplicity: number, cache?: CalcCache): Costs | undefined {
    const workStep = kelo.node.workStepType(vertex);
    const process = kelo.node.processType(vertex);
    const processId = kelo.node.processId(vertex);
    switch (workStep) {
        case "userDefinedBase": {
            const rate = processRatePerSecond(processId);
            return genericNodeCosts(vertex, multiplicity, rate === undefined ? 0 : rate, 0, cache);
        }
        case "sheetCutting": {
            if (process !== "laserSheetCutting") {
                kelo.util.error("sheetCuttingWsCosts(): Calculation not implemented for process type \"" + process + "\"");
                return undefined;
            }
            const laserRate = laserSheetCuttingRatePerSecond(computeLaserSheetCuttingCalcParams(vertex));
            return genericNodeCosts(vertex, multiplicity, laserRate, 0, cache);
        }
        case "sheetBending": {
            const rate = processRatePerSecond(processId);
            if (process !== "dieBending" || rate === undefined) {
                kelo.util.warn("sheetBendingWsCosts(): no rate for process \"" + processId + "\"; the node has no costs");
                return undefined;
            }
            const params = lookUpBendRateParams(vertex);
            return genericNodeCosts(vertex, multiplicity, params.hourlyRateDelta / 3600 + params.hourlyRateFactor * rate,
                0, cache);
        }
        case "userDefined":
            return processId === "transportId" ? transportProcessCosts(vertex, multiplicity)
                                               : genericNodeCosts(vertex, multiplicity, undefined, 0, cache);
        case "joining":
        case "transform":
        case "tubeCutting":
            return genericNodeCosts(vertex, multiplicity, undefined, 0, cache);
        case "sheet": {
            const override = materialCostsOverride(vertex, 1);
            if (override === null) {
                return undefined;
            }
            const material = override !== undefined ? override : sheetMaterialCosts(vertex);
            if (material === undefined) {
                kelo.util.warn("computeNodeCosts(): sheet node without nesting: " + missingNestingReason(vertex)
                    + "; the node has no costs");
                return undefined;
            }
            const rate = processRatePerSecond(processId);
            return genericNodeCosts(vertex, 1, rate === undefined ? 0 : rate, material, cache);
        }
        case "tube": {
            const override = materialCostsOverride(vertex, 1);
            if (override === null) {
                return undefined;
            }
            const material = override !== undefined ? override : tubeMaterialCosts(vertex);
            if (material === undefined) {
                kelo.util.warn("computeNodeCosts(): no tube, consumption or price for the tube node; the node has no costs");
                return undefined;
            }
            const rate = processRatePerSecond(processId);
            return genericNodeCosts(vertex, 1, rate === undefined ? 0 : rate, material, cache);
        }
        case "packaging":
            return packagingWsCosts(vertex, cache);
        default:
            return undefined;
    }
}

// With a cache a node is computed once, for one piece, and scaled.
export function computeNodeCosts(vertex: kelo.Vertex, multiplicity?: number, cache?: CalcCache): Costs | undefined {
    const count = multiplicity === undefined ? getFixedMultiplicity(vertex) : multiplicity;
    if (cache === undefined) {
        return computeNodeCostsImpl(vertex, count);
    }
    const single = lookUpOrCompute(cache.nodeCostsEntries, vertexKey(vertex), () => computeNodeCostsImpl(vertex, 1, cache));
    return single === undefined ? undefined : new Costs(count * single.material, single.setup, count * single.unit);
}

export function surchargeFactor(type: SurchargeType, table: readonly Readonly<Surcharge>[] = getTable("surcharge")): number {
    return table.filter((row) => row.type === type).reduce((factor, row) => factor * (1 + row.value), 1);
}

function sumCosts(costs: Costs | undefined | readonly (Costs | undefined)[]): Costs | undefined {
    return addCosts(Array.isArray(costs) ? costs : [costs as Costs | undefined]);
}

export function computeManufacturingPriceExclSurcharges(costs: Costs | undefined | readonly (Costs | undefined)[]): number | undefined {
    const sum = sumCosts(costs);
    return sum === undefined ? undefined : sum.material + sum.setup + sum.unit;
}

export function applySurcharges(costs: Costs, table: readonly Readonly<Surcharge>[] = getTable("surcharge")): Price {
    const overhead = surchargeFactor("productionOverheadFactor", table);
    return {
        fixComponent: costs.setup * overhead,
        varComponent: costs.unit * overhead + costs.material * surchargeFactor("materialCostsFactor", table),
    };
}

export function computeManufacturingPriceInclSurcharges(costs: Costs | undefined | readonly (Costs | undefined)[],
    table: readonly Readonly<Surcharge>[] = getTable("surcharge")): number | undefined {
    const sum = sumCosts(costs);
    if (sum === undefined) {
        return undefined;
    }
    const price = applySurcharges(sum, table);
    return price.fixComponent + price.varComponent;
}

export function applyGlobalSurcharges(price: Price, table: readonly Readonly<Surcharge>[] = getTable("surcharge")): Price {
    const factor = surchargeFactor("globalFactor", table);
    return { fixComponent: price.fixComponent * factor, varComponent: price.varComponent * factor };
}

export function guiOnlyApplyGlobalSurcharges(price: number | undefined,
    table: readonly Readonly<Surcharge>[] = getTable("surcharge")): number | undefined {
    return price === undefined ? undefined : price * surchargeFactor("globalFactor", table);
}

// The price of quantity q from the user's scale prices: the straight line
// through the two scale prices around q, never below zero.
export function userDefinedScalePrice(prices: readonly UserDefinedScalePrice[], q: number): Price | undefined {
    const sorted = prices.slice().sort((lhs, rhs) => lhs.scaleValue - rhs.scaleValue || lhs.price - rhs.price)
        .filter((entry, index, all) => index === 0 || all[index - 1].scaleValue !== entry.scaleValue);
    if (sorted.length === 0) {
        return undefined;
    }
    if (sorted.length === 1) {
        const only = sorted[0];
        return only.scaleValue === 0 ? { fixComponent: only.price, varComponent: 0 }
                                     : { fixComponent: 0, varComponent: q / only.scaleValue * only.price };
    }
    let upper = sorted.findIndex((entry) => entry.scaleValue >= q);
    if (upper <= 0) {
        upper = upper === 0 ? 1 : sorted.length - 1;
    }
    const lo = sorted[upper - 1];
    const hi = sorted[upper];
    const deltaScale = hi.scaleValue - lo.scaleValue;
    assert(deltaScale > 0, "Expecting increasing scale values");
    const m = (hi.price - lo.price) / deltaScale;
    const t = lo.price - m * lo.scaleValue;
    return { fixComponent: Math.max(0, t + Math.min(0, m * q)), varComponent: Math.max(0, m * q + Math.min(0, t)) };
}

// Rounded up to the cent per piece. Cents that binary fractions only miss by
// a rounding error (0.07 * 100 = 7.000000000000001) are not rounded up.
export function roundSellingPrice(price: number, q: number): number {
    const cents = 100 * price / q;
    return Math.ceil(Math.round(cents * 1e6) / 1e6) * q / 100;
}

function digitCount(value: number): number {
    return String(Math.floor(Math.abs(value))).length;
}

export function computeScaleValues(multiplicity: number, settings: CalcSettings): number[] {
    const ascending = (values: number[]) => values.sort((lhs, rhs) => lhs - rhs);
    const unique = (values: number[]) => ascending(values.filter((value, index) => values.indexOf(value) === index));
    switch (settings.scaleValueMode) {
        case "none":
            return [];
        case "absolute":
            // The quantities as configured, each quoted: one equal to the
            // multiplicity is quoted as well.
            return ascending([multiplicity].concat(settings.baseScaleValues));
        case "relative": {
            const scale = Math.pow(10, digitCount(multiplicity) - 1);
            return unique([1, multiplicity].concat(settings.baseScaleValues.map((value) => value * scale)
                .filter((value) => value > multiplicity)));
        }
    }
    return [];
}

// ---------------------------------------------------------------------------
// Articles

type Article = readonly kelo.Vertex[];

const noCosts = new Costs(0, 0, 0);

function hasPriceOverride(vertex: kelo.Vertex): boolean {
    return isCompatibleToNodeUserDataEntry("userDefinedScalePrices", vertex) && hasManufacturingCostOverride(vertex);
}

function userScalePrices(vertex: kelo.Vertex): UserDefinedScalePrice[] | undefined {
    if (!hasPriceOverride(vertex)) {
        return undefined;
    }
    return getNodeUserDataEntry("userDefinedScalePrices", vertex) as UserDefinedScalePrice[];
}

// An override anywhere in what the article is made of leaves no costs to
// tell apart from the user's price.
function articleHasPriceOverride(article: Article): boolean {
    return article.length > 0 && article.concat(kelo.graph.reaching(article[0])).some(hasPriceOverride);
}

function scaleCosts(costs: Costs, materialAndUnit: number, setup: number): Costs {
    return new Costs(materialAndUnit * costs.material, setup * costs.setup, materialAndUnit * costs.unit);
}

// The sheet node an article is cut from directly, when its costs are shared
// among the articles of the sheet.
function sheetSourceVertex(article: Article): kelo.Vertex | undefined {
    if (!hasSheetSourceArticle(article) || isJoiningArticle(article)) {
        return undefined;
    }
    return kelo.graph.reaching(article[article.length - 1]).find((vertex) => kelo.node.workStepType(vertex) === "sheet");
}

function tubeSourceVertex(article: Article): kelo.Vertex | undefined {
    if (!hasTubeSourceArticle(article)) {
        return undefined;
    }
    const tubes = kelo.graph.reaching(article[0]).filter((vertex) => kelo.node.workStepType(vertex) === "tube");
    assert(tubes.length === 1, "Expecting exactly one reaching tube node");
    return tubes[0];
}

// Pieces of quantity q per piece the article's first node makes.
function quantityFactor(article: Article, q: number): number {
    return q / kelo.node.multiplicity(article[0]);
}

// The part of the semi-finished source's costs that q pieces of the article
// take: sheets by the area of the pieces, tubes whole.
export function computeSemimanufacturedShareCosts(article: Article, q: number, cache?: CalcCache): Costs | undefined {
    const sheet = sheetSourceVertex(article);
    if (sheet !== undefined) {
        const share = computeSheetSourceShare(article, cache);
        const costs = computeNodeCosts(sheet, 1, cache);
        if (share === undefined || costs === undefined) {
            return undefined;
        }
        return scaleCosts(costs, share * quantityFactor(article, q), share);
    }
    const tube = tubeSourceVertex(article);
    if (tube !== undefined) {
        const costs = computeNodeCosts(tube, 1, cache);
        return costs === undefined ? undefined : scaleCosts(costs, quantityFactor(article, q), 1);
    }
    return noCosts;
}

export function computeArticleScaleCosts(article: Article, q: number, cache?: CalcCache): Costs | undefined {
    const own = article.map((vertex) => computeNodeCosts(vertex, q, cache));
    if (isSemimanufacturedArticle(article)) {
        return addCosts(own);
    }
    return addCosts([computeSemimanufacturedShareCosts(article, q, cache)].concat(own));
}

// Walks the article and everything it is made of, each source at the
// quantity its target needs. An article met again counts its setup once.
function visitRecursive(article: Article, q: number, visit: (article: Article, q: number, again: boolean) => boolean): boolean {
    const seen: { [key: string]: boolean } = {};
    const walk = (current: Article, quantity: number): boolean => {
        if (isSemimanufacturedArticle(current)) {
            return true;
        }
        const key = vertexKey(current[0]);
        const again = seen[key] === true;
        seen[key] = true;
        if (!visit(current, quantity, again)) {
            return false;
        }
        const first = current[0];
        return kelo.graph.sources(first).every((source) => {
            const sourceArticle = kelo.graph.article(source);
            const last = sourceArticle[sourceArticle.length - 1];
            return walk(sourceArticle, quantity * kelo.graph.sourceMultiplicity(last, first));
        });
    };
    return walk(article, q);
}

export function computeRecursiveArticleScaleCosts(article: Article, q: number, cache?: CalcCache): Costs | undefined {
    const parts: Costs[] = [];
    const complete = visitRecursive(article, q, (current, quantity, again) => {
        const costs = computeArticleScaleCosts(current, quantity, cache);
        if (costs === undefined) {
            return false;
        }
        parts.push(again ? new Costs(costs.material, 0, costs.unit) : costs);
        return true;
    });
    return complete ? addCosts(parts) : undefined;
}

export function computeArticleManufacturingCostsExclSurcharges(article: Article, q: number,
    cache?: CalcCache): Costs | undefined {
    return articleHasPriceOverride(article) ? undefined : computeArticleScaleCosts(article, q, cache);
}

export function computeArticleManufacturingPriceExclSurcharges(article: Article, q: number,
    cache?: CalcCache): number | undefined {
    return computeManufacturingPriceExclSurcharges(computeArticleManufacturingCostsExclSurcharges(article, q, cache));
}

export function computeRecursiveArticleManufacturingPriceExclSurcharges(article: Article, q: number,
    cache?: CalcCache): number | undefined {
    return articleHasPriceOverride(article) ? undefined
        : computeManufacturingPriceExclSurcharges(computeRecursiveArticleScaleCosts(article, q, cache));
}

// The user's price where the node has one (the production and material
// surcharges do not apply to it), else its costs with the surcharges.
function nodePriceInclSurcharges(vertex: kelo.Vertex, q: number, cache?: CalcCache): Price | undefined {
    const prices = userScalePrices(vertex);
    if (prices !== undefined) {
        return userDefinedScalePrice(prices, q);
    }
    const costs = computeNodeCosts(vertex, q, cache);
    return costs === undefined ? undefined : applySurcharges(costs);
}

function addPrices(prices: readonly (Price | undefined)[]): Price | undefined {
    let fix = 0;
    let variable = 0;
    for (const price of prices) {
        if (price === undefined) {
            return undefined;
        }
        fix += price.fixComponent;
        variable += price.varComponent;
    }
    return { fixComponent: fix, varComponent: variable };
}

function semimanufacturedSharePrice(article: Article, q: number, cache?: CalcCache): Price | undefined {
    const sheet = sheetSourceVertex(article);
    if (sheet !== undefined) {
        const share = computeSheetSourceShare(article, cache);
        if (share === undefined) {
            return undefined;
        }
        if (hasPriceOverride(sheet)) {
            const price = nodePriceInclSurcharges(sheet, 1, cache);
            return price === undefined ? undefined
                : { fixComponent: share * price.fixComponent, varComponent: share * price.varComponent };
        }
        const costs = computeSemimanufacturedShareCosts(article, q, cache);
        return costs === undefined ? undefined : applySurcharges(costs);
    }
    const tube = tubeSourceVertex(article);
    if (tube !== undefined) {
        const price = nodePriceInclSurcharges(tube, 1, cache);
        return price === undefined ? undefined
            : { fixComponent: price.fixComponent, varComponent: quantityFactor(article, q) * price.varComponent };
    }
    return { fixComponent: 0, varComponent: 0 };
}

function articlePriceInclSurcharges(article: Article, q: number, cache?: CalcCache): Price | undefined {
    const own = article.map((vertex) => nodePriceInclSurcharges(vertex, q, cache));
    if (isSemimanufacturedArticle(article)) {
        return addPrices(own);
    }
    return addPrices([semimanufacturedSharePrice(article, q, cache)].concat(own));
}

function recursiveArticlePriceInclSurcharges(article: Article, q: number, cache?: CalcCache): Price | undefined {
    const parts: Price[] = [];
    const complete = visitRecursive(article, q, (current, quantity, again) => {
        const price = articlePriceInclSurcharges(current, quantity, cache);
        if (price === undefined) {
            return false;
        }
        parts.push(again ? { fixComponent: 0, varComponent: price.varComponent } : price);
        return true;
    });
    return complete ? addPrices(parts) : undefined;
}

function priceSum(price: Price | undefined): number | undefined {
    return price === undefined ? undefined : price.fixComponent + price.varComponent;
}

export function computeNodeManufacturingPriceInclSurcharges(vertex: kelo.Vertex, q: number,
    cache?: CalcCache): number | undefined {
    return priceSum(nodePriceInclSurcharges(vertex, q, cache));
}

export function computeArticleManufacturingPriceInclSurcharges(article: Article, q: number,
    cache?: CalcCache): number | undefined {
    return priceSum(articlePriceInclSurcharges(article, q, cache));
}

export function computeRecursiveArticleManufacturingPriceInclSurcharges(article: Article, q: number,
    cache?: CalcCache): number | undefined {
    return priceSum(recursiveArticlePriceInclSurcharges(article, q, cache));
}

function sellingPrice(price: Price | undefined, q: number): number | undefined {
    return price === undefined ? undefined : roundSellingPrice(priceSum(applyGlobalSurcharges(price)) as number, q);
}

export function articleSellingPriceWithSemimanufacturedShare(article: Article, q: number,
    cache?: CalcCache): number | undefined {
    return sellingPrice(articlePriceInclSurcharges(article, q, cache), q);
}

export function computeRecursiveArticleScaleSellingPrice(article: Article, q: number,
    cache?: CalcCache): number | undefined {
    return sellingPrice(recursiveArticlePriceInclSurcharges(article, q, cache), q);
}

// The order's price: every article that is not a sheet or a tube, at the
// quantity ordered; absent as soon as one article has no price.
export function computeProjectSellingPrice(cache?: CalcCache): number | undefined {
    let sum = 0;
    for (const article of kelo.graph.articles()) {
        if (article.length === 0 || isSemimanufacturedArticle(article)) {
            continue;
        }
        const price = articleSellingPriceWithSemimanufacturedShare(article, getFixedMultiplicity(article[0]), cache);
        if (price === undefined) {
            return undefined;
        }
        sum += price;
    }
    return sum;
}

// The selling price of costs with every surcharge, the global one last.
function sellingPriceInclGlobalSurcharges(costs: Costs | undefined,
    table: readonly Readonly<Surcharge>[] = getTable("surcharge")): number | undefined {
    return costs === undefined ? undefined : priceSum(applyGlobalSurcharges(applySurcharges(costs, table), table));
}

export function shopOnlyComputeSellingPriceInclGlobalSurcharges(costs: Costs | undefined,
    table: readonly Readonly<Surcharge>[] = getTable("surcharge")): number | undefined {
    return sellingPriceInclGlobalSurcharges(costs, table);
}

export function erpExportOnlyComputeSellingPriceInclGlobalSurcharges(costs: Costs | undefined,
    table: readonly Readonly<Surcharge>[] = getTable("surcharge")): number | undefined {
    return sellingPriceInclGlobalSurcharges(costs, table);
}
