// The glTF service: a STEP model comes back as one binary glTF scene, the
// model as it is, not recognised as sheet metal.

import { getMutableTable, setExternalTable } from "../../lib/table_utils.js";
import { assert, isInstanceOf, isString } from "../../lib/utils.js";
import { addData } from "../../src/cli_add_data.js";
import type { AssemblyTreeInput, AssemblyTreeResult } from "./assembly_tree_dto.js";

function toBase64Text(text: string): string {
    return kelo.util.arrayBufferToString(kelo.util.toBase64(kelo.util.stringToArrayBuffer(text)));
}

export function isAssemblyTreeInput(arg: unknown): arg is AssemblyTreeInput {
    return isInstanceOf<AssemblyTreeInput>(arg, { stepContent: isString });
}

// Turns sheet-metal detection off and returns what puts the process table
// back. The table is shared by every later request of the server run, so the
// change must not outlive this one.
function switchOffSheetMetalDetection(): () => void {
    const wasExternal = kelo.tables.isExternalTable("process");
    const previous = kelo.tables.get("process");
    const rows = getMutableTable("process").map((row) =>
        row.type === "forming" || row.type === "cutting"
            ? Object.assign({}, row, { active: false, childrenActive: false })
            : row,
    );
    setExternalTable("process", rows);
    return () => {
        if (wasExternal) {
            kelo.tables.setExternalTable(previous);
        } else {
            kelo.tables.removeExternalTable("process");
        }
    };
}

export function computeAssemblyTreeResult(): AssemblyTreeResult {
    const terminals = kelo.graph.vertices().filter((vertex) => kelo.graph.targets(vertex).length === 0);
    if (terminals.length !== 1) {
        return { tag: "error", errorType: "graphInvalid" };
    }
    const input = kelo.node.inputAssembly(terminals[0]);
    const assembly = input !== undefined ? input : kelo.node.assembly(terminals[0]);
    if (assembly === undefined) {
        return { tag: "error", errorType: "modelInvalid" };
    }
    return {
        tag: "success",
        glbBase64: kelo.util.arrayBufferToString(kelo.util.toBase64(kelo.geo.assembly.gltf(assembly))),
    };
}

export function run(input: unknown): AssemblyTreeResult {
    if (!isAssemblyTreeInput(input)) {
        return { tag: "error", errorType: "argsInvalid" };
    }
    const restore = switchOffSheetMetalDetection();
    try {
        const results = addData([{ importId: "", data: toBase64Text(input.stepContent) }]);
        assert(results.length === 1, "Expecting exactly one add result");
        if (results[0].tag !== "AddSuccess") {
            return { tag: "error", errorType: "inputInvalid" };
        }
        return computeAssemblyTreeResult();
    } finally {
        restore();
    }
}
