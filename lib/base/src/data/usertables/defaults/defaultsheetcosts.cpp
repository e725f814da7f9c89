/*
 * Supplies the cost side of sheet cutting: which cutting material a sheet material uses, what the
 * laser costs per cutting material and gas, and what each default sheet costs. The price table
 * walks the same material and thickness grid as the sheet table and builds its identifiers with
 * the same function, so the two agree row by row.
 */
#include "data/usertables/defaults/defaultsheetcosts.h"

#include "data/usertables/defaults/anytableof.h"
#include "data/usertables/defaults/defaultsheetgrid.h"

namespace kelo {

using rowapi::Type;

rowapi::AnyTable defaultSheetCuttingMaterialMappingTable()
{
    // QStE380TM has no cutting material of its own and is cut like 1.0038.
    return detail::anyTableOf<Type::sheetCuttingMaterialMapping>({
        { "global-1.0038", "1.0038" },
        { "global-1.4301", "1.4301" },
        { "global-QStE380TM", "1.0038" },
        { "global-AlMg3", "AlMg3" },
    });
}

// Keyed by cutting material, not by sheet material. QStE380TM therefore has no row: the mapping
// above turns it into 1.0038, whose rates are 95 with O2 and 116 with N2.
rowapi::AnyTable defaultLaserSheetCuttingRateTable()
{
    return detail::anyTableOf<Type::laserSheetCuttingRate>({
        { "1.0038", "O2", 95 },
        { "1.0038", "N2", 116 },
        { "1.4301", "N2", 118 },
        { "AlMg3", "N2", 116 },
    });
}

rowapi::AnyTable defaultSheetPriceTable()
{
    // Price by thickness (rows) and material (columns, in the order of the
    // default sheet materials); 0 marks a sheet that does not exist.
    static constexpr double prices[14][4] = {
        { 19.78, 76.79, 74.63, 23.17 },
        { 24.73, 95.99, 78.29, 28.97 },
        { 39.21, 143.98, 87.43, 45.57 },
        { 51.22, 191.61, 96.58, 59.7 },
        { 74.71, 287.42, 163.62, 87.43 },
        { 100.04, 383.23, 181.49, 117.0 },
        { 125.05, 471.04, 249.36, 146.25 },
        { 150.06, 565.25, 318.48, 175.49 },
        { 202.06, 767.88, 354.64, 235.97 },
        { 252.57, 954.52, 390.8, 294.96 },
        { 303.09, 1145.42, 414.49, 353.96 },
        { 378.86, 0, 0, 442.45 },
        { 505.15, 0, 0, 589.93 },
        { 631.43, 0, 0, 737.41 },
    };
    // The grid gives 14 + 11 + 11 + 14 = 50 rows.
    rowapi::Rows<Type::sheetPrice> rows;
    rows.reserve(50);
    for (std::size_t m = 0; m < detail::defaultSheetMaterials.size(); ++m) {
        const detail::DefaultSheetMaterial& material = detail::defaultSheetMaterials[m];
        // The 0 prices are not reached, because 1.4301 and AlMg3 stop after 11 thicknesses. For m
        // = 2 and t = 3 the row is "3000.0x1500.0-AlMg3-2.0" with 96.58. Reordering the materials
        // means reordering the price columns too.
        for (std::size_t t = 0; t < material.thicknessCount; ++t) {
            rows.push_back(
                { detail::defaultSheetIdentifier(material.name, detail::defaultSheetThicknesses[t]), prices[t][m] });
        }
    }
    return detail::anyTableOf<Type::sheetPrice>(std::move(rows));
}

} // namespace kelo
