// The configuration of the Dorvel order interface, kept as JSON text in the
// settings table.

import { getSettingOrDefault } from "qrc:/js/lib/settings_table.js";
import { parseJson } from "qrc:/js/lib/utils.js";

export interface DrvGuiExportSettings {
    // A fixed customer number for every export; absent for none.
    customerNumberOverride?: number;
}

export interface DrvConfig {
    guiExportSettings?: DrvGuiExportSettings;
}

export function isDrvConfig(value: unknown): value is DrvConfig {
    if (typeof value !== "object" || value === null || Array.isArray(value)) {
        return false;
    }
    const settings = (value as { [key: string]: unknown }).guiExportSettings;
    if (settings === undefined) {
        return true;
    }
    if (typeof settings !== "object" || settings === null || Array.isArray(settings)) {
        return false;
    }
    const override = (settings as { [key: string]: unknown }).customerNumberOverride;
    return override === undefined || typeof override === "number";
}

export function readDrvConfig(): DrvConfig {
    const text = getSettingOrDefault("thirdPartyErpInterfaceConfig");
    const config = typeof text === "string" && text !== "" ? parseJson(text, isDrvConfig) : undefined;
    return config === undefined ? {} : config;
}
