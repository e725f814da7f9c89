// What the interactive edition's export writes, kept in the settings store
// under "export_settings" as JSON. A stored object is completed member by
// member, so that settings of older installations keep what they chose.

import type { ElisionMode } from "qrc:/js/lib/utils.js";
import { isBoolean, isElisionMode, isNumber } from "qrc:/js/lib/utils.js";

export interface ExportSettings {
    threeDimStepGenerated: boolean;
    threeDimStepInput: boolean;
    twoDimDxfCutting: boolean;
    twoDimDxfBending: boolean;
    twoDimSvg: boolean;
    twoDimGeoCutting: boolean;
    twoDimGeoBending: boolean;
    bendDrawing: boolean;
    coatingDetails: boolean;
    threeDimPng: boolean;
    joiningInstructions: boolean;
    jobCards: boolean;
    calculation: boolean;
    erpInputData: boolean;
    bomCsv: boolean;
    createArticleDir: boolean;
    quotation: boolean;
    subGraphs: boolean;
    nameElisionMode: ElisionMode;
    nameElisionThreshold: number;
}

const settingsKey = "export_settings";

const defaults: ExportSettings = {
    threeDimStepGenerated: true,
    threeDimStepInput: true,
    twoDimDxfCutting: true,
    twoDimDxfBending: true,
    twoDimSvg: true,
    twoDimGeoCutting: true,
    twoDimGeoBending: true,
    bendDrawing: true,
    coatingDetails: true,
    threeDimPng: true,
    joiningInstructions: true,
    jobCards: true,
    calculation: true,
    erpInputData: true,
    bomCsv: true,
    createArticleDir: true,
    quotation: false,
    subGraphs: false,
    nameElisionMode: "none",
    nameElisionThreshold: 10,
};

function memberTest(key: keyof ExportSettings): (value: unknown) => boolean {
    if (key === "nameElisionMode") {
        return isElisionMode;
    }
    return key === "nameElisionThreshold" ? isNumber : isBoolean;
}

export function getDefaultExportSetting(): ExportSettings {
    return Object.assign({}, defaults);
}

export function isExportSettings(value: unknown): value is ExportSettings {
    if (typeof value !== "object" || value === null || Array.isArray(value)) {
        return false;
    }
    const record = value as { [key: string]: unknown };
    return (Object.keys(defaults) as (keyof ExportSettings)[]).every((key) => memberTest(key)(record[key]));
}

export function readExportSettings(): ExportSettings {
    const result = getDefaultExportSetting();
    const text = kelo.io.settings.read(settingsKey);
    let stored: unknown;
    try {
        stored = text === undefined ? undefined : JSON.parse(text);
    } catch (e) {
        kelo.util.warn("Export settings invalid: " + text);
    }
    if (typeof stored === "object" && stored !== null && !Array.isArray(stored)) {
        const record = stored as { [key: string]: unknown };
        for (const key of Object.keys(defaults) as (keyof ExportSettings)[]) {
            if (memberTest(key)(record[key])) {
                (result as unknown as { [key: string]: unknown })[key] = record[key];
            }
        }
    }
    return result;
}

export function writeExportSettings(settings: ExportSettings): void {
    kelo.io.settings.write(settingsKey, JSON.stringify(settings));
}
