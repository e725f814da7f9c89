// Declarations of shared_data.js for the TypeScript modules.

export type DeburringMode = "automaticSingleSided" | "automaticDoubleSided" | "manualSingleSided" | "manualDoubleSided";

export interface AutomaticProcessConfig {
    deburringMode?: DeburringMode;
}

export type BendLineEngravingMode = "none" | "upwardOnly" | "downwardOnly" | "all";

export interface SharedData {
    // Seconds per sheet search; a fraction of a second too, 0 for no limit.
    nestorTimeLimit: number;
    sheetMergingEnabled: boolean;
    automaticProcessConfig: AutomaticProcessConfig;
    prismNestingTimeLimit: number;
    defaultSheetMaterialId: string | undefined;
    defaultBendLineEngravingMode: BendLineEngravingMode;
    bendLineEngravingLength: number;
}

export declare function isBendLineEngravingLength(value: unknown): value is number;

export declare function getSharedDataEntry<K extends keyof SharedData>(
    key: K,
    sharedData?: { [key: string]: unknown },
): SharedData[K];

export declare function createUpdatedSharedData<K extends keyof SharedData>(
    key: K,
    value: SharedData[K] | undefined,
    sharedData?: { [key: string]: unknown },
): { [key: string]: unknown };
