// The export of the interactive edition: the project's documents and data
// files in one folder per project below a folder the user picks.

import { readCalcSettings } from "../lib/calc_settings.js";
import { askQuestion, getDirectoryPath, showError } from "../lib/gui_utils.js";
import { isExportReady } from "../lib/manufacturing_state_util.js";
import { getSettingOrDefault } from "../lib/settings_table.js";
import { cleanFileName, elide, isString, readSetting, renderDefaultPng, writeSetting } from "../lib/utils.js";
import { isComponentArticle, isSemimanufacturedArticle } from "../lib/graph_utils.js";
import { sceneForVertex } from "../lib/node_utils.js";
import { getArticleName, getArticleSignatureVertex } from "../lib/workstep_util.js";
import { createBendDrawing } from "./export_bend_drawing.js";
import { createCoatingDetails } from "./export_coating_details.js";
import { exportJoiningView } from "./export_joining_view.js";
import { createJobCard } from "./export_job_card.js";
import type { ExportSettings } from "./gui_export_settings.js";
import { createEntry, createCsv } from "./export_bom.js";
import { createCalcCache } from "./export_calc_cache.js";
import { createInternalCalc } from "./export_calculation.js";
import { writeFile } from "./export_fs_util.js";
import { createGraphRepresentation } from "./export_graph_representation.js";
import { scaleDataConfigOf } from "./gui_erp_export.js";
import { readExportSettings } from "./gui_export_settings.js";
import { createQuotation } from "./gui_export_quotation.js";
import { guiConstraintLevelMap, guiReplyStateLevelMap } from "./gui_manufacturing_state.js";

const t = (key: string) => kelo.util.translate(key);

const baseDirKey = "last_export_base_dir";

function isGraphExportReady(): boolean {
    return kelo.graph
        .vertices()
        .every((vertex) => isExportReady(vertex, guiReplyStateLevelMap, guiConstraintLevelMap));
}

// The project's folder name; never one that would name the base folder or
// its parent, since an existing folder of that name is removed.
function projectDirName(): string {
    const settings = readExportSettings();
    const name = kelo.graph.userData()["name"];
    const elided = elide(isString(name) ? name : "", settings.nameElisionMode, settings.nameElisionThreshold);
    const cleaned = cleanFileName(elided);
    return cleaned === "" || cleaned === "." || cleaned === ".." ? t("Unknown") : cleaned;
}

function writePdf(dir: string, name: string, rows: readonly (readonly object[])[]): boolean {
    const pdf = kelo.documentCreator.renderIntoPdf(rows, { orientation: "portrait" });
    return writeFile(dir, name, "pdf", pdf) !== undefined;
}

// A transform node that colours faces of its part: what the coating details
// describe.
function isCoatingVertex(vertex: kelo.Vertex): boolean {
    return kelo.node.workStepType(vertex) === "transform"
        && kelo.node.assembly(vertex) !== undefined
        && kelo.node.commands(vertex).some((command) => command.type === "setColor");
}

// The files of one article the settings ask for; false when one of them
// could not be written.
function writeArticleFiles(article: readonly kelo.Vertex[], index: number, dir: string,
    settings: ExportSettings): boolean {
    const signature = getArticleSignatureVertex(article);
    const name = cleanFileName(String(index + 1) + "_" + (getArticleName(signature) || t("Unknown")));
    const articleDir = settings.createArticleDir ? dir + "/" + name : dir;
    let success = true;
    const write = (suffix: string, extension: string, data: ArrayBuffer | string) => {
        success = writeFile(articleDir, name + suffix, extension, data) !== undefined && success;
    };
    const output = kelo.node.assembly(signature);
    const input = kelo.node.inputAssembly(signature);
    if (settings.threeDimStepGenerated && output !== undefined) {
        write("", "step", kelo.geo.assembly.createStep(output));
    }
    if (settings.threeDimStepInput && input !== undefined) {
        write("_input", "step", kelo.geo.assembly.createStep(input));
    }
    const picture = output !== undefined ? output : input;
    if (settings.threeDimPng && picture !== undefined) {
        write("", "png", renderDefaultPng(picture));
    }
    article.filter((vertex) => kelo.node.twoDimRep(vertex) !== undefined).forEach((vertex) => {
        const type = kelo.node.workStepType(vertex);
        const suffix = type === "sheetBending" ? "_bending" : "_cutting";
        const cutting = type !== "sheetBending";
        const scene = sceneForVertex(vertex, { bendLineShowLabels: true, bendLineShowAffectedSegments: true });
        if (settings.twoDimSvg) {
            write(suffix, "svg", kelo.geo.util.renderScene(scene, "svg", {}));
        }
        if (cutting ? settings.twoDimDxfCutting : settings.twoDimDxfBending) {
            write(suffix, "dxf", kelo.geo.util.renderScene(scene, "dxf", {}));
        }
        if (cutting ? settings.twoDimGeoCutting : settings.twoDimGeoBending) {
            write(suffix, "geo", kelo.geo.util.renderScene(scene, "geo", {}));
        }
        if (settings.bendDrawing && type === "sheetBending") {
            success = writePdf(articleDir, name + "_bend_drawing", createBendDrawing(vertex)) && success;
        }
    });
    if (settings.coatingDetails) {
        article.filter(isCoatingVertex).forEach((vertex, coatingIndex) => {
            const suffix = "_coating_details" + (coatingIndex === 0 ? "" : "_" + String(coatingIndex + 1));
            success = writePdf(articleDir, name + suffix, createCoatingDetails(vertex)) && success;
        });
    }
    // Each page in a folder of its own: the pages of two articles would
    // otherwise share one folder of data files.
    const joinings = article.filter((vertex) => kelo.node.workStepType(vertex) === "joining");
    if (settings.joiningInstructions && joinings.length > 0) {
        const joiningDir = articleDir + "/" + name + "_joining_instructions";
        success = exportJoiningView(joiningDir, joinings[joinings.length - 1]) !== undefined && success;
    }
    if (settings.jobCards) {
        success = writePdf(articleDir, name + "_job_card", createJobCard(article.slice())) && success;
    }
    return success;
}

// Whether everything the export settings ask for was written; false as well
// when nothing was written because the graph is empty, not fit for export,
// or the user cancelled.
export function runGuiExport(): boolean {
    if (kelo.graph.vertices().length === 0) {
        return false;
    }
    if (!isGraphExportReady()) {
        showError(t("export_failed"), t("graph_not_export_ready"));
        return false;
    }
    const baseDir = getDirectoryPath(t("ExportDirectory"), readSetting(baseDirKey, "", isString));
    if (baseDir === undefined) {
        return false;
    }
    writeSetting(baseDirKey, baseDir);
    const dir = baseDir + "/" + projectDirName();
    if (kelo.io.fs.exists(dir)) {
        if (!askQuestion(t("ExportDirectory"), t("ErrorOverwritingExportDir") + ": " + dir)) {
            return false;
        }
        if (!kelo.io.fs.rm(dir)) {
            showError(t("export_failed"), t("ErrorOverwritingExportDir") + ": " + dir);
            return false;
        }
    }
    const settings = readExportSettings();
    const cache = createCalcCache();
    let success = true;
    kelo.graph.articles()
        .filter((article) => article.length > 0 && !isSemimanufacturedArticle(article))
        .forEach((article, index) => {
            success = writeArticleFiles(article, index, dir, settings) && success;
        });
    const calcDir = dir + "/" + cleanFileName(t("Calculation"));
    if (settings.calculation) {
        success = writePdf(calcDir, t("Calculation"), createInternalCalc([], cache)) && success;
    }
    if (settings.quotation) {
        const quotation = createQuotation(cache);
        if (quotation !== undefined) {
            success = writePdf(calcDir, t("Quotation"), quotation) && success;
        }
    }
    if (settings.erpInputData) {
        const representation = createGraphRepresentation(scaleDataConfigOf(readCalcSettings()), undefined, cache);
        success = writeFile(dir, "graph", "json", JSON.stringify(representation)) !== undefined && success;
    }
    if (settings.bomCsv) {
        const articles = kelo.graph.articles().filter((article) => isComponentArticle(article));
        const entries = articles.map((article, itemNumber) => createEntry(article, itemNumber, cache));
        success = writeFile(dir, "bom", "csv", createCsv(entries, getSettingOrDefault("csvLocale"))) !== undefined
            && success;
    }
    kelo.util.info(t("InfoExportFinished") + ": " + dir);
    return success;
}
