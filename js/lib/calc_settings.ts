// The calculation settings of the document exports (the quantities quoted),
// kept in the persistent settings store rather than in a user table.

import { assert, readSetting, writeSetting } from "./utils.js";

export type ScaleValueMode = "none" | "relative" | "absolute";

export interface CalcSettings {
    baseScaleValues: number[];
    scaleValueMode: ScaleValueMode;
}

const settingsKey = "calc_settings";

export function isScaleValueMode(value: unknown): value is ScaleValueMode {
    return value === "none" || value === "relative" || value === "absolute";
}

function isScaleValues(value: unknown): value is number[] {
    return Array.isArray(value) && value.every((entry) => typeof entry === "number");
}

function isObject(value: unknown): value is { [key: string]: unknown } {
    return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function isCalcSettings(value: unknown): value is CalcSettings {
    return isObject(value) && isScaleValues(value.baseScaleValues) && isScaleValueMode(value.scaleValueMode);
}

function isPartialCalcSettings(value: unknown): value is Partial<CalcSettings> {
    return isObject(value)
        && (value.baseScaleValues === undefined || isScaleValues(value.baseScaleValues))
        && (value.scaleValueMode === undefined || isScaleValueMode(value.scaleValueMode));
}

function defaultCalcSettings(): CalcSettings {
    return { baseScaleValues: [5, 50], scaleValueMode: "relative" };
}

// Missing members come from the defaults on every read; nothing is written back.
export function readCalcSettings(): CalcSettings {
    const stored = readSetting<Partial<CalcSettings>>(settingsKey, defaultCalcSettings(), isPartialCalcSettings);
    const defaults = defaultCalcSettings();
    const result = {
        baseScaleValues: stored.baseScaleValues === undefined ? defaults.baseScaleValues : stored.baseScaleValues,
        scaleValueMode: stored.scaleValueMode === undefined ? defaults.scaleValueMode : stored.scaleValueMode,
    };
    assert(isCalcSettings(result), "Expecting complete Export settings");
    return result;
}

export function writeCalcSettings(settings: CalcSettings): void {
    writeSetting(settingsKey, settings);
}
