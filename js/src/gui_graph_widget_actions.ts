// What the graph widget does with the nodes the user selected. Each action
// takes the keys of the nodes' root ids (an article action the key of the
// article's signature node), shows its dialog with the current values and
// changes the graph only when the user confirms. Only the selected nodes an
// entry applies to are changed.

import type { NodeUserDataEntry, TappingDataEntry } from "../lib/userdata_config.js";
import { isTappingDataEntry } from "../lib/userdata_config.js";
import type { WorkStepType } from "../lib/generated/enum.js";
import type {
    Attachment,
    CamCommand,
    FormRowConfig,
    Joining,
    JoiningStep,
    SheetTappingEditorSelectionEntry,
    StringIndexedInterface,
    Vector3,
} from "../lib/generated/typeguard.js";
import {
    isAttachment,
    isWidgetResultBendingToolEditor,
    isWidgetResultJoiningSequenceEditor,
    isWidgetResultSheetFilterEditor,
    isWidgetResultSheetTappingEditor,
} from "../lib/generated/typeguard.js";
import { bendLineEngravingModes } from "../lib/bend_line_engraving_mode.js";
import {
    appendNodeWithProcessId,
    changeArticleUserData,
    changeBendCorrectionFlag,
    changeDieChoiceMap,
    changeFlipSideUsage,
    changeGraphUserData,
    changeJoining,
    changeMultipleMultiplicities,
    changeNodeProcessId,
    changeNodeThickness,
    changeNodesProcessId,
    changeNodesUserData,
    changeProjectName,
    changeSheetFilterSheetIdsOfSheet,
    deleteArticle as deleteArticleOfGraph,
    deleteNodes as deleteNodesOfGraph,
    injectSourceNode,
    setCommands,
} from "../lib/graph_manipulator.js";
import { changeNodesProcessAndUserData } from "../lib/graph_manipulator_utils.js";
import { computeAllowedSheets, rootIdKeysToVertices } from "../lib/graph_utils.js";
import { point2To3 } from "../lib/geometry_utils.js";
import { getTubeMaterialId, getTubeSpecificationId, sceneForVertex, tubeProfileForVertex } from "../lib/node_utils.js";
import { addSheetTappingNumbersToScene, computeTappingCandidates } from "../lib/sheet_tapping_utils.js";
import { sheetFilterSheetIds } from "../lib/sheet_util.js";
import {
    createCheckBoxRow,
    createDropDownRow,
    createLineEditRow,
    createSpinBoxRow,
    createTextEditRow,
} from "../lib/gui_form_widget.js";
import {
    askQuestion,
    getOpenFilePaths,
    getSaveFilePath,
    showAssemblyView,
    showCalcParamEditor,
    showError,
    showFaceColorEditor,
    showFormWidget,
    showWidget,
} from "../lib/gui_utils.js";
import { computeOrderedProcesses, isAvailableProcess, lookUpProcessType } from "../lib/process_utils.js";
import { getTable } from "../lib/table_utils.js";
import { fileName, isArray, isBoolean, isEqual, isNumber, isString } from "../lib/utils.js";
import {
    applyTubeToUserData,
    createUpdatedNodeUserData,
    getNodeUserDataEntry,
    isCompatibleToNodeUserDataEntry,
} from "../lib/userdata_utils.js";
import { getArticleSignatureVertex } from "../lib/workstep_util.js";
import { iopToExternalIop } from "../opt/http_service/common_dto.js";
import { createLst, getLstCreationInfoInitialValues, writeLstCreationInfoToSettings } from "./export_lst.js";
import { dieSelectionWidgetInit, sequenceEditorInit } from "./gui_internal.js";

const t = (key: string) => kelo.util.translate(key);

// Root id keys as numbers or their texts; keys of no vertex drop out.
function verticesOf(rootIdKeys: readonly (number | string)[]): kelo.Vertex[] {
    return rootIdKeysToVertices(rootIdKeys.map((key) => (isString(key) ? Number(key) : key)));
}

// The one value of a form; the run ends on an answer of another form.
function askValue<T>(row: FormRowConfig, test: (value: unknown) => value is T): T | undefined {
    const values: StringIndexedInterface | undefined = showFormWidget([row]);
    if (values === undefined) {
        return undefined;
    }
    const value = values[row.key];
    return test(value) ? value : kelo.throwError("Return value invalid");
}

// Sets one user data entry on every selected node it applies to.
function editEntry<T>(
    rootIdKeys: readonly (number | string)[],
    name: NodeUserDataEntry,
    row: (current: unknown) => FormRowConfig,
    test: (value: unknown) => value is T,
    convert: (value: T) => unknown = (value) => value,
): boolean {
    const vertices = verticesOf(rootIdKeys).filter((vertex) => isCompatibleToNodeUserDataEntry(name, vertex));
    if (vertices.length === 0) {
        return false;
    }
    const value = askValue(row(getNodeUserDataEntry(name, vertices[0])), test);
    if (value === undefined) {
        return false;
    }
    return changeNodesUserData(vertices.map((vertex) => ({
        vertex,
        userData: createUpdatedNodeUserData(name, vertex, convert(value)),
    })));
}

function numberOr(value: unknown, fallback: number): number {
    return isNumber(value) ? value : fallback;
}

function isNonNegativeInteger(value: unknown): value is number {
    return isNumber(value) && value >= 0 && Math.floor(value) === value;
}

export function editComment(rootIdKeys: readonly (number | string)[]): boolean {
    return editEntry(rootIdKeys, "comment",
        (current) => createTextEditRow("comment", t("Comment"), isString(current) ? current : ""), isString);
}

export function editTestReport(rootIdKeys: readonly (number | string)[]): boolean {
    return editEntry(rootIdKeys, "testReportRequired",
        (current) => createCheckBoxRow("testReportRequired", t("test_report_required"), current === true), isBoolean);
}

export function editDeburringParameters(rootIdKeys: readonly (number | string)[]): boolean {
    return editEntry(rootIdKeys, "deburrDoubleSided",
        (current) => createCheckBoxRow("deburrDoubleSided", t("deburr_double_sided"), current === true), isBoolean);
}

function countRow(key: string, name: string): (current: unknown) => FormRowConfig {
    return (current) =>
        createSpinBoxRow({ key, name, min: 0, max: 100000, decimals: 0, initialValue: numberOr(current, 0) });
}

export function editNumThreads(rootIdKeys: readonly (number | string)[]): boolean {
    return editEntry(rootIdKeys, "numThreads", countRow("numThreads", t("num_threads")), isNonNegativeInteger);
}

export function editNumCountersinks(rootIdKeys: readonly (number | string)[]): boolean {
    return editEntry(rootIdKeys, "numCountersinks", countRow("numCountersinks", t("num_countersinks")),
        isNonNegativeInteger);
}

function parseNumbers(text: string): number[] | undefined {
    try {
        const value: unknown = JSON.parse("[" + text + "]");
        return isArray(value, isNumber) ? value : undefined;
    } catch (e) {
        return undefined;
    }
}

export function editFixedRotations(rootIdKeys: readonly (number | string)[]): boolean {
    const isRotations = (value: unknown): value is string => isString(value) && parseNumbers(value) !== undefined;
    return editEntry(rootIdKeys, "fixedRotations",
        (current) => createLineEditRow("fixedRotations", t("fixed_rotations"),
            isArray(current, isNumber) ? current.join(", ") : ""),
        isRotations, (text) => parseNumbers(text));
}

export function editBendLineEngravingMode(rootIdKeys: readonly (number | string)[]): boolean {
    const isMode = (value: unknown): value is string => isString(value)
        && (bendLineEngravingModes as readonly string[]).indexOf(value) !== -1;
    return editEntry(rootIdKeys, "bendLineEngravingMode",
        (current) => createDropDownRow({
            key: "bendLineEngravingMode",
            name: t("bend_line_engraving_mode"),
            values: bendLineEngravingModes.slice(),
            toId: (mode: string) => mode,
            toName: (mode: string) => (mode === "none" ? "-" : mode),
            computeInitialValueIndex: () => Math.max(0, bendLineEngravingModes.indexOf(current as never)),
        }), isMode);
}

// The manufacturing values the user fixes instead of the computed ones.
export function editCalcParams(rootIdKeys: readonly (number | string)[]): boolean {
    const vertices = verticesOf(rootIdKeys).filter((vertex) => isCompatibleToNodeUserDataEntry("setupTime", vertex));
    if (vertices.length === 0) {
        return false;
    }
    const first = vertices[0];
    const initial: { [key: string]: unknown } = {};
    const entries: NodeUserDataEntry[] = ["materialCostsPerPiece", "setupTime", "unitTimePerPiece"];
    entries.forEach((name) => {
        const value = getNodeUserDataEntry(name, first);
        if (isNumber(value)) {
            initial[name] = value;
        }
    });
    const prices = getNodeUserDataEntry("userDefinedScalePrices", first);
    initial["userDefinedScalePrices"] = Array.isArray(prices) ? prices : [];
    const result = showCalcParamEditor(initial as never);
    if (result === undefined) {
        return false;
    }
    const values = result as unknown as { [key: string]: unknown };
    return changeNodesUserData(vertices.map((vertex) => {
        let userData = kelo.node.userData(vertex);
        entries.concat(["userDefinedScalePrices"]).forEach((name) => {
            if (isCompatibleToNodeUserDataEntry(name, vertex)) {
                userData = createUpdatedNodeUserData(name, vertex, values[name], userData);
            }
        });
        return { vertex, userData };
    }));
}

export function editMultiplicity(rootIdKeys: readonly (number | string)[]): boolean {
    const vertices = verticesOf(rootIdKeys);
    if (vertices.length === 0) {
        return false;
    }
    const value = askValue(createSpinBoxRow({ key: "multiplicity", name: t("Multiplicity"), min: 1, max: 1e9,
        decimals: 0, initialValue: kelo.node.multiplicity(vertices[0]) }),
    (v: unknown): v is number => isNumber(v) && v >= 1 && Math.floor(v) === v);
    if (value === undefined) {
        return false;
    }
    return changeMultipleMultiplicities(vertices.map((vertex) => ({ vertex, multiplicity: value })));
}

export function editArticleMultiplicity(rootIdKeys: readonly (number | string)[]): boolean {
    return editMultiplicity(rootIdKeys);
}

export function editArticleComment(rootIdKeys: readonly (number | string)[]): boolean {
    const vertices = verticesOf(rootIdKeys);
    if (vertices.length === 0) {
        return false;
    }
    const articleData = (vertex: kelo.Vertex): { [key: string]: unknown } => {
        const data = getNodeUserDataEntry("articleUserData", getArticleSignatureVertex(kelo.graph.article(vertex)));
        return typeof data === "object" && data !== null ? (data as { [key: string]: unknown }) : {};
    };
    const current = articleData(vertices[0])["comment"];
    const value = askValue(createTextEditRow("comment", t("Comment"), isString(current) ? current : ""), isString);
    if (value === undefined) {
        return false;
    }
    // Vertices go stale with every change: take the root ids first.
    const rootIds = vertices.map((vertex) => kelo.node.rootId(vertex));
    return rootIds.every((rootId) => {
        const vertex = kelo.node.vertexFromRootId(rootId);
        return vertex !== undefined
            && changeArticleUserData(vertex, Object.assign({}, articleData(vertex), { comment: value }));
    });
}

export function editProjectName(): boolean {
    const current = kelo.graph.userData()["name"];
    const value = askValue(createLineEditRow("name", t("Name"), isString(current) ? current : ""), isString);
    return value === undefined ? false : changeProjectName(value);
}

function editNodeFlag(rootIdKeys: readonly (number | string)[], key: string, initial: (vertex: kelo.Vertex) => boolean,
    change: (vertex: kelo.Vertex, value: boolean) => boolean, applies: (vertex: kelo.Vertex) => boolean): boolean {
    const vertices = verticesOf(rootIdKeys).filter(applies);
    if (vertices.length === 0) {
        return false;
    }
    const value = askValue(createCheckBoxRow(key, t(key), initial(vertices[0])), isBoolean);
    if (value === undefined) {
        return false;
    }
    // Vertices go stale with every change: take the root ids first.
    const rootIds = vertices.map((vertex) => kelo.node.rootId(vertex));
    return rootIds.every((rootId) => {
        const vertex = kelo.node.vertexFromRootId(rootId);
        return vertex !== undefined && change(vertex, value);
    });
}

const isBending = (vertex: kelo.Vertex) => kelo.node.workStepType(vertex) === "sheetBending";

export function editFlipSideUsage(rootIdKeys: readonly (number | string)[]): boolean {
    return editNodeFlag(rootIdKeys, "flip_side_usage", () => false, changeFlipSideUsage,
        (vertex) => kelo.node.twoDimRep(vertex) !== undefined);
}

export function editBendCorrection(rootIdKeys: readonly (number | string)[]): boolean {
    return editNodeFlag(rootIdKeys, "bend_correction", () => false, changeBendCorrectionFlag, isBending);
}

export function editThickness(rootIdKeys: readonly (number | string)[]): boolean {
    const vertices = verticesOf(rootIdKeys).filter((vertex) => kelo.node.sheetThickness(vertex) !== undefined);
    if (vertices.length === 0) {
        return false;
    }
    const value = askValue(createSpinBoxRow({ key: "thickness", name: t("SheetThickness"), min: 0.001, max: 1000,
        decimals: 3, initialValue: numberOr(kelo.node.sheetThickness(vertices[0]), 1) }),
    (v: unknown): v is number => isNumber(v) && v > 0);
    if (value === undefined) {
        return false;
    }
    const rootIds = vertices.map((vertex) => kelo.node.rootId(vertex));
    return rootIds.every((rootId) => {
        const vertex = kelo.node.vertexFromRootId(rootId);
        return vertex !== undefined && changeNodeThickness(vertex, value);
    });
}

function availableProcesses(): { identifier: string; name: string }[] {
    const table = getTable("process");
    return table.filter((row) => isAvailableProcess(row, table)).map((row) => ({ identifier: row.identifier,
        name: row.name }));
}

function askProcessId(initialId: string,
    processes: { identifier: string; name: string }[] = availableProcesses()): string | undefined {
    const ids = processes.map((row) => row.identifier);
    return askValue(createDropDownRow({
        key: "processId",
        name: t("process"),
        values: processes,
        toId: (row: { identifier: string }) => row.identifier,
        toName: (row: { name: string }) => row.name,
        computeInitialValueIndex: () => Math.max(0, ids.indexOf(initialId)),
    }), (value: unknown): value is string => isString(value) && ids.indexOf(value) !== -1);
}

// A node takes only processes of its own kind of work step: offering others
// would let a choice from the list end the run in the graph change.
export function editProcess(rootIdKeys: readonly (number | string)[]): boolean {
    const all = verticesOf(rootIdKeys);
    if (all.length === 0) {
        return false;
    }
    const workStepType = kelo.node.workStepType(all[0]);
    const vertices = all.filter((vertex) => kelo.node.workStepType(vertex) === workStepType);
    const processes = computeOrderedProcesses(workStepType).filter((row) => isAvailableProcess(row))
        .map((row) => ({ identifier: row.identifier, name: row.name }));
    const processId = askProcessId(kelo.node.processId(vertices[0]), processes);
    if (processId === undefined) {
        return false;
    }
    // Each node keeps whether its process was forced. Dropping the forcing
    // would let the graph choose the node's work step anew from every process:
    // an added step such as threading behind a part would come back as a cut,
    // or as a user-defined step without any process.
    return changeNodesProcessId(vertices.map((vertex) => ({ vertex, processId,
        forced: kelo.node.forcedProcessType(vertex) })));
}

export function appendNodes(rootIdKeys: readonly (number | string)[]): boolean {
    const vertices = verticesOf(rootIdKeys);
    if (vertices.length === 0) {
        return false;
    }
    const processId = askProcessId("");
    if (processId === undefined) {
        return false;
    }
    const rootIds = vertices.map((vertex) => kelo.node.rootId(vertex));
    return rootIds.every((rootId) => {
        const vertex = kelo.node.vertexFromRootId(rootId);
        return vertex !== undefined && appendNodeWithProcessId(processId, vertex) !== undefined;
    });
}

// Makes a part that was not taken for sheet metal a flat sheet part. A part
// that cannot be one is refused here: the graph would end the run.
export function forceSheetNode(rootIdKeys: readonly (number | string)[]): boolean {
    const vertices = verticesOf(rootIdKeys);
    const process = computeOrderedProcesses("sheetCutting").find((row) => isAvailableProcess(row));
    if (vertices.length !== 1 || process === undefined
        || kelo.node.checkWorkStepAvailability(vertices[0], ["sheetCutting"]).indexOf("sheetCutting") < 0) {
        return false;
    }
    return changeNodeProcessId(vertices[0], process.identifier, true);
}

export function deleteNodes(rootIdKeys: readonly (number | string)[]): boolean {
    const vertices = verticesOf(rootIdKeys);
    if (vertices.length === 0 || !askQuestion(t("delete_nodes"), t("delete_nodes_question"))) {
        return false;
    }
    return deleteNodesOfGraph(vertices);
}

export function deleteArticle(rootIdKeys: readonly (number | string)[]): boolean {
    const vertices = verticesOf(rootIdKeys);
    if (vertices.length !== 1 || !askQuestion(t("delete_article"), t("delete_article_question"))) {
        return false;
    }
    return deleteArticleOfGraph(vertices[0]);
}

// The input model, for a look at the geometry the part was taken from.
export function showGeometricProblems(rootIdKeys: readonly (number | string)[]): void {
    const vertices = verticesOf(rootIdKeys);
    const assembly = vertices.length === 1 ? kelo.node.inputAssembly(vertices[0]) : undefined;
    if (assembly === undefined) {
        showError(t("Error"), t("no_geometry"));
        return;
    }
    showAssemblyView(assembly);
}

// The flat part's outlines as JSON, for looking into a problem case.
export function dumpIop(rootIdKeys: readonly (number | string)[]): boolean {
    const vertices = verticesOf(rootIdKeys);
    const twoDimRep = vertices.length === 1 ? kelo.node.twoDimRep(vertices[0]) : undefined;
    if (twoDimRep === undefined) {
        return false;
    }
    const path = getSaveFilePath("Write JSON", "", "*.json");
    if (path === undefined) {
        return false;
    }
    const iops = kelo.cam.util.extractInnerOuterPolygons(twoDimRep).map(iopToExternalIop);
    return kelo.io.fs.writeFile(path, JSON.stringify(iops, null, "\t"));
}

export function prependNodes(rootIdKeys: readonly (number | string)[]): boolean {
    const vertices = verticesOf(rootIdKeys);
    if (vertices.length === 0) {
        return false;
    }
    const processId = askProcessId("");
    const processType = processId === undefined ? undefined : lookUpProcessType(processId);
    if (processId === undefined || processType === undefined) {
        return false;
    }
    const rootIds = vertices.map((vertex) => kelo.node.rootId(vertex));
    return rootIds.every((rootId) => {
        const vertex = kelo.node.vertexFromRootId(rootId);
        return vertex !== undefined && injectSourceNode(vertex, processType, processId) !== undefined;
    });
}

// A drop-down of a table's rows; the entry holds the chosen row's identifier.
function editTableEntry(
    rootIdKeys: readonly (number | string)[],
    name: NodeUserDataEntry,
    rows: readonly { identifier: string; name: string }[],
    label: string,
): boolean {
    const ids = rows.map((row) => row.identifier);
    return editEntry(rootIdKeys, name,
        (current) => createDropDownRow({
            key: name,
            name: label,
            values: rows.slice(),
            toId: (row: { identifier: string }) => row.identifier,
            toName: (row: { name: string }) => row.name,
            computeInitialValueIndex: () => {
                const id = typeof current === "object" && current !== null
                    ? (current as { identifier?: unknown }).identifier : undefined;
                return Math.max(0, ids.indexOf(isString(id) ? id : ""));
            },
        }),
        (value: unknown): value is string => isString(value) && ids.indexOf(value) !== -1,
        (identifier) => ({ identifier }));
}

export function editSheetMaterialAndCuttingGas(rootIdKeys: readonly (number | string)[]): boolean {
    return editTableEntry(rootIdKeys, "sheetMaterial", getTable("sheetMaterial"), t("Material"));
}

export function editLaserSheetCuttingGas(rootIdKeys: readonly (number | string)[]): boolean {
    return editTableEntry(rootIdKeys, "cuttingGas", getTable("laserSheetCuttingGas"), t("CuttingGas"));
}

// The machine program of a sheet node, under the identifier the user gives.
export function exportLst(rootIdKeys: readonly (number | string)[]): boolean {
    const vertices = verticesOf(rootIdKeys).filter((vertex) => kelo.node.workStepType(vertex) === "sheet");
    if (vertices.length !== 1) {
        return false;
    }
    const info = getLstCreationInfoInitialValues();
    const identifier = askValue(createLineEditRow("lttIdentifier", "lttIdentifier", info.lttIdentifier), isString);
    if (identifier === undefined) {
        return false;
    }
    const path = getSaveFilePath("LST", "", "*.lst");
    if (path === undefined) {
        return false;
    }
    info.lttIdentifier = identifier;
    writeLstCreationInfoToSettings(info);
    return kelo.io.fs.writeFile(path, createLst(vertices[0], info));
}

// The files the user picks, as attachments; unreadable files are reported
// and left out.
function pickAttachments(): Attachment[] {
    const attachments: Attachment[] = [];
    getOpenFilePaths(t("attachments"), "", "*").forEach((path) => {
        const data = kelo.io.fs.readFile(path);
        if (data === undefined) {
            kelo.util.error("Cannot read attachment " + path);
            return;
        }
        attachments.push({ name: fileName(path), data: kelo.util.arrayBufferToString(kelo.util.toBase64(data)) });
    });
    return attachments;
}

function currentAttachments(value: unknown): Attachment[] {
    return isArray(value, isAttachment) ? value : [];
}

// Adds the picked files to each selected node's attachments.
export function editNodeAttachments(rootIdKeys: readonly (number | string)[]): boolean {
    const vertices = verticesOf(rootIdKeys);
    if (vertices.length === 0) {
        return false;
    }
    const added = pickAttachments();
    if (added.length === 0) {
        return false;
    }
    return changeNodesUserData(vertices.map((vertex) => ({
        vertex,
        userData: createUpdatedNodeUserData("attachments", vertex,
            currentAttachments(getNodeUserDataEntry("attachments", vertex)).concat(added)),
    })));
}

// Adds the picked files to the project's attachments.
export function editGraphAttachments(): boolean {
    const added = pickAttachments();
    if (added.length === 0) {
        return false;
    }
    const userData = Object.assign({}, kelo.graph.userData());
    userData["attachments"] = currentAttachments(userData["attachments"]).concat(added);
    return changeGraphUserData(userData);
}

// The one node of a work step type among the selected ones; an editor works
// on a single node's geometry.
function singleVertex(rootIdKeys: readonly (number | string)[], applies: (vertex: kelo.Vertex) => boolean):
    kelo.Vertex | undefined {
    const vertices = verticesOf(rootIdKeys).filter(applies);
    return vertices.length === 1 ? vertices[0] : undefined;
}

function ofWorkStepType(type: WorkStepType): (vertex: kelo.Vertex) => boolean {
    return (vertex) => kelo.node.workStepType(vertex) === type;
}

// An answer that names something the dialog did not offer cannot be applied.
function checkAnswer(condition: boolean): void {
    if (!condition) {
        kelo.throwError("Dialog result invalid");
    }
}

// The process and the stock tube of tube-cutting nodes; the tube brings its
// material and specification. Only tubes of the nodes' profile are offered.
export function editTubeProcessAndMaterial(rootIdKeys: readonly (number | string)[]): boolean {
    const candidates = verticesOf(rootIdKeys).filter((vertex) => kelo.node.workStepType(vertex) === "tubeCutting"
        && isCompatibleToNodeUserDataEntry("tubeMaterial", vertex));
    const profile = candidates.length === 0 ? undefined : tubeProfileForVertex(candidates[0]);
    if (profile === undefined) {
        return false;
    }
    const vertices = candidates.filter((vertex) => {
        const own = tubeProfileForVertex(vertex);
        return own !== undefined && own.identifier === profile.identifier;
    });
    const processes = computeOrderedProcesses("tubeCutting").filter((row) => isAvailableProcess(row));
    const tubes = getTable("tube").filter((row) => row.tubeProfileId === profile.identifier);
    if (processes.length === 0 || tubes.length === 0) {
        return false;
    }
    const processIds = processes.map((row) => row.identifier);
    const tubeIds = tubes.map((row) => row.identifier);
    const first = vertices[0];
    const currentTube = tubes.find((row) => row.tubeMaterialId === getTubeMaterialId(first)
        && row.tubeSpecificationId === getTubeSpecificationId(first));
    const values = showFormWidget([
        createDropDownRow({
            key: "processId",
            name: t("process"),
            values: processes.slice(),
            toId: (row: { identifier: string }) => row.identifier,
            toName: (row: { name: string }) => row.name,
            computeInitialValueIndex: () => Math.max(0, processIds.indexOf(kelo.node.processId(first))),
        }),
        createDropDownRow({
            key: "tubeId",
            name: t("tube"),
            values: tubes.slice(),
            toId: (row: { identifier: string }) => row.identifier,
            toName: (row: { name: string }) => row.name,
            computeInitialValueIndex: () => Math.max(0, currentTube === undefined ? 0 : tubeIds.indexOf(
                currentTube.identifier)),
        }),
    ]);
    if (values === undefined) {
        return false;
    }
    const processId = values["processId"];
    const tubeId = values["tubeId"];
    if (!isString(processId) || processIds.indexOf(processId) === -1 || !isString(tubeId)
        || tubeIds.indexOf(tubeId) === -1) {
        return kelo.throwError("Return value invalid");
    }
    const tube = tubes[tubeIds.indexOf(tubeId)];
    return changeNodesProcessAndUserData(vertices.map((vertex) => ({
        vertex,
        processId,
        userData: applyTubeToUserData(vertex, tube),
    })));
}

// The dies of each bend of one bending node, from the dies that can bend it.
export function editBendingTools(rootIdKeys: readonly (number | string)[]): boolean {
    const vertex = singleVertex(rootIdKeys, ofWorkStepType("sheetBending"));
    if (vertex === undefined) {
        return false;
    }
    const config = dieSelectionWidgetInit(vertex);
    const result = showWidget({ type: "bendingToolEditor", content: config }, isWidgetResultBendingToolEditor,
        "Dialog result invalid");
    if (result === undefined) {
        return false;
    }
    const chosen = result.dieChoiceMap.map((entry) => entry.bendDescriptor);
    checkAnswer(result.dieChoiceMap.every((entry, index) => {
        const bend = config.input.find((input) => input.bendDescriptor === entry.bendDescriptor);
        return chosen.indexOf(entry.bendDescriptor) === index && bend !== undefined
            && bend.bendDieChoices.some((choice) => isEqual(choice, entry.bendDieChoice));
    }));
    return changeDieChoiceMap(vertex, result.dieChoiceMap);
}

// The sheet formats a sheet node may be nested on, of those its parts fit.
export function editSheetFilter(rootIdKeys: readonly (number | string)[]): boolean {
    const vertex = singleVertex(rootIdKeys, ofWorkStepType("sheet"));
    if (vertex === undefined) {
        return false;
    }
    const sheets = computeAllowedSheets(vertex).map((row) => row.identifier);
    const current = sheetFilterSheetIds(vertex);
    const result = showWidget({
        type: "sheetFilterEditor",
        content: { sheets, initialValue: { filter: { ids: current === undefined ? [] : current } } },
    }, isWidgetResultSheetFilterEditor, "Dialog result invalid");
    if (result === undefined) {
        return false;
    }
    checkAnswer(result.filter.ids.every((id) => sheets.indexOf(id) !== -1));
    return changeSheetFilterSheetIdsOfSheet(vertex, result.filter.ids);
}

// The order in which the parts of one joining node are put together. The
// editor names the parts by the ids of the map it was given.
export function editJoiningSequence(rootIdKeys: readonly (number | string)[]): boolean {
    const vertex = singleVertex(rootIdKeys, ofWorkStepType("joining"));
    if (vertex === undefined) {
        return false;
    }
    const config = sequenceEditorInit(vertex);
    const result = showWidget({ type: "joiningSequenceEditor", content: config }, isWidgetResultJoiningSequenceEditor,
        "Dialog result invalid");
    if (result === undefined) {
        return false;
    }
    const ids = config.assemblyMap.map((entry) => entry.id);
    checkAnswer(result.joining.joiningSteps.every((step) =>
        step.entries.every((entry) => ids.indexOf(entry.assembly) !== -1)));
    const joining: Joining = {
        joiningSteps: result.joining.joiningSteps.map((step) => {
            const joiningStep: JoiningStep = {
                entries: step.entries.map((entry) => ({ assembly: config.assemblyMap[ids.indexOf(entry.assembly)]
                    .assembly })),
                comment: step.comment,
            };
            if (step.cameraOrientation !== undefined) {
                joiningStep.cameraOrientation = step.cameraOrientation;
            }
            return joiningStep;
        }),
    };
    return changeJoining(vertex, joining);
}

const faceColorKey = "color";

function colorText(color: Vector3): string {
    return "#" + color.entries.map((value) => {
        const text = Math.round(Math.min(1, Math.max(0, value)) * 255).toString(16);
        return text.length === 1 ? "0" + text : text;
    }).join("");
}

function colorOfText(text: unknown): Vector3 | undefined {
    if (!isString(text) || !/^#[0-9a-fA-F]{6}$/.test(text)) {
        return undefined;
    }
    const channel = (index: number) => parseInt(text.substr(1 + 2 * index, 2), 16) / 255;
    return { entries: [channel(0), channel(1), channel(2)] };
}

// The faces a coating node colours, and their colours as "#rrggbb" text;
// the faces are picked on the part as it comes to the node.
export function editFaceColors(rootIdKeys: readonly (number | string)[]): boolean {
    const vertex = singleVertex(rootIdKeys, ofWorkStepType("transform"));
    const sources = vertex === undefined ? [] : kelo.graph.sources(vertex);
    const assembly = sources.length === 1 ? kelo.node.assembly(sources[0]) : undefined;
    if (vertex === undefined || assembly === undefined) {
        return false;
    }
    const initial = kelo.node.commands(vertex).map((command) => {
        const data: StringIndexedInterface = {};
        data[faceColorKey] = colorText(command.content.color);
        return { entities: command.content.entities, data };
    });
    const selection = showFaceColorEditor(assembly,
        [createLineEditRow(faceColorKey, t("edit_face_color"), "#ff0000")], faceColorKey, initial);
    if (selection === undefined) {
        return false;
    }
    const commands: CamCommand[] = selection.map((entry) => {
        const color = colorOfText(entry.data[faceColorKey]);
        checkAnswer(color !== undefined && entry.entities.every((entity) => entity.descriptor.type === "face"));
        return { type: "setColor", content: { entities: entry.entities, color: color as Vector3 } };
    });
    return setCommands(vertex, commands);
}

// The holes of a flat part that a tapping node taps, and with which thread:
// the candidates are numbered as on the drawing the editor shows.
export function editSheetTappingParams(rootIdKeys: readonly (number | string)[]): boolean {
    const vertex = singleVertex(rootIdKeys, (candidate) => kelo.node.processType(candidate) === "sheetTapping"
        && isCompatibleToNodeUserDataEntry("sheetTappingData", candidate));
    const laser = vertex === undefined ? undefined
        : kelo.graph.article(vertex).find((member) => kelo.node.processType(member) === "laserSheetCutting");
    const twoDimRep = laser === undefined ? undefined : kelo.node.twoDimRep(laser);
    const thickness = laser === undefined ? undefined : kelo.node.sheetThickness(laser);
    const transformation = laser === undefined ? undefined : kelo.node.twoDimRepTransformation(laser);
    const iops = twoDimRep === undefined ? [] : kelo.cam.util.extractInnerOuterPolygons(twoDimRep);
    if (vertex === undefined || laser === undefined || thickness === undefined || transformation === undefined
        || iops.length !== 1) {
        return false;
    }
    const screwThreads = getTable("screwThread");
    const tapping = computeTappingCandidates(iops[0], thickness, screwThreads);
    if (tapping.length === 0) {
        return false;
    }
    const centers = tapping.map((candidate) => point2To3(candidate.center2, transformation));
    const current = getNodeUserDataEntry("sheetTappingData", vertex);
    const initialSelection: SheetTappingEditorSelectionEntry[] = [];
    (isArray(current, isTappingDataEntry) ? current : []).forEach((entry) => {
        const index = centers.findIndex((center) => isEqual(center, entry.center3));
        if (index !== -1) {
            initialSelection.push({ candidateId: String(index), valueId: entry.screwThread.identifier });
        }
    });
    const scene = addSheetTappingNumbersToScene(sceneForVertex(laser, {}), tapping, screwThreads);
    const result = showWidget({
        type: "sheetTappingEditor",
        content: {
            base64Scene: kelo.util.arrayBufferToString(kelo.util.toBase64(kelo.geo.util.serializeScene(scene))),
            candidates: tapping.map((candidate, index) => ({
                id: String(index),
                name: String(index),
                values: candidate.matchingScrewThreads.map((thread) => ({ id: thread.identifier, name: thread.name })),
            })),
            initialValue: { selection: initialSelection },
        },
    }, isWidgetResultSheetTappingEditor, "Dialog result invalid");
    if (result === undefined) {
        return false;
    }
    const taken: string[] = [];
    const data: TappingDataEntry[] = result.selection.map((entry) => {
        const index = /^[0-9]+$/.test(entry.candidateId) ? Number(entry.candidateId) : -1;
        const candidate = index < tapping.length ? tapping[index] : undefined;
        checkAnswer(candidate !== undefined && taken.indexOf(entry.candidateId) === -1
            && candidate.matchingScrewThreads.some((thread) => thread.identifier === entry.valueId));
        taken.push(entry.candidateId);
        return { center3: centers[index], screwThread: { identifier: entry.valueId } };
    });
    return changeNodesUserData([{ vertex, userData: createUpdatedNodeUserData("sheetTappingData", vertex, data) }]);
}
