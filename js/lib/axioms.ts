// The graph axioms: properties of the current document graph that the
// calculation relies on. Entry functions that change the graph check them all
// afterwards; functions that rely on some of them name those.
//
// Only functions touch kelo: hook engines lack some of its objects.

import { nodeDeducedDataConsistent } from "./deduceddata_utils.js";
import { exhaustiveStringTuple } from "./utils.js";

export type GraphAxiom =
    | "mergeNodesAreJoining"
    | "userDefinedNotTargetOfNodeWithMoreThanOneTarget"
    | "deburringSubProcessNodeHasTwoDimRep"
    | "sheetArticlesConsistOfSheetNodesOnly"
    | "tubeArticlesConsistOfTubeNodeOnly"
    | "deducedDataConsistent";

export const graphAxioms = exhaustiveStringTuple<GraphAxiom>()(
    "mergeNodesAreJoining",
    "userDefinedNotTargetOfNodeWithMoreThanOneTarget",
    "deburringSubProcessNodeHasTwoDimRep",
    "sheetArticlesConsistOfSheetNodesOnly",
    "tubeArticlesConsistOfTubeNodeOnly",
    "deducedDataConsistent",
);

// A vertex that more than one part flows into, or several pieces of one part.
function isMergeNode(vertex: kelo.Vertex): boolean {
    const sources = kelo.graph.sources(vertex);
    return sources.length > 1 || sources.some((source) => kelo.graph.sourceMultiplicity(source, vertex) > 1);
}

function mergeNodesAreJoining(vertices: readonly kelo.Vertex[]): boolean {
    return vertices.every((vertex) => {
        if (!isMergeNode(vertex)) {
            return true;
        }
        const type = kelo.node.workStepType(vertex);
        return type === "joining" || type === "packaging";
    });
}

function userDefinedNotTargetOfNodeWithMoreThanOneTarget(vertices: readonly kelo.Vertex[]): boolean {
    return vertices.every((vertex) => {
        if (kelo.node.workStepType(vertex) !== "userDefined") {
            return true;
        }
        const sources = kelo.graph.sources(vertex);
        if (sources.length > 1) {
            return kelo.throwError("More than one source");
        }
        return sources.every((source) => kelo.graph.targets(source).length === 1);
    });
}

function deburringSubProcessNodeHasTwoDimRep(vertices: readonly kelo.Vertex[]): boolean {
    return vertices.every((vertex) => {
        if (kelo.node.workStepType(vertex) !== "userDefined") {
            return true;
        }
        const process = kelo.node.processType(vertex);
        if (process !== "automaticMechanicalDeburring" && process !== "manualMechanicalDeburring") {
            return true;
        }
        return kelo.node.twoDimRep(vertex) !== undefined;
    });
}

function sheetArticlesConsistOfSheetNodesOnly(vertices: readonly kelo.Vertex[]): boolean {
    return vertices.every((vertex) => {
        if (kelo.node.workStepType(vertex) !== "sheet") {
            return true;
        }
        const article = kelo.graph.article(vertex);
        return article.length === 1 || article.some((member) => kelo.node.workStepType(member) === "sheetCutting");
    });
}

function tubeArticlesConsistOfTubeNodeOnly(vertices: readonly kelo.Vertex[]): boolean {
    return vertices.every(
        (vertex) => kelo.node.workStepType(vertex) !== "tube" || kelo.graph.article(vertex).length === 1,
    );
}

// The deduced data of every sheet node agree with the nodes it feeds.
function deducedDataConsistent(vertices: readonly kelo.Vertex[]): boolean {
    return vertices.every(nodeDeducedDataConsistent);
}

const axiomChecks: { readonly [A in GraphAxiom]: (vertices: readonly kelo.Vertex[]) => boolean } = {
    mergeNodesAreJoining,
    userDefinedNotTargetOfNodeWithMoreThanOneTarget,
    deburringSubProcessNodeHasTwoDimRep,
    sheetArticlesConsistOfSheetNodesOnly,
    tubeArticlesConsistOfTubeNodeOnly,
    deducedDataConsistent,
};

// The names of the axioms the current graph violates, in the order above.
function violatedGraphAxioms(): GraphAxiom[] {
    const vertices = kelo.graph.vertices();
    return graphAxioms.filter((axiom) => !axiomChecks[axiom](vertices));
}

export function checkGraphAxioms(): void {
    const violated = violatedGraphAxioms();
    if (violated.length > 0) {
        kelo.throwError("Violated axioms: " + violated.join(", "));
    }
}

// Marks in code which axioms a function relies on; checks nothing.
export function assumeGraphAxioms(_axioms: readonly GraphAxiom[]): void {}
