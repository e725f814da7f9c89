// The nesting input of a sheet node: the flat parts of its cutting nodes with
// their multiplicities, nested into the first allowed sheet format; and that
// of a tube node: the bar its cutting node is cut from.

import { tubeForVertex } from "./node_utils.js";
import { getSettingOrDefault } from "./settings_table.js";
import { sheetFilterSheetIds } from "./sheet_util.js";
import { getSharedDataEntry } from "./shared_data.js";
import { computeAllowedSheets, getTable } from "./table_utils.js";
import { assert, assertDebug } from "./utils.js";
import { getNodeUserDataEntry, isUserData } from "./userdata_utils.js";
import { partName } from "./workstep_util.js";

// 1 line, 2 counter-clockwise arc, 3 clockwise arc.
interface PathSegment {
    type: number;
    from: { entries: number[] };
    to: { entries: number[] };
    center: { entries: number[] };
    radius: number;
    length: number;
}

interface PolygonValue {
    path: PathSegment[];
}

interface IopValue {
    outerPolygon: PolygonValue;
    innerPolygons: PolygonValue[];
}

// Signed area enclosed by a path of lines and arcs: the chords by the
// shoelace formula, plus the circular segment of every arc.
function pathArea(path: readonly PathSegment[]): number {
    let area = 0;
    for (const segment of path) {
        const [x0, y0] = segment.from.entries;
        const [x1, y1] = segment.to.entries;
        area += (x0 * y1 - x1 * y0) / 2;
        if (segment.type === 2 || segment.type === 3) {
            const [cx, cy] = segment.center.entries;
            const r = Math.hypot(x0 - cx, y0 - cy);
            const a0 = Math.atan2(y0 - cy, x0 - cx);
            const a1 = Math.atan2(y1 - cy, x1 - cx);
            const ccw = segment.type === 2;
            let sweep = ccw ? a1 - a0 : a0 - a1;
            while (sweep <= 1e-12) {
                sweep += 2 * Math.PI;
            }
            const segmentArea = (r * r * (sweep - Math.sin(sweep))) / 2;
            area += ccw ? segmentArea : -segmentArea;
        }
    }
    return area;
}

function outerArea(iop: IopValue): number {
    return Math.abs(pathArea(iop.outerPolygon.path));
}

function identifierOf(value: unknown): string | undefined {
    const identifier = isUserData(value) ? value["identifier"] : undefined;
    return typeof identifier === "string" ? identifier : undefined;
}

export interface SheetNestingInput {
    nestorInput: {
        parts: { iop: IopValue; minCount: number; maxCount: number; fixedRotations: number[] }[];
        targetBoundary: PolygonValue;
        nestingDistance: number;
    };
    nestorConfig: { timeout: number; numRelevantNestings: number };
}

function rectangle(dimX: number, dimY: number): PolygonValue {
    const p = (x: number, y: number) => ({ entries: [x, y] });
    const line = (a: { entries: number[] }, b: { entries: number[] }): PathSegment => ({
        type: 1,
        from: a,
        to: b,
        center: p(0, 0),
        radius: -1,
        length: Math.hypot(b.entries[0] - a.entries[0], b.entries[1] - a.entries[1]),
    });
    return {
        path: [
            line(p(0, 0), p(dimX, 0)),
            line(p(dimX, 0), p(dimX, dimY)),
            line(p(dimX, dimY), p(0, dimY)),
            line(p(0, dimY), p(0, 0)),
        ],
    };
}

// Why a sheet node has no nesting, in the words of the parts cut from it.
export function missingNestingReason(sheetVertex: kelo.Vertex): string {
    const parts = kelo.graph.targets(sheetVertex).map((target) => "\"" + partName(target) + "\"").join(", ");
    const thickness = kelo.node.sheetThickness(sheetVertex);
    const deduced = kelo.node.deducedData(sheetVertex);
    const material = isUserData(deduced["sheetMaterial"]) ? deduced["sheetMaterial"]["identifier"] : undefined;
    if (thickness === undefined || typeof material !== "string") {
        return "the parts " + parts + " have no thickness or no single sheet material";
    }
    const sheet = "sheet of material \"" + material + "\" and thickness " + String(thickness) + " mm";
    if (computeAllowedSheets(thickness, material, 0, 0).length === 0) {
        return "no " + sheet + " is in stock for the parts " + parts;
    }
    if (deduced["targetsFitOnSheet"] === false) {
        const filtered = sheetFilterSheetIds(sheetVertex) !== undefined ? " and admitted by their sheet filter" : "";
        return "no " + sheet + " in stock" + filtered + " is large enough for the parts " + parts;
    }
    return "the parts " + parts + " found no layout on a " + sheet;
}

// Absent when no sheet format is allowed for the node.
export function computeSheetNestingInput(sheet: kelo.Vertex): SheetNestingInput | undefined {
    const parts: SheetNestingInput["nestorInput"]["parts"] = [];
    let minDimX = 0;
    let minDimY = 0;
    const distance = getSettingOrDefault("sheetNestingDistance");
    for (const target of kelo.graph.targets(sheet)) {
        const twoDimRep = kelo.node.twoDimRep(target);
        assert(twoDimRep !== undefined, "Expecting at least one IOP");
        const iops = kelo.cam.util.extractInnerOuterPolygons(twoDimRep) as unknown as IopValue[];
        assert(iops.length > 0, "Expecting at least one IOP");
        const iop = iops.reduce((best, next) => (outerArea(next) > outerArea(best) ? next : best));
        const multiplicity = kelo.node.multiplicity(target);
        const rotations = getSettingOrDefault("sheetCuttingFixedRotationsEnabled")
            ? getNodeUserDataEntry("fixedRotations", target)
            : undefined;
        parts.push({
            iop: iop,
            minCount: multiplicity,
            maxCount: multiplicity,
            fixedRotations: Array.isArray(rotations) ? (rotations as number[]) : [],
        });
        const box = kelo.cam.util.boundingBox2(twoDimRep);
        const x = box.upper.entries[0] - box.lower.entries[0];
        const y = box.upper.entries[1] - box.lower.entries[1];
        minDimX = Math.max(minDimX, distance + Math.max(x, y));
        minDimY = Math.max(minDimY, distance + Math.min(x, y));
    }
    parts.sort((a, b) => outerArea(b.iop) - outerArea(a.iop));

    const thickness = kelo.node.sheetThickness(sheet);
    const deduced = kelo.node.deducedData(sheet);
    const materialId = identifierOf(deduced["sheetMaterial"]);
    if (thickness === undefined || materialId === undefined) {
        return undefined;
    }
    const filter = deduced["sheetFilterSheetIds"];
    const priorities = getTable("sheetPriority");
    const priority = (id: string) => {
        const row = priorities.find((entry) => entry.sheetId === id);
        return row === undefined ? 0 : row.priority;
    };
    const sheets = computeAllowedSheets(thickness, materialId, minDimX, minDimY)
        .filter((row) => !Array.isArray(filter) || filter.length === 0 || filter.indexOf(row.identifier) >= 0)
        .slice()
        .sort((a, b) => {
            const byPriority = priority(b.identifier) - priority(a.identifier);
            if (byPriority !== 0) {
                return byPriority;
            }
            const byArea = b.dimX * b.dimY - a.dimX * a.dimY;
            return Math.abs(byArea) < 1e-8 ? 0 : byArea;
        });
    if (sheets.length === 0) {
        // The node's deduced data must already say that its parts fit on no
        // sheet, or they were filled from other tables.
        assertDebug(() => deduced["targetsFitOnSheet"] === false, "Wrong filling.");
        return undefined;
    }
    return {
        nestorInput: {
            parts: parts,
            targetBoundary: rectangle(sheets[0].dimX, sheets[0].dimY),
            nestingDistance: distance,
        },
        nestorConfig: { timeout: getSharedDataEntry("nestorTimeLimit"), numRelevantNestings: 0 },
    };
}

export interface TubeNestingInput {
    length: number;
    multiplicity: number;
    nestingDistance: number;
}

// The bar length left after clamping, 0 when no bar of the tables suits the
// cutting node: the tube node then gets no nesting.
export function computeTubeNestingInput(tube: kelo.Vertex): TubeNestingInput {
    const targets = kelo.graph.targets(tube);
    assert(targets.length === 1 && kelo.node.workStepType(targets[0]) === "tubeCutting",
        "Expecting exactly one tube cutting target");
    const cutting = targets[0];
    const bar = tubeForVertex(cutting);
    const clamping = getSettingOrDefault("tubeClampingLength");
    return {
        length: Math.max(0, (bar === undefined ? 0 : bar.dimX) - clamping),
        multiplicity: kelo.node.multiplicity(cutting),
        nestingDistance: getSettingOrDefault("tubeNestingDistance"),
    };
}
