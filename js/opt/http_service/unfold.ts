// The unfold service: a sheet-metal part given as STEP text comes back as its
// flat pattern with bend lines, thickness and a drawing.

import type { WorkStepType } from "../../lib/generated/enum.js";
import { changeNodeProcessId } from "../../lib/graph_manipulator.js";
import { computeOrderedProcesses, isAvailableProcess } from "../../lib/process_utils.js";
import { sceneForVertex } from "../../lib/node_utils.js";
import { assert, isBoolean, isInstanceOf, isString } from "../../lib/utils.js";
import { addData } from "../../src/cli_add_data.js";
import { iopToExternalIop } from "./common_dto.js";
import type { UnfoldBendLine, UnfoldInput, UnfoldResult } from "./unfold_dto.js";

export function isUnfoldInput(arg: unknown): arg is UnfoldInput {
    return isInstanceOf<UnfoldInput>(arg, {
        stepContent: isString,
        enforceSheetPart: (value: unknown) => value === undefined || isBoolean(value),
    });
}

const inputForm = "{stepContent: string, enforceSheetPart?: boolean}";

// "undefined", "null", "an array", "a string", ...
function typeName(value: unknown): string {
    if (value === undefined || value === null) {
        return String(value);
    }
    return Array.isArray(value) ? "an array" : (typeof value === "object" ? "an " : "a ") + typeof value;
}

// Why the argument is no unfold input; undefined when it is one.
function inputFault(arg: unknown): string | undefined {
    if (typeof arg !== "object" || arg === null || Array.isArray(arg)) {
        return "run(): the argument is " + typeName(arg) + "; expecting " + inputForm;
    }
    const record = arg as { [key: string]: unknown };
    const unknown = Object.keys(record).filter((key) => key !== "stepContent" && key !== "enforceSheetPart");
    const besides = unknown.length === 0 ? "" : " (unknown members: " + unknown.map((key) => JSON.stringify(key)).join(", ") + ")";
    if (!("stepContent" in record)) {
        return "run(): member \"stepContent\" is missing" + besides + "; expecting " + inputForm;
    }
    if (!isString(record["stepContent"])) {
        return "run(): member \"stepContent\" is " + typeName(record["stepContent"]) + "; expecting " + inputForm;
    }
    if (record["enforceSheetPart"] !== undefined && !isBoolean(record["enforceSheetPart"])) {
        return (
            "run(): member \"enforceSheetPart\" is " + typeName(record["enforceSheetPart"]) + "; expecting " + inputForm
        );
    }
    return undefined;
}

// STEP text (ISO 10303-21) opens with its keyword, after white space at most.
function opensAsStepText(text: string): boolean {
    return /^\s*ISO-10303-21\s*;/.test(text);
}

function noStepText(type: string): string {
    return "run(): stepContent is no STEP text: it reads as " + JSON.stringify(type) + " content";
}

// The text of a STEP file as one upload of the current graph; the reason
// when it is no STEP text or gives no model. Text that opens as STEP text is
// read once, by the upload: where it gives no model (the reader refuses it:
// an entity that does not read, sections missing, ...), the program's log
// names the reason. Other text is classified first, so that no drawing or
// project file is uploaded.
function addStepContent(stepContent: string): string | undefined {
    const bytes = kelo.util.stringToArrayBuffer(stepContent);
    const classified = opensAsStepText(stepContent) ? undefined : kelo.classifier.classify(bytes);
    if (classified !== undefined && classified !== "assembly") {
        return noStepText(classified);
    }
    const data = kelo.util.arrayBufferToString(kelo.util.toBase64(bytes));
    const results = addData([{ importId: "", data: data }]);
    const failed = results.find((result) => result.tag !== "AddSuccess");
    if (failed !== undefined || results.length === 0) {
        return "run(): the STEP text of stepContent gives no model (" + (failed === undefined ? "no result" : failed.tag)
            + "); the program's log says why";
    }
    return undefined;
}

function terminalNodes(): kelo.Vertex[] {
    return kelo.graph.vertices().filter((vertex) => kelo.graph.targets(vertex).length === 0);
}

function isValidGraph(): boolean {
    const terminals = terminalNodes();
    if (terminals.length !== 1) {
        return false;
    }
    const type = kelo.node.workStepType(terminals[0]);
    return type === "sheetBending" || type === "sheetCutting";
}

// Makes the one terminal node a bending node, or else a cutting node; false
// when the graph or the process table offers no way.
function enforceSheetPart(): boolean {
    const terminals = terminalNodes();
    if (terminals.length !== 1) {
        return false;
    }
    const types = kelo.node.checkWorkStepAvailability(terminals[0], ["sheetBending", "sheetCutting"]);
    const type: WorkStepType | undefined = (["sheetBending", "sheetCutting"] as WorkStepType[]).find(
        (candidate) => types.indexOf(candidate) !== -1,
    );
    if (type === undefined) {
        return false;
    }
    const process = computeOrderedProcesses(type).find((row) => isAvailableProcess(row));
    if (process === undefined) {
        return false;
    }
    return changeNodeProcessId(terminals[0], process.identifier, true);
}

// Why the graph holds no part to unfold.
function graphFault(): string {
    const types = terminalNodes().map((vertex) => JSON.stringify(kelo.node.workStepType(vertex)));
    return (
        "computeUnfoldData(): the model is no sheet-metal part: it ends in " +
        (types.length === 1 ? "a " + types[0] + " node" : types.length + " nodes (" + types.join(", ") + ")") +
        "; expecting one sheetBending or sheetCutting node"
    );
}

export function computeUnfoldData(sheetPartEnforced: boolean): UnfoldResult {
    if (!isValidGraph()) {
        return { tag: "error", errorType: "modelInvalid", message: graphFault() };
    }
    const vertex = terminalNodes()[0];
    let bendLines: UnfoldBendLine[] = [];
    if (kelo.node.workStepType(vertex) === "sheetBending") {
        const data = kelo.node.computeBendLineData(vertex);
        assert(data !== undefined, "Expecting valid bend line data");
        bendLines = data.map((entry) => ({
            constructedInnerRadius: entry.constructedInnerRadius,
            resultingInnerRadius: entry.resultingInnerRadius,
            bendAngle: entry.bendAngle,
            bendDescriptor: entry.bendDescriptor,
            segments: entry.segments,
            innerRadius: entry.constructedInnerRadius,
        }));
    }
    const sheetThickness = kelo.node.sheetThickness(vertex);
    assert(sheetThickness !== undefined, "Expecting valid sheet thickness");
    const twoDimRep = kelo.node.twoDimRep(vertex);
    assert(twoDimRep !== undefined, "Expecting valid twoDimRep");
    const scene = sceneForVertex(vertex, { bendLineShowLabels: true, bendLineShowAffectedSegments: true });
    return {
        tag: "success",
        innerOuterPolygons: kelo.cam.util.extractInnerOuterPolygons(twoDimRep).map(iopToExternalIop),
        bendLines: bendLines,
        sheetThickness: sheetThickness,
        twoDimSvg: kelo.util.arrayBufferToString(kelo.geo.util.renderScene(scene, "svg", {})),
        sheetPartEnforced: sheetPartEnforced,
    };
}

export function run(input: unknown): UnfoldResult {
    const fault = inputFault(input);
    if (fault !== undefined || !isUnfoldInput(input)) {
        return { tag: "error", errorType: "inputInvalid", message: fault };
    }
    // One model per graph: a model left by an earlier request stays, and the
    // new one is not added beside it.
    const held = kelo.graph.vertices().length;
    if (held > 0) {
        return {
            tag: "error",
            errorType: "modelInvalid",
            message:
                "run(): the graph holds " +
                held +
                " nodes of an earlier model; expecting an empty graph (clear it with clearGraph first)",
        };
    }
    const refused = addStepContent(input.stepContent);
    if (refused !== undefined) {
        return { tag: "error", errorType: "modelInvalid", message: refused };
    }
    const sheetPartEnforced = input.enforceSheetPart === true && !isValidGraph() && enforceSheetPart();
    return computeUnfoldData(sheetPartEnforced);
}
