// Vectors, points and matrices as the script API writes them: records with an
// `entries` array, matrices column by column.
//
// Only functions touch kelo: hook engines lack some of its objects.

import type { CoordinateSystem3, Matrix4, Point2, Point3, Vector2, Vector3 } from "./generated/typeguard.js";

export function add2(lhs: Vector2, rhs: Vector2): Vector2 {
    return { entries: [lhs.entries[0] + rhs.entries[0], lhs.entries[1] + rhs.entries[1]] };
}

export function sub2(lhs: Vector2, rhs: Vector2): Vector2 {
    return { entries: [lhs.entries[0] - rhs.entries[0], lhs.entries[1] - rhs.entries[1]] };
}

export function scale2(factor: number, v: Vector2): Vector2 {
    return { entries: [factor * v.entries[0], factor * v.entries[1]] };
}

export function dot2(lhs: Vector2, rhs: Vector2): number {
    return lhs.entries[0] * rhs.entries[0] + lhs.entries[1] * rhs.entries[1];
}

export function determinant2(lhs: Vector2, rhs: Vector2): number {
    return lhs.entries[0] * rhs.entries[1] - lhs.entries[1] * rhs.entries[0];
}

export function squareNorm2(v: Vector2): number {
    return dot2(v, v);
}

export function normalize2(v: Vector2): Vector2 {
    return scale2(1 / Math.sqrt(squareNorm2(v)), v);
}

export function sum(lhs: Vector3, rhs: Vector3): Vector3 {
    return {
        entries: [lhs.entries[0] + rhs.entries[0], lhs.entries[1] + rhs.entries[1], lhs.entries[2] + rhs.entries[2]],
    };
}

export function scalarMult(factor: number, v: Vector3): Vector3 {
    return { entries: [factor * v.entries[0], factor * v.entries[1], factor * v.entries[2]] };
}

export function scalarProduct(lhs: Vector3, rhs: Vector3): number {
    return lhs.entries[0] * rhs.entries[0] + lhs.entries[1] * rhs.entries[1] + lhs.entries[2] * rhs.entries[2];
}

export function cross(lhs: Vector3, rhs: Vector3): Vector3 {
    const a = lhs.entries;
    const b = rhs.entries;
    return { entries: [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]] };
}

export function normalize(v: Vector3): Vector3 {
    return scalarMult(1 / Math.sqrt(scalarProduct(v, v)), v);
}

// The squared distance of two points.
export function squareNorm3(lhs: Point3, rhs: Point3): number {
    const d = [lhs.entries[0] - rhs.entries[0], lhs.entries[1] - rhs.entries[1], lhs.entries[2] - rhs.entries[2]];
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

// A projective point map, the point taken with homogeneous coordinate 1.
export function transformPoint3(matrix: Matrix4, point: Point3): Point3 {
    const m = matrix.entries;
    const p = point.entries;
    const row = (i: number) => m[i] * p[0] + m[4 + i] * p[1] + m[8 + i] * p[2] + m[12 + i];
    const w = row(3);
    if (w === 0) {
        return kelo.throwError("Point transformation invalid");
    }
    return { entries: [row(0) / w, row(1) / w, row(2) / w] };
}

// Into the 3D system `coordinateSystem` places the plane in: z = 0.
export function point2To3(point: Point2, coordinateSystem: CoordinateSystem3): Point3 {
    const matrix = kelo.geo.util.toProjectiveTransformationMatrix(coordinateSystem);
    return transformPoint3(matrix, { entries: [point.entries[0], point.entries[1], 0] });
}

// Back into the plane that `coordinateSystem` places in 3D; z is dropped.
export function point3To2(point: Point3, coordinateSystem: CoordinateSystem3): Point2 {
    const inverse = kelo.geo.util.invertCoordinateSystem(coordinateSystem);
    const p = transformPoint3(kelo.geo.util.toProjectiveTransformationMatrix(inverse), point);
    return { entries: [p.entries[0], p.entries[1]] };
}
