// The price of a part worked out by hand from its costs and the surcharges of
// the tables, beside the price the program gives, for 1 and 10 pieces.
//
//   kelocli --script-dir docs/examples -c -m price_by_hand.js --function run part.step
//
// The model must be one part (one article the shop makes).
import {
    articleSellingPriceWithSemimanufacturedShare,
    computeNodeCosts,
    computeSemimanufacturedShareCosts,
    surchargeFactor,
} from "qrc:/js/src/export_calc_costs.js";
import { createCalcCache } from "qrc:/js/src/export_calc_cache.js";
import { isComponentArticle } from "qrc:/js/lib/graph_utils.js";
import { addInputs, baseName, readInput } from "./files.js";

const f4 = (value) => value.toFixed(4);
const money = (value) => (value === undefined ? "N/A" : value.toFixed(2));
const short = (value) => String(Math.round(value * 1e6) / 1e6);

export function run() {
    const [stepFile] = kelo.sharedData.positionalArguments();
    addInputs([{ type: "assembly", content: { data: readInput(stepFile), id: baseName(stepFile) } }]);
    const articles = kelo.graph.articles().filter(isComponentArticle);
    if (articles.length !== 1) {
        kelo.throwError("Expecting one part, the model has " + articles.length);
    }
    const article = articles[0];
    // The factor of a surcharge type: 1 plus the value of its row of the
    // table (of each of its rows, multiplied, where it has several).
    const overhead = surchargeFactor("productionOverheadFactor");
    const material = surchargeFactor("materialCostsFactor");
    const global = surchargeFactor("globalFactor");
    const lines = ["factors: overhead " + short(overhead) + ", material " + short(material) + ", global " + short(global)];
    const cache = createCalcCache();
    for (const q of [1, 10]) {
        lines.push("for " + q + ":");
        // The costs of the article's own nodes, and its share of the costs of
        // the sheet it is cut from (by the area of the sheet its layout takes).
        const parts = article.map((v) => [kelo.node.workStepType(v), computeNodeCosts(v, q, cache)]);
        parts.push(["sheet share", computeSemimanufacturedShareCosts(article, q, cache)]);
        const sum = { material: 0, setup: 0, unit: 0 };
        for (const [name, costs] of parts) {
            if (costs === undefined) {
                kelo.throwError("No costs for " + name);
            }
            lines.push("  " + name + ": material " + f4(costs.material) + ", setup " + f4(costs.setup) + ", unit "
                + f4(costs.unit));
            sum.material += costs.material;
            sum.setup += costs.setup;
            sum.unit += costs.unit;
        }
        // The overhead on setup and unit costs, the material factor on the
        // material, the global factor on both, rounded up to the cent a piece.
        const price = ((sum.setup + sum.unit) * overhead + sum.material * material) * global;
        const piece = Math.ceil(100 * price / q) / 100;
        lines.push("  ((" + f4(sum.setup) + " + " + f4(sum.unit) + ") x " + short(overhead) + " + " + f4(sum.material)
            + " x " + short(material) + ") x " + short(global) + " = " + f4(price) + ", a piece " + f4(price / q)
            + ", rounded up " + money(piece) + ", x " + q + " = " + money(piece * q));
        lines.push("  the program's price: " + money(articleSellingPriceWithSemimanufacturedShare(article, q, cache)));
    }
    return lines.join("\n");
}
