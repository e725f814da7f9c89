// The interactive edition's configuration script: tables completed and
// migrated, shared data from the installation's local settings, and the
// menu of scripts the edition offers.

import { getScriptArg } from "qrc:/js/lib/script_args.js";
import { createUpdatedSharedData } from "qrc:/js/lib/shared_data.js";
import type { AutomaticProcessConfig } from "qrc:/js/lib/shared_data.js";
import { migrateInternalTables, populateInternalTables } from "qrc:/js/src/common_config.js";
import { readSetting } from "qrc:/js/src/gui_local_settings.js";
import { convertLegacyAutomaticProcessConfig } from "qrc:/js/lib/graph_post_processing.js";

export interface ScriptEntry {
    // A code point of the icon font.
    icon?: number;
    name: string;
    modulePath: string;
    functionName: string;
    shortcut?: string;
}

function entry(name: string, modulePath: string, functionName: string, shortcut?: string): ScriptEntry {
    const result: ScriptEntry = { name: kelo.util.translate(name), modulePath, functionName };
    if (shortcut !== undefined) {
        result.shortcut = shortcut;
    }
    return result;
}

const tableMenu: readonly [string, string][] = [
    ["ExportTablesToFile", "exportTablesToFile"],
    ["ImportTablesFromFile", "importTablesFromFile"],
    ["ImportJsonTables", "importJsonTables"],
    ["ImportCsvTables", "importCsvTables"],
    ["ImportTablesFromHttpServer", "importTablesFromHttpServer"],
    ["ExportJsonTables", "exportJsonTables"],
    ["ExportJsonTable", "exportJsonTable"],
    ["ExportCsvTables", "exportCsvTables"],
    ["ExportCsvTable", "exportCsvTable"],
];

function mayWriteTables(): boolean {
    return kelo.tables.permissions()["write"] === true;
}

export function createScriptsSection(): ScriptEntry[] {
    const internal = "src/gui_internal.js";
    const scripts: ScriptEntry[] = [
        entry("ShortenArticleNames", internal, "showArticleNameElisionDialog"),
        entry("EditCalculationSettings", internal, "showCalcSettingsDialog"),
        entry("EditExportSettings", internal, "showExportSettingsDialog", "Shift+Ctrl+E"),
        entry("Export", "src/gui_export.js", "runGuiExport", "Ctrl+E"),
    ];
    const erp = getScriptArg("erpExportConfig");
    if (erp !== undefined && (erp.serverUrl !== undefined || erp.filePath !== undefined)) {
        scripts.push(entry("ErpExport", "src/gui_erp_export.js", "run"));
    }
    if (mayWriteTables()) {
        scripts.push(entry("DorvelErpSettings", "opt/erp/dorvel_gui.js", "editDorvelConfig"));
    }
    scripts.push(entry("DorvelErpExport", "opt/erp/dorvel_gui.js", "run"));
    scripts.push(entry("UnfoldOutput", "opt/http_service/gui_export.js", "createUnfoldOutput"));
    scripts.push(entry("NestorOutput", "opt/http_service/gui_export.js", "createNestorOutput"));
    scripts.push(entry("AssemblyTreeOutput", "opt/http_service/gui_export.js", "createAssemblyTreeOutput"));
    scripts.push(entry("SetDefaultValues", internal, "showNodeUserDataDefaultValuesDialog"));
    scripts.push(entry("EditBendLineEngravingSettings", internal, "showBendLineEngravingConfigDialog"));
    scripts.push(entry("EditAutomaticProcesses", internal, "editAutomaticProcessConfig"));
    if (mayWriteTables()) {
        for (const [name, functionName] of tableMenu) {
            scripts.push(entry(name, "src/gui_table_io.js", functionName));
        }
    }
    scripts.push(entry("CreateLProfile", internal, "createLProfilePart"));
    scripts.push(entry("CreateTube", internal, "createTube"));
    return scripts;
}

function automaticProcessConfig(): AutomaticProcessConfig {
    const current = readSetting("automaticProcessConfig");
    return Object.keys(current).length > 0
        ? current
        : convertLegacyAutomaticProcessConfig(readSetting("legacyAutomaticProcessConfig"));
}

function writeSharedData(): void {
    let data = kelo.sharedData.read();
    data = createUpdatedSharedData("sheetMergingEnabled", readSetting("sheetMergingEnabled"), data);
    data = createUpdatedSharedData("automaticProcessConfig", automaticProcessConfig(), data);
    const materialId = readSetting("defaultSheetMaterialId");
    data = createUpdatedSharedData("defaultSheetMaterialId", materialId === "" ? undefined : materialId, data);
    data = createUpdatedSharedData("defaultBendLineEngravingMode", readSetting("defaultBendLineEngravingMode"), data);
    data = createUpdatedSharedData("bendLineEngravingLength", readSetting("bendLineEngravingLength"), data);
    kelo.sharedData.write(data);
}

export function run(): { scripts: ScriptEntry[] } {
    populateInternalTables();
    writeSharedData();
    migrateInternalTables();
    kelo.tables.commit();
    // Size 0 keeps every step.
    kelo.graphManipulator.setMaxHistorySize(0);
    return { scripts: createScriptsSection() };
}
