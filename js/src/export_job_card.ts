// The job card that travels with one article through production: the part
// data, then per work step a block with a barcode of the step, its times,
// its data and its drawings.

import { computeDieSharingPartitions, sheetBendingWsNumBendLines } from "qrc:/js/lib/node_utils.js";
import { sheetCuttingWsContourCount, sheetCuttingWsContourLength } from "qrc:/js/lib/node_utils.js";
import { getTable } from "qrc:/js/lib/table_utils.js";
import { getNodeUserDataEntry, isCompatibleToNodeUserDataEntry } from "qrc:/js/lib/userdata_utils.js";
import { assert } from "qrc:/js/lib/utils.js";
import { getArticleName } from "qrc:/js/lib/workstep_util.js";
import { computeNodeTimes } from "qrc:/js/src/export_calc_times.js";
import {
    articleUserDataText,
    cell,
    createBarcodeItem,
    createCommentOnDemand,
    createHeadingItem,
    createImageItem,
    createSeparator,
    createSpacerItem,
    createTableItem,
    createTitle,
    DocumentCell,
    DocumentRow,
    getArticleSheetMaterialName,
    getLaserSheetCuttingGasName,
    kgToString,
    mmToString,
    notAvailable,
    numberString,
    pathLength,
    priceFunction,
    secondsToString,
    tubeCuttingPaths,
    wcsExtents,
} from "qrc:/js/src/export_utils.js";
import { Tube, TubeProfileGeometry } from "qrc:/js/lib/generated/typeguard.js";
import { tubeProfileGeometryForTube } from "qrc:/js/lib/table_utils.js";
import { computeArticleMass } from "qrc:/js/lib/node_utils.js";

type Article = readonly kelo.Vertex[];

function pair(label: string, value: string, valueAlignment: "left" | "right" = "left"): DocumentCell[] {
    return [cell(label), cell(value, valueAlignment)];
}

export function processName(vertex: kelo.Vertex): string {
    const id = kelo.node.processId(vertex);
    const row = getTable("process").find((r) => r.identifier === id);
    return row === undefined ? notAvailable : row.name;
}

// The automatic unit, followed by the minutes when they read differently.
export function jobCardTimeString(seconds: number): string {
    const automatic = secondsToString(seconds);
    const minutes = secondsToString(seconds, 2, "min");
    return automatic === minutes ? automatic : automatic + " (" + minutes + ")";
}

function hasAssembly(vertex: kelo.Vertex): boolean {
    return kelo.node.assembly(vertex) !== undefined || kelo.node.inputAssembly(vertex) !== undefined;
}

function partData(article: Article): DocumentRow[] {
    const t = kelo.util.translate;
    const last = article[article.length - 1];
    const material = getArticleSheetMaterialName(last);
    const mass = computeArticleMass(article);
    const extents = wcsExtents(last);
    const thickness = article.map((v) => kelo.node.sheetThickness(v)).find((x) => x !== undefined);
    const rows: DocumentCell[][] = [
        pair(t("Name"), getArticleName(last)),
        pair(t("part_number"), articleUserDataText(last, "externalPartNumber")),
        pair(t("drawing_number"), articleUserDataText(last, "externalDrawingNumber")),
        pair(t("revision_number"), articleUserDataText(last, "externalRevisionNumber")),
        pair(t("Material"), material === undefined ? t("Unknown") : material),
        pair(t("Mass"), mass === undefined ? t("Unknown") : kgToString(mass)),
        pair(t("Length"), extents[0]),
        pair(t("Width"), extents[1]),
        pair(t("Height"), extents[2]),
        pair(t("SheetThickness"), thickness === undefined ? notAvailable : mmToString(thickness)),
        pair(t("Multiplicity"), numberString(kelo.node.multiplicity(last), 0)),
    ];
    const image = hasAssembly(last) ? createImageItem(last, "png", 4) : createSpacerItem(4);
    return [
        [createHeadingItem(t("PartData"), 3)],
        [createTableItem(5, [50, 50], [], rows), createSpacerItem(3), image],
    ];
}

function timeRows(vertex: kelo.Vertex): DocumentCell[][] {
    const type = kelo.node.workStepType(vertex);
    if (type !== "sheetCutting" && type !== "sheetBending" && type !== "userDefined" && type !== "joining") {
        return [];
    }
    const times = computeNodeTimes(vertex, kelo.node.multiplicity(vertex));
    if (times === undefined) {
        return kelo.throwError("Times not available");
    }
    const t = kelo.util.translate;
    return [
        pair(t("SetupTimeAbbr"), jobCardTimeString(times.setup)),
        pair(t("UnitTimeAbbr"), jobCardTimeString(times.unit)),
        pair(t("UnitTimeAbbr") + " / " + t("piece"), jobCardTimeString(times.unit / kelo.node.multiplicity(vertex))),
    ];
}

function sheetRows(vertex: kelo.Vertex): DocumentCell[][] {
    const rep = kelo.node.twoDimRep(vertex);
    if (rep === undefined) {
        return [];
    }
    const t = kelo.util.translate;
    const descriptors = kelo.cam.nest2.nestingDescriptors(rep);
    assert(descriptors.length > 0, "Expecting valid nesting target box");
    const box = kelo.geo.util.boundingBox2d(kelo.cam.nest2.nestingTargetBoundary(rep, descriptors[0]));
    const thickness = kelo.node.sheetThickness(vertex);
    assert(thickness !== undefined, "Expecting valid thickness");
    const sheets = descriptors.reduce((sum, d) => sum + kelo.cam.nest2.nestingMultiplicity(rep, d), 0);
    const dimensions = [
        box.upper.entries[0] - box.lower.entries[0],
        box.upper.entries[1] - box.lower.entries[1],
        thickness,
    ].map((x) => numberString(x) + " mm");
    return [
        pair(t(kelo.node.processType(vertex)), ""),
        pair(t("Dimensions"), dimensions.join(" x ")),
        pair(t("Multiplicity"), numberString(sheets, 0)),
        pair("", ""),
    ];
}

function bendingRows(vertex: kelo.Vertex): DocumentCell[][] {
    const t = kelo.util.translate;
    const bends = sheetBendingWsNumBendLines(vertex);
    const rows: DocumentCell[][] = [pair(t("NumBends"), bends === undefined ? notAvailable : numberString(bends, 0))];
    if (kelo.node.processType(vertex) !== "dieBending") {
        return rows;
    }
    const bending = kelo.graph.vertices().filter((v) => kelo.node.processType(v) === "dieBending");
    const key = kelo.util.toKey(vertex);
    const partition = computeDieSharingPartitions(bending).find((p) => p.some((v) => kelo.util.toKey(v) === key));
    assert(partition !== undefined, "Expecting valid partition");
    if (partition.length > 1) {
        rows.push(pair(t("linked_articles"), ""));
        partition
            .filter((v) => kelo.util.toKey(v) !== key)
            .forEach((v) => {
                const name = getArticleName(v);
                rows.push(pair("", name === "" ? notAvailable : name));
            });
    }
    return rows;
}

function tappingRows(vertex: kelo.Vertex): DocumentCell[][] {
    if (kelo.node.processType(vertex) !== "sheetTapping" || !isCompatibleToNodeUserDataEntry("sheetTappingData", vertex)) {
        return [];
    }
    const data = getNodeUserDataEntry("sheetTappingData", vertex);
    const threads = getTable("screwThread");
    const counts: { id: string; name: string; count: number }[] = [];
    (Array.isArray(data) ? data : []).forEach((entry: unknown) => {
        const thread =
            typeof entry === "object" && entry !== null
                ? (entry as { [key: string]: unknown })["screwThread"]
                : undefined;
        const id =
            typeof thread === "object" && thread !== null ? (thread as { [key: string]: unknown })["identifier"] : undefined;
        if (typeof id !== "string") {
            return;
        }
        const row = threads.find((r) => r.identifier === id);
        if (row === undefined) {
            kelo.util.error("createSheetTappingDetails():  Missing screw thread table entry for id " + id);
            return;
        }
        const known = counts.find((c) => c.id === id);
        if (known === undefined) {
            counts.push({ id: id, name: row.name, count: 1 });
        } else {
            known.count += 1;
        }
    });
    return counts.map((c) => pair(c.name, "x " + String(c.count)));
}

// The bars of a tube node, from its cutting node, where the consumption
// functions are there.
function tubeRows(vertex: kelo.Vertex): DocumentCell[][] {
    const cutting = kelo.graph.reachable(vertex).filter((v) => kelo.node.workStepType(v) === "tubeCutting");
    const tubeFor = priceFunction<(v: kelo.Vertex) => Readonly<Tube> | undefined>("tubeForVertex");
    const gross = priceFunction<(v: kelo.Vertex) => number | undefined>("grossTubeConsumptionForVertex");
    const net = priceFunction<(v: kelo.Vertex) => number | undefined>("netTubeConsumptionForVertex");
    const masses = priceFunction<
        (tube: Readonly<Tube>, geometry: TubeProfileGeometry, c: { gross: number; net: number }) => {
            gross: number;
            scrap: number;
        }
    >("computeTubeConsumptionMasses");
    if (cutting.length !== 1 || tubeFor === undefined || gross === undefined || net === undefined) {
        return [];
    }
    const tube = tubeFor(cutting[0]);
    const g = gross(cutting[0]);
    const n = net(cutting[0]);
    if (tube === undefined || g === undefined || n === undefined) {
        return [];
    }
    const t = kelo.util.translate;
    const rows = [pair(t("count"), numberString(Math.ceil(g), 0)), pair(t("Consumption"), numberString(g, 2))];
    if (masses !== undefined) {
        const m = masses(tube, tubeProfileGeometryForTube(tube), { gross: g, net: n });
        rows.push(pair(t("charge_weight_in_kg"), kgToString(m.gross)));
        rows.push(pair(t("scrap_in_kg"), kgToString(m.scrap)));
    }
    return rows;
}

function workStepRows(vertex: kelo.Vertex): DocumentCell[][] {
    const t = kelo.util.translate;
    switch (kelo.node.workStepType(vertex)) {
        case "sheet":
            return sheetRows(vertex);
        case "sheetCutting":
            return [
                pair(t("ContourLength"), mmToString(sheetCuttingWsContourLength(vertex))),
                pair(t("NumPiercings"), numberString(sheetCuttingWsContourCount(vertex), 0)),
                pair(t("CuttingGas"), getLaserSheetCuttingGasName(vertex)),
            ];
        case "sheetBending":
            return bendingRows(vertex);
        case "joining":
            return kelo.graph.sources(vertex).map((source) => [
                cell(numberString(kelo.graph.sourceMultiplicity(source, vertex), 0) + " x ", "right"),
                cell(getArticleName(source)),
            ]);
        case "userDefined":
            return tappingRows(vertex);
        case "tubeCutting": {
            const length = kelo.node.profileExtrusionLength(vertex);
            const paths = tubeCuttingPaths(vertex);
            return [
                pair(
                    t("ContourLength"),
                    paths === undefined ? notAvailable : mmToString(paths.reduce((s, p) => s + pathLength(p), 0)),
                ),
                pair(t("NumPiercings"), paths === undefined ? notAvailable : numberString(paths.length, 0)),
                pair(t("extrusion_depth"), length === undefined ? notAvailable : mmToString(length)),
            ];
        }
        case "tube":
            return tubeRows(vertex);
        default:
            return [];
    }
}

function nodeBlock(vertex: kelo.Vertex): DocumentRow[] {
    const name = processName(vertex);
    const drawable = kelo.node.twoDimRep(vertex) !== undefined || kelo.node.layered(vertex) !== undefined;
    const svg = drawable ? createImageItem(vertex, "svg", 4) : createSpacerItem(4);
    const png = hasAssembly(vertex) ? createImageItem(vertex, "png", 4) : createSpacerItem(4);
    const rows = timeRows(vertex).concat(workStepRows(vertex));
    return createSeparator()
        .concat([[createHeadingItem(name, 3)], [createBarcodeItem(name, 12, "left")]])
        .concat([[createTableItem(4, [50, 50], [], rows), svg, png]])
        .concat(createCommentOnDemand(vertex));
}

export function createJobCard(article: Article): DocumentRow[] {
    if (article.length === 0) {
        return [];
    }
    let rows = createTitle(kelo.util.translate("JobCard")).concat(partData(article));
    article.forEach((vertex) => {
        rows = rows.concat(nodeBlock(vertex));
    });
    return rows;
}
