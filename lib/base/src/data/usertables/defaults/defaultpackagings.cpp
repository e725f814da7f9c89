#include "data/usertables/defaults/defaultpackagings.h"

#include "data/usertables/defaults/anytableof.h"
#include "data/usertables/defaults/defaultpackagingnames.h"

namespace kelo {

using rowapi::Type;

rowapi::AnyTable defaultPackagingTable()
{
    const auto name = detail::defaultPackagingName;
    return detail::anyTableOf<Type::packaging>({
        { "box1", name("box", " 1"), 200, 200, 200, 30, 0.35, 10, 0.1, 0, 0.5 },
        { "box2", name("box", " 2"), 600, 400, 400, 30, 3.92, 10, 0.1, 0, 0.75 },
        { "box3", name("box", " 3"), 800, 400, 400, 30, 3.125, 10, 0.1, 0, 1.0 },
        { "box4", name("box", " 4"), 1180, 780, 400, 30, 4.65, 10, 0.1, 0, 1.25 },
        { "quarter-europalett", name("quarter_europalett", ""), 400, 600, 130, 250, 2.5, 10, 0.2, 0, 6.3 },
        { "half-europalett", name("half_europalett", ""), 800, 600, 104, 400, 3.3, 10, 0.2, 0, 12.5 },
        { "europalett1", name("europalett", " 1"), 1200, 800, 78, 600, 4.5, 10, 0.2, 0, 25 },
        { "europalett2", name("europalett", " 2"), 1200, 800, 156, 1200, 6.8, 10, 0.2, 0, 25 },
        { "small-format", name("small_format", ""), 2000, 1000, 62.5, 1000, 7.9, 10, 0.2, 0, 55 },
    });
}

rowapi::AnyTable defaultSurchargeTable()
{
    const auto name = [](const char* key) { return QCoreApplication::translate("kelo::Tables", key); };
    return detail::anyTableOf<Type::surcharge>({
        { name("production_overhead_factor"), "productionOverheadFactor", 0.1, QString() },
        { name("material_costs_factor"), "materialCostsFactor", 0.25, QString() },
        { name("global_factor"), "globalFactor", 0.36, QString() },
    });
}

} // namespace kelo
