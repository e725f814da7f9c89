// The setup time (once per order) and the unit time (all pieces of a node
// together) of a node, in seconds.
import { assert } from "./utils.js";

function validNonNegative(value: number): boolean {
    if (typeof value !== "number" || !isFinite(value)) {
        kelo.util.warn("validNonNegative(): expecting finite number; got " + String(value));
        return false;
    }
    if (value < 0) {
        kelo.util.warn("validNonNegative(): expecting non-negative number");
        return false;
    }
    return true;
}

export class Times {
    readonly setup: number;
    readonly unit: number;

    constructor(setup: number, unit: number) {
        assert(validNonNegative(setup), "Setup time invalid");
        assert(validNonNegative(unit), "Unit time invalid");
        this.setup = setup;
        this.unit = unit;
    }
}
