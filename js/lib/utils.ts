// The basic vocabulary of the script modules: value tests, deep equality, JSON
// and settings, CSV text, names and paths, assertions, threshold look-ups and
// geometry helpers.
//
// Only functions touch kelo: hook engines lack some of its objects (locale,
// for one), and this module is imported on hook paths.

import type {
    AssemblyPath,
    Box2,
    Box3,
    Camera3,
    CoordinateSystem3,
    GeometryEntity,
    Matrix4,
    Segment,
} from "./generated/typeguard.js";
import { isLineSegment } from "./generated/typeguard.js";

// ---------------------------------------------------------------------------
// Value tests

export type Test<T> = (value: unknown) => value is T;

export function isString(value: unknown): value is string {
    return typeof value === "string";
}

export function isNumber(value: unknown): value is number {
    return typeof value === "number";
}

export function isBoolean(value: unknown): value is boolean {
    return typeof value === "boolean";
}

// null included, as the language's own type test has it.
export function isObject(value: unknown): value is object | null {
    return typeof value === "object";
}

export function isArray<T>(value: unknown, test: Test<T>): value is T[] {
    return Array.isArray(value) && value.every((element) => test(element));
}

export function hasPropertyT<K extends string, T>(
    object: object,
    name: K,
    test: Test<T>,
): object is { [key in K]: T } {
    return test((object as { [key: string]: unknown })[name]);
}

export function hasOptionalPropertyT<K extends string, T>(
    object: object,
    name: K,
    test: Test<T>,
): object is { [key in K]?: T } {
    const value = (object as { [key: string]: unknown })[name];
    return value === undefined || test(value);
}

// The tests of the members a record must have; members not named are ignored.
export type MemberTests<T> = { [K in keyof T]-?: (value: unknown) => boolean };

export function isInstanceOf<T>(value: unknown, tests: MemberTests<T>): value is T {
    if (typeof value !== "object" || value === null) {
        return false;
    }
    const object = value as { [key: string]: unknown };
    return Object.keys(tests).every((key) => (tests as { [key: string]: (value: unknown) => boolean })[key](object[key]));
}

export function isNonNegativeNumber(value: unknown): value is number {
    if (typeof value !== "number" || !isFinite(value)) {
        kelo.util.warn("validNonNegative(): expecting finite number; got " + String(value));
        return false;
    }
    if (value < 0) {
        kelo.util.warn("validNonNegative(): expecting non-negative number");
        return false;
    }
    return true;
}

export type ElisionMode = "none" | "left" | "middle" | "right";

const elisionModes: readonly string[] = ["none", "left", "middle", "right"];

export function isElisionMode(value: unknown): value is ElisionMode {
    return typeof value === "string" && elisionModes.indexOf(value) >= 0;
}

// Lists every member of a string type once: exhaustiveStringTuple<Mode>()("a", "b").
export function exhaustiveStringTuple<T extends string>() {
    return <L extends T[]>(...members: L): L => members;
}

// ---------------------------------------------------------------------------
// Objects and equality

export function getKeysOfObject<T extends object>(object: T): (keyof T & string)[] {
    return Object.keys(object) as (keyof T & string)[];
}

// Deep equality works on plain data only: an object whose members the JSON
// form does not show (hidden, undefined or function members) or that has an
// unusual prototype cannot be compared soundly, so the run ends instead.
function checkComparable(object: object): void {
    const keys = Object.keys(object);
    if (Object.getOwnPropertyNames(object).length !== keys.length) {
        kelo.throwError("Object invalid");
    }
    if (JSON.stringify(Object.getPrototypeOf(object)) !== "{}") {
        kelo.throwError("Object prototype invalid");
    }
    if ((keys.length > 0) !== (JSON.stringify(object) !== "{}")) {
        kelo.throwError("Object invalid");
    }
}

export function isEqual(first: unknown, second: unknown): boolean {
    if (typeof first !== typeof second) {
        return false;
    }
    if (first === undefined) {
        return true;
    }
    if (first === null || second === null) {
        return first === second;
    }
    if (typeof first === "number" || typeof first === "boolean" || typeof first === "string") {
        return first === second;
    }
    if (typeof first !== "object" || typeof second !== "object") {
        return kelo.throwError("first: wrong type");
    }
    if (Array.isArray(first)) {
        if (!Array.isArray(second)) {
            return kelo.throwError("second: not array");
        }
        return first.length === second.length && first.every((element, index) => isEqual(element, second[index]));
    }
    checkComparable(first);
    checkComparable(second);
    const lhs = first as { [key: string]: unknown };
    const rhs = second as { [key: string]: unknown };
    const keys = Object.keys(lhs);
    return keys.length === Object.keys(rhs).length && keys.every((key) => isEqual(lhs[key], rhs[key]));
}

// For sorting records of like form: the first key (in ascending order of the
// left-hand keys) whose values differ decides.
export function lexicographicObjectLess<T extends object>(lhs: T, rhs: T): number {
    const left = lhs as { [key: string]: any };
    const right = rhs as { [key: string]: any };
    for (const key of Object.keys(left).sort()) {
        if (left[key] !== right[key]) {
            return left[key] < right[key] ? -1 : 1;
        }
    }
    return 0;
}

// The elements present in every array, each once, in the order in which they
// first occur in the arrays taken one after the other.
export function computeArrayIntersection<T>(
    arrays: readonly (readonly T[])[],
    equal: (lhs: T, rhs: T) => boolean = isEqual,
): T[] {
    const result: T[] = [];
    for (const array of arrays) {
        for (const element of array) {
            if (result.some((taken) => equal(taken, element))) {
                continue;
            }
            if (arrays.every((other) => other.some((candidate) => equal(candidate, element)))) {
                result.push(element);
            }
        }
    }
    return result;
}

// ---------------------------------------------------------------------------
// JSON and settings

export function parseJson<T>(text: string, test: Test<T>): T | undefined {
    let value: unknown;
    try {
        value = JSON.parse(text);
    } catch (error) {
        if (error instanceof SyntaxError) {
            return undefined;
        }
        throw error;
    }
    return test(value) ? value : undefined;
}

export function parseJsonDefault<T>(text: string, defaultValue: T, test: Test<T>): T {
    const value = parseJson(text, test);
    return value === undefined ? defaultValue : value;
}

export function readSetting<T>(key: string, defaultValue: T, test: Test<T>): T {
    const text = kelo.io.settings.read(key);
    if (typeof text !== "string") {
        return defaultValue;
    }
    return parseJsonDefault(text, defaultValue, test);
}

export function writeSetting(key: string, value: unknown): void {
    kelo.io.settings.write(key, JSON.stringify(value));
}

// ---------------------------------------------------------------------------
// CSV

// "," where numbers are written with a decimal point, ";" where the comma is
// the decimal separator.
function csvDelimiter(locale: string): string {
    return kelo.locale.decimalPoint(locale) === "." ? "," : ";";
}

// The rows of a CSV text as objects keyed by the cells of its first row;
// undefined when the text has no rows or a row of another length.
export function parseCsv(text: string, locale: string): { [key: string]: string }[] | undefined {
    const table = parseCsvTable(text, locale);
    return table === undefined ? undefined : table.rows;
}

// The same with the cells of the first row, the column names, which a text
// with no further rows has as its only content.
export function parseCsvTable(text: string, locale: string): { columns: string[]; rows: { [key: string]: string }[] } | undefined {
    const lineEnd = text.search(/[\n\r]/);
    const firstLine = lineEnd < 0 ? text : text.slice(0, lineEnd);
    let delimiter: string;
    if (firstLine.length === 0) {
        delimiter = csvDelimiter(locale);
    } else if (firstLine.indexOf(";") >= 0) {
        delimiter = ";";
    } else if (firstLine.indexOf(",") >= 0) {
        delimiter = ",";
    } else {
        delimiter = csvDelimiter(locale);
    }
    const rows = kelo.util.parseCsv(text.trim(), delimiter);
    if (rows === undefined || rows.length === 0) {
        return undefined;
    }
    const keys = rows[0];
    const body = rows.slice(1);
    if (body.some((row) => row.length !== keys.length)) {
        return undefined;
    }
    return {
        columns: keys,
        rows: body.map((row) => {
            const object: { [key: string]: string } = {};
            keys.forEach((key, index) => {
                object[key] = row[index];
            });
            return object;
        }),
    };
}

export type CsvCell = string | number | boolean | undefined;

// A text cell that a spreadsheet would take for a formula (one that begins
// with "=", "+", "-", "@", a tab or a carriage return) gets a single quote in
// front, which spreadsheets show as text; any other cell is kept.
export function formulaSafeCsvCell(cell: CsvCell): CsvCell {
    return typeof cell === "string" && /^[=+\-@\t\r]/.test(cell) ? "'" + cell : cell;
}

export function toCsvString(rows: readonly (readonly CsvCell[])[], locale: string, precision = 6): string {
    const delimiter = csvDelimiter(locale);
    const cellText = (cell: unknown): string => {
        switch (typeof cell) {
        case "string":
            return "\"" + cell.replace(/"/g, "\"\"") + "\"";
        case "number":
            return kelo.locale.floatToString(cell, locale, precision);
        case "boolean":
            return cell ? "true" : "false";
        case "undefined":
            return "";
        default:
            return kelo.throwError("Unexpected type for CSV cell");
        }
    };
    return rows.map((row) => row.map(cellText).join(delimiter)).join("\r\n");
}

// ---------------------------------------------------------------------------
// Messages

// Outside text (a request's key, a client's value) as an error message
// quotes it: a text in double quotes, anything else in its JSON form, at most
// its first `shown` characters and then how long it was. A message never
// grows with what a client sends.
export function quotedPrefix(value: unknown, shown = 64): string {
    if (typeof value !== "string") {
        const json: unknown = JSON.stringify(value);
        return typeof json === "string" ? textPrefix(json, shown) : String(value);
    }
    return value.length <= shown
        ? JSON.stringify(value)
        : JSON.stringify(value.slice(0, shown)) + "... (" + String(value.length) + " characters)";
}

// The first `shown` characters of a text, and then how long it was.
export function textPrefix(text: string, shown = 64): string {
    return text.length <= shown ? text : text.slice(0, shown) + "... (" + String(text.length) + " characters)";
}

// ---------------------------------------------------------------------------
// Names and paths

export function elide(text: string, mode: ElisionMode, threshold: number): string {
    switch (mode) {
    case "none":
        return text;
    case "left":
        return text.slice(Math.max(0, text.length - threshold));
    case "right":
        return text.slice(0, Math.max(0, threshold));
    case "middle": {
        const length = Math.max(0, Math.min(text.length, threshold));
        const head = Math.ceil(length / 2);
        const tail = Math.floor(length / 2);
        return text.slice(0, head) + text.slice(text.length - tail);
    }
    }
}

// The shortest maximum length that still leaves room for count unique names:
// one character and a suffix "_" plus digits.
export function computeNameMaxLengthLowerBound(count: number): number {
    return 1 + String(Math.max(0, Math.floor(count))).length;
}

export interface NameLengthLimit {
    elisionMode: ElisionMode;
    maxLength: number;
}

function checkMaxLength(maxLength: number, count: number): void {
    const bound = computeNameMaxLengthLowerBound(count);
    if (maxLength < bound) {
        kelo.throwError("Pre-condition violated:  maxLength must be >= " + bound + "; actual:  " + maxLength);
    }
}

// One name per input name, none equal to an existing name or to another
// result; names are elided to the length limit first, and a taken name gets
// the first free suffix "_0", "_1", ... in place of any suffix it had.
export function computeUniqueNames(
    names: readonly string[],
    existingNames: readonly string[] = [],
    limit?: NameLengthLimit,
): string[] {
    const shorten = limit !== undefined && limit.elisionMode !== "none";
    const maxLength = shorten ? limit.maxLength : Infinity;
    if (shorten) {
        checkMaxLength(maxLength, names.length + existingNames.length);
    }
    const taken = new Set<string>(existingNames);
    const result: string[] = [];
    for (const name of names) {
        let unique = shorten ? elide(name, limit.elisionMode, maxLength) : name;
        if (taken.has(unique)) {
            unique = makeNameUnique(unique, taken, maxLength, shorten);
        }
        taken.add(unique);
        result.push(unique);
    }
    return result;
}

function makeNameUnique(name: string, taken: Set<string>, maxLength: number, limited: boolean): string {
    if (limited) {
        checkMaxLength(maxLength, taken.size + 1);
    }
    const base = name.replace(/_[0-9]+$/, "");
    for (let i = 0; i <= taken.size; ++i) {
        const suffix = "_" + i;
        if (suffix.length > maxLength) {
            return kelo.throwError("Suffix \"" + suffix + "\" exceeds max size of " + maxLength);
        }
        const candidate = base.slice(0, maxLength - suffix.length) + suffix;
        if (!taken.has(candidate)) {
            return candidate;
        }
    }
    // taken.size + 1 candidates cannot all be taken.
    return kelo.throwError("computeUniqueNames(): no unique name for " + name);
}

// Characters that no file name may hold on any of the systems files are
// exchanged with.
const fileNameCharacters = /[/:*?"<>|\n\r\\]/g;
const dirPathCharacters = /[:*?"<>|\n\r]/g;

export function cleanFileName(text: string, replacement = "_"): string {
    return text.replace(fileNameCharacters, replacement).trim();
}

export function cleanRelativeDirPath(text: string, replacement = "_"): string {
    let path = text.replace(dirPathCharacters, replacement);
    if (path.startsWith("/")) {
        path = path.slice(1);
    }
    if (path.endsWith("/")) {
        path = path.slice(0, -1);
    }
    return path.trim();
}

// As the relative form, but a drive letter's colon stays and a leading slash
// is part of the path.
export function cleanAbsoluteDirPath(text: string, replacement = "_"): string {
    let path = text.replace(dirPathCharacters, (match: string, offset: number) =>
        (match === ":" && offset === 1 ? match : replacement));
    if (path.endsWith("/")) {
        path = path.slice(0, -1);
    }
    return path.trim();
}

export function fileName(path: string): string {
    return path.slice(path.lastIndexOf("/") + 1);
}

// ---------------------------------------------------------------------------
// Assertions

export function assert(condition: boolean, message?: string): asserts condition {
    if (!condition) {
        kelo.throwError("Assertion failure" + (message === undefined ? "" : ": " + message));
    }
}

// Checks too costly for release runs.
export function assertDebug(condition: () => boolean, message?: string): void {
    if (kelo.util.isDebug()) {
        assert(condition(), message);
    }
}

// ---------------------------------------------------------------------------
// Tables of thresholds

// The first row that satisfies the condition; the rows are sorted so that it
// holds from some row on. Past the last row, the last row stands in.
export function getRowForThreshold<T>(rows: readonly T[], condition: (row: T) => boolean): T | undefined {
    if (rows.length === 0) {
        kelo.util.warn("getRowForThreshold(): tableData data empty");
        return undefined;
    }
    for (const row of rows) {
        if (condition(row)) {
            return row;
        }
    }
    kelo.util.warn("getRowForThreshold(): threshold exceeds largest tableData value. Using largest tableData value.");
    return rows[rows.length - 1];
}

// ---------------------------------------------------------------------------
// Geometry

export function bbDimensionX(box: Box2 | Box3): number {
    return box.upper.entries[0] - box.lower.entries[0];
}

export function bbDimensionY(box: Box2 | Box3): number {
    return box.upper.entries[1] - box.lower.entries[1];
}

export function bbDimensionZ(box: Box3): number {
    return box.upper.entries[2] - box.lower.entries[2];
}

export function computeBox3(twoDimRep: kelo.TwoDimRepresentation, thickness: number): Box3 {
    const box = kelo.cam.util.boundingBox2(twoDimRep);
    return {
        lower: { entries: [box.lower.entries[0], box.lower.entries[1], 0] },
        upper: { entries: [box.upper.entries[0], box.upper.entries[1], thickness] },
    };
}

// [inner, outer]: the summed circumferences of all inner and of all outer polygons.
export function computeInnerOuterContourLengths(twoDimRep: kelo.TwoDimRepresentation): [number, number] {
    let inner = 0;
    let outer = 0;
    for (const iop of kelo.cam.util.extractInnerOuterPolygons(twoDimRep)) {
        outer += kelo.geo.util.circumference(kelo.geo.util.outerPolygon(iop));
        for (const polygon of kelo.geo.util.innerPolygons(iop)) {
            inner += kelo.geo.util.circumference(polygon);
        }
    }
    return [inner, outer];
}

export function computeContourLength(twoDimRep: kelo.TwoDimRepresentation): number {
    const [inner, outer] = computeInnerOuterContourLengths(twoDimRep);
    return inner + outer;
}

export function computeContourCount(twoDimRep: kelo.TwoDimRepresentation): number {
    let count = 0;
    for (const iop of kelo.cam.util.extractInnerOuterPolygons(twoDimRep)) {
        count += 1 + kelo.geo.util.innerPolygons(iop).length;
    }
    return count;
}

export function computeSegmentLength(segment: Segment): number {
    if (segment.type !== "line" || !isLineSegment(segment.content)) {
        return kelo.throwError("Segment length not implemented for arc segments");
    }
    const from = segment.content.from.entries;
    const to = segment.content.to.entries;
    return Math.sqrt((to[0] - from[0]) * (to[0] - from[0]) + (to[1] - from[1]) * (to[1] - from[1]));
}

export function computeEntityFaceArea(rootAssembly: kelo.Assembly, entity: GeometryEntity): number {
    if (entity.descriptor.type === "edge") {
        return 0;
    }
    const assembly = kelo.geo.assembly.resolvePath(rootAssembly, entity.assemblyPath as AssemblyPath);
    assert(assembly !== undefined, "Expecting valid assembly path");
    const brep = kelo.geo.assembly.brep(assembly);
    assert(brep !== undefined, "Expecting valid brep");
    return kelo.geo.brep.faceArea(brep, (entity.descriptor.content as { value: number }).value);
}

// Every sub-assembly at every depth, each followed by its own sub-assemblies.
export function recursiveSubAssemblies(assembly: kelo.Assembly): kelo.Assembly[] {
    const result: kelo.Assembly[] = [];
    for (const sub of kelo.geo.assembly.subAssemblies(assembly)) {
        result.push(sub);
        result.push(...recursiveSubAssemblies(sub));
    }
    return result;
}

export interface AssemblyMapEntry {
    id: string;
    assembly: {
        wcsTransformation: number[];
        parentId: string | undefined;
        brepId: string | undefined;
        subAssemblyIds: string[];
    };
}

// Flat list of the assembly and its sub-assemblies, each before its own
// sub-assemblies; an assembly met again is skipped with its subtree.
export function createAssemblyMap(
    assembly: kelo.Assembly,
    parentCoordinateSystem?: CoordinateSystem3,
): AssemblyMapEntry[] {
    const result: AssemblyMapEntry[] = [];
    const listed = new Set<string>();
    const visit = (current: kelo.Assembly, parentId: string | undefined) => {
        const id = kelo.util.toKey(current);
        if (listed.has(id)) {
            return;
        }
        listed.add(id);
        const ownCs = kelo.geo.assembly.worldCoordinateSystem(current);
        const cs = parentCoordinateSystem === undefined
            ? ownCs
            : kelo.geo.util.applyCoordinateSystem(parentCoordinateSystem, ownCs);
        const matrix: Matrix4 = kelo.geo.util.toProjectiveTransformationMatrix(cs);
        const brep = kelo.geo.assembly.brep(current);
        const subAssemblies = kelo.geo.assembly.subAssemblies(current);
        result.push({
            id,
            assembly: {
                wcsTransformation: matrix.entries.slice(),
                parentId,
                brepId: brep === undefined ? undefined : kelo.util.toKey(brep),
                subAssemblyIds: subAssemblies.map((sub) => kelo.util.toKey(sub)),
            },
        });
        for (const sub of subAssemblies) {
            visit(sub, id);
        }
    };
    visit(assembly, undefined);
    return result;
}

export interface BrepMapEntry {
    id: string;
    brepJson: string;
}

// Every body once, the bodies of the sub-assemblies before the assembly's own.
export function createBrepMapFromAssembly(assembly: kelo.Assembly): BrepMapEntry[] {
    const result: BrepMapEntry[] = [];
    const listed = new Set<string>();
    const visit = (current: kelo.Assembly) => {
        for (const sub of kelo.geo.assembly.subAssemblies(current)) {
            visit(sub);
        }
        const brep = kelo.geo.assembly.brep(current);
        if (brep === undefined) {
            return;
        }
        const id = kelo.util.toKey(brep);
        if (!listed.has(id)) {
            listed.add(id);
            result.push({ id, brepJson: kelo.geo.brep.toPolyJson(brep) });
        }
    };
    visit(assembly);
    return result;
}

export function rootIdToVertex(rootId: kelo.GraphNodeRootId): kelo.Vertex {
    const vertex = kelo.node.vertexFromRootId(rootId);
    if (vertex === undefined) {
        return kelo.throwError("Cannot get Vertex for root id " + JSON.stringify(rootId));
    }
    return vertex;
}

function defaultCamera(assembly: kelo.Assembly): Camera3 {
    return kelo.geo.assembly.computeDefaultCamera(assembly);
}

export function renderDefaultPng(assembly: kelo.Assembly): ArrayBuffer {
    return kelo.geo.assembly.renderIntoPng(assembly, defaultCamera(assembly));
}

export function asyncRenderDefaultPng(assembly: kelo.Assembly): kelo.Future {
    return kelo.geo.assembly.asyncRenderIntoPng(assembly, defaultCamera(assembly));
}
