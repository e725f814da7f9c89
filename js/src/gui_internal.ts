// Dialogs and editor data of the interactive edition. A settings dialog shows
// the current values, and only a confirmed answer whose every value has the
// row's kind and lies within the row's bounds is written: anything else ends
// the run before a table is touched, so that no half of a dialog is stored.

import type { TableType, WorkStepType } from "qrc:/js/lib/generated/enum.js";
import type {
    AnyTable,
    FormRowConfig,
    PrivateSheetTablesEditorInitData,
    PrivateTubeTablesEditorInitData,
    Setting,
    UiJoiningStepRepresentation,
    WidgetConfigBendingToolEditor,
    WidgetConfigJoiningSequenceEditor,
    WidgetConfigProcessSelector,
} from "qrc:/js/lib/generated/typeguard.js";
import { isDieChoiceMapEntry } from "qrc:/js/lib/generated/typeguard.js";
import { computeBendDieChoiceCandidates } from "qrc:/js/lib/node_utils.js";
import {
    createCheckBoxRow,
    createDropDownRow,
    createLineEditRow,
    createSpinBoxRow,
} from "qrc:/js/lib/gui_form_widget.js";
import { extractTableDropDownResult, sheetMaterialToId, sheetMaterialToString, showFormWidget } from "qrc:/js/lib/gui_utils.js";
import { toVertex } from "qrc:/js/lib/ui_utils.js";
import { getTable, setInternalTable } from "qrc:/js/lib/table_utils.js";
import {
    createUpdatedTable,
    getSettingGraphRepResourcesConfig,
    getSettingOrDefault,
    isCompletionTimeMode,
} from "qrc:/js/lib/settings_table.js";
import type { GraphRepResourcesConfig, SettingKey, SettingValue } from "qrc:/js/lib/settings_table.js";
import { createUpdatedSharedData } from "qrc:/js/lib/shared_data.js";
import type { AutomaticProcessConfig, BendLineEngravingMode, DeburringMode } from "qrc:/js/lib/shared_data.js";
import { bendLineEngravingModes } from "qrc:/js/lib/bend_line_engraving_mode.js";
import { readSetting as readLocalSetting, writeSetting as writeLocalSetting } from "qrc:/js/src/gui_local_settings.js";
import type { GuiLocalSettings } from "qrc:/js/src/gui_local_settings.js";
import { readExportSettings, writeExportSettings } from "qrc:/js/src/gui_export_settings.js";
import type { ExportSettings } from "qrc:/js/src/gui_export_settings.js";
import { readCalcSettings, writeCalcSettings } from "qrc:/js/lib/calc_settings.js";
import type { ScaleValueMode } from "qrc:/js/lib/calc_settings.js";
import { computeUniqueNames, isArray, isElisionMode } from "qrc:/js/lib/utils.js";
import type { ElisionMode } from "qrc:/js/lib/utils.js";
import { computeOrderedProcesses } from "qrc:/js/lib/process_utils.js";
import { addConstAssembly, changeArticleNames } from "qrc:/js/lib/graph_manipulator.js";
import { addUserDefinedTubeNode } from "qrc:/js/lib/graph_manipulator_utils.js";
import { createLProfileAssembly } from "qrc:/js/lib/part_creation.js";
import { getArticleName } from "qrc:/js/lib/workstep_util.js";


function tr(key: string): string {
    return kelo.util.translate(key);
}

// "maximalPath" -> "maximal_path", the key of its text.
function snakeCase(id: string): string {
    return id.replace(/[A-Z]/g, (c) => "_" + c.toLowerCase());
}

const engravingModeTexts: { readonly [M in BendLineEngravingMode]: () => string } = {
    none: () => "-",
    upwardOnly: () => tr("upward_bends"),
    downwardOnly: () => tr("downward_bends"),
    all: () => tr("all_bends"),
};

const exportSettingKeys: { readonly [key: string]: string } = {
    threeDimStepGenerated: "ThreeDimStepGenerated",
    threeDimStepInput: "ThreeDimStepInput",
    twoDimDxfCutting: "TwoDimDxfCutting",
    twoDimDxfBending: "TwoDimDxfBending",
    twoDimSvg: "TwoDimSvg",
    twoDimGeoCutting: "TwoDimGeoCutting",
    twoDimGeoBending: "TwoDimGeoBending",
    bendDrawing: "bend_drawing",
    coatingDetails: "coating_drawing",
    threeDimPng: "ThreeDimPng",
    joiningInstructions: "JoiningInstructions",
    jobCards: "JobCards",
    calculation: "Calculation",
    erpInputData: "ErpInputData",
    bomCsv: "bill_of_materials_csv",
    createArticleDir: "create_article_directory",
    quotation: "Quotation",
    subGraphs: "sub_graphs",
};

function exportSettingName(member: string): string {
    const key = exportSettingKeys[member];
    return key === undefined ? member : tr(key);
}

// ---------------------------------------------------------------------------
// Reading the answer

const malformed = "Return value invalid";

// The spin boxes have no upper bound of their own.
const noUpperBound = 1e12;

interface NumberBounds {
    min: number;
    max: number;
    decimals: number;
}

function answered(rows: readonly FormRowConfig[]): { [key: string]: unknown } | undefined {
    return showFormWidget(rows);
}

function booleanOf(values: { [key: string]: unknown }, key: string): boolean {
    const value = values[key];
    return typeof value === "boolean" ? value : kelo.throwError(malformed);
}

function numberOf(values: { [key: string]: unknown }, key: string, bounds: NumberBounds): number {
    const value = values[key];
    if (typeof value !== "number" || !isFinite(value) || value < bounds.min || value > bounds.max) {
        return kelo.throwError(malformed);
    }
    // More decimals than the row offers is no answer of that row.
    const scale = Math.pow(10, bounds.decimals);
    if (Math.abs(Math.round(value * scale) - value * scale) > 1e-6 * Math.max(1, Math.abs(value * scale))) {
        return kelo.throwError(malformed);
    }
    return value;
}

function stringOf(values: { [key: string]: unknown }, key: string): string {
    const value = values[key];
    return typeof value === "string" ? value : kelo.throwError(malformed);
}

// The id chosen in a drop-down, which must be one of the ids offered.
function choiceOf<T extends string>(values: { [key: string]: unknown }, key: string, ids: readonly T[]): T {
    const value = values[key];
    const index = ids.indexOf(value as T);
    return index >= 0 ? ids[index] : kelo.throwError(malformed);
}

function spinBox(key: string, name: string, value: number, bounds: NumberBounds): FormRowConfig {
    return createSpinBoxRow({ key, name, min: bounds.min, max: bounds.max,
        decimals: bounds.decimals, initialValue: value });
}

function checkBox(key: string, name: string, value: boolean): FormRowConfig {
    return createCheckBoxRow(key, name, value);
}

interface Choice<T extends string> {
    id: T;
    text: string;
}

function dropDown<T extends string>(key: string, name: string, choices: readonly Choice<T>[], current: T): FormRowConfig {
    return createDropDownRow({
        key,
        name,
        values: choices,
        toId: (choice: Choice<T>) => choice.id,
        toName: (choice: Choice<T>) => choice.text,
        computeInitialValueIndex: () => Math.max(0, choices.findIndex((choice) => choice.id === current)),
    });
}

// ---------------------------------------------------------------------------
// Settings of the settings table

const costBounds: NumberBounds = { min: 0, max: noUpperBound, decimals: 2 };
const positiveBounds: NumberBounds = { min: 0.01, max: noUpperBound, decimals: 3 };
const distanceBounds: NumberBounds = { min: 0, max: noUpperBound, decimals: 2 };
const areaBounds: NumberBounds = { min: 0, max: noUpperBound, decimals: 0 };

type SettingUpdate = <K extends SettingKey>(key: K, value: SettingValue<K>) => void;

// Shows the rows; on confirmation the answer's values go into the settings
// table, which is stored as internal table and committed.
function editSettings(
    rows: (table: readonly Readonly<Setting>[]) => FormRowConfig[],
    apply: (values: { [key: string]: unknown }, update: SettingUpdate) => void,
): boolean {
    const current = getTable("setting");
    const values = answered(rows(current));
    if (values === undefined) {
        return false;
    }
    let table: Setting[] = current.map((row) => ({ key: row.key, value: row.value }));
    apply(values, (key, value) => {
        table = createUpdatedTable(key, value, table);
    });
    setInternalTable("setting", table);
    kelo.tables.commit();
    return true;
}

export function editTestReportSettings(): boolean {
    return editSettings(
        (table) => [
            checkBox("enabled", tr("enabled"), getSettingOrDefault("sheetTestReportEnabled", table)),
            spinBox("costs", tr("costs"), getSettingOrDefault("sheetTestReportCosts", table), costBounds),
        ],
        (values, update) => {
            const enabled = booleanOf(values, "enabled");
            const costs = numberOf(values, "costs", costBounds);
            update("sheetTestReportEnabled", enabled);
            update("sheetTestReportCosts", costs);
        },
    );
}

export function editFixedRotationSettings(): boolean {
    return editSettings(
        (table) => [checkBox("enabled", tr("enabled"),
            getSettingOrDefault("sheetCuttingFixedRotationsEnabled", table))],
        (values, update) => update("sheetCuttingFixedRotationsEnabled", booleanOf(values, "enabled")),
    );
}

export function editLaserSheetCuttingMovementParameters(): boolean {
    return editSettings(
        (table) => [
            spinBox("vMax", tr("max_speed_in_m_per_min"), getSettingOrDefault("laserSheetCuttingVMax", table), positiveBounds),
            spinBox("aMax", "m/s²", getSettingOrDefault("laserSheetCuttingAMax", table), positiveBounds),
        ],
        (values, update) => {
            const vMax = numberOf(values, "vMax", positiveBounds);
            const aMax = numberOf(values, "aMax", positiveBounds);
            update("laserSheetCuttingVMax", vMax);
            update("laserSheetCuttingAMax", aMax);
        },
    );
}

function editNumberSetting(key: SettingKeyOfNumber, name: string, bounds: NumberBounds): boolean {
    return editSettings(
        (table) => [spinBox("value", name, getSettingOrDefault(key, table), bounds)],
        (values, update) => update(key, numberOf(values, "value", bounds)),
    );
}

type SettingKeyOfNumber = "manualMechanicalDeburringSpeed" | "bendFlangeSafetyDistance" | "sheetNestingDistance"
    | "sheetScrapAreaThreshold";

export function editManualMechanicalDeburringParameters(): boolean {
    return editNumberSetting("manualMechanicalDeburringSpeed", tr("speed_in_m_per_min"), positiveBounds);
}

export function editBendFlangeSafetyDistance(): boolean {
    return editNumberSetting("bendFlangeSafetyDistance", tr("distance"), distanceBounds);
}

export function editDatabaseNestorSettings(): boolean {
    return editNumberSetting("sheetNestingDistance", tr("nesting_distance"), positiveBounds);
}

export function editSheetScrapAreaThreshold(): boolean {
    return editNumberSetting("sheetScrapAreaThreshold", tr("area"), areaBounds);
}

export function editCsvLocale(): boolean {
    return editSettings(
        (table) => {
            const current = getSettingOrDefault("csvLocale", table);
            const ids: string[] = [];
            for (const id of [current, kelo.locale.system(), "en_US", "de_DE"]) {
                if (ids.indexOf(id) < 0) {
                    ids.push(id);
                }
            }
            return [dropDown("locale", tr("csv_locale"), ids.map((id) => ({ id, text: id })), current)];
        },
        (values, update) => {
            const ids = [getSettingOrDefault("csvLocale"), kelo.locale.system(), "en_US", "de_DE"];
            update("csvLocale", choiceOf(values, "locale", ids));
        },
    );
}

export function editDieBendingCalcConfig(): boolean {
    return editSettings(
        (table) => [checkBox("enabled", tr("distribute_die_bending_setup_time"),
            getSettingOrDefault("dieBendingSetupTimeDistributionEnabled", table))],
        (values, update) => update("dieBendingSetupTimeDistributionEnabled", booleanOf(values, "enabled")),
    );
}

export function editGraphRepResourcesConfig(): boolean {
    return editSettings(
        (table) => {
            const config = getSettingGraphRepResourcesConfig(table);
            return (Object.keys(config) as (keyof GraphRepResourcesConfig)[]).map((key) =>
                checkBox(key, key, config[key]));
        },
        (values, update) => {
            const config = getSettingGraphRepResourcesConfig();
            for (const key of Object.keys(config) as (keyof GraphRepResourcesConfig)[]) {
                config[key] = booleanOf(values, key);
            }
            update("graphRepResourcesConfig", config);
        },
    );
}

// The latest version is stored as null, so that it follows later versions.
const latestErpVersion = "latest";

export function editErpInterfaceVersion(): boolean {
    const ids: readonly ("latest" | "v0" | "v1")[] = [latestErpVersion, "v0", "v1"];
    return editSettings(
        (table) => {
            const current = getSettingOrDefault("erpInterfaceVersion", table);
            const choices = ids.map((id) => ({ id, text: id === latestErpVersion ? tr("latest_version") : id }));
            return [dropDown("version", tr("version"), choices, current === null ? latestErpVersion : current)];
        },
        (values, update) => {
            const chosen = choiceOf(values, "version", ids);
            update("erpInterfaceVersion", chosen === latestErpVersion ? null : chosen);
        },
    );
}

export function editCompletionTimeMode(): boolean {
    const ids = ["maximalPath", "maximalNodeInclManufacturingTime", "maximalNodeExclManufacturingTime"] as const;
    return editSettings(
        (table) => [dropDown("mode", tr("mode"),
            ids.map((id) => ({ id, text: tr(snakeCase(id)) })),
            getSettingOrDefault("completionTimeMode", table))],
        (values, update) => {
            const mode = choiceOf(values, "mode", ids);
            if (isCompletionTimeMode(mode)) {
                update("completionTimeMode", mode);
            }
        },
    );
}

// ---------------------------------------------------------------------------
// Local settings that are handed to the calculation as shared data as well

type SharedLocalKey = "sheetMergingEnabled" | "defaultSheetMaterialId" | "defaultBendLineEngravingMode"
    | "bendLineEngravingLength" | "automaticProcessConfig";

function storeLocalAndShared<K extends SharedLocalKey>(key: K, value: GuiLocalSettings[K]): void {
    writeLocalSetting(key, value);
    const shared = key === "defaultSheetMaterialId" && value === "" ? undefined : value;
    kelo.sharedData.write(createUpdatedSharedData(key, shared as never, kelo.sharedData.read()));
}

export function editLocalNestorSettings(): boolean {
    const values = answered([checkBox("merging", tr("merge_compatible_sheet_nodes"), readLocalSetting("sheetMergingEnabled"))]);
    if (values === undefined) {
        return false;
    }
    storeLocalAndShared("sheetMergingEnabled", booleanOf(values, "merging"));
    return true;
}

export function showNodeUserDataDefaultValuesDialog(): boolean {
    const materials = getTable("sheetMaterial");
    const current = readLocalSetting("defaultSheetMaterialId");
    const values = answered([createDropDownRow({
        key: "sheetMaterial",
        name: kelo.util.translate("GraphNodeConfigMaterial"),
        values: materials,
        toId: sheetMaterialToId,
        toName: sheetMaterialToString,
        computeInitialValueIndex: () => Math.max(0, materials.findIndex((row) => row.identifier === current)),
    })]);
    if (values === undefined) {
        return false;
    }
    const material = extractTableDropDownResult(materials, stringOf(values, "sheetMaterial"));
    storeLocalAndShared("defaultSheetMaterialId", material.identifier);
    return true;
}

const engravingLengthBounds: NumberBounds = { min: 0, max: 10000000, decimals: 0 };

export function showBendLineEngravingConfigDialog(): boolean {
    const choices = bendLineEngravingModes.map((id) => ({ id, text: engravingModeTexts[id]() }));
    const values = answered([
        dropDown("mode", tr("bend_line_engraving"), choices, readLocalSetting("defaultBendLineEngravingMode")),
        spinBox("length", tr("engraving_length"), readLocalSetting("bendLineEngravingLength"), engravingLengthBounds),
    ]);
    if (values === undefined) {
        return false;
    }
    const mode: BendLineEngravingMode = choiceOf(values, "mode", bendLineEngravingModes);
    const length = numberOf(values, "length", engravingLengthBounds);
    storeLocalAndShared("defaultBendLineEngravingMode", mode);
    storeLocalAndShared("bendLineEngravingLength", length);
    return true;
}

const deburringModes: readonly ("none" | DeburringMode)[] = [
    "none",
    "automaticSingleSided",
    "automaticDoubleSided",
    "manualSingleSided",
    "manualDoubleSided",
];

export function editAutomaticProcessConfig(): boolean {
    const current = readLocalSetting("automaticProcessConfig").deburringMode;
    const values = answered([dropDown("deburringMode", tr("mode"),
        deburringModes.map((id) => ({ id, text: id === "none" ? "-" : id })),
        current === undefined ? "none" : current)]);
    if (values === undefined) {
        return false;
    }
    const mode = choiceOf(values, "deburringMode", deburringModes);
    const config: AutomaticProcessConfig = mode === "none" ? {} : { deburringMode: mode };
    storeLocalAndShared("automaticProcessConfig", config);
    return true;
}

const elisionModes: readonly ElisionMode[] = ["none", "left", "middle", "right"];
const elisionThresholdBounds: NumberBounds = { min: 1, max: 1000, decimals: 0 };

function elisionChoices(): Choice<ElisionMode>[] {
    return elisionModes.map((id) => ({ id, text: id === "none" ? "-" : id }));
}

export function showExportSettingsDialog(): boolean {
    const settings = readExportSettings();
    const flags = (Object.keys(settings) as (keyof ExportSettings)[])
        .filter((key) => typeof settings[key] === "boolean");
    const rows = flags.map((key) => checkBox(key, exportSettingName(key), settings[key] === true));
    rows.push(dropDown("nameElisionMode", tr("name_elision_mode"), elisionChoices(), settings.nameElisionMode));
    rows.push(spinBox("nameElisionThreshold", tr("name_elision_threshold"), settings.nameElisionThreshold,
        elisionThresholdBounds));
    const values = answered(rows);
    if (values === undefined) {
        return false;
    }
    const updated: ExportSettings = readExportSettings();
    const record = updated as unknown as { [key: string]: unknown };
    for (const key of flags) {
        record[key] = booleanOf(values, key);
    }
    updated.nameElisionMode = choiceOf(values, "nameElisionMode", elisionModes);
    updated.nameElisionThreshold = numberOf(values, "nameElisionThreshold", elisionThresholdBounds);
    writeExportSettings(updated);
    return true;
}

const scaleValueModes: readonly ScaleValueMode[] = ["none", "relative", "absolute"];

// Scale values as the user types them: numbers separated by ";" or ",".
function parseScaleValues(text: string): number[] {
    const parts = text.split(/[;,]/).map((part) => part.trim()).filter((part) => part !== "");
    const values = parts.map(Number);
    return values.every((value) => isFinite(value) && value > 0) ? values : kelo.throwError(malformed);
}

export function showCalcSettingsDialog(): boolean {
    const settings = readCalcSettings();
    const values = answered([
        dropDown("scaleValueMode", tr("scale_value_mode"),
            scaleValueModes.map((id) => ({ id, text: id === "none" ? "-" : tr(id) })),
            settings.scaleValueMode),
        createLineEditRow("baseScaleValues", tr("base_scale_values"), settings.baseScaleValues.join("; ")),
    ]);
    if (values === undefined) {
        return false;
    }
    const mode = choiceOf(values, "scaleValueMode", scaleValueModes);
    const scaleValues = parseScaleValues(stringOf(values, "baseScaleValues"));
    writeCalcSettings({ baseScaleValues: scaleValues, scaleValueMode: mode });
    return true;
}

// ---------------------------------------------------------------------------
// Initial data of the editors

function processSelectorConfig(workStepTypes: readonly WorkStepType[], processId: string, forced: boolean):
    WidgetConfigProcessSelector {
    return {
        processTable: getTable("process").map((row) => Object.assign({}, row)),
        supportedWorkStepTypes: workStepTypes.slice(),
        initialValue: { processId, forced },
    };
}

// The processes a node may change to keep its kind of work step.
export function createProcessSelectorConfigForVertex(vertexOrKey: kelo.Vertex | string): WidgetConfigProcessSelector {
    const vertex = toVertex(vertexOrKey);
    const userData = kelo.node.userData(vertex);
    return processSelectorConfig([kelo.node.workStepType(vertex)], kelo.node.processId(vertex),
        userData["forced"] === true);
}

// A node put between others: any work step that works on a part.
export function createProcessSelectorConfigForInjectedNode(): WidgetConfigProcessSelector {
    const types: WorkStepType[] = ["transform", "userDefined", "joining", "packaging"];
    const first = types.map((type) => computeOrderedProcesses(type)[0]).find((row) => row !== undefined);
    return processSelectorConfig(types, first === undefined ? "" : first.identifier, false);
}

// The joining sequence editor names the assemblies of a joining by text: each
// entry gets an id of its own, under which the map holds its assembly.
export function sequenceEditorInit(vertexOrKey: kelo.Vertex | string): WidgetConfigJoiningSequenceEditor {
    const vertex = toVertex(vertexOrKey);
    const assemblyMap: { id: string; assembly: kelo.Assembly }[] = [];
    const joiningSteps: UiJoiningStepRepresentation[] = kelo.node.joining(vertex).joiningSteps.map((step, stepIndex) => {
        const entries = step.entries.map((entry, entryIndex) => {
            const id = String(stepIndex) + "_" + String(entryIndex);
            assemblyMap.push({ id, assembly: entry.assembly as kelo.Assembly });
            return { assembly: id, identifier: id };
        });
        const result: UiJoiningStepRepresentation = { entries, comment: step.comment };
        if (step.cameraOrientation !== undefined) {
            result.cameraOrientation = step.cameraOrientation;
        }
        return result;
    });
    return { articleName: getArticleName(vertex), assemblyMap, initialValue: { joining: { joiningSteps } } };
}

// Every bend with the dies that can bend it, and the node's current choice.
export function dieSelectionWidgetInit(vertexOrKey: kelo.Vertex | string): WidgetConfigBendingToolEditor {
    const vertex = toVertex(vertexOrKey);
    const candidates = computeBendDieChoiceCandidates(vertex);
    const bendLines = kelo.node.computeBendLineData(vertex);
    const input = (bendLines === undefined ? [] : bendLines).map((bend) => {
        const candidate = candidates.find((entry) => entry.bendDescriptor === bend.bendDescriptor);
        return {
            bendDescriptor: bend.bendDescriptor,
            angle: bend.bendAngle,
            constructedInnerRadius: bend.constructedInnerRadius,
            bendDieChoices: candidate === undefined ? [] : candidate.bendDieChoices,
        };
    });
    const current = kelo.node.dieChoiceMap(vertex);
    return { input, initialValue: { dieChoiceMap: isArray(current, isDieChoiceMapEntry) ? current : [] } };
}

export function processDialogInit(vertexKey: string): WidgetConfigProcessSelector {
    return createProcessSelectorConfigForVertex(vertexKey);
}

export function userTableEditorDialogInit(type: TableType): AnyTable {
    return kelo.tables.get(type);
}

export function sheetTablesDialogInit(): PrivateSheetTablesEditorInitData {
    return {
        sheetMaterials: getTable("sheetMaterial").slice(),
        sheetMaterialDensities: getTable("sheetMaterialDensity").slice(),
        sheetMaterialScrapValues: getTable("sheetMaterialScrapValue").slice(),
        sheets: getTable("sheet").slice(),
        sheetPrices: getTable("sheetPrice").slice(),
        sheetStocks: getTable("sheetStock").slice(),
        sheetModuli: getTable("sheetModulus").slice(),
        sheetPriorities: getTable("sheetPriority").slice(),
        sheetCuttingMaterials: getTable("sheetCuttingMaterial").slice(),
        sheetBendingMaterials: getTable("sheetBendingMaterial").slice(),
        sheetCuttingMaterialMappings: getTable("sheetCuttingMaterialMapping").slice(),
        sheetBendingMaterialMappings: getTable("sheetBendingMaterialMapping").slice(),
    };
}

export function tubeTablesDialogInit(): PrivateTubeTablesEditorInitData {
    return {
        tubeMaterials: getTable("tubeMaterial").slice(),
        tubeMaterialDensities: getTable("tubeMaterialDensity").slice(),
        tubeProfiles: getTable("tubeProfile").slice(),
        tubeSpecifications: getTable("tubeSpecification").slice(),
        tubes: getTable("tube").slice(),
    };
}

// ---------------------------------------------------------------------------
// Parts and names

const lengthBounds: NumberBounds = { min: 0.01, max: noUpperBound, decimals: 2 };
const radiusBounds: NumberBounds = { min: 0, max: noUpperBound, decimals: 2 };

export function createLProfilePart(): boolean {
    const values = answered([
        createLineEditRow("name", tr("Name"), "L"),
        spinBox("thickness", tr("SheetThickness"), 2, lengthBounds),
        spinBox("innerRadius", tr("inner_radius"), 2, radiusBounds),
        spinBox("xFlangeLength", tr("flange_length_x"), 50, lengthBounds),
        spinBox("yFlangeLength", tr("flange_length_y"), 50, lengthBounds),
        spinBox("depth", tr("extrusion_depth"), 100, lengthBounds),
    ]);
    if (values === undefined) {
        return false;
    }
    const thickness = numberOf(values, "thickness", lengthBounds);
    const innerRadius = numberOf(values, "innerRadius", radiusBounds);
    const profile = {
        thickness,
        innerRadius,
        outerRadius: innerRadius + thickness,
        xFlangeLength: numberOf(values, "xFlangeLength", lengthBounds),
        yFlangeLength: numberOf(values, "yFlangeLength", lengthBounds),
    };
    const assembly = createLProfileAssembly(profile, numberOf(values, "depth", lengthBounds), stringOf(values, "name"));
    return assembly !== undefined && addConstAssembly(assembly) !== undefined;
}

export function createTube(): boolean {
    const tubes = getTable("tube");
    if (tubes.length === 0) {
        kelo.util.warn("createTube(): " + tr("tube_not_available"));
        return false;
    }
    const values = answered([
        createDropDownRow({ key: "tube", name: tr("tube_id"), values: tubes,
            toId: (row) => row.identifier, toName: (row) => row.name, computeInitialValueIndex: () => 0 }),
        spinBox("length", tr("Length"), 1000, lengthBounds),
        createLineEditRow("name", tr("Name"), ""),
    ]);
    if (values === undefined) {
        return false;
    }
    const tube = extractTableDropDownResult(tubes, stringOf(values, "tube"));
    return addUserDefinedTubeNode(tube.identifier, numberOf(values, "length", lengthBounds), stringOf(values, "name"));
}

export function showArticleNameElisionDialog(): boolean {
    const values = answered([
        dropDown("mode", tr("name_elision_mode"), elisionChoices().filter((choice) => choice.id !== "none"), "middle"),
        spinBox("maxLength", tr("max_length"), 20, elisionThresholdBounds),
    ]);
    if (values === undefined) {
        return false;
    }
    const mode = choiceOf(values, "mode", elisionModes);
    const maxLength = numberOf(values, "maxLength", elisionThresholdBounds);
    if (!isElisionMode(mode)) {
        return false;
    }
    const signatures = kelo.graph.articles().map((article) => article[0]);
    const names = signatures.map((vertex) => getArticleName(vertex));
    const unique = computeUniqueNames(names, [], { elisionMode: mode, maxLength });
    return changeArticleNames(signatures.map((vertex, index) => [vertex, unique[index]] as const));
}
