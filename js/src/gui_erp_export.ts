// The ERP export of the interactive edition: the graph representation posted
// to the server and written to the file that the script argument
// "erpExportConfig" names.

import { getScriptArg } from "qrc:/js/lib/script_args.js";
import { readCalcSettings } from "qrc:/js/lib/calc_settings.js";
import type { CalcSettings } from "qrc:/js/lib/calc_settings.js";
import { showWarning } from "qrc:/js/lib/gui_utils.js";
import { getArticleName } from "qrc:/js/lib/workstep_util.js";
import { createGraphRepresentation } from "qrc:/js/src/export_graph_representation.js";
import type { ScaleDataConfig } from "qrc:/js/src/export_graph_representation.js";

// The scale data the calculation settings ask for.
export function scaleDataConfigOf(settings: CalcSettings): ScaleDataConfig {
    switch (settings.scaleValueMode) {
        case "relative":
            return { type: "relativeValues", values: settings.baseScaleValues.slice() };
        case "absolute":
            return { type: "absoluteValues", values: settings.baseScaleValues.slice() };
        default:
            return { type: "none", values: settings.baseScaleValues.slice() };
    }
}

function logOutcome(success: boolean, where: string): void {
    if (success) {
        kelo.util.info(kelo.util.translate("erp_export_successful") + ": " + where);
    } else {
        kelo.util.error(kelo.util.translate("erp_export_failed") + ": " + where);
    }
}

// Whether every target that is given was reached.
export function run(): boolean {
    const config = getScriptArg("erpExportConfig");
    if (config === undefined) {
        return false;
    }
    const maxLength = config.articleNameMaxLength;
    if (maxLength !== undefined) {
        const tooLong = kelo.graph
            .articles()
            .map((article) => getArticleName(article[0]))
            .filter((name) => name.length > maxLength);
        if (tooLong.length > 0) {
            showWarning(kelo.util.translate("erp_export_failed"), tooLong.slice(0, 20).join("\n"));
            kelo.util.warn("Article names longer than " + maxLength + ": " + tooLong.slice(0, 20).join(", "));
            return false;
        }
    }
    const json = JSON.stringify(createGraphRepresentation(scaleDataConfigOf(readCalcSettings())));
    let success = true;
    if (config.serverUrl !== undefined) {
        const reply = kelo.io.net.http.post(config.serverUrl, "application/json", json);
        logOutcome(reply.errorCode === 0, config.serverUrl);
        success = success && reply.errorCode === 0;
    }
    if (config.filePath !== undefined) {
        const written = kelo.io.fs.writeFile(config.filePath, json);
        logOutcome(written, config.filePath);
        success = success && written;
    }
    return success;
}
