// Queries on the whole document graph, and the project name the graph
// handler asks for when input is added.
//
// Only functions touch kelo: hook engines lack some of its objects.

import type { Sheet, Tube } from "./generated/typeguard.js";
import { collectSubGraphVertices, nodeVolume, tubeForVertex } from "./node_utils.js";
import { getSettingOrDefault } from "./settings_table.js";
import { computeAllowedSheets as allowedSheetsOfTable, computeTubeVolume, getTable } from "./table_utils.js";
import { createUpdatedGraphUserData, getGraphUserDataEntry } from "./userdata_utils.js";
import { assert, bbDimensionX, bbDimensionY, isEqual, isNumber, isString } from "./utils.js";
import { getArticleName } from "./workstep_util.js";

type Article = readonly kelo.Vertex[];

function typeOf(vertex: kelo.Vertex): string {
    return kelo.node.workStepType(vertex);
}

export function isJoiningArticle(article: Article): boolean {
    return article.some((vertex) => typeOf(vertex) === "joining");
}

export function isSheetArticle(article: Article): boolean {
    return article.length === 1 && typeOf(article[0]) === "sheet";
}

export function isTubeArticle(article: Article): boolean {
    return article.length === 1 && typeOf(article[0]) === "tube";
}

export function isSemimanufacturedArticle(article: Article): boolean {
    return isSheetArticle(article) || isTubeArticle(article);
}

export function isComponentArticle(article: Article): boolean {
    return !isSemimanufacturedArticle(article) && !isJoiningArticle(article);
}

function hasSourceArticle(article: Article, test: (source: Article) => boolean): boolean {
    if (article.length === 0) {
        return false;
    }
    const sources = kelo.graph.sources(article[0]);
    return sources.length === 1 && test(kelo.graph.article(sources[0]));
}

export function hasSheetSourceArticle(article: Article): boolean {
    return hasSourceArticle(article, isSheetArticle);
}

export function hasTubeSourceArticle(article: Article): boolean {
    return hasSourceArticle(article, isTubeArticle);
}

// Kept with the node queries, which need it to find the node a part of an
// assembly stands for.
export { collectSubGraphVertices };

export function computeSubGraphSize(article: Article): number {
    return collectSubGraphVertices(article).length;
}

export function countComponentArticles(vertices: readonly kelo.Vertex[]): number {
    const articles: kelo.Vertex[][] = [];
    for (const vertex of vertices) {
        const article = kelo.graph.article(vertex);
        if (!articles.some((known) => isEqual(known, article))) {
            articles.push(article);
        }
    }
    return articles.filter(isComponentArticle).length;
}

export function projectName(): string {
    const name = getGraphUserDataEntry("name");
    return isString(name) ? name : "";
}

// The name itself when free; else its base (without a trailing "_" and
// digits) with the first free number.
export function makeArticleNameUnique(name: string, existingNames?: readonly string[]): string {
    const taken =
        existingNames !== undefined
            ? existingNames
            : kelo.graph.articles().map((article: kelo.Vertex[]) => getArticleName(article[0]));
    if (taken.indexOf(name) < 0) {
        return name;
    }
    const base = name.replace(/_\d+$/, "");
    for (let i = 0; i <= taken.length; ++i) {
        const candidate = base + "_" + i.toString();
        if (taken.indexOf(candidate) < 0) {
            return candidate;
        }
    }
    return base + "_" + (taken.length + 1).toString();
}

// The graph user data with "name" set: the current project name, else the
// given one, else the translated default.
export function setProjectNameIfEmpty(name?: string): { [key: string]: unknown } {
    const userData = kelo.graph.userData();
    const current = getGraphUserDataEntry("name", userData);
    let result = isString(current) ? current : "";
    if (result === "") {
        result = isString(name) ? name : "";
    }
    if (result === "") {
        result = kelo.util.translate("New_Project");
    }
    if (result === "") {
        return kelo.throwError("Empty name");
    }
    const updated: { [key: string]: unknown } = {};
    for (const key of Object.keys(userData)) {
        updated[key] = userData[key];
    }
    return createUpdatedGraphUserData("name", result, updated);
}

// Calls `callback` once per maximal path of the graph, from a node without
// sources to a node without targets; a node on several paths is visited once
// per path.
export function visitMaximalPaths(callback: (path: kelo.Vertex[]) => void): void {
    const stack: kelo.Vertex[][] = [kelo.graph.vertices().filter((vertex) => kelo.graph.sources(vertex).length === 0)];
    while (stack.length > 0) {
        const top = stack[stack.length - 1];
        if (top.length === 0) {
            stack.pop();
            continue;
        }
        const targets = kelo.graph.targets(top[0]);
        if (targets.length > 0) {
            stack.push(targets.slice());
            continue;
        }
        callback(stack.map((queue) => queue[0]));
        for (let i = stack.length - 1; i >= 0; --i) {
            stack[i].shift();
            if (stack[i].length > 0) {
                break;
            }
        }
    }
}

// Vertices by their keys, in the order of the keys; keys of no vertex drop out.
export function vertexKeysToVertices(keys: unknown): kelo.Vertex[] {
    if (!Array.isArray(keys) || !keys.every(isString)) {
        return [];
    }
    const vertices = kelo.graph.vertices();
    const result: kelo.Vertex[] = [];
    for (const key of keys as string[]) {
        const vertex = vertices.find((candidate) => kelo.util.toKey(candidate) === key);
        if (vertex !== undefined) {
            result.push(vertex);
        }
    }
    return result;
}

function findByIdKey(key: number, id: (vertex: kelo.Vertex) => kelo.Keyable): kelo.Vertex | undefined {
    const text = key.toString();
    return kelo.graph.vertices().find((vertex) => kelo.util.toKey(id(vertex)) === text);
}

function idKeysToVertices(keys: unknown, id: (vertex: kelo.Vertex) => kelo.Keyable): kelo.Vertex[] {
    if (!Array.isArray(keys)) {
        return [];
    }
    const result: kelo.Vertex[] = [];
    for (const key of keys) {
        const vertex = isNumber(key) ? findByIdKey(key, id) : undefined;
        if (vertex !== undefined) {
            result.push(vertex);
        }
    }
    return result;
}

export function nodeIdKeyToVertex(key: unknown): kelo.Vertex {
    assert(isNumber(key), "Node id key is expected to be of type number");
    const vertex = findByIdKey(key as number, kelo.node.nodeId);
    assert(vertex !== undefined, "No vertex matches node id key " + String(key));
    return vertex as kelo.Vertex;
}

export function nodeIdKeysToVertices(keys: unknown): kelo.Vertex[] {
    return idKeysToVertices(keys, kelo.node.nodeId);
}

// The text on no match names node ids for root ids too.
export function rootIdKeyToVertex(key: unknown): kelo.Vertex {
    assert(isNumber(key), "Root id key is expected to be of type number");
    const vertex = findByIdKey(key as number, kelo.node.rootId);
    assert(vertex !== undefined, "No vertex matches node id key " + String(key));
    return vertex as kelo.Vertex;
}

export function rootIdKeysToVertices(keys: unknown): kelo.Vertex[] {
    return idKeysToVertices(keys, kelo.node.rootId);
}

// The part of the job that `vertex` is connected with, as a job of its own:
// named after the project (or "undef") and the vertex's article, without the
// project's attachments.
export function serializeUndirectedConnectedComponent(vertex: kelo.Vertex, name?: string): ArrayBuffer {
    const userData: { [key: string]: unknown } = {};
    const current = kelo.graph.userData();
    for (const key of Object.keys(current)) {
        userData[key] = current[key];
    }
    const project = getGraphUserDataEntry("name", current);
    const componentName =
        name !== undefined ? name : (isString(project) ? project : "undef") + "_" + getArticleName(vertex);
    createUpdatedGraphUserData("name", componentName, userData);
    createUpdatedGraphUserData("attachments", [], userData);
    return kelo.graph.serializeUndirectedConnectedComponent(vertex, userData);
}


function identifierOf(value: unknown): string | undefined {
    const identifier = value !== null && typeof value === "object" ? (value as { identifier?: unknown }).identifier
                                                                   : undefined;
    return typeof identifier === "string" ? identifier : undefined;
}

// The in-stock formats every part of the sheet node fits on, turned so that
// its longer side runs along the sheet. The user's sheet filter is not
// applied here.
export function computeAllowedSheets(sheetVertex: kelo.Vertex,
    sheetTable: readonly Readonly<Sheet>[] = getTable("sheet")): Readonly<Sheet>[] {
    assert(kelo.node.workStepType(sheetVertex) === "sheet", "computeAllowedSheets(): Wrong WorkStepType");
    const deduced = kelo.node.deducedData(sheetVertex);
    const thickness = kelo.node.sheetThickness(sheetVertex);
    const materialId = identifierOf(deduced["sheetMaterial"]);
    if (deduced["targetsFitOnSheet"] === false || thickness === undefined || materialId === undefined) {
        return [];
    }
    const distance = getSettingOrDefault("sheetNestingDistance");
    let minDimX = 0;
    let minDimY = 0;
    for (const target of kelo.graph.targets(sheetVertex)) {
        const twoDimRep = kelo.node.twoDimRep(target);
        if (twoDimRep === undefined) {
            continue;
        }
        const box = kelo.cam.util.boundingBox2(twoDimRep);
        const x = bbDimensionX(box);
        const y = bbDimensionY(box);
        minDimX = Math.max(minDimX, distance + Math.max(x, y));
        minDimY = Math.max(minDimY, distance + Math.min(x, y));
    }
    const sheets = allowedSheetsOfTable(thickness, materialId, minDimX, minDimY, sheetTable);
    assert(sheets.length > 0, "No sheets found.");
    return sheets;
}

// Bars a tube-cutting node's pieces take by their own volume, as a real
// number: what the parts themselves account for, without the offcuts.
export function netTubeConsumptionForVertex(
    vertex: kelo.Vertex,
    tube: Readonly<Tube> | undefined = tubeForVertex(vertex),
): number | undefined {
    if (tube === undefined) {
        return undefined;
    }
    const partVolume = nodeVolume(vertex);
    if (partVolume === undefined) {
        return undefined;
    }
    const tubeVolume = computeTubeVolume(tube);
    assert(tubeVolume > 0, "Tube volume invalid");
    return kelo.node.multiplicity(vertex) * partVolume / tubeVolume;
}
