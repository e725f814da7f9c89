// Tables of cases for the pure functions of the general utilities, the array
// access, the constants and the generated guards. Each exported function
// takes a runner and records its failures there.

import * as u from "qrc:/js/lib/utils.js";
import { itemAt, front, back } from "qrc:/js/lib/array_util.js";
import { tolerances, thicknessEquivalence } from "qrc:/js/lib/constants.js";
import { currentErpInterfaceVersion, isErpInterfaceVersion } from "qrc:/js/lib/erp_interface.js";
import * as guards from "qrc:/js/lib/generated/typeguard.js";
import { TableType } from "qrc:/js/lib/generated/enum.js";
import * as axioms from "qrc:/js/lib/axioms.js";

export function valueTests(t) {
    const cases = [
        ["isString", u.isString("1"), true], ["isString", u.isString(1), false],
        ["isNumber", u.isNumber(NaN), true], ["isNumber", u.isNumber("1"), false],
        ["isBoolean", u.isBoolean(false), true], ["isBoolean", u.isBoolean(0), false],
        ["isObject null", u.isObject(null), true], ["isObject array", u.isObject([]), true],
        ["isObject string", u.isObject("x"), false],
        ["isArray empty", u.isArray([], u.isNumber), true],
        ["isArray mixed", u.isArray([1, "2"], u.isNumber), false],
        ["isArray object", u.isArray({ length: 0 }, u.isNumber), false],
        ["hasPropertyT", u.hasPropertyT({ a: 1 }, "a", u.isNumber), true],
        ["hasPropertyT missing", u.hasPropertyT({}, "a", u.isNumber), false],
        ["hasOptionalPropertyT missing", u.hasOptionalPropertyT({}, "a", u.isNumber), true],
        ["hasOptionalPropertyT wrong", u.hasOptionalPropertyT({ a: "1" }, "a", u.isNumber), false],
        ["isInstanceOf", u.isInstanceOf({ a: 1, extra: [] }, { a: u.isNumber }), true],
        ["isInstanceOf failing member", u.isInstanceOf({ a: "1" }, { a: u.isNumber }), false],
        ["isInstanceOf null", u.isInstanceOf(null, {}), false],
        ["isElisionMode", u.isElisionMode("middle"), true], ["isElisionMode", u.isElisionMode("Middle"), false],
        ["exhaustiveStringTuple", u.exhaustiveStringTuple()("a", "b"), ["a", "b"]],
        ["getKeysOfObject", u.getKeysOfObject({ b: 1, a: 2 }), ["b", "a"]],
    ];
    for (const [name, actual, expected] of cases) {
        t.equal(name, actual, expected);
    }
}

export function nonNegativeNumbers(t) {
    const cases = [
        [0, true, []],
        [2.5, true, []],
        [-1, false, ["validNonNegative(): expecting non-negative number"]],
        [Infinity, false, ["validNonNegative(): expecting finite number; got Infinity"]],
        ["3", false, ["validNonNegative(): expecting finite number; got 3"]],
        [undefined, false, ["validNonNegative(): expecting finite number; got undefined"]],
    ];
    for (const [value, expected, warnings] of cases) {
        kelo.warnings.length = 0;
        t.equal("isNonNegativeNumber " + String(value), u.isNonNegativeNumber(value), expected);
        t.equal("warnings of " + String(value), kelo.warnings, warnings);
    }
}

export function deepEquality(t) {
    const equal = [
        [undefined, undefined, true], [null, null, true], [null, {}, false], [{}, null, false],
        [1, 1, true], [NaN, NaN, false], ["a", "a", true], [1, "1", false], [true, false, false],
        [[1, [2, 3]], [1, [2, 3]], true], [[1, 2], [1], false], [[], [], true],
        [{ a: 1, b: { c: [1] } }, { b: { c: [1] }, a: 1 }, true],
        [{ a: 1 }, { a: 1, b: 2 }, false], [{ a: 1, b: 2 }, { a: 1, c: 2 }, false],
        [{ a: undefined }, { b: undefined }, "Object invalid"],
        [{}, {}, true],
    ];
    for (const [first, second, expected] of equal) {
        const name = "isEqual(" + JSON.stringify(first) + ", " + JSON.stringify(second) + ")";
        if (typeof expected === "string") {
            t.throws(name, () => u.isEqual(first, second), expected);
        } else {
            t.equal(name, u.isEqual(first, second), expected);
        }
    }
    t.throws("array against object", () => u.isEqual([1], { 0: 1 }), "second: not array");
    t.throws("object against array", () => u.isEqual({ 0: 1 }, [1]), "Object invalid");
    t.throws("only member undefined", () => u.isEqual({ a: undefined }, {}), "Object invalid");
    t.throws("function member", () => u.isEqual({ f: () => 1 }, { f: () => 1 }), "Object invalid");
    t.throws("functions", () => u.isEqual(() => 1, () => 1), "first: wrong type");
    t.throws("null prototype", () => u.isEqual(Object.create(null), {}), "Object prototype invalid");
    const hidden = {};
    Object.defineProperty(hidden, "x", { value: 1, enumerable: false });
    t.throws("hidden member", () => u.isEqual(hidden, {}), "Object invalid");
}

export function ordering(t) {
    const cases = [
        [{ a: 1, b: 2 }, { a: 1, b: 3 }, -1],
        [{ b: 1, a: 2 }, { b: 0, a: 1 }, 1], // "a" decides: keys in ascending order
        [{ a: "x" }, { a: "x" }, 0],
        [{ a: 2 }, { a: 1 }, 1],
    ];
    for (const [lhs, rhs, expected] of cases) {
        t.equal("lexicographicObjectLess " + JSON.stringify([lhs, rhs]), u.lexicographicObjectLess(lhs, rhs), expected);
    }
    const sorted = [{ a: 2, b: 1 }, { a: 1, b: 2 }, { a: 1, b: 1 }].sort(u.lexicographicObjectLess);
    t.equal("sorted", sorted, [{ a: 1, b: 1 }, { a: 1, b: 2 }, { a: 2, b: 1 }]);

    const intersections = [
        [[[1, 2, 3], [3, 2], [2, 3, 4]], [2, 3]],
        [[[3, 3, 1], [1, 3]], [3, 1]],
        [[[{ a: 1 }, { b: 2 }], [{ b: 2 }]], [{ b: 2 }]],
        [[[1], []], []],
        [[], []],
    ];
    for (const [arrays, expected] of intersections) {
        t.equal("computeArrayIntersection " + JSON.stringify(arrays), u.computeArrayIntersection(arrays), expected);
    }
    t.equal("intersection with an own equality",
        u.computeArrayIntersection([[1.0, 2.0], [1.004]], (a, b) => Math.abs(a - b) < 0.01), [1.0]);
}

export function json(t) {
    const isObjectWithA = (v) => typeof v === "object" && v !== null && typeof v.a === "number";
    t.equal("valid", u.parseJson("{\"a\": 1}", isObjectWithA), { a: 1 });
    t.equal("failing test", u.parseJson("{\"a\": \"1\"}", isObjectWithA), undefined);
    t.equal("no json", u.parseJson("{a: 1}", isObjectWithA), undefined);
    t.equal("default", u.parseJsonDefault("[", { a: 0 }, isObjectWithA), { a: 0 });
    t.throws("errors of the test pass on", () => u.parseJson("1", () => {
        throw new Error("from the test");
    }), "from the test");

    kelo.io.settings.store = {};
    t.equal("nothing stored", u.readSetting("k", 7, u.isNumber), 7);
    u.writeSetting("k", { a: 2 });
    t.equal("stored as JSON", kelo.io.settings.store.k, "{\"a\":2}");
    t.equal("read back", u.readSetting("k", { a: 0 }, isObjectWithA), { a: 2 });
    t.equal("stored value failing the test", u.readSetting("k", 7, u.isNumber), 7);
    kelo.io.settings.store.k = "not json";
    t.equal("stored text no JSON", u.readSetting("k", 7, u.isNumber), 7);
}

export function csv(t) {
    const parsed = [
        ["a;b\n1,5;2", "en_US", [{ a: "1,5", b: "2" }]],
        ["a,b;c\n1,2;3", "en_US", [{ "a,b": "1,2", c: "3" }]],
        ["a,b\r\n1,2\r\n3,4\r\n", "de_DE", [{ a: "1", b: "2" }, { a: "3", b: "4" }]],
        ["name\nx;y", "de_DE", undefined],
        ["name\nx,y", "en_US", undefined],
        ["name\nx", "de_DE", [{ name: "x" }]],
        ["a,b\n1", "en_US", undefined],
        ["", "en_US", undefined],
        ["a,b", "en_US", []],
    ];
    for (const [text, locale, expected] of parsed) {
        t.equal("parseCsv " + JSON.stringify(text) + " " + locale, u.parseCsv(text, locale), expected);
    }
    kelo.csvDelimiters.length = 0;
    u.parseCsv("name\nx", "de_DE");
    t.equal("single column in de_DE splits at semicolons", kelo.csvDelimiters, [";"]);

    const written = [
        [[["a\"b", 1.5, true, undefined]], "en_US", "\"a\"\"b\",1.5,true,"],
        [[["x"], [2.5]], "de_DE", "\"x\"\r\n2,5"],
        [[], "en_US", ""],
    ];
    for (const [rows, locale, expected] of written) {
        t.equal("toCsvString " + JSON.stringify(rows), u.toCsvString(rows, locale), expected);
    }
    t.throws("null cell", () => u.toCsvString([[null]], "en_US"), "Unexpected type for CSV cell");
    t.throws("object cell", () => u.toCsvString([[{}]], "en_US"), "Unexpected type for CSV cell");
}

export function names(t) {
    const elisions = [
        ["abcdef", "middle", 4, "abef"], ["abcdef", "middle", 3, "abf"], ["abcdef", "middle", 10, "abcdef"],
        ["abcdef", "left", 2, "ef"], ["abcdef", "right", 2, "ab"], ["abcdef", "none", 2, "abcdef"],
        ["abcdef", "left", 0, ""], ["abcdef", "middle", 1, "a"],
    ];
    for (const [text, mode, threshold, expected] of elisions) {
        t.equal("elide " + [text, mode, threshold].join(" "), u.elide(text, mode, threshold), expected);
    }
    const bounds = [[0, 2], [9, 2], [10, 3], [123, 4]];
    for (const [count, expected] of bounds) {
        t.equal("computeNameMaxLengthLowerBound " + count, u.computeNameMaxLengthLowerBound(count), expected);
    }
    const unique = [
        [["part", "part"], [], undefined, ["part", "part_0"]],
        [["part_0"], ["part", "part_0"], undefined, ["part_1"]],
        [["part_7"], ["part", "part_0"], undefined, ["part_7"]],
        [["a", "a", "a"], [], undefined, ["a", "a_0", "a_1"]],
        [["abcdef", "abcdxx"], [], { elisionMode: "right", maxLength: 4 }, ["abcd", "ab_0"]],
        [["abcdef"], [], { elisionMode: "none", maxLength: 1 }, ["abcdef"]],
    ];
    for (const [input, existing, limit, expected] of unique) {
        t.equal("computeUniqueNames " + JSON.stringify([input, existing, limit]),
            u.computeUniqueNames(input, existing, limit), expected);
    }
    t.throws("limit below the bound", () => u.computeUniqueNames(["a", "b"], [], { elisionMode: "left", maxLength: 1 }),
        "Pre-condition violated:  maxLength must be >= 2; actual:  1");

    const paths = [
        [u.cleanFileName, " a/b:c*d?e\"f<g>h|i\\j\nk\rl ", "a_b_c_d_e_f_g_h_i_j_k_l"],
        [u.cleanRelativeDirPath, "/a:b/", "a_b"],
        [u.cleanRelativeDirPath, "a/b\\c/", "a/b\\c"],
        [u.cleanRelativeDirPath, "//a//", "/a/"],
        [u.cleanAbsoluteDirPath, "C:/data/out/", "C:/data/out"],
        [u.cleanAbsoluteDirPath, "/data:x/out", "/data_x/out"],
        [u.cleanAbsoluteDirPath, " /tmp/ ", "/tmp/"],
    ];
    for (const [clean, text, expected] of paths) {
        t.equal(clean.name + " " + JSON.stringify(text), clean(text), expected);
    }
    t.equal("own replacement", u.cleanFileName("a/b", "-"), "a-b");
    t.equal("fileName", u.fileName("/a/b/c.json"), "c.json");
    t.equal("fileName without folder", u.fileName("c.json"), "c.json");
}

export function assertionsAndArrays(t) {
    t.throws("assert with message", () => u.assert(false, "x > 0"), "Assertion failure: x > 0");
    t.throws("assert without message", () => u.assert(false), "Assertion failure");
    t.equal("assert passing", u.assert(true, "never"), undefined);
    kelo.debug = false;
    t.equal("assertDebug in release", u.assertDebug(() => false, "costly"), undefined);
    kelo.debug = true;
    t.throws("assertDebug in debug", () => u.assertDebug(() => false, "costly"), "Assertion failure: costly");

    t.equal("itemAt", itemAt(1, ["a", "b"]), "b");
    t.throws("itemAt past the end", () => itemAt(2, ["a", "b"]), "Out of bounds access: 2 vs 2");
    t.throws("itemAt negative", () => itemAt(-1, ["a"]), "Out of bounds access: 1 vs -1");
    t.equal("front", front([3, 4]), 3);
    t.equal("back", back([3, 4]), 4);
    t.throws("front of empty", () => front([]), "front() called for empty array");
    t.throws("back of empty", () => back([]), "back() called for empty array");
}

export function thresholds(t) {
    const rows = [{ mass: 1 }, { mass: 5 }, { mass: 10 }];
    const cases = [[0.5, { mass: 1 }, []], [5, { mass: 5 }, []], [6, { mass: 10 }, []],
        [12, { mass: 10 }, ["getRowForThreshold(): threshold exceeds largest tableData value. Using largest tableData value."]]];
    for (const [mass, expected, warnings] of cases) {
        kelo.warnings.length = 0;
        t.equal("getRowForThreshold " + mass, u.getRowForThreshold(rows, (row) => row.mass >= mass), expected);
        t.equal("warnings of " + mass, kelo.warnings, warnings);
    }
    kelo.warnings.length = 0;
    t.equal("empty table", u.getRowForThreshold([], () => true), undefined);
    t.equal("empty table warning", kelo.warnings, ["getRowForThreshold(): tableData data empty"]);

    const box = { lower: { entries: [1, 2, 3] }, upper: { entries: [4, 7, 10] } };
    t.equal("bbDimensions", [u.bbDimensionX(box), u.bbDimensionY(box), u.bbDimensionZ(box)], [3, 5, 7]);
    const line = { type: "line", content: { from: { entries: [0, 0] }, to: { entries: [3, 4] } } };
    t.equal("line length", u.computeSegmentLength(line), 5);
    const arc = { type: "arc", content: { from: { entries: [0, 0] }, to: { entries: [1, 1] }, center: { entries: [1, 0] }, ccw: true } };
    t.throws("arc length", () => u.computeSegmentLength(arc), "Segment length not implemented for arc segments");

    t.equal("tolerances", [tolerances.thickness, tolerances.volume], [0.01, 0.0001]);
    t.equal("thicknessEquivalence", [thicknessEquivalence(1, 1.009), thicknessEquivalence(1, 1.011)], [true, false]);
    t.equal("erp interface", [currentErpInterfaceVersion, isErpInterfaceVersion("v0"), isErpInterfaceVersion("v2")],
        ["v1", true, false]);
}

export function typeGuards(t) {
    const cases = [
        ["isTableType", "sheetMaterial", true], ["isTableType", "SheetMaterial", false],
        ["isTableType", undefined, false], ["isTableType", "toString", false],
        ["isPoint2", { entries: [1, 2] }, true], ["isPoint2", { entries: [1, 2, 3] }, false],
        ["isPoint2", { entries: [1, "2"] }, false],
        ["isDatabasePermissions", {}, true], ["isDatabasePermissions", { read: true, comment: "x" }, true],
        ["isDatabasePermissions", { read: 1 }, false], ["isDatabasePermissions", null, false],
        ["isReplyStateMapSheet", {}, true], ["isReplyStateMapSheet", { nestingFailed: undefined }, true],
        ["isReplyStateMapSheet", null, false],
        ["isBendReplyStateContentInvalidBend", undefined, true],
        ["isSheetMaterial", { identifier: "a", name: "b", description: "c", extra: 1 }, true],
        ["isSheetMaterial", { identifier: "a", name: "b" }, false],
        ["isSheetMaterialUniqueMembers", { identifier: "a" }, true],
        ["isSheetMaterialUniqueMembers", { identifier: 1 }, false],
        ["isTubeProfileGeometry", { type: "circular", content: { dimY: 1, dimZ: 2, thickness: 3 } }, true],
        ["isTubeProfileGeometry", { type: "oval", content: { outerRadius: 1, thickness: 3 } }, false],
        ["isStringIndexedInterface", [], true], ["isStringIndexedInterface", null, false],
        ["isAnyTable", { type: "setting", content: [] }, true],
        ["isAnyTable", { type: "setting", content: [{ key: "k", value: "v" }] }, true],
        ["isAnyTable", { type: "setting", content: [{ key: "k", value: 1 }] }, false],
        ["isAnyTable", { type: "setting", content: [{ key: "k", value: "v" }, { identifier: "a", name: "b", description: "c" }] }, false],
        ["isDocumentImage", { width: 1, type: "png", uuid: "u", data: new ArrayBuffer(1), alignment: "left" }, true],
        ["isDocumentImage", { width: 1, type: "png", uuid: "u", data: [], alignment: "left" }, false],
        ["isAddResult", { id: "a", status: "success", vertices: [{}] }, true],
        ["isAddResult", { id: "a", status: "success", vertices: [null] }, false],
        ["isSceneStyle", { strokeWidth: undefined, strokeColor: "red" }, true],
        ["isSceneStyle", { strokeColor: "pink" }, false],
        ["isJoiningStep", { entries: [], comment: "" }, true],
        ["isJoiningStep", { entries: [], comment: "", cameraOrientation: 1 }, false],
    ];
    const inherited = Object.create({ identifier: "a", name: "b", description: "c" });
    cases.push(["isSheetMaterial", inherited, true]);
    for (const [guard, value, expected] of cases) {
        t.equal(guard + " " + JSON.stringify(value), guards[guard](value), expected);
    }

    const map = guards.uniqueMembersKeyMap;
    t.equal("uniqueMembersKeyMap keys", Object.keys(map), Array.from(TableType));
    t.equal("bendDeduction keys", map.bendDeduction,
        ["sheetBendingMaterialId", "upperDieGroupId", "lowerDieGroupId", "thickness", "bendAngle"]);
    map.sheetMaterial.push("changed");
    t.equal("the map holds copies", guards.SheetMaterialUniqueMembersKey, ["identifier"]);
}

// The graph axioms over a stand-in graph: vertices are plain records, and the
// graph and node objects of the root answer from them.
export function graphAxioms(t) {
    const { checkGraphAxioms, assumeGraphAxioms, graphAxioms: names } = axioms;
    const withGraph = (vertices, run) => {
        const saved = [kelo.graph, kelo.node, kelo.tables];
        kelo.tables = { get: (type) => ({ type, content: [] }) };
        kelo.graph = {
            vertices: () => vertices,
            sources: (v) => v.sources.map((s) => s.vertex),
            targets: (v) => vertices.filter((w) => w.sources.some((s) => s.vertex === v)),
            sourceMultiplicity: (source, target) => target.sources.find((s) => s.vertex === source).multiplicity,
            article: (v) => v.article || [v],
            reachable: (v) => vertices.filter((w) => w.sources.some((s) => s.vertex === v)),
        };
        kelo.node = {
            workStepType: (v) => v.type,
            processType: (v) => v.process || "undefined",
            twoDimRep: (v) => v.twoDimRep,
            deducedData: (v) => v.deduced || {},
            sheetThickness: () => 2,
        };
        try {
            return run();
        } finally {
            [kelo.graph, kelo.node, kelo.tables] = saved;
        }
    };
    const vertex = (type, sources = [], extra = {}) =>
        Object.assign({ type, sources: sources.map((s) => (s.vertex ? s : { vertex: s, multiplicity: 1 })) }, extra);
    const check = (vertices) => withGraph(vertices, () => checkGraphAxioms());

    t.equal("names", names, ["mergeNodesAreJoining", "userDefinedNotTargetOfNodeWithMoreThanOneTarget",
        "deburringSubProcessNodeHasTwoDimRep", "sheetArticlesConsistOfSheetNodesOnly",
        "tubeArticlesConsistOfTubeNodeOnly", "deducedDataConsistent"]);
    t.equal("assumeGraphAxioms checks nothing", assumeGraphAxioms(["mergeNodesAreJoining"]), undefined);

    const a = vertex("userDefinedBase");
    const b = vertex("userDefinedBase");
    t.equal("an empty graph", check([]), undefined);
    t.equal("parts joined", check([a, b, vertex("joining", [a, b])]), undefined);
    t.equal("parts packed", check([a, b, vertex("packaging", [a, b])]), undefined);
    t.throws("a sheet-cutting vertex fed by two sources", () => check([a, b, vertex("sheetCutting", [a, b])]),
        "Violated axioms: mergeNodesAreJoining");
    t.throws("two pieces of one part into a bending vertex",
        () => check([a, vertex("sheetBending", [{ vertex: a, multiplicity: 2 }])]),
        "Violated axioms: mergeNodesAreJoining");

    const split = vertex("userDefinedBase");
    const user = vertex("userDefined", [split]);
    t.equal("a user-defined vertex after a vertex of one target", check([split, user]), undefined);
    t.throws("a user-defined vertex after a vertex of two targets",
        () => check([split, user, vertex("joining", [split])]),
        "Violated axioms: userDefinedNotTargetOfNodeWithMoreThanOneTarget");
    t.throws("a user-defined vertex of two sources", () => check([a, b, vertex("userDefined", [a, b])]),
        "More than one source");

    const deburring = (process, twoDimRep) => vertex("userDefined", [], { process, twoDimRep });
    t.equal("deburring with its flat part", check([deburring("manualMechanicalDeburring", {})]), undefined);
    t.equal("other user-defined processes need none", check([deburring("cleaning", undefined)]), undefined);
    t.throws("automatic deburring without a flat part",
        () => check([deburring("automaticMechanicalDeburring", undefined), a, b, vertex("sheetCutting", [a, b])]),
        "Violated axioms: mergeNodesAreJoining, deburringSubProcessNodeHasTwoDimRep");

    const tube = vertex("tube");
    const cut = vertex("tubeCutting", [tube]);
    t.equal("a tube article of its own", check([tube, cut]), undefined);
    tube.article = [tube, cut];
    t.throws("a tube article with more vertices", () => check([tube, cut]),
        "Violated axioms: tubeArticlesConsistOfTubeNodeOnly");

    // A sheet vertex's deduced data must agree with what it feeds: here no
    // part, which fits no sheet.
    const sheet = (targetsFitOnSheet) =>
        vertex("sheet", [], { deduced: { sheetMaterial: { identifier: "m" }, targetsFitOnSheet } });
    t.equal("a sheet vertex whose deduced data agree", check([sheet(false)]), undefined);
    t.throws("a sheet vertex whose deduced data disagree", () => check([sheet(true)]),
        "Violated axioms: deducedDataConsistent");
}
