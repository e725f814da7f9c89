// Turning loosely typed rows (spreadsheet CSV, JSON arrays, older table
// forms) into valid rows of a table type: columns are found by member name or
// an older alias, and each cell is parsed by its member's type. With a user
// at hand, rows that stay incomplete are completed in a form dialog, and the
// interactive imports from files and from a table server end here.

import type { FormWidgetType, MessageBoxType, TableType } from "qrc:/js/lib/generated/enum.js";
import { ProcessType, TableType as TableTypes } from "qrc:/js/lib/generated/enum.js";
import type { AnyTable, FormRowConfig, FormWidgetConfig, StringIndexedInterface } from "qrc:/js/lib/generated/typeguard.js";
import {
    isProcessType,
    isTableType,
    isWidgetResultFileDialog,
    isWidgetResultFormEditor,
    isWidgetResultMessageBox,
} from "qrc:/js/lib/generated/typeguard.js";
import { getSettingOrDefault } from "qrc:/js/lib/settings_table.js";
import type { TableRowTypeMap } from "qrc:/js/lib/table_utils.js";
import { getTable, rowGuards, tableText } from "qrc:/js/lib/table_utils.js";
import { isString, parseCsv, parseJson, readSetting, writeSetting } from "qrc:/js/lib/utils.js";

// How a cell of a member is read.
export type MemberKind = "string" | "decimal" | "integer" | "boolean" | "processType";

type RowDescription<T> = { readonly [K in keyof T]-?: MemberKind };

// The members of every row record in declaration order, with their kinds.
const rowDescriptions: { readonly [T in TableType]: RowDescription<TableRowTypeMap[T]> } = {
    sheetMaterial: { identifier: "string", name: "string", description: "string" },
    sheetMaterialDensity: { sheetMaterialId: "string", density: "decimal" },
    sheetCuttingMaterialMapping: { sheetMaterialId: "string", sheetCuttingMaterialId: "string" },
    sheetBendingMaterialMapping: { sheetMaterialId: "string", sheetBendingMaterialId: "string" },
    bendTime: { mass: "decimal", setupTime: "decimal", setupTimePerBend: "decimal", unitTime: "decimal", unitTimePerBend: "decimal" },
    bendTimeParameters: { sheetBendingMaterialId: "string", thickness: "decimal", bendLineNetLength: "decimal", setupTimeFactor: "decimal", setupTimeDelta: "decimal", setupTimePerBendFactor: "decimal", setupTimePerBendDelta: "decimal", unitTimeFactor: "decimal", unitTimeDelta: "decimal", unitTimePerBendFactor: "decimal", unitTimePerBendDelta: "decimal" },
    bendRateParameters: { sheetBendingMaterialId: "string", thickness: "decimal", bendLineNetLength: "decimal", hourlyRateFactor: "decimal", hourlyRateDelta: "decimal" },
    bendLineConstraint: { sheetBendingMaterialId: "string", thickness: "decimal", maxNetLength: "decimal" },
    laserSheetCuttingGas: { identifier: "string", name: "string" },
    laserSheetCuttingSpeed: { sheetCuttingMaterialId: "string", laserSheetCuttingGasId: "string", thickness: "decimal", speed: "decimal" },
    laserSheetCuttingPierceTime: { sheetCuttingMaterialId: "string", laserSheetCuttingGasId: "string", thickness: "decimal", time: "decimal" },
    laserSheetCuttingRate: { sheetCuttingMaterialId: "string", laserSheetCuttingGasId: "string", rate: "decimal" },
    laserSheetCuttingMinArea: { sheetCuttingMaterialId: "string", laserSheetCuttingGasId: "string", thickness: "decimal", area: "decimal" },
    laserSheetCuttingMaxThickness: { sheetCuttingMaterialId: "string", laserSheetCuttingGasId: "string", maxThickness: "decimal", minThickness: "decimal" },
    packaging: { identifier: "string", name: "string", dimX: "decimal", dimY: "decimal", dimZ: "decimal", maxWeight: "decimal", price: "decimal", tr: "decimal", tep: "decimal", tea: "decimal", packagingWeight: "decimal" },
    transportationCosts: { identifier: "string", name: "string", packagingId: "string", fixedCosts: "decimal", minCosts: "decimal", kmKgFactor: "decimal", kmFactor: "decimal", minDistance: "decimal", maxDistance: "decimal" },
    surcharge: { name: "string", type: "string", value: "decimal", description: "string" },
    process: { identifier: "string", parentIdentifier: "string", type: "processType", name: "string", costCenter: "string", active: "boolean", childrenActive: "boolean", description: "string" },
    processRate: { processId: "string", rate: "decimal" },
    processSetupTimeFallback: { processId: "string", time: "decimal" },
    processUnitTimeFallback: { processId: "string", time: "decimal" },
    sheet: { identifier: "string", name: "string", sheetMaterialId: "string", dimX: "decimal", dimY: "decimal", thickness: "decimal", description: "string" },
    sheetModulus: { sheetId: "string", xModulus: "decimal", yModulus: "decimal", applyToAll: "boolean" },
    sheetPrice: { sheetId: "string", pricePerSheet: "decimal" },
    upperDieGroup: { identifier: "string", name: "string", exportIdentifier: "string", radius: "decimal" },
    lowerDieGroup: { identifier: "string", name: "string", exportIdentifier: "string", openingWidth: "decimal" },
    bendDeduction: { sheetBendingMaterialId: "string", upperDieGroupId: "string", lowerDieGroupId: "string", thickness: "decimal", bendAngle: "decimal", innerRadius: "decimal", sharpDeduction: "decimal" },
    setting: { key: "string", value: "string" },
    automaticMechanicalDeburringMaterial: { sheetMaterialId: "string", automaticMechanicalDeburringMaterialId: "string" },
    automaticMechanicalDeburringParameters: { automaticMechanicalDeburringMaterialId: "string", maxDimY: "decimal", unitTimeBase: "decimal", speed: "decimal" },
    dimensionConstraints: { processId: "string", minX: "decimal", minY: "decimal", minZ: "decimal", maxX: "decimal", maxY: "decimal", maxZ: "decimal" },
    screwThread: { identifier: "string", name: "string", coreHoleDiameter: "decimal", minDepth: "decimal", symmetricTolerance: "decimal" },
    tappingTimeParameters: { processId: "string", screwThreadId: "string", unitTimePerMm: "decimal" },
    tubeMaterial: { identifier: "string", name: "string", description: "string" },
    tubeMaterialDensity: { tubeMaterialId: "string", density: "decimal" },
    tubeProfile: { identifier: "string", name: "string", description: "string", geometryJson: "string" },
    tubeSpecification: { identifier: "string", name: "string", description: "string" },
    tube: { identifier: "string", name: "string", tubeMaterialId: "string", tubeProfileId: "string", tubeSpecificationId: "string", dimX: "decimal" },
    upperDie: { identifier: "string", name: "string", upperDieGroupId: "string", description: "string" },
    lowerDie: { identifier: "string", name: "string", lowerDieGroupId: "string", description: "string" },
    upperDieUnit: { upperDieId: "string", dimX: "decimal", multiplicity: "integer" },
    lowerDieUnit: { lowerDieId: "string", dimX: "decimal", multiplicity: "integer" },
    processHandlingTime: { processId: "string", mass: "decimal", setupTimeDelta: "decimal", unitTimeDelta: "decimal" },
    sheetStock: { sheetId: "string", count: "integer" },
    processIdlePeriod: { processId: "string", time: "decimal" },
    sheetMaterialScrapValue: { sheetMaterialId: "string", scrapValue: "decimal" },
    sheetPriority: { sheetId: "string", priority: "integer" },
    dieGroupPriority: { upperDieGroupId: "string", lowerDieGroupId: "string", sheetBendingMaterialId: "string", sheetThickness: "decimal", priority: "integer" },
    sheetCuttingMaterial: { identifier: "string", name: "string" },
    sheetBendingMaterial: { identifier: "string", name: "string" },
    tubeCuttingProcess: { identifier: "string", name: "string" },
    tubeCuttingProcessMapping: { processId: "string", tubeMaterialId: "string", tubeCuttingProcessId: "string" },
    tubeCuttingSpeed: { tubeCuttingProcessId: "string", thickness: "decimal", speed: "decimal" },
    tubeCuttingPierceTime: { tubeCuttingProcessId: "string", thickness: "decimal", time: "decimal" },
    tubePrice: { tubeId: "string", pricePerTube: "decimal" },
    tubeStock: { tubeId: "string", count: "integer" },
    tubeMaterialScrapValue: { tubeMaterialId: "string", scrapValue: "decimal" },
};

// Older member names, tried after the member's own name.
const columnAliases: { readonly [member: string]: { alias: string; tables: readonly TableType[] } } = {
    sheetMaterialId: {
        alias: "globalMaterialId",
        tables: [
            "sheetMaterialDensity",
            "sheetCuttingMaterialMapping",
            "sheetBendingMaterialMapping",
            "sheet",
            "automaticMechanicalDeburringMaterial",
        ],
    },
    sheetCuttingMaterialId: {
        alias: "laserSheetCuttingMaterialId",
        tables: [
            "sheetCuttingMaterialMapping",
            "laserSheetCuttingSpeed",
            "laserSheetCuttingPierceTime",
            "laserSheetCuttingRate",
            "laserSheetCuttingMinArea",
            "laserSheetCuttingMaxThickness",
        ],
    },
    sheetBendingMaterialId: {
        alias: "bendMaterialId",
        tables: [
            "sheetBendingMaterialMapping",
            "bendTimeParameters",
            "bendRateParameters",
            "bendLineConstraint",
            "bendDeduction",
            "dieGroupPriority",
        ],
    },
};

// Older file and resource names of tables.
const tableNameAliases: { readonly [T in TableType]?: readonly string[] } = {
    sheetMaterial: ["globalMaterial"],
    sheetMaterialDensity: ["materialDensity"],
    sheetCuttingMaterialMapping: ["laserSheetCuttingMaterial"],
    sheetBendingMaterialMapping: ["bendMaterial"],
};

export interface PotentialAnyTable {
    type: TableType;
    content: object[];
}

export function isPotentialAnyTable(value: unknown): value is PotentialAnyTable {
    if (typeof value !== "object" || value === null) {
        return false;
    }
    const table = value as { type?: unknown; content?: unknown };
    return isTableType(table.type)
        && Array.isArray(table.content)
        && table.content.every((row) => typeof row === "object" && row !== null);
}

// The type's own name, then its older names.
export function tableTypeNames(type: TableType): string[] {
    const aliases = tableNameAliases[type];
    return [type as string].concat(aliases === undefined ? [] : aliases);
}

// The table type a file name stands for, by the name without folder and
// extension (exact, case-sensitive); undefined when none matches.
export function tableTypeOfFileName(path: string): TableType | undefined {
    const name = path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
    const dot = name.lastIndexOf(".");
    const stem = dot > 0 ? name.slice(0, dot) : name;
    for (const type of TableTypes) {
        if (tableTypeNames(type).indexOf(stem) >= 0) {
            return type;
        }
    }
    return undefined;
}

export function memberNames(type: TableType): string[] {
    return Object.keys(rowDescriptions[type]);
}

function memberAliases(type: TableType, member: string): readonly string[] {
    const entry = columnAliases[member];
    return entry !== undefined && entry.tables.indexOf(type) >= 0 ? [entry.alias] : [];
}

// Each parser yields undefined for a cell it cannot read.
function parseString(cell: unknown): string | undefined {
    return typeof cell === "string" ? cell : undefined;
}

// The number a cell holds, finite or not; undefined for none. Decimal commas
// are read as points; as with the language's float parse, the leading number
// counts ("12 mm" is 12, "1e999" and "Infinity" are infinite).
function decimalOf(cell: unknown): number | undefined {
    if (typeof cell === "number") {
        return cell;
    }
    if (typeof cell !== "string") {
        return undefined;
    }
    const value = parseFloat(cell.replace(/,/g, "."));
    return isNaN(value) ? undefined : value;
}

// A number that is not finite is no value of a table: it is not taken.
function parseDecimal(cell: unknown): number | undefined {
    const value = decimalOf(cell);
    return value !== undefined && isFinite(value) ? value : undefined;
}

function parseInteger(cell: unknown): number | undefined {
    if (typeof cell === "number") {
        return Number.isInteger(cell) ? cell : undefined;
    }
    if (typeof cell !== "string") {
        return undefined;
    }
    const value = parseInt(cell, 10);
    return isNaN(value) ? undefined : value;
}

// Only the JSON texts of the two values: spreadsheets write TRUE, which is
// not taken as a boolean.
function parseBoolean(cell: unknown): boolean | undefined {
    if (typeof cell === "boolean") {
        return cell;
    }
    return cell === "true" ? true : cell === "false" ? false : undefined;
}

function parseProcessType(cell: unknown): string | undefined {
    if (typeof cell !== "string") {
        return undefined;
    }
    for (const member of ProcessType) {
        if (member === cell) {
            return cell;
        }
    }
    return undefined;
}

const parsers: { readonly [K in MemberKind]: (cell: unknown) => unknown } = {
    string: parseString,
    decimal: parseDecimal,
    integer: parseInteger,
    boolean: parseBoolean,
    processType: parseProcessType,
};

function hasOwn(object: object, name: string): boolean {
    return Object.prototype.hasOwnProperty.call(object, name);
}

// Whether columns of these names hold every member of the type, each under
// its own name or an alias, as the rows of a table of the type need.
export function namesEveryMember(type: TableType, columns: readonly string[]): boolean {
    return memberNames(type).every((member) => [member].concat(memberAliases(type, member))
        .some((name) => columns.indexOf(name) >= 0));
}

// The cell of a member: under the first of the member's names that the input
// holds, even when its value is undefined.
function cellOf(type: TableType, input: object, member: string): unknown {
    const names = [member].concat(memberAliases(type, member));
    const name = names.find((candidate) => hasOwn(input, candidate));
    return name === undefined ? undefined : (input as { [name: string]: unknown })[name];
}

// A row with exactly the record's members.
function buildRow(type: TableType, input: object): { [member: string]: unknown } {
    const description = rowDescriptions[type] as { readonly [member: string]: MemberKind };
    const row: { [member: string]: unknown } = {};
    for (const member of Object.keys(description)) {
        row[member] = parsers[description[member]](cellOf(type, input, member));
    }
    return row;
}

// Whether a row holds, in one of its number members, a number that is not
// finite: as a number (NaN, as a JSON null reads, or an infinity) or as a
// text that reads as one ("Infinity", "1e999"). No price, time or size of a
// table may be one, so a table file that holds one is no table.
export function holdsNonFiniteNumber(type: TableType, rows: readonly object[]): boolean {
    const description = rowDescriptions[type] as { readonly [member: string]: MemberKind };
    const numbers = Object.keys(description).filter(
        (member) => description[member] === "decimal" || description[member] === "integer",
    );
    return rows.some((input) =>
        numbers.some((member) => {
            const value = decimalOf(cellOf(type, input, member));
            return value !== undefined && !isFinite(value);
        }),
    );
}

// The table with every row made valid, or undefined as soon as one row
// cannot be: a table is taken whole or not at all. With interaction, a row
// that parsing leaves incomplete is shown to the user for completion.
export function convertToAnyTable(potentialTable: PotentialAnyTable, interactive = false): AnyTable | undefined {
    const type = potentialTable.type;
    if (holdsNonFiniteNumber(type, potentialTable.content)) {
        return undefined;
    }
    const guard = rowGuards[type] as (value: unknown) => boolean;
    const rows: unknown[] = [];
    for (const input of potentialTable.content) {
        if (guard(input)) {
            rows.push(input);
            continue;
        }
        const row = buildRow(type, input);
        if (guard(row)) {
            rows.push(row);
            continue;
        }
        const completed = interactive ? completeRow(type, row) : undefined;
        if (completed === undefined || !guard(completed)) {
            return undefined;
        }
        rows.push(completed);
    }
    return { type, content: rows } as AnyTable;
}

// ---------------------------------------------------------------------------
// Dialogs

function formRow(key: string, name: string, type: FormWidgetType, content: FormWidgetConfig["content"]): FormRowConfig {
    return { key, name, config: { type, content } };
}

function labelRow(key: string, text: string): FormRowConfig {
    return formRow(key, key, "label", { initialValue: text });
}

interface DropDownEntry {
    id: string;
    text: string;
}

function dropDownRow(key: string, name: string, entries: DropDownEntry[]): FormRowConfig {
    return formRow(key, name, "dropDown", { initialValue: entries.length === 0 ? "" : entries[0].id, entries });
}

// A form answer carries the values by row key; undefined when nobody answers.
function showFormWidget(rows: FormRowConfig[]): StringIndexedInterface | undefined {
    const result = kelo.ui.show({ type: "formEditor", content: { rows } });
    if (result === undefined || result === null) {
        return undefined;
    }
    const answer = result as { type?: unknown; content?: unknown };
    if (answer.type !== "formEditor" || !isWidgetResultFormEditor(answer.content)) {
        return kelo.throwError("Return value invalid");
    }
    return answer.content.values;
}

function showMessage(type: MessageBoxType, title: string, text: string): void {
    const result = kelo.ui.show({ type: "messageBox", content: { type, title, text } });
    if (result === undefined || result === null) {
        return;
    }
    const answer = result as { type?: unknown; content?: unknown };
    if (answer.type !== "messageBox" || !isWidgetResultMessageBox(answer.content)) {
        kelo.throwError("Value invalid");
    }
}

// The chosen paths; none when the user cancels.
function getOpenFilePaths(title: string, defaultPath: string, filter: string): string[] {
    const result = kelo.ui.show({ type: "fileDialog", content: { type: "openFiles", title, defaultPath, filter } });
    if (result === undefined || result === null) {
        return [];
    }
    const answer = result as { type?: unknown; content?: unknown };
    if (answer.type !== "fileDialog" || !isWidgetResultFileDialog(answer.content)) {
        return kelo.throwError("Dialog result invalid");
    }
    return answer.content.paths;
}

// ---------------------------------------------------------------------------
// Completing a row

// The table whose rows a member names. The two mapping tables are where the
// cutting and bending material ids are made up, so there they are typed in.
const referencedTables: { readonly [member: string]: TableType } = {
    sheetMaterialId: "sheetMaterial",
    sheetCuttingMaterialId: "sheetCuttingMaterial",
    sheetBendingMaterialId: "sheetBendingMaterial",
    laserSheetCuttingGasId: "laserSheetCuttingGas",
    packagingId: "packaging",
    processId: "process",
    sheetId: "sheet",
    upperDieGroupId: "upperDieGroup",
    lowerDieGroupId: "lowerDieGroup",
    upperDieId: "upperDie",
    lowerDieId: "lowerDie",
    screwThreadId: "screwThread",
    tubeMaterialId: "tubeMaterial",
    tubeProfileId: "tubeProfile",
    tubeSpecificationId: "tubeSpecification",
    tubeCuttingProcessId: "tubeCuttingProcess",
    tubeId: "tube",
    automaticMechanicalDeburringMaterialId: "automaticMechanicalDeburringMaterial",
};

function referencedTable(type: TableType, member: string): TableType | undefined {
    if ((type === "sheetCuttingMaterialMapping" && member === "sheetCuttingMaterialId")
        || (type === "sheetBendingMaterialMapping" && member === "sheetBendingMaterialId")) {
        return undefined;
    }
    return hasOwn(referencedTables, member) ? referencedTables[member] : undefined;
}

type DialogKind = MemberKind | "reference";

function dialogKind(type: TableType, member: string): DialogKind {
    if (referencedTable(type, member) !== undefined) {
        return "reference";
    }
    return (rowDescriptions[type] as { readonly [member: string]: MemberKind })[member];
}

function expecting(what: string): never {
    return kelo.throwError("Expecting " + what);
}

function stringDialogRow(member: string, value: unknown): FormRowConfig {
    if (value === undefined) {
        return formRow(member, member, "lineEdit", { initialValue: "" });
    }
    return isString(value) ? labelRow(member, value) : expecting("undefined or string");
}

function numberDialogRow(member: string, value: unknown, decimals: number, min: number, max: number): FormRowConfig {
    if (value === undefined) {
        return formRow(member, member, "spinBox", { initialValue: 0, min, max, decimals });
    }
    return typeof value === "number" ? labelRow(member, value.toFixed(decimals)) : expecting("undefined or number");
}

function booleanDialogRow(member: string, value: unknown): FormRowConfig {
    if (value === undefined) {
        return formRow(member, member, "checkBox", { initialValue: true });
    }
    return typeof value === "boolean" ? labelRow(member, value ? "true" : "false") : expecting("undefined or boolean");
}

function processTypeDialogRow(member: string, value: unknown): FormRowConfig {
    if (value === undefined) {
        return dropDownRow(member, member, Array.from(ProcessType).map((entry) => ({ id: entry, text: entry })));
    }
    return isString(value) ? labelRow(member, value) : expecting("undefined or string");
}

// Rows of materials are named by their id only.
function referenceEntry(table: TableType, row: object): DropDownEntry {
    const cells = row as { [member: string]: unknown };
    const idMember = table === "automaticMechanicalDeburringMaterial" ? "automaticMechanicalDeburringMaterialId" : "identifier";
    const textMember = table === "automaticMechanicalDeburringMaterial" ? idMember : "name";
    return { id: String(cells[idMember]), text: String(cells[textMember]) };
}

function referenceDialogRow(member: string, value: unknown, table: TableType): FormRowConfig {
    if (value === undefined) {
        const rows = getTable(table) as readonly object[];
        return dropDownRow(member, member, rows.map((row) => referenceEntry(table, row)));
    }
    return isString(value) ? labelRow(member, value) : expecting("undefiend or StringIndexedInterface");
}

// One dialog row per member of the type, in member order: what parsing found
// is shown, what is missing is asked for.
export function createCompletionRows(type: TableType, row: { readonly [member: string]: unknown }): FormRowConfig[] {
    return memberNames(type).map((member) => {
        const value = row[member];
        switch (dialogKind(type, member)) {
        case "string":
            return stringDialogRow(member, value);
        case "decimal":
            return numberDialogRow(member, value, 3, -Number.MAX_VALUE, Number.MAX_VALUE);
        case "integer":
            return numberDialogRow(member, value, 0, Number.MIN_SAFE_INTEGER, Number.MAX_SAFE_INTEGER);
        case "boolean":
            return booleanDialogRow(member, value);
        case "processType":
            return processTypeDialogRow(member, value);
        case "reference":
            return referenceDialogRow(member, value, referencedTable(type, member) as TableType);
        }
    });
}

function typeInvalid(): never {
    return kelo.throwError("Type invalid");
}

function extractString(value: unknown): string {
    return isString(value) ? value : typeInvalid();
}

function extractBoolean(value: unknown): boolean {
    return typeof value === "boolean" ? value : typeInvalid();
}

const extractors: { readonly [K in DialogKind]: (value: unknown) => unknown } = {
    string: extractString,
    decimal: (value) => (typeof value === "number" ? value : typeInvalid()),
    integer: (value) => (typeof value === "number" && Number.isInteger(value) ? value : typeInvalid()),
    boolean: extractBoolean,
    processType: (value) => (isProcessType(value) ? value : typeInvalid()),
    reference: extractString,
};

// The row with its missing members taken from the user's answer; undefined
// when the user cancels.
function completeRow(type: TableType, row: { [member: string]: unknown }): { [member: string]: unknown } | undefined {
    const values = showFormWidget(createCompletionRows(type, row));
    if (values === undefined) {
        return undefined;
    }
    const answer = values as { [key: string]: unknown };
    const completed: { [member: string]: unknown } = {};
    for (const member of memberNames(type)) {
        completed[member] = row[member] !== undefined ? row[member] : extractors[dialogKind(type, member)](answer[member]);
    }
    return completed;
}

// ---------------------------------------------------------------------------
// Interactive imports

const filesDirSettingKey = "table_io_files_dir_path";
const serverUrlSettingKey = "table_io_server_url";

function isArrayOfObjects(value: unknown): value is object[] {
    return Array.isArray(value) && value.every((row) => typeof row === "object" && row !== null && !Array.isArray(row));
}

// The type a file holds: by its name, else as the user picks it; undefined
// when the user cancels.
function chooseTableType(path: string): TableType | undefined {
    const known = tableTypeOfFileName(path);
    if (known !== undefined) {
        return known;
    }
    const types = Array.from(TableTypes).filter((type) => type !== "setting");
    const name = kelo.util.translate("table_type_of_file:") + " \"" + path + "\"";
    const values = showFormWidget([dropDownRow("type", name, types.map((type) => ({ id: type, text: kelo.tables.name(type) })))]);
    if (values === undefined) {
        return undefined;
    }
    const type = (values as { [key: string]: unknown }).type;
    return isTableType(type) && type !== "setting" ? type : typeInvalid();
}

function importFiles(filter: string, parse: (type: TableType, text: string) => object[] | undefined): void {
    const title = kelo.util.translate("table_import_file_selection");
    const paths = getOpenFilePaths(title, readSetting(filesDirSettingKey, "", isString), filter);
    if (paths.length === 0) {
        return;
    }
    const slash = paths[0].lastIndexOf("/");
    writeSetting(filesDirSettingKey, slash > 0 ? paths[0].slice(0, slash) : slash === 0 ? "/" : "");
    const tables: PotentialAnyTable[] = [];
    for (const path of paths) {
        const data = kelo.io.fs.readFile(path);
        if (data === undefined) {
            kelo.util.warn("Cannot read file: " + path);
            continue;
        }
        const type = chooseTableType(path);
        if (type === undefined) {
            continue;
        }
        const text = tableText(data);
        const content = text === undefined ? undefined : parse(type, text);
        if (content === undefined || holdsNonFiniteNumber(type, content)) {
            kelo.util.warn("Cannot parse table: " + path);
            continue;
        }
        if (content.length > 0) {
            tables.push({ type, content });
        }
    }
    importTables(tables);
}

export function importJsonTables(): void {
    importFiles("*.json *.JSON", (type, text) => {
        const table = kelo.tables.parseJson(type, text);
        return table !== undefined ? table.content : parseJson(text, isArrayOfObjects);
    });
}

export function importCsvTables(): void {
    const locale = getSettingOrDefault("csvLocale");
    importFiles("*.csv *.CSV", (_type, text) => parseCsv(text, locale));
}

// Every name of every type is asked for; the first reply that arrives
// without error stands for its type.
export function importTablesFromHttpServer(): void {
    const label = kelo.util.translate("table_import_from_server");
    const values = showFormWidget([formRow("url", label, "lineEdit", { initialValue: readSetting(serverUrlSettingKey, "", isString) })]);
    if (values === undefined) {
        return;
    }
    const url = extractString((values as { [key: string]: unknown }).url);
    writeSetting(serverUrlSettingKey, url);
    const base = url.endsWith("/") ? url : url + "/";
    const tables: PotentialAnyTable[] = [];
    for (const type of TableTypes) {
        let body: ArrayBuffer | undefined;
        for (const name of tableTypeNames(type)) {
            const reply = kelo.io.net.http.get(base + name);
            if (body === undefined && reply.errorCode === 0) {
                body = reply.data;
            }
        }
        if (body === undefined) {
            continue;
        }
        const text = tableText(body);
        const content = text === undefined ? undefined : parseJson(text, isArrayOfObjects);
        if (content === undefined) {
            kelo.util.warn("Table server reply is no array of objects: " + base + type);
            continue;
        }
        if (holdsNonFiniteNumber(type, content)) {
            kelo.util.warn("Table server reply holds a number that is not finite: " + base + type);
            continue;
        }
        tables.push({ type, content });
    }
    importTables(tables);
}

// Converts, lets the user confirm, and sets the tables. Both questions come
// before any change, so that cancelling either leaves the tables as they were.
function importTables(potentialTables: readonly PotentialAnyTable[]): void {
    const tables: AnyTable[] = [];
    for (const potentialTable of potentialTables) {
        const table = convertToAnyTable(potentialTable, true);
        if (table === undefined) {
            continue;
        }
        // A later table of a type replaces an earlier one, as setting both would.
        const index = tables.findIndex((entry) => entry.type === table.type);
        if (index >= 0) {
            tables.splice(index, 1);
        }
        tables.push(table);
    }
    if (tables.length === 0) {
        showMessage("error", kelo.util.translate("table_import_error"), kelo.util.translate("no_valid_table_found"));
        return;
    }

    const question = formRow("question", kelo.util.translate("import_tables"), "label",
        { initialValue: kelo.util.translate("import_following_tables?") });
    const confirmation = showFormWidget([question]
        .concat(tables.map((table) => formRow(table.type, kelo.tables.name(table.type), "checkBox", { initialValue: true }))));
    if (confirmation === undefined) {
        return;
    }
    const checked = confirmation as { [key: string]: unknown };
    const chosen = tables.filter((table) => extractBoolean(checked[table.type]));
    if (chosen.length === 0) {
        return;
    }
    const externalAnswer = showFormWidget([
        formRow("external", kelo.util.translate("set_as_external_table(s)?"), "checkBox", { initialValue: true }),
    ]);
    if (externalAnswer === undefined) {
        return;
    }
    const external = extractBoolean((externalAnswer as { [key: string]: unknown }).external);

    for (const table of chosen) {
        kelo.tables.removeExternalTable(table.type);
    }
    if (external) {
        for (const table of chosen) {
            kelo.tables.setExternalTable(table);
        }
    } else {
        for (const table of chosen) {
            kelo.tables.setInternalTable(table);
        }
        kelo.tables.commit();
    }
    if (kelo.tables.findErrors().length !== 0) {
        showMessage("warning", kelo.util.translate("tables_inconsistent_title"), kelo.util.translate("tables_inconsistent_text."));
    }
}
