// Records of the nesting service; they exist as types only.

import type { CoordinateSystem2, Segment } from "../../lib/generated/typeguard.js";
import type { ExternalIop } from "./common_dto.js";
import type { ServiceError } from "./unfold_dto.js";

export interface NestorInputPartDxf {
    tag: "dxf";
    dxfContent: string;
}

export interface NestorInputPartIop {
    tag: "iop";
    iop: ExternalIop;
}

export type NestorInputPart = NestorInputPartDxf | NestorInputPartIop;

export interface NestorInput {
    part: NestorInputPart;
    // Only the outer contour is used.
    targetBoundary: Segment[];
    fixedRotations: number[];
    nestingDistance: number;
    // Seconds.
    timeout: number;
}

export interface NestorSuccess {
    tag: "success";
    transformations: CoordinateSystem2[];
    svg: string;
}

export type NestorError = ServiceError<"inputInvalid" | "nestingFailed">;

export type NestorResult = NestorSuccess | NestorError;
