/*
 * Looks up the cutting speed and pierce time for a sheet in the default laser tables and converts
 * the speed to mm/s. The material class and gas become the text identifiers that the rows carry,
 * and one shared search then runs over each of the two tables. Both searches must yield a usable
 * number, otherwise the caller gets nothing rather than half a result.
 */
#include "lstcutvalues.h"

#include <kelo/base/data/usertables/anytable.h>
#include <kelo/base/data/usertables/defaults/defaulttable.h>

#include <QString>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelo::backend {

namespace {

namespace laser = nkcam::manufacturer::trumpf::laser;
using rowapi::Type;

// The sheet cutting material and gas identifiers of the default tables.
QString cuttingMaterialId(laser::MaterialClass material)
{
    switch (material) {
    case laser::MaterialClass::stainlessSteel:
        return QStringLiteral("1.4301");
    case laser::MaterialClass::structuralSteel:
        return QStringLiteral("1.0038");
    case laser::MaterialClass::aluminium:
        return QStringLiteral("AlMg3");
    }
    // A value outside the listed classes gives an empty identifier, which builtInCutValues takes
    // as no result.
    return {};
}

// The value of the thinnest row of the material and gas that reaches the thickness.
template <Type N, class Value>
std::optional<double> tabulated(const QString& material, const QString& gas, double thickness, Value value)
{
    const auto table = kelo::defaultTable(N);
    const auto& rows = std::get<static_cast<std::size_t>(N)>(table);
    std::optional<double> reached; // the thinnest row thickness that reaches the sheet's
    std::optional<double> found;
    for (const auto& row : rows) {
        // The negated comparison also skips rows when either thickness is NaN. With rows of 1, 2
        // and 3, a sheet of 1.5 takes the value of row 2.
        if (row.sheetCuttingMaterialId != material || row.laserSheetCuttingGasId != gas
            || !(row.thickness >= thickness)) {
            continue;
        }
        // The rows may come in any order; among equally thick ones the first wins, because the
        // comparison is strict.
        if (!reached || row.thickness < *reached) {
            reached = row.thickness;
            found = value(row);
        }
    }
    return found;
}

} // namespace

std::optional<cam::TabulatedCutValues> builtInCutValues(
    laser::MaterialClass material, laser::GasType gas, double thickness)
{
    const QString materialId = cuttingMaterialId(material);
    if (materialId.isEmpty() || (gas != laser::GasType::O2 && gas != laser::GasType::N2)) {
        return std::nullopt;
    }
    const QString gasId = QString::fromUtf8(laser::gasTypeName(gas).data(), 2);
    const auto speed = tabulated<Type::laserSheetCuttingSpeed>(
        materialId, gasId, thickness, [](const auto& row) { return row.speed; });
    const auto pierce = tabulated<Type::laserSheetCuttingPierceTime>(
        materialId, gasId, thickness, [](const auto& row) { return row.time; });
    // A pierce time of 0 is accepted but a speed of 0 is not. The negated comparisons reject NaN,
    // the finite checks infinity. A tabulated speed of 6 leaves as 100.
    if (!speed || !pierce || !(*speed > 0.0) || !std::isfinite(*speed) || !(*pierce >= 0.0)
        || !std::isfinite(*pierce)) {
        return std::nullopt;
    }
    // The tables give m/min.
    return cam::TabulatedCutValues { *speed * 1000.0 / 60.0, *pierce };
}

} // namespace kelo::backend
