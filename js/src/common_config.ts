// The configuration steps that the command-line program and the interactive
// edition share.

import { TableType } from "qrc:/js/lib/generated/enum.js";
import { run as runTableMigration } from "./table_migration.js";

// Every type gets a table, an empty default included, so that users see and
// edit every type. The default goes back unread: its rows never become
// script values here.
export function populateInternalTables(): void {
    for (const type of TableType) {
        if (!kelo.tables.isExternalTable(type) && !kelo.tables.isInternalTable(type)) {
            kelo.tables.setInternalTable(kelo.tables.getDefault(type));
        }
    }
}

export function populateSharedData(): void {
}

export function migrateInternalTables(): void {
    runTableMigration();
}
