// The node of an article that carries the article's data: the one whose
// work-step type ranks first. Below the user data, which need it to tell the
// signature node.
//
// Only functions touch kelo: hook engines lack some of its objects.

import type { WorkStepType } from "./generated/enum.js";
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
