// Replaces internal tables by the JSON or CSV files of a folder and commits
// them: dbsync <folder>, one file per table type named after the type
// ("sheet.json", "process.csv", ...).
//
// Either every table of the folder goes to the storage or none does: a file
// that cannot be read or parsed, or tables that do not fit together, leave the
// tables as they were. A file of the folder that is no table file of a type
// (a name of no type, "Surcharge.csv", "surcharges.csv", or the file of an
// external table) is taken by no table: the log and the run's answer name it
// and say why, beside the files that were taken.

import type { TableType } from "qrc:/js/lib/generated/enum.js";
import { TableType as TableTypes } from "qrc:/js/lib/generated/enum.js";
import type { AnyTable } from "qrc:/js/lib/generated/typeguard.js";
import { getSettingOrDefault } from "qrc:/js/lib/settings_table.js";
import { isTable, tableText } from "qrc:/js/lib/table_utils.js";
import { assertDebug, parseCsvTable } from "qrc:/js/lib/utils.js";
import { convertToAnyTable, holdsNonFiniteNumber, namesEveryMember } from "qrc:/js/src/table_import.js";

function abort(message: string): never {
    return kelo.throwError(message + "  Abort.");
}

function checkPreconditions(): string {
    const args = kelo.sharedData.positionalArguments();
    if (args.length !== 1) {
        abort("Expecting one positional argument: /path/to/table/directory.");
    }
    if (kelo.tables.permissions().write !== true) {
        abort("Database access has no write permission.");
    }
    if (kelo.tables.findErrors().length !== 0) {
        abort("Database inconsistent.");
    }
    const directory = args[0];
    if (typeof directory !== "string" || !kelo.io.fs.exists(directory)) {
        abort("Directory not found: " + String(directory) + ".");
    }
    return directory;
}

// The files of the folder and what became of them, as the run answers.
export interface SyncAnswer {
    taken: string[];
    notTaken: { file: string; reason: string }[];
}

function fileName(path: string): string {
    return path.substring(path.lastIndexOf("/") + 1);
}

// Why a file of the folder that is a candidate of no table type is taken by
// none, with the type its name comes closest to: the same name in another
// case, or with a plural "s".
function reasonNoTableType(name: string): string {
    const dot = name.lastIndexOf(".");
    const stem = (dot < 0 ? name : name.substring(0, dot)).toLowerCase();
    let close: TableType | undefined;
    for (const type of TableTypes) {
        const lower = type.toLowerCase();
        if (close === undefined && (stem === lower || stem === lower + "s")) {
            close = type;
        }
    }
    const form = "a table file is named after its table type and ends in \".json\" or \".csv\"";
    if (close === undefined) {
        return "no table type is named so: " + form;
    }
    return "no table type is named so: " + form + "; the table " + close + " is read from \"" + close
        + ".json\" or \"" + close + ".csv\"";
}

// The candidate files of a type in the order they are read; a type written in
// lower case already is named twice, as on systems whose file names ignore case.
function candidateFiles(directory: string, type: TableType): string[] {
    const result: string[] = [];
    for (const extension of ["json", "csv"]) {
        for (const name of [type as string, type.toLowerCase()]) {
            result.push(directory + "/" + name + "." + extension);
        }
    }
    return result;
}

// A number that is not finite (a JSON null reads as NaN) makes a file no
// table, as a value of the wrong kind does.
function parseTable(type: TableType, path: string, text: string): AnyTable | undefined {
    if (path.endsWith(".json")) {
        const table = kelo.tables.parseJson(type, text);
        assertDebug(() => table === undefined || (table.type === type && isTable(type, table.content)),
            "Parse result inconsistent");
        return table === undefined || holdsNonFiniteNumber(type, table.content) ? undefined : table;
    }
    const csv = parseCsvTable(text, getSettingOrDefault("csvLocale"));
    // Without rows the column names are all there is to tell a table of the
    // type from a file cut short within its first line or of another table.
    if (csv === undefined || (csv.rows.length === 0 && !namesEveryMember(type, csv.columns))) {
        return undefined;
    }
    return convertToAnyTable({ type, content: csv.rows });
}

// The internal table of a type as it is before the run, to put back on failure.
function snapshot(type: TableType): AnyTable | undefined {
    return kelo.tables.isInternalTable(type) ? kelo.tables.get(type) : undefined;
}

function restore(type: TableType, table: AnyTable | undefined): void {
    if (table === undefined) {
        kelo.tables.removeInternalTable(type);
    } else {
        kelo.tables.setInternalTable(table);
    }
}

export function run(): SyncAnswer {
    const directory = checkPreconditions();
    const listed = kelo.io.fs.fileNames(directory);
    if (listed === undefined) {
        abort("Directory not found: " + directory + ".");
    }
    const updates: { type: TableType; table: AnyTable; path: string }[] = [];
    const notTaken: { path: string; reason: string }[] = [];
    const candidates: string[] = [];
    let failed = false;
    for (const type of TableTypes) {
        const paths = candidateFiles(directory, type);
        candidates.push(...paths);
        if (kelo.tables.isExternalTable(type)) {
            kelo.util.warn("Skipping external table " + type);
            for (const path of paths.filter((path, index) => paths.indexOf(path) === index)) {
                if (kelo.io.fs.exists(path)) {
                    notTaken.push({ path, reason: "the table " + type + " is an external table" });
                }
            }
            continue;
        }
        for (const path of paths) {
            if (!kelo.io.fs.exists(path)) {
                continue;
            }
            const data = kelo.io.fs.readFile(path);
            if (data === undefined) {
                kelo.util.error("Cannot read file: " + path);
                failed = true;
                continue;
            }
            const text = tableText(data);
            const table = text === undefined ? undefined : parseTable(type, path, text);
            if (table === undefined || !isTable(type, table.content)) {
                kelo.util.error("Cannot parse table: " + path);
                failed = true;
                continue;
            }
            // A later file of the same type wins.
            const index = updates.findIndex((update) => update.type === type);
            if (index >= 0) {
                const earlier = updates.splice(index, 1)[0];
                if (earlier.path !== path) {
                    notTaken.push({ path: earlier.path, reason: "the table " + type + " is read from the later file "
                        + fileName(path) });
                }
            }
            updates.push({ type, table, path });
            kelo.util.info("Table updated (commit pending): " + type);
        }
    }
    for (const name of listed) {
        if (candidates.indexOf(directory + "/" + name) < 0) {
            notTaken.push({ path: directory + "/" + name, reason: reasonNoTableType(name) });
        }
    }
    for (const entry of notTaken) {
        kelo.util.warn("File not taken: " + entry.path + ": " + entry.reason);
    }
    if (failed) {
        abort("Failed to parse at least one table.");
    }
    const previous = updates.map((update) => ({ type: update.type, table: snapshot(update.type) }));
    for (const update of updates) {
        kelo.tables.setInternalTable(update.table);
    }
    const errors = kelo.tables.findErrors();
    if (errors.length !== 0) {
        for (const entry of previous) {
            restore(entry.type, entry.table);
        }
        kelo.throwError("Database errors found.  Abort.\nFound errors:\n" + JSON.stringify(errors, null, "\t"));
    }
    kelo.tables.commit();
    kelo.util.info("Database synchronization complete.");
    return {
        taken: updates.map((update) => fileName(update.path)),
        notTaken: notTaken.map((entry) => ({ file: fileName(entry.path), reason: entry.reason })),
    };
}
