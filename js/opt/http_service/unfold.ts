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

// The text of a STEP file as one upload of the current graph.
function addStepContent(stepContent: string) {
    const data = kelo.util.arrayBufferToString(kelo.util.toBase64(kelo.util.stringToArrayBuffer(stepContent)));
    return addData([{ importId: "", data: data }]);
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

export function computeUnfoldData(sheetPartEnforced: boolean): UnfoldResult {
    if (!isValidGraph()) {
        return { tag: "error", errorType: "modelInvalid" };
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
    if (!isUnfoldInput(input)) {
        return { tag: "error", errorType: "inputInvalid" };
    }
    addStepContent(input.stepContent);
    const sheetPartEnforced = input.enforceSheetPart === true && !isValidGraph() && enforceSheetPart();
    return computeUnfoldData(sheetPartEnforced);
}
