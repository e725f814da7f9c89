// The fixed tree of process types and the work-step type each of them makes.
// Every type has exactly one parent; "undefined" is the root and its own
// parent.

import type { ProcessType, WorkStepType } from "./generated/enum.js";

const children: readonly (readonly [ProcessType, readonly ProcessType[]])[] = [
    ["undefined", ["manufacturing", "semiManufactured", "userDefinedBaseType"]],
    ["manufacturing", ["joining", "forming", "cutting", "coating", "transport", "packaging"]],
    ["semiManufactured", ["externalPart", "userDefinedTube", "sheet", "tube"]],
    ["joining", ["assembling", "forceFitting", "joiningByWelding", "joiningByBrazing", "bonding"]],
    [
        "joiningByWelding",
        ["autogenousWelding", "arcWelding", "gasShieldedWelding", "laserWelding", "weldingWithPressure"],
    ],
    ["gasShieldedWelding", ["migWelding", "magWelding", "tigWelding", "plasmaWelding"]],
    ["weldingWithPressure", ["resistanceWelding", "studWelding"]],
    ["forming", ["bendForming"]],
    ["bendForming", ["bendingWithoutTool", "sheetBending"]],
    ["sheetBending", ["dieBending", "sheetMetalFolding"]],
    ["cutting", ["removalOperation", "machining", "cleaning"]],
    ["removalOperation", ["sheetCutting", "tubeCutting"]],
    ["sheetCutting", ["laserSheetCutting", "plasmaSheetCutting", "waterJetSheetCutting"]],
    [
        "machining",
        [
            "milling",
            "turning",
            "drilling",
            "threading",
            "userDefinedMachining",
            "mechanicalDeburring",
            "slideGrinding",
            "sheetTapping",
        ],
    ],
    ["userDefinedMachining", ["userDefinedThreading", "userDefinedCountersinking"]],
    ["mechanicalDeburring", ["automaticMechanicalDeburring", "manualMechanicalDeburring"]],
    ["coating", ["sprayPainting", "powderCoating"]],
];

function makeParentProcessMap(): { readonly [T in ProcessType]: ProcessType } {
    const map: { [key: string]: ProcessType } = { undefined: "undefined" };
    for (const [parent, list] of children) {
        for (const child of list) {
            map[child] = parent;
        }
    }
    return map as { [T in ProcessType]: ProcessType };
}

export const parentProcessMap: { readonly [T in ProcessType]: ProcessType } = makeParentProcessMap();

const joiningTypes: readonly ProcessType[] = [
    "joining",
    "assembling",
    "forceFitting",
    "joiningByWelding",
    "joiningByBrazing",
    "bonding",
    "autogenousWelding",
    "arcWelding",
    "gasShieldedWelding",
    "laserWelding",
    "weldingWithPressure",
    "migWelding",
    "magWelding",
    "tigWelding",
    "plasmaWelding",
    "resistanceWelding",
    "studWelding",
];

const workStepTypes: readonly (readonly [WorkStepType, readonly ProcessType[]])[] = [
    ["undefined", ["undefined", "semiManufactured", "userDefinedBaseType"]],
    ["sheet", ["sheet"]],
    ["tube", ["tube"]],
    ["tubeCutting", ["tubeCutting"]],
    ["packaging", ["packaging"]],
    ["sheetCutting", ["sheetCutting", "laserSheetCutting", "plasmaSheetCutting", "waterJetSheetCutting"]],
    ["sheetBending", ["sheetBending", "dieBending", "sheetMetalFolding"]],
    ["joining", joiningTypes],
    ["userDefinedBase", ["externalPart", "userDefinedTube"]],
    ["transform", ["powderCoating"]],
];

function makeWorkStepTypeMap(): { readonly [T in ProcessType]: WorkStepType } {
    const map: { [key: string]: WorkStepType } = {};
    for (const type of Object.keys(parentProcessMap)) {
        map[type] = "userDefined";
    }
    for (const [workStepType, list] of workStepTypes) {
        for (const type of list) {
            map[type] = workStepType;
        }
    }
    return map as { [T in ProcessType]: WorkStepType };
}

export const workStepTypeMap: { readonly [T in ProcessType]: WorkStepType } = makeWorkStepTypeMap();
