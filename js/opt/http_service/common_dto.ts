// Flat part outlines in plain JSON, as the services receive and answer them.

import type { Segment } from "../../lib/generated/typeguard.js";
import { isSegment } from "../../lib/generated/typeguard.js";
import { isArray, isInstanceOf } from "../../lib/utils.js";

export interface ExternalIop {
    outerPolygon: Segment[];
    innerPolygons: Segment[][];
}

function isSegmentArray(value: unknown): value is Segment[] {
    return isArray(value, isSegment);
}

export function isExternalIop(arg: unknown): arg is ExternalIop {
    return isInstanceOf<ExternalIop>(arg, {
        outerPolygon: isSegmentArray,
        innerPolygons: (value: unknown) => isArray(value, isSegmentArray),
    });
}

export function iopToExternalIop(iop: kelo.InnerOuterPolygon): ExternalIop {
    return {
        outerPolygon: kelo.geo.util.polygonSegments(kelo.geo.util.outerPolygon(iop)),
        innerPolygons: kelo.geo.util.innerPolygons(iop).map((polygon) => kelo.geo.util.polygonSegments(polygon)),
    };
}

// Undefined when the segments form no valid polygon.
export function externalIopToIop(iop: ExternalIop): kelo.InnerOuterPolygon | undefined {
    const segments = iop.innerPolygons.reduce((all, polygon) => all.concat(polygon), iop.outerPolygon.slice());
    return kelo.geo.util.createIop(segments);
}
