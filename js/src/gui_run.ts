// Run when the interactive edition starts: a warning about faulty tables,
// then the files named on the command line opened into the graph.

import { openFiles } from "qrc:/js/src/gui_io_filesystem.js";
import type { FileResult } from "qrc:/js/src/gui_io_filesystem.js";

export function run(): FileResult {
    const errors = kelo.tables.findErrors();
    if (errors.length > 0) {
        kelo.util.warn(kelo.util.translate("TablesInconsistent") + ": " + JSON.stringify(errors));
    }
    const paths = kelo.sharedData.positionalArguments();
    if (paths.length === 0) {
        return { success: false, path: "", graphUuid: kelo.graph.currentUuid() };
    }
    return openFiles(paths);
}
