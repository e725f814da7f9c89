// Replaces internal tables by the JSON or CSV files of a folder and commits
// them: dbsync <folder>, one file per table type named after the type
// ("sheet.json", "process.csv", ...).
//
// Either every table of the folder goes to the storage or none does: a file
// that cannot be read or parsed, or tables that do not fit together, leave the
// tables as they were.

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

export function run(): void {
    const directory = checkPreconditions();
    const updates: { type: TableType; table: AnyTable }[] = [];
    let failed = false;
    for (const type of TableTypes) {
        if (kelo.tables.isExternalTable(type)) {
            kelo.util.warn("Skipping external table " + type);
            continue;
        }
        for (const path of candidateFiles(directory, type)) {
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
                updates.splice(index, 1);
            }
            updates.push({ type, table });
            kelo.util.info("Table updated (commit pending): " + type);
        }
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
}
