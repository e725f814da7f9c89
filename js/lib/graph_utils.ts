// Queries on the whole document graph, and the project name the graph
// handler asks for when input is added.
//
// Only functions touch kelo: hook engines lack some of its objects.

import { isString } from "./utils.js";

// The graph user data with "name" set: the current project name, else the
// given one, else the translated default.
export function setProjectNameIfEmpty(name?: string): { [key: string]: unknown } {
    const userData = kelo.graph.userData();
    const current = userData["name"];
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
    updated["name"] = result;
    return updated;
}
