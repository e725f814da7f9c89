// fenra's configuration of the interactive edition: the default one with the
// scale-price export added to the scripts.

import { run as runDefault } from "qrc:/js/src/gui_configuration.js";
import type { ScriptEntry } from "qrc:/js/src/gui_configuration.js";

export function run(): { scripts: ScriptEntry[] } {
    const configuration = runDefault();
    configuration.scripts.push({
        icon: 0xe138,
        name: "Artikel CSV Export",
        modulePath: "article_csv_export.js",
        functionName: "run",
    });
    return configuration;
}
