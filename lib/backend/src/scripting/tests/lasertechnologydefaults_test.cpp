// Every material and thickness of the program's default laser cutting tables,
// with every gas, gives a usable cut technology: the default technology, the
// choice from a laser technology, and the technologies read from LTT entries.
#include <kelo/base/data/usertables/defaults/defaulttable.h>

#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/laser/contourclass.h>
#include <nkcam/manufacturer/trumpf/laser/cuttechnologychoice.h>
#include <nkcam/manufacturer/trumpf/laser/lstextraction.h>
#include <nkcam/manufacturer/trumpf/laser/nozzledata.h>
#include <nkcam/manufacturer/trumpf/machinetype.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using kelo::rowapi::Type;
namespace trumpf = nkcam::manufacturer::trumpf;
namespace laser = nkcam::manufacturer::trumpf::laser;

// One material and thickness to try. The same pair may come up several times, since the rows of
// three tables are joined without removing duplicates.
struct Row {
    std::string material;
    double thickness;
    double speed; // m/min, 0 where the table gives none
};

// Picks the row list by the enumerator's number, so the order of Type must match the order of the
// alternatives in AnyTable. The result refers into the table passed in, so the caller has to keep
// that table alive while it walks the rows.
template <Type N> const auto& rowsOf(const kelo::rowapi::AnyTable& table)
{
    return std::get<static_cast<std::size_t>(N)>(table);
}

std::vector<Row> defaultRows()
{
    std::vector<Row> rows;
    // Held in a local for the whole loop, because rowsOf returns a reference into it.
    const auto speeds = kelo::defaultTable(Type::laserSheetCuttingSpeed);
    for (const auto& r : rowsOf<Type::laserSheetCuttingSpeed>(speeds)) {
        rows.push_back({ r.sheetCuttingMaterialId.toStdString(), r.thickness, r.speed });
    }
    const auto pierce = kelo::defaultTable(Type::laserSheetCuttingPierceTime);
    for (const auto& r : rowsOf<Type::laserSheetCuttingPierceTime>(pierce)) {
        // The 0 marks a row without a speed. The test then feeds 1.0 into the entry and leaves out
        // the comparison of speeds.
        rows.push_back({ r.sheetCuttingMaterialId.toStdString(), r.thickness, 0 });
    }
    const auto areas = kelo::defaultTable(Type::laserSheetCuttingMinArea);
    for (const auto& r : rowsOf<Type::laserSheetCuttingMinArea>(areas)) {
        rows.push_back({ r.sheetCuttingMaterialId.toStdString(), r.thickness, 0 });
    }
    return rows;
}

// Uses only EXPECT checks, so one call reports every bad value and the caller's loops go on. A
// pierce time may be 0, while kerfs, speeds, accelerations, the nozzle radius and the approach
// length must be above 0. Infinities and NaN fail in all of them.
void expectUsable(const laser::CutTechnology& t, const std::string& what)
{
    const auto positive = [](double v) { return std::isfinite(v) && v > 0; };
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_TRUE(positive(t.kerfs[k])) << what;
        EXPECT_TRUE(positive(t.cuttingSpeeds[k])) << what;
        EXPECT_TRUE(positive(t.cuttingAccelerations[k])) << what;
        EXPECT_TRUE(std::isfinite(t.pierceTimes[k]) && t.pierceTimes[k] >= 0) << what;
    }
    EXPECT_TRUE(positive(t.nozzleRadius)) << what;
    EXPECT_TRUE(positive(t.approach[0].maxLength)) << what;
}

TEST(LaserTechnologyDefaults, EveryDefaultRowAndGasGivesATechnology)
{
    const std::vector<Row> rows = defaultRows();
    ASSERT_FALSE(rows.empty());
    // The empty name covers a technology that names no machine, next to the code of each known
    // type.
    std::vector<std::string> machines { "" };
    for (std::size_t m = 0; m < trumpf::machineTypeCount; ++m) {
        machines.emplace_back(trumpf::machineTypeCode(static_cast<trumpf::MachineType>(m)));
    }
    const laser::GasType gases[]
        = { laser::GasType::O2, laser::GasType::N2, laser::GasType::CUSTOM, laser::GasType::AIR };
    std::set<std::string> materials;
    std::size_t walked = 0;
    for (const Row& row : rows) {
        // Fatal when the text maps to no material class, since the value is dereferenced for
        // nozzleData below.
        const auto material = laser::materialFromText(row.material);
        ASSERT_TRUE(material) << row.material;
        materials.insert(row.material);
        for (const std::string& machine : machines) {
            const std::string what = row.material + " " + std::to_string(row.thickness) + " " + machine;
            ASSERT_NO_THROW(expectUsable(laser::defaultCutTechnology(row.thickness, machine), what));
            laser::LaserTechnology technology;
            technology.sheet.thickness = row.thickness;
            technology.machine.name = machine;
            ASSERT_NO_THROW(expectUsable(laser::cutTechnology(technology, "any"), what));
            const bool class2 = laser::machineTypeIsClass2(machine);
            for (const laser::GasType gas : gases) {
                // The gas as a code of the entry, as the entry's name, and as the override.
                const std::int32_t code = static_cast<std::int32_t>(gas) + 1;
                // Makes an identifier entry whose map key and own number agree, with the unit in
                // which the value of that number is given.
                const auto unit = [](std::uint32_t n, const char* u) {
                    return std::pair { n, trumpf::program::Identifier { n, "", u, 'Z' } };
                };
                laser::LttData data;
                data.identifiers = { unit(270, "m/min"), unit(240, "mm") };
                data.values = { { 220, code }, { 230, code }, { 270, row.speed > 0 ? row.speed : 1.0 }, { 240, 0.3 } };
                // The first entry carries data and so states its gas by code. The second has no
                // data at all, so only its name and the override can tell the gas. The checks
                // below rely on this order.
                const std::vector<laser::LttEntry> entries { { "LTT", data },
                    { std::string("X_") + std::string(laser::gasTypeName(gas)), std::nullopt } };
                std::vector<laser::CutTechnology> read;
                // The assignment stands inside the macro so that the result outlives it.
                ASSERT_NO_THROW(read = laser::nozzleData({}, entries, row.thickness, *material, class2, gas)) << what;
                // Fatal, because both elements are accessed by index below.
                ASSERT_EQ(read.size(), 2u);
                for (const auto& t : read) {
                    expectUsable(t, what);
                }
                // Custom gas and air are cut as N2, by code and by name; only an
                // override on structural steel keeps its gas (read with the N2 tables).
                const laser::GasType cut = gas == laser::GasType::O2 ? laser::GasType::O2 : laser::GasType::N2;
                EXPECT_EQ(read[0].gas, cut) << what;
                const bool overridden
                    = gas == laser::GasType::CUSTOM && *material == laser::MaterialClass::structuralSteel;
                // For CUSTOM on structural steel the two entries differ: read[0] gives N2 from its
                // code, read[1] keeps CUSTOM from the override. For AIR both give N2.
                EXPECT_EQ(read[1].gas, overridden ? gas : cut) << what;
                if (row.speed > 0) {
                    // From m/min to mm/s: a row of 6 m/min must come out as 6 * 1000 / 60 = 100.
                    EXPECT_NEAR(read[0].cuttingSpeeds[2], row.speed * 1000 / 60, 1e-9) << what;
                }
                ++walked;
            }
        }
    }
    // Names the complete set, so a material added to or dropped from the default tables fails here
    // until this list is changed too.
    EXPECT_EQ(materials, (std::set<std::string> { "1.0038", "1.4301", "AlMg3" }));
    // The 4 is the length of gases and has to change with it. The count shows that no combination
    // was passed over.
    EXPECT_EQ(walked, rows.size() * machines.size() * 4);
}

} // namespace
