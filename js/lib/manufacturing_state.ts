// The levels of a node's problems and how they combine: a node is export
// ready when none of its problems is worse than a warning.

export type Level = "fatalError" | "recoverableError" | "warning" | "info";

export const levelPatterns: { readonly [L in Level]: number } = {
    fatalError: 0,
    recoverableError: 1,
    warning: 3,
    info: 7,
};

export interface ManufacturingStateEntry {
    type: string;
    level: Level;
    message: string;
}

export type ManufacturingState = ManufacturingStateEntry[];

function levelOfPattern(pattern: number): Level {
    const levels = Object.keys(levelPatterns) as Level[];
    const level = levels.find((candidate) => levelPatterns[candidate] === pattern);
    return level === undefined ? "fatalError" : level;
}

export function computeResultingLevel(state: readonly ManufacturingStateEntry[]): Level {
    return levelOfPattern(state.reduce((pattern, entry) => pattern & levelPatterns[entry.level], levelPatterns.info));
}

export function isExportReadyImpl(state: readonly ManufacturingStateEntry[]): boolean {
    const level = computeResultingLevel(state);
    return level === "warning" || level === "info";
}
