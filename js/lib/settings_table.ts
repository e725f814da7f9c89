// Typed settings over the user table "setting", whose rows hold a key and the
// JSON text of its value. A stored value of the wrong kind reads as the key's
// default.
//
// Hook engines import this module and have no locale object: the default of
// "csvLocale" is asked for only when that default is needed.

import type { Setting } from "./generated/typeguard.js";
import { getTable } from "./table_utils.js";
import { isBoolean, isNumber, isString, parseJson } from "./utils.js";

export type CompletionTimeMode = "maximalPath" | "maximalNodeInclManufacturingTime" | "maximalNodeExclManufacturingTime";

const completionTimeModes: readonly string[] = [
    "maximalPath",
    "maximalNodeInclManufacturingTime",
    "maximalNodeExclManufacturingTime",
];

export function isCompletionTimeMode(value: unknown): value is CompletionTimeMode {
    return typeof value === "string" && completionTimeModes.indexOf(value) >= 0;
}

// Which files the graph representation export writes.
export interface GraphRepResourcesConfig {
    bendDrawingHtmls: boolean;
    dxfs: boolean;
    dxfsCompressed: boolean;
    geos: boolean;
    geosCompressed: boolean;
    svgs: boolean;
    svgsCompressed: boolean;
    inputSteps: boolean;
    inputStepsCompressed: boolean;
    outputSteps: boolean;
    outputStepsCompressed: boolean;
    attachments: boolean;
    pngs: boolean;
    subGraphs: boolean;
}

export type PartialGraphRepResourcesConfig = { [K in keyof GraphRepResourcesConfig]?: boolean | null };

function defaultGraphRepResourcesConfig(): GraphRepResourcesConfig {
    return {
        bendDrawingHtmls: false,
        dxfs: true,
        dxfsCompressed: false,
        geos: true,
        geosCompressed: false,
        svgs: true,
        svgsCompressed: false,
        inputSteps: true,
        inputStepsCompressed: false,
        outputSteps: true,
        outputStepsCompressed: false,
        attachments: true,
        pngs: true,
        subGraphs: false,
    };
}

const graphRepResourceKeys = Object.keys(defaultGraphRepResourcesConfig()) as (keyof GraphRepResourcesConfig)[];

function isPlainObject(value: unknown): value is { [key: string]: unknown } {
    return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function isGraphRepResourcesConfig(value: unknown): value is GraphRepResourcesConfig {
    return isPlainObject(value) && graphRepResourceKeys.every((key) => typeof value[key] === "boolean");
}

export function isPartialGraphRepResourcesConfig(value: unknown): value is PartialGraphRepResourcesConfig {
    return isPlainObject(value)
        && graphRepResourceKeys.every((key) => value[key] === undefined || typeof value[key] === "boolean");
}

export function complementGraphRepResourcesConfig(partial: PartialGraphRepResourcesConfig): GraphRepResourcesConfig {
    const result = defaultGraphRepResourcesConfig();
    for (const key of graphRepResourceKeys) {
        const value = partial[key];
        if (value !== undefined && value !== null) {
            result[key] = value;
        }
    }
    return result;
}

export type ErpInterfaceVersionSetting = null | "v0" | "v1";

function isErpInterfaceVersionSetting(value: unknown): value is ErpInterfaceVersionSetting {
    return value === null || value === "v0" || value === "v1";
}

// Key, test and default of every setting, in the order settingsKeys() lists them.
interface SettingTypes {
    sheetTestReportEnabled: boolean;
    sheetTestReportCosts: number;
    sheetCuttingFixedRotationsEnabled: boolean;
    manualMechanicalDeburringSpeed: number;
    tableMigrationVersion: number;
    laserSheetCuttingVMax: number;
    laserSheetCuttingAMax: number;
    graphRepResourcesConfig: PartialGraphRepResourcesConfig;
    erpInterfaceVersion: ErpInterfaceVersionSetting;
    sheetNestingDistance: number;
    sheetScrapAreaThreshold: number;
    bendFlangeSafetyDistance: number;
    tubeClampingLength: number;
    tubeNestingDistance: number;
    csvLocale: string;
    dieBendingSetupTimeDistributionEnabled: boolean;
    thirdPartyErpInterfaceConfig: string;
    completionTimeMode: CompletionTimeMode;
}

export type SettingKey = keyof SettingTypes;
export type SettingValue<K extends SettingKey> = SettingTypes[K];

interface SettingDescription<T> {
    test: (value: unknown) => value is T;
    defaultValue: () => T;
}

const descriptions: { readonly [K in SettingKey]: SettingDescription<SettingTypes[K]> } = {
    sheetTestReportEnabled: { test: isBoolean, defaultValue: () => true },
    sheetTestReportCosts: { test: isNumber, defaultValue: () => 20 },
    sheetCuttingFixedRotationsEnabled: { test: isBoolean, defaultValue: () => true },
    manualMechanicalDeburringSpeed: { test: isNumber, defaultValue: () => 2 },
    tableMigrationVersion: { test: isNumber, defaultValue: () => 0 },
    laserSheetCuttingVMax: { test: isNumber, defaultValue: () => 100 },
    laserSheetCuttingAMax: { test: isNumber, defaultValue: () => 10 },
    graphRepResourcesConfig: { test: isPartialGraphRepResourcesConfig, defaultValue: defaultGraphRepResourcesConfig },
    erpInterfaceVersion: { test: isErpInterfaceVersionSetting, defaultValue: () => null },
    sheetNestingDistance: { test: isNumber, defaultValue: () => 10 },
    sheetScrapAreaThreshold: { test: isNumber, defaultValue: () => 0 },
    bendFlangeSafetyDistance: { test: isNumber, defaultValue: () => 2 },
    tubeClampingLength: { test: isNumber, defaultValue: () => 0 },
    tubeNestingDistance: { test: isNumber, defaultValue: () => 10 },
    csvLocale: { test: isString, defaultValue: () => kelo.locale.system() },
    dieBendingSetupTimeDistributionEnabled: { test: isBoolean, defaultValue: () => true },
    thirdPartyErpInterfaceConfig: { test: isString, defaultValue: () => "" },
    completionTimeMode: { test: isCompletionTimeMode, defaultValue: () => "maximalPath" },
};

export function settingsKeys(): SettingKey[] {
    return Object.keys(descriptions) as SettingKey[];
}

export function defaultSetting<K extends SettingKey>(key: K): SettingTypes[K] {
    return descriptions[key].defaultValue();
}

export function getSetting<K extends SettingKey>(
    key: K,
    table: readonly Readonly<Setting>[] = getTable("setting"),
): SettingTypes[K] | undefined {
    const row = table.find((entry) => entry.key === key);
    if (row === undefined) {
        return undefined;
    }
    return parseJson(row.value, descriptions[key].test);
}

// null counts as unset, so a stored null "erpInterfaceVersion" reads as its
// default, which is null as well.
export function getSettingOrDefault<K extends SettingKey>(
    key: K,
    table: readonly Readonly<Setting>[] = getTable("setting"),
): SettingTypes[K] {
    const value = getSetting(key, table);
    return value === undefined || value === null ? defaultSetting(key) : value;
}

export function isSettingAvailable(key: SettingKey, table: readonly Readonly<Setting>[] = getTable("setting")): boolean {
    return getSetting(key, table) !== undefined;
}

// The table with the key's row replaced in place, or appended; not stored.
export function createUpdatedTable<K extends SettingKey>(
    key: K,
    value: SettingTypes[K],
    table: readonly Readonly<Setting>[] = getTable("setting"),
): Setting[] {
    const row: Setting = { key, value: JSON.stringify(value) };
    const result = table.map((entry) => ({ key: entry.key, value: entry.value }));
    const index = result.findIndex((entry) => entry.key === key);
    if (index < 0) {
        result.push(row);
    } else {
        result[index] = row;
    }
    return result;
}

export function getSettingGraphRepResourcesConfig(
    table: readonly Readonly<Setting>[] = getTable("setting"),
): GraphRepResourcesConfig {
    return complementGraphRepResourcesConfig(getSettingOrDefault("graphRepResourcesConfig", table));
}
