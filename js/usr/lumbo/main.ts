// Batch conversion for lumbo: one CAD file in, its graph representation out.
// The input file is consumed: it is removed once its conversion has been
// written, never before, so that a file the import rejects stays for a human
// to look at.

import { addData } from "qrc:/js/src/cli_add_data.js";
import type { AddDataResult } from "qrc:/js/src/cli_add_data.js";
import { createGraphRepresentation } from "qrc:/js/src/export_graph_representation.js";
import type { GraphRepresentation } from "qrc:/js/src/export_graph_representation.js";
import { writeFile } from "qrc:/js/src/export_fs_util.js";
import { changeArticleNames } from "qrc:/js/lib/graph_manipulator.js";
import { getArticleName, getArticleSignatureVertex } from "qrc:/js/lib/workstep_util.js";
import { isBoolean, isInstanceOf, isString } from "qrc:/js/lib/utils.js";
import { getScriptArg } from "qrc:/js/lib/script_args.js";

export interface LumboConfig {
    inputFilePath: string;
    outputDirPath: string;
    dryRunEnabled: boolean;
}

export type LumboStatus = "success" | "inputPathInvalid" | "inputFileInvalid";

export interface LumboResult {
    status: LumboStatus;
    graphRep?: GraphRepresentation;
}

// The folders input files may be taken from: the script argument
// "lumboInputDirs" of the command line, else the folder the program runs in.
// The path of a run comes with the request, and the run removes the file it
// converted: without such a bound any caller could make the program delete
// any file it may remove.
function isLumboConfig(value: unknown): value is LumboConfig {
    return isInstanceOf<LumboConfig>(value, {
        inputFilePath: isString,
        outputDirPath: isString,
        dryRunEnabled: isBoolean,
    });
}

// Canonical folders.
export function allowedInputDirs(): string[] {
    const dirs = getScriptArg("lumboInputDirs");
    return (dirs === undefined ? ["."] : dirs)
        .map((dir) => kelo.io.fs.canonicalFilePath(dir))
        .filter((dir) => dir !== "");
}

function isBelow(path: string, dir: string): boolean {
    const prefix = dir.endsWith("/") ? dir : dir + "/";
    return path.startsWith(prefix);
}

// The article whose input assembly has a name, following first targets.
function namePrefix(article: readonly kelo.Vertex[], inputFilePath: string): string {
    let current = article;
    for (;;) {
        const signature = getArticleSignatureVertex(current);
        const assembly = kelo.node.inputAssembly(signature);
        if (assembly !== undefined && kelo.geo.assembly.name(assembly) !== "") {
            return getArticleName(signature);
        }
        const targets = kelo.graph.targets(current[current.length - 1]);
        if (targets.length === 0) {
            return kelo.io.fs.cleanFileName(kelo.io.fs.completeBaseName(inputFilePath), "_");
        }
        current = kelo.graph.article(targets[0]);
    }
}

function nameUnnamedArticles(inputFilePath: string): void {
    const names: [kelo.Vertex, string][] = [];
    for (const article of kelo.graph.articles()) {
        const signature = getArticleSignatureVertex(article);
        const assembly = kelo.node.inputAssembly(signature);
        if (assembly === undefined || kelo.geo.assembly.name(assembly) !== "") {
            continue;
        }
        const targets = kelo.graph.targets(article[article.length - 1]);
        const prefix =
            targets.length === 0
                ? kelo.io.fs.cleanFileName(kelo.io.fs.completeBaseName(inputFilePath), "_")
                : namePrefix(kelo.graph.article(targets[0]), inputFilePath);
        names.push([signature, prefix + "_" + getArticleName(signature)]);
    }
    if (!changeArticleNames(names)) {
        kelo.util.warn("Could not change article names");
    }
}

function withoutLastExtension(path: string): string {
    const name = path.substring(path.lastIndexOf("/") + 1);
    const dot = name.lastIndexOf(".");
    return dot > 0 ? name.substring(0, dot) : name;
}

// Writes the result beside the others; the written path, or undefined.
function writeResult(config: LumboConfig, inputPath: string, result: LumboResult): string | undefined {
    const text = JSON.stringify(result);
    const name = withoutLastExtension(inputPath);
    if (config.dryRunEnabled) {
        const path = config.outputDirPath + "/" + name + ".json";
        kelo.util.info(
            "Dry run: result.status = " +
                result.status +
                "; would write file " +
                path +
                " (size: " +
                kelo.util.stringToArrayBuffer(text).byteLength +
                ")",
        );
        return path;
    }
    return writeFile(config.outputDirPath, name, "json", text);
}

function removeInput(config: LumboConfig, inputPath: string): void {
    if (config.dryRunEnabled) {
        kelo.util.info("Dry run: Would delete input file " + inputPath);
        return;
    }
    kelo.util.info("About to remove file " + inputPath);
    if (kelo.io.fs.rm(inputPath)) {
        kelo.util.info("Input file removed");
    } else {
        kelo.util.warn("Could not remove " + inputPath);
    }
}

function convert(inputPath: string): LumboResult {
    const data = kelo.io.fs.readFile(inputPath);
    if (data === undefined) {
        return { status: "inputPathInvalid" };
    }
    const results: AddDataResult[] = addData([{ importId: "", data: kelo.util.arrayBufferToString(kelo.util.toBase64(data)) }]);
    if (results.length !== 1 || results[0].tag !== "AddSuccess") {
        return { status: "inputFileInvalid" };
    }
    nameUnnamedArticles(inputPath);
    return { status: "success", graphRep: createGraphRepresentation({ type: "actualMultiplicity" }) };
}

export function run(config: unknown): LumboResult | { status: "success" } {
    if (!isLumboConfig(config)) {
        const example: LumboConfig = {
            inputFilePath: "path/to/input/file.step",
            outputDirPath: "path/to/target/dir",
            dryRunEnabled: true,
        };
        return kelo.throwError(
            "Config argument invalid;\nReceived config:\n" +
                JSON.stringify(config) +
                "\nExample config:\n" +
                JSON.stringify(example),
        );
    }
    const inputPath = kelo.io.fs.canonicalFilePath(config.inputFilePath);
    if (inputPath === "") {
        return kelo.throwError("Input path invalid: " + config.inputFilePath);
    }
    if (!allowedInputDirs().some((dir) => isBelow(inputPath, dir))) {
        return kelo.throwError("Input path not allowed: " + config.inputFilePath);
    }
    kelo.util.info("About to process file " + inputPath);
    const result = convert(inputPath);
    const written = writeResult(config, inputPath, result);
    // Only a conversion that has been written consumes its input.
    if (result.status === "success" && written !== undefined) {
        removeInput(config, inputPath);
    }
    return result.status === "success" ? { status: "success" } : result;
}
