// The calculation document, the internal cost report of a project: what
// each article costs and sells for at its own and at scale quantities, how
// the costs split into processes, material, setup and unit costs, the sheets
// consumed, and part by part every work step's times and costs.

import { Costs, addCosts } from "qrc:/js/lib/calc_costs.js";
import { Sheet, Tube } from "qrc:/js/lib/generated/typeguard.js";
import { readCalcSettings } from "qrc:/js/lib/calc_settings.js";
import { isComponentArticle, isJoiningArticle, isSemimanufacturedArticle } from "qrc:/js/lib/graph_utils.js";
import { computeWcsDimensions } from "qrc:/js/lib/geometry_utils.js";
import {
    computeArticleMass,
    getTubeSpecificationId,
    PngFuture,
    sheetBendingWsNumBendLines,
    sheetCuttingWsContourCount,
    sheetCuttingWsContourLength,
} from "qrc:/js/lib/node_utils.js";
import { computeTubeVolume, getTable } from "qrc:/js/lib/table_utils.js";
import {
    getNodeUserDataEntry,
    hasManufacturingCostOverride,
    isCompatibleToNodeUserDataEntry,
} from "qrc:/js/lib/userdata_utils.js";
import { assert } from "qrc:/js/lib/utils.js";
import { getArticleName, getArticleSignatureVertex } from "qrc:/js/lib/workstep_util.js";
import { CalcCache, createCalcCache } from "qrc:/js/src/export_calc_cache.js";
import {
    computeManufacturingPriceExclSurcharges,
    computeManufacturingPriceInclSurcharges,
    computeNodeCosts,
    computeScaleValues,
} from "qrc:/js/src/export_calc_costs.js";
import { computeNodeTimes, getFixedMultiplicity } from "qrc:/js/src/export_calc_times.js";
import {
    articleUserDataText,
    cell,
    createHeading,
    createHeadingItem,
    createMarkupParagraphItem,
    createSeparator,
    createSpacerItem,
    createTableItem,
    createTitle,
    currencyString,
    DocumentCell,
    DocumentRow,
    escapeHtml,
    getArticleSheetMaterialName,
    getArticleTubeMaterialName,
    getLaserSheetCuttingGasName,
    kgToString,
    mmToString,
    notAvailable,
    numberString,
    pathLength,
    pngItemFromFuture,
    priceFunction,
    secondsToString,
    tubeCuttingPaths,
} from "qrc:/js/src/export_utils.js";

type Article = readonly kelo.Vertex[];
type ArticleCostFunction = (article: Article, q: number, cache?: CalcCache) => Costs | undefined;
type ArticlePriceFunction = (article: Article, q: number, cache?: CalcCache) => number | undefined;

export type LegendSymbol = "HK" | "VK" | "¹" | "²" | "³";

const legendKeys: { readonly [key in LegendSymbol]: string } = {
    HK: "manufacturing_costs",
    VK: "selling_price",
    "¹": "excl_surcharges",
    "²": "incl_surcharges",
    "³": "excl_scrap_credit",
};

const t = (key: string) => kelo.util.translate(key);

export function createLegend(symbols: readonly LegendSymbol[]): DocumentRow {
    const text = symbols.map((s) => s + ": " + t(legendKeys[s])).join("; ");
    return [createMarkupParagraphItem("<small>" + escapeHtml(text) + "</small>", 12, "center")];
}

function money(value: number | undefined): string {
    return value === undefined || !isFinite(value) ? notAvailable : currencyString(value, 2);
}

function divided(value: number | undefined, by: number): number | undefined {
    return value === undefined || by === 0 ? undefined : value / by;
}

function spacerRow(): DocumentRow {
    return [createSpacerItem(12)];
}

function articleName(article: Article): string {
    const name = article.length === 0 ? "" : getArticleName(article[0]);
    return name === "" ? notAvailable : name;
}

function firstMultiplicity(article: Article): number {
    return getFixedMultiplicity(article[0]);
}

function lastMultiplicity(article: Article): number {
    return getFixedMultiplicity(article[article.length - 1]);
}

export function computeArticleCosts(article: Article, cache: CalcCache): Costs | undefined {
    if (article.some((v) => hasManufacturingCostOverride(v))) {
        return undefined;
    }
    const costs = priceFunction<ArticleCostFunction>("computeArticleManufacturingCostsExclSurcharges");
    return costs === undefined ? undefined : costs(article, lastMultiplicity(article), cache);
}

function nodeCosts(vertex: kelo.Vertex, multiplicity: number, cache: CalcCache): Costs | undefined {
    return hasManufacturingCostOverride(vertex) ? undefined : computeNodeCosts(vertex, multiplicity, cache);
}

function nodeTimes(vertex: kelo.Vertex, cache: CalcCache) {
    return hasManufacturingCostOverride(vertex) ? undefined : computeNodeTimes(vertex, undefined, cache);
}

function priceColumnHeaders(first: string): DocumentCell[] {
    return [
        cell(t(first)),
        cell(t("Multiplicity")),
        cell("HK¹ / " + t("piece")),
        cell("HK¹"),
        cell("HK²"),
        cell("VK / " + t("piece")),
        cell("VK"),
    ];
}

const priceColumnWidths = [25, 12.5, 12.5, 12.5, 12.5, 12.5, 12.5];

function summarySection(articles: readonly Article[], cache: CalcCache): DocumentRow[] {
    const sellingWithShare = priceFunction<ArticlePriceFunction>("articleSellingPriceWithSemimanufacturedShare");
    const rows = articles
        .filter((a) => a.length > 0 && (isComponentArticle(a) || isJoiningArticle(a)))
        .map((article) => {
            const m = firstMultiplicity(article);
            const costs = computeArticleCosts(article, cache);
            const excl = computeManufacturingPriceExclSurcharges(costs);
            const incl = computeManufacturingPriceInclSurcharges(costs);
            const selling = sellingWithShare === undefined ? undefined : sellingWithShare(article, m, cache);
            return [
                cell(articleName(article)),
                cell(numberString(m, 0)),
                cell(money(divided(excl, m))),
                cell(money(excl)),
                cell(money(incl)),
                cell(money(divided(selling, m))),
                cell(money(selling)),
            ];
        });
    const overallCosts = articles
        .filter((a) => a.length > 0 && !isSemimanufacturedArticle(a))
        .map((a) => computeManufacturingPriceExclSurcharges(computeArticleCosts(a, cache)));
    const overall = overallCosts.some((x) => x === undefined)
        ? undefined
        : overallCosts.reduce((sum: number, x) => sum + (x as number), 0);
    const projectPrice = priceFunction<(cache?: CalcCache) => number | undefined>("computeProjectSellingPrice");

    const scaleRows: DocumentCell[][] = [];
    const recursiveCosts = priceFunction<ArticleCostFunction>("computeRecursiveArticleScaleCosts");
    const recursiveSelling = priceFunction<ArticlePriceFunction>("computeRecursiveArticleScaleSellingPrice");
    const settings = readCalcSettings();
    kelo.graph
        .vertices()
        .filter((v) => kelo.graph.targets(v).length === 0)
        .forEach((v) => {
            const article = kelo.graph.article(v);
            if (article.length === 0) {
                return;
            }
            const last = article[article.length - 1];
            scaleRows.push([cell(articleName(article))].concat([0, 1, 2, 3, 4, 5].map(() => cell(""))));
            const overridden = [last]
                .concat(kelo.graph.reaching(last))
                .some((node) => hasManufacturingCostOverride(node));
            computeScaleValues(kelo.node.multiplicity(last), settings).forEach((q) => {
                const costs =
                    overridden || recursiveCosts === undefined ? undefined : recursiveCosts(article, q, cache);
                const selling = recursiveSelling === undefined ? undefined : recursiveSelling(article, q, cache);
                if (costs === undefined && selling === undefined) {
                    scaleRows.push([]);
                    return;
                }
                const excl = computeManufacturingPriceExclSurcharges(costs);
                scaleRows.push([
                    cell(""),
                    cell(numberString(q, 0)),
                    cell(money(divided(excl, q))),
                    cell(money(excl)),
                    cell(money(computeManufacturingPriceInclSurcharges(costs))),
                    cell(money(divided(selling, q))),
                    cell(money(selling)),
                ]);
            });
        });

    return createHeading(t("Summary"), 2)
        .concat([spacerRow()])
        .concat(createHeading(t("Articles"), 3))
        .concat([[createTableItem(12, priceColumnWidths, priceColumnHeaders("Article"), rows)]])
        .concat([createLegend(["HK", "VK", "¹", "²"])])
        .concat([spacerRow()])
        .concat(createHeading(t("OverallPrice"), 3))
        .concat([
            [
                createTableItem(
                    12,
                    [50, 50],
                    [],
                    [
                        [cell(t("OverallManufacturingCosts")), cell(money(overall))],
                        [
                            cell(t("OverallSellingPrice")),
                            cell(money(projectPrice === undefined ? undefined : projectPrice(cache))),
                        ],
                    ],
                ),
            ],
        ])
        .concat([spacerRow()])
        .concat(createHeading(t("scale_prices"), 3))
        .concat([[createTableItem(12, priceColumnWidths, priceColumnHeaders("Article"), scaleRows)]])
        .concat([createLegend(["HK", "VK", "¹", "²"])]);
}

function processRowName(processId: string): string {
    const row = getTable("process").find((r) => r.identifier === processId);
    assert(row !== undefined, "Expecting valid process");
    return row.name;
}

function processSections(cache: CalcCache): DocumentRow[] {
    const vertices = kelo.graph.vertices();
    const ids: string[] = [];
    vertices.forEach((v) => {
        const id = kelo.node.processId(v);
        if (ids.indexOf(id) < 0) {
            ids.push(id);
        }
    });
    ids.sort();
    const timeRows: DocumentCell[][] = [];
    const costRows: DocumentCell[][] = [];
    ids.forEach((id) => {
        const nodes = vertices.filter((v) => kelo.node.processId(v) === id);
        const name = processRowName(id);
        const times = nodes.map((v) => nodeTimes(v, cache));
        if (times.some((x) => x === undefined)) {
            timeRows.push([cell(name), cell(""), cell(notAvailable), cell(notAvailable), cell(""), cell(notAvailable)]);
        } else {
            const setup = times.reduce((s, x) => s + (x === undefined ? 0 : x.setup), 0);
            const unit = times.reduce((s, x) => s + (x === undefined ? 0 : x.unit), 0);
            timeRows.push([
                cell(name),
                cell(""),
                cell(secondsToString(setup, 2, "min")),
                cell(secondsToString(unit, 2, "min")),
                cell(""),
                cell(secondsToString(setup + unit, 2, "min")),
            ]);
        }
        const costs = nodes.map((v) => nodeCosts(v, getFixedMultiplicity(v), cache));
        const sum = costs.some((x) => x === undefined) ? undefined : addCosts(costs);
        if (sum === undefined) {
            costRows.push([cell(name)].concat([0, 1, 2, 3, 4].map(() => cell(notAvailable))));
        } else {
            costRows.push([
                cell(name),
                cell(money(sum.material)),
                cell(money(sum.setup)),
                cell(money(sum.unit)),
                cell(money(computeManufacturingPriceExclSurcharges(sum))),
                cell(money(computeManufacturingPriceInclSurcharges(costs))),
            ]);
        }
    });
    const widths = [25, 15, 15, 15, 15, 15];
    const tr = t("SetupTimeAbbr");
    const te = t("UnitTimeAbbr");
    return createHeading(t("process"), 3)
        .concat(createHeading(t("manufacturing_time"), 4))
        .concat([
            [
                createTableItem(
                    12,
                    widths,
                    [cell(t("process")), cell(""), cell("Σ " + tr), cell("Σ " + te), cell(""), cell("Σ " + tr + " + Σ " + te)],
                    timeRows,
                ),
            ],
        ])
        .concat(createHeading(t("costs"), 4))
        .concat([
            [
                createTableItem(
                    12,
                    widths,
                    [
                        cell(t("process")),
                        cell("Σ " + t("MaterialCosts") + "¹"),
                        cell("Σ " + t("SetupCosts") + "¹"),
                        cell("Σ " + t("UnitCosts") + "¹"),
                        cell("Σ HK¹"),
                        cell("Σ HK²"),
                    ],
                    costRows,
                ),
            ],
        ])
        .concat([createLegend(["HK", "¹", "²"])]);
}

// One material's use: the price and mass of one piece, and the pieces used
// in all and by the parts themselves.
interface Consumption {
    name: string;
    price: number;
    mass: number;
    gross: number;
    net: number;
}

function consumptionTable(material: string, consumptions: Consumption[]): DocumentRow[] {
    const rows = consumptions.map((c) => [
        cell(c.name),
        cell(numberString(c.price / c.mass, 2)),
        cell(numberString(c.gross, 3)),
        cell(numberString(c.gross * c.mass, 2)),
        cell(numberString((c.gross - c.net) * c.mass, 2)),
        cell(numberString(c.gross * c.price, 2)),
    ]);
    return createHeading(material + " - " + t("Consumption"), 3)
        .concat([
            [
                createTableItem(
                    12,
                    [20, 16, 16, 16, 16, 16],
                    [
                        cell(material),
                        cell(t("price") + " [" + t("currency") + " / kg]"),
                        cell(t("Consumption")),
                        cell(t("charge_weight_in_kg")),
                        cell(t("scrap_in_kg")),
                        cell(t("MaterialCosts") + "¹⁺³"),
                    ],
                    rows,
                ),
            ],
        ])
        .concat([createLegend(["¹", "³"])]);
}

function sheetConsumptionSection(): DocumentRow[] {
    const sheetNodes = kelo.graph
        .vertices()
        .filter((v) => kelo.node.workStepType(v) === "sheet" && kelo.node.twoDimRep(v) !== undefined);
    const sheetId = priceFunction<(v: kelo.Vertex) => string | undefined>("sheetIdForVertex");
    const total = priceFunction<(v: kelo.Vertex) => number | undefined>("computeSheetConsumption");
    const parts = priceFunction<(v: kelo.Vertex) => number | undefined>("computeSheetConsumptionNestedParts");
    if (sheetNodes.length === 0 || sheetId === undefined || total === undefined || parts === undefined) {
        return [];
    }
    const sums: { id: string; total: number; parts: number }[] = [];
    sheetNodes.forEach((v) => {
        const id = sheetId(v);
        assert(id !== undefined, "Expecting valid sheet id");
        const consumption = total(v);
        assert(consumption !== undefined, "Expecting valid sheet consumptionTotal");
        const nested = parts(v);
        assert(nested !== undefined, "Expecting valid part sheet consumption");
        const known = sums.find((s) => s.id === id);
        if (known === undefined) {
            sums.push({ id: id, total: consumption, parts: nested });
        } else {
            known.total += consumption;
            known.parts += nested;
        }
    });
    return consumptionTable(
        t("sheet"),
        sums.map((s) => {
            const sheet = getTable("sheet").find((r) => r.identifier === s.id);
            assert(sheet !== undefined, "Expecting valid sheet for sheetId " + s.id);
            const price = getTable("sheetPrice").find((r) => r.sheetId === s.id);
            assert(price !== undefined, "Expecting valid sheet price for sheetId " + s.id);
            const density = getTable("sheetMaterialDensity").find((r) => r.sheetMaterialId === sheet.sheetMaterialId);
            assert(density !== undefined, "Expecting valid density for materialId " + sheet.sheetMaterialId);
            return {
                name: sheet.name,
                price: price.pricePerSheet,
                mass: sheet.dimX * sheet.dimY * sheet.thickness * 1e-9 * density.density,
                gross: s.total,
                net: s.parts,
            };
        }),
    );
}

interface TubeFunctions {
    tubeFor: (v: kelo.Vertex) => Readonly<Tube> | undefined;
    gross: (v: kelo.Vertex) => number | undefined;
    net: (v: kelo.Vertex) => number | undefined;
}

function tubeFunctions(): TubeFunctions | undefined {
    const tubeFor = priceFunction<TubeFunctions["tubeFor"]>("tubeForVertex");
    const gross = priceFunction<TubeFunctions["gross"]>("grossTubeConsumptionForVertex");
    const net = priceFunction<TubeFunctions["net"]>("netTubeConsumptionForVertex");
    return tubeFor === undefined || gross === undefined || net === undefined
        ? undefined
        : { tubeFor: tubeFor, gross: gross, net: net };
}

function tubeMass(tube: Readonly<Tube>): number {
    const density = getTable("tubeMaterialDensity").find((r) => r.tubeMaterialId === tube.tubeMaterialId);
    assert(density !== undefined, "Expecting valid density for materialId " + tube.tubeMaterialId);
    return computeTubeVolume(tube) * density.density * 1e-9;
}

function tubeConsumptionSection(): DocumentRow[] {
    const functions = tubeFunctions();
    if (functions === undefined) {
        return [];
    }
    const sums: { tube: Readonly<Tube>; gross: number; net: number }[] = [];
    kelo.graph
        .vertices()
        .filter((v) => kelo.node.workStepType(v) === "tubeCutting")
        .forEach((v) => {
            const tube = functions.tubeFor(v);
            if (tube === undefined) {
                return;
            }
            const gross = functions.gross(v);
            assert(gross !== undefined, "Expecting valid tube gross consumption");
            const net = functions.net(v);
            assert(net !== undefined, "Expecting valid tube net consumption");
            const known = sums.find((s) => s.tube.identifier === tube.identifier);
            if (known === undefined) {
                sums.push({ tube: tube, gross: gross, net: net });
            } else {
                known.gross += gross;
                known.net += net;
            }
        });
    if (sums.length === 0) {
        return [];
    }
    return consumptionTable(
        t("tube"),
        sums.map((s) => {
            const price = getTable("tubePrice").find((r) => r.tubeId === s.tube.identifier);
            assert(price !== undefined, "Expecting valid tube price for tubeId " + s.tube.identifier);
            return { name: s.tube.name, price: price.pricePerTube, mass: tubeMass(s.tube), gross: s.gross, net: s.net };
        }),
    );
}

function tubeCuttingDetails(vertex: kelo.Vertex): DocumentRow[] {
    const profile = priceFunction<(v: kelo.Vertex) => { name: string } | undefined>("tubeProfileForVertex");
    const profileRow = profile === undefined ? undefined : profile(vertex);
    const specificationId = getTubeSpecificationId(vertex);
    const specification = getTable("tubeSpecification").find((r) => r.identifier === specificationId);
    const paths = tubeCuttingPaths(vertex);
    const length = kelo.node.profileExtrusionLength(vertex);
    const functions = tubeFunctions();
    const gross = functions === undefined ? undefined : functions.gross(vertex);
    const m = kelo.node.multiplicity(vertex);
    const rows = [
        pairRow(
            t("profile"),
            profileRow === undefined ? notAvailable : profileRow.name,
            t("specification"),
            specification === undefined ? notAvailable : specification.name,
        ),
        pairRow(
            t("NumPiercings"),
            paths === undefined ? notAvailable : numberString(paths.length, 0),
            t("extrusion_depth"),
            length === undefined ? notAvailable : mmToString(length),
        ),
        pairRow(
            t("ContourLength"),
            paths === undefined ? notAvailable : mmToString(paths.reduce((sum, p) => sum + pathLength(p), 0)),
            t("approx_tube_consumption_per_piece"),
            gross === undefined || m === 0 ? notAvailable : numberString(gross / m, 3),
        ),
    ];
    return [[createTableItem(12, detailWidths, [], rows)]];
}

function tubeDetails(vertex: kelo.Vertex): DocumentRow[] {
    const functions = tubeFunctions();
    if (functions === undefined) {
        return [];
    }
    const cutting = kelo.graph.reachable(vertex).filter((v) => kelo.node.workStepType(v) === "tubeCutting");
    assert(cutting.length === 1, "Expecting exactly one reachable tubeCutting node");
    const tube = functions.tubeFor(cutting[0]);
    if (tube === undefined) {
        return [];
    }
    const gross = functions.gross(cutting[0]);
    assert(gross !== undefined, "Expecting valid tube gross consumption");
    const net = functions.net(cutting[0]);
    assert(net !== undefined, "Expecting valid tube net consumption");
    const mass = tubeMass(tube);
    return [
        [
            createTableItem(12, detailWidths, [], [
                pairRow(t("tube"), tube.name, "", ""),
                pairRow(t("Consumption"), numberString(gross, 3), "", ""),
                pairRow(t("charge_weight_in_kg"), numberString(gross * mass, 3), "", ""),
                pairRow(t("scrap_in_kg"), numberString((gross - net) * mass, 3), "", ""),
            ]),
        ],
    ];
}

function sumRow(values: readonly (number | undefined)[]): DocumentCell[] {
    const missing = values.some((v) => v === undefined);
    const sum = values.reduce((s: number, v) => s + (v === undefined ? 0 : v), 0);
    return [cell(""), cell(""), cell(""), cell("Σ " + (missing ? notAvailable : money(sum)))];
}

// The costs of an article's own nodes at the fixed multiplicity of its first
// node: a sheet or tube article has its row, and a part's row leaves its
// share of the sheet or tube to that row, so that the sums of the tables are
// those of the process table. Undefined when a node has an override or no
// costs.
function articleOwnCosts(article: Article, cache: CalcCache): Costs | undefined {
    const m = firstMultiplicity(article);
    return addCosts(article.map((v) => nodeCosts(v, m, cache)));
}

function articleCostTables(articles: readonly Article[], cache: CalcCache): DocumentRow[] {
    const listed = articles.filter((a) => a.length > 0);
    const costs = listed.map((a) => articleOwnCosts(a, cache));
    const setup = costs.map((c) => (c === undefined ? undefined : c.setup));
    const unit = costs.map((c) => (c === undefined ? undefined : c.unit));
    const material = costs.map((c) => (c === undefined ? undefined : c.material));
    const widths = [40, 20, 20, 20];
    const table = (heading: string, first: DocumentCell[], rows: DocumentCell[][], sum: DocumentCell[]) =>
        createHeading(t(heading), 3).concat([[createTableItem(12, widths, [], [first].concat(rows).concat([sum]))]]);
    return table(
        "SetupCosts",
        [cell(t("Article")), cell(""), cell(""), cell(t("OverallPrice"))],
        listed.map((a, k) => [cell(articleName(a)), cell(""), cell(""), cell(money(setup[k]))]),
        sumRow(setup),
    )
        .concat([spacerRow()])
        .concat(
            table(
                "UnitCosts",
                [cell(t("Article")), cell(t("SinglePrice")), cell(t("Multiplicity")), cell(t("OverallPrice"))],
                listed.map((a, k) => [
                    cell(articleName(a)),
                    cell(money(divided(unit[k], firstMultiplicity(a)))),
                    cell(numberString(firstMultiplicity(a), 0)),
                    cell(money(unit[k])),
                ]),
                sumRow(unit),
            ),
        )
        .concat([spacerRow()])
        .concat(
            table(
                "MaterialCosts",
                [cell(t("Article")), cell(""), cell(""), cell(t("OverallPrice"))],
                listed.map((a, k) => [cell(articleName(a)), cell(""), cell(""), cell(money(material[k]))]),
                sumRow(material),
            ),
        );
}

function costAnalysisSection(articles: readonly Article[], cache: CalcCache): DocumentRow[] {
    const surcharges = getTable("surcharge").map((r) => [
        cell(r.name),
        cell(r.description),
        cell(numberString(r.value, 4)),
    ]);
    return createHeading(t("cost_analysis"), 2)
        .concat([spacerRow()])
        .concat(createHeading(t("surcharges"), 3))
        .concat([
            [createTableItem(12, [40, 40, 20], [cell(t("Name")), cell(t("description")), cell(t("value"))], surcharges)],
        ])
        .concat([spacerRow()])
        .concat(processSections(cache))
        .concat([spacerRow()])
        .concat(sheetConsumptionSection())
        .concat([spacerRow()])
        .concat(tubeConsumptionSection())
        .concat([spacerRow()])
        .concat(articleCostTables(articles, cache));
}

const detailWidths = [22.5, 22.5, 10, 22.5, 22.5];

function pairRow(left: string, leftValue: string, right: string, rightValue: string): DocumentCell[] {
    return [cell(left), cell(leftValue), cell(""), cell(right), cell(rightValue)];
}

function timeAndCostTable(vertex: kelo.Vertex, multiplicity: number, cache: CalcCache): DocumentRow[] {
    const times = nodeTimes(vertex, cache);
    const costs = nodeCosts(vertex, getFixedMultiplicity(vertex), cache);
    const time = (x: number | undefined) => (x === undefined ? notAvailable : secondsToString(x));
    const m = multiplicity === 0 ? 1 : multiplicity;
    const rows = [
        pairRow("", "", t("MaterialCosts"), money(costs === undefined ? undefined : costs.material)),
        pairRow(
            "",
            "",
            t("MaterialCosts") + " / " + t("piece"),
            money(costs === undefined ? undefined : costs.material / m),
        ),
        pairRow(
            t("SetupTimeAbbr"),
            time(times === undefined ? undefined : times.setup),
            t("SetupCosts"),
            money(costs === undefined ? undefined : costs.setup),
        ),
        pairRow(
            t("UnitTimeAbbr") + " / " + t("piece"),
            time(times === undefined ? undefined : times.unit / m),
            t("UnitCosts") + " / " + t("piece"),
            money(costs === undefined ? undefined : costs.unit / m),
        ),
        pairRow(
            t("UnitTimeAbbr"),
            time(times === undefined ? undefined : times.unit),
            t("UnitCosts"),
            money(costs === undefined ? undefined : costs.unit),
        ),
    ];
    return [[createTableItem(12, detailWidths, [], rows)]];
}

function labelRows(rows: readonly [string, string][]): DocumentRow[] {
    if (rows.length === 0) {
        return [];
    }
    return [[createTableItem(12, detailWidths, [], rows.map(([l, v]) => pairRow(l, v, "", "")))]];
}

function userDataValue(vertex: kelo.Vertex, name: Parameters<typeof getNodeUserDataEntry>[0]): unknown {
    return isCompatibleToNodeUserDataEntry(name, vertex) ? getNodeUserDataEntry(name, vertex) : undefined;
}

function check(value: unknown): string {
    return value === true ? "✓" : "✗";
}

function processSpecificRows(vertex: kelo.Vertex): [string, string][] {
    switch (kelo.node.processType(vertex)) {
        case "sheet":
            return [[t("test_report"), userDataValue(vertex, "testReportRequired") === true ? "true" : "false"]];
        case "automaticMechanicalDeburring":
            assert(kelo.node.twoDimRep(vertex) !== undefined, "Missing twoDimRep");
            return [
                [t("net_length"), mmToString(sheetCuttingWsContourLength(vertex))],
                [t("double_sided"), check(userDataValue(vertex, "deburrDoubleSided"))],
            ];
        case "manualMechanicalDeburring":
            return kelo.node.twoDimRep(vertex) === undefined
                ? []
                : [
                      [t("ContourLength"), mmToString(sheetCuttingWsContourLength(vertex))],
                      [t("double_sided"), check(userDataValue(vertex, "deburrDoubleSided"))],
                  ];
        case "userDefinedThreading": {
            const n = userDataValue(vertex, "numThreads");
            return [[t("num_threads"), typeof n === "number" ? numberString(n, 0) : notAvailable]];
        }
        case "userDefinedCountersinking": {
            const n = userDataValue(vertex, "numCountersinks");
            return [[t("num_countersinks"), typeof n === "number" ? numberString(n, 0) : notAvailable]];
        }
        default:
            return [];
    }
}

// The format, consumption and masses of a nested sheet node, where the
// consumption functions are there; the test report always.
function sheetDetailRows(vertex: kelo.Vertex): [string, string][] {
    const rows: [string, string][] = [];
    const sheetId = priceFunction<(v: kelo.Vertex) => string | undefined>("sheetIdForVertex");
    const total = priceFunction<(v: kelo.Vertex) => number | undefined>("computeSheetConsumption");
    const parts = priceFunction<(v: kelo.Vertex) => number | undefined>("computeSheetConsumptionNestedParts");
    const masses =
        priceFunction<(sheet: Sheet, consumption: { total: number; parts: number }) => { total: number; scrap: number }>(
            "computeSheetConsumptionMasses",
        );
    if (sheetId !== undefined && total !== undefined && parts !== undefined && masses !== undefined) {
        const id = sheetId(vertex);
        assert(id !== undefined, "Expecting valid sheet id");
        const consumption = total(vertex);
        assert(consumption !== undefined, "Expecting valid sheet consumptionTotal");
        const nested = parts(vertex);
        assert(nested !== undefined, "Expecting valid part sheet consumption");
        const sheet = getTable("sheet").find((r) => r.identifier === id);
        assert(sheet !== undefined, "Expecting valid sheet for sheetId " + id);
        const mass = masses(sheet, { total: consumption, parts: nested });
        rows.push([t("Identifier"), id]);
        rows.push([t("Consumption"), numberString(consumption, 3)]);
        rows.push([t("charge_weight_in_kg"), numberString(mass.total, 3)]);
        rows.push([t("scrap_in_kg"), numberString(mass.scrap, 3)]);
    }
    rows.push([t("test_report"), check(userDataValue(vertex, "testReportRequired"))]);
    return rows;
}

function notImplemented(vertex: kelo.Vertex): DocumentRow[] {
    kelo.util.error("Calculation for process \"" + kelo.node.processType(vertex) + "\" is not implemented.");
    return [];
}

function nodeDetails(vertex: kelo.Vertex, cache: CalcCache): DocumentRow[] {
    const type = kelo.node.processType(vertex);
    const m = kelo.node.multiplicity(vertex);
    switch (kelo.node.workStepType(vertex)) {
        case "sheet":
            if (kelo.node.twoDimRep(vertex) === undefined) {
                return [];
            }
            return createHeading(t("sheet"), 4)
                .concat(labelRows(sheetDetailRows(vertex)))
                .concat(timeAndCostTable(vertex, 1, cache));
        case "sheetCutting":
            if (type !== "laserSheetCutting") {
                return notImplemented(vertex);
            }
            return createHeading(t(type), 4)
                .concat(
                    labelRows([
                        [t("ContourLength"), mmToString(sheetCuttingWsContourLength(vertex))],
                        [t("NumPiercings"), numberString(sheetCuttingWsContourCount(vertex), 0)],
                        [t("CuttingGas"), getLaserSheetCuttingGasName(vertex)],
                    ]),
                )
                .concat(timeAndCostTable(vertex, m, cache));
        case "sheetBending": {
            if (type !== "dieBending") {
                return notImplemented(vertex);
            }
            const bends = sheetBendingWsNumBendLines(vertex);
            return createHeading(t(type), 4)
                .concat(labelRows([[t("NumBends"), bends === undefined ? notAvailable : numberString(bends, 0)]]))
                .concat(timeAndCostTable(vertex, m, cache));
        }
        case "joining":
            return createHeading(t(type), 4)
                .concat(
                    labelRows(
                        kelo.graph
                            .sources(vertex)
                            .map((s): [string, string] => [
                                numberString(kelo.graph.sourceMultiplicity(s, vertex), 0) + " x",
                                "\"" + getArticleName(s) + "\"",
                            ]),
                    ),
                )
                .concat(timeAndCostTable(vertex, m, cache));
        case "userDefined": {
            const row = getTable("process").find((r) => r.identifier === kelo.node.processId(vertex));
            if (row === undefined || row.name === "") {
                return kelo.throwError("Table invalid");
            }
            return createHeading(row.name, 4)
                .concat(labelRows(processSpecificRows(vertex)))
                .concat(timeAndCostTable(vertex, m, cache));
        }
        case "userDefinedBase":
            return createHeading(t(type), 4)
                .concat(labelRows(processSpecificRows(vertex)))
                .concat(timeAndCostTable(vertex, m, cache));
        case "packaging": {
            const row = getTable("process").find((r) => r.identifier === kelo.node.processId(vertex));
            assert(row !== undefined, "Tables invalid");
            return createHeading(row.name, 4)
                .concat(labelRows(processSpecificRows(vertex)))
                .concat(timeAndCostTable(vertex, 1, cache));
        }
        case "tubeCutting":
            return tubeCuttingDetails(vertex);
        case "tube":
            return tubeDetails(vertex);
        default:
            return [];
    }
}

function partData(article: Article, futures: readonly PngFuture[]): DocumentRow[] {
    const last = article[article.length - 1];
    const sheetMaterial = getArticleSheetMaterialName(last);
    const tubeMaterial = sheetMaterial === undefined ? getArticleTubeMaterialName(last) : undefined;
    const material =
        sheetMaterial !== undefined ? sheetMaterial : tubeMaterial !== undefined ? tubeMaterial : t("Unknown");
    const own = kelo.node.assembly(last);
    const assembly = own !== undefined ? own : kelo.node.inputAssembly(last);
    const extents = assembly === undefined ? undefined : computeWcsDimensions(assembly);
    const extent = (x: number | undefined) => (x === undefined ? notAvailable : mmToString(x, 2));
    const mass = computeArticleMass(article);
    const rows = [
        pairRow(
            t("part_number"),
            articleUserDataText(last, "externalPartNumber"),
            t("drawing_number"),
            articleUserDataText(last, "externalDrawingNumber"),
        ),
        pairRow(t("revision_number"), articleUserDataText(last, "externalRevisionNumber"), "", ""),
        pairRow(t("Material"), material, t("Length"), extent(extents === undefined ? undefined : extents.x)),
        pairRow(
            t("Mass"),
            mass === undefined ? t("Unknown") : kgToString(mass),
            t("Width"),
            extent(extents === undefined ? undefined : extents.y),
        ),
        pairRow(
            t("Multiplicity"),
            numberString(firstMultiplicity(article), 0),
            t("Height"),
            extent(extents === undefined ? undefined : extents.z),
        ),
    ];
    const signature = getArticleSignatureVertex(article);
    return createHeading(t("PartData"), 4).concat([
        [createTableItem(10, detailWidths, [], rows), pngItemFromFuture(signature, 2, "right", futures)],
    ]);
}

function detailsSection(articles: readonly Article[], futures: readonly PngFuture[], cache: CalcCache): DocumentRow[] {
    let rows = createHeading(t("Details"), 2);
    const listed = articles.filter((a) => a.length > 0);
    listed.forEach((article, k) => {
        rows = rows.concat([[createHeadingItem(articleName(article), 3)]]).concat(partData(article, futures));
        article.forEach((vertex) => {
            rows = rows.concat(nodeDetails(vertex, cache)).concat([spacerRow()]);
        });
        if (k + 1 < listed.length) {
            rows = rows.concat(createSeparator());
        }
    });
    return rows;
}

// Renderings are started before anything waits for one, so that they run
// while the tables are computed.
function startRenderings(articles: readonly Article[], futures: readonly PngFuture[]): PngFuture[] {
    const all = futures.slice();
    articles
        .filter((a) => a.length > 0)
        .forEach((article) => {
            const signature = getArticleSignatureVertex(article);
            const key = kelo.util.toKey(signature);
            if (all.some((f) => kelo.util.toKey(f.vertex) === key)) {
                return;
            }
            const own = kelo.node.assembly(signature);
            const assembly = own !== undefined ? own : kelo.node.inputAssembly(signature);
            if (assembly !== undefined) {
                const camera = kelo.geo.assembly.computeDefaultCamera(assembly);
                all.push({ vertex: signature, future: kelo.geo.assembly.asyncRenderIntoPng(assembly, camera) });
            }
        });
    return all;
}

export function createInternalCalc(pngFutures: readonly PngFuture[] = [], cache: CalcCache = createCalcCache()): DocumentRow[] {
    const articles = kelo.graph.articles();
    const futures = startRenderings(articles, pngFutures);
    return createTitle(t("Calculation"), 1)
        .concat([spacerRow()])
        .concat(summarySection(articles, cache))
        .concat([spacerRow()])
        .concat(costAnalysisSection(articles, cache))
        .concat([spacerRow()])
        .concat(detailsSection(articles, futures, cache));
}
