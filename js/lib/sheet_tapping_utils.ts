// Holes to be tapped: which round holes of a flat part a screw thread of the
// table fits, their numbering on drawings, and their labels.
//
// Only functions touch kelo: hook engines lack some of its objects.

import type { Point2, ScrewThread } from "./generated/typeguard.js";
import { point3To2 } from "./geometry_utils.js";
import { getTable } from "./table_utils.js";
import type { TappingDataEntry } from "./userdata_config.js";
import { assert } from "./utils.js";

export interface TappingCandidate {
    center2: Point2;
    matchingScrewThreads: ScrewThread[];
}

function screwThreadTable(screwThreads?: readonly Readonly<ScrewThread>[]): readonly Readonly<ScrewThread>[] {
    return screwThreads === undefined ? getTable("screwThread") : screwThreads;
}

// The threads whose core hole a hole of `diameter` is, in a sheet deep enough
// for the thread.
function matchingThreads(
    diameter: number,
    thickness: number,
    screwThreads: readonly Readonly<ScrewThread>[],
): ScrewThread[] {
    return screwThreads
        .filter(
            (row) =>
                thickness + 0.01 > row.minDepth && Math.abs(row.coreHoleDiameter - diameter) < row.symmetricTolerance,
        )
        .map((row) => ({ ...row }));
}

// Ordered by x, then by y from the top: the index is the number a drawing shows.
export function computeTappingCandidates(
    iop: kelo.InnerOuterPolygon,
    thickness: number,
    screwThreads?: readonly Readonly<ScrewThread>[],
): TappingCandidate[] {
    const table = screwThreadTable(screwThreads);
    const candidates: TappingCandidate[] = [];
    for (const polygon of kelo.geo.util.innerPolygons(iop)) {
        if (!kelo.geo.util.isCircle(polygon)) {
            continue;
        }
        const threads = matchingThreads(2 * kelo.geo.util.circleRadius(polygon), thickness, table);
        if (threads.length > 0) {
            candidates.push({ center2: kelo.geo.util.circleCenter(polygon), matchingScrewThreads: threads });
        }
    }
    return candidates.sort((a, b) => {
        const dx = a.center2.entries[0] - b.center2.entries[0];
        return dx !== 0 ? dx : b.center2.entries[1] - a.center2.entries[1];
    });
}

function tableThread(identifier: string, table: readonly Readonly<ScrewThread>[]): Readonly<ScrewThread> {
    const row = table.find((entry) => entry.identifier === identifier);
    assert(row !== undefined, "Sheet tapping user data do not match table values.  Expecting valid screwThread.");
    return row as Readonly<ScrewThread>;
}

// Beside the hole rather than on it: up and to the right by its size.
function labelPosition(center: Point2, thread: Readonly<ScrewThread>): Point2 {
    return {
        entries: [center.entries[0] + 0.5 * thread.coreHoleDiameter, center.entries[1] + thread.coreHoleDiameter],
    };
}

export function addSheetTappingNumbersToScene(
    scene: kelo.Scene,
    candidates: readonly TappingCandidate[],
    screwThreads?: readonly Readonly<ScrewThread>[],
): kelo.Scene {
    const table = screwThreadTable(screwThreads);
    const labels = candidates.map((candidate, index) => {
        const first = candidate.matchingScrewThreads[0];
        const thread = tableThread(first === undefined ? "" : first.identifier, table);
        return { position: labelPosition(candidate.center2, thread), text: index.toString() };
    });
    return kelo.geo.util.addLabelsToScene(scene, labels);
}

export function addSheetTappingTextToScene(
    scene: kelo.Scene,
    tappingDataEntries: readonly TappingDataEntry[],
    twoDimRepTransformation: import("./generated/typeguard.js").CoordinateSystem3,
): kelo.Scene {
    const table = getTable("screwThread");
    const labels = tappingDataEntries.map((entry) => {
        const thread = tableThread(entry.screwThread.identifier, table);
        const center = point3To2(entry.center3, twoDimRepTransformation);
        return { position: labelPosition(center, thread), text: thread.name };
    });
    return kelo.geo.util.addLabelsToScene(scene, labels);
}
