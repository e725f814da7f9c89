// The quotation document of the interactive edition. What the user typed last
// time is offered again, so that the sender and the texts are entered once.

import type { StringIndexedInterface } from "../lib/generated/typeguard.js";
import { createLineEditRow, createTextEditRow } from "../lib/gui_form_widget.js";
import { showFormWidget } from "../lib/gui_utils.js";
import { isSemimanufacturedArticle } from "../lib/graph_utils.js";
import { isString, readSetting, writeSetting } from "../lib/utils.js";
import { getArticleName, getArticleSignatureVertex } from "../lib/workstep_util.js";
import { createCalcCache } from "./export_calc_cache.js";
import type { CalcCache } from "./export_calc_cache.js";
import { articleSellingPriceWithSemimanufacturedShare, computeProjectSellingPrice } from "./export_calc_costs.js";
import { getFixedMultiplicity } from "./export_calc_times.js";
import {
    cell,
    createImageItem,
    createParagraphItem,
    createSpacerItem,
    createTableItem,
    createTitle,
    currencyString,
    notAvailable,
} from "./export_utils.js";
import type { DocumentRow } from "./export_utils.js";

const t = (key: string) => kelo.util.translate(key);

interface QuotationInput {
    senderAddress: string;
    receiverAddress: string;
    customerId: string;
    quotationId: string;
    textBegin: string;
    textEnd: string;
}

type InputKey = keyof QuotationInput;

// Key, translated label, the default's translation key, multi-line.
const inputs: readonly (readonly [InputKey, string, string, boolean])[] = [
    ["senderAddress", "SenderAddress", "DefaultSenderAddress", true],
    ["receiverAddress", "ReceiverAddress", "DefaultReceiverAddress", true],
    ["customerId", "CustomerId", "", false],
    ["quotationId", "QuotationId", "", false],
    ["textBegin", "QuotationTextBegin", "DefaultQuotationTextBegin", true],
    ["textEnd", "QuotationTextEnd", "DefaultQuotationTextEnd", true],
];

const settingPrefix = "quotation_input_request_";

function askInput(): QuotationInput | undefined {
    const rows = inputs.map(([key, label, defaultKey, multiLine]) => {
        const initial = readSetting(settingPrefix + key, defaultKey === "" ? "" : t(defaultKey), isString);
        return multiLine ? createTextEditRow(key, t(label), initial) : createLineEditRow(key, t(label), initial);
    });
    const values: StringIndexedInterface | undefined = showFormWidget(rows);
    if (values === undefined) {
        return undefined;
    }
    const result: { [key: string]: string } = {};
    for (const [key] of inputs) {
        const value = values[key];
        if (!isString(value)) {
            return kelo.throwError("Return value invalid");
        }
        result[key] = value;
    }
    for (const [key] of inputs) {
        writeSetting(settingPrefix + key, result[key]);
    }
    return result as unknown as QuotationInput;
}

function money(value: number | undefined): string {
    return value === undefined || !isFinite(value) ? notAvailable : currencyString(value, 2);
}

function today(): string {
    const now = new Date();
    const pad = (n: number) => (n < 10 ? "0" : "") + n;
    return now.getFullYear() + "-" + pad(now.getMonth() + 1) + "-" + pad(now.getDate());
}

function positionRows(cache: CalcCache): DocumentRow[] {
    const articles = kelo.graph.articles().filter((article) => article.length > 0 && !isSemimanufacturedArticle(article));
    const rows = articles.map((article, index) => {
        const quantity = getFixedMultiplicity(article[0]);
        const price = articleSellingPriceWithSemimanufacturedShare(article, quantity, cache);
        return [
            cell(String(index + 1)),
            cell(getArticleName(getArticleSignatureVertex(article))),
            cell(String(quantity), "right"),
            cell(money(price === undefined || quantity === 0 ? undefined : price / quantity), "right"),
            cell(money(price), "right"),
        ];
    });
    const headers = [
        cell(t("QuotationItem")),
        cell(t("Name")),
        cell(t("Multiplicity"), "right"),
        cell(t("QuotationSinglePrice"), "right"),
        cell(t("QuotationOverallPrice"), "right"),
    ];
    return [[createTableItem(12, [10, 40, 15, 17.5, 17.5], headers, rows)]];
}

// The picture of the one article the project ends in, when it has one.
function assemblyPictureRows(): DocumentRow[] {
    const terminals = kelo.graph.vertices().filter((vertex) => kelo.graph.targets(vertex).length === 0);
    if (terminals.length !== 1) {
        return [];
    }
    const vertex = terminals[0];
    if (kelo.node.assembly(vertex) === undefined && kelo.node.inputAssembly(vertex) === undefined) {
        return [];
    }
    return [[createImageItem(vertex, "png", 6)], [createParagraphItem(t("ImageSimilar"), 12, "center")]];
}

// The quotation's document rows; undefined when the user cancels.
export function createQuotation(cache: CalcCache = createCalcCache()): DocumentRow[] | undefined {
    const input = askInput();
    if (input === undefined) {
        return undefined;
    }
    const spacer: DocumentRow = [createSpacerItem(12)];
    const data = createTableItem(6, [50, 50], [], [
        [cell(t("CustomerId")), cell(input.customerId)],
        [cell(t("QuotationId")), cell(input.quotationId)],
        [cell(t("Date")), cell(today())],
    ]);
    return createTitle(t("Quotation"), 1)
        .concat([[createParagraphItem(input.senderAddress, 12)]])
        .concat([spacer, [createParagraphItem(input.receiverAddress, 6), data]])
        .concat([spacer, [createParagraphItem(input.textBegin, 12)]])
        .concat([spacer])
        .concat(positionRows(cache))
        .concat(assemblyPictureRows())
        .concat([spacer, [createParagraphItem(t("OverallSellingPrice") + ": " + money(computeProjectSellingPrice(cache)),
            12, "right")]])
        .concat([spacer, [createParagraphItem(input.textEnd, 12)]]);
}
