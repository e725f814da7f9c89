// Cases of the table synchronisation from a folder, over stand-ins for the
// tables object and the file system that record what they are asked.

import { run } from "qrc:/js/opt/cli/dbsync.js";

const material = (identifier) => ({ identifier, name: identifier, description: "" });

const process = (identifier) => ({ identifier, parentIdentifier: "", type: "sheetBending", name: identifier,
    costCenter: "", active: true, childrenActive: true, description: "" });

// Tables kept by type, the external one in force over the internal one.
function createTables() {
    const tables = {
        internal: {},
        external: {},
        commits: 0,
        writable: true,
        errors: () => [],
        get(type) {
            const content = tables.external[type] || tables.internal[type] || [];
            return { type, content: JSON.parse(JSON.stringify(content)) };
        },
        setInternalTable(table) { tables.internal[table.type] = JSON.parse(JSON.stringify(table.content)); },
        removeInternalTable(type) { delete tables.internal[type]; },
        isInternalTable(type) { return tables.internal[type] !== undefined; },
        isExternalTable(type) { return tables.external[type] !== undefined; },
        findErrors() { return tables.errors(); },
        commit() { tables.commits += 1; },
        permissions() { return { read: true, write: tables.writable }; },
        // Versioned JSON stands in as a plain array of rows here.
        parseJson(type, text) {
            try {
                const content = JSON.parse(text);
                return Array.isArray(content) ? { type, content } : undefined;
            } catch (error) {
                return undefined;
            }
        },
    };
    return tables;
}

// Files by path; null marks a file that exists but cannot be read.
function createFs(directories, files) {
    const fs = {
        reads: [],
        exists(path) { return directories.indexOf(path) >= 0 || files[path] !== undefined; },
        readFile(path) {
            fs.reads.push(path);
            return files[path] === null ? undefined : { text: files[path] };
        },
        fileNames(path) {
            if (directories.indexOf(path) < 0) {
                return undefined;
            }
            return Object.keys(files).filter((file) => file.startsWith(path + "/"))
                .map((file) => file.substring(path.length + 1)).filter((name) => name.indexOf("/") < 0).sort();
        },
    };
    return fs;
}

// Runs the synchronisation with the given stand-ins; the error message or "done".
function sync(tables, fs, args = ["/d"]) {
    const saved = { tables: kelo.tables, fs: kelo.io.fs, args: kelo.sharedData.positionalArguments };
    kelo.tables = tables;
    kelo.io.fs = fs;
    kelo.sharedData.positionalArguments = () => args;
    kelo.warnings.length = 0;
    kelo.errors.length = 0;
    kelo.infos.length = 0;
    try {
        sync.answer = run();
        return "done";
    } catch (error) {
        return error.message;
    } finally {
        kelo.tables = saved.tables;
        kelo.io.fs = saved.fs;
        kelo.sharedData.positionalArguments = saved.args;
    }
}

export function preconditions(t) {
    const cases = [
        ["no argument", {}, [], "Expecting one positional argument: /path/to/table/directory.  Abort."],
        ["two arguments", {}, ["/d", "/e"], "Expecting one positional argument: /path/to/table/directory.  Abort."],
        ["no write permission", { writable: false }, ["/d"], "Database access has no write permission.  Abort."],
        ["inconsistent tables", { errors: () => [{ type: "invalidValue" }] }, ["/d"], "Database inconsistent.  Abort."],
        ["missing folder", {}, ["/nope"], "Directory not found: /nope.  Abort."],
    ];
    for (const [name, changes, args, message] of cases) {
        const tables = Object.assign(createTables(), changes);
        tables.internal.sheetMaterial = [material("old")];
        const fs = createFs(["/d"], { "/d/sheetMaterial.json": JSON.stringify([material("new")]) });
        t.equal(name, sync(tables, fs, args), message);
        t.equal(name + ": nothing read", fs.reads, []);
        t.equal(name + ": nothing changed", [tables.internal.sheetMaterial, tables.commits], [[material("old")], 0]);
    }
}

export function filesReplaceTablesAndAreCommitted(t) {
    const tables = createTables();
    tables.internal.process = [process("old")];
    tables.external.sheet = [];
    const csv = "identifier,parentIdentifier,type,name,costCenter,active,childrenActive,description\r\n"
        + "fromCsv,,sheetBending,Csv,,true,false,\r\n";
    const fs = createFs(["/d"], {
        "/d/process.json": JSON.stringify([process("fromJson")]),
        "/d/process.csv": csv,
        // A type's name in lower case is read after its own name.
        "/d/sheetmaterial.json": JSON.stringify([material("lower")]),
        "/d/sheetMaterial.json": JSON.stringify([material("own")]),
        "/d/sheet.json": "[]",
    });
    t.equal("result", sync(tables, fs), "done");
    // A name in lower case already is tried twice, as its lower-case form too.
    t.equal("files read in order", fs.reads, ["/d/sheetMaterial.json", "/d/sheetmaterial.json", "/d/process.json",
        "/d/process.json", "/d/process.csv", "/d/process.csv"]);
    t.equal("the last file of a type wins", tables.internal.process,
        [Object.assign(process("fromCsv"), { name: "Csv", childrenActive: false })]);
    t.equal("lower-case file", tables.internal.sheetMaterial, [material("lower")]);
    // Each file no table is read from is named with the reason.
    t.equal("external table skipped", kelo.warnings, ["Skipping external table sheet",
        "File not taken: /d/sheetMaterial.json: the table sheetMaterial is read from the later file sheetmaterial.json",
        "File not taken: /d/process.json: the table process is read from the later file process.csv",
        "File not taken: /d/sheet.json: the table sheet is an external table"]);
    t.equal("answer", sync.answer.taken, ["sheetmaterial.json", "process.csv"]);
    t.equal("committed once", tables.commits, 1);
    t.equal("log", kelo.infos, [
        "Table updated (commit pending): sheetMaterial",
        "Table updated (commit pending): sheetMaterial",
        "Table updated (commit pending): process",
        "Table updated (commit pending): process",
        "Table updated (commit pending): process",
        "Table updated (commit pending): process",
        "Database synchronization complete.",
    ]);
}

export function aBadFileChangesNothing(t) {
    const cases = [
        ["bad CSV row", { "/d/sheetStock.csv": "sheetId,count\r\na,1\r\nb,many\r\n" }, "Cannot parse table: /d/sheetStock.csv"],
        ["JSON rows of another table", { "/d/sheetStock.json": JSON.stringify([material("x")]) },
            "Cannot parse table: /d/sheetStock.json"],
        ["no JSON", { "/d/sheetStock.json": "{" }, "Cannot parse table: /d/sheetStock.json"],
        ["unreadable file", { "/d/sheetStock.json": null }, "Cannot read file: /d/sheetStock.json"],
    ];
    for (const [name, files, error] of cases) {
        const tables = createTables();
        tables.internal.sheetMaterial = [material("old")];
        const fs = createFs(["/d"], Object.assign({ "/d/sheetMaterial.json": JSON.stringify([material("new")]) }, files));
        t.equal(name, sync(tables, fs), "Failed to parse at least one table.  Abort.");
        t.equal(name + ": reported", kelo.errors, [error]);
        t.equal(name + ": earlier table kept", tables.internal.sheetMaterial, [material("old")]);
        t.equal(name + ": nothing set", tables.internal.sheetStock, undefined);
        t.equal(name + ": no commit", tables.commits, 0);
    }
}

export function tablesThatDoNotFitTogetherAreRolledBack(t) {
    const tables = createTables();
    tables.internal.sheetMaterial = [material("old")];
    // Consistent before, inconsistent once the files are in.
    tables.errors = () => (tables.internal.sheetStock === undefined ? []
        : [{ type: "referredEntryMissing", content: { referredId: "a" } }]);
    const fs = createFs(["/d"], {
        "/d/sheetMaterial.json": JSON.stringify([material("new")]),
        "/d/sheetStock.json": JSON.stringify([{ sheetId: "a", count: 1 }]),
    });
    t.equal("message", sync(tables, fs), "Database errors found.  Abort.\nFound errors:\n"
        + JSON.stringify([{ type: "referredEntryMissing", content: { referredId: "a" } }], null, "\t"));
    t.equal("tables as before", [tables.internal.sheetMaterial, tables.internal.sheetStock], [[material("old")], undefined]);
    t.equal("no commit", tables.commits, 0);
}

// A file of the folder that no table is read from is named in the log and in
// the answer with the reason, and its rows go nowhere: before, the run
// answered as if the folder held no such file.
export function filesNoTableIsReadFromAreNamed(t) {
    const tables = createTables();
    tables.internal.surcharge = [{ name: "old", type: "piece", value: 1, description: "" }];
    tables.external.sheet = [];
    const rows = JSON.stringify([{ name: "new", type: "piece", value: 2, description: "" }]);
    const fs = createFs(["/d"], {
        "/d/Surcharge.csv": "name,type,value,description\r\nnew,piece,2,\r\n",
        "/d/surcharges.csv": "name,type,value,description\r\nnew,piece,2,\r\n",
        "/d/SHEETMATERIAL.json": JSON.stringify([material("shouted")]),
        "/d/notes.txt": "x",
        "/d/process.json": JSON.stringify([process("fromJson")]),
        "/d/process.csv": "identifier,parentIdentifier,type,name,costCenter,active,childrenActive,description\r\n"
            + "fromCsv,,sheetBending,Csv,,true,false,\r\n",
        "/d/sheet.json": "[]",
        "/d/sub/surcharge.json": rows,
    });
    t.equal("result", sync(tables, fs), "done");
    const form = "no table type is named so: a table file is named after its table type and ends in \".json\" or \".csv\"";
    const surcharge = form + "; the table surcharge is read from \"surcharge.json\" or \"surcharge.csv\"";
    const expected = [
        { file: "process.json", reason: "the table process is read from the later file process.csv" },
        { file: "sheet.json", reason: "the table sheet is an external table" },
        { file: "SHEETMATERIAL.json", reason: form + "; the table sheetMaterial is read from \"sheetMaterial.json\" or"
            + " \"sheetMaterial.csv\"" },
        { file: "Surcharge.csv", reason: surcharge },
        { file: "notes.txt", reason: form },
        { file: "surcharges.csv", reason: surcharge },
    ];
    t.equal("answer", sync.answer, { taken: ["process.csv"], notTaken: expected });
    t.equal("log", kelo.warnings, ["Skipping external table sheet"].concat(expected.map((entry) =>
        "File not taken: /d/" + entry.file + ": " + entry.reason)));
    t.equal("stored rows stay", tables.internal.surcharge, [{ name: "old", type: "piece", value: 1, description: "" }]);
    t.equal("no other table set", [tables.internal.sheetMaterial, tables.internal.sheet], [undefined, undefined]);
    t.equal("the taken table committed", [tables.internal.process[0].identifier, tables.commits], ["fromCsv", 1]);
    // A path that names a file, not a folder, lists nothing: the run says so.
    t.equal("a file for a folder", sync(createTables(), createFs(["/d"], { "/f": "x" }), ["/f"]),
        "Directory not found: /f.  Abort.");
}
