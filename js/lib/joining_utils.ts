// The joining sequence of a joining node in its three forms: the node's own
// (assemblies only), the internal one of scripts and documents (with the
// article name and the sub-joining of each part), and the exchange form for
// clients (assemblies by their text key).
//
// Only functions touch kelo: hook engines lack some of its objects.

import type { CameraOrientation3, Joining, JoiningStep } from "./generated/typeguard.js";
import { isCameraOrientation3 } from "./generated/typeguard.js";
import { isArray, isObject, isString } from "./utils.js";
import { getArticleName } from "./workstep_util.js";

export interface InternalJoiningStepEntry {
    assembly: kelo.Assembly;
    identifier: string;
    subJoining?: InternalJoining;
}

export interface InternalJoiningStep {
    entries: InternalJoiningStepEntry[];
    cameraOrientation?: CameraOrientation3;
    comment: string;
}

export interface InternalJoining {
    joiningSteps: InternalJoiningStep[];
}

export interface ExternalJoiningStepEntry {
    identifier: string;
    assembly: string;
    subJoining?: ExternalJoining;
}

export interface ExternalJoiningStep {
    entries: ExternalJoiningStepEntry[];
    cameraOrientation?: CameraOrientation3;
    comment: string;
}

export interface ExternalJoining {
    joiningSteps: ExternalJoiningStep[];
}

function hasExactlyMembers(value: object, required: readonly string[], optional: readonly string[]): boolean {
    const record = value as { [key: string]: unknown };
    return (
        required.every((key) => record[key] !== undefined) &&
        Object.keys(record).every((key) => required.indexOf(key) >= 0 || optional.indexOf(key) >= 0)
    );
}

function isRecord(value: unknown): value is { [key: string]: unknown } {
    return isObject(value) && value !== null && !Array.isArray(value);
}

export function isExternalJoiningStepEntry(value: unknown): value is ExternalJoiningStepEntry {
    return (
        isRecord(value) &&
        hasExactlyMembers(value, ["identifier", "assembly"], ["subJoining"]) &&
        isString(value["identifier"]) &&
        isString(value["assembly"]) &&
        (value["subJoining"] === undefined || isExternalJoining(value["subJoining"]))
    );
}

export function isExternalJoiningStep(value: unknown): value is ExternalJoiningStep {
    return (
        isRecord(value) &&
        hasExactlyMembers(value, ["entries", "comment"], ["cameraOrientation"]) &&
        isArray(value["entries"], isExternalJoiningStepEntry) &&
        (value["cameraOrientation"] === undefined || isCameraOrientation3(value["cameraOrientation"])) &&
        isString(value["comment"])
    );
}

export function isExternalJoining(value: unknown): value is ExternalJoining {
    return (
        isRecord(value) &&
        hasExactlyMembers(value, ["joiningSteps"], []) &&
        isArray(value["joiningSteps"], isExternalJoiningStep)
    );
}

function nodeJoining(vertex: kelo.Vertex): Joining | undefined {
    return kelo.node.workStepType(vertex) === "joining" ? kelo.node.joining(vertex) : undefined;
}

function isomorphicSource(vertex: kelo.Vertex, assembly: kelo.Assembly, joiningOnly: boolean): kelo.Vertex | undefined {
    return kelo.graph.sources(vertex).find((source) => {
        if (joiningOnly && kelo.node.workStepType(source) !== "joining") {
            return false;
        }
        const own = kelo.node.assembly(source);
        return own !== undefined && kelo.geo.util.isIsomorphic(own, assembly);
    });
}

// The joining source node that makes the part `assembly` of the joining.
export function getSubJoiningVertex(vertex: kelo.Vertex, assembly: kelo.Assembly): kelo.Vertex | undefined {
    return isomorphicSource(vertex, assembly, true);
}

function withCamera<T extends { comment: string; cameraOrientation?: CameraOrientation3 }>(
    step: T,
    cameraOrientation: CameraOrientation3 | undefined,
): T {
    if (cameraOrientation !== undefined) {
        step.cameraOrientation = cameraOrientation;
    }
    return step;
}

export function createInternalJoining(vertex: kelo.Vertex): InternalJoining | undefined {
    const joining = nodeJoining(vertex);
    if (joining === undefined) {
        return undefined;
    }
    return {
        joiningSteps: joining.joiningSteps.map((step: JoiningStep) =>
            withCamera<InternalJoiningStep>(
                {
                    entries: step.entries.map((entry) => {
                        const assembly = entry.assembly as kelo.Assembly;
                        const source = isomorphicSource(vertex, assembly, false);
                        const result: InternalJoiningStepEntry = {
                            assembly,
                            identifier: source === undefined ? kelo.util.translate("Unknown") : getArticleName(source),
                        };
                        const sub = getSubJoiningVertex(vertex, assembly);
                        const subJoining = sub === undefined ? undefined : createInternalJoining(sub);
                        if (subJoining !== undefined) {
                            result.subJoining = subJoining;
                        }
                        return result;
                    }),
                    comment: step.comment,
                },
                step.cameraOrientation,
            ),
        ),
    };
}

export function createExternalJoining(internalJoining: InternalJoining): ExternalJoining {
    return {
        joiningSteps: internalJoining.joiningSteps.map((step) =>
            withCamera<ExternalJoiningStep>(
                {
                    entries: step.entries.map((entry) => {
                        const result: ExternalJoiningStepEntry = {
                            identifier: entry.identifier,
                            assembly: kelo.util.toKey(entry.assembly),
                        };
                        if (entry.subJoining !== undefined) {
                            result.subJoining = createExternalJoining(entry.subJoining);
                        }
                        return result;
                    }),
                    comment: step.comment,
                },
                step.cameraOrientation,
            ),
        ),
    };
}

// Back to the node's form: each key names an assembly of the node's current
// joining; names and sub-joinings stay with the exchange form.
export function createJoining(vertex: kelo.Vertex, externalJoining: ExternalJoining): Joining {
    const current = nodeJoining(vertex);
    if (current === undefined) {
        return kelo.throwError("toAssembly(): Missing joining");
    }
    const assemblies: kelo.Assembly[] = [];
    for (const step of current.joiningSteps) {
        for (const entry of step.entries) {
            assemblies.push(entry.assembly as kelo.Assembly);
        }
    }
    const findAssembly = (key: string): kelo.Assembly => {
        const found = assemblies.find((assembly) => kelo.util.toKey(assembly) === key);
        return found === undefined ? kelo.throwError("findAssembly(): Missing assembly") : found;
    };
    return {
        joiningSteps: externalJoining.joiningSteps.map((step) =>
            withCamera<JoiningStep>(
                { entries: step.entries.map((entry) => ({ assembly: findAssembly(entry.assembly) })), comment: step.comment },
                step.cameraOrientation,
            ),
        ),
    };
}
