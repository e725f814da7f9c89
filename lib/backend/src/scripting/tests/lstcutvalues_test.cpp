// The cutting speed and pierce time that LST creation takes from the built-in
// laser cutting tables, by material, gas and sheet thickness.
#include "lstcutvalues.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using nkcam::manufacturer::trumpf::laser::GasType;
using nkcam::manufacturer::trumpf::laser::MaterialClass;

TEST(LstCutValues, TheFirstRowThatReachesTheSheet)
{
    // One lookup and its expected answer. A speed of 0 means that no value may come back, and
    // pierceTime is then not looked at.
    struct Case {
        MaterialClass material;
        GasType gas;
        double thickness;
        double speed; // m/min; 0: the tables hold none
        double pierceTime;
    };
    // NaN compares false with every thickness, so no row can reach it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // With steel and N2, 2.0 expects 6.9, but 2.2 already expects the 5.8 of a thicker row. A
    // sheet of 10.0 still finds a row, while 10.5 finds none, so nothing is extrapolated. CUSTOM
    // and AIR find nothing here and do not fall back to the N2 rows.
    const Case cases[] = {
        { MaterialClass::structuralSteel, GasType::N2, 2.0, 6.9, 0.35 },
        { MaterialClass::structuralSteel, GasType::N2, 2.2, 5.8, 0.35 },
        { MaterialClass::structuralSteel, GasType::N2, 0.5, 10, 0.35 },
        { MaterialClass::structuralSteel, GasType::N2, 10.0, 1.2, 2.3 },
        { MaterialClass::structuralSteel, GasType::N2, 10.5, 0, 0 },
        { MaterialClass::structuralSteel, GasType::O2, 25.0, 0.8, 5.3 },
        { MaterialClass::structuralSteel, GasType::O2, 6.0, 3.3, 0.48 },
        { MaterialClass::stainlessSteel, GasType::N2, 0.8, 11.5, 0.35 },
        { MaterialClass::stainlessSteel, GasType::N2, 6.0, 2.6, 0.4 },
        { MaterialClass::stainlessSteel, GasType::O2, 2.0, 0, 0 },
        { MaterialClass::aluminium, GasType::N2, 12.0, 0.5, 3.3 },
        { MaterialClass::aluminium, GasType::O2, 2.0, 0, 0 },
        { MaterialClass::structuralSteel, GasType::CUSTOM, 2.0, 0, 0 },
        { MaterialClass::structuralSteel, GasType::AIR, 2.0, 0, 0 },
        { MaterialClass::structuralSteel, GasType::N2, nan, 0, 0 },
        { static_cast<MaterialClass>(7), GasType::N2, 2.0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            testing::Message() << static_cast<int>(c.material) << " " << static_cast<int>(c.gas) << " " << c.thickness);
        const auto values = kelo::backend::builtInCutValues(c.material, c.gas, c.thickness);
        if (c.speed == 0) {
            EXPECT_FALSE(values);
            continue;
        }
        // Fatal, since the lines below dereference the optional result.
        ASSERT_TRUE(values);
        // The tables hold m/min and the result is in mm/s: 6.9 becomes 6.9 * 1000 / 60 = 115.
        EXPECT_DOUBLE_EQ(values->cuttingSpeed, c.speed * 1000.0 / 60.0);
        EXPECT_NEAR(values->pierceTime, c.pierceTime, 1e-15);
    }
}

} // namespace
