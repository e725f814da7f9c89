// What the web shop may offer: materials and gases per sheet thickness, the
// processes after the laser cut, tubes, and the limits of bending and
// threading that it checks before an order is sent.

import type { Sheet, TubeProfileGeometry } from "../lib/generated/typeguard.js";
import { createCircTubeProfilePath, createRectTubeProfilePath } from "../lib/part_creation.js";
import { isAvailableProcess } from "../lib/process_utils.js";
import { getSettingOrDefault } from "../lib/settings_table.js";
import { computeValidLaserCuttingGasIds, getSheetsInStock, getTable, isTubeInStock, parseTubeProfileGeometry } from "../lib/table_utils.js";
import { assert } from "../lib/utils.js";
import { mappedSheetCuttingMaterialId } from "../lib/node_utils.js";
import type { AdditionalProcessType } from "./cli_shop_interface.js";
import { getAdditionalProcesses } from "./cli_shop_interface.js";

export interface ConfigFlags {
    tubesEnabled: boolean;
}

export function isConfigFlags(value: unknown): value is ConfigFlags {
    return (
        typeof value === "object" &&
        value !== null &&
        !Array.isArray(value) &&
        typeof (value as { [key: string]: unknown })["tubesEnabled"] === "boolean"
    );
}

// The order in which the shop lists what it may offer.
const offerOrder: readonly AdditionalProcessType[] = ["mechanicalDeburring", "threading", "countersinking", "slideGrinding", "tapping"];

export function allowedAdditionalProcesses(): AdditionalProcessType[] {
    const active = getTable("process")
        .filter((row) => row.active)
        .map((row) => row.type);
    const processes = getAdditionalProcesses();
    return offerOrder.filter((name) => {
        const entry = processes.find((candidate) => candidate.name === name);
        return entry !== undefined && entry.types.some((type) => active.indexOf(type) >= 0);
    });
}

interface GasConfiguration {
    thickness: number;
    cuttingGasId: string;
    sheetMaterial: unknown;
}

function allowedCuttingGasConfigurations(sheets: readonly Readonly<Sheet>[]): GasConfiguration[] {
    const materials = getTable("sheetMaterial");
    const result: GasConfiguration[] = [];
    const seen: { [key: string]: boolean } = {};
    for (const sheet of sheets) {
        const seenKey = JSON.stringify([sheet.thickness, sheet.sheetMaterialId]);
        if (seen[seenKey]) {
            continue;
        }
        const cuttingMaterialId = mappedSheetCuttingMaterialId(sheet.sheetMaterialId);
        if (cuttingMaterialId === undefined) {
            continue;
        }
        const material = materials.find((row) => row.identifier === sheet.sheetMaterialId);
        assert(material !== undefined, "Expecting valid sheet material");
        for (const gasId of computeValidLaserCuttingGasIds(sheet.thickness, cuttingMaterialId)) {
            result.push({ thickness: sheet.thickness, cuttingGasId: gasId, sheetMaterial: material });
            seen[seenKey] = true;
        }
    }
    return result;
}

function minLowerDieOpeningWidths(configurations: readonly GasConfiguration[]): { thickness: number; openingWidth: number }[] {
    const deductions = getTable("bendDeduction");
    const groups = getTable("lowerDieGroup");
    const thicknesses: number[] = [];
    configurations.forEach((entry) => {
        if (thicknesses.indexOf(entry.thickness) < 0) {
            thicknesses.push(entry.thickness);
        }
    });
    const result: { thickness: number; openingWidth: number }[] = [];
    for (const thickness of thicknesses) {
        const groupIds = deductions.filter((row) => row.thickness === thickness).map((row) => row.lowerDieGroupId);
        const widths = groups.filter((group) => groupIds.indexOf(group.identifier) >= 0).map((group) => group.openingWidth);
        if (widths.length > 0) {
            result.push({ thickness, openingWidth: Math.min.apply(null, widths) });
        }
    }
    return result;
}

function profileSegments(geometry: TubeProfileGeometry): import("../lib/generated/typeguard.js").Segment[] {
    const content = geometry.content as unknown as { [key: string]: unknown };
    if (geometry.type === "circular") {
        assert(typeof content["outerRadius"] === "number", "Tube profile geometry inconsistent");
        return createCircTubeProfilePath(geometry.content as Parameters<typeof createCircTubeProfilePath>[0]);
    }
    assert(typeof content["dimY"] === "number", "Tube profile geometry inconsistent");
    return createRectTubeProfilePath(geometry.content as Parameters<typeof createRectTubeProfilePath>[0]);
}

function tubeProfileEntries(): { [key: string]: unknown }[] {
    return getTable("tubeProfile").map((row) => {
        const geometry = parseTubeProfileGeometry(row.geometryJson);
        const iop = kelo.geo.util.createIop(profileSegments(geometry));
        assert(iop !== undefined, "Tube profile geometry invalid");
        let scene = kelo.geo.util.createScene({ material: "", thickness: 0, identifier: "", comment: "", globalMaterial: "" });
        scene = kelo.geo.util.addInnerOuterPolygonsToScene(scene, [iop as kelo.InnerOuterPolygon], {
            strokeWidth: 1,
            strokeColor: "black",
        });
        return {
            identifier: row.identifier,
            name: row.name,
            description: row.description,
            svg: kelo.util.arrayBufferToString(kelo.geo.util.renderScene(scene, "svg", {})),
            geometryType: geometry.type,
            geometry: geometry.content,
        };
    });
}

export function shopConfiguration(flags: ConfigFlags): { [key: string]: unknown } {
    const sheets = getSheetsInStock();
    const gasConfigurations = allowedCuttingGasConfigurations(sheets);
    const profiles = flags.tubesEnabled ? tubeProfileEntries() : [];
    const profileIds = profiles.map((entry) => entry["identifier"]);
    const tubeStock = getTable("tubeStock");
    const tubes = flags.tubesEnabled
        ? getTable("tube").filter((tube) => profileIds.indexOf(tube.tubeProfileId) >= 0 && isTubeInStock(tube.identifier, tubeStock))
        : [];
    const materialIds = tubes.map((tube) => tube.tubeMaterialId);
    const specificationIds = tubes.map((tube) => tube.tubeSpecificationId);
    const processes = getTable("process");
    const coreHoles = getTable("screwThread").map((row) => row.coreHoleDiameter);
    return {
        allowedAdditionalProcesses: allowedAdditionalProcesses(),
        allowedCuttingGasConfigurations: gasConfigurations,
        laserSheetCuttingMaterial: getTable("sheetCuttingMaterialMapping"),
        material: getTable("sheetMaterial"),
        settings: {
            fixedRotationsEnabled: getSettingOrDefault("sheetCuttingFixedRotationsEnabled"),
            testReportRequired: getSettingOrDefault("sheetTestReportEnabled"),
        },
        sheets,
        laserSheetCuttingMinAreas: getTable("laserSheetCuttingMinArea"),
        minLowerDieOpeningWidths: minLowerDieOpeningWidths(gasConfigurations),
        tubeProfiles: profiles,
        tubeMaterials: flags.tubesEnabled ? getTable("tubeMaterial").filter((row) => materialIds.indexOf(row.identifier) >= 0) : [],
        tubeSpecifications: flags.tubesEnabled
            ? getTable("tubeSpecification").filter((row) => specificationIds.indexOf(row.identifier) >= 0)
            : [],
        tubes,
        tubeCuttingProcesses: processes.filter((row) => row.type === "tubeCutting" && isAvailableProcess(row, processes)),
        minimalScrewDiameter: coreHoles.length === 0 ? 0 : Math.min.apply(null, coreHoles),
    };
}
