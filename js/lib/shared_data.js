// Shared data: the object that the main engine's scripts write with
// kelo.sharedData.write and that the hooks of later graph edits read. Every
// entry has a check and a default that stands in for a missing or failing
// value.

function isNumber(value) {
    return typeof value === "number";
}

// A time limit in seconds: a finite number, not negative (0: none).
function isTimeLimit(value) {
    return typeof value === "number" && isFinite(value) && value >= 0;
}

// A whole number within [lowest, highest].
function isWholeNumberWithin(value, lowest, highest) {
    return typeof value === "number" && Number.isInteger(value) && value >= lowest && value <= highest;
}

// The packing time limit in milliseconds, as cam.nest3.asyncNest takes it: a
// 32-bit integer, not negative (0: none).
function isPackingTimeLimit(value) {
    return isWholeNumberWithin(value, 0, 2147483647);
}

// The length of a bend-line engraving in millimetres, within the bounds of its
// dialog (0: the bend line is engraved whole).
export function isBendLineEngravingLength(value) {
    return isWholeNumberWithin(value, 0, 10000000);
}

function isBoolean(value) {
    return typeof value === "boolean";
}

function isOptionalString(value) {
    return value === undefined || typeof value === "string";
}

const deburringModes = ["automaticSingleSided", "automaticDoubleSided", "manualSingleSided", "manualDoubleSided"];

// An automatic process configuration: an object with an optional deburringMode.
function isAutomaticProcessConfig(value) {
    return typeof value === "object" && value !== null && !Array.isArray(value)
        && (value.deburringMode === undefined || deburringModes.indexOf(value.deburringMode) >= 0);
}

const bendLineEngravingModes = ["none", "upwardOnly", "downwardOnly", "all"];

function isBendLineEngravingMode(value) {
    return typeof value === "string" && bendLineEngravingModes.indexOf(value) >= 0;
}

// Defaults are functions so that no caller ever shares a default object. An
// entry with a `written` check refuses a value that fails it where it is set,
// with `expected` in the message: the sheet nodes read the nesting time limit
// in seconds, and one that is no time would leave them without layouts; the
// packing takes its time limit as whole milliseconds.
const entries = {
    nestorTimeLimit: {
        test: isNumber,
        written: isTimeLimit,
        expected: "a finite number of seconds, not below 0",
        defaultValue: () => 100,
    },
    sheetMergingEnabled: { test: isBoolean, defaultValue: () => true },
    automaticProcessConfig: { test: isAutomaticProcessConfig, defaultValue: () => ({}) },
    prismNestingTimeLimit: {
        test: isNumber,
        written: isPackingTimeLimit,
        expected: "a whole number of milliseconds from 0 to 2147483647",
        defaultValue: () => 100,
    },
    defaultSheetMaterialId: { test: isOptionalString, defaultValue: () => undefined },
    defaultBendLineEngravingMode: { test: isBendLineEngravingMode, defaultValue: () => "none" },
    bendLineEngravingLength: {
        test: isNumber,
        written: isBendLineEngravingLength,
        expected: "a whole number of millimetres from 0 to 10000000",
        defaultValue: () => 0,
    },
};

// The entry when it passes its check, else its default.
export function getSharedDataEntry(key, sharedData = kelo.sharedData.read()) {
    const entry = entries[key];
    if (entry === undefined) {
        kelo.throwError("getSharedDataEntry(): Unknown shared data key \"" + key + "\"");
    }
    const value = sharedData[key];
    return entry.test(value) ? value : entry.defaultValue();
}

// The shared data with the entry set, or removed when the value is undefined.
// Nothing is written back: the caller passes the result to
// kelo.sharedData.write.
export function createUpdatedSharedData(key, value, sharedData = kelo.sharedData.read()) {
    const entry = entries[key];
    if (value !== undefined && entry !== undefined && entry.written !== undefined && !entry.written(value)) {
        const shown = typeof value === "string" ? JSON.stringify(value) : String(value);
        kelo.throwError("createUpdatedSharedData(): " + key + " " + shown + " is refused; expecting " + entry.expected);
    }
    if (value === undefined) {
        delete sharedData[key];
    } else {
        sharedData[key] = value;
    }
    return sharedData;
}
