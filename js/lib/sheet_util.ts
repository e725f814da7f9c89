// How much of its sheets and tubes a nesting consumes, from the nesting's
// figures, and which sheet formats the user admits for a sheet node; the
// readers of the nestings themselves sit with the nodes.
//
// Only functions touch kelo: hook engines lack some of its objects.
import type { Sheet, Tube } from "./generated/typeguard.js";
import { getSettingOrDefault } from "./settings_table.js";
import { getNodeUserDataEntry, isCompatibleToNodeUserDataEntry } from "./userdata_utils.js";
import { assert } from "./utils.js";

// The formats every cutting node fed by the sheet admits: the intersection of
// their filters in the order of first appearance; absent when none filters.
export function sheetFilterSheetIds(sheetVertex: kelo.Vertex): string[] | undefined {
    let result: string[] | undefined;
    for (const vertex of kelo.graph.reachable(sheetVertex)) {
        if (!isCompatibleToNodeUserDataEntry("sheetFilterSheetIds", vertex)) {
            continue;
        }
        const filter = getNodeUserDataEntry("sheetFilterSheetIds", vertex);
        if (!Array.isArray(filter) || filter.length === 0) {
            continue;
        }
        const ids = (filter as unknown[]).filter((id): id is string => typeof id === "string")
            .filter((id, index, all) => all.indexOf(id) === index);
        result = result === undefined ? ids : result.filter((id) => ids.indexOf(id) >= 0);
    }
    return result;
}

export function extractUserSelection<T extends Readonly<Sheet>>(sheetVertex: kelo.Vertex, sheets: readonly T[]): T[] {
    const filter = sheetFilterSheetIds(sheetVertex);
    return filter === undefined ? sheets.slice() : sheets.filter((sheet) => filter.indexOf(sheet.identifier) >= 0);
}

export interface NestingExtent {
    // How many sheets are cut with this layout.
    multiplicity: number;
    // Extent of the bounding box of the placed parts.
    boxX: number;
    boxY: number;
}

export interface SheetModulusRule {
    xModulus: number;
    yModulus: number;
    applyToAll: boolean;
}

// A sheet format without a modulus row counts only the part it uses.
export const defaultSheetModulus: SheetModulusRule = { xModulus: 0, yModulus: 0, applyToAll: true };

function clampUnit(value: number): number {
    return Math.min(1, Math.max(0, value));
}

// The used extent rounded up to whole steps of side x modulus.
export function roundUpToModulus(used: number, side: number, modulus: number): number {
    const m = clampUnit(modulus);
    if (m < 0.0001) {
        return used;
    }
    const step = side * m;
    return Math.min(side, Math.ceil(used / step) * step);
}

export function nestingSheetFraction(nesting: NestingExtent, targetX: number, targetY: number,
    modulus: SheetModulusRule, distance: number = getSettingOrDefault("sheetNestingDistance")): number {
    const ux = roundUpToModulus(Math.min(distance + nesting.boxX, targetX), targetX, modulus.xModulus);
    const uy = roundUpToModulus(Math.min(distance + nesting.boxY, targetY), targetY, modulus.yModulus);
    const fraction = ux * uy / (targetX * targetY);
    assert(fraction > 0 && fraction <= 1,
        "Sheet fraction for nesting invalid; expecting 0 < fraction <= 1; actual fraction: " + String(fraction));
    return fraction;
}

// Sheets consumed, as a real number. Unless the modulus applies to all
// sheets, only the last sheet of one "rest" layout counts by its used part.
export function sheetConsumptionOfNestings(nestings: readonly NestingExtent[], targetX: number, targetY: number,
    modulus: SheetModulusRule = defaultSheetModulus,
    distance: number = getSettingOrDefault("sheetNestingDistance")): number {
    const fractions = nestings.map((nesting) => nestingSheetFraction(nesting, targetX, targetY, modulus, distance));
    if (modulus.applyToAll) {
        return nestings.reduce((sum, nesting, index) => sum + nesting.multiplicity * fractions[index], 0);
    }
    const singles = nestings.map((_, index) => index).filter((index) => nestings[index].multiplicity === 1);
    const candidates = singles.length > 0 ? singles : nestings.map((_, index) => index);
    let rest = candidates[0];
    for (const index of candidates) {
        if (fractions[index] < fractions[rest]) {
            rest = index;
        }
    }
    return nestings.reduce((sum, nesting, index) =>
        sum + (index === rest ? nesting.multiplicity - 1 + fractions[index] : nesting.multiplicity), 0);
}

// Parts of extrusion length partLength cut from one tube (a tube row or its
// length); absent when not even one fits.
export function computeNumPartsPerTube(tube: Readonly<Tube> | number, partLength: number,
    clampingLength: number = getSettingOrDefault("tubeClampingLength"),
    distance: number = getSettingOrDefault("tubeNestingDistance")): number | undefined {
    const tubeLength = typeof tube === "number" ? tube : tube.dimX;
    const net = Math.max(0, tubeLength - clampingLength);
    if (net - partLength <= 0) {
        return undefined;
    }
    return 1 + Math.floor((net - partLength) / (partLength + distance));
}

// Tubes a cutting node uses for multiplicity pieces, as a real number.
export function grossTubeConsumption(multiplicity: number, partsPerTube: number | undefined): number | undefined {
    return partsPerTube === undefined ? undefined : multiplicity / partsPerTube;
}

// Share of a sheet node's consumption taken by one article: its area times
// its pieces against all articles cut from the sheet.
export function sheetSourceShare(area: number, pieces: number, all: readonly { area: number; pieces: number }[]): number {
    const total = all.reduce((sum, entry) => sum + entry.area * entry.pieces, 0);
    return area * pieces / total;
}
