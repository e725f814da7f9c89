// Hooks the graph handler calls when it takes over a graph from a project
// file or another graph: they bring the user data and deduced data of older
// versions up to the current form.

import { migrateDeducedData } from "../lib/deduceddata_utils.js";
import type { NodeUserDataEntry } from "../lib/userdata_config.js";
import {
    createUpdatedNodeUserData,
    getNodeUserDataEntry,
    insertInitialValuesIfMissing,
    isCompatibleToNodeUserDataEntry,
    isUserData,
    UserData,
} from "../lib/userdata_utils.js";
import { articleUserDataMembers } from "../lib/userdata_config.js";
import { assert, isNumber } from "../lib/utils.js";
import { isSignatureVertex } from "../lib/workstep_util.js";

interface VertexUserData {
    vertex: kelo.Vertex;
    userData: UserData;
}

function copy(data: UserData): UserData {
    const result: UserData = {};
    for (const key of Object.keys(data)) {
        result[key] = data[key];
    }
    return result;
}

function migrateTestReport(vertex: kelo.Vertex, userData: UserData): void {
    if (!isCompatibleToNodeUserDataEntry("testReportRequired", vertex) || typeof userData["testReportRequired"] === "boolean") {
        return;
    }
    const sheet = kelo.graph.reaching(vertex).find((node) => {
        const value = kelo.node.workStepType(node) === "sheet" ? kelo.node.userData(node)["testReportRequired"] : undefined;
        return typeof value === "boolean";
    });
    if (sheet !== undefined) {
        userData["testReportRequired"] = kelo.node.userData(sheet)["testReportRequired"];
    }
}

function migrateArticleUserData(userData: UserData): void {
    const article = userData["articleUserData"];
    if (!isUserData(article)) {
        return;
    }
    const fixed = copy(article);
    for (const member of articleUserDataMembers) {
        if (typeof fixed[member] !== "string") {
            fixed[member] = "";
        }
    }
    userData["articleUserData"] = fixed;
}

function migrateArticleName(vertex: kelo.Vertex, userData: UserData): void {
    if (!isSignatureVertex(vertex) || !isCompatibleToNodeUserDataEntry("articleUserData", vertex)) {
        return;
    }
    const article = getNodeUserDataEntry("articleUserData", vertex, userData);
    if (!isUserData(article) || article["name"] !== "") {
        return;
    }
    const attributes = kelo.node.articleAttributes(vertex);
    const name = isUserData(attributes) && isUserData(attributes.userData) ? attributes.userData["name"] : undefined;
    if (typeof name === "string") {
        const updated = copy(article);
        updated["name"] = name;
        createUpdatedNodeUserData("articleUserData", vertex, updated, userData);
    }
}

function migrateCalculationParameters(vertex: kelo.Vertex, userData: UserData): void {
    const moves: [string, NodeUserDataEntry][] = [
        ["materialCosts", "materialCostsPerPiece"],
        ["unitTime", "unitTimePerPiece"],
    ];
    for (const [oldKey, entry] of moves) {
        const value = userData[oldKey];
        if (isNumber(value)) {
            createUpdatedNodeUserData(entry, vertex, value, userData);
        }
    }
}

export function updateUserData(): VertexUserData[] {
    return kelo.graph.vertices().map((vertex) => {
        const userData = copy(kelo.node.userData(vertex));
        migrateTestReport(vertex, userData);
        migrateArticleUserData(userData);
        insertInitialValuesIfMissing(vertex, userData);
        migrateArticleName(vertex, userData);
        migrateCalculationParameters(vertex, userData);
        return { vertex, userData };
    });
}

export function migrateSheetFilterSheetIds(
    list: readonly { sheetVertex: kelo.Vertex; sheetFilterSheetIds?: string[] }[],
): VertexUserData[] {
    const result: VertexUserData[] = [];
    for (const element of list) {
        const filter = element.sheetFilterSheetIds;
        assert(filter !== undefined, "Missing sheet filter.");
        if (filter.length === 0) {
            continue;
        }
        for (const vertex of kelo.graph.reachable(element.sheetVertex)) {
            if (!isCompatibleToNodeUserDataEntry("sheetFilterSheetIds", vertex)) {
                continue;
            }
            const own = getNodeUserDataEntry("sheetFilterSheetIds", vertex);
            assert(!Array.isArray(own) || own.length === 0);
            const userData = createUpdatedNodeUserData(
                "sheetFilterSheetIds",
                vertex,
                filter.slice(),
                copy(kelo.node.userData(vertex)),
            );
            result.push({ vertex, userData });
        }
    }
    return result;
}

export function updateDeducedData(): VertexUserData[] {
    return kelo.graph.vertices().map((vertex) => ({
        vertex,
        userData: migrateDeducedData(vertex, kelo.node.deducedData(vertex)),
    }));
}
