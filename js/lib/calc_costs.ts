// The costs of a node: material, setup (once per order) and unit (all pieces
// together), in the currency of the tables.
import { assert } from "./utils.js";

function isValidCost(value: number): boolean {
    return typeof value === "number" && isFinite(value) && value >= 0;
}

export class Costs {
    readonly material: number;
    readonly setup: number;
    readonly unit: number;

    constructor(material: number, setup: number, unit: number) {
        assert(isValidCost(material), "Invalid material costs");
        assert(isValidCost(setup), "Invalid setup costs");
        assert(isValidCost(unit), "Invalid unit costs");
        this.material = material;
        this.setup = setup;
        this.unit = unit;
    }
}

// Absent as soon as one part is absent: a sum over a missing price is no price.
export function addCosts(list: readonly (Costs | undefined)[]): Costs | undefined {
    let material = 0;
    let setup = 0;
    let unit = 0;
    for (const costs of list) {
        if (costs === undefined) {
            return undefined;
        }
        material += costs.material;
        setup += costs.setup;
        unit += costs.unit;
    }
    return new Costs(material, setup, unit);
}
