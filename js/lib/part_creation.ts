// Outlines and bodies of simple parts made from dimensions alone: plates,
// L profiles and tubes. Paths are lists of 2D segments; a body is a path
// extruded along z.

import type { CoordinateSystem3, Segment, TubeProfileGeometryCircular, TubeProfileGeometryRectangular } from "./generated/typeguard.js";
import { assert } from "./utils.js";

// A point of a closed path: [x, y] starts a line to the next point,
// [x, y, centerX, centerY, ccw] an arc about the centre.
export type PathPoint = readonly [number, number] | readonly [number, number, number, number, boolean];

export interface LProfile {
    thickness: number;
    innerRadius: number;
    outerRadius: number;
    xFlangeLength: number;
    yFlangeLength: number;
}

// Below this radius a rounded rectangle keeps its sharp corners.
const minCornerRadius = 0.1;

export function createLineSegment(fromX: number, fromY: number, toX: number, toY: number): Segment {
    return { type: "line", content: { from: { entries: [fromX, fromY] }, to: { entries: [toX, toY] } } };
}

export function createArcSegment(
    fromX: number,
    fromY: number,
    toX: number,
    toY: number,
    centerX: number,
    centerY: number,
    isCcw: boolean,
): Segment {
    return {
        type: "arc",
        content: {
            from: { entries: [fromX, fromY] },
            to: { entries: [toX, toY] },
            center: { entries: [centerX, centerY] },
            ccw: isCcw,
        },
    };
}

function isArcPoint(point: PathPoint): point is readonly [number, number, number, number, boolean] {
    return (
        point.length === 5 &&
        typeof point[2] === "number" &&
        typeof point[3] === "number" &&
        typeof point[4] === "boolean"
    );
}

export function createPolygonPath(points: readonly PathPoint[]): Segment[] {
    assert(
        points.length >= 2,
        "Expecting at least two points.  Actual number of points:  " + points.length.toString(),
    );
    const segments: Segment[] = [];
    points.forEach((point, index) => {
        const next = points[(index + 1) % points.length];
        if (isArcPoint(point)) {
            segments.push(createArcSegment(point[0], point[1], next[0], next[1], point[2], point[3], point[4]));
        } else if (point[0] !== next[0] || point[1] !== next[1]) {
            // A line of no length (a corner rounded by half the shorter
            // side) would make the outline invalid.
            segments.push(createLineSegment(point[0], point[1], next[0], next[1]));
        }
    });
    return segments;
}

export function createQuadPath(dimX: number, dimY: number): Segment[] {
    const x = dimX / 2;
    const y = dimY / 2;
    return createPolygonPath([
        [-x, -y],
        [x, -y],
        [x, y],
        [-x, y],
    ]);
}

function extrude(path: readonly Segment[], depth: number, name: string): kelo.Assembly | undefined {
    const iop = kelo.geo.util.createIop(path);
    return iop === undefined ? undefined : kelo.geo.assembly.fromIop(iop, depth, name);
}

export function createCuboidAssembly(dimX: number, dimY: number, dimZ: number, name = ""): kelo.Assembly | undefined {
    return extrude(createQuadPath(dimX, dimY), dimZ, name);
}

export function createLProfilePath(profile: Readonly<LProfile>): Segment[] {
    const t = profile.thickness;
    const r = profile.outerRadius;
    const c = t + profile.innerRadius;
    const x = profile.xFlangeLength;
    const y = profile.yFlangeLength;
    return createPolygonPath([
        [r, 0],
        [x, 0],
        [x, t],
        [c, t, c, c, false],
        [t, c],
        [t, y],
        [0, y],
        [0, r, r, r, true],
    ]);
}

export function createLProfileAssembly(profile: Readonly<LProfile>, depth: number, name = ""): kelo.Assembly | undefined {
    return extrude(createLProfilePath(profile), depth, name);
}

export function createCircleProfilePath(radius: number): Segment[] {
    return [
        createArcSegment(-radius, 0, radius, 0, 0, 0, true),
        createArcSegment(radius, 0, -radius, 0, 0, 0, true),
    ];
}

export function createRectangleProfilePath(dimX: number, dimY: number): Segment[] {
    return createQuadPath(dimX, dimY);
}

export function createRoundedRectangleProfilePath(dimX: number, dimY: number, radius: number): Segment[] {
    const r = Math.min(radius, Math.min(dimX, dimY) / 2);
    if (r < minCornerRadius) {
        return createRectangleProfilePath(dimX, dimY);
    }
    const x = dimX / 2;
    const y = dimY / 2;
    return createPolygonPath([
        [-x, r - y, r - x, r - y, true],
        [r - x, -y],
        [x - r, -y, x - r, r - y, true],
        [x, r - y],
        [x, y - r, x - r, y - r, true],
        [x - r, y],
        [r - x, y, r - x, y - r, true],
        [-x, y - r],
    ]);
}

export function createCircTubeProfilePath(profile: Readonly<TubeProfileGeometryCircular>): Segment[] {
    return createCircleProfilePath(profile.outerRadius).concat(
        createCircleProfilePath(profile.outerRadius - profile.thickness),
    );
}

export function createRectTubeProfilePath(profile: Readonly<TubeProfileGeometryRectangular>): Segment[] {
    const t = profile.thickness;
    return createRoundedRectangleProfilePath(profile.dimY, profile.dimZ, 2 * t).concat(
        createRoundedRectangleProfilePath(profile.dimY - 2 * t, profile.dimZ - 2 * t, t),
    );
}

// The tube's length runs along its own x-axis, which is the extrusion
// direction of the profile.
function tubeCoordinateSystem(): CoordinateSystem3 {
    return kelo.geo.util.createCoordinateSystem({ entries: [0, 0, 0] }, { entries: [0, 0, 1] }, { entries: [0, 1, 0] });
}

function createTube(path: readonly Segment[], length: number, name: string, message: string): kelo.Assembly {
    const iop = kelo.geo.util.createIop(path);
    assert(iop !== undefined, message);
    const assembly = kelo.geo.assembly.fromIop(iop, length, name);
    return kelo.geo.assembly.setCoordinateSystem(assembly, tubeCoordinateSystem());
}

export function createCircTube(profile: Readonly<TubeProfileGeometryCircular>, length: number, name = ""): kelo.Assembly {
    return createTube(createCircTubeProfilePath(profile), length, name, "Expecting valid IOP for circular tube profile");
}

export function createRectTube(profile: Readonly<TubeProfileGeometryRectangular>, length: number, name = ""): kelo.Assembly {
    return createTube(
        createRectTubeProfilePath(profile),
        length,
        name,
        "Expecting valid IOP for rectangular tube profile",
    );
}
