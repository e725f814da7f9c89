/*
 * Provides the transportation costs per packaging and two tables derived from one list of metric
 * threads. Both thread tables read the same array, so a thread added there gets its dimensions and
 * its tapping parameter together, under the same identifier. The depth and the tapping value are
 * not stored but computed from the pitch.
 */
#include "data/usertables/defaults/defaulttransportandthreads.h"

#include "data/usertables/defaults/anytableof.h"
#include "data/usertables/defaults/defaultpackagingnames.h"

namespace kelo {

using rowapi::Type;

namespace {

// The core hole diameter is entered by hand, whereas the pitch feeds the two computed values, so
// changing a pitch changes both thread tables.
struct Thread {
    const char* identifier;
    const char* name;
    double coreHoleDiameter; // mm
    double pitch; // coarse pitch, mm
};

constexpr Thread threads[] = {
    { "m3Id", "M3", 2.5, 0.5 },
    { "m4Id", "M4", 3.3, 0.7 },
    { "m5Id", "M5", 4.2, 0.8 },
    { "m6Id", "M6", 5, 1 },
    { "m8Id", "M8", 6.8, 1.25 },
    { "m10Id", "M10", 8.5, 1.5 },
    { "m12Id", "M12", 10.2, 1.75 },
};

} // namespace

rowapi::AnyTable defaultTransportationCostsTable()
{
    // The second argument brings its own leading space and is empty for packagings without a
    // number. The first uses underscores where the identifiers use hyphens, so the two spellings
    // are not interchangeable.
    const auto name = detail::defaultPackagingName;
    // Each row's identifier is "transport-" followed by the packaging identifier in its third
    // field.
    return detail::anyTableOf<Type::transportationCosts>({
        { "transport-box1", name("box", " 1"), "box1", 5.8, 5.8, 0, 0, 0, 10000 },
        { "transport-box2", name("box", " 2"), "box2", 5.8, 5.8, 0, 0, 0, 10000 },
        { "transport-box3", name("box", " 3"), "box3", 25.8, 25.8, 0, 0, 0, 10000 },
        { "transport-box4", name("box", " 4"), "box4", 25.8, 25.8, 0, 0, 0, 10000 },
        { "transport-quarter-europalett", name("quarter_europalett", ""), "quarter-europalett", 14, 35, 0.0006, 0, 0,
            10000 },
        { "transport-half-europalett", name("half_europalett", ""), "half-europalett", 14, 35, 0.0006, 0, 0, 10000 },
        { "transport-europalett1", name("europalett", " 1"), "europalett1", 14, 35, 0.0006, 0, 0, 10000 },
        { "transport-europalett2", name("europalett", " 2"), "europalett2", 14, 35, 0.0006, 0, 0, 10000 },
        { "transport-small-format", name("small_format", ""), "small-format", 14, 35, 0.0006, 0, 0, 10000 },
    });
}

rowapi::AnyTable defaultScrewThreadTable()
{
    rowapi::Rows<Type::screwThread> rows;
    for (const Thread& thread : threads) {
        // Three pitches deep, as the double product gives it (M4: 2.0999999999999996).
        rows.push_back({ QString::fromLatin1(thread.identifier), QString::fromLatin1(thread.name),
            thread.coreHoleDiameter, 3 * thread.pitch, 0.01 });
    }
    return detail::anyTableOf<Type::screwThread>(std::move(rows));
}

rowapi::AnyTable defaultTappingTimeParametersTable()
{
    rowapi::Rows<Type::tappingTimeParameters> rows;
    for (const Thread& thread : threads) {
        // The process identifier is the one used for sheet tapping in the default process rates.
        // The value is proportional to the pitch: M8 with 1.25 gives 0.9375, M6 with 1 gives 0.75.
        rows.push_back(
            { QStringLiteral("sheetTappingId"), QString::fromLatin1(thread.identifier), 0.75 * thread.pitch });
    }
    return detail::anyTableOf<Type::tappingTimeParameters>(std::move(rows));
}

} // namespace kelo
