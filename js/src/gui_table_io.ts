// The table menu of the interactive edition: every table in the table
// storage's own versioned form in one file, and tables one file each as JSON
// or CSV. Tables set by a script for this run only (external tables) are not
// the user's tables and are never written; the setting table holds the
// installation's settings and is left out of the per-table files.

import type { TableType } from "qrc:/js/lib/generated/enum.js";
import { TableType as TableTypes } from "qrc:/js/lib/generated/enum.js";
import { createDropDownRow } from "qrc:/js/lib/gui_form_widget.js";
import { getDirectoryPath, getOpenFilePath, getSaveFilePath, showError, showFormWidget, showWarning } from "qrc:/js/lib/gui_utils.js";
import { getSettingOrDefault } from "qrc:/js/lib/settings_table.js";
import { toCsvString } from "qrc:/js/lib/utils.js";
import type { CsvCell } from "qrc:/js/lib/utils.js";
import {
    importCsvTables as importCsv,
    importJsonTables as importJson,
    importTablesFromHttpServer as importFromServer,
} from "qrc:/js/src/table_import.js";

// The folder of the last per-table export, and the last file of all tables.
const lastDirKey = "table_io_export_dir_path";
const lastFileKey = "table_io_file_path";

function storedPath(key: string): string {
    const stored = kelo.io.settings.read(key);
    return typeof stored === "string" ? stored : "";
}

function lastDir(): string {
    return storedPath(lastDirKey);
}

function rememberDir(path: string): void {
    const slash = path.lastIndexOf("/");
    kelo.io.settings.write(lastDirKey, slash > 0 ? path.slice(0, slash) : path);
}


function withExtension(path: string, extension: string): string {
    return path.toLowerCase().endsWith(extension) ? path : path + extension;
}

function internalTypes(): TableType[] {
    return Array.from(TableTypes).filter((type) => !kelo.tables.isExternalTable(type));
}

// The types that get a file of their own.
function fileTypes(): TableType[] {
    return internalTypes().filter((type) => type !== "setting");
}

function reportWriteError(path: string): void {
    showError(kelo.util.translate("table_export"), kelo.util.translate("ErrorWritingFile") + ": " + path);
}

export function exportTablesToFile(): boolean {
    const chosen = getSaveFilePath(kelo.util.translate("tables_save_to_file"), storedPath(lastFileKey), "*.dat");
    if (chosen === undefined) {
        return false;
    }
    const path = withExtension(chosen, ".dat");
    kelo.io.settings.write(lastFileKey, path);
    if (!kelo.io.fs.writeFile(path, kelo.tables.serialize(internalTypes()))) {
        reportWriteError(path);
        return false;
    }
    return true;
}

export function importTablesFromFile(): boolean {
    const path = getOpenFilePath(kelo.util.translate("tables_load_from_file"), storedPath(lastFileKey), "*.dat");
    if (path === undefined) {
        return false;
    }
    kelo.io.settings.write(lastFileKey, path);
    const data = kelo.io.fs.readFile(path);
    const tables = data === undefined ? undefined : kelo.tables.deserialize(data);
    if (tables === undefined) {
        showError(kelo.util.translate("table_import_error"), kelo.util.translate("no_valid_table_found") + ": " + path);
        return false;
    }
    for (const table of tables) {
        kelo.tables.setInternalTable(table);
    }
    kelo.tables.commit();
    if (kelo.tables.findErrors().length !== 0) {
        showWarning(kelo.util.translate("tables_inconsistent_title"), kelo.util.translate("tables_inconsistent_text."));
    }
    return true;
}

export function importJsonTables(): void {
    importJson();
}

export function importCsvTables(): void {
    importCsv();
}

export function importTablesFromHttpServer(): void {
    importFromServer();
}

function jsonText(type: TableType): string {
    return kelo.tables.toJson(type);
}

function isCell(value: unknown): value is CsvCell {
    return value === undefined || typeof value === "string" || typeof value === "number" || typeof value === "boolean";
}

// A header of the first row's member names, then one line per row; members
// that are no plain value are written as their JSON text.
function csvText(type: TableType): string {
    const content = kelo.tables.get(type).content as unknown as readonly { [member: string]: unknown }[];
    if (content.length === 0) {
        return "";
    }
    const members = Object.keys(content[0]);
    const rows: CsvCell[][] = [members];
    for (const row of content) {
        rows.push(members.map((member) => {
            const value = row[member];
            return isCell(value) ? value : JSON.stringify(value);
        }));
    }
    return toCsvString(rows, getSettingOrDefault("csvLocale"));
}

function writeTables(types: readonly TableType[], dir: string, extension: string, text: (type: TableType) => string): boolean {
    let written = true;
    for (const type of types) {
        const path = dir + "/" + type + extension;
        if (!kelo.io.fs.writeFile(path, text(type))) {
            reportWriteError(path);
            written = false;
        }
    }
    return written;
}

function exportAll(extension: string, text: (type: TableType) => string): boolean {
    const dir = getDirectoryPath(kelo.util.translate("export_all_tables"), lastDir());
    if (dir === undefined) {
        return false;
    }
    kelo.io.settings.write(lastDirKey, dir);
    if (!kelo.io.fs.mkpath(dir)) {
        reportWriteError(dir);
        return false;
    }
    return writeTables(fileTypes(), dir, extension, text);
}

// One table, picked among those that get a file, saved where the user says.
function exportOne(extension: string, text: (type: TableType) => string): boolean {
    const types = fileTypes();
    const values = showFormWidget([createDropDownRow({
        key: "type",
        name: kelo.util.translate("table"),
        values: types,
        toId: (type: TableType) => type,
        toName: (type: TableType) => kelo.tables.name(type),
        computeInitialValueIndex: () => 0,
    })]);
    if (values === undefined) {
        return false;
    }
    const type = types.find((candidate) => candidate === values["type"]);
    if (type === undefined) {
        return kelo.throwError("Return value invalid");
    }
    const chosen = getSaveFilePath(kelo.util.translate("export_table"), lastDir() + "/" + type + extension,
        "*" + extension);
    if (chosen === undefined) {
        return false;
    }
    const path = withExtension(chosen, extension);
    rememberDir(path);
    if (!kelo.io.fs.writeFile(path, text(type))) {
        reportWriteError(path);
        return false;
    }
    return true;
}

export function exportJsonTables(): boolean {
    return exportAll(".json", jsonText);
}

export function exportJsonTable(): boolean {
    return exportOne(".json", jsonText);
}

export function exportCsvTables(): boolean {
    return exportAll(".csv", csvText);
}

export function exportCsvTable(): boolean {
    return exportOne(".csv", csvText);
}
