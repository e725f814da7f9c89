// The functions the interactive edition calls with arguments. Its arguments
// cross from outside the script, so each is checked for its kind before
// anything is read or changed.

import type { TableType } from "qrc:/js/lib/generated/enum.js";
import type { AnyTable, PrivateSheetTablesEditorInitData, PrivateTubeTablesEditorInitData, WidgetConfigProcessSelector } from "qrc:/js/lib/generated/typeguard.js";
import { isAnyTable, isTableType } from "qrc:/js/lib/generated/typeguard.js";
import {
    changeArticleUserData,
    clearGraph as clearTheGraph,
    createExternalNode as createExternalPart,
    redo as redoStep,
    undo as undoStep,
} from "qrc:/js/lib/graph_manipulator.js";
import { nodeIdKeyToVertex, projectName as graphProjectName } from "qrc:/js/lib/graph_utils.js";
import {
    resetInternalTables as resetTables,
    setInternalTables as setTables,
} from "qrc:/js/lib/table_utils.js";
import { computeInitialArticleUserData, getNodeUserDataEntry, isUserData } from "qrc:/js/lib/userdata_utils.js";
import { isArray, isString } from "qrc:/js/lib/utils.js";
import { getArticleSignatureVertex } from "qrc:/js/lib/workstep_util.js";
import type { FileResult } from "qrc:/js/src/gui_io_filesystem.js";
import { openFiles as openTheFiles, saveFile as saveTheFile } from "qrc:/js/src/gui_io_filesystem.js";
import { computeGraphRepresentation as computeWidgetGraphRepresentation } from "qrc:/js/src/gui_graph_representation.js";
import * as internal from "qrc:/js/src/gui_internal.js";

function expectString(value: unknown): string {
    return isString(value) ? value : kelo.throwError("Expecting string");
}

// The paths as the JSON text of an array of strings.
export function openFiles(pathsJson: unknown): FileResult {
    let paths: unknown;
    try {
        paths = isString(pathsJson) ? JSON.parse(pathsJson) : undefined;
    } catch (e) {
        paths = undefined;
    }
    if (!isArray(paths, isString)) {
        return kelo.throwError("Expecting array of file paths");
    }
    return openTheFiles(paths);
}

export function saveFile(path: unknown): FileResult {
    if (!isString(path) || path === "") {
        return kelo.throwError("Expecting save file path");
    }
    return saveTheFile(path);
}

// The names of the article the node belongs to; the article's other data stay.
export function changeArticleDenominations(
    nodeIdKey: unknown,
    name: unknown,
    externalPartNumber: unknown,
    externalDrawingNumber: unknown,
    externalRevisionNumber: unknown,
): boolean {
    const texts = [name, externalPartNumber, externalDrawingNumber, externalRevisionNumber].map(expectString);
    const vertex = nodeIdKeyToVertex(nodeIdKey);
    const signature = getArticleSignatureVertex(kelo.graph.article(vertex));
    const current = getNodeUserDataEntry("articleUserData", signature);
    const initial: object = computeInitialArticleUserData();
    const data = Object.assign({}, isUserData(current) ? current : initial) as { [key: string]: unknown };
    data["name"] = texts[0];
    data["externalPartNumber"] = texts[1];
    data["externalDrawingNumber"] = texts[2];
    data["externalRevisionNumber"] = texts[3];
    return changeArticleUserData(signature, data as Parameters<typeof changeArticleUserData>[1]);
}

export function clearGraph(): void {
    clearTheGraph();
}

// Whether an external part was added.
export function createExternalNode(): boolean {
    return createExternalPart() !== undefined;
}

export function undo(): boolean {
    return undoStep();
}

export function redo(): boolean {
    return redoStep();
}

export function projectName(): string {
    return graphProjectName();
}

export function resetInternalTables(types: unknown): void {
    if (!isArray(types, isTableType)) {
        return kelo.throwError("Expecting array of TableType:s");
    }
    resetTables(types);
    kelo.tables.commit();
}

export function setInternalTables(tables: unknown): void {
    if (!isArray(tables, isAnyTable)) {
        return kelo.throwError("Expecting array of AnyTable:s");
    }
    setTables(tables);
    kelo.tables.commit();
}

// ---------------------------------------------------------------------------
// Dialogs

// The node ids the widget already shows: only nodes new to it or changed since get their resources.
export function computeGraphRepresentation(knownNodeIds: readonly kelo.GraphNodeId[]): void {
    computeWidgetGraphRepresentation(knownNodeIds);
}

export function processDialogInit(vertexKey: unknown): WidgetConfigProcessSelector {
    return internal.processDialogInit(expectString(vertexKey));
}

export function userTableEditorDialogInit(type: unknown): AnyTable {
    const name = expectString(type);
    if (!isTableType(name)) {
        return kelo.throwError("Expecting array of TableType:s");
    }
    return internal.userTableEditorDialogInit(name as TableType);
}

export function tubeTablesDialogInit(): PrivateTubeTablesEditorInitData {
    return internal.tubeTablesDialogInit();
}

export function sheetTablesDialogInit(): PrivateSheetTablesEditorInitData {
    return internal.sheetTablesDialogInit();
}

export function editTestReportSettings(): boolean {
    return internal.editTestReportSettings();
}

export function editFixedRotationSettings(): boolean {
    return internal.editFixedRotationSettings();
}

export function editLaserSheetCuttingMovementParameters(): boolean {
    return internal.editLaserSheetCuttingMovementParameters();
}

export function editManualMechanicalDeburringParameters(): boolean {
    return internal.editManualMechanicalDeburringParameters();
}

export function editBendFlangeSafetyDistance(): boolean {
    return internal.editBendFlangeSafetyDistance();
}

export function editCsvLocale(): boolean {
    return internal.editCsvLocale();
}

export function editDatabaseNestorSettings(): boolean {
    return internal.editDatabaseNestorSettings();
}

export function editDieBendingCalcConfig(): boolean {
    return internal.editDieBendingCalcConfig();
}

export function editLocalNestorSettings(): boolean {
    return internal.editLocalNestorSettings();
}

export function editGraphRepResourcesConfig(): boolean {
    return internal.editGraphRepResourcesConfig();
}

export function editErpInterfaceVersion(): boolean {
    return internal.editErpInterfaceVersion();
}

export function editSheetScrapAreaThreshold(): boolean {
    return internal.editSheetScrapAreaThreshold();
}

export function editCompletionTimeMode(): boolean {
    return internal.editCompletionTimeMode();
}
