// Which node of an article carries the article's data: the one whose
// work-step type ranks first.
//
// Only functions touch kelo: hook engines lack some of its objects.

import type { WorkStepType } from "./generated/enum.js";
import { getNodeUserDataEntry, isUserData } from "./userdata_utils.js";
import { assert } from "./utils.js";

const signatureRanks: { readonly [T in WorkStepType]: number } = {
    sheetBending: 0,
    sheetCutting: 1,
    tubeCutting: 2,
    joining: 3,
    userDefinedBase: 4,
    sheet: 5,
    tube: 6,
    userDefined: 7,
    packaging: 8,
    transform: 9,
    undefined: 10,
};

export function computeSignatureWst(workStepTypes: readonly WorkStepType[]): WorkStepType {
    return workStepTypes.reduce<WorkStepType>(
        (best, type) => (signatureRanks[type] < signatureRanks[best] ? type : best),
        "undefined",
    );
}

export function isSignatureWst(type: WorkStepType, articleTypes: readonly WorkStepType[]): boolean {
    return computeSignatureWst(articleTypes) === type;
}

export function isSignatureVertex(vertex: kelo.Vertex, article: readonly kelo.Vertex[] = kelo.graph.article(vertex)): boolean {
    const types = article.map((member) => kelo.node.workStepType(member));
    return isSignatureWst(kelo.node.workStepType(vertex), types);
}

export function getArticleSignatureVertex(article: readonly kelo.Vertex[]): kelo.Vertex {
    const type = computeSignatureWst(article.map((member) => kelo.node.workStepType(member)));
    const vertex = article.find((member) => kelo.node.workStepType(member) === type);
    assert(vertex !== undefined, "Expecting valid signature node");
    return vertex;
}

// The article user data live on the article's signature node.
export function getArticleUserData(vertex: kelo.Vertex): { [key: string]: unknown } | undefined {
    const signature = getArticleSignatureVertex(kelo.graph.article(vertex));
    const data = getNodeUserDataEntry("articleUserData", signature);
    return isUserData(data) ? data : undefined;
}

export function getArticleName(vertex: kelo.Vertex): string {
    const data = getArticleUserData(vertex);
    const name = data === undefined ? undefined : data["name"];
    return typeof name === "string" ? name : "";
}

