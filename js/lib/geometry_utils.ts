// Vectors, points and matrices as the script API writes them: records with an
// `entries` array, matrices column by column.
//
// Only functions touch kelo: hook engines lack some of its objects.

import type { FileType } from "./generated/enum.js";
import type {
    Camera3,
    CoordinateSystem3,
    Matrix3,
    Matrix4,
    Point2,
    Point3,
    RenderSceneSettings,
    SceneStyle,
    Vector2,
    Vector3,
    Vector4,
} from "./generated/typeguard.js";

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

export function multiply3(matrix: Matrix3, v: Vector3): Vector3 {
    const m = matrix.entries;
    const p = v.entries;
    const row = (i: number) => m[i] * p[0] + m[3 + i] * p[1] + m[6 + i] * p[2];
    return { entries: [row(0), row(1), row(2)] };
}

export function multiply4(matrix: Matrix4, v: Vector4): Vector4 {
    const m = matrix.entries;
    const p = v.entries;
    const row = (i: number) => m[i] * p[0] + m[4 + i] * p[1] + m[8 + i] * p[2] + m[12 + i] * p[3];
    return { entries: [row(0), row(1), row(2), row(3)] };
}

// The direction the camera looks in, not normalised.
export function computeCameraDirection(camera: Camera3): Vector3 {
    const c = camera.center.entries;
    const e = camera.eye.entries;
    return { entries: [c[0] - e[0], c[1] - e[1], c[2] - e[2]] };
}

// Rotations of a vector by an angle in radians, counter-clockwise seen from
// the positive axis.
export function rotateX(v: Vector3, angle: number): Vector3 {
    const c = Math.cos(angle);
    const s = Math.sin(angle);
    return multiply3({ entries: [1, 0, 0, 0, c, s, 0, -s, c] }, v);
}

export function rotateY(v: Vector3, angle: number): Vector3 {
    const c = Math.cos(angle);
    const s = Math.sin(angle);
    return multiply3({ entries: [c, 0, -s, 0, 1, 0, s, 0, c] }, v);
}

export function rotateZ(v: Vector3, angle: number): Vector3 {
    const c = Math.cos(angle);
    const s = Math.sin(angle);
    return multiply3({ entries: [c, s, 0, -s, c, 0, 0, 0, 1] }, v);
}

export function rotate(v: Vector3, angleX: number, angleY: number, angleZ: number): Vector3 {
    return rotateZ(rotateY(rotateX(v, angleX), angleY), angleZ);
}

export function extractRotationMatrix(matrix: Matrix4): Matrix3 {
    const m = matrix.entries;
    return { entries: [m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]] };
}

export function extractTranslationVector(matrix: Matrix4): Vector3 {
    const m = matrix.entries;
    return { entries: [m[12], m[13], m[14]] };
}

export interface WcsDimensions {
    x: number;
    y: number;
    z: number;
}

// The extent of the assembly's bounding box as it lies in the world.
export function computeWcsDimensions(assembly: kelo.Assembly): WcsDimensions {
    const box = kelo.geo.util.boundingBox3d(assembly);
    const lower = box.lower.entries;
    const upper = box.upper.entries;
    const extent: Vector3 = { entries: [upper[0] - lower[0], upper[1] - lower[1], upper[2] - lower[2]] };
    const rotation = kelo.geo.assembly.worldCoordinateSystem(assembly).unitaryMatrix;
    const d = multiply3(rotation, extent).entries;
    return { x: Math.abs(d[0]), y: Math.abs(d[1]), z: Math.abs(d[2]) };
}

export function createEmptyScene(): kelo.Scene {
    return kelo.geo.util.createScene({ material: "", thickness: 0, identifier: "", comment: "", globalMaterial: "" });
}

export function addIopsToScene(
    scene: kelo.Scene,
    iops: readonly kelo.InnerOuterPolygon[],
    style: SceneStyle = { strokeWidth: 1, strokeColor: "closedContour" },
): kelo.Scene {
    return kelo.geo.util.addInnerOuterPolygonsToScene(scene, iops, style);
}

export function renderScene(scene: kelo.Scene, fileType: FileType, settings: RenderSceneSettings = {}): ArrayBuffer {
    return kelo.geo.util.renderScene(scene, fileType, settings);
}

export function assemblyFromIop(iop: kelo.InnerOuterPolygon, depth: number, name = ""): kelo.Assembly {
    return kelo.geo.assembly.fromIop(iop, depth, name);
}
