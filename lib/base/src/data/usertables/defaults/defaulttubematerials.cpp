/*
 * Holds the small base tables for tubes, whose identifiers the tube, price and cutting tables
 * build on. These texts act as keys across tables, so they must change together with their uses.
 */
#include "data/usertables/defaults/defaulttubematerials.h"

#include "data/usertables/defaults/anytableof.h"

namespace kelo {

using rowapi::Type;

rowapi::AnyTable defaultTubeMaterialTable()
{
    return detail::anyTableOf<Type::tubeMaterial>({
        { "1.0038", "1.0038", QString() },
        { "1.4301", "1.4301", QString() },
        { "AlMg3", "AlMg3", QString() },
    });
}

// The tube prices look up their density here by material identifier; a tube whose material has no
// row gets no price.
rowapi::AnyTable defaultTubeMaterialDensityTable()
{
    return detail::anyTableOf<Type::tubeMaterialDensity>({
        { "1.0038", 7850 },
        { "1.4301", 7900 },
        { "AlMg3", 2660 },
    });
}

rowapi::AnyTable defaultTubeSpecificationTable()
{
    return detail::anyTableOf<Type::tubeSpecification>({
        { "din-en-10210-1", "DIN EN 10210-1", QString() },
        { "din-en-10210-3", "DIN EN 10210-3", QString() },
        { "din-en-755-2", "DIN EN 755-2", QString() },
    });
}

// The identifiers follow the pattern "default-<material>-<gas>", which the tube cutting speed and
// pierce time tables assemble again from their own data. Another spelling here would leave those
// rows pointing to no process.
rowapi::AnyTable defaultTubeCuttingProcessTable()
{
    // The material and gas pairs of the default laser cutting rates.
    return detail::anyTableOf<Type::tubeCuttingProcess>({
        { "default-1.0038-O2", "1.0038 O2" },
        { "default-1.0038-N2", "1.0038 N2" },
        { "default-1.4301-N2", "1.4301 N2" },
        { "default-AlMg3-N2", "AlMg3 N2" },
    });
}

} // namespace kelo
