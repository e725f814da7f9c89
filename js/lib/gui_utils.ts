// Dialogs of the interactive edition through the user input requests. Every
// helper checks the form of the answer before it uses it: an answer of
// another dialog ends the run, a cancelled dialog gives no value.

import type {
    FileDialogType,
    MessageBoxType,
} from "qrc:/js/lib/generated/enum.js";
import type {
    FormRowConfig,
    GeometrySelectionEntry,
    GeometrySelectorConfigFlags,
    SheetMaterial,
    StringIndexedInterface,
    WidgetConfig,
    WidgetResultCalcParamEditor,
    WidgetResultLayeredImportDialog,
} from "qrc:/js/lib/generated/typeguard.js";
import {
    isWidgetResultCalcParamEditor,
    isWidgetResultFileDialog,
    isWidgetResultFormEditor,
    isWidgetResultGeometryColorSelector,
    isWidgetResultLayeredImportDialog,
    isWidgetResultMessageBox,
} from "qrc:/js/lib/generated/typeguard.js";
import { assert, isNumber, readSetting, writeSetting } from "qrc:/js/lib/utils.js";

// The answer's content when it answers a dialog of this type and has the
// expected form; undefined on cancel; the run ends otherwise.
export function showWidget<T>(
    config: WidgetConfig,
    test: (value: unknown) => value is T,
    message: string,
): T | undefined {
    const answer = kelo.ui.show(config);
    if (answer === undefined) {
        return undefined;
    }
    const result = answer as { type?: unknown; content?: unknown };
    if (typeof answer !== "object" || answer === null || result.type !== config.type || !test(result.content)) {
        return kelo.throwError(message);
    }
    return result.content;
}

export function showFormWidget(rows: readonly FormRowConfig[]): StringIndexedInterface | undefined {
    const result = showWidget({ type: "formEditor", content: { rows: rows.slice() } }, isWidgetResultFormEditor,
        "Return value invalid");
    return result === undefined ? undefined : result.values;
}

function showMessageBox(type: MessageBoxType, title: string, text: string): boolean {
    const result = showWidget({ type: "messageBox", content: { type, title, text } }, isWidgetResultMessageBox,
        "Value invalid");
    return result !== undefined && result.accepted;
}

// Whether the user accepted.
export function askQuestion(title: string, text: string): boolean {
    return showMessageBox("question", title, text);
}

export function showInfo(title: string, text: string): void {
    showMessageBox("info", title, text);
}

export function showWarning(title: string, text: string): void {
    showMessageBox("warning", title, text);
}

export function showError(title: string, text: string): void {
    showMessageBox("error", title, text);
}

function showFileDialog(type: FileDialogType, title: string, defaultPath: string, filter: string): string[] | undefined {
    const result = showWidget({ type: "fileDialog", content: { type, title, defaultPath, filter } },
        isWidgetResultFileDialog, "Dialog result invalid");
    return result === undefined ? undefined : result.paths;
}

function singlePath(paths: string[] | undefined): string | undefined {
    if (paths === undefined || paths.length === 0) {
        return undefined;
    }
    if (paths.length !== 1) {
        return kelo.throwError("Dialog result invalid");
    }
    return paths[0];
}

export function getOpenFilePath(title: string, defaultPath: string, filter: string): string | undefined {
    return singlePath(showFileDialog("openFile", title, defaultPath, filter));
}

export function getOpenFilePaths(title: string, defaultPath: string, filter: string): string[] {
    const paths = showFileDialog("openFiles", title, defaultPath, filter);
    return paths === undefined ? [] : paths;
}

export function getSaveFilePath(title: string, defaultPath: string, filter: string): string | undefined {
    return singlePath(showFileDialog("saveFile", title, defaultPath, filter));
}

export function getDirectoryPath(title: string, defaultPath: string): string | undefined {
    return singlePath(showFileDialog("directory", title, defaultPath, ""));
}

const layeredThicknessKey = "layeredImportDialogSheetThickness";

function isPositiveNumber(value: unknown): value is number {
    return isNumber(value) && value > 0;
}

// The thickness a 2D drawing brings wins; otherwise the last one entered.
export function showLayeredImportDialog(
    title: string,
    layered: kelo.Layered,
    name: string,
    material: string,
    drawingThickness?: number,
): WidgetResultLayeredImportDialog | undefined {
    const thickness = isPositiveNumber(drawingThickness)
        ? drawingThickness
        : readSetting(layeredThicknessKey, 1, isPositiveNumber);
    const result = showWidget(
        { type: "layeredImportDialog", content: { title, layered, thickness, name, material } },
        isWidgetResultLayeredImportDialog,
        "Dialog result invalid",
    );
    if (result !== undefined) {
        writeSetting(layeredThicknessKey, result.thickness);
    }
    return result;
}

export function showGeometryColorSelector(
    assembly: kelo.Assembly,
    flags: GeometrySelectorConfigFlags,
    rows: readonly FormRowConfig[],
    colorDataKey: string,
    initialSelection: readonly GeometrySelectionEntry[],
): GeometrySelectionEntry[] | undefined {
    const result = showWidget(
        {
            type: "geometryColorSelector",
            content: {
                flags,
                assembly,
                formEditorConfig: { rows: rows.slice() },
                colorDataKey,
                initialValue: { selection: initialSelection.slice() },
            },
        },
        isWidgetResultGeometryColorSelector,
        "Dialog result invalid",
    );
    return result === undefined ? undefined : result.selection;
}

// Colours of faces only.
export function showFaceColorEditor(
    assembly: kelo.Assembly,
    rows: readonly FormRowConfig[],
    colorDataKey: string,
    initialSelection: readonly GeometrySelectionEntry[],
): GeometrySelectionEntry[] | undefined {
    return showGeometryColorSelector(assembly, { edge: false, face: true }, rows, colorDataKey, initialSelection);
}

export function showAssemblyView(assembly: kelo.Assembly): void {
    kelo.ui.show({ type: "assemblyView", content: { assembly } });
}

export function showCalcParamEditor(
    initialValue: WidgetResultCalcParamEditor,
): WidgetResultCalcParamEditor | undefined {
    return showWidget({ type: "calcParamEditor", content: { initialValue } }, isWidgetResultCalcParamEditor,
        "Dialog result invalid");
}

export function sheetMaterialToId(material: SheetMaterial): string {
    return material.identifier;
}

export function sheetMaterialToString(material: SheetMaterial): string {
    const text = material.name + " (id: " + material.identifier + ")";
    return material.description === "" ? text : text + ":" + material.description;
}

// The row of a table drop-down that the answer names.
export function extractTableDropDownResult<T extends { identifier: string }>(
    rows: readonly T[],
    id: string,
): T {
    const row = rows.find((candidate) => candidate.identifier === id);
    assert(row !== undefined, "Result's id \"" + id + "\" does not match any row in submitted table");
    return row;
}
