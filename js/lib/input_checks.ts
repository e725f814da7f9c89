// Checks of the values a request brings before they reach the graph. A value
// that fails ends the run with a message naming the function, the field, the
// value and what the field accepts, so a refused request says what to change.

import { quotedPrefix } from "./utils.js";

export interface NumberRange {
    min: number;
    max: number;
    // Whether min itself is accepted (max always is).
    minIncluded: boolean;
    integer: boolean;
    // Appended to the bounds in messages; empty for counts.
    unit: string;
}

// Sheet thickness of a drawn or uploaded flat part, mm: the range the graph
// manipulator itself takes, so that the shop refuses what a module's add would
// (and names the same bounds). Whether a sheet of the thickness exists is the
// tables' business (a part without one is priced as not available).
export function sheetThicknessRange(): NumberRange {
    const range = kelo.graphManipulator.sheetThicknessRange();
    return { min: range.min, max: range.max, minIncluded: true, integer: false, unit: "mm" };
}

// Pieces of an article: the graph keeps them as 32-bit integers.
export const multiplicityRange: NumberRange = { min: 1, max: 2147483647, minIncluded: true, integer: true, unit: "" };

function withUnit(value: number, unit: string): string {
    return unit === "" ? String(value) : String(value) + " " + unit;
}

export function describeRange(range: NumberRange): string {
    const kind = range.integer ? "a whole number" : "a number";
    if (range.minIncluded) {
        return kind + " from " + withUnit(range.min, range.unit) + " to " + withUnit(range.max, range.unit);
    }
    return kind + " above " + withUnit(range.min, range.unit) + " and at most " + withUnit(range.max, range.unit);
}

export function isInRange(value: number, range: NumberRange): boolean {
    if (!isFinite(value) || (range.integer && Math.floor(value) !== value)) {
        return false;
    }
    return (range.minIncluded ? value >= range.min : value > range.min) && value <= range.max;
}

// The message that refuses a value outside the range, or undefined when the
// value is in it. caller: the function that refuses, e.g. "addSimplePart()";
// field: what the value is, e.g. "thickness"; note: where the bounds come
// from, if not fixed.
export function outOfRangeMessage(
    caller: string,
    field: string,
    value: number,
    range: NumberRange,
    note?: string,
): string | undefined {
    if (isInRange(value, range)) {
        return undefined;
    }
    return (
        caller +
        ": " +
        field +
        " " +
        // Infinities have no JSON form.
        (typeof value === "number" ? String(value) : JSON.stringify(value)) +
        " is out of range; expecting " +
        describeRange(range) +
        (note === undefined ? "" : " (" + note + ")")
    );
}

export function checkNumberInRange(
    caller: string,
    field: string,
    value: number,
    range: NumberRange,
    note?: string,
): void {
    const message = outOfRangeMessage(caller, field, value, range, note);
    if (message !== undefined) {
        kelo.throwError(message);
    }
}

// An identifier that must name a row of a table: the message lists the
// identifiers the table holds.
export function checkIdentifierInTable(
    caller: string,
    field: string,
    identifier: string,
    tableName: string,
    rows: readonly { identifier: string }[],
): void {
    if (rows.some((row) => row.identifier === identifier)) {
        return;
    }
    const known = rows.map((row) => JSON.stringify(row.identifier));
    kelo.throwError(
        caller +
            ": " +
            field +
            " " +
            quotedPrefix(identifier) +
            " is not in table " +
            tableName +
            (known.length === 0 ? ", which is empty" : "; expecting one of " + known.join(", ")),
    );
}
