// The automatic process configuration: which deburring node files get behind
// their laser cut when they are added. Older settings stored two booleans;
// they still read as one of the current modes.

import type { AutomaticProcessConfig, DeburringMode } from "./shared_data.js";
import { isBoolean } from "./utils.js";

const deburringModes: readonly DeburringMode[] = [
    "automaticSingleSided",
    "automaticDoubleSided",
    "manualSingleSided",
    "manualDoubleSided",
];

export interface LegacyAutomaticProcessConfig {
    automaticDeburringEnabled: boolean;
    manualDeburringEnabled: boolean;
}

function isPlainObject(value: unknown): value is { [key: string]: unknown } {
    return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function isDeburringMode(value: unknown): value is DeburringMode {
    return typeof value === "string" && deburringModes.indexOf(value as DeburringMode) >= 0;
}

export function isAutomaticProcessConfig(value: unknown): value is AutomaticProcessConfig {
    return isPlainObject(value) && (value["deburringMode"] === undefined || isDeburringMode(value["deburringMode"]));
}

export function isLegacyAutomaticProcessConfig(value: unknown): value is LegacyAutomaticProcessConfig {
    return (
        isPlainObject(value) && isBoolean(value["automaticDeburringEnabled"]) && isBoolean(value["manualDeburringEnabled"])
    );
}

export function convertLegacyAutomaticProcessConfig(legacy: Readonly<LegacyAutomaticProcessConfig>): AutomaticProcessConfig {
    if (legacy.automaticDeburringEnabled) {
        return { deburringMode: "automaticSingleSided" };
    }
    if (legacy.manualDeburringEnabled) {
        return { deburringMode: "manualSingleSided" };
    }
    return {};
}
