// The tables script object: reading the largest default table as a script
// value against the script's own JSON.parse of its JSON text, and the
// consistency checks over all 57 default tables.
#include "qtbenchmarkmain.h"

#include <kelo/scripting/scriptengine.h>

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

using kelo::backend::MainScriptEngine;

// An engine whose internal set holds the default tables of every type.
class DefaultTablesEngine {
public:
    // Fills the engine's internal tables before any timing, by a script that hands the default of
    // each named table to setInternalTable.
    DefaultTablesEngine()
    {
        // The literals join into one line of script without line breaks, so each statement needs
        // its semicolon, and a // comment among them would swallow the rest.
        run("var names = ['sheetMaterial', 'sheetMaterialDensity', 'sheetCuttingMaterialMapping', "
            "'sheetBendingMaterialMapping', 'bendTime', 'bendTimeParameters', 'bendRateParameters', "
            "'bendLineConstraint', 'laserSheetCuttingGas', 'laserSheetCuttingSpeed', 'laserSheetCuttingPierceTime', "
            "'laserSheetCuttingRate', 'laserSheetCuttingMinArea', 'laserSheetCuttingMaxThickness', 'packaging', "
            "'transportationCosts', 'surcharge', 'process', 'processRate', 'processSetupTimeFallback', "
            "'processUnitTimeFallback', 'sheet', 'sheetModulus', 'sheetPrice', 'upperDieGroup', 'lowerDieGroup', "
            "'bendDeduction', 'setting', 'automaticMechanicalDeburringMaterial', "
            "'automaticMechanicalDeburringParameters', 'dimensionConstraints', 'screwThread', "
            "'tappingTimeParameters', 'tubeMaterial', 'tubeMaterialDensity', 'tubeProfile', 'tubeSpecification', "
            "'tube', 'upperDie', 'lowerDie', 'upperDieUnit', 'lowerDieUnit', 'processHandlingTime', 'sheetStock', "
            "'processIdlePeriod', 'sheetMaterialScrapValue', 'sheetPriority', 'dieGroupPriority', "
            "'sheetCuttingMaterial', 'sheetBendingMaterial', 'tubeCuttingProcess', 'tubeCuttingProcessMapping', "
            "'tubeCuttingSpeed', 'tubeCuttingPierceTime', 'tubePrice', 'tubeStock', 'tubeMaterialScrapValue'];"
            "names.forEach(function(n) { kelo.tables.setInternalTable(kelo.tables.getDefault(n)); });"
            "names.length");
    }

    // Runs one script and returns what the engine reports through its scriptResult signal. The
    // signal has to arrive before onRunScript returns, since the handler is removed right after;
    // if none arrives, the caller gets a default-constructed result.
    kelo::ScriptResult run(const QString& script)
    {
        kelo::ScriptResult result;
        const auto connection = QObject::connect(
            &engine, &kelo::backend::ScriptEngineBase::scriptResult, [&](const kelo::ScriptResult& r) { result = r; });
        engine.onRunScript(QStringLiteral("b"), script, {});
        // The handler holds a reference to the local result, so it must not outlive this call;
        // left connected, the next run would write into a dead variable.
        QObject::disconnect(connection);
        return result;
    }

    // Initialised before the constructor's body, which already runs a script in it.
    MainScriptEngine engine { false, false, {}, std::nullopt };
};

void runBenchmark(benchmark::State& state, const QString& script)
{
    DefaultTablesEngine tables;
    // An untimed first run checks that the script succeeds and supplies the result counter; it
    // also keeps the one-time costs of a first run out of the measurement.
    const auto first = tables.run(script);
    if (first.type != kelo::ScriptResult::Type::Success) {
        state.SkipWithError(qPrintable(first.error));
        return;
    }
    state.counters["result"] = first.returnValue.toDouble();
    for (auto _ : state) {
        benchmark::DoNotOptimize(tables.run(script));
    }
}

void BM_GetBendDeduction(benchmark::State& state)
{
    runBenchmark(state, QStringLiteral("kelo.tables.get('bendDeduction').content.length"));
}
BENCHMARK(BM_GetBendDeduction)->Unit(benchmark::kMillisecond);

// The JSON text is made inside the timed script, so the time covers toJson as well as JSON.parse.
// The parsed value is itself the array of rows, whereas get has its rows under content.
void BM_ParseJsonOfBendDeduction(benchmark::State& state)
{
    runBenchmark(state, QStringLiteral("JSON.parse(kelo.tables.toJson('bendDeduction')).length"));
}
BENCHMARK(BM_ParseJsonOfBendDeduction)->Unit(benchmark::kMillisecond);

void BM_FindErrorsOverDefaultTables(benchmark::State& state)
{
    runBenchmark(state, QStringLiteral("kelo.tables.findErrors().length"));
}
BENCHMARK(BM_FindErrorsOverDefaultTables)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksInQtApplication(argc, argv);
}
