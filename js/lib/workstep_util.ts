// Which node of an article carries the article's data, and the article's
// name kept there.
//
// Only functions touch kelo: hook engines lack some of its objects.

import { getArticleSignatureVertex, getNodeUserDataEntry, isUserData } from "./userdata_utils.js";

export {
    computeSignatureWst,
    getArticleSignatureVertex,
    isSignatureVertex,
    isSignatureWst,
} from "./userdata_utils.js";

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

// How messages name the part a node belongs to: its article name, else the
// name of the model of one of the article's nodes, else the node's key.
export function partName(vertex: kelo.Vertex): string {
    const name = getArticleName(vertex);
    if (name !== "") {
        return name;
    }
    for (const node of [vertex].concat(kelo.graph.article(vertex))) {
        for (const assembly of [kelo.node.inputAssembly(node), kelo.node.assembly(node)]) {
            const assemblyName = assembly === undefined ? "" : kelo.geo.assembly.name(assembly);
            if (assemblyName !== "") {
                return assemblyName;
            }
        }
    }
    return kelo.util.toKey(vertex);
}

