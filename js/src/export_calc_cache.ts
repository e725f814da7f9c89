// One cache per calculation over an unchanged graph and table set. Entries are
// keyed by kelo.util.toKey so a lookup costs no scan over all entries.
import type { Costs } from "../lib/calc_costs.js";
import type { Times } from "../lib/calc_times.js";

export interface CalcCache {
    sheetShareEntries: { [key: string]: number | undefined };
    sheetTargetAreaEntries: { [key: string]: number | undefined };
    nodeTimesEntries: { [key: string]: Times | undefined };
    nodeCostsEntries: { [key: string]: Costs | undefined };
    dieSharingPartitions: kelo.Vertex[][] | undefined;
}

export function createCalcCache(): CalcCache {
    return {
        sheetShareEntries: {},
        sheetTargetAreaEntries: {},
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
