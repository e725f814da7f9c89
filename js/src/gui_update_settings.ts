// Settings the interactive edition hands over in one go: each value as JSON
// text under its sections and key joined by "_".

import { isArray, isString } from "qrc:/js/lib/utils.js";

function isRecord(value: unknown): value is { [key: string]: unknown } {
    return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function run(jsonText: string): void {
    let parsed: unknown;
    try {
        parsed = JSON.parse(jsonText);
    } catch (e) {
        parsed = undefined;
    }
    if (!isArray(parsed, isRecord)) {
        return kelo.throwError("Objects do not form array of StringIndexedInterface");
    }
    for (const entry of parsed) {
        if (!isArray(entry["sections"], isString)) {
            return kelo.throwError("sections not available");
        }
        if (!isString(entry["key"])) {
            return kelo.throwError("key not available");
        }
        if (entry["value"] === undefined) {
            return kelo.throwError("value not available");
        }
    }
    for (const entry of parsed) {
        const sections = entry["sections"] as string[];
        kelo.io.settings.write(sections.join("_") + "_" + String(entry["key"]), JSON.stringify(entry["value"]));
    }
}
