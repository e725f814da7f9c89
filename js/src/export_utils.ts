// The building blocks of report documents (rows of items laid out side by
// side, widths in twelfths of the page) and the number texts they show.

import { DocumentAlignment, DocumentImageType } from "qrc:/js/lib/generated/enum.js";
import { ArcSegment, Camera3, Segment } from "qrc:/js/lib/generated/typeguard.js";
import { computeWcsDimensions } from "qrc:/js/lib/geometry_utils.js";
import { computeArticleMass, getTubeMaterialId, PngFuture, sceneForVertex } from "qrc:/js/lib/node_utils.js";
import { getTable } from "qrc:/js/lib/table_utils.js";
import { accessAllUserData, collectNodeUserDataEntries, getNodeUserDataEntry } from "qrc:/js/lib/userdata_utils.js";
import { isCompatibleToNodeUserDataEntry } from "qrc:/js/lib/userdata_utils.js";
import { getArticleName, getArticleUserData } from "qrc:/js/lib/workstep_util.js";
import * as graphUtils from "qrc:/js/lib/graph_utils.js";
import * as nodeUtils from "qrc:/js/lib/node_utils.js";
import * as sheetUtil from "qrc:/js/lib/sheet_util.js";
import { tubeCuttingLayerNumbers } from "qrc:/js/lib/tubecutting_util.js";
import * as calcCosts from "qrc:/js/src/export_calc_costs.js";

export interface DocumentCell {
    text: string;
    alignment: DocumentAlignment;
    // The text holds HTML (entities, "<sub>") to be shown as such.
    markup?: boolean;
}

export type DocumentItemContent = { [key: string]: unknown };

export interface DocumentItem {
    type: "paragraph" | "heading" | "table" | "image" | "barcode" | "separator" | "pageBreak";
    content: DocumentItemContent;
}

export type DocumentRow = DocumentItem[];

export const notAvailable = "N/A";

// The article prices and the sheet and tube consumption come from the price
// and consumption modules. A figure whose function this build lacks is
// absent in the documents, as any figure that cannot be computed.
export function priceFunction<F>(name: string): F | undefined {
    const modules = [calcCosts, nodeUtils, graphUtils, sheetUtil] as unknown as { [name: string]: unknown }[];
    for (const module of modules) {
        const member = module[name];
        if (typeof member === "function") {
            return member as F;
        }
    }
    return undefined;
}

// ---------------------------------------------------------------------------
// Number texts

export function numberString(value: number, digits = 2): string {
    return kelo.util.toNumberString(value, digits);
}

export function currencyString(value: number, digits = 2): string {
    return kelo.util.toCurrencyString(value, digits);
}

export function secondsToString(seconds: number, digits = 2, unit?: string): string {
    if (unit === "h" || (unit === undefined && seconds > 3600)) {
        return numberString(seconds / 3600, digits) + " h";
    }
    if (unit === "min" || (unit === undefined && seconds > 60)) {
        return numberString(seconds / 60, digits) + " min";
    }
    if (unit === "s" || unit === undefined) {
        return numberString(seconds, digits) + " s";
    }
    return "";
}

export function mmToString(mm: number, digits = 2): string {
    return numberString(mm, digits) + " mm";
}

export function squareMmToString(area: number, digits = 2): string {
    return area > 100000 ? numberString(area / 1e6, digits) + " m²" : numberString(area, digits) + " mm²";
}

export function kgToString(kg: number, digits = 2): string {
    if (kg > 1000) {
        return numberString(kg / 1000, digits) + " t";
    }
    if (kg > 1) {
        return numberString(kg, digits) + " kg";
    }
    return numberString(kg * 1000, digits) + " g";
}

// ---------------------------------------------------------------------------
// Paths

// The length of a path of lines and arcs; an arc whose ends meet is a full circle.
export function pathLength(path: readonly Segment[]): number {
    return path.reduce((length, segment) => {
        const from = segment.content.from.entries;
        const to = segment.content.to.entries;
        if (segment.type !== "arc") {
            return length + Math.hypot(to[0] - from[0], to[1] - from[1]);
        }
        const arc = segment.content as ArcSegment;
        const c = arc.center.entries;
        const radius = Math.hypot(from[0] - c[0], from[1] - c[1]);
        const start = Math.atan2(from[1] - c[1], from[0] - c[0]);
        const end = Math.atan2(to[1] - c[1], to[0] - c[0]);
        let sweep = arc.ccw ? end - start : start - end;
        while (sweep <= 0) {
            sweep += 2 * Math.PI;
        }
        return length + radius * sweep;
    }, 0);
}

// The cutting paths of a tube-cutting node's drawing, outer and inner contours.
export function tubeCuttingPaths(vertex: kelo.Vertex): Segment[][] | undefined {
    const layered = kelo.node.layered(vertex);
    if (layered === undefined) {
        return undefined;
    }
    const paths: Segment[][] = [];
    [tubeCuttingLayerNumbers.cuttingOuterContour, tubeCuttingLayerNumbers.cuttingInnerContour].forEach((number) => {
        const descriptor = kelo.geo.util.layerDescriptorWithNumber(layered, number);
        if (descriptor !== undefined) {
            kelo.geo.util.layerPaths(layered, descriptor).forEach((path) => paths.push(path));
        }
    });
    return paths;
}

// ---------------------------------------------------------------------------
// Items

export function cell(text: string, alignment: DocumentAlignment = "left"): DocumentCell {
    return { text: text, alignment: alignment };
}

export function markupCell(html: string, alignment: DocumentAlignment = "left"): DocumentCell {
    return { text: html, alignment: alignment, markup: true };
}

export function createParagraphItem(text: string, width = 12, alignment: DocumentAlignment = "left"): DocumentItem {
    return { type: "paragraph", content: { width: width, text: text, alignment: alignment } };
}

// A paragraph of simple HTML ("<small>", "<br>"); texts from outside must be
// escaped first (escapeHtml).
export function createMarkupParagraphItem(html: string, width = 12, alignment: DocumentAlignment = "left"): DocumentItem {
    return { type: "paragraph", content: { width: width, text: html, alignment: alignment, markup: true } };
}

export function escapeHtml(text: string): string {
    return text
        .replace(/&/g, "&amp;")
        .replace(/</g, "&lt;")
        .replace(/>/g, "&gt;")
        .replace(/"/g, "&quot;")
        .replace(/'/g, "&#39;");
}

export function createSpacerItem(width: number): DocumentItem {
    return createParagraphItem("", width, "left");
}

export function createHeadingItem(text: string, level: number): DocumentItem {
    return { type: "heading", content: { text: text, level: level } };
}

export function createHeading(text: string, level: number): DocumentRow[] {
    return [[createHeadingItem(text, level)]];
}

export function createSeparator(): DocumentRow[] {
    return [[{ type: "separator", content: {} }]];
}

export function createPageBreak(): DocumentRow[] {
    return [[{ type: "pageBreak", content: {} }]];
}

export function createBarcodeItem(text: string, width = 12, alignment: DocumentAlignment = "left"): DocumentItem {
    return { type: "barcode", content: { width: width, text: text, alignment: alignment } };
}

export function createTableItem(
    width: number,
    columnWidths: readonly number[],
    columnHeaders: readonly DocumentCell[],
    rows: readonly (readonly DocumentCell[])[],
    alignment: DocumentAlignment = "left",
): DocumentItem {
    return {
        type: "table",
        content: {
            width: width,
            alignment: alignment,
            columnWidths: columnWidths.slice(),
            columnHeaders: columnHeaders.slice(),
            rows: rows.map((r) => r.slice()),
        },
    };
}

export function createImageItemFromData(
    data: ArrayBuffer,
    imageType: DocumentImageType,
    uuid: string,
    width: number,
    alignment: DocumentAlignment = "center",
): DocumentItem {
    return { type: "image", content: { width: width, type: imageType, uuid: uuid, data: data, alignment: alignment } };
}

export function createTitle(text: string, level = 1): DocumentRow[] {
    const logo = kelo.io.fs.readFile(":/logo/documentLogo");
    const logoItem =
        logo === undefined ? createSpacerItem(2) : createImageItemFromData(logo, "svg", "keloDocumentLogo", 2, "center");
    return [[createSpacerItem(10), logoItem], [createHeadingItem(text, level)]];
}

export function createPngImageItem(
    assembly: kelo.Assembly,
    width: number,
    alignment: DocumentAlignment = "center",
    camera?: Camera3,
    uuid?: string,
): DocumentItem {
    const view = camera === undefined ? kelo.geo.assembly.computeDefaultCamera(assembly) : camera;
    const data = kelo.geo.assembly.renderIntoPng(assembly, view);
    const name = uuid === undefined ? "assembly" + kelo.util.toKey(assembly) : uuid;
    return createImageItemFromData(data, "png", name, width, alignment);
}

function ownOrInputAssembly(vertex: kelo.Vertex): kelo.Assembly | undefined {
    const own = kelo.node.assembly(vertex);
    return own !== undefined ? own : kelo.node.inputAssembly(vertex);
}

export function createImageItem(
    vertex: kelo.Vertex,
    imageType: DocumentImageType,
    width: number,
    alignment: DocumentAlignment = "center",
): DocumentItem {
    if (imageType === "svg") {
        const scene = sceneForVertex(vertex, {
            bendLineShowLabels: true,
            bendLineShowAffectedSegments: true,
            tubeCuttingShowTubeContours: false,
        });
        const data = kelo.geo.util.renderScene(scene, "svg", {});
        const uuid = "twoDimRep_" + kelo.util.toKey(vertex) + "_" + kelo.node.processType(vertex);
        return createImageItemFromData(data, "svg", uuid, width, alignment);
    }
    const assembly = ownOrInputAssembly(vertex);
    return assembly === undefined ? createSpacerItem(width) : createPngImageItem(assembly, width, alignment);
}

export function pngItemFromFuture(
    vertex: kelo.Vertex,
    width: number,
    alignment: DocumentAlignment,
    futures: readonly PngFuture[],
): DocumentItem {
    const key = kelo.util.toKey(vertex);
    const found = futures.find((f) => kelo.util.toKey(f.vertex) === key);
    if (found === undefined) {
        return createImageItem(vertex, "png", width, alignment);
    }
    const data = kelo.util.getFutureResult<ArrayBuffer>(found.future);
    return createImageItemFromData(data, "png", "assembly" + key, width, alignment);
}

export function articleImageItem(vertex: kelo.Vertex, imageType: DocumentImageType, width: number): DocumentItem {
    const article = kelo.graph.article(vertex);
    if (article.length === 0) {
        return createSpacerItem(width);
    }
    const last = article[article.length - 1];
    if (ownOrInputAssembly(last) === undefined) {
        return createSpacerItem(width);
    }
    return createImageItem(last, imageType, width);
}

function sheetMaterialNames(vertex: kelo.Vertex): string[] {
    const rows = getTable("sheetMaterial");
    const names: string[] = [];
    collectNodeUserDataEntries("sheetMaterial", vertex, accessAllUserData).forEach((entry) => {
        const id = identifierOf(entry);
        const row = rows.find((r) => r.identifier === id);
        if (row !== undefined && names.indexOf(row.name) < 0) {
            names.push(row.name);
        }
    });
    return names;
}

export function identifierOf(entry: unknown): string | undefined {
    if (typeof entry === "object" && entry !== null) {
        const id = (entry as { [key: string]: unknown })["identifier"];
        return typeof id === "string" ? id : undefined;
    }
    return undefined;
}

export function distinctSheetMaterialsText(vertex: kelo.Vertex): string {
    const names = sheetMaterialNames(vertex);
    return names.length === 0 ? kelo.util.translate("Unknown") : names.join(", ");
}

export function wcsExtents(vertex: kelo.Vertex): string[] {
    const assembly = ownOrInputAssembly(vertex);
    if (assembly === undefined) {
        return [notAvailable, notAvailable, notAvailable];
    }
    const d = computeWcsDimensions(assembly);
    return [mmToString(d.x), mmToString(d.y), mmToString(d.z)];
}

export function createArticleOverviewTable(vertex: kelo.Vertex, width: number): DocumentItem {
    const t = kelo.util.translate;
    const mass = computeArticleMass(kelo.graph.article(vertex));
    const extents = wcsExtents(vertex);
    const rows: DocumentCell[][] = [
        [cell(t("Name")), cell(getArticleName(vertex))],
        [cell(t("materials")), cell(distinctSheetMaterialsText(vertex))],
        [cell(t("Mass")), cell(mass === undefined ? t("Unknown") : kgToString(mass))],
        [cell(t("Length")), cell(extents[0])],
        [cell(t("Width")), cell(extents[1])],
        [cell(t("Height")), cell(extents[2])],
        [cell(t("Multiplicity")), cell(numberString(kelo.node.multiplicity(vertex), 0))],
    ];
    return createTableItem(width, [50, 50], [], rows);
}

export function createCommentOnDemand(vertex: kelo.Vertex): DocumentRow[] {
    if (!isCompatibleToNodeUserDataEntry("comment", vertex)) {
        return [];
    }
    const comment = getNodeUserDataEntry("comment", vertex);
    if (typeof comment !== "string" || comment === "") {
        return [];
    }
    // The comment is the user's text: shown as written, only its line breaks become "<br>".
    return createHeading(kelo.util.translate("Comment"), 4).concat([
        [createMarkupParagraphItem(escapeHtml(comment).replace(/\r\n|\n|\r/g, "<br>"), 12, "left")],
    ]);
}

export function getLaserSheetCuttingGasName(vertex: kelo.Vertex): string {
    const entry = isCompatibleToNodeUserDataEntry("cuttingGas", vertex)
        ? getNodeUserDataEntry("cuttingGas", vertex)
        : undefined;
    const id = identifierOf(entry);
    if (id === undefined) {
        return kelo.throwError("Laser sheet cutting gas not available");
    }
    const row = getTable("laserSheetCuttingGas").find((r) => r.identifier === id);
    if (row === undefined) {
        return kelo.throwError("Table entry missing / invalid");
    }
    return row.name;
}

function articleNodes(vertex: kelo.Vertex): kelo.Vertex[] {
    const nodes: kelo.Vertex[] = [];
    const add = (list: readonly kelo.Vertex[]) =>
        list.forEach((v) => {
            const key = kelo.util.toKey(v);
            if (!nodes.some((n) => kelo.util.toKey(n) === key)) {
                nodes.push(v);
            }
        });
    const article = kelo.graph.article(vertex);
    add(article);
    article.forEach((v) => add(kelo.graph.reachable(v)));
    return nodes;
}

export function getArticleSheetMaterialName(vertex: kelo.Vertex): string | undefined {
    const ids: string[] = [];
    articleNodes(vertex).forEach((v) => {
        if (isCompatibleToNodeUserDataEntry("sheetMaterial", v)) {
            const id = identifierOf(getNodeUserDataEntry("sheetMaterial", v));
            if (id !== undefined && ids.indexOf(id) < 0) {
                ids.push(id);
            }
        }
    });
    if (ids.length !== 1) {
        return undefined;
    }
    const row = getTable("sheetMaterial").find((r) => r.identifier === ids[0]);
    if (row === undefined) {
        return kelo.throwError("Sheet material id invalid");
    }
    return row.name;
}

export function getArticleTubeMaterialName(vertex: kelo.Vertex): string | undefined {
    const ids: string[] = [];
    articleNodes(vertex).forEach((v) => {
        const id = getTubeMaterialId(v);
        if (id !== undefined && ids.indexOf(id) < 0) {
            ids.push(id);
        }
    });
    if (ids.length !== 1) {
        return undefined;
    }
    const row = getTable("tubeMaterial").find((r) => r.identifier === ids[0]);
    return row === undefined ? undefined : row.name;
}

export function articleUserDataText(vertex: kelo.Vertex, member: string): string {
    const data = getArticleUserData(vertex);
    const value = data === undefined ? undefined : data[member];
    return typeof value === "string" ? value : "";
}
