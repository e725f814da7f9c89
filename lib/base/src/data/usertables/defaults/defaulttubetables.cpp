/*
 * Generates the tube catalogue from compact lists: profiles from dimensions, tubes from each
 * material crossed with each profile, and prices from the finished tubes. The later tables call
 * the builders of the earlier ones and join their rows by identifier, so a new profile or material
 * flows on by itself, apart from the specification and price per kg kept in materialData. Speed
 * and pierce time come from the shared cutting blocks instead. With 50 rectangular and 100
 * circular profiles and three materials there are 450 tubes.
 */
#include "data/usertables/defaults/defaulttubetables.h"

#include "api/tubeprofilegeometry.h"
#include "data/usertables/defaults/anytableof.h"
#include "data/usertables/defaults/cuttingtechnology.h"
#include "data/usertables/defaults/defaulttubematerials.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <variant>

namespace kelo {

using rowapi::Type;

namespace {

// Returns a reference into the table, not a copy, so the table must stay alive as a named variable
// while the rows are used; the non-const parameter refuses temporaries. A table holding another
// type throws std::bad_variant_access.
template <Type N> rowapi::Rows<N>& rowsOf(rowapi::AnyTable& table)
{
    return std::get<static_cast<std::size_t>(N)>(table);
}

struct RectangularProfile {
    double dimY;
    double dimZ;
    double thickness;
};

constexpr RectangularProfile rectangularProfiles[] = {
    { 20, 20, 2 },
    { 25, 25, 2 },
    { 30, 20, 2 },
    { 30, 20, 3 },
    { 30, 30, 2 },
    { 30, 30, 3 },
    { 35, 35, 2 },
    { 35, 35, 3 },
    { 40, 20, 2 },
    { 40, 20, 3 },
    { 40, 25, 2 },
    { 40, 25, 3 },
    { 40, 30, 2 },
    { 40, 30, 3 },
    { 40, 40, 2 },
    { 40, 40, 3 },
    { 50, 20, 2 },
    { 50, 20, 3 },
    { 50, 25, 2 },
    { 50, 25, 3 },
    { 50, 30, 2 },
    { 50, 30, 3 },
    { 50, 40, 2 },
    { 50, 40, 3 },
    { 50, 50, 2 },
    { 50, 50, 3 },
    { 60, 20, 2 },
    { 60, 20, 3 },
    { 60, 30, 2 },
    { 60, 30, 3 },
    { 60, 40, 2 },
    { 60, 40, 3 },
    { 60, 40, 4 },
    { 60, 60, 2 },
    { 60, 60, 3 },
    { 80, 40, 2 },
    { 80, 40, 3 },
    { 80, 40, 4 },
    { 80, 60, 2 },
    { 80, 60, 3 },
    { 80, 60, 4 },
    { 80, 80, 2 },
    { 80, 80, 3 },
    { 100, 50, 3 },
    { 100, 50, 4 },
    { 100, 60, 3 },
    { 100, 60, 4 },
    { 100, 100, 3 },
    { 100, 100, 4 },
    { 100, 100, 5 },
};

// Stands for each diameter combined with each thickness: { 30, 35 } with { 2, 3 } yields four
// profiles. An initializer_list only refers to its elements; they last here because the braces of
// the static array initialise the lists directly.
struct CircularProfiles {
    std::initializer_list<double> diameters;
    std::initializer_list<double> thicknesses;
};

const CircularProfiles circularProfiles[] = {
    { { 20, 22 }, { 2 } },
    { { 25 }, { 2, 3 } },
    { { 25.4 }, { 3 } },
    { { 30, 35 }, { 2, 3 } },
    { { 40 }, { 2, 3, 4 } },
    { { 50 }, { 2, 3, 4, 5 } },
    { { 60, 80 }, { 2, 3, 4, 5, 6 } },
    { { 100, 120, 125, 150, 160, 164, 175, 180 }, { 2, 3, 4, 5, 6, 8 } },
    { { 200, 210 }, { 2, 3, 4, 5, 6, 8, 10 } },
    { { 225, 250 }, { 3, 4, 5, 6, 8, 10 } },
};

struct MaterialData {
    const char* material;
    const char* specification;
    double pricePerKg;
};

constexpr MaterialData materialData[] = {
    { "1.0038", "din-en-10210-1", 2.7 },
    { "1.4301", "din-en-10210-3", 6.1 },
    { "AlMg3", "din-en-755-2", 17.0 },
};

// Returns a pointer into the static array, or null for an unknown material. Both callers handle
// null: the tube table leaves the specification empty, the price table skips the tube.
const MaterialData* findMaterialData(const QString& material)
{
    for (const MaterialData& data : materialData) {
        if (material == QLatin1String(data.material)) {
            return &data;
        }
    }
    return nullptr;
}

constexpr double tubeLength = 6000; // mm

// Cross-section in mm², evaluated in a fixed order so that no price moves
// across a rounding boundary.
double crossSection(const api::TubeProfileGeometry& geometry)
{
    // Outer area minus inner area, with the inner product's sign folded into (2t - dimZ). For 20 x
    // 20 x 2 this is 400 + (4 - 20) * (20 - 4) = 144 mm². Corners count as sharp.
    if (const auto* rectangle = std::get_if<0>(&geometry)) {
        const double t = rectangle->thickness;
        return rectangle->dimY * rectangle->dimZ + (2 * t - rectangle->dimZ) * (rectangle->dimY - 2 * t);
    }
    const auto& circle = std::get<1>(geometry);
    // A wall thicker than the radius counts as a solid bar; without the limit, squaring a negative
    // inner radius would subtract area again.
    const double inner = std::max(circle.outerRadius - circle.thickness, 0.0);
    return (circle.outerRadius * circle.outerRadius - inner * inner) * 3.141592653589793;
}

// Shared by speed and pierce time, which differ only in the member read from each value. The
// pointers in order refer to the local blocks, which therefore has to outlive the loop.
template <Type N> rowapi::AnyTable tubeCuttingTable(double detail::CuttingValues::*member)
{
    // The O2 block of 1.0038 stands first here, unlike the sheet cutting tables.
    const auto blocks = detail::cuttingBlocks();
    const detail::CuttingBlock* order[] = { &blocks[1], &blocks[0], &blocks[2], &blocks[3] };
    rowapi::Rows<N> rows;
    rows.reserve(49);
    for (const detail::CuttingBlock* block : order) {
        // Must give the identifiers of the default tube cutting processes, for example
        // "default-1.0038-O2".
        const QString process
            = QStringLiteral("default-%1-%2").arg(QLatin1String(block->material), QLatin1String(block->gas));
        for (const detail::CuttingValues& values : block->values) {
            rows.push_back({ process, values.thickness, values.*member });
        }
    }
    return detail::anyTableOf<N>(std::move(rows));
}

} // namespace

namespace detail {

double roundToHalf(double price)
{
    // Working on the magnitude treats both signs alike, so -0.25 becomes -0.5. For 18.31248 the
    // remainder is 0.31248, at least 0.25, and subtracting the negative difference -0.18752 raises
    // the price to 18.5; 18.2 falls to 18.
    const double magnitude = std::fabs(price);
    const double remainder = std::fmod(magnitude, 0.5);
    const double rounded = remainder >= 0.25 ? magnitude - (remainder - 0.5) : magnitude - remainder;
    return std::copysign(rounded, price);
}

} // namespace detail

rowapi::AnyTable defaultTubeProfileTable()
{
    rowapi::Rows<Type::tubeProfile> rows;
    rows.reserve(150);
    for (const RectangularProfile& p : rectangularProfiles) {
        const api::TubeProfileGeometry geometry
            = api::TubeProfileGeometryContent<api::TubeProfileGeometryType::rectangular> { p.dimY, p.dimZ,
                  p.thickness };
        // Numbers are written without trailing zeros, so 20 x 20 x 2 gives "rect-20x20x2", and the
        // diameter 25.4 below gives "circ-25.4x3". Tube identifiers contain these texts, so a
        // change of format renames the tubes too.
        rows.push_back({ QStringLiteral("rect-%1x%2x%3").arg(p.dimY).arg(p.dimZ).arg(p.thickness),
            QStringLiteral("Rect-%1x%2x%3").arg(p.dimY).arg(p.dimZ).arg(p.thickness), QString(),
            api::tubeProfileGeometryToJson(geometry) });
    }
    for (const CircularProfiles& group : circularProfiles) {
        for (const double diameter : group.diameters) {
            for (const double t : group.thicknesses) {
                const api::TubeProfileGeometry geometry
                    = api::TubeProfileGeometryContent<api::TubeProfileGeometryType::circular> { diameter / 2, t };
                // Identifier and name give the outer diameter, the geometry the radius.
                rows.push_back({ QStringLiteral("circ-%1x%2").arg(diameter).arg(t),
                    QStringLiteral("Circ-%1x%2").arg(diameter).arg(t), QString(),
                    api::tubeProfileGeometryToJson(geometry) });
            }
        }
    }
    return detail::anyTableOf<Type::tubeProfile>(std::move(rows));
}

rowapi::AnyTable defaultTubeTable()
{
    rowapi::AnyTable materialTable = defaultTubeMaterialTable();
    rowapi::AnyTable profileTable = defaultTubeProfileTable();
    const auto& materials = rowsOf<Type::tubeMaterial>(materialTable);
    const auto& profiles = rowsOf<Type::tubeProfile>(profileTable);

    rowapi::Rows<Type::tube> rows;
    rows.reserve(materials.size() * profiles.size());
    for (const auto& material : materials) {
        const MaterialData* data = findMaterialData(material.identifier);
        const QString specification = data != nullptr ? QString::fromLatin1(data->specification) : QString();
        for (const auto& profile : profiles) {
            // The three strings are filled in by one call and the length by a second, giving for
            // example "1.0038-din-en-10210-1-rect-20x20x2-6000". The cast keeps the length a whole
            // number in the text.
            const QString identifier = QStringLiteral("%1-%2-%3-%4")
                                           .arg(material.identifier, specification, profile.identifier)
                                           .arg(static_cast<int>(tubeLength));
            rows.push_back(
                { identifier, identifier, material.identifier, profile.identifier, specification, tubeLength });
        }
    }
    return detail::anyTableOf<Type::tube>(std::move(rows));
}

// Links a process and a tube material to a cutting process. O2 is offered for 1.0038 alone; N2
// covers the three materials.
rowapi::AnyTable defaultTubeCuttingProcessMappingTable()
{
    return detail::anyTableOf<Type::tubeCuttingProcessMapping>({
        { "tubeCuttingO2Id", "1.0038", "default-1.0038-O2" },
        { "tubeCuttingN2Id", "1.0038", "default-1.0038-N2" },
        { "tubeCuttingN2Id", "1.4301", "default-1.4301-N2" },
        { "tubeCuttingN2Id", "AlMg3", "default-AlMg3-N2" },
    });
}

rowapi::AnyTable defaultTubeCuttingSpeedTable()
{
    return tubeCuttingTable<Type::tubeCuttingSpeed>(&detail::CuttingValues::speed);
}

rowapi::AnyTable defaultTubeCuttingPierceTimeTable()
{
    return tubeCuttingTable<Type::tubeCuttingPierceTime>(&detail::CuttingValues::pierceTime);
}

rowapi::AnyTable defaultTubePriceTable()
{
    // The tables are held in locals because the row references below point into them.
    rowapi::AnyTable densityTable = defaultTubeMaterialDensityTable();
    rowapi::AnyTable profileTable = defaultTubeProfileTable();
    rowapi::AnyTable tubeTable = defaultTubeTable();
    const auto& densities = rowsOf<Type::tubeMaterialDensity>(densityTable);
    const auto& profiles = rowsOf<Type::tubeProfile>(profileTable);
    const auto& tubes = rowsOf<Type::tube>(tubeTable);

    rowapi::Rows<Type::tubePrice> rows;
    rows.reserve(tubes.size());
    for (const auto& tube : tubes) {
        const auto profile = std::find_if(
            profiles.begin(), profiles.end(), [&](const auto& row) { return row.identifier == tube.tubeProfileId; });
        const auto density = std::find_if(densities.begin(), densities.end(),
            [&](const auto& row) { return row.tubeMaterialId == tube.tubeMaterialId; });
        const MaterialData* data = findMaterialData(tube.tubeMaterialId);
        // A tube that lacks a profile, density or material entry is left out rather than priced at
        // 0, so the price table may be shorter than the tube table.
        if (profile == profiles.end() || density == densities.end() || data == nullptr) {
            continue;
        }
        const auto geometry = api::tubeProfileGeometryFromJson(profile->geometryJson);
        if (!geometry) {
            continue;
        }
        // Volume in m³ times density gives kg, times the price per kg the price.
        const double raw = ((tube.dimX * 1e-9) * (data->pricePerKg * density->density)) * crossSection(*geometry);
        // For the 20 x 20 x 2 tube in 1.0038, 144 mm² over 6000 mm is 0.000864 m³ or 6.7824 kg; at
        // 2.7 per kg that is 18.31248, stored as 18.5.
        rows.push_back({ tube.identifier, detail::roundToHalf(raw) });
    }
    return detail::anyTableOf<Type::tubePrice>(std::move(rows));
}

} // namespace kelo
