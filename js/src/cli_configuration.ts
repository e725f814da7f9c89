// The command-line configuration, run once the table storage is online. The
// tables it changes reach the storage with the next commit.

import { migrateInternalTables, populateInternalTables, populateSharedData } from "./common_config.js";

export function run(): object {
    populateInternalTables();
    populateSharedData();
    migrateInternalTables();
    return {};
}
