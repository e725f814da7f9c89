// The shortest time in which the whole order can be made, in seconds.
import type { ProcessIdlePeriod } from "../lib/generated/typeguard.js";
import { visitMaximalPaths } from "../lib/graph_utils.js";
import { getSettingOrDefault } from "../lib/settings_table.js";
import { getTable } from "../lib/table_utils.js";
import { CalcCache, createCalcCache, vertexKey } from "./export_calc_cache.js";
import { computeNodeTimes } from "./export_calc_times.js";

// Idle periods are hours.
export function nodeIdleTime(
    vertex: kelo.Vertex,
    table: readonly Readonly<ProcessIdlePeriod>[] = getTable("processIdlePeriod"),
): number {
    const row = table.find((entry) => entry.processId === kelo.node.processId(vertex));
    return row === undefined ? 0 : row.time * 3600;
}

export function computeMinCompletionTime(cache: CalcCache = createCalcCache()): number {
    const idle: { [key: string]: number } = {};
    const manufacturing: { [key: string]: number } = {};
    const idleOf = (vertex: kelo.Vertex) => {
        const key = vertexKey(vertex);
        if (idle[key] === undefined) {
            idle[key] = nodeIdleTime(vertex);
        }
        return idle[key];
    };
    // Nodes without times add nothing.
    const manufacturingOf = (vertex: kelo.Vertex) => {
        const key = vertexKey(vertex);
        if (manufacturing[key] === undefined) {
            const times = computeNodeTimes(vertex, undefined, cache);
            manufacturing[key] = times === undefined ? 0 : times.setup + times.unit;
        }
        return manufacturing[key];
    };
    const mode = getSettingOrDefault("completionTimeMode");
    let result = 0;
    if (mode === "maximalPath") {
        visitMaximalPaths((path) => {
            result = Math.max(result, path.reduce((sum, vertex) => sum + idleOf(vertex) + manufacturingOf(vertex), 0));
        });
    } else {
        for (const vertex of kelo.graph.vertices()) {
            const own = mode === "maximalNodeInclManufacturingTime" ? idleOf(vertex) + manufacturingOf(vertex)
                                                                       : idleOf(vertex);
            result = Math.max(result, own);
        }
    }
    return result;
}
