// The program's hook modules and the libraries they rest on, run in the
// engine on the default tables: the process type tree, the process table
// queries and the user data entries.
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;

namespace {

// Runs library modules inside a script engine and compares what they return, turned into text,
// with expected strings. A test hands text() a module, the names to import and a body of
// JavaScript; run() wraps them in a small module file, whose function f first sets each table of
// TableType to its default and then executes the body. A table changed by one body is therefore
// back at its default before the next body starts. Bodies fold their results, and the errors they
// provoke on purpose, into one string, and many tests loop over cases that hold JavaScript source
// as plain text.
class HookModulesTest : public ::testing::Test {
protected:
    // Runs `body` as the function f of a module that imports the names of
    // `imports` from the embedded module `module`, on the default tables.
    QVariant run(const char* module, const char* imports, const QString& body)
    {
        // The counter gives each run of a fixture its own file name, so a module the engine has
        // already loaded under one path cannot stand in for a later body.
        const QString path = dir.filePath(QStringLiteral("probe%1.js").arg(++count));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The three-argument arg() fills all placeholders in one pass, so a percent sign followed
        // by a digit inside the body is left alone; chained calls would replace it. The enum
        // imports are renamed so that a test can import TableType or ProcessType itself without a
        // duplicate binding. The loop variable t is declared with var and belongs to the whole of
        // f, so a body may reuse it with var or in an inner block, but a let or const t at its top
        // level would be a syntax error.
        file.write(
            QStringLiteral("import { %1 } from \"qrc:/js/%2\";\n"
                           "import { TableType as AllTables, ProcessType as AllProcessTypes } from "
                           "\"qrc:/js/lib/generated/enum.js\";\n"
                           "export function f() {\n"
                           "  for (var t of AllTables) { kelo.tables.setInternalTable(kelo.tables.getDefault(t)); }\n"
                           "%3\n}\n")
                .arg(QString::fromLatin1(imports), QString::fromLatin1(module), body)
                .toUtf8());
        // Writes to a QFile are buffered; closing it puts the whole module on disk before the
        // engine opens the same path.
        file.close();
        const ScriptResult result = engine.runScriptModule("t", path, "f", {});
        // The check has to be the non-fatal kind, because the ASSERT macros return without a value
        // and only compile in void functions. After a failed script the caller still gets the
        // return value and goes on to its own comparison, so one script error usually shows up as
        // two failures, the first with the script's message.
        EXPECT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
        return result.returnValue;
    }
    // Gives the result as a std::string, which Google Test prints readably on a mismatch. A
    // boolean arrives as "true" or "false" through QVariant, while lists and objects have no
    // useful string form there, so bodies join arrays or use JSON.stringify before they return.
    std::string text(const char* module, const char* imports, const QString& body)
    {
        return run(module, imports, body).toString().toStdString();
    }

    // Removes the probe files with the fixture. Members are destroyed in reverse order, so the
    // engine declared below goes first and its script files outlive it.
    QTemporaryDir dir;
    int count = 0;
    MainScriptEngine engine { false, false, {}, std::nullopt };
};

// Rows the program builds from its own tables carry a mark that spares the
// table functions the row guards: every marked table passes them, so the
// mark claims nothing the guards would refuse, and no copy of the rows or
// array a script makes carries it.
TEST_F(HookModulesTest, OnlyRowsBuiltFromTheTablesAreMarkedAndTheyPassTheirGuards)
{
    // Symbol.for looks the mark up in the global symbol registry, so the body gets the same symbol
    // as any module that asks for that key. Empty tables are skipped and not counted. The result
    // is the outcome of the count, a space and the list of offending tables: "true " means more
    // than 30 tables were marked and none was wrong, while "true sheet,tube read" would name a
    // sheet table that is unmarked or refused and a tube table whose getTable() length differs.
    EXPECT_EQ(text("lib/table_utils.js", "isTable, getTable",
                  "  const mark = Symbol.for('kelo.tables.builtRows');\n"
                  "  let marked = 0;\n"
                  "  const wrong = [];\n"
                  "  for (const t of AllTables) {\n"
                  "    const rows = kelo.tables.get(t).content;\n"
                  "    if (rows.length === 0) { continue; }\n"
                  "    if (rows[mark] !== true || !isTable(t, rows)) { wrong.push(t); } else { ++marked; }\n"
                  "    if (getTable(t).length !== rows.length) { wrong.push(t + ' read'); }\n"
                  "  }\n"
                  "  return (marked > 30) + ' ' + wrong.join();"),
        "true ");
    // The first four values are the mark read from a slice, a concat, a filter and a JSON round
    // trip. Each must be undefined, which join() writes as an empty string, hence the four leading
    // commas. The last two show that the mark does not appear among the string keys and that the
    // rows serialise exactly like the table content.
    EXPECT_EQ(text("lib/table_utils.js", "getTable",
                  "  const mark = Symbol.for('kelo.tables.builtRows');\n"
                  "  const rows = getTable('sheet');\n"
                  "  return [rows.slice()[mark], [].concat(rows)[mark], rows.filter(() => true)[mark],\n"
                  "    JSON.parse(JSON.stringify(rows))[mark], Object.keys(rows).includes(String(mark)),\n"
                  "    JSON.stringify(rows) === JSON.stringify(kelo.tables.get('sheet').content)].join();"),
        ",,,,false,true");
}

// Every process type has a parent and a work-step type; the chain of parents
// of each ends at "undefined".
TEST_F(HookModulesTest, TheProcessTypeTreeCoversEveryTypeAndEndsAtItsRoot)
{
    // Both maps are pinned at the same number of keys, so a process type added to one of them
    // alone fails here. Equal counts do not show equal names; the next check compares the names
    // with the enum.
    EXPECT_EQ(text("lib/process.js", "parentProcessMap, workStepTypeMap",
                  "  return Object.keys(parentProcessMap).length + ' ' + Object.keys(workStepTypeMap).length;"),
        "57 57");
    // Sorting both lists makes the comparison independent of declaration order. It fails on a type
    // without a parent entry as well as on an entry for a type the enum does not have.
    EXPECT_EQ(text("lib/process.js", "parentProcessMap",
                  "  var types = [];\n"
                  "  for (var t of AllProcessTypes) { types.push(t); }\n"
                  "  return types.sort().join(',') === Object.keys(parentProcessMap).sort().join(',');"),
        "true");
    // Each row is a process type, its direct parent and its work-step type. The work-step type is
    // not simply inherited: dieBending and sheetBending both give sheetBending, but bendForming,
    // one level higher, gives userDefined. "undefined" is a real type name here and also what a
    // missing entry would read as once joined into text; for the parents, the key comparison above
    // rules the missing entry out.
    const char* types[][3] = {
        { "undefined", "undefined", "undefined" },
        { "semiManufactured", "undefined", "undefined" },
        { "userDefinedBaseType", "undefined", "undefined" },
        { "migWelding", "gasShieldedWelding", "joining" },
        { "studWelding", "weldingWithPressure", "joining" },
        { "dieBending", "sheetBending", "sheetBending" },
        { "sheetBending", "bendForming", "sheetBending" },
        { "bendForming", "forming", "userDefined" },
        { "laserSheetCutting", "sheetCutting", "sheetCutting" },
        { "tubeCutting", "removalOperation", "tubeCutting" },
        { "externalPart", "semiManufactured", "userDefinedBase" },
        { "userDefinedTube", "semiManufactured", "userDefinedBase" },
        { "powderCoating", "coating", "transform" },
        { "sprayPainting", "coating", "userDefined" },
        { "sheetTapping", "machining", "userDefined" },
        { "userDefinedCountersinking", "userDefinedMachining", "userDefined" },
        { "automaticMechanicalDeburring", "mechanicalDeburring", "userDefined" },
        { "packaging", "manufacturing", "packaging" },
        { "transport", "manufacturing", "userDefined" },
        { "sheet", "semiManufactured", "sheet" },
        { "tube", "semiManufactured", "tube" },
    };
    for (const auto& row : types) {
        // All rows fail at the same source line, and a script error is even reported from within
        // run(), so the trace is what tells which type was being looked up.
        SCOPED_TRACE(row[0]);
        // A single arg() call replaces every occurrence of its placeholder, so both lookups use
        // the same type. For migWelding the script returns "gasShieldedWelding joining".
        EXPECT_EQ(text("lib/process.js", "parentProcessMap, workStepTypeMap",
                      QStringLiteral("  return parentProcessMap['%1'] + ' ' + workStepTypeMap['%1'];").arg(row[0])),
            std::string(row[1]) + " " + row[2]);
    }
    // The root is its own parent, so a walk that arrives early stays there for the remaining
    // steps, and ten steps suit chains of different lengths. A cycle that misses the root, or a
    // chain of more than ten steps, leaves p at another name, and the filter then lists the type
    // where the walk began.
    EXPECT_EQ(text("lib/process.js", "parentProcessMap",
                  "  return Object.keys(parentProcessMap).filter(function (t) {\n"
                  "    for (var i = 0, p = t; i < 10; ++i) { p = parentProcessMap[p]; }\n"
                  "    return p !== 'undefined';\n"
                  "  }).join(',');"),
        "");
}

// Covers the walks up and down the process tree, by type and by table row, and the rules for where
// a process may stand in a graph. The availability cases bring their own small tables; the lookups
// by identifier, the ordered lists and the active process depend on the default process table, so
// a change to those defaults can alter the expected text.
TEST_F(HookModulesTest, SubProcessesAvailabilityAndGraphConstraints)
{
    struct Case {
        // A JavaScript expression that is pasted into the body as it stands. It may call the
        // helper row(id, parent, active, childrenActive), and a case that expects an exception has
        // to catch it itself.
        const char* call;
        // The text of the value after String(), so a result that is the value undefined and one
        // that is the type name "undefined" both read "undefined".
        const char* result;
    };
    // isSubProcess takes the ancestor first and isChildProcess takes it last. Both look past the
    // direct parent: migWelding counts under joining although its parent is gasShieldedWelding. A
    // type is not its own sub-process. For availability an ancestor's childrenActive counts, not
    // its active flag: with a inactive but childrenActive set, b is available, whereas in the
    // chain c, b, a the cleared childrenActive of a blocks c although b allows children. Tapping
    // is accepted with bending still to come and refused once bending lies before it.
    const Case cases[] = {
        { "isSubProcess('joining', 'migWelding')", "true" },
        { "isSubProcess('cutting', 'dieBending')", "false" },
        { "isSubProcess('undefined', 'tube')", "true" },
        { "isSubProcess('migWelding', 'migWelding')", "false" },
        // A root row is available when active, whatever its childrenActive.
        { "isAvailableProcess(row('a', '', true, false), [row('a', '', true, false)])", "true" },
        { "isAvailableProcess(row('b', 'a', true, true), [row('a', '', true, false), row('b', 'a', true, true)])",
            "false" },
        { "isAvailableProcess(row('c', 'b', true, true), [row('a', '', false, false), row('b', 'a', false, true), "
          "row('c', 'b', true, true)])",
            "false" },
        { "isAvailableProcess(row('b', 'a', true, true), [row('a', '', false, true), row('b', 'a', true, true)])",
            "true" },
        // Parents that form a cycle are a damaged table, as for the other walks up the tree.
        { "(function () { try { return isAvailableProcess(row('c', 'a', true, true), [row('a', 'b', true, true), "
          "row('b', 'a', true, true), row('c', 'a', true, true)]); } catch (e) { return e.message; } })()",
            "Assertion failure: Process table inconsistent" },
        { "(function () { try { return isAvailableProcess(row('c', 'a', true, true), [row('a', 'a', true, true), "
          "row('c', 'a', true, true)]); } catch (e) { return e.message; } })()",
            "Assertion failure: Process table inconsistent" },
        { "matchesGraphConstraints('sheetTapping', { reachingWsts: ['sheetCutting'], reachableWsts: ['sheetBending'] "
          "})",
            "true" },
        { "matchesGraphConstraints('sheetTapping', { reachingWsts: ['sheetCutting', 'sheetBending'], reachableWsts: [] "
          "})",
            "false" },
        { "matchesGraphConstraints('packaging', { reachingWsts: [], reachableWsts: [] })", "false" },
        { "matchesGraphConstraints('laserWelding', { reachingWsts: [], reachableWsts: [] })", "true" },
        { "lookUpProcessType('dieBendingId')", "dieBending" },
        { "lookUpProcessType('noSuchId')", "undefined" },
        { "computeOrderedProcesses('sheetCutting').map(function (r) { return r.identifier; }).join(',')",
            "sheetCuttingId,laserSheetCuttingId,plasmaSheetCuttingId,waterJetSheetCuttingId" },
        { "computeOrderedProcesses('sheetBending').filter(function (r) { return r.active; })[0].identifier",
            "dieBendingId" },
        { "findActiveProcess('tubeCutting').identifier", "tubeCuttingN2Id" },
        { "isChildProcess('migWeldingId', 'joiningId')", "true" },
        { "isChildProcess('migWeldingId', 'cuttingId')", "false" },
        { "collectChildProcesses('weldingWithPressureId').join(',')", "resistanceWeldingId,studWeldingId" },
        { "isBaseProcessType('externalPart') + ' ' + isBaseProcessType('laserSheetCutting')", "true false" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // The helper builds a complete process row in which only the tree and the two flags vary;
        // an empty parent identifier marks a root. String() is applied in the script, so that
        // booleans, undefined and names all come back as text.
        EXPECT_EQ(text("lib/process_utils.js",
                      "isSubProcess, isAvailableProcess, matchesGraphConstraints, lookUpProcessType, "
                      "computeOrderedProcesses, findActiveProcess, isChildProcess, collectChildProcesses, "
                      "isBaseProcessType",
                      QStringLiteral("  function row(id, parent, active, childrenActive) {\n"
                                     "    return { identifier: id, parentIdentifier: parent, type: 'manufacturing', "
                                     "name: id, costCenter: '', active: active, childrenActive: childrenActive, "
                                     "description: '' };\n"
                                     "  }\n"
                                     "  return String(%1);")
                          .arg(QString::fromLatin1(c.call))),
            c.result);
    }
}

// The 22 entries in their order, with stored key, state on change and the
// nodes they apply to (a laser-cut initial part, a purchased part).
TEST_F(HookModulesTest, UserDataEntriesTheirKeysAndStatesOnChange)
{
    // Each entry reads name, stored key, state on change, then 1 or 0 for the laser-cut part and 1
    // or 0 for the purchased part. So "cuttingGas laserCuttingGas CreateSources 1 0" is kept under
    // laserCuttingGas, sends the node back to CreateSources and applies to the cut part only. The
    // stored key can differ from the entry name, as with material and km, so code that reads the
    // raw data has to go through the key function.
    const std::string expected = "sheetMaterial material UpdateWorkStep 1 0|comment comment Finished 1 1|"
                                 "materialCostsPerPiece materialCostsPerPiece Finished 1 1|"
                                 "setupTime setupTime Finished 1 1|unitTimePerPiece unitTimePerPiece Finished 1 1|"
                                 "cuttingGas laserCuttingGas CreateSources 1 0|packaging packaging FillFromSources 0 0|"
                                 "transportDistance km Finished 0 0|importId importId Finished 1 1|"
                                 "attachments attachments Finished 1 1|"
                                 "testReportRequired testReportRequired Finished 1 0|"
                                 "fixedRotations fixedRotations CreateSources 1 0|"
                                 "deburrDoubleSided deburrDoubleSided Finished 0 0|numThreads numThreads Finished 0 0|"
                                 "numCountersinks numCountersinks Finished 0 0|"
                                 "sheetTappingData sheetTappingData Finished 0 0|"
                                 "articleUserData articleUserData Finished 1 1|"
                                 "userDefinedScalePrices userDefinedScalePrices Finished 1 1|"
                                 "tubeMaterial tubeMaterial UpdateWorkStep 0 0|"
                                 "tubeSpecification tubeSpecification UpdateWorkStep 0 0|"
                                 "sheetFilterSheetIds sheetFilterSheetIds CreateSources 1 0|"
                                 "bendLineEngravingMode bendLineEngravingMode Finished 1 0";
    // The keys are computed for the laser-cut node throughout, including entries that do not apply
    // to it, such as transportDistance. The purchased part only supplies the last flag, which is
    // why its different key for the material costs needs a check of its own.
    EXPECT_EQ(
        text("lib/userdata_config.js",
            "nodeUserDataEntries, createNodeUserDataStringIndex, nodeUserDataProcessingStateMap, "
            "isCompatibleToNodeUserDataEntryImpl",
            "  var cut = { workStepType: 'sheetCutting', processType: 'laserSheetCutting', isSignatureNode: true,\n"
            "    isInitialNode: true };\n"
            "  var bought = { workStepType: 'userDefinedBase', processType: 'externalPart', isSignatureNode: true,\n"
            "    isInitialNode: true };\n"
            "  return nodeUserDataEntries().map(function (e) {\n"
            "    return [e, createNodeUserDataStringIndex(e, cut), nodeUserDataProcessingStateMap[e],\n"
            "      isCompatibleToNodeUserDataEntryImpl(e, cut) ? 1 : 0,\n"
            "      isCompatibleToNodeUserDataEntryImpl(e, bought) ? 1 : 0].join(' ');\n"
            "  }).join('|');"),
        expected);
    // A purchased part keeps its material costs under "price".
    EXPECT_EQ(text("lib/userdata_config.js", "createNodeUserDataStringIndex",
                  "  return createNodeUserDataStringIndex('materialCostsPerPiece', { workStepType: 'userDefinedBase',\n"
                  "    processType: 'externalPart', isSignatureNode: true, isInitialNode: true });"),
        "price");
}

TEST_F(HookModulesTest, MergingUserDataAndInitialValues)
{
    // The first argument wins and the second only fills gaps: a stays 1 although the second object
    // offers 2, and b is taken over as 3. Swapping the arguments would let defaults overwrite what
    // the user entered.
    EXPECT_EQ(text("lib/userdata_utils.js", "mergeUserData",
                  "  return JSON.stringify(mergeUserData({ a: 1 }, { a: 2, b: 3 }));"),
        "{\"a\":1,\"b\":3}");
    // A first argument that is not an object is refused with an exception. The body returns
    // "merged" if none is thrown, so a silent acceptance fails the comparison.
    EXPECT_EQ(text("lib/userdata_utils.js", "mergeUserData",
                  "  try { mergeUserData(1, {}); return 'merged'; } catch (e) { return String(e); }"),
        "Error: Input invalid");
    // A bending node of 2 mm starts with the cheapest steel of that thickness
    // and keeps what it has.
    EXPECT_EQ(text("lib/userdata_utils.js", "insertInitialValuesIfMissingImpl",
                  "  var context = { workStepType: 'sheetBending', processType: 'dieBending', isSignatureNode: false,\n"
                  "    isInitialNode: true };\n"
                  "  var data = insertInitialValuesIfMissingImpl(context, { sheetThickness: 2 }, { comment: 'c' });\n"
                  "  return Object.keys(data).sort().map(function (k) { return k + '=' + JSON.stringify(data[k]); "
                  "}).join(' ');"),
        "attachments=[] bendLineEngravingMode=\"none\" comment=\"c\" material={\"identifier\":\"global-1.0038\"} "
        "testReportRequired=false userDefinedScalePrices=[]");
    // The same bending context without a sheet thickness is an error and not a node left without
    // material, since the initial material is chosen by thickness. Callers have to supply the
    // thickness before they ask for initial values.
    EXPECT_EQ(text("lib/userdata_utils.js", "insertInitialValuesIfMissingImpl",
                  "  var context = { workStepType: 'sheetBending', processType: 'dieBending', isSignatureNode: false,\n"
                  "    isInitialNode: true };\n"
                  "  try { insertInitialValuesIfMissingImpl(context, {}, {}); return 'filled'; }\n"
                  "  catch (e) { return String(e); }"),
        "Error: Assertion failure: Context invalid");
}

// In debug mode the initial sheet material insists that every matching sheet
// has a price; a release run takes a material all the same.
TEST_F(HookModulesTest, InDebugModeEveryMatchingSheetNeedsAPriceForTheInitialMaterial)
{
    // The filter collects sheets within 0.01 of 2 mm that have a price and are not out of stock; a
    // sheet without a stock row counts as available. At least two are needed, because the first
    // loses its price and the release run must still find a priced one; with fewer, the body
    // returns the count, which fails with a readable reason. The same call then runs with debug
    // off and on. The finally block switches debug off even after the expected exception. Only the
    // type of the identifier is checked, so the test does not depend on which material is
    // cheapest.
    EXPECT_EQ(
        text("lib/userdata_utils.js", "insertInitialValuesIfMissingImpl",
            "  var context = { workStepType: 'sheetBending', processType: 'dieBending', isSignatureNode: false,\n"
            "    isInitialNode: true };\n"
            "  var stock = kelo.tables.get('sheetStock').content;\n"
            "  var prices = kelo.tables.get('sheetPrice').content;\n"
            "  var priced = kelo.tables.get('sheet').content.filter(function (s) {\n"
            "    var row = stock.filter(function (r) { return r.sheetId === s.identifier; })[0];\n"
            "    return Math.abs(s.thickness - 2) <= 0.01 && (row === undefined || row.count > 0)\n"
            "      && prices.some(function (p) { return p.sheetId === s.identifier; });\n"
            "  });\n"
            "  if (priced.length < 2) { return 'priced sheets of 2 mm: ' + priced.length; }\n"
            "  kelo.tables.setInternalTable({ type: 'sheetPrice', content: prices.filter(function (p) {\n"
            "    return p.sheetId !== priced[0].identifier; }) });\n"
            "  return [false, true].map(function (debug) {\n"
            "    kelo.util.setDebug(debug);\n"
            "    try {\n"
            "      var material = insertInitialValuesIfMissingImpl(context, { sheetThickness: 2 }, {}).material;\n"
            "      return typeof material.identifier === 'string' ? 'a material' : JSON.stringify(material);\n"
            "    }\n"
            "    catch (e) { return String(e); }\n"
            "    finally { kelo.util.setDebug(false); }\n"
            "  }).join(' | ');"),
        "a material | Error: Assertion failure: Expecting price for each sheet");
}

// The five entries of a sheet node's deduced data in their order, and the
// values each takes: the gas and the sheet filter may be absent, the others
// may not.
TEST_F(HookModulesTest, DeducedDataEntriesAndTheValuesTheyTake)
{
    // The joined names pin both the set of entries and their order, so adding, renaming or moving
    // one fails here.
    EXPECT_EQ(text("lib/deduceddata_config.js", "deducedDataEntries", "  return deducedDataEntries().join(' ');"),
        "sheetMaterial laserSheetCuttingGas sheetCuttingProcessId sheetFilterSheetIds targetsFitOnSheet");
    struct Case {
        const char* entry;
        // JavaScript source, not a string value: text needs its own inner quotes, and undefined
        // stands for an absent value.
        const char* value;
        bool accepted;
    };
    // A reference has to be an object with a string identifier, so the bare id 'global-1.0038' is
    // refused for the sheet material and a numeric identifier for the gas. Arrays are checked
    // element by element: ['a', 3] fails on its second member. The last case has a well-formed
    // value under "material", the key user data stores the sheet material under, and fails because
    // that is not the name of a deduced entry.
    const Case cases[] = {
        { "sheetMaterial", "{ identifier: 'global-1.0038' }", true },
        { "sheetMaterial", "undefined", false },
        { "sheetMaterial", "'global-1.0038'", false },
        { "laserSheetCuttingGas", "{ identifier: 'O2' }", true },
        { "laserSheetCuttingGas", "undefined", true },
        { "laserSheetCuttingGas", "{ identifier: 2 }", false },
        { "sheetCuttingProcessId", "'laserSheetCuttingId'", true },
        { "sheetCuttingProcessId", "undefined", false },
        { "sheetFilterSheetIds", "['a', 'b']", true },
        { "sheetFilterSheetIds", "undefined", true },
        { "sheetFilterSheetIds", "['a', 3]", false },
        { "targetsFitOnSheet", "false", true },
        { "targetsFitOnSheet", "'true'", false },
        { "targetsFitOnSheet", "undefined", false },
        { "material", "{ identifier: 'global-1.0038' }", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " " + c.value);
        // The name is tested first and && stops there when it is unknown, so the type check is
        // only asked about names that exist.
        EXPECT_EQ(text("lib/deduceddata_config.js", "isDeducedDataEntry, isDeducedDataEntryType",
                      QStringLiteral("  var name = '%1';\n"
                                     "  return isDeducedDataEntry(name) && isDeducedDataEntryType(name, %2);")
                          .arg(QString::fromLatin1(c.entry), QString::fromLatin1(c.value))),
            c.accepted ? "true" : "false");
    }
}

// The graph's own user data: the project name and the attachments, each read
// only when it is of its type; a value an entry cannot hold is refused.
TEST_F(HookModulesTest, GraphUserDataEntriesAreReadAndSetByTheirTypes)
{
    // Each case is one call with the text it must give. Values are compared as JSON, so a returned
    // string keeps its quotes and cannot be mistaken for an error message, which has none around
    // it.
    struct Case {
        const char* call;
        const char* expected;
    };
    // Reading and writing treat a bad value differently: a name of 5 reads as undefined, but
    // setting it throws. An attachment record needs both name and data, so one without data makes
    // the whole entry read as undefined. An update keeps unrelated members, as { other: 1 } shows,
    // and adds the new one after them. A name that is not a graph entry throws even on reading;
    // "comment" belongs to the nodes' entries.
    const Case cases[] = {
        { "getGraphUserDataEntry('name', { name: 'job' })", "\"job\"" },
        { "getGraphUserDataEntry('name', { name: 5 })", "undefined" },
        { "getGraphUserDataEntry('attachments', { attachments: [{ name: 'a.pdf', data: 'AA==' }] })",
            "[{\"name\":\"a.pdf\",\"data\":\"AA==\"}]" },
        { "getGraphUserDataEntry('attachments', { attachments: [{ name: 'a.pdf' }] })", "undefined" },
        { "createUpdatedGraphUserData('name', 'job', { other: 1 })", "{\"other\":1,\"name\":\"job\"}" },
        { "createUpdatedGraphUserData('attachments', [], { name: 'job' })", "{\"name\":\"job\",\"attachments\":[]}" },
        { "createUpdatedGraphUserData('name', 5, {})",
            "Error: Set graph user data entry \"name\": expecting a string" },
        { "createUpdatedGraphUserData('attachments', [1], {})",
            "Error: Set graph user data entry \"attachments\": expecting an array of attachment records" },
        { "getGraphUserDataEntry('comment', { comment: 'x' })", "Error: Unknown graph user data entry \"comment\"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // JSON.stringify gives undefined and not a string for the value undefined, so that case is
        // spelled out. The catch turns a thrown error into its text, which lets one loop check
        // results and refusals alike.
        EXPECT_EQ(text("lib/userdata_utils.js", "getGraphUserDataEntry, createUpdatedGraphUserData",
                      QStringLiteral("  try { var r = %1; return r === undefined ? 'undefined' : JSON.stringify(r); }\n"
                                     "  catch (e) { return String(e); }")
                          .arg(QString::fromLatin1(c.call))),
            c.expected);
    }
}

// Levels combine by the AND of their bit patterns: any fatal error wins,
// then recoverable errors, then warnings; only errors stop an export.
TEST_F(HookModulesTest, ManufacturingStateLevelsAndMinimalMaps)
{
    struct Case {
        // Quoted level names separated by commas, pasted between the brackets of an array literal;
        // the empty text gives an empty state.
        const char* levels;
        const char* result;
    };
    // With the patterns 0, 1, 3 and 7, a warning and a recoverable error give 3 & 1 = 1, the
    // recoverable error, and adding a fatal error to any mix gives 0. No entries at all count as
    // info, the pattern with all bits set, so an empty state is ready for export.
    const Case cases[] = {
        { "", "info true" },
        { "'warning', 'info'", "warning true" },
        { "'warning', 'recoverableError'", "recoverableError false" },
        { "'recoverableError', 'fatalError', 'info'", "fatalError false" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levels);
        EXPECT_EQ(
            text("lib/manufacturing_state.js", "computeResultingLevel, isExportReadyImpl",
                QStringLiteral("  var state = [%1].map(function (l) { return { type: 't', level: l, message: '' }; "
                               "});\n"
                               "  return computeResultingLevel(state) + ' ' + isExportReadyImpl(state);")
                    .arg(QString::fromLatin1(c.levels))),
            c.result);
    }
    // The bits of each graver level are contained in those of the next milder one, which makes the
    // AND of any selection one of these four patterns again. A new level has to keep that nesting,
    // or a combination could yield a pattern that has no name.
    EXPECT_EQ(text("lib/manufacturing_state.js", "levelPatterns", "  return JSON.stringify(levelPatterns);"),
        "{\"fatalError\":0,\"recoverableError\":1,\"warning\":3,\"info\":7}");
    // The minimal level depends on the work step as well as on the indicator: undefinedError is
    // recoverable for sheetBending but fatal for sheet, while nestingFailed on a sheet stays
    // recoverable. The leading 20 is the number of constraints that have a level.
    EXPECT_EQ(text("lib/min_manufacturing_state.js", "minConstraintLevelMap, minReplyStateLevelMap",
                  "  return Object.keys(minConstraintLevelMap).length + ' ' + "
                  "minReplyStateLevelMap.sheetBending.undefinedError\n"
                  "    + ' ' + minReplyStateLevelMap.sheet.undefinedError + ' ' + "
                  "minReplyStateLevelMap.sheet.nestingFailed;"),
        "20 recoverableError fatalError recoverableError");
    // Reported indicators in their order, then the violated constraints; the
    // unused indicator has no message. This engine has no catalogue, so the
    // messages are their keys.
    EXPECT_EQ(
        text("lib/manufacturing_state_util.js", "computeManufacturingStateImpl",
            "  var c = {}; ['maxDimensions', 'bendDie'].forEach(function (k) { c[k] = true; });\n"
            "  var state = computeManufacturingStateImpl(\n"
            "    { sheetCutting: { replyStateIndicators: { unused0: {}, multipleOuterContours: {} } },\n"
            "      sheet: { replyStateIndicators: { nestingFailed: {} } } },\n"
            "    { sheetCutting: c }, { sheetCutting: { unused0: 'fatalError', multipleOuterContours: 'warning' },\n"
            "      sheet: { nestingFailed: 'recoverableError' } },\n"
            "    { maxDimensions: 'warning', bendDie: 'warning' }, ['sheetCutting']);\n"
            "  return state.map(function (e) { return e.type + ':' + e.level + ':' + e.message; }).join(',');"),
        "unknownError:fatalError:,backendIssueMultipleOuterContours:warning:warning_multiple_outer_contours,"
        "constraintMaxDimensionExceeded:warning:max_dimensions_constraint_violated,"
        "constraintNoBendDieAssigned:warning:benddie_constraint_violated");
}

// A plate with round holes of 3.3 mm at (10, 5), (10, 20) and (3, 0), one of
// 5 mm at (30, 10) and a square hole, against an M4 thread (core hole 3.3,
// depth 2) and an M6 thread (core hole 5, depth 5).
const char* tappingPlate
    = "  var P = function (x, y) { return { entries: [x, y] }; };\n"
      "  var L = function (a, b, c, d) { return { type: 'line', content: { from: P(a, b), to: P(c, d) } }; };\n"
      "  var rect = function (x0, y0, x1, y1) {\n"
      "    return [L(x0, y0, x1, y0), L(x1, y0, x1, y1), L(x1, y1, x0, y1), L(x0, y1, x0, y0)]; };\n"
      "  var arc = function (a, b, x, y) { return { type: 'arc', content: { from: a, to: b, center: P(x, y), ccw: true "
      "} "
      "}; };\n"
      "  var circle = function (x, y, r) { return [arc(P(x + r, y), P(x - r, y), x, y), arc(P(x - r, y), P(x + r, y), "
      "x, "
      "y)]; };\n"
      "  var iop = kelo.geo.util.createIop(rect(-5, -5, 40, 30).concat(circle(10, 5, 1.65), circle(10, 20, 1.65),\n"
      "    circle(3, 0, 1.65), circle(30, 10, 2.5), rect(20, 20, 24, 24)));\n"
      "  var threads = [{ identifier: 'M4', name: 'M4', coreHoleDiameter: 3.3, minDepth: 2, symmetricTolerance: 0.1 "
      "},\n"
      "    { identifier: 'M6', name: 'M6', coreHoleDiameter: 5, minDepth: 5, symmetricTolerance: 0.1 }];\n"
      "  var describe = function (c) { return c.map(function (x) { return x.center2.entries.map(function (v) {\n"
      "    return Math.round(v * 1000) / 1000; }).join() + ':' + x.matchingScrewThreads.map(function (t) {\n"
      "    return t.identifier; }).join('+'); }).join(' '); };\n";

// Candidates run by x, equal x from the top; a thread fits a hole only in a
// sheet at least its depth (less 0.01) thick.
TEST_F(HookModulesTest, TappingCandidatesAreTheRoundHolesAThreadFitsNumberedAlongX)
{
    // The M4 thread with depth 2 needs a sheet of at least 1.99 mm, so 1.995 passes and 1.98
    // leaves no candidates, which reads as empty text. The M6 thread needs 4.99 and joins only at
    // 5, where the M4 holes are still listed. At x = 10 the hole at y = 20 comes before the one at
    // y = 5. The square hole never appears.
    const std::pair<const char*, const char*> cases[] = {
        { "2", "3,0:M4 10,20:M4 10,5:M4" },
        { "1.995", "3,0:M4 10,20:M4 10,5:M4" },
        { "1.98", "" },
        { "5", "3,0:M4 10,20:M4 10,5:M4 30,10:M6" },
    };
    for (const auto& [thickness, expected] : cases) {
        SCOPED_TRACE(thickness);
        // The plate source goes first because it declares iop, threads and describe, which the
        // appended line uses. describe() rounds the centres to three decimals, so small
        // floating-point differences do not reach the comparison.
        EXPECT_EQ(text("lib/sheet_tapping_utils.js", "computeTappingCandidates",
                      QString::fromLatin1(tappingPlate) + "  return describe(computeTappingCandidates(iop, " + thickness
                          + ", threads));"),
            expected);
    }
    // One label per candidate, numbered in that order; a thread the table
    // does not hold fails.
    EXPECT_EQ(text("lib/sheet_tapping_utils.js", "computeTappingCandidates, addSheetTappingNumbersToScene",
                  QString::fromLatin1(tappingPlate)
                      + "  var u = kelo.geo.util;\n"
                        "  var scene = u.createScene({ material: '', thickness: 0, identifier: '', comment: '', "
                        "globalMaterial: '' });\n"
                        "  var c = computeTappingCandidates(iop, 2, threads);\n"
                        "  var svg = kelo.util.arrayBufferToString(u.renderScene(addSheetTappingNumbersToScene(scene, "
                        "c, threads), 'svg', {}));\n"
                        "  var failed;\n"
                        "  try { addSheetTappingNumbersToScene(scene, c, threads.slice(1)); } catch (e) { failed = "
                        "String(e); }\n"
                        "  return (svg.split('<text').length - 1) + ' ' + ['0', '1', '2'].every(function (n) {\n"
                        "    return svg.indexOf('>' + n + '<') > 0; }) + ' ' + failed;"),
        "3 true Error: Assertion failure: Sheet tapping user data do not match table values.  Expecting valid "
        "screwThread.");
}

TEST_F(HookModulesTest, TubeCuttingLayersAndExchangeFormsOfJoinings)
{
    // These numbers tie the code to the layers of the drawings. The checks below rely on 0 for the
    // outer and 8 for the inner contour, and the error messages name the layer by the same number.
    EXPECT_EQ(
        text("lib/tubecutting_util.js", "tubeCuttingLayerNumbers", "  return JSON.stringify(tubeCuttingLayerNumbers);"),
        "{\"cuttingOuterContour\":0,\"cuttingInnerContour\":8,\"unfoldCuts\":4,\"tubeOutlines\":5}");
    // A drawing of one line on layer 0 has no layer 8.
    EXPECT_EQ(text("lib/tubecutting_util.js", "tubeCuttingLayerPaths",
                  "  var dxf = ['0', 'SECTION', '2', 'ENTITIES', '0', 'LINE', '8', '0', '10', '0', '20', '0', '11', "
                  "'1', '21', '0',\n"
                  "    '0', 'ENDSEC', '0', 'EOF', ''].join('\\n');\n"
                  "  var layered = kelo.geo.util.createLayered(kelo.util.stringToArrayBuffer(dxf));\n"
                  "  var outer = tubeCuttingLayerPaths('cuttingOuterContour', layered).length;\n"
                  "  try { tubeCuttingLayerPaths('cuttingInnerContour', layered); return outer + ' read'; }\n"
                  "  catch (e) { return outer + ' ' + String(e); }"),
        "1 Error: Expecting valid layer descriptor for layer with number 8");
    // Exactly the members of the exchange form, each of its type.
    const std::pair<const char*, bool> joinings[] = {
        { "{ joiningSteps: [] }", true },
        { "{ joiningSteps: [{ entries: [{ identifier: 'a', assembly: 'k' }], comment: '' }] }", true },
        { "{ joiningSteps: [{ entries: [{ identifier: 'a', assembly: 'k', subJoining: { joiningSteps: [] } }], "
          "comment: 'c', cameraOrientation: { center: { entries: [0, 0, 0] }, direction: { entries: [0, 0, 1] }, "
          "up: { entries: [0, 1, 0] } } }] }",
            true },
        { "{ joiningSteps: [{ entries: [{ identifier: 'a', assembly: {} }], comment: '' }] }", false },
        { "{ joiningSteps: [{ entries: [{ identifier: 'a', assembly: 'k', extra: 1 }], comment: '' }] }", false },
        { "{ joiningSteps: [{ entries: [], comment: 1 }] }", false },
        { "{ joiningSteps: [{ entries: [{ identifier: 'a', assembly: 'k', subJoining: 5 }], comment: '' }] }", false },
        { "{ joiningSteps: {} }", false },
        { "null", false },
    };
    // The accepted values show that an empty list of steps is valid, that an entry may hold
    // another joining of the same form, and that the camera orientation may be left out. The
    // refused ones each break one point, such as an assembly that is not a string, an unknown
    // member or a list that is an object. null has to give false and not throw.
    for (const auto& [value, valid] : joinings) {
        SCOPED_TRACE(value);
        EXPECT_EQ(text("lib/joining_utils.js", "isExternalJoining",
                      QStringLiteral("  return String(isExternalJoining(") + value + "));"),
            valid ? "true" : "false");
    }
}

// The cuts of a tube are the paths of its outer and inner contour layers; a
// drawing that lacks either layer is refused, whatever the other holds.
TEST_F(HookModulesTest, TubeCutsAreTheOuterAndInnerContoursOfTheDrawing)
{
    // One line per entry, on a layer of that number.
    struct Case {
        // Layer numbers separated by commas, used as an array literal; each number stands for one
        // line on that layer, so a repeated number puts several lines on it.
        const char* numbers;
        const char* expected;
    };
    // "0, 8, 8" gives one outer and two inner paths, so 3. In "8, 0, 5" the line on layer 5 is not
    // counted, which leaves 2, and the order of the layers does not matter. The error names the
    // missing layer: 8 when only the outer contour is there, 0 when only the inner one is.
    const Case cases[] = {
        { "0, 8, 8", "3" },
        { "8, 0, 5", "2" },
        { "0, 0, 4", "Error: Expecting valid layer descriptor for layer with number 8" },
        { "8, 5", "Error: Expecting valid layer descriptor for layer with number 0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numbers);
        // Builds a minimal DXF text of alternating group codes and values: a table with one layer
        // record per number, then one line per number on the layer of that name. The line at index
        // i runs from x = 10 * i to 10 * i + 5, for example 0 to 5 and 10 to 15, so no two lines
        // touch and could be joined into one path, and the path count equals the line count. The
        // doubled backslash leaves the newline escape for the script to read.
        EXPECT_EQ(
            text("lib/calc_times_tube_cutting.js", "tubeCuttingPaths",
                QStringLiteral(
                    "  var numbers = [%1], codes = ['0', 'SECTION', '2', 'TABLES', '0', 'TABLE', '2', 'LAYER'];\n"
                    "  numbers.forEach(function (n) { codes.push('0', 'LAYER', '2', 'L' + n, '62', String(n)); });\n"
                    "  codes.push('0', 'ENDTAB', '0', 'ENDSEC', '0', 'SECTION', '2', 'ENTITIES');\n"
                    "  numbers.forEach(function (n, i) {\n"
                    "    codes.push('0', 'LINE', '8', 'L' + n, '10', String(i * 10), '20', '0', '11',\n"
                    "      String(i * 10 + 5), '21', '0'); });\n"
                    "  codes.push('0', 'ENDSEC', '0', 'EOF', '');\n"
                    "  var layered = kelo.geo.util.createLayered(kelo.util.stringToArrayBuffer(codes.join('\\n')));\n"
                    "  try { return String(tubeCuttingPaths(layered).length); }\n"
                    "  catch (e) { return String(e); }")
                    .arg(QString::fromLatin1(c.numbers))),
            c.expected);
    }
}

// A free name stays; a taken one loses its number and takes the first free.
TEST_F(HookModulesTest, ArticleNamesAreMadeUniqueWithTheFirstFreeNumber)
{
    // The arguments are the wanted name and the names in use. part_3 is taken, so it becomes part
    // and the search starts at 0: part_0 is taken, part_1 is free. Only a final underscore
    // followed by nothing but digits counts as a number. a_b_2 thus keeps a_b, while x_ and
    // bracket_12a have no number to lose and get _0 appended whole.
    const std::pair<const char*, const char*> cases[] = {
        { "'part_3', ['part_3', 'part_0']", "part_1" },
        { "'part', []", "part" },
        { "'part', ['part']", "part_0" },
        { "'a_b_2', ['a_b_2', 'a_b_0']", "a_b_1" },
        { "'x_', ['x_']", "x__0" },
        { "'bracket_12a', ['bracket_12a']", "bracket_12a_0" },
    };
    for (const auto& [arguments, expected] : cases) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(text("lib/graph_utils.js", "makeArticleNameUnique",
                      QStringLiteral("  return makeArticleNameUnique(") + arguments + ");"),
            expected);
    }
}

TEST_F(HookModulesTest, ProcessingStatesRunInTheirOrder)
{
    // The expected state is sometimes the first and sometimes the second argument, so returning a
    // fixed one would fail. The third pair also rules out alphabetical order, in which
    // AfterFillFromSources would come first. Two equal states give that state back.
    const std::pair<const char*, const char*> cases[] = {
        { "'Finished', 'CreateSources'", "CreateSources" },
        { "'CreateWorkStep', 'UpdateWorkStep'", "CreateWorkStep" },
        { "'AfterFillFromSources', 'FillFromSources'", "FillFromSources" },
        { "'Finished', 'Finished'", "Finished" },
    };
    for (const auto& [states, earlier] : cases) {
        SCOPED_TRACE(states);
        EXPECT_EQ(text("lib/graphnodeprocessingstate_utils.js", "min", QStringLiteral("  return min(") + states + ");"),
            earlier);
    }
    // A name outside the known states throws and is not sorted to either end, so a misspelt state
    // shows up at once. The message comes from the comparison less() that min() rests on.
    EXPECT_EQ(text("lib/graphnodeprocessingstate_utils.js", "min",
                  "  try { return min('Finished', 'Later'); } catch (e) { return String(e); }"),
        "Error: less(): Missing State in Map");
}

// Points of the part in 3D come back into the plane of its flat part through
// the inverse of the system that places the plane: here turned a quarter
// about z and moved by (10, 0, 5).
TEST_F(HookModulesTest, PartPointsComeBackIntoTheFlatPlaneForTheirTappingLabels)
{
    // The nine matrix entries are read in threes as the images of the axes: the plane's x axis
    // points along (0, 1, 0) in space and its y axis along (-1, 0, 0). Read as rows, they would
    // describe the opposite turn, and [10, 3, 5] would come back with x = -3.
    const QString system = QStringLiteral(
        "  var cs = { origin: { entries: [10, 0, 5] }, unitaryMatrix: { entries: [0, 1, 0, -1, 0, 0, 0, 0, 1] } };\n");
    // The origin is subtracted first, then the difference is measured along the turned axes. [8,
    // 0, 5] leaves (-2, 0, 0), which is 0 along the first axis and 2 along the second, hence
    // "0,2". The origin itself comes back as "0,0".
    const std::pair<const char*, const char*> cases[] = {
        { "[10, 0, 5]", "0,0" },
        { "[10, 3, 5]", "3,0" },
        { "[8, 0, 5]", "0,2" },
    };
    for (const auto& [point, expected] : cases) {
        SCOPED_TRACE(point);
        // Rounding to nine decimals drops floating-point noise before the text comparison, and
        // join() writes a negative zero as plain 0.
        EXPECT_EQ(text("lib/geometry_utils.js", "point3To2",
                      system + "  var p = point3To2({ entries: " + point
                          + " }, cs);\n  return p.entries.map(function (v) { return Math.round(v * 1e9) / 1e9; "
                            "}).join();"),
            expected);
    }
    // One label per tapped hole, named by its thread of the default table;
    // a thread the table lacks fails.
    EXPECT_EQ(text("lib/sheet_tapping_utils.js", "addSheetTappingTextToScene",
                  system
                      + "  var u = kelo.geo.util;\n"
                        "  var scene = u.createScene({ material: '', thickness: 0, identifier: '', comment: '', "
                        "globalMaterial: '' });\n"
                        "  var hole = function (id) { return { center3: { entries: [10, 3, 5] }, screwThread: { "
                        "identifier: id } }; };\n"
                        "  var svg = kelo.util.arrayBufferToString(u.renderScene(addSheetTappingTextToScene(scene, "
                        "[hole('m4Id'), hole('m3Id')], cs), 'svg', {}));\n"
                        "  var failed;\n"
                        "  try { addSheetTappingTextToScene(scene, [hole('m99Id')], cs); } catch (e) { failed = "
                        "String(e); }\n"
                        "  return [svg.indexOf('>M4<') > 0, svg.indexOf('>M3<') > 0, failed].join(' ');"),
        "true true Error: Assertion failure: Sheet tapping user data do not match table values.  Expecting valid "
        "screwThread.");
}

} // namespace
