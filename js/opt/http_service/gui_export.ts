// The three service results as files of the interactive edition, so that a
// service's answer for a model can be looked at or handed on without a
// server.

import { createLineEditRow, createSpinBoxRow } from "../../lib/gui_form_widget.js";
import { getSaveFilePath, showError, showFormWidget } from "../../lib/gui_utils.js";
import { createQuadPath } from "../../lib/part_creation.js";
import { assert, isArray, isNumber, isString, readSetting, writeSetting } from "../../lib/utils.js";
import { computeAssemblyTreeResult } from "./assembly_tree.js";
import { iopToExternalIop } from "./common_dto.js";
import { computeNestorData } from "./nestor.js";
import { computeUnfoldData } from "./unfold.js";

const pathKey = "http_service_gui_export_path";

// Asks for the file, remembers it and writes the result; false on cancel.
function writeResult(compute: () => unknown): boolean {
    const path = getSaveFilePath("Write JSON", readSetting(pathKey, "", isString), "*.json");
    if (path === undefined) {
        return false;
    }
    writeSetting(pathKey, path);
    return kelo.io.fs.writeFile(path, JSON.stringify(compute(), null, "\t"));
}

export function createUnfoldOutput(): boolean {
    return writeResult(() => computeUnfoldData(false));
}

export function createAssemblyTreeOutput(): boolean {
    return writeResult(() => computeAssemblyTreeResult());
}

interface NestorForm {
    dimX: number;
    dimY: number;
    distance: number;
    rotations: string;
    timeout: number;
}

const formKeys: { readonly [K in keyof NestorForm]: string } = {
    dimX: "http_service_nestor_box_dim_x",
    dimY: "http_service_nestor_box_dim_y",
    distance: "http_service_nestor_nesting_distance",
    rotations: "http_service_nestor_fixed_rotations",
    timeout: "http_service_nestor_timeout",
};

function askNestorForm(): NestorForm | undefined {
    const dimX = readSetting(formKeys.dimX, 3000, isNumber);
    const dimY = readSetting(formKeys.dimY, 1500, isNumber);
    const distance = readSetting(formKeys.distance, 10, isNumber);
    const rotations = readSetting(formKeys.rotations, "", isString);
    const timeout = readSetting(formKeys.timeout, 0.1, isNumber);
    const values = showFormWidget([
        createSpinBoxRow({ key: "dimX", name: "Target box dim x", min: 0, max: 1e9, decimals: 0, initialValue: dimX }),
        createSpinBoxRow({ key: "dimY", name: "Target box dim y", min: 0, max: 1e9, decimals: 0, initialValue: dimY }),
        createSpinBoxRow({
            key: "distance",
            name: "Nesting distance",
            min: 0,
            max: 1e9,
            decimals: 2,
            initialValue: distance,
        }),
        createLineEditRow("rotations", "Fixed rotations", rotations),
        createSpinBoxRow({
            key: "timeout",
            name: "Timeout [s]",
            min: 0.001,
            max: 1e9,
            decimals: 3,
            initialValue: timeout,
        }),
    ]);
    if (values === undefined) {
        return undefined;
    }
    const form = {
        dimX: values["dimX"],
        dimY: values["dimY"],
        distance: values["distance"],
        rotations: values["rotations"],
        timeout: values["timeout"],
    };
    if (!isNumber(form.dimX) || !isNumber(form.dimY) || !isNumber(form.distance) || !isString(form.rotations)
        || !isNumber(form.timeout)) {
        return kelo.throwError("Return value invalid");
    }
    for (const key of Object.keys(formKeys) as (keyof NestorForm)[]) {
        writeSetting(formKeys[key], form[key]);
    }
    return form as NestorForm;
}

function parseRotations(text: string): number[] | undefined {
    try {
        const value: unknown = JSON.parse("[" + text + "]");
        return isArray(value, isNumber) ? value : undefined;
    } catch (e) {
        return undefined;
    }
}

export function createNestorOutput(): boolean {
    const terminals = kelo.graph.vertices().filter((vertex) => kelo.graph.targets(vertex).length === 0);
    const twoDimRep = terminals.length === 1 ? kelo.node.twoDimRep(terminals[0]) : undefined;
    if (twoDimRep === undefined) {
        showError("Error", "Graph invalid");
        return false;
    }
    const form = askNestorForm();
    if (form === undefined) {
        return false;
    }
    const rotations = parseRotations(form.rotations);
    if (rotations === undefined) {
        showError("Error",
            "Fixed rotations invalid; expecting comma-separated list of numbers; got \"" + form.rotations + "\"");
        return false;
    }
    const iops = kelo.cam.util.extractInnerOuterPolygons(twoDimRep);
    assert(iops.length > 0, "Expecting at least one iop");
    const input = {
        part: { tag: "iop" as const, iop: iopToExternalIop(iops[0]) },
        targetBoundary: createQuadPath(form.dimX, form.dimY),
        fixedRotations: rotations,
        nestingDistance: form.distance,
        timeout: form.timeout,
    };
    return writeResult(() => computeNestorData(input));
}
