// Settings of one installation of the interactive edition, kept in the
// settings store under "gui_local_settings_" and a key of their own. Older
// installations kept some of them under other keys: those values are the
// defaults until a new one is written.

import type { AutomaticProcessConfig, BendLineEngravingMode } from "qrc:/js/lib/shared_data.js";
import { isBendLineEngravingLength } from "qrc:/js/lib/shared_data.js";
import { isAutomaticProcessConfig, isLegacyAutomaticProcessConfig } from "qrc:/js/lib/graph_post_processing.js";
import type { LegacyAutomaticProcessConfig } from "qrc:/js/lib/graph_post_processing.js";
import { isBoolean, isString, readSetting as readStoredSetting } from "qrc:/js/lib/utils.js";

export interface GuiLocalSettings {
    sheetMergingEnabled: boolean;
    automaticProcessConfig: AutomaticProcessConfig;
    legacyAutomaticProcessConfig: LegacyAutomaticProcessConfig;
    defaultSheetMaterialId: string;
    defaultBendLineEngravingMode: BendLineEngravingMode;
    bendLineEngravingLength: number;
    lstConfigJson: string;
}

interface Entry<T> {
    storedKey: string;
    test: (value: unknown) => value is T;
    defaultValue: () => T;
}

type Entries = { [K in keyof GuiLocalSettings]: Entry<GuiLocalSettings[K]> };

function isPlainObject(value: unknown): value is { [key: string]: unknown } {
    return typeof value === "object" && value !== null && !Array.isArray(value);
}

function isBendLineEngravingMode(value: unknown): value is BendLineEngravingMode {
    return value === "none" || value === "upwardOnly" || value === "downwardOnly" || value === "all";
}

// The identifier of the legacy global material, stored as a material record
// or as its identifier.
function legacyMaterialId(): string {
    const value = readStoredSetting("globalMaterial", undefined as unknown, (v: unknown): v is unknown => true);
    if (isString(value)) {
        return value;
    }
    return isPlainObject(value) && isString(value.identifier) ? value.identifier : "";
}

const entries: Entries = {
    sheetMergingEnabled: {
        storedKey: "sheet_merging_enabled",
        test: isBoolean,
        defaultValue: () => readStoredSetting("sheetNodeMergingEnabled", true, isBoolean),
    },
    automaticProcessConfig: {
        storedKey: "automatic_process_config_v0",
        test: isAutomaticProcessConfig,
        defaultValue: () => ({}),
    },
    legacyAutomaticProcessConfig: {
        storedKey: "automatic_process_config",
        test: isLegacyAutomaticProcessConfig,
        defaultValue: () => ({ automaticDeburringEnabled: false, manualDeburringEnabled: false }),
    },
    defaultSheetMaterialId: { storedKey: "default_sheet_material_id", test: isString, defaultValue: legacyMaterialId },
    defaultBendLineEngravingMode: {
        storedKey: "default_bend_line_engraving_mode",
        test: isBendLineEngravingMode,
        defaultValue: () => "none",
    },
    // Taken as the shared data takes it, so that a stored value that entry
    // refuses falls back here.
    bendLineEngravingLength: {
        storedKey: "bend_line_engraving_length",
        test: isBendLineEngravingLength,
        defaultValue: () => 0,
    },
    lstConfigJson: { storedKey: "lst_config_json", test: isString, defaultValue: () => "" },
};

const prefix = "gui_local_settings_";

export type { LegacyAutomaticProcessConfig };

export function readSetting<K extends keyof GuiLocalSettings>(key: K): GuiLocalSettings[K];
export function readSetting(key: keyof GuiLocalSettings): unknown {
    const entry = entries[key] as Entry<unknown>;
    const text = kelo.io.settings.read(prefix + entry.storedKey);
    if (typeof text === "string") {
        try {
            const value: unknown = JSON.parse(text);
            if (entry.test(value)) {
                return value;
            }
        } catch (e) {
            kelo.util.warn("Local setting " + key + " invalid: " + text);
        }
    }
    return entry.defaultValue();
}

export function writeSetting<K extends keyof GuiLocalSettings>(key: K, value: GuiLocalSettings[K]): void {
    kelo.io.settings.write(prefix + entries[key].storedKey, JSON.stringify(value));
}
