// Files the interactive edition opens into the graph and saves it to.

import type { AddResultStatus } from "qrc:/js/lib/generated/enum.js";
import type { GraphInput } from "qrc:/js/lib/graph_manipulator.js";
import { addToGraph } from "qrc:/js/lib/graph_manipulator.js";
import { showLayeredImportDialog } from "qrc:/js/lib/gui_utils.js";

export interface FileResult {
    success: boolean;
    path: string;
    graphUuid: string;
}

// After the last "/" or backslash.
export function extractFileName(path: string): string {
    return path.substring(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
}

export function removeFileExtention(fileName: string): string {
    const dot = fileName.lastIndexOf(".");
    return dot > 0 ? fileName.substring(0, dot) : fileName;
}

function report(text: string): void {
    kelo.util.error("openFiles(): " + text);
}

// The description of each way an addition fails.
const addFailureKeys: { readonly [S in AddResultStatus]: string } = {
    success: "",
    unsupportedFormat: "file_adding_error_description_unsupported_format",
    versionMismatch: "file_adding_error_description_version_mismatch",
    inconsistentGraph: "file_adding_error_description_inconsistent_documentgraph",
    undefinedError: "file_adding_error_description_undefined_error",
    unsupportedVersion: "file_adding_error_description_unsupported_version",
};

export function openFiles(paths: readonly string[]): FileResult {
    const inputs: GraphInput[] = [];
    const proposals: { [importId: string]: string } = {};
    const projectFiles: string[] = [];
    let success = true;
    for (const path of paths) {
        const data = kelo.io.fs.readFile(path);
        if (data === undefined) {
            report(kelo.util.translate("ErrorReadingFile") + ": " + path);
            success = false;
            continue;
        }
        const name = removeFileExtention(extractFileName(path));
        const type = kelo.classifier.classify(data);
        if (type === "layered") {
            const layered = kelo.geo.util.createLayered(data);
            // A GEO drawing carries its sheet thickness; others give 0 and
            // the dialog offers the thickness entered last.
            const drawingThickness = kelo.geo.util.createLayeredExtraData(data).thickness;
            const answer = layered === undefined
                ? undefined
                : showLayeredImportDialog(name, layered, name, "", drawingThickness);
            if (answer === undefined) {
                success = false;
                continue;
            }
            inputs.push({ type: "twoDimRep", content: { id: path, twoDimRep: answer.twoDimRep, thickness: answer.thickness, name: name } });
        } else if (type === "documentGraph" || type === "assembly") {
            inputs.push({ type: type, content: { id: path, data: data } });
            if (type === "documentGraph") {
                projectFiles.push(path);
            }
        } else {
            report(kelo.util.translate("UnsupportedFileFormat") + ": " + path);
            success = false;
            continue;
        }
        proposals[path] = name;
    }
    const results = inputs.length === 0 ? [] : addToGraph(inputs, proposals);
    const added: { [path: string]: boolean } = {};
    for (const result of results) {
        if (result.status === "success") {
            added[result.id] = true;
        } else {
            report(kelo.util.translate(addFailureKeys[result.status]) + ": " + result.id);
        }
    }
    success = success && inputs.every((input) => added[String(input.content.id)] === true);
    const openedProjects = projectFiles.filter((path) => added[path] === true);
    return {
        success: success,
        path: openedProjects.length === 1 ? openedProjects[0] : "",
        graphUuid: kelo.graph.currentUuid(),
    };
}

export function saveFile(path: string): FileResult {
    const written = kelo.io.fs.writeFile(path, kelo.graph.serialize());
    if (!written) {
        kelo.util.error("saveFile(): " + kelo.util.translate("ErrorWritingFile") + ": " + path);
    }
    return { success: written, path: written ? path : "", graphUuid: kelo.graph.currentUuid() };
}
