// Tolerances of the calculation.

export class Tolerances {
    // Two sheet thicknesses below this difference are the same thickness.
    readonly thickness = 0.01;
    // Volumes and areas below this difference are equal.
    readonly volume = 0.0001;
}

export const tolerances = new Tolerances();

export function thicknessEquivalence(lhs: number, rhs: number): boolean {
    return Math.abs(lhs - rhs) < tolerances.thickness;
}
