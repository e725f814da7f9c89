// One cache per calculation over an unchanged graph and table set. Entries are
// keyed by kelo.util.toKey so a lookup costs no scan over all entries.
import type { Costs } from "../lib/calc_costs.js";
import type { Times } from "../lib/calc_times.js";
import { computeSheetConsumption, sheetIdForVertex } from "../lib/node_utils.js";

export interface CalcCache {
    sheetShareEntries: { [key: string]: number | undefined };
    sheetTargetAreaEntries: { [key: string]: number | undefined };
    // Per sheet node: its format and consumption, which read every node the
    // sheet feeds (their sheet filters) and every nested part.
    sheetIdEntries: { [key: string]: string | undefined };
    sheetConsumptionEntries: { [key: string]: number | undefined };
    nodeTimesEntries: { [key: string]: Times | undefined };
    nodeCostsEntries: { [key: string]: Costs | undefined };
    dieSharingPartitions: kelo.Vertex[][] | undefined;
}

export function createCalcCache(): CalcCache {
    return {
        sheetShareEntries: {},
        sheetTargetAreaEntries: {},
        sheetIdEntries: {},
        sheetConsumptionEntries: {},
        nodeTimesEntries: {},
        nodeCostsEntries: {},
        dieSharingPartitions: undefined,
    };
}

export function vertexKey(vertex: kelo.Vertex): string {
    return kelo.util.toKey(vertex);
}

export function articleKey(article: readonly kelo.Vertex[]): string {
    return article.map((vertex) => kelo.util.toKey(vertex)).join("|");
}

// The cached value, computed on the first request; an absent result is cached too.
export function lookUpOrCompute<T>(entries: { [key: string]: T | undefined }, key: string, compute: () => T | undefined): T | undefined {
    if (Object.prototype.hasOwnProperty.call(entries, key)) {
        return entries[key];
    }
    const value = compute();
    entries[key] = value;
    return value;
}

// The sheet format of a sheet node, once per cache.
export function cachedSheetId(sheetVertex: kelo.Vertex, cache?: CalcCache): string | undefined {
    return cache === undefined ? sheetIdForVertex(sheetVertex)
        : lookUpOrCompute(cache.sheetIdEntries, vertexKey(sheetVertex), () => sheetIdForVertex(sheetVertex));
}

// The sheet consumption of a sheet node, once per cache.
export function cachedSheetConsumption(sheetVertex: kelo.Vertex, cache?: CalcCache): number | undefined {
    return cache === undefined ? computeSheetConsumption(sheetVertex)
        : lookUpOrCompute(cache.sheetConsumptionEntries, vertexKey(sheetVertex), () => computeSheetConsumption(sheetVertex));
}
