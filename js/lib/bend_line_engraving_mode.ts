// Which bend lines a cut part gets engraved: none, those bent upwards, those
// bent downwards, or all of them.

export type BendLineEngravingMode = "none" | "upwardOnly" | "downwardOnly" | "all";

export const bendLineEngravingModes: readonly BendLineEngravingMode[] = ["none", "upwardOnly", "downwardOnly", "all"];

export function isBendLineEngravingMode(value: unknown): value is BendLineEngravingMode {
    return typeof value === "string" && (bendLineEngravingModes as readonly string[]).indexOf(value) >= 0;
}

// Upward bends have angles of 0 or more.
export function isBendLineEngraved(mode: BendLineEngravingMode, bendAngle: number): boolean {
    switch (mode) {
        case "none":
            return false;
        case "upwardOnly":
            return bendAngle >= 0;
        case "downwardOnly":
            return bendAngle < 0;
        case "all":
            return true;
    }
}
