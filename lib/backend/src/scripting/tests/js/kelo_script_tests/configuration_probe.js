// Questions the configuration tests ask of the tables after a run of the
// configuration, answered on the real tables object.

import { TableType } from "qrc:/js/lib/generated/enum.js";
import { getSettingOrDefault } from "qrc:/js/lib/settings_table.js";

export function typesWithoutInternalTable() {
    return Array.from(TableType).filter((type) => !kelo.tables.isInternalTable(type));
}

export function migrationVersion() {
    return getSettingOrDefault("tableMigrationVersion");
}

// Every table in force, as one text to compare runs by.
export function snapshot() {
    return JSON.stringify(Array.from(TableType).map((type) => kelo.tables.get(type)));
}

export function content(type) {
    return kelo.tables.get(type).content;
}

export function setInternal(type, rows) {
    kelo.tables.setInternalTable({ type, content: rows });
}

// For each process type: whether the process table in force has a row of
// it, and whether the default table does.
export function processTypesPresent(types) {
    const has = (rows, type) => rows.some((row) => row.type === type);
    const current = kelo.tables.get("process").content;
    const defaults = kelo.tables.getDefault("process").content;
    return types.map((type) => [type, has(current, type), has(defaults, type)]);
}

// The processes of the given types that the default table of `table` has a
// row for, but the table in force has not.
export function missingProcessRows(table, types) {
    const processes = kelo.tables.get("process").content.filter((row) => types.indexOf(row.type) >= 0);
    const current = kelo.tables.get(table).content;
    const defaults = kelo.tables.getDefault(table).content;
    return processes
        .filter((process) => defaults.some((row) => row.processId === process.identifier)
            && !current.some((row) => row.processId === process.identifier))
        .map((process) => process.identifier);
}
