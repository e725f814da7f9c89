// Tables of cases for table access, settings, calculation settings and the
// table import. The look-ups take their tables as arguments, so most cases
// need no tables object; those that do install a small one that keeps tables
// by type the way the program's does (external over internal).

import * as tu from "qrc:/js/lib/table_utils.js";
import * as st from "qrc:/js/lib/settings_table.js";
import { readCalcSettings, writeCalcSettings } from "qrc:/js/lib/calc_settings.js";
import { convertToAnyTable, isPotentialAnyTable, tableTypeOfFileName } from "qrc:/js/src/table_import.js";
import { parseCsv } from "qrc:/js/lib/utils.js";

const box = (x, y) => ({ lower: { entries: [0, 0] }, upper: { entries: [x, y] } });

const sheet = (identifier, sheetMaterialId, dimX, dimY, thickness) =>
    ({ identifier, name: identifier, sheetMaterialId, dimX, dimY, thickness, description: "" });

function resetLog() {
    kelo.warnings.length = 0;
    kelo.errors.length = 0;
}

function check(t, name, run, expected) {
    if (typeof expected === "object" && expected !== null && expected.error !== undefined) {
        t.throws(name, run, expected.error);
    } else {
        t.equal(name, run(), expected);
    }
}

export function tableRows(t) {
    const material = { identifier: "st", name: "Steel", description: "" };
    const cases = [
        ["valid rows", "sheetMaterial", [material], true],
        ["no rows", "sheetMaterial", [], true],
        ["row of another type", "sheetMaterial", [{ sheetMaterialId: "st", density: 7850 }], false],
        ["member of wrong kind", "sheetMaterial", [Object.assign({}, material, { name: 1 })], false],
        ["no array", "sheetMaterial", { 0: material }, false],
        ["integer member read as number", "sheetStock", [{ sheetId: "s", count: 2 }], true],
        ["process type member", "process", [{ identifier: "p", parentIdentifier: "", type: "Sheet", name: "",
            costCenter: "", active: true, childrenActive: true, description: "" }], false],
    ];
    for (const [name, type, value, expected] of cases) {
        t.equal("isTable " + name, tu.isTable(type, value), expected);
    }
}

export function sheetLookUps(t) {
    const sheets = [
        sheet("a", "st", 1000, 500, 2),
        sheet("b", "st", 1000, 500, 3),
        sheet("c", "al", 1000, 500, 2),
        sheet("d", "st", 1000, 500, 2),
    ];
    const cases = [
        ["first match", [box(1000, 500), 2, "st", undefined], "a"],
        ["thickness within tolerance", [box(1000, 500), 2.009, "st", undefined], "a"],
        ["thickness outside tolerance", [box(1000, 500), 2.011, "st", undefined], undefined],
        ["other material", [box(1000, 500), 2, "al", undefined], "c"],
        ["filter ids", [box(1000, 500), 2, "st", ["d"]], "d"],
        ["empty filter", [box(1000, 500), 2, "st", []], undefined],
        ["size must match exactly", [box(1000.5, 500), 2, "st", undefined], undefined],
        ["x and y are not swapped", [box(500, 1000), 2, "st", undefined], undefined],
    ];
    for (const [name, args, expected] of cases) {
        t.equal("lookUpSheetId " + name, tu.lookUpSheetId(...args, sheets), expected);
    }

    const stock = [{ sheetId: "a", count: 0 }, { sheetId: "b", count: 3 }];
    t.equal("no stock row", tu.isSheetInStock("c", stock), true);
    t.equal("count 0", tu.isSheetInStock("a", stock), false);
    t.equal("count 3", tu.isSheetInStock("b", stock), true);
    t.equal("sheets in stock", tu.getSheetsInStock(sheets, stock).map((s) => s.identifier), ["b", "c", "d"]);
    t.equal("tube without stock row", tu.isTubeInStock("x", [{ tubeId: "y", count: 0 }]), true);
    t.equal("allowed sheets",
        tu.computeAllowedSheets(2.005, "st", 1000, 400, sheets.concat([sheet("e", "st", 999, 500, 2)]), stock)
            .map((s) => s.identifier), ["d"]);

    const densities = [{ sheetMaterialId: "st", density: 7850 }];
    t.equal("density per mm³", tu.lookUpDensity("st", densities), 7850e-9);
    t.equal("density missing", tu.lookUpDensity("al", densities), undefined);
}

export function cuttingLookUps(t) {
    const speed = (thickness, value, gas = "n2", material = "m") =>
        ({ sheetCuttingMaterialId: material, laserSheetCuttingGasId: gas, thickness, speed: value });
    // Deliberately not sorted, and two rows of equal thickness: the first in
    // table order wins.
    const speeds = [speed(6, 3), speed(5, 6), speed(5, 12), speed(2, 30, "o2"), speed(1, 60, "air")];
    const cases = [
        ["thickness just below a row", 4.995, "n2", 100, []],
        ["thinner than every row", 0.5, "n2", 100, []],
        ["between rows", 5.5, "n2", 50, []],
        ["thicker than every row", 8, "n2", 50,
            ["getRowForThreshold(): threshold exceeds largest tableData value. Using largest tableData value."]],
    ];
    for (const [name, thickness, gas, expected, warnings] of cases) {
        resetLog();
        t.equal("laserSheetCuttingSpeed " + name, tu.laserSheetCuttingSpeed(thickness, "m", gas, true, speeds), expected);
        t.equal("warnings " + name, kelo.warnings, warnings);
    }
    resetLog();
    t.equal("no row", tu.laserSheetCuttingSpeed(2, "m", "he", true, speeds), undefined);
    t.equal("no row reported", kelo.errors, ["laserSheetCuttingSpeed(): There is no laser sheet cutting speed for "
        + "sheetCuttingMaterialId \"m\", laserSheetCuttingGasId \"he\" and thickness 2.00"]);
    resetLog();
    t.equal("no row unreported", tu.laserSheetCuttingSpeed(2, "x", "n2", false, speeds), undefined);
    t.equal("nothing reported", kelo.errors, []);

    const limit = (gas, minThickness, maxThickness) =>
        ({ sheetCuttingMaterialId: "m", laserSheetCuttingGasId: gas, minThickness, maxThickness });
    const limits = [limit("o2", 0, 3), limit("air", 6, 20), limit("n2", 0, 30),
        Object.assign(limit("n2", 0, 1), { sheetCuttingMaterialId: "other" })];
    const gasCases = [
        [5, ["n2"]],
        [3.005, ["n2", "o2"]],
        [5.995, ["n2", "air"]],
    ];
    for (const [thickness, expected] of gasCases) {
        t.equal("valid gases at " + thickness, tu.computeValidLaserCuttingGasIds(thickness, "m", speeds, limits), expected);
    }
    t.equal("valid gases without limits", tu.computeValidLaserCuttingGasIds(5, "m", speeds, []), ["n2", "o2", "air"]);

    const tubeSpeeds = [
        { tubeCuttingProcessId: "p", thickness: 3, speed: 6 },
        { tubeCuttingProcessId: "p", thickness: 1, speed: 12 },
        { tubeCuttingProcessId: "q", thickness: 1, speed: 1 },
    ];
    t.equal("tube speed", tu.lookUpTubeCuttingSpeed({ tubeCuttingProcessId: "p", thickness: 2 }, tubeSpeeds), 100);
    t.equal("tube speed thin", tu.lookUpTubeCuttingSpeed({ tubeCuttingProcessId: "p", thickness: 1.005 }, tubeSpeeds), 200);
    t.equal("tube speed of unknown process",
        tu.lookUpTubeCuttingSpeed({ tubeCuttingProcessId: "r", thickness: 1 }, tubeSpeeds), undefined);
    t.equal("tube pierce time",
        tu.lookUpTubeCuttingPierceTime({ tubeCuttingProcessId: "p", thickness: 9 },
            [{ tubeCuttingProcessId: "p", thickness: 3, time: 0.5 }]), 0.5);
}

export function processAndBendLookUps(t) {
    const fallbacks = [{ processId: "p", time: 1.5 }];
    t.equal("setup fallback in seconds", tu.lookUpProcessSetupTimeFallBack("p", fallbacks), 90);
    t.equal("setup fallback missing", tu.lookUpProcessSetupTimeFallBack("q", fallbacks), 0);
    t.equal("unit fallback in seconds", tu.lookUpProcessUnitTimeFallBack("p", fallbacks), 90);

    const materials = [{ sheetMaterialId: "st", automaticMechanicalDeburringMaterialId: "hard" }];
    const parameters = [
        { automaticMechanicalDeburringMaterialId: "soft", maxDimY: 1, unitTimeBase: 2, speed: 3 },
        { automaticMechanicalDeburringMaterialId: "hard", maxDimY: 4, unitTimeBase: 5, speed: 6 },
    ];
    t.equal("mapped material", tu.lookUpAutomaticDeburringParams("st", materials, parameters).maxDimY, 4);
    t.equal("unmapped material takes the first row",
        tu.lookUpAutomaticDeburringParams("al", materials, parameters).maxDimY, 1);
    t.throws("no parameters", () => tu.lookUpAutomaticDeburringParams("st", materials, parameters.slice(0, 1)),
        "Assertion failure: Expecting valid automatic mechanical deburring parameters");

    const row = (thickness, bendLineNetLength, material = "m") =>
        ({ sheetBendingMaterialId: material, thickness, bendLineNetLength, id: thickness + "/" + bendLineNetLength });
    const rows = [row(1, 100), row(2, 100), row(2, 1000), row(2.005, 500), row(3, 100), row(2, 100, "x")];
    const cases = [
        ["thickest not above, longest not above", 2.5, 600, "2.005/500"],
        ["short bend line", 2.5, 200, "2/100"],
        ["long bend line", 2.5, 5000, "2/1000"],
        ["shorter than every row", 2.5, 50, undefined],
        ["thinner than every row", 0.5, 600, undefined],
        ["exact thickness", 3, 100, "3/100"],
    ];
    for (const [name, thickness, length, expected] of cases) {
        const picked = tu.pickBendParameterRow(rows, "m", thickness, length);
        t.equal("pickBendParameterRow " + name, picked === undefined ? undefined : picked.id, expected);
    }
}

export function tubeProfiles(t) {
    const circular = JSON.stringify({ type: "circular", content: { outerRadius: 10, thickness: 2 } });
    const rectangular = JSON.stringify({ type: "rectangular", content: { dimY: 40, dimZ: 20, thickness: 2 } });
    t.equal("type", tu.parseTubeProfileGeometryType(rectangular), "rectangular");
    t.equal("geometry", tu.parseTubeProfileGeometry(circular), JSON.parse(circular));
    const failures = [
        ["type of no object", () => tu.parseTubeProfileGeometryType("5"),
            "Assertion failure: Tube profile geometry JSON invalid"],
        ["type of no JSON", () => tu.parseTubeProfileGeometryType("{"),
            "Assertion failure: Tube profile geometry JSON invalid"],
        ["unknown type", () => tu.parseTubeProfileGeometryType("{\"type\":\"oval\"}"),
            "Assertion failure: Expecting valid tube profile geometry type.  Got \"oval\""],
        ["missing type", () => tu.parseTubeProfileGeometryType("{}"),
            "Assertion failure: Expecting valid tube profile geometry type.  Got undefined"],
        ["geometry of unknown type", () => tu.parseTubeProfileGeometry("{\"type\":\"oval\",\"content\":{}}"),
            "Tube profile geometry JSON invalid"],
        ["geometry without content", () => tu.parseTubeProfileGeometry("{\"type\":\"circular\"}"),
            "Tube profile geometry JSON invalid"],
        ["circular content", () => tu.parseTubeProfileGeometry("{\"type\":\"circular\",\"content\":{\"dimY\":1}}"),
            "Assertion failure: Tube profile geometry content invalid for type circular"],
        ["rectangular content", () => tu.parseTubeProfileGeometry(circular.replace("circular", "rectangular")),
            "Assertion failure: Tube profile geometry content invalid for type rectangular"],
    ];
    for (const [name, run, message] of failures) {
        t.throws(name, run, message);
    }

    const profile = (identifier, geometryJson) => ({ identifier, name: identifier, description: "", geometryJson });
    const profiles = [profile("c", circular), profile("r", rectangular)];
    const tube = (tubeProfileId) => ({ identifier: "t-" + tubeProfileId, name: "", tubeMaterialId: "m",
        tubeProfileId, tubeSpecificationId: "s", dimX: 100 });
    const near = (actual, expected) => Math.abs(actual - expected) < 1e-9;
    t.equal("circular volume", near(tu.computeTubeVolume(tube("c"), tu.tubeProfileGeometryForTube(tube("c"), profiles)),
        100 * Math.PI * (100 - 64)), true);
    // Outer rectangle rounded by 2t less the inner one rounded by t.
    t.equal("rectangular volume", near(tu.computeTubeVolume(tube("r"), tu.tubeProfileGeometryForTube(tube("r"), profiles)),
        100 * ((800 - (4 - Math.PI) * 16) - (576 - (4 - Math.PI) * 4))), true);
    t.throws("tube without profile", () => tu.tubeProfileGeometryForTube(tube("x"), profiles),
        "Assertion failure: Expecting associated profile for tube t-x");
    t.throws("degenerate rectangle",
        () => tu.computeTubeVolume(tube("r"), { type: "rectangular", content: { dimY: 1, dimZ: 1, thickness: 2 } }),
        "Assertion failure: Rectangular profile area invalid");

    const found = (geometry) => {
        const result = tu.tubeProfileForGeometry(geometry, profiles);
        return result === undefined ? undefined : result.identifier;
    };
    t.equal("rectangle with swapped sides", found({ type: "rectangular", content: { dimY: 20, dimZ: 40.005, thickness: 2 } }), "r");
    t.equal("circle", found({ type: "circular", content: { outerRadius: 10.009, thickness: 2 } }), "c");
    t.equal("other wall thickness", found({ type: "circular", content: { outerRadius: 10, thickness: 3 } }), undefined);
}

export function settings(t) {
    const row = (key, value) => ({ key, value });
    const table = [
        row("sheetNestingDistance", "\"12\""),
        row("sheetTestReportCosts", "35.5"),
        row("laserSheetCuttingVMax", "not json"),
        row("erpInterfaceVersion", "null"),
        row("completionTimeMode", "\"maximalNodeExclManufacturingTime\""),
        row("tubeNestingDistance", "null"),
        row("graphRepResourcesConfig", "{\"dxfs\":false}"),
    ];
    const cases = [
        ["string where a number belongs", "sheetNestingDistance", undefined, 10],
        ["number", "sheetTestReportCosts", 35.5, 35.5],
        ["no JSON", "laserSheetCuttingVMax", undefined, 100],
        ["stored null version", "erpInterfaceVersion", null, null],
        ["mode", "completionTimeMode", "maximalNodeExclManufacturingTime", "maximalNodeExclManufacturingTime"],
        ["null number", "tubeNestingDistance", undefined, 10],
        ["no row", "bendFlangeSafetyDistance", undefined, 2],
        ["no row, empty text default", "thirdPartyErpInterfaceConfig", undefined, ""],
        ["no row, migration version", "tableMigrationVersion", undefined, 0],
    ];
    for (const [name, key, value, orDefault] of cases) {
        t.equal("getSetting " + name, st.getSetting(key, table), value);
        t.equal("getSettingOrDefault " + name, st.getSettingOrDefault(key, table), orDefault);
        t.equal("isSettingAvailable " + name, st.isSettingAvailable(key, table), value !== undefined);
    }
    // A partial stored configuration keeps its members; null and missing ones take their defaults.
    const config = st.getSettingGraphRepResourcesConfig(table);
    t.equal("partial resources config", [config.dxfs, config.pngs, config.geos, config.subGraphs], [false, true, true, false]);
    t.equal("complete config", st.isGraphRepResourcesConfig(config), true);
    t.equal("null members take their defaults", st.complementGraphRepResourcesConfig({ pngs: null, svgs: false }),
        Object.assign({}, config, { dxfs: true, svgs: false }));
    t.equal("a stored null member invalidates the setting",
        st.getSettingGraphRepResourcesConfig([row("graphRepResourcesConfig", "{\"dxfs\":false,\"pngs\":null}")]).dxfs,
        true);
    t.equal("invalid resources config", st.getSettingGraphRepResourcesConfig([row("graphRepResourcesConfig", "{\"dxfs\":1}")]).dxfs, true);
    t.equal("partial test", [st.isPartialGraphRepResourcesConfig({}), st.isPartialGraphRepResourcesConfig({ svgs: "x" })],
        [true, false]);

    const keys = st.settingsKeys();
    t.equal("18 keys", keys.length, 18);
    t.equal("key order", [keys[0], keys[4], keys[14], keys[17]],
        ["sheetTestReportEnabled", "tableMigrationVersion", "csvLocale", "completionTimeMode"]);

    t.equal("appended row", st.createUpdatedTable("csvLocale", "de_DE", table.slice(0, 1)),
        [row("sheetNestingDistance", "\"12\""), row("csvLocale", "\"de_DE\"")]);
    const updated = st.createUpdatedTable("sheetTestReportCosts", 40, table);
    t.equal("replaced in place", updated[1], row("sheetTestReportCosts", "40"));
    t.equal("same length", updated.length, table.length);
    t.equal("input untouched", table[1].value, "35.5");

    // The locale is asked only when the default of "csvLocale" is needed.
    const locale = kelo.locale;
    kelo.locale = undefined;
    t.equal("stored locale without a locale object", st.getSettingOrDefault("csvLocale", [row("csvLocale", "\"de_DE\"")]),
        "de_DE");
    kelo.locale = locale;
    t.equal("system locale default", st.getSettingOrDefault("csvLocale", []), "en_US");
}

export function calcSettings(t) {
    const cases = [
        ["nothing stored", undefined, { baseScaleValues: [5, 50], scaleValueMode: "relative" }],
        ["mode only", "{\"scaleValueMode\":\"absolute\"}", { baseScaleValues: [5, 50], scaleValueMode: "absolute" }],
        ["values only", "{\"baseScaleValues\":[1]}", { baseScaleValues: [1], scaleValueMode: "relative" }],
        ["invalid member", "{\"baseScaleValues\":[\"1\"],\"scaleValueMode\":\"none\"}",
            { baseScaleValues: [5, 50], scaleValueMode: "relative" }],
        ["no JSON", "{", { baseScaleValues: [5, 50], scaleValueMode: "relative" }],
    ];
    for (const [name, stored, expected] of cases) {
        kelo.io.settings.store = stored === undefined ? {} : { calc_settings: stored };
        t.equal("readCalcSettings " + name, readCalcSettings(), expected);
    }
    kelo.io.settings.store = {};
    writeCalcSettings({ baseScaleValues: [10], scaleValueMode: "none" });
    t.equal("written", kelo.io.settings.store.calc_settings, "{\"baseScaleValues\":[10],\"scaleValueMode\":\"none\"}");
    t.equal("read back", readCalcSettings(), { baseScaleValues: [10], scaleValueMode: "none" });
}

export function tableImport(t) {
    const convert = (type, content) => {
        const table = convertToAnyTable({ type, content });
        return table === undefined ? undefined : table.content;
    };
    const deduction = { sheetBendingMaterialId: "m", upperDieGroupId: "u", lowerDieGroupId: "l", thickness: "1,5",
        bendAngle: "90", innerRadius: "2", sharpDeduction: "-0,85" };
    const process = { identifier: "p", parentIdentifier: "", type: "sheetBending", name: "P", costCenter: "",
        active: "true", childrenActive: "false", description: "" };
    const cases = [
        ["aliases of both columns", "sheetBendingMaterialMapping",
            [{ globalMaterialId: "st", bendMaterialId: "b" }], [{ sheetMaterialId: "st", sheetBendingMaterialId: "b" }]],
        ["own name before alias", "sheetMaterialDensity",
            [{ globalMaterialId: "old", sheetMaterialId: "new", density: "7850" }], [{ sheetMaterialId: "new", density: 7850 }]],
        ["alias of another table does not apply", "sheetMaterialScrapValue",
            [{ globalMaterialId: "st", scrapValue: "1" }], undefined],
        ["decimal commas", "bendDeduction", [deduction], [{ sheetBendingMaterialId: "m", upperDieGroupId: "u",
            lowerDieGroupId: "l", thickness: 1.5, bendAngle: 90, innerRadius: 2, sharpDeduction: -0.85 }]],
        ["leading number of a text", "sheetMaterialDensity", [{ sheetMaterialId: "st", density: "12 mm" }],
            [{ sheetMaterialId: "st", density: 12 }]],
        ["text without number", "sheetMaterialDensity", [{ sheetMaterialId: "st", density: "heavy" }], undefined],
        ["integer text", "sheetStock", [{ sheetId: "s", count: "7.9" }], [{ sheetId: "s", count: 7 }]],
        // A row that passes its guard is taken whole, a fractional count included;
        // one that needs parsing gets its integer members checked.
        ["fractional integer in a valid row", "sheetStock", [{ sheetId: "s", count: 7.9 }], [{ sheetId: "s", count: 7.9 }]],
        ["fractional integer in a parsed row", "dieGroupPriority", [{ upperDieGroupId: "u", lowerDieGroupId: "l",
            bendMaterialId: "m", sheetThickness: 1, priority: 7.9 }], undefined],
        ["integer text in a parsed row", "dieGroupPriority", [{ upperDieGroupId: "u", lowerDieGroupId: "l",
            bendMaterialId: "m", sheetThickness: "1", priority: "7.9" }], [{ upperDieGroupId: "u", lowerDieGroupId: "l",
            sheetBendingMaterialId: "m", sheetThickness: 1, priority: 7 }]],
        ["booleans from JSON texts", "process", [process], [Object.assign({}, process, { active: true, childrenActive: false })]],
        ["spreadsheet boolean", "process", [Object.assign({}, process, { active: "TRUE" })], undefined],
        ["unknown process type", "process", [Object.assign({}, process, { type: "bending" })], undefined],
        ["number where text belongs", "sheetMaterial", [{ identifier: 1, name: "A", description: "" }], undefined],
        // The first name present wins even when it holds nothing.
        ["present but undefined", "sheetMaterialDensity",
            [{ sheetMaterialId: undefined, globalMaterialId: "st", density: 1 }], undefined],
        ["blank before the column name", "sheetMaterialDensity", [{ " sheetMaterialId": "st", density: "1" }], undefined],
        ["parsed row loses extra columns", "sheetMaterialDensity", [{ sheetMaterialId: "st", density: "1", note: "x" }],
            [{ sheetMaterialId: "st", density: 1 }]],
        ["valid row keeps extra columns", "sheetMaterialDensity", [{ sheetMaterialId: "st", density: 1, note: "x" }],
            [{ sheetMaterialId: "st", density: 1, note: "x" }]],
        ["one bad row rejects the table", "sheetStock",
            [{ sheetId: "a", count: "1" }, { sheetId: "b", count: "x" }, { sheetId: "c", count: 2 }], undefined],
        ["no rows", "sheet", [], []],
    ];
    for (const [name, type, content, expected] of cases) {
        t.equal("convertToAnyTable " + name, convert(type, content), expected);
    }
    t.equal("converted type", convertToAnyTable({ type: "sheetStock", content: [] }), { type: "sheetStock", content: [] });

    // CSV text, delimiter found in the header, aliases in the header.
    const rows = parseCsv("globalMaterialId;density\r\nst;7850,5\r\nal;2700\r\n", "en_US");
    t.equal("CSV rows", convert("sheetMaterialDensity", rows),
        [{ sheetMaterialId: "st", density: 7850.5 }, { sheetMaterialId: "al", density: 2700 }]);

    const potential = [
        [{ type: "sheet", content: [{}] }, true],
        [{ type: "sheet", content: [] }, true],
        [{ type: "Sheet", content: [] }, false],
        [{ type: "sheet", content: [1] }, false],
        [{ type: "sheet", content: [null] }, false],
        [{ type: "sheet" }, false],
        [null, false],
    ];
    for (const [value, expected] of potential) {
        t.equal("isPotentialAnyTable " + JSON.stringify(value), isPotentialAnyTable(value), expected);
    }

    const names = [
        ["/data/bendMaterial.csv", "sheetBendingMaterialMapping"],
        ["globalMaterial.json", "sheetMaterial"],
        ["/data/materialDensity.JSON", "sheetMaterialDensity"],
        ["/data/laserSheetCuttingMaterial.csv", "sheetCuttingMaterialMapping"],
        ["/data/sheet.json", "sheet"],
        ["/data/Sheet.json", undefined],
        ["/data.d/sheet", "sheet"],
        ["/data/sheet.backup.json", undefined],
    ];
    for (const [path, expected] of names) {
        t.equal("tableTypeOfFileName " + path, tableTypeOfFileName(path), expected);
    }
}
