// Scale prices per article for fenra: one CSV file per laser-cut or joined
// article, one row per quantity of the calculation settings, prices per piece.

import { getDirectoryPath } from "qrc:/js/lib/gui_utils.js";
import { readCalcSettings } from "qrc:/js/lib/calc_settings.js";
import { isJoiningArticle } from "qrc:/js/lib/graph_utils.js";
import { getSettingOrDefault } from "qrc:/js/lib/settings_table.js";
import { readSetting, toCsvString, writeSetting, isString } from "qrc:/js/lib/utils.js";
import type { CsvCell } from "qrc:/js/lib/utils.js";
import { getArticleName } from "qrc:/js/lib/workstep_util.js";
import {
    computeArticleManufacturingPriceExclSurcharges,
    computeRecursiveArticleScaleSellingPrice,
    computeScaleValues,
} from "qrc:/js/src/export_calc_costs.js";
import { createCalcCache } from "qrc:/js/src/export_calc_cache.js";
import { writeFile } from "qrc:/js/src/export_fs_util.js";

export const scalePriceColumns = [
    "scaleValue",
    "scaleSellingPricePerPiece",
    "manufacturingPriceExclSurchargesPerPiece",
] as const;

const pathSettingKey = "fenra_article_csv_export_path";

function perPiece(value: number | undefined, q: number): number | undefined {
    return value === undefined || q === 0 ? undefined : value / q;
}

function isExported(article: readonly kelo.Vertex[]): boolean {
    return article.some((vertex) => kelo.node.workStepType(vertex) === "sheetCutting") || isJoiningArticle(article);
}

// The files written, one per exported article.
export function writeArticleCsvFiles(dir: string): string[] {
    const settings = readCalcSettings();
    const locale = getSettingOrDefault("csvLocale");
    const cache = createCalcCache();
    const written: string[] = [];
    for (const article of kelo.graph.articles().filter(isExported)) {
        const rows: CsvCell[][] = [scalePriceColumns.slice()];
        for (const q of computeScaleValues(kelo.node.multiplicity(article[0]), settings)) {
            rows.push([
                q,
                perPiece(computeRecursiveArticleScaleSellingPrice(article, q, cache), q),
                perPiece(computeArticleManufacturingPriceExclSurcharges(article, q, cache), q),
            ]);
        }
        const path = writeFile(dir, getArticleName(article[0]), "csv", toCsvString(rows, locale));
        if (path !== undefined) {
            written.push(path);
        }
    }
    return written;
}

export function run(): void {
    if (kelo.graph.articles().length === 0) {
        return;
    }
    const dir = getDirectoryPath("Zielverzeichnis", readSetting(pathSettingKey, "", isString));
    if (dir === undefined) {
        return;
    }
    writeSetting(pathSettingKey, dir);
    writeArticleCsvFiles(dir);
}
