// Packing and transport of a shop order: the finished parts are packed into
// every packaging with the 3D bin packer, the packaging work and material and
// the transport are priced, and every distance gets its cheapest offer.

import { Costs } from "../lib/calc_costs.js";
import type { Nest3Part, Nest3ResultBox, Packaging, TransportationCosts } from "../lib/generated/typeguard.js";
import { deleteNodes } from "../lib/graph_manipulator.js";
import { nest3Part } from "../lib/nest3_utils.js";
import { getSharedDataEntry } from "../lib/shared_data.js";
import { getTable } from "../lib/table_utils.js";
import { assert } from "../lib/utils.js";
import { applyGlobalSurcharges, applySurcharges, processRatePerSecond } from "./export_calc_costs.js";

export interface PackResult {
    packaging: Readonly<Packaging>;
    packages: Nest3ResultBox[];
}

export interface ShippingOffer {
    count: number;
    km: number;
    packagingCost: { identifier: string; name: string; price: number };
    transportCost: { identifier: string; name: string; price: number };
    overallPrice: number;
    weights: number[];
    netWeight: number;
    grossWeight: number;
}

export interface ShippingCosts {
    km: number;
    costs?: ShippingOffer;
    // Why there is no offer, where there is none.
    reason?: string;
}

// Costs as the shop's selling price: the surcharges, then the global ones.
function sellingPrice(costs: Costs): number {
    const price = applyGlobalSurcharges(applySurcharges(costs));
    return price.fixComponent + price.varComponent;
}

// Packs the parts into every packaging that can hold at least the lightest
// of them. All packings run at once: each is started before the first is
// awaited.
export function packResults(parts: readonly Nest3Part[]): PackResult[] {
    const lightest = parts.reduce((min, part) => Math.min(min, part.mass), Infinity);
    const candidates = getTable("packaging").filter((row) => row.packagingWeight + lightest <= row.maxWeight);
    const timeLimit = getSharedDataEntry("prismNestingTimeLimit");
    const started = candidates.map((packaging) => ({
        packaging,
        future: kelo.cam.nest3.asyncNest(
            {
                box: {
                    lower: { entries: [0, 0, 0] },
                    upper: { entries: [packaging.dimX, packaging.dimY, packaging.dimZ] },
                },
                maxWeight: Math.max(0, packaging.maxWeight - packaging.packagingWeight),
            },
            parts,
            timeLimit,
        ),
    }));
    return started.map((entry) => ({
        packaging: entry.packaging,
        packages: kelo.util.getFutureResult<Nest3ResultBox[]>(entry.future),
    }));
}

function numericMember(packaging: Readonly<Packaging>, key: "tep" | "tea" | "tr"): number {
    const value: unknown = packaging[key];
    if (typeof value !== "number") {
        return kelo.throwError("Key \"" + key + "\" missing.");
    }
    return value;
}

// The packaging work and material of n packages holding a articles; absent
// without a rate for packaging.
export function packagingPrice(packaging: Readonly<Packaging>, packageCount: number, articleCount: number): number | undefined {
    const tep = numericMember(packaging, "tep");
    const tea = numericMember(packaging, "tea");
    const tr = numericMember(packaging, "tr");
    const unitTime = packageCount * tep * 60 + articleCount * tea * 60;
    const setupTime = packageCount * tr * 60;
    const rate = processRatePerSecond("packagingId");
    if (rate === undefined) {
        return undefined;
    }
    return sellingPrice(new Costs(packaging.price * packageCount, setupTime * rate, unitTime * rate));
}

// The transport of the packages over the distance. Every package is charged
// with its own weight plus that of its packaging, as its gross weight counts.
export function transportPrice(
    packaging: Readonly<Packaging>,
    weights: readonly number[],
    transport: Readonly<TransportationCosts>,
    km: number,
): number {
    if (km === 0) {
        return 0;
    }
    const unit = weights.reduce(
        (sum, weight) => sum + (weight + packaging.packagingWeight) * km * transport.kmKgFactor + km * transport.kmFactor,
        0,
    );
    const price = sellingPrice(new Costs(0, transport.fixedCosts * weights.length, unit));
    assert(isFinite(price), "Expecting valid price");
    return Math.max(transport.minCosts, price);
}

function deleteJoinings(): void {
    for (;;) {
        const joining = kelo.graph.vertices().find((vertex) => kelo.node.workStepType(vertex) === "joining");
        if (joining === undefined) {
            return;
        }
        // A joining that cannot go would be tried for ever.
        if (!deleteNodes([joining])) {
            kelo.throwError("computeShippingCosts(): Cannot delete joining node");
        }
    }
}

interface PricedPacking {
    result: PackResult;
    weights: number[];
    packagingPrice: number;
}

function offerOf(priced: PricedPacking, transport: Readonly<TransportationCosts>, km: number): ShippingOffer {
    const packaging = priced.result.packaging;
    const transportCosts = transportPrice(packaging, priced.weights, transport, km);
    const netWeight = priced.weights.reduce((sum, weight) => sum + weight, 0);
    return {
        count: priced.weights.length,
        km,
        packagingCost: { identifier: packaging.identifier, name: packaging.name, price: priced.packagingPrice },
        transportCost: { identifier: transport.identifier, name: transport.name, price: transportCosts },
        overallPrice: priced.packagingPrice + transportCosts,
        weights: priced.weights,
        netWeight,
        grossWeight: netWeight + priced.weights.length * packaging.packagingWeight,
    };
}

// The shop ships single parts: joinings are removed from the graph first.
export function computeShippingCosts(kilometers: readonly number[]): ShippingCosts[] {
    kilometers.forEach((km, index) => {
        if (!isFinite(km)) {
            kelo.throwError(
                "computeShippingCosts(): kilometers[" + String(index) + "] " + String(km) + " is not a finite number",
            );
        }
        if (km < 0) {
            kelo.throwError(
                "computeShippingCosts(): kilometers[" + String(index) + "] " + String(km) + " is negative: a distance is 0 km or more",
            );
        }
    });
    deleteJoinings();
    const finished = kelo.graph.vertices().filter((vertex) => kelo.graph.targets(vertex).length === 0);
    const articleCount = finished.length;
    const parts = finished.map(nest3Part);
    const usable = parts.every((part) => part !== undefined);
    const packings = usable ? packResults(parts as Nest3Part[]) : [];

    const priced: PricedPacking[] = [];
    for (const result of packings) {
        if (result.packages.length === 0) {
            continue;
        }
        const price = packagingPrice(result.packaging, result.packages.length, articleCount);
        if (price !== undefined) {
            priced.push({ result, weights: result.packages.map((box) => box.weight), packagingPrice: price });
        }
    }

    const transports = getTable("transportationCosts");
    // Why no distance can have an offer, where that is so.
    let unpacked: string | undefined;
    if (parts.length === 0) {
        unpacked = "the job holds no part to ship";
    } else if (!usable) {
        const missing = parts.filter((part) => part === undefined).length;
        unpacked = String(missing) + " of the " + String(parts.length) + " finished parts have no body to pack";
    } else if (packings.every((result) => result.packages.length === 0)) {
        unpacked = "no packaging of table packaging holds the parts";
    } else if (priced.length === 0) {
        unpacked = 'table processRate has no rate of process "packagingId": no packaging has a price';
    }
    const covered = (packing: PricedPacking): string => {
        const ranges = transports
            .filter((transport) => transport.packagingId === packing.result.packaging.identifier)
            .map((transport) => String(transport.minDistance) + " to " + String(transport.maxDistance) + " km");
        return (
            JSON.stringify(packing.result.packaging.identifier) +
            (ranges.length === 0 ? " none" : " " + ranges.join(", "))
        );
    };
    return kilometers.map((km) => {
        let best: ShippingOffer | undefined;
        for (const packing of priced) {
            for (const transport of transports) {
                if (
                    transport.packagingId !== packing.result.packaging.identifier ||
                    !(transport.minDistance <= km && km < transport.maxDistance)
                ) {
                    continue;
                }
                const offer = offerOf(packing, transport, km);
                if (best === undefined || offer.overallPrice < best.overallPrice) {
                    best = offer;
                }
            }
        }
        const entry: ShippingCosts = { km };
        if (best !== undefined) {
            entry.costs = best;
        } else {
            entry.reason =
                unpacked !== undefined
                    ? unpacked
                    : "no row of table transportationCosts for the packagings that hold the parts covers " +
                      String(km) +
                      " km (a row covers its minDistance up to, not including, its maxDistance; the rows cover: " +
                      priced.map(covered).join("; ") +
                      ")";
        }
        return entry;
    });
}
