// The one entry of the web-shop back end. Every request names an operation and
// passes its arguments as JSON text; nothing reaches the graph before the
// arguments have passed their operation's check, and a request that fails
// leaves the graph as it found it.

import { addUserDefinedTubeNode } from "../lib/graph_manipulator_utils.js";
import { changeProjectName, clearGraph, deleteNodes } from "../lib/graph_manipulator.js";
import { createUpdatedSharedData } from "../lib/shared_data.js";
import { isArray, isNumber, isString, quotedPrefix, textPrefix } from "../lib/utils.js";
import { addDataAndFlattenGraph, addLayereds, isInputEntry, isTwoDimInput } from "./cli_add_data.js";
import type { InputEntry, TwoDimInput } from "./cli_add_data.js";
import {
    addSimplePart,
    applyChangesToVertices,
    createShopBackendProjectData,
    isPartCreationInformation,
    isShopBackendDataConfig,
    serializeProject,
} from "./cli_shop.js";
import type { PartCreationInformation, ShopBackendDataConfig } from "./cli_shop.js";
import { isConfigFlags, shopConfiguration } from "./cli_shop_configuration.js";
import type { ConfigFlags } from "./cli_shop_configuration.js";
import { isVertexKeyWithChangeData } from "./cli_shop_interface.js";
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
    kelo.sharedData.write(createUpdatedSharedData("nestorTimeLimit", timeLimit));
    (kelo as unknown as { io: unknown }).io = undefined;
    return (kelo as unknown as { io: unknown }).io === undefined;
}

interface Operation {
    guard: (args: Args) => boolean;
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
        changesGraph: true,
        guard: exactly((value) => isArray(value, isInputEntry)),
        run: (args) => addDataAndFlattenGraph(args[0] as InputEntry[]),
    },
    addLayereds: {
        changesGraph: true,
        guard: exactly((value) => isArray(value, isTwoDimInput)),
        run: (args) => addLayereds(args[0] as TwoDimInput[]),
    },
    addSimplePart: {
        changesGraph: true,
        guard: exactly(isPartCreationInformation),
        run: (args) => addSimplePart(args[0] as PartCreationInformation),
    },
    addUserDefinedTube: {
        changesGraph: true,
        guard: exactly(isString, isNumber, isString),
        run: (args) => addUserDefinedTubeNode(args[0] as string, args[1] as number, args[2] as string),
    },
    changeProjectName: {
        changesGraph: true,
        guard: exactly(isString),
        run: (args) => changeProjectName(args[0] as string),
    },
    applyChangesToVertices: {
        changesGraph: true,
        guard: exactly((value) => isArray(value, isVertexKeyWithChangeData)),
        run: (args) => applyChangesToVertices(args[0] as VertexKeyWithChangeData[]),
    },
    clearGraph: {
        changesGraph: true,
        guard: exactly(),
        run: () => clearGraph(),
    },
    computeShippingCosts: {
        guard: exactly(isNumberArray),
        run: (args) => computeShippingCosts(args[0] as number[]),
    },
    createProjectObject: {
        guard: exactly(isStringArray),
        run: (args) => createProjectObj(nodeIdKeysToVertices(args[0])),
    },
    createShopBackendProjectData: {
        guard: (args) =>
            args.length >= 1 && isStringArray(args[0]) && (args[1] === undefined || isShopBackendDataConfig(args[1])),
        run: (args) => createShopBackendProjectData(nodeIdKeysToVertices(args[0]), args[1] as ShopBackendDataConfig | undefined),
    },
    deleteNodes: {
        changesGraph: true,
        guard: exactly(isStringArray),
        run: (args) => deleteNodes(vertexKeysToVertices(args[0] as string[])),
    },
    prepareUnsafeSession: {
        guard: exactly((value) => timeLimitOf(value) !== undefined),
        run: (args) => prepareUnsafeSession(timeLimitOf(args[0]) as number),
    },
    serializeProject: {
        guard: exactly(),
        run: () => serializeProject(),
    },
    shopConfiguration: {
        guard: exactly(isConfigFlags),
        run: (args) => shopConfiguration(args[0] as ConfigFlags),
    },
};

export function callApiFunction(key: unknown, argsInput: unknown): unknown {
    if (!isString(key) || !Object.prototype.hasOwnProperty.call(operations, key)) {
        return kelo.throwError("Invalid key: " + quotedPrefix(key));
    }
    if (!isString(argsInput)) {
        return kelo.throwError("Invalid argsInput for function \"" + key + "\".  Expecting string");
    }
    const args: unknown = JSON.parse(argsInput);
    const operation = operations[key];
    if (!Array.isArray(args) || !operation.guard(args)) {
        kelo.util.error("Invalid args for key \"" + key + "\": " + textPrefix(argsInput, 1024));
        return kelo.throwError("Invalid args for function \"" + key + "\"");
    }
    return operation.changesGraph === true ? runAtomically(() => operation.run(args)) : operation.run(args);
}
