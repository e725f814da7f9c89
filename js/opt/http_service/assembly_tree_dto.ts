// Records of the glTF service; they exist as types only.

import type { ServiceError } from "./unfold_dto.js";

export interface AssemblyTreeInput {
    // The text of a STEP file.
    stepContent: string;
}

export interface AssemblyTreeSuccess {
    tag: "success";
    // The binary glTF (.glb) of the model, base64-encoded.
    glbBase64: string;
}

export type AssemblyTreeError = ServiceError<"argsInvalid" | "inputInvalid" | "graphInvalid" | "modelInvalid">;

export type AssemblyTreeResult = AssemblyTreeSuccess | AssemblyTreeError;
