// Cases of the interactive table import: the completion dialog of a row, and
// the imports from files and from a table server, over stand-ins for the user
// (a queue of canned answers to ui.show), the file system, HTTP and the tables.

import {
    convertToAnyTable,
    createCompletionRows,
    importCsvTables,
    importJsonTables,
    importTablesFromHttpServer,
} from "qrc:/js/src/table_import.js";

// Canned answers of ui.show.
const form = (values) => ({ type: "formEditor", content: { values } });
const files = (paths) => ({ type: "fileDialog", content: { paths } });
const accepted = { type: "messageBox", content: { accepted: true } };
const cancel = undefined;

const material = (identifier) => ({ identifier, name: "Name " + identifier, description: "" });
const copy = (value) => JSON.parse(JSON.stringify(value));

// Tables kept by type; the external one is in force over the internal one.
function createTables(internal, external) {
    const tables = {
        internal: copy(internal),
        external: copy(external),
        commits: 0,
        errors: [],
        get(type) {
            const content = tables.external[type] || tables.internal[type] || [];
            return { type, content: copy(content) };
        },
        name(type) { return "name of " + type; },
        setInternalTable(table) { tables.internal[table.type] = copy(table.content); },
        setExternalTable(table) { tables.external[table.type] = copy(table.content); },
        removeExternalTable(type) { delete tables.external[type]; },
        findErrors() { return tables.errors; },
        commit() { tables.commits += 1; },
        // The storage's own versioned JSON stands in as {"versioned": rows};
        // as the storage's reader does for a number, it reads null as NaN.
        parseJson(type, text) {
            try {
                const value = JSON.parse(text);
                const numbers = (row) => Object.keys(row).reduce(
                    (read, key) => Object.assign(read, { [key]: row[key] === null ? NaN : row[key] }), {});
                return value !== null && Array.isArray(value.versioned)
                    ? { type, content: value.versioned.map(numbers) } : undefined;
            } catch (error) {
                return undefined;
            }
        },
    };
    return tables;
}

// Runs one interactive session. Each answer is given in turn to the next
// ui.show call; past the queue nobody answers. Returns what the session did.
function session(run, { answers = [], fileTexts = {}, replies = {}, internal = {}, external = {}, settings = {},
    errors = [] } = {}) {
    const tables = createTables(internal, external);
    tables.errors = errors;
    const shown = [];
    const requests = [];
    const saved = { tables: kelo.tables, fs: kelo.io.fs, net: kelo.io.net, ui: kelo.ui, translate: kelo.util.translate,
        store: kelo.io.settings.store };
    const queue = answers.slice();
    kelo.tables = tables;
    kelo.ui = { show(config) { shown.push(copy(config)); return queue.shift(); } };
    kelo.io.fs = { readFile(path) { return fileTexts[path] === undefined ? undefined : { text: fileTexts[path] }; } };
    kelo.io.net = { http: { get(url) {
        requests.push(url);
        return replies[url] === undefined ? { errorCode: 203, data: { text: "" } } : replies[url];
    } } };
    kelo.util.translate = (key) => "tr(" + key + ")";
    kelo.io.settings.store = Object.assign({}, settings);
    kelo.warnings.length = 0;
    const record = { shown, requests, tables, outcome: "done" };
    try {
        record.result = run();
    } catch (error) {
        record.outcome = error.message;
    } finally {
        record.settings = kelo.io.settings.store;
        record.warnings = kelo.warnings.slice();
        record.unanswered = queue.length;
        kelo.tables = saved.tables;
        kelo.io.fs = saved.fs;
        kelo.io.net = saved.net;
        kelo.ui = saved.ui;
        kelo.util.translate = saved.translate;
        kelo.io.settings.store = saved.store;
    }
    return record;
}

const shownTypes = (record) => record.shown.map((config) => config.type);
const rowsOf = (config) => config.content.rows;

const label = (key, text) => ({ key, name: key, config: { type: "label", content: { initialValue: text } } });
const lineEdit = (key) => ({ key, name: key, config: { type: "lineEdit", content: { initialValue: "" } } });
const spinBox = (key, decimals, min, max) =>
    ({ key, name: key, config: { type: "spinBox", content: { initialValue: 0, min, max, decimals } } });
const decimalSpinBox = (key) => spinBox(key, 3, -Number.MAX_VALUE, Number.MAX_VALUE);
const integerSpinBox = (key) => spinBox(key, 0, Number.MIN_SAFE_INTEGER, Number.MAX_SAFE_INTEGER);
const checkBox = (key) => ({ key, name: key, config: { type: "checkBox", content: { initialValue: true } } });
const dropDown = (key, entries) => ({ key, name: key,
    config: { type: "dropDown", content: { initialValue: entries.length === 0 ? "" : entries[0].id, entries } } });

export function completionDialogRows(t) {
    const internal = {
        sheetMaterial: [material("st"), material("al")],
        automaticMechanicalDeburringMaterial: [{ sheetMaterialId: "st", automaticMechanicalDeburringMaterialId: "d1" }],
    };
    const cases = [
        ["parsed members are shown, a missing reference offers the rows", "sheet",
            { identifier: "s", name: undefined, sheetMaterialId: undefined, dimX: 1000, dimY: 2.5, thickness: undefined,
                description: "" },
            [label("identifier", "s"), lineEdit("name"),
                dropDown("sheetMaterialId", [{ id: "st", text: "Name st" }, { id: "al", text: "Name al" }]),
                label("dimX", "1000.000"), label("dimY", "2.500"), decimalSpinBox("thickness"), label("description", "")]],
        ["integers without decimals", "sheetStock", { sheetId: "s", count: 7 }, [label("sheetId", "s"), label("count", "7")]],
        ["missing integer", "sheetStock", { sheetId: undefined, count: undefined },
            [dropDown("sheetId", []), integerSpinBox("count")]],
        ["booleans", "sheetModulus", { sheetId: "s", xModulus: 1, yModulus: undefined, applyToAll: false },
            [label("sheetId", "s"), label("xModulus", "1.000"), decimalSpinBox("yModulus"), label("applyToAll", "false")]],
        ["missing boolean is checked", "sheetModulus", { sheetId: "s", xModulus: 1, yModulus: 1, applyToAll: undefined },
            [label("sheetId", "s"), label("xModulus", "1.000"), label("yModulus", "1.000"), checkBox("applyToAll")]],
        // The mapping tables are where these ids are made up: typed in, not picked.
        ["cutting material id of its mapping", "sheetCuttingMaterialMapping",
            { sheetMaterialId: "st", sheetCuttingMaterialId: undefined }, [label("sheetMaterialId", "st"), lineEdit("sheetCuttingMaterialId")]],
        ["bending material id of its mapping", "sheetBendingMaterialMapping",
            { sheetMaterialId: "st", sheetBendingMaterialId: undefined }, [label("sheetMaterialId", "st"), lineEdit("sheetBendingMaterialId")]],
        ["bending material id elsewhere", "bendLineConstraint",
            { sheetBendingMaterialId: undefined, thickness: 1, maxNetLength: 2 },
            [dropDown("sheetBendingMaterialId", []), label("thickness", "1.000"), label("maxNetLength", "2.000")]],
        ["deburring material shown by its id", "automaticMechanicalDeburringParameters",
            { automaticMechanicalDeburringMaterialId: undefined, maxDimY: 1, unitTimeBase: 1, speed: 1 },
            [dropDown("automaticMechanicalDeburringMaterialId", [{ id: "d1", text: "d1" }]), label("maxDimY", "1.000"),
                label("unitTimeBase", "1.000"), label("speed", "1.000")]],
    ];
    for (const [name, type, row, expected] of cases) {
        const record = session(() => createCompletionRows(type, row), { internal });
        t.equal("completion rows: " + name, record.result, expected);
    }

    const process = session(() => createCompletionRows("process", { identifier: "p", parentIdentifier: "", type: undefined,
        name: "P", costCenter: "", active: true, childrenActive: undefined, description: "" })).result;
    t.equal("process type drop-down starts with the first type", process[2].config.content.initialValue, "undefined");
    t.equal("process type drop-down lists the process types", process[2].config.content.entries.slice(0, 2),
        [{ id: "undefined", text: "undefined" }, { id: "manufacturing", text: "manufacturing" }]);
    t.equal("process type drop-down is complete", process[2].config.content.entries.length, 57);
    t.equal("process booleans", [process[5], process[6]], [label("active", "true"), checkBox("childrenActive")]);

    const wrongKinds = [
        ["number in a string member", "sheetMaterial", { identifier: 1 }, "Expecting undefined or string"],
        ["text in a number member", "sheetMaterialDensity", { sheetMaterialId: "st", density: "1" }, "Expecting undefined or number"],
        ["text in an integer member", "sheetStock", { sheetId: "s", count: "7" }, "Expecting undefined or number"],
        ["text in a boolean member", "sheetModulus", { sheetId: "s", xModulus: 1, yModulus: 1, applyToAll: "true" },
            "Expecting undefined or boolean"],
        ["number as process type", "process", { identifier: "p", parentIdentifier: "", type: 3 }, "Expecting undefined or string"],
        ["number as reference", "sheetMaterialDensity", { sheetMaterialId: 3 }, "Expecting undefiend or StringIndexedInterface"],
        ["null as reference", "sheetPrice", { sheetId: null }, "Expecting undefiend or StringIndexedInterface"],
    ];
    for (const [name, type, row, message] of wrongKinds) {
        t.equal("completion rows: " + name, session(() => createCompletionRows(type, row)).outcome, message);
    }
}

export function interactiveConversion(t) {
    const internal = { sheetMaterial: [material("st")] };
    const convert = (content) => () => convertToAnyTable({ type: "sheet", content }, true);
    const partial = { identifier: "s", name: "S", globalMaterialId: "st", dimX: "1000", dimY: "500", description: "" };
    const answer = { identifier: "other", name: "other", sheetMaterialId: "other", dimX: 1, dimY: 1, thickness: 2.5,
        description: "other" };

    // Only the missing member is taken from the answer; parsed ones keep their values.
    const completed = session(convert([partial]), { internal, answers: [form(answer)] });
    t.equal("completed row is taken", completed.result, { type: "sheet", content: [{ identifier: "s", name: "S",
        sheetMaterialId: "st", dimX: 1000, dimY: 500, thickness: 2.5, description: "" }] });
    t.equal("completion dialog is a form", shownTypes(completed), ["formEditor"]);
    t.equal("completion dialog asks for the missing member", rowsOf(completed.shown[0])[5], decimalSpinBox("thickness"));

    const valid = { identifier: "v", name: "V", sheetMaterialId: "st", dimX: 1, dimY: 1, thickness: 1, description: "" };
    const asIs = session(convert([valid, Object.assign({}, valid, { thickness: "2" })]), { internal });
    t.equal("rows that parse ask nothing", asIs.shown.length, 0);
    t.equal("rows that parse are taken", asIs.result.content.length, 2);

    const twoRows = session(convert([partial, partial]), { internal, answers: [form(answer), cancel] });
    t.equal("cancelling a later row rejects the table", twoRows.result, undefined);
    t.equal("each incomplete row is asked for", twoRows.shown.length, 2);
    t.equal("nobody answers", session(convert([partial]), { internal }).result, undefined);
    t.equal("without interaction nothing is asked",
        session(() => convertToAnyTable({ type: "sheet", content: [partial] }), { internal, answers: [form(answer)] }).unanswered, 1);

    const process = { identifier: "p", parentIdentifier: "", name: "P", costCenter: "", description: "" };
    const processAnswer = (values) => form(Object.assign({ type: "sheetBending", active: true, childrenActive: false }, values));
    const completedProcess = session(() => convertToAnyTable({ type: "process", content: [process] }, true),
        { answers: [processAnswer({})] });
    t.equal("process row completed from drop-down and check boxes", completedProcess.result.content[0],
        { identifier: "p", parentIdentifier: "", type: "sheetBending", name: "P", costCenter: "", active: true,
            childrenActive: false, description: "" });

    const wrongAnswers = [
        ["number for a text", convert([Object.assign({}, partial, { name: undefined, thickness: 1 })]),
            form(Object.assign({}, answer, { name: 5 }))],
        ["text for a number", convert([partial]), form(Object.assign({}, answer, { thickness: "2.5" }))],
        ["missing value", convert([partial]), form({})],
        ["number for a reference", convert([Object.assign({}, partial, { globalMaterialId: 1 })]),
            form(Object.assign({}, answer, { sheetMaterialId: 1 }))],
        ["fraction for an integer", () => convertToAnyTable({ type: "sheetStock", content: [{ sheetId: "s" }] }, true),
            form({ count: 1.5 })],
        ["text for a boolean", () => convertToAnyTable({ type: "process", content: [process] }, true),
            processAnswer({ active: "true" })],
        ["unknown process type", () => convertToAnyTable({ type: "process", content: [process] }, true),
            processAnswer({ type: "bending" })],
    ];
    for (const [name, run, given] of wrongAnswers) {
        t.equal("answer type: " + name, session(run, { internal, answers: [given] }).outcome, "Type invalid");
    }
    t.equal("answer of another widget", session(convert([partial]), { internal, answers: [files([])] }).outcome,
        "Return value invalid");
    t.equal("answer without values", session(convert([partial]),
        { internal, answers: [{ type: "formEditor", content: {} }] }).outcome, "Return value invalid");
}

const sheetMaterialFile = JSON.stringify([material("st"), material("al")]);
const densityFile = JSON.stringify({ versioned: [{ sheetMaterialId: "st", density: 7850 }] });

export function fileImport(t) {
    const fileTexts = { "/d/globalMaterial.json": sheetMaterialFile, "/d/materialDensity.json": densityFile };
    const paths = ["/d/globalMaterial.json", "/d/materialDensity.json"];
    const external = { sheetMaterial: [material("old")], sheet: [] };
    const internal = { sheetMaterialDensity: [{ sheetMaterialId: "x", density: 1 }] };
    const confirmAll = form({ sheetMaterial: true, sheetMaterialDensity: true });

    const imported = session(importJsonTables, { fileTexts, internal, external,
        settings: { table_io_files_dir_path: JSON.stringify("/last") },
        answers: [files(paths), confirmAll, form({ external: false })] });
    t.equal("JSON import ends", imported.outcome, "done");
    t.equal("JSON import dialogs", shownTypes(imported), ["fileDialog", "formEditor", "formEditor"]);
    t.equal("file dialog", imported.shown[0].content, { type: "openFiles", title: "tr(table_import_file_selection)",
        defaultPath: "/last", filter: "*.json *.JSON" });
    t.equal("folder is remembered", imported.settings.table_io_files_dir_path, JSON.stringify("/d"));
    t.equal("confirmation question", rowsOf(imported.shown[1])[0], { key: "question", name: "tr(import_tables)",
        config: { type: "label", content: { initialValue: "tr(import_following_tables?)" } } });
    t.equal("confirmation lists each table checked", rowsOf(imported.shown[1]).slice(1), [
        { key: "sheetMaterial", name: "name of sheetMaterial", config: { type: "checkBox", content: { initialValue: true } } },
        { key: "sheetMaterialDensity", name: "name of sheetMaterialDensity",
            config: { type: "checkBox", content: { initialValue: true } } },
    ]);
    t.equal("external question", rowsOf(imported.shown[2]), [{ key: "external", name: "tr(set_as_external_table(s)?)",
        config: { type: "checkBox", content: { initialValue: true } } }]);
    t.equal("internal tables set from both forms of JSON", imported.tables.internal, {
        sheetMaterialDensity: [{ sheetMaterialId: "st", density: 7850 }],
        sheetMaterial: [material("st"), material("al")],
    });
    t.equal("external tables of the imported types are removed", imported.tables.external, { sheet: [] });
    t.equal("internal tables are committed", imported.tables.commits, 1);

    const asExternal = session(importJsonTables, { fileTexts, internal,
        answers: [files(paths), form({ sheetMaterial: false, sheetMaterialDensity: true }), form({ external: true })] });
    t.equal("only the checked type is set, as external table", asExternal.tables.external,
        { sheetMaterialDensity: [{ sheetMaterialId: "st", density: 7850 }] });
    t.equal("external tables leave the internal ones and are not committed",
        [asExternal.tables.internal, asExternal.tables.commits], [internal, 0]);

    // A name that matches no table (the match is case-sensitive) asks for the type.
    const asked = session(importJsonTables, { fileTexts: { "/d/x/Sheet.json": sheetMaterialFile },
        answers: [files(["/d/x/Sheet.json"]), form({ type: "sheetMaterial" }), form({ sheetMaterial: true }),
            form({ external: false })] });
    const typeRow = rowsOf(asked.shown[1])[0];
    t.equal("type question names the file", [typeRow.key, typeRow.name], ["type", "tr(table_type_of_file:) \"/d/x/Sheet.json\""]);
    t.equal("type question offers every type but the settings",
        typeRow.config.content.entries.map((entry) => entry.id).indexOf("setting"), -1);
    t.equal("type question lists 56 types by name", [typeRow.config.content.entries.length, typeRow.config.content.entries[0]],
        [56, { id: "sheetMaterial", text: "name of sheetMaterial" }]);
    t.equal("file imported as the chosen type", asked.tables.internal, { sheetMaterial: [material("st"), material("al")] });
    t.equal("the settings cannot be chosen", session(importJsonTables, { fileTexts: { "/d/Sheet.json": sheetMaterialFile },
        answers: [files(["/d/Sheet.json"]), form({ type: "setting" })] }).outcome, "Type invalid");

    // Cancelling any dialog leaves the tables untouched.
    const incomplete = JSON.stringify([{ identifier: "st", name: "N" }]);
    const cancellations = [
        ["file dialog", { answers: [cancel] }, ["fileDialog"]],
        ["file dialog with no file", { answers: [files([])] }, ["fileDialog"]],
        ["type question", { answers: [files(["/d/Sheet.json"]), cancel, accepted] }, ["fileDialog", "formEditor", "messageBox"]],
        ["completion", { answers: [files(["/d/sheetMaterial.json"]), cancel, accepted] },
            ["fileDialog", "formEditor", "messageBox"]],
        ["confirmation", { answers: [files(paths), cancel] }, ["fileDialog", "formEditor"]],
        ["confirmation with nothing checked", { answers: [files(paths), form({ sheetMaterial: false, sheetMaterialDensity: false })] },
            ["fileDialog", "formEditor"]],
        ["external question", { answers: [files(paths), confirmAll, cancel] }, ["fileDialog", "formEditor", "formEditor"]],
    ];
    for (const [name, options, dialogs] of cancellations) {
        const record = session(importJsonTables, Object.assign({ internal, external,
            fileTexts: Object.assign({ "/d/Sheet.json": sheetMaterialFile, "/d/sheetMaterial.json": incomplete }, fileTexts) },
        options));
        t.equal("cancel at " + name + ": dialogs", shownTypes(record), dialogs);
        t.equal("cancel at " + name + ": tables unchanged",
            [record.outcome, record.tables.internal, record.tables.external, record.tables.commits], ["done", internal, external, 0]);
    }

    // Files that give nothing are skipped; with nothing left the user is told.
    const nothing = session(importJsonTables, { fileTexts: { "/d/sheet.json": "[]", "/d/sheetPrice.json": "{\"a\": 1}",
        "/d/tube.json": "[1]" }, answers: [files(["/d/missing.json", "/d/sheet.json", "/d/sheetPrice.json", "/d/tube.json"])] });
    t.equal("no valid table: dialogs", shownTypes(nothing), ["fileDialog", "messageBox"]);
    t.equal("no valid table: error", nothing.shown[1].content,
        { type: "error", title: "tr(table_import_error)", text: "tr(no_valid_table_found)" });
    t.equal("no valid table: the unreadable file and the files that are no table are reported", nothing.warnings,
        ["Cannot read file: /d/missing.json", "Cannot parse table: /d/sheetPrice.json", "Cannot parse table: /d/tube.json"]);

    const inconsistent = session(importJsonTables, { fileTexts, errors: [{ type: "any" }],
        answers: [files(paths), confirmAll, form({ external: false })] });
    t.equal("inconsistent tables are warned about", inconsistent.shown[3].content,
        { type: "warning", title: "tr(tables_inconsistent_title)", text: "tr(tables_inconsistent_text.)" });

    t.equal("malformed file dialog answer", session(importJsonTables, { answers: [{ type: "fileDialog", content: {} }] }).outcome,
        "Dialog result invalid");
    t.equal("malformed error box answer", session(importJsonTables,
        { answers: [files(["/d/none.json"]), { type: "messageBox", content: {} }] }).outcome, "Value invalid");
}

export function csvImport(t) {
    const text = "sheetMaterialId;bendMaterialId\r\nst;b1\r\nal;b2\r\n";
    const record = session(importCsvTables, { fileTexts: { "/c/bendMaterial.csv": text },
        answers: [files(["/c/bendMaterial.csv"]), form({ sheetBendingMaterialMapping: true }), form({ external: false })] });
    t.equal("CSV file dialog filter", record.shown[0].content.filter, "*.csv *.CSV");
    t.equal("CSV named by an alias imports as its table", record.tables.internal, { sheetBendingMaterialMapping: [
        { sheetMaterialId: "st", sheetBendingMaterialId: "b1" }, { sheetMaterialId: "al", sheetBendingMaterialId: "b2" }] });

    const deduction = "sheetBendingMaterialId;upperDieGroupId;lowerDieGroupId;thickness;bendAngle;innerRadius;sharpDeduction\r\n"
        + "m;u;l;1,5;90;2;-0,85\r\n";
    const decimals = session(importCsvTables, { fileTexts: { "/c/bendDeduction.CSV": deduction },
        answers: [files(["/c/bendDeduction.CSV"]), form({ bendDeduction: true }), form({ external: true })] });
    t.equal("CSV decimal commas", decimals.tables.external.bendDeduction, [{ sheetBendingMaterialId: "m", upperDieGroupId: "u",
        lowerDieGroupId: "l", thickness: 1.5, bendAngle: 90, innerRadius: 2, sharpDeduction: -0.85 }]);
}

export function serverImport(t) {
    const reply = (rows) => ({ errorCode: 0, data: { text: JSON.stringify(rows) } });
    const replies = {
        // The own name fails, the older name answers.
        "http://h/t/sheetMaterial": { errorCode: 203, data: { text: JSON.stringify([material("bad")]) } },
        "http://h/t/globalMaterial": reply([material("st")]),
        // Both names answer: the first one stands.
        "http://h/t/sheetBendingMaterialMapping": reply([{ sheetMaterialId: "st", sheetBendingMaterialId: "new" }]),
        "http://h/t/bendMaterial": reply([{ sheetMaterialId: "st", sheetBendingMaterialId: "old" }]),
        // No array of objects: the type is dropped, the older name is not tried instead.
        "http://h/t/sheetMaterialDensity": { errorCode: 0, data: { text: "{}" } },
        "http://h/t/materialDensity": reply([{ sheetMaterialId: "st", density: 1 }]),
    };
    const record = session(importTablesFromHttpServer, { replies, settings: { table_io_server_url: JSON.stringify("http://old") },
        answers: [form({ url: "http://h/t" }), form({ sheetMaterial: true, sheetBendingMaterialMapping: true }),
            form({ external: false })] });
    t.equal("server import ends", record.outcome, "done");
    t.equal("address question", rowsOf(record.shown[0]), [{ key: "url", name: "tr(table_import_from_server)",
        config: { type: "lineEdit", content: { initialValue: "http://old" } } }]);
    t.equal("address is remembered", record.settings.table_io_server_url, JSON.stringify("http://h/t"));
    t.equal("every name of every type is requested in order", record.requests.slice(0, 9), ["http://h/t/sheetMaterial",
        "http://h/t/globalMaterial", "http://h/t/sheetMaterialDensity", "http://h/t/materialDensity",
        "http://h/t/sheetCuttingMaterialMapping", "http://h/t/laserSheetCuttingMaterial",
        "http://h/t/sheetBendingMaterialMapping", "http://h/t/bendMaterial", "http://h/t/bendTime"]);
    t.equal("one request per name", record.requests.length, 57 + 4);
    t.equal("confirmation lists the tables that came", rowsOf(record.shown[1]).slice(1).map((row) => row.key),
        ["sheetMaterial", "sheetBendingMaterialMapping"]);
    t.equal("first good reply per type is imported", record.tables.internal, {
        sheetMaterial: [material("st")],
        sheetBendingMaterialMapping: [{ sheetMaterialId: "st", sheetBendingMaterialId: "new" }],
    });

    const slash = session(importTablesFromHttpServer, { answers: [form({ url: "http://h/" })] });
    t.equal("a trailing slash is kept single", slash.requests[0], "http://h/sheetMaterial");
    t.equal("nothing on the server", shownTypes(slash), ["formEditor", "messageBox"]);

    const cancelled = session(importTablesFromHttpServer, { answers: [cancel] });
    t.equal("cancelled address asks no server", [cancelled.requests.length, cancelled.settings], [0, {}]);
    t.equal("address of the wrong type", session(importTablesFromHttpServer, { answers: [form({ url: 1 })] }).outcome,
        "Type invalid");
}

// A number that is not finite is no value of a table: a file or reply that
// holds one, as a number or as a text that reads as one, is named and left
// out, never asked about; a text that holds no number is still completed.
export function nonFiniteNumbers(t) {
    const price = (value) => ({ sheetId: "s", pricePerSheet: value });
    for (const value of [NaN, Infinity, -Infinity, "Infinity", "inf", "1e999", "-1,5e999 EUR"]) {
        const name = String(value);
        t.equal("conversion refuses " + name, convertToAnyTable({ type: "sheetPrice", content: [price(1), price(value)] }),
            undefined);
        const asked = session(() => convertToAnyTable({ type: "sheetPrice", content: [price(value)] }, true),
            { answers: [form({ pricePerSheet: 2 })] });
        t.equal("interactive conversion refuses " + name + " without asking", [asked.result, asked.shown.length],
            [undefined, 0]);
    }
    t.equal("a count that is not finite", convertToAnyTable({ type: "sheetStock", content: [{ sheetId: "s", count: "1e999" }] }),
        undefined);
    t.equal("finite numbers convert", convertToAnyTable({ type: "sheetPrice", content: [price("2,5"), price(1e300)] }),
        { type: "sheetPrice", content: [price(2.5), price(1e300)] });

    const internal = { sheetPrice: [price(1)] };
    const fileTexts = {
        "/d/sheetPrice.json": JSON.stringify({ versioned: [price(2), price(null)] }),
        "/d/sheetPrice.csv": "sheetId;pricePerSheet\r\ns;Infinity\r\n",
    };
    for (const [run, path] of [[importJsonTables, "/d/sheetPrice.json"], [importCsvTables, "/d/sheetPrice.csv"]]) {
        const record = session(run, { fileTexts, internal, answers: [files([path])] });
        t.equal("file import names " + path, record.warnings, ["Cannot parse table: " + path]);
        t.equal("file import of " + path + " asks nothing more", shownTypes(record), ["fileDialog", "messageBox"]);
        t.equal("file import of " + path + " keeps the stored rows", [record.tables.internal, record.tables.commits],
            [internal, 0]);
    }

    // The script engine's JSON reader takes no number beyond the doubles:
    // a reply can hold one only as a text.
    const replies = { "http://h/sheetPrice": { errorCode: 0, data: { text: '[{"sheetId": "s", "pricePerSheet": "-1e999"}]' } } };
    const server = session(importTablesFromHttpServer, { replies, internal, answers: [form({ url: "http://h" })] });
    t.equal("server import names the reply", server.warnings,
        ["Table server reply holds a number that is not finite: http://h/sheetPrice"]);
    t.equal("server import keeps the stored rows", [server.tables.internal, shownTypes(server)],
        [internal, ["formEditor", "messageBox"]]);
}

// Every dialog the imports show, for the native side to read as it would read
// them from ui.show.
export function dialogConfigurations() {
    const internal = { sheetMaterial: [material("st")] };
    const rows = JSON.stringify([{ identifier: "s", name: "S", globalMaterialId: "st", dimX: "1" }]);
    const process = JSON.stringify([{ identifier: "p", parentIdentifier: "", name: "P", costCenter: "", description: "" }]);
    const stock = JSON.stringify([{ sheetId: "s" }]);
    const paths = ["/d/Sheet.json", "/d/process.json", "/d/sheetStock.json"];
    const json = session(importJsonTables, { internal, errors: [{}],
        fileTexts: { "/d/Sheet.json": rows, "/d/process.json": process, "/d/sheetStock.json": stock },
        answers: [files(paths), form({ type: "sheet" }),
            form({ sheetMaterialId: "st", dimY: 1, thickness: 1, description: "" }),
            form({ type: "laserSheetCutting", active: true, childrenActive: true }),
            form({ count: 2 }),
            form({ sheet: true, process: true, sheetStock: true }), form({ external: false })] });
    const server = session(importTablesFromHttpServer, { answers: [form({ url: "http://h" })] });
    return json.shown.concat(server.shown);
}
