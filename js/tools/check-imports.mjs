#!/usr/bin/env node
// Fails when script modules import each other in a circle. Modules load one
// after another in the engine, so a circle leaves one of them reading the
// other's exports before they exist; imports have to go one way.
//
//   node tools/check-imports.mjs
//
// Only imports that stay at run time count: "import type" and "export type"
// are erased by the compiler.

import { readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join, normalize, relative } from "node:path";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const folders = ["lib", "src", "opt", "usr"];

function modules(folder, out) {
    for (const name of readdirSync(folder)) {
        const path = join(folder, name);
        if (statSync(path).isDirectory()) {
            modules(path, out);
        } else if ((name.endsWith(".ts") && !name.endsWith(".d.ts")) || name.endsWith(".js")) {
            out.push(path);
        }
    }
    return out;
}

// The module path of a file, as the engine names it: "lib/utils.js".
function modulePath(file) {
    return relative(root, file).replace(/\\/g, "/").replace(/\.ts$/, ".js");
}

// The module paths a source imports at run time.
export function runtimeImports(source, from) {
    const text = source.replace(/\/\*[\s\S]*?\*\//g, "").replace(/\/\/[^\n]*/g, "");
    const pattern = /(?:^|[;\n])\s*(import|export)\s+(type\s+)?(?:[^;'"]*?\s+from\s+)?["']([^"']+)["']/g;
    const found = [];
    for (const match of text.matchAll(pattern)) {
        if (match[2] !== undefined) {
            continue;
        }
        const target = match[3];
        if (target.startsWith("qrc:/js/")) {
            found.push(target.slice("qrc:/js/".length));
        } else if (target.startsWith(".")) {
            found.push(normalize(join(dirname(from), target)).replace(/\\/g, "/"));
        }
    }
    return found;
}

export function findCircle(graph) {
    const state = new Map();
    const stack = [];
    const visit = (node) => {
        state.set(node, "open");
        stack.push(node);
        for (const next of graph.get(node) || []) {
            if (state.get(next) === "open") {
                return stack.slice(stack.indexOf(next)).concat([next]);
            }
            if (!state.has(next) && graph.has(next)) {
                const circle = visit(next);
                if (circle !== undefined) {
                    return circle;
                }
            }
        }
        stack.pop();
        state.set(node, "done");
        return undefined;
    };
    for (const node of [...graph.keys()].sort()) {
        if (!state.has(node)) {
            const circle = visit(node);
            if (circle !== undefined) {
                return circle;
            }
        }
    }
    return undefined;
}

function main() {
    const graph = new Map();
    for (const folder of folders) {
        for (const file of modules(join(root, folder), [])) {
            const path = modulePath(file);
            graph.set(path, [...new Set(runtimeImports(readFileSync(file, "utf8"), path))].sort());
        }
    }
    const circle = findCircle(graph);
    if (circle !== undefined) {
        console.error("script modules import each other: " + circle.join(" -> "));
        process.exit(1);
    }
    console.log("no import circles among " + graph.size + " script modules");
}

if (process.argv[1] !== undefined && normalize(process.argv[1]) === fileURLToPath(import.meta.url)) {
    main();
}
