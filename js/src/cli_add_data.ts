// Uploaded files and 2D drawings become nodes of the document graph. Every
// input gets exactly one result, so that one unreadable upload never hides
// what happened to the others.

import type { Color } from "../lib/generated/enum.js";
import type { SceneStyle } from "../lib/generated/typeguard.js";
import { addToGraph } from "../lib/graph_manipulator.js";
import type { GraphInput } from "../lib/graph_manipulator.js";
import { checkNumberInRange, sheetThicknessRange } from "../lib/input_checks.js";
import { getAllSubJoinings } from "../lib/node_utils.js";
import { assert, isArray, isString, quotedPrefix } from "../lib/utils.js";
import { listOf, numberForm, optional, recordOf, stringForm, tested } from "../lib/value_forms.js";

export interface InputEntry {
    importId: string;
    // The file's bytes in Base64.
    data: string;
    name?: string;
    thickness?: number;
}

export interface TwoDimInput {
    layered: kelo.Layered;
    cuttingLds: number[];
    engravingLds: number[];
    importId: string;
    name: string;
    thickness: number;
}

export interface LayerViewData {
    descriptor: number;
    name: string;
    svg: string;
    color?: Color;
}

export interface AddSuccess {
    tag: "AddSuccess";
    importId: string;
    vertexKeys: string[];
}

export interface InvalidInput {
    tag: "InvalidInput";
    importId: string;
}

export interface InvalidLayered {
    tag: "InvalidLayered";
    importId: string;
    name: string;
    layered: kelo.Layered;
    cuttingLds: number[];
    engravingLds: number[];
    layerViewDatas: LayerViewData[];
}

// The input was added, but the sub-joinings of the graph could not be removed
// afterwards: the nodes are in the graph, the graph is not flat.
export interface FlatteningFailed {
    tag: "FlatteningFailed";
    importId: string;
    vertexKeys: string[];
}

export type AddDataResult = AddSuccess | InvalidInput | InvalidLayered | FlatteningFailed;

// Closed-contour detection is tried with these tolerances (mm), finest first:
// the first that gives a valid part wins.
export const layeredTolerances: readonly number[] = [0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1];

// The forms of an input entry and of a drawing with chosen layers, member by
// member, so that a refused upload names the member that is wrong.
export const inputEntryForm = recordOf<InputEntry>({
    importId: stringForm,
    data: tested(isString, "a string (the file's bytes in Base64)"),
    name: optional(stringForm),
    thickness: optional(numberForm),
});

export const twoDimInputForm = recordOf<TwoDimInput>({
    layered: tested(
        (member: unknown): member is kelo.Layered => typeof member === "object" && member !== null,
        "a layered drawing (an object)",
    ),
    cuttingLds: listOf(numberForm),
    engravingLds: listOf(numberForm),
    importId: stringForm,
    name: stringForm,
    thickness: numberForm,
});

export function isInputEntry(value: unknown): value is InputEntry {
    return inputEntryForm.test(value);
}

export function isTwoDimInput(value: unknown): value is TwoDimInput {
    return twoDimInputForm.test(value);
}

// The colour a layer of a drawing is shown in, by its number.
export function layerColor(layerNumber: number): Color | undefined {
    const colors: (Color | undefined)[] = [
        "closedContour",
        "closedContour",
        "yellow",
        "green",
        "cyan",
        "blue",
        "magenta",
        "white",
        "red",
    ];
    return Number.isInteger(layerNumber) && layerNumber >= 0 && layerNumber < colors.length
        ? colors[layerNumber]
        : undefined;
}

// Each layer drawn alone over the view port of the whole drawing, so that the
// caller can choose the layers that make the part.
export function computeLayerViewDatas(layered: kelo.Layered): LayerViewData[] {
    const viewPort = kelo.geo.util.boundingBox2d(layered);
    return kelo.geo.util.layers(layered).map((layer): LayerViewData => {
        const color = layerColor(layer.number);
        let svg = "";
        if (!kelo.geo.util.isLayerEmpty(layered, layer.descriptor)) {
            const style: SceneStyle = {
                strokeWidth: 2,
                strokeColor: color === undefined || color === "white" ? "closedContour" : color,
            };
            const scene = kelo.geo.util.layersToScene(layered, [layer.descriptor], style);
            svg = kelo.util.arrayBufferToString(kelo.geo.util.renderScene(scene, "svg", { viewPort: viewPort }));
        }
        return { descriptor: layer.descriptor, name: layer.name, svg: svg, color: color };
    });
}

// Phase 0: an input that can go to the graph, or the result that says why not.
type Prepared = { valid: true; input: GraphInput } | { valid: false; result: AddDataResult };

function prepareTwoDimInput(input: TwoDimInput): Prepared {
    for (const tolerance of layeredTolerances) {
        const converted = kelo.cam.util.twoDimRepFromLayered(
            input.layered,
            input.cuttingLds,
            input.engravingLds,
            tolerance,
        );
        if (converted.type === "success" && "twoDimRep" in converted.content) {
            return {
                valid: true,
                input: {
                    type: "twoDimRep",
                    content: {
                        twoDimRep: converted.content.twoDimRep,
                        thickness: input.thickness,
                        name: input.name,
                        id: input.importId,
                    },
                },
            };
        }
    }
    return {
        valid: false,
        result: {
            tag: "InvalidLayered",
            importId: input.importId,
            name: input.name,
            layered: input.layered,
            cuttingLds: input.cuttingLds,
            engravingLds: input.engravingLds,
            layerViewDatas: computeLayerViewDatas(input.layered),
        },
    };
}

// A drawing's thickness makes its sheet: one that no sheet can have refuses
// the whole call, before anything reaches the graph.
function checkThickness(caller: string, importId: string, thickness: number): void {
    checkNumberInRange(caller + "()", "thickness of input " + quotedPrefix(importId), thickness, sheetThicknessRange());
}

// The drawing of a file that classifies as one; undefined when the reader
// cannot read it or refuses it (numbers that are not finite, more segments
// than the limits allow): that upload's failure, not the call's. Any other
// failure still ends the call.
function readLayered(data: ArrayBuffer): kelo.Layered | undefined {
    try {
        return kelo.geo.util.createLayered(data);
    } catch (error) {
        const text = error instanceof Error ? error.message : String(error);
        if (text.indexOf("geo.util.createLayered()") !== 0) {
            throw error;
        }
        kelo.util.warn("Upload refused: " + text);
        return undefined;
    }
}

function prepareInputEntry(caller: string, entry: InputEntry): Prepared {
    const invalid: Prepared = { valid: false, result: { tag: "InvalidInput", importId: entry.importId } };
    const data = kelo.util.fromBase64(kelo.util.stringToArrayBuffer(entry.data));
    const type = kelo.classifier.classify(data);
    switch (type) {
        case "assembly":
        case "documentGraph":
            return { valid: true, input: { type: type, content: { id: entry.importId, data: data } } };
        case "layered": {
            if (entry.thickness !== undefined) {
                checkThickness(caller, entry.importId, entry.thickness);
            }
            const layered = readLayered(data);
            if (layered === undefined) {
                return invalid;
            }
            return prepareTwoDimInput({
                layered: layered,
                cuttingLds: kelo.geo.util.layers(layered).map((layer) => layer.descriptor),
                engravingLds: [],
                importId: entry.importId,
                name: entry.name === undefined ? "" : entry.name,
                thickness: entry.thickness === undefined ? 1 : entry.thickness,
            });
        }
        default:
            // A single 2D representation is no upload: drawings come as DXF or GEO.
            return invalid;
    }
}

function vertexKeysOfRootIds(rootIds: readonly kelo.GraphNodeRootId[]): string[] {
    return rootIds.map((rootId) => {
        const vertex = kelo.node.vertexFromRootId(rootId);
        assert(vertex !== undefined, "Expecting matching vertex");
        return kelo.util.toKey(vertex);
    });
}

// Deletes every sub-joining; true when there was none or all are gone.
export function privateFlattenGraph(): boolean {
    const subJoinings = getAllSubJoinings();
    return subJoinings.length === 0 || kelo.graphManipulator.deleteNodes(subJoinings);
}

function assertResultsComplete(importIds: readonly string[], results: readonly AddDataResult[]): void {
    if (!kelo.util.isDebug()) {
        return;
    }
    assert(
        importIds.every((id) => results.some((result) => result.importId === id)),
        "Expecting corresponding result for each input entry",
    );
    const keys = kelo.graph.vertices().map((vertex) => kelo.util.toKey(vertex));
    assert(
        results.every(
            (result) => result.tag !== "AddSuccess" || result.vertexKeys.every((key) => keys.indexOf(key) !== -1),
        ),
        "Expecting valid vertices only",
    );
}

function addPrepared(prepared: readonly Prepared[], flatten: boolean): AddDataResult[] {
    const results: AddDataResult[] = [];
    const inputs: GraphInput[] = [];
    for (const entry of prepared) {
        if (entry.valid) {
            inputs.push(entry.input);
        } else {
            results.push(entry.result);
        }
    }
    if (inputs.length === 0) {
        return results;
    }
    // Root ids survive the changes that follow; vertices do not.
    const added = addToGraph(inputs).map((result) => ({
        importId: result.id,
        success: result.status === "success",
        rootIds: result.vertices.map((vertex) => kelo.node.rootId(vertex)),
    }));
    const flattened = !flatten || privateFlattenGraph();
    if (!flattened) {
        kelo.util.error("addDataAndFlattenGraph(): Deleting the sub-joinings of the graph failed");
    }
    for (const result of added) {
        if (!result.success) {
            results.push({ tag: "InvalidInput", importId: result.importId });
        } else {
            results.push({
                tag: flattened ? "AddSuccess" : "FlatteningFailed",
                importId: result.importId,
                vertexKeys: vertexKeysOfRootIds(result.rootIds),
            });
        }
    }
    return results;
}

function checkArgument<T>(name: string, value: unknown, test: (element: unknown) => element is T): T[] {
    if (!isArray(value, test)) {
        return kelo.throwError(name + "(): Invalid argument");
    }
    return value;
}

function addInputEntries(name: string, entries: unknown, flatten: boolean): AddDataResult[] {
    const checked = checkArgument(name, entries, isInputEntry);
    const results = addPrepared(
        checked.map((entry) => prepareInputEntry(name, entry)),
        flatten,
    );
    assertResultsComplete(
        checked.map((entry) => entry.importId),
        results,
    );
    return results;
}

// Adds files; the graph keeps its sub-joinings.
export function addData(entries: readonly InputEntry[]): AddDataResult[] {
    return addInputEntries("addData", entries, false);
}

// Adds files, then removes every sub-joining of the graph.
export function addDataAndFlattenGraph(entries: readonly InputEntry[]): AddDataResult[] {
    return addInputEntries("addDataAndFlattenGraph", entries, true);
}

// Adds 2D drawings with the layers the caller chose.
export function addLayereds(inputs: readonly TwoDimInput[]): AddDataResult[] {
    const checked = checkArgument("addLayereds", inputs, isTwoDimInput);
    checked.forEach((input) => checkThickness("addLayereds", input.importId, input.thickness));
    const results = addPrepared(checked.map(prepareTwoDimInput), false);
    assertResultsComplete(
        checked.map((input) => input.importId),
        results,
    );
    return results;
}
