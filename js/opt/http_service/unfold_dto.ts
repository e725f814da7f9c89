// Records of the unfold service; they exist as types only.

import type { Segment } from "../../lib/generated/typeguard.js";
import type { ExternalIop } from "./common_dto.js";

export interface UnfoldInput {
    // The text of a STEP file.
    stepContent: string;
    enforceSheetPart?: boolean;
}

export interface UnfoldBendLine {
    constructedInnerRadius: number;
    resultingInnerRadius: number;
    bendAngle: number;
    bendDescriptor: number;
    segments: Segment[];
    innerRadius: number;
}

export interface UnfoldSuccess {
    tag: "success";
    innerOuterPolygons: ExternalIop[];
    bendLines: UnfoldBendLine[];
    sheetThickness: number;
    twoDimSvg: string;
    sheetPartEnforced: boolean;
}

export interface ServiceError<T extends string> {
    tag: "error";
    errorType: T;
    // Which value was wrong and what it may be, where the service can say.
    message?: string;
}

export type UnfoldError = ServiceError<"inputInvalid" | "modelInvalid">;

export type UnfoldResult = UnfoldSuccess | UnfoldError;
