/*
 * Builds three default tables, the hourly rate, the setup time fallback and the unit time
 * fallback, from one shared list of processes. Each public function hands processValueTable a
 * pointer to one member of ProcessValues, and the template turns the values that are present into
 * rows, in list order. Nothing is cached, so each call builds its table anew. A process added to
 * the list can reach all three tables at once: what it has no value for must be none, not 0.
 */
#include "data/usertables/defaults/defaultprocesstimes.h"

#include "data/usertables/defaults/anytableof.h"

#include <optional>

namespace kelo {

using rowapi::Type;

namespace {

// One process with up to three values. The list fills it by position, so the order of the members
// decides which number is the rate, the setup time or the unit time.
struct ProcessValues {
    const char* processId;
    std::optional<double> rate;
    std::optional<double> setupTime;
    std::optional<double> unitTime;
};

constexpr std::nullopt_t none = std::nullopt;

// One list for the three tables, each skipping the processes it has no value
// for. A 0 is a present row: lookups find it and take 0.
const ProcessValues processValues[] = {
    { "comissioningId", 60, 5, 0 },
    { "millingId", 85, 15, 0 },
    { "turningId", 83, 15, 0 },
    { "drillingId", 70, 5, 0 },
    { "threadingId", 70, 5, 0 },
    { "userDefinedMachiningId", 80, 10, 0.5 },
    { "userDefinedThreadingId", 80, 10, 0.2 },
    { "userDefinedCountersinkingId", 80, 10, 0.2 },
    { "mechanicalDeburringId", 65, 5, 0 },
    { "automaticMechanicalDeburringId", 55, 1, none },
    { "manualMechanicalDeburringId", 65, 5, none },
    { "cleaningId", 60, 0, 0 },
    { "sprayPaintingId", 63, 30, 0 },
    { "powderCoatingId", 125, 60, 0 },
    { "laserSheetCuttingId", none, 9, none },
    { "dieBendingId", 68, none, none },
    { "packagingId", 60, none, none },
    { "joiningId", 0, 0, 0 },
    { "assemblingId", 0, 0, 0 },
    { "forceFittingId", 0, 0, 0 },
    { "joiningByWeldingId", 0, 0, 0 },
    { "autogenousWeldingId", 0, 0, 0 },
    { "arcWeldingId", 0, 0, 0 },
    { "gasShieldedWeldingId", 0, 0, 0 },
    { "migWeldingId", 0, 0, 0 },
    { "magWeldingId", 0, 0, 0 },
    { "tigWeldingId", 0, 0, 0 },
    { "plasmaWeldingId", 0, 0, 0 },
    { "laserWeldingId", 0, 0, 0 },
    { "weldingWithPressureId", 0, 0, 0 },
    { "resistanceWeldingId", 0, 0, 0 },
    { "studWeldingId", 0, 0, 0 },
    { "joiningByBrazingId", 0, 0, 0 },
    { "bondingId", 0, 0, 0 },
    { "externalPartId", 0, 0, 0 },
    { "sheetId", 0, 0, 0 },
    { "slideGrindingId", 70, 15, 1 },
    { "sheetTappingId", 70, 10, none },
    { "tubeCuttingO2Id", 125, 9, none },
    { "tubeCuttingN2Id", 135, 9, none },
};

// Copies one optional column into rows of type N. With the rate member, dieBendingId gives a row
// with 68; with the setup or unit time member it gives no row. The test asks whether a value is
// present, not whether it is nonzero, so joiningId still gets its 0 rows.
template <Type N> rowapi::AnyTable processValueTable(std::optional<double> ProcessValues::*member)
{
    rowapi::Rows<N> rows;
    for (const ProcessValues& values : processValues) {
        if (const std::optional<double>& value = values.*member) {
            rows.push_back({ QString::fromLatin1(values.processId), *value });
        }
    }
    return detail::anyTableOf<N>(std::move(rows));
}

} // namespace

rowapi::AnyTable defaultProcessRateTable()
{
    return processValueTable<Type::processRate>(&ProcessValues::rate);
}

rowapi::AnyTable defaultProcessSetupTimeFallbackTable()
{
    return processValueTable<Type::processSetupTimeFallback>(&ProcessValues::setupTime);
}

rowapi::AnyTable defaultProcessUnitTimeFallbackTable()
{
    return processValueTable<Type::processUnitTimeFallback>(&ProcessValues::unitTime);
}

} // namespace kelo
