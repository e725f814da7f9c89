// The one entry of the web-shop back end. Every request names an operation and
// passes its arguments as JSON text; nothing reaches the graph before the
// arguments have passed their operation's check, and a request that fails
// leaves the graph as it found it.

import { addUserDefinedTubeNode } from "../lib/graph_manipulator_utils.js";
import { changeProjectName, clearGraph, deleteNodes } from "../lib/graph_manipulator.js";
import { createUpdatedSharedData } from "../lib/shared_data.js";
import { isArray, isNumber, isString, quotedPrefix, textPrefix } from "../lib/utils.js";
import { describeMemberFault, kindOf } from "../lib/value_forms.js";
import type { Form } from "../lib/value_forms.js";
import {
    addDataAndFlattenGraph,
    addLayereds,
    inputEntryForm,
    isInputEntry,
    isTwoDimInput,
    twoDimInputForm,
} from "./cli_add_data.js";
import type { InputEntry, TwoDimInput } from "./cli_add_data.js";
import {
    addSimplePart,
    applyChangesToVertices,
    createShopBackendProjectData,
    isPartCreationInformation,
    isShopBackendDataConfig,
    partCreationInformationForm,
    serializeProject,
} from "./cli_shop.js";
import type { PartCreationInformation, ShopBackendDataConfig } from "./cli_shop.js";
import { isConfigFlags, shopConfiguration } from "./cli_shop_configuration.js";
import type { ConfigFlags } from "./cli_shop_configuration.js";
import { isVertexKeyWithChangeData, vertexKeyWithChangeDataForm } from "./cli_shop_interface.js";
import type { VertexKeyWithChangeData } from "./cli_shop_interface.js";
import { createProjectObj } from "./cli_shop_project_json.js";
import { computeShippingCosts } from "./cli_shop_shipping_costs.js";


type Args = unknown[];

function isStringArray(value: unknown): value is string[] {
    return isArray(value, isString);
}

function isNumberArray(value: unknown): value is number[] {
    return isArray(value, isNumber);
}

function exactly(...tests: ((value: unknown) => boolean)[]): (args: Args) => boolean {
    return (args) => args.length === tests.length && tests.every((test, index) => test(args[index]));
}

// Where the list of records that an argument holds fails its form: its first
// element that is no object, or its first member that fails, with what is
// there and what the member takes: "argument 1, element [0]: member
// "attributes.comment" is wrong (a number): it takes a string".
function wrongRecordInList(index: number, value: unknown, element: Form<unknown>): string {
    const where = "argument " + String(index + 1);
    if (!Array.isArray(value)) {
        return where + " is " + kindOf(value) + ", not a list";
    }
    for (let k = 0; k < value.length; ++k) {
        const at = where + ", element [" + String(k) + "]";
        const fault = element.fault(value[k]);
        if (fault === undefined) {
            continue;
        }
        return fault.path === ""
            ? at + " is " + kindOf(value[k]) + ", not an object"
            : at + ": " + describeMemberFault(fault);
    }
    return where + " is wrong";
}

// Where a record argument fails its form.
function wrongRecord(index: number, value: unknown, record: Form<unknown>): string {
    const where = "argument " + String(index + 1);
    const fault = record.fault(value);
    if (fault === undefined) {
        return where + " is wrong";
    }
    return fault.path === ""
        ? where + " is " + kindOf(value) + ", not an object"
        : where + ": " + describeMemberFault(fault);
}

// A time limit given either as a number or as the one number of an array:
// readers of the entry take only a number, so the array form is unwrapped
// here rather than being stored and silently replaced by the default.
function timeLimitOf(value: unknown): number | undefined {
    if (isNumber(value)) {
        return value;
    }
    if (Array.isArray(value) && value.length === 1 && isNumber(value[0])) {
        return value[0];
    }
    return undefined;
}

function nodeIdKeysToVertices(keys: unknown): kelo.Vertex[] {
    if (!isStringArray(keys)) {
        return kelo.throwError("Expecting array of string");
    }
    return kelo.graph.vertices().filter((vertex) => keys.indexOf(kelo.util.toKey(kelo.node.nodeId(vertex))) >= 0);
}

// All keys are resolved before anything is deleted, so one bad key leaves
// the graph as it was.
function vertexKeysToVertices(keys: readonly string[]): kelo.Vertex[] {
    const vertices = kelo.graph.vertices();
    return keys.map((key) => {
        const vertex = vertices.find((candidate) => kelo.util.toKey(candidate) === key);
        if (vertex === undefined) {
            return kelo.throwError("Invalid vertexKey submitted: " + quotedPrefix(key));
        }
        return vertex;
    });
}

export function prepareUnsafeSession(timeLimit: number): boolean {
    if (!isFinite(timeLimit)) {
        return kelo.throwError("prepareUnsafeSession(): timeLimit " + String(timeLimit) + " is not a finite number");
    }
    if (timeLimit < 0) {
        return kelo.throwError(
            "prepareUnsafeSession(): timeLimit " + String(timeLimit) + " is negative; expecting seconds, not below 0",
        );
    }
    kelo.sharedData.write(createUpdatedSharedData("nestorTimeLimit", timeLimit));
    (kelo as unknown as { io: unknown }).io = undefined;
    return (kelo as unknown as { io: unknown }).io === undefined;
}

interface Operation {
    guard: (args: Args) => boolean;
    // The arguments as the JSON text lists them, for the message of a call
    // whose arguments do not pass the guard.
    form: string;
    // For operations that take one list of records: the form of a record,
    // so that the message names the element and member that fail.
    element?: Form<unknown>;
    // For operations that take one record: its form, for the same.
    record?: Form<unknown>;
    run: (args: Args) => unknown;
    // Operations that change the graph either succeed or leave it as it was;
    // besides an error, a false result counts as failure.
    changesGraph?: boolean;
}

// A request that fails takes back every change it made, so the job is the one
// the shop had before, vertex keys and all: while the request runs the undo
// history keeps each of its steps, whatever its size, and they are undone in
// turn back to the graph the request started from. Afterwards the history has
// its old size again.
function runAtomically(run: () => unknown): unknown {
    const before = kelo.graph.currentUuid();
    const historySize = kelo.graphManipulator.maxHistorySize();
    if (historySize !== 0) {
        kelo.graphManipulator.setMaxHistorySize(0);
    }
    let result: unknown;
    let failure: unknown;
    let threw = false;
    try {
        result = run();
    } catch (error) {
        failure = error;
        threw = true;
    }
    const failed = threw || result === false;
    let restored = true;
    if (failed) {
        while (kelo.graph.currentUuid() !== before && kelo.graphManipulator.undo()) {
            // one step back each time
        }
        restored = kelo.graph.currentUuid() === before;
    }
    if (historySize !== 0) {
        kelo.graphManipulator.setMaxHistorySize(historySize);
    }
    if (!restored) {
        kelo.util.error("callApiFunction(): the graph could not be restored after a failed request");
    }
    if (threw) {
        throw failure;
    }
    return result;
}

const operations: { readonly [key: string]: Operation } = {
    addData: {
        form: "[[{importId: string, data: string (the file\'s bytes in Base64), name?: string, thickness?: number}, ...]]",
        element: inputEntryForm,
        changesGraph: true,
        guard: exactly((value) => isArray(value, isInputEntry)),
        run: (args) => addDataAndFlattenGraph(args[0] as InputEntry[]),
    },
    addLayereds: {
        form: "[[{layered, cuttingLds: number[], engravingLds: number[], importId: string, name: string, thickness: number}, ...]]",
        element: twoDimInputForm,
        changesGraph: true,
        guard: exactly((value) => isArray(value, isTwoDimInput)),
        run: (args) => addLayereds(args[0] as TwoDimInput[]),
    },
    addSimplePart: {
        form: "[{segments, thickness: number, name: string, material, gasId: string}]",
        record: partCreationInformationForm,
        changesGraph: true,
        guard: exactly(isPartCreationInformation),
        run: (args) => addSimplePart(args[0] as PartCreationInformation),
    },
    addUserDefinedTube: {
        form: "[string, number, string]",
        changesGraph: true,
        guard: exactly(isString, isNumber, isString),
        run: (args) => addUserDefinedTubeNode(args[0] as string, args[1] as number, args[2] as string),
    },
    changeProjectName: {
        form: "[name: string]",
        changesGraph: true,
        guard: exactly(isString),
        run: (args) => changeProjectName(args[0] as string),
    },
    applyChangesToVertices: {
        form: "[[{vertexKey: string, attributes, additionalProcesses}, ...]]",
        element: vertexKeyWithChangeDataForm,
        changesGraph: true,
        guard: exactly((value) => isArray(value, isVertexKeyWithChangeData)),
        run: (args) => applyChangesToVertices(args[0] as VertexKeyWithChangeData[]),
    },
    clearGraph: {
        form: "[]",
        changesGraph: true,
        guard: exactly(),
        run: () => clearGraph(),
    },
    computeShippingCosts: {
        form: "[number[]]",
        guard: exactly(isNumberArray),
        run: (args) => computeShippingCosts(args[0] as number[]),
    },
    createProjectObject: {
        form: "[nodeIdKeys: string[]]",
        guard: exactly(isStringArray),
        run: (args) => createProjectObj(nodeIdKeysToVertices(args[0])),
    },
    createShopBackendProjectData: {
        form: "[nodeIdKeys: string[], {bomEnabled: boolean, graphRepEnabled: boolean}?]",
        guard: (args) =>
            args.length >= 1 && isStringArray(args[0]) && (args[1] === undefined || isShopBackendDataConfig(args[1])),
        run: (args) => createShopBackendProjectData(nodeIdKeysToVertices(args[0]), args[1] as ShopBackendDataConfig | undefined),
    },
    deleteNodes: {
        form: "[vertexKeys: string[]]",
        changesGraph: true,
        guard: exactly(isStringArray),
        run: (args) => deleteNodes(vertexKeysToVertices(args[0] as string[])),
    },
    prepareUnsafeSession: {
        form: "[timeLimit: number]",
        guard: exactly((value) => timeLimitOf(value) !== undefined),
        run: (args) => prepareUnsafeSession(timeLimitOf(args[0]) as number),
    },
    serializeProject: {
        form: "[]",
        guard: exactly(),
        run: () => serializeProject(),
    },
    shopConfiguration: {
        form: "[{tubesEnabled: boolean}]",
        guard: exactly(isConfigFlags),
        run: (args) => shopConfiguration(args[0] as ConfigFlags),
    },
};

// Why the arguments of a call do not pass its operation's guard.
function wrongArguments(operation: Operation, args: unknown): string {
    let detail: string;
    if (!Array.isArray(args)) {
        detail = "the arguments are " + kindOf(args) + ", not a list";
    } else {
        const expected = operation.form === "[]" ? 0 : undefined;
        if (expected !== undefined && args.length !== expected) {
            detail = "expecting no arguments, got " + String(args.length);
        } else if (operation.element !== undefined && args.length === 1) {
            detail = wrongRecordInList(0, args[0], operation.element);
        } else if (operation.record !== undefined && args.length === 1) {
            detail = wrongRecord(0, args[0], operation.record);
        } else {
            detail = "got " + textPrefix(JSON.stringify(args), 200);
        }
    }
    return detail + "; expecting " + operation.form;
}

export function callApiFunction(key: unknown, argsInput: unknown): unknown {
    if (!isString(key) || !Object.prototype.hasOwnProperty.call(operations, key)) {
        return kelo.throwError("Invalid key: " + quotedPrefix(key) + "; valid keys: " + Object.keys(operations).join(", "));
    }
    if (!isString(argsInput)) {
        return kelo.throwError("Invalid argsInput for function \"" + key + "\".  Expecting string");
    }
    const args: unknown = JSON.parse(argsInput);
    const operation = operations[key];
    if (!Array.isArray(args) || !operation.guard(args)) {
        kelo.util.error("Invalid args for key \"" + key + "\": " + textPrefix(argsInput, 1024));
        return kelo.throwError("Invalid args for function \"" + key + "\": " + wrongArguments(operation, args));
    }
    return operation.changesGraph === true ? runAtomically(() => operation.run(args)) : operation.run(args);
}
