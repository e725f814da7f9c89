// The constant tables of the laser technology: default cut technologies and
// their step tables, contour size classes and technology codes, nozzles, the
// head profile, step lengths, approach settings, and the machine types.
#include <kelo/testing/logcapture.h>

#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/laser/approachsettings.h>
#include <nkcam/manufacturer/trumpf/laser/contourclass.h>
#include <nkcam/manufacturer/trumpf/laser/cuttechnologychoice.h>
#include <nkcam/manufacturer/trumpf/laser/lasertechnology.h>
#include <nkcam/manufacturer/trumpf/laser/nozzle.h>
#include <nkcam/manufacturer/trumpf/machinetype.h>
#include <nkcam/nkcamexception.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace nkcam::manufacturer::trumpf;
using namespace nkcam::manufacturer::trumpf::laser;

// Calls the lookups of the laser tables with fixed arguments and compares the answers with literal
// values, mostly by exact equality, so a changed table entry or a moved step shows up as a failing
// line. Many cases sit on or beside a limit, or give an unknown name, code or gas, because the
// fallback is part of the expected result. Where a fallback also warns, a LogCapture is opened
// before the call and logged() then searches its warn-level messages. That search needs the whole
// text to match, so wording, spacing and number format count too.
bool logged(const kelo::testing::LogCapture& log, const std::string& text)
{
    for (const auto& message : log.messages(spdlog::level::warn)) {
        if (message == text) {
            return true;
        }
    }
    return false;
}

TEST(LaserRecords, ContourTypeNames)
{
    EXPECT_EQ(contourTypeName(0), "small contour");
    EXPECT_EQ(contourTypeName(3), "evaporating");
    // Codes 0 to 5 have names of their own or share one; 6 and -1 lie outside and read as "small
    // contour" instead of failing.
    EXPECT_EQ(contourTypeName(5), "piercing");
    EXPECT_EQ(contourTypeName(6), "small contour");
    EXPECT_EQ(contourTypeName(-1), "small contour");
    EXPECT_EQ(gasTypeName(GasType::AIR), "AIR");
    // A gas value without an enumerator gives an empty name, unlike the contour types, which fall
    // back to a real one.
    EXPECT_EQ(gasTypeName(static_cast<GasType>(7)), "");
}

TEST(MachineTypes, CodesAndRows)
{
    EXPECT_EQ(machineTypeFromString("L3030S"), MachineType::L3030S);
    // This ties the enumerator to the number 4, so inserting a machine type ahead of it breaks the
    // check even though its text still converts.
    EXPECT_EQ(static_cast<int>(*machineTypeFromString("L3050")), 4);
    // The match is on the whole text and its case: a shortened code, a lower-case letter, a
    // trailing blank and the empty text each give no type.
    for (const char* bad : { "L3030", "l16", "L16 ", "" }) {
        EXPECT_FALSE(machineTypeFromString(bad).has_value()) << bad;
    }
    EXPECT_EQ(machineData(MachineType::L3030S).axisValueX, 0.0);
    EXPECT_EQ(machineData(MachineType::L76).workAreaZ, 110.0);
    EXPECT_EQ(machineData(MachineType::L76).maxAccelerationZ, 14.0);
    EXPECT_TRUE(isMachineClass2(MachineType::L41));
    EXPECT_FALSE(isMachineClass2(MachineType::L16));
    EXPECT_FALSE(isMachineClass2(MachineType::L18));
    EXPECT_EQ(machineTypeCode(MachineType::K02), "K02");
}

// The codes are the enumerators' names for nkenum's conversion, which names a
// text that is no code in its error.
TEST(MachineTypes, CodesConvertThroughTheEnumNames)
{
    EXPECT_EQ(nkenum::fromString<MachineType>("L41"), MachineType::L41);
    EXPECT_EQ(toString(MachineType::L3030S), "L3030S");
    EXPECT_EQ(nkenum::count<MachineType>(), 23u);
    for (const char* bad : { "L3030", "l16", "L16 ", "" }) {
        try {
            nkenum::fromString<MachineType>(bad);
            // Reached only when the conversion did not throw. An exception other than BadString is
            // not caught here and fails the test as well.
            ADD_FAILURE() << bad << " converted";
        } catch (const nkenum::BadString& e) {
            // The message must end with the refused text unchanged, so "L16 " keeps its blank and
            // the empty text leaves nothing after the colon.
            EXPECT_EQ(std::string(e.what()), std::string("Bad string for enum conversion: ") + bad);
        }
    }
}

TEST(CutTechnologyChoice, ByNameThenFirstThenDefault)
{
    LaserTechnology technology;
    technology.sheet.thickness = 2.0;
    for (const char* name : { "A", "B", "C" }) {
        CutTechnology t;
        t.name = name;
        technology.cutTechnologies.push_back(t);
    }
    // An empty name, an unknown name and a name in the wrong case all end at the first record;
    // only the exact "C" selects another one.
    EXPECT_EQ(cutTechnology(technology, "").name, "A");
    EXPECT_EQ(cutTechnology(technology, "C").name, "C");
    EXPECT_EQ(cutTechnology(technology, "D").name, "A");
    EXPECT_EQ(cutTechnology(technology, "c").name, "A");

    // With no records left, the result is built from defaults for the 2 mm sheet. The requested
    // name "A" is not carried over, so d.name is empty.
    technology.cutTechnologies.clear();
    const CutTechnology d = cutTechnology(technology, "A");
    EXPECT_EQ(d.name, "");
    EXPECT_EQ(d.gas, GasType::N2);
    EXPECT_EQ(d.kerfs, (PerContourType { 0.2, 0.2, 0.2, 0, 0, 0 }));
    EXPECT_EQ(d.nozzleRadius, 1.0);
    EXPECT_EQ(d.nozzleDistance, 1.0);
    // The product is about 200. EXPECT_EQ compares doubles exactly, so the factor here has to
    // round to the same value as the one behind the default speeds.
    const double s = 12 * 16.666666666666668;
    EXPECT_EQ(d.cuttingSpeeds, (PerContourType { s, s, s, s, s, s }));
    // Only the first three contour types have a reduced speed, as with the kerfs above; the plain
    // cutting speeds fill all six.
    EXPECT_EQ(d.reducedCuttingSpeeds, (PerContourType { s, s, s, 0, 0, 0 }));
    EXPECT_EQ(d.cuttingAccelerations, (std::array<double, 3> { 10000, 10000, 10000 }));
    EXPECT_EQ(d.pierceTimes, (std::array<double, 3> { 1, 1, 1 }));
    EXPECT_EQ(d.gasPressures, (PerContourType { 20, 20, 20, 20, 20, 20 }));
    // The default technology takes the approach settings of an empty nozzle name, N2 and class
    // code 1, so changing those table entries changes this default too.
    EXPECT_EQ(d.approach, approachSettingsFor(2.0, "", GasType::N2, 1));
}

// The lookup by name takes the laser technology itself: the first record of
// exactly that name, a copy, or none.
TEST(CutTechnologyChoice, FindTakesTheFirstRecordOfExactlyThatName)
{
    LaserTechnology technology;
    // Two records share the name "A", and the nozzle text shows which of them was returned.
    for (const auto& [name, nozzle] :
        std::vector<std::pair<std::string, std::string>> { { "A", "first A" }, { "B", "B" }, { "A", "second A" } }) {
        CutTechnology t;
        t.name = name;
        t.nozzle = nozzle;
        technology.cutTechnologies.push_back(t);
    }
    const LaserTechnology before = technology;
    struct Case {
        std::string name;
        std::optional<std::string> nozzle;
    };
    // The last case is a two-character name, "A" followed by a null byte. Its length is passed
    // explicitly; a comparison that stopped at the null byte would wrongly find "A".
    for (const Case& c : std::vector<Case> { { "A", "first A" }, { "B", "B" }, { "a", std::nullopt },
             { "A ", std::nullopt }, { "", std::nullopt }, { std::string("A\0", 2), std::nullopt } }) {
        SCOPED_TRACE(c.name);
        const std::optional<CutTechnology> found = findCutTechnology(technology, c.name);
        // ASSERT leaves the test on a mismatch, so *c.nozzle below is read only when both
        // optionals hold a value.
        ASSERT_EQ(found.has_value(), c.nozzle.has_value());
        if (found) {
            EXPECT_EQ(found->nozzle, *c.nozzle);
        }
    }
    EXPECT_EQ(technology.cutTechnologies.size(), before.cutTechnologies.size());
    EXPECT_EQ(technology.cutTechnologies.front().nozzle, "first A");
    EXPECT_FALSE(findCutTechnology(LaserTechnology {}, "A").has_value());
}

TEST(CutTechnologyChoice, StepTables)
{
    // 1.04 and 1.05 mm lie on either side of a step: the speed drops from 15 to 12 between them.
    EXPECT_EQ(defaultCuttingSpeed(1.04), 15);
    EXPECT_EQ(defaultCuttingSpeed(1.05), 12);
    // 30 mm is above the last entry and reads that entry, which is also what the largest finite
    // double gets at the end of this test.
    EXPECT_EQ(defaultCuttingSpeed(30), 0.8);
    EXPECT_EQ(defaultNozzleRadius(30, false, GasType::N2), 1.35);
    EXPECT_EQ(defaultNozzleRadius(2.0, false, GasType::O2), 0.4);
    EXPECT_EQ(defaultKerf(30, GasType::N2, false), 0.45);
    EXPECT_EQ(defaultKerf(30, GasType::N2, true), 0.35);
    EXPECT_EQ(defaultKerf(3.0, GasType::O2, true), 0.3);
    // NaN compares false with every number, so an ordinary search through the steps cannot place
    // it; it has to end in an exception, as a negative thickness does.
    EXPECT_THROW(defaultKerf(std::nan(""), GasType::N2, true), nkcam::Exception);
    EXPECT_THROW(defaultKerf(-1.0, GasType::N2, true), nkcam::Exception);
    EXPECT_EQ(defaultCuttingSpeed(std::numeric_limits<double>::max()), 0.8);
}

TEST(CutTechnologyChoice, CustomAndAirReadTheN2TablesWithAWarning)
{
    for (const GasType gas : { GasType::CUSTOM, GasType::AIR }) {
        // A new capture for each gas keeps the warning of the CUSTOM pass from satisfying the
        // check of the AIR pass.
        kelo::testing::LogCapture log;
        EXPECT_EQ(defaultNozzleRadius(3.0, true, gas), defaultNozzleRadius(3.0, true, GasType::N2));
        EXPECT_EQ(defaultKerf(3.0, gas, false), defaultKerf(3.0, GasType::N2, false));
        EXPECT_EQ(stepTableFactor(1, static_cast<std::int32_t>(gas), 6.0), 1.0);
        // The message is looked for after all three lookups, so it shows that at least one of them
        // warned, not which one.
        EXPECT_TRUE(logged(log,
            fmt::format(
                "Warning: do not have approach settings for gas type {}.  Using N2 instead.", gasTypeName(gas))));
    }
}

// No thickness-keyed table tells a sheet above the thickest tabulated one
// from that one; a thinner sheet (20 mm) reads other entries.
TEST(CutTechnologyChoice, NothingIsTabulatedAboveTheThickestSheet)
{
    kelo::testing::LogCapture log;
    const double thickest = thickestTabulatedSheet();
    EXPECT_EQ(thickest, 25.0);
    // Collects the readings of the tables at one thickness into a flat list in a fixed order, so
    // two thicknesses can be compared with one vector comparison. A new table keyed by thickness
    // needs its own push_back here to be covered.
    const auto entries = [](double t) {
        std::vector<double> v;
        for (const bool class2 : { false, true }) {
            for (const GasType gas : { GasType::O2, GasType::N2 }) {
                v.push_back(defaultKerf(t, gas, class2));
                v.push_back(defaultNozzleRadius(t, class2, gas));
                v.push_back(stepTableFactor(class2 ? 1 : 0, static_cast<std::int32_t>(gas), t));
                for (const char* nozzle : { "", "EAU30", "EAV30" }) {
                    for (const ApproachSetting& a : approachSettingsFor(t, nozzle, gas, class2 ? 1 : 0)) {
                        // The type is cast to double because the elements of an initializer list
                        // must share one type.
                        v.insert(v.end(),
                            { a.minLength, a.maxLength, a.radius, a.fourthLength, static_cast<double>(a.type) });
                    }
                }
            }
        }
        v.push_back(defaultCuttingSpeed(t));
        // The areas range from 1 to 5000 so that the size limits are probed at several points, not
        // only where a contour is small.
        for (const double area : { 1.0, 250.0, 700.0, 5000.0 }) {
            v.push_back(static_cast<double>(contourType(area, t)));
        }
        return v;
    };
    const std::vector<double> atThickest = entries(thickest);
    for (const double t : { 25.04, 26.0, 40.0, 100.0, 1e300 }) {
        EXPECT_EQ(entries(t), atThickest) << t;
    }
    // Without this check the comparisons above would also pass for readings that ignore the
    // thickness altogether.
    EXPECT_NE(entries(20.0), atThickest);
}

TEST(CutTechnologyChoice, LeadInRadii)
{
    // Builds a program with one LEAD_IN block and one row. Identifier 200 takes the value and unit
    // under test, while 220 is fixed at 12 mm, so each call also carries a radius that is out of
    // range.
    const auto programWith = [](double value, const char* unit) {
        Program p;
        ProgramBlock block;
        block.identifiers[200] = { 200, "Radius", unit, 'Z' };
        block.identifiers[220] = { 220, "Radius", "mm", 'Z' };
        BlockDatum row;
        row.values[200] = value;
        row.values[220] = 12.0;
        block.rows.push_back(row);
        p.blocks["LEAD_IN"].push_back(block);
        return p;
    };
    const ApproachSettings plain = approachSettingsFor(4.0, "", GasType::O2, 0);
    // 0.2 in times 25.4 is 5.08 mm; the tolerance allows for rounding in the conversion.
    EXPECT_NEAR(programApproachSettings(programWith(0.2, "in"), 4.0, "", GasType::O2, false)[0].radius, 5.08, 1e-12);
    // A radius given in cm is not converted: the result is the table radius, as if the program had
    // named none.
    EXPECT_EQ(programApproachSettings(programWith(0.2, "cm"), 4.0, "", GasType::O2, false)[0].radius, plain[0].radius);
    EXPECT_EQ(programApproachSettings(programWith(2.0, "mm"), 4.0, "", GasType::O2, false)[0].radius, 2.0);
    // 12 mm is outside [0, 10]: medium and big keep their table radii.
    EXPECT_EQ(programApproachSettings(programWith(2.0, "mm"), 4.0, "", GasType::O2, false)[1].radius, plain[1].radius);
}

TEST(ContourClasses, SizeTable)
{
    struct Case {
        double area, thickness;
        ContourType expected;
    };
    const Case cases[] = {
        { 0.1, 1.0, ContourType::smallContour },
        { 2.995, 1.0, ContourType::bigContour },
        { 50, 8.0, ContourType::mediumContour },
        { 94.99, 8.0, ContourType::bigContour },
        { 17, 3.5, ContourType::smallContour },
        { 18.5, 3.5, ContourType::bigContour },
        { 3.5, 1.05, ContourType::bigContour },
        { 500, 40, ContourType::smallContour },
        { 1000, 40, ContourType::bigContour },
    };
    // The rows bracket the size limits, which move with the thickness. At 3.5 mm an area of 17 is
    // small and 18.5 is big; at 40 mm 500 is still small and 1000 is big.
    for (const Case& c : cases) {
        EXPECT_EQ(contourType(c.area, c.thickness), c.expected) << c.area << " " << c.thickness;
    }
    kelo::testing::LogCapture log;
    // Repeats the first row only for its warning, so the result is dropped. The capture is opened
    // after the loop and therefore holds no message from the rows above.
    contourType(0.1, 1.0);
    EXPECT_TRUE(logged(log,
        "Warning: Trying to cut a contour of area 0.1, which is less than the minimum area for small contours (0.2) "
        "for sheets of thickness 1mm.  Still using a small contour."));
}

TEST(ContourClasses, PierceTimesAndCodes)
{
    CutTechnology t;
    // Every entry below is different, so a returned number tells which array and which slot it
    // came from.
    t.pierceTimes = { 1, 2, 3 };
    t.cuttingSpeeds = { 10, 11, 12, 13, 14, 15 };
    t.reducedCuttingSpeeds = { 20, 21, 22, 23, 24, 25 };
    t.cuttingAccelerations = { 100, 200, 300 };
    EXPECT_EQ(pierceTime(0, t), 0);
    EXPECT_EQ(pierceTime(10, t), 1);
    EXPECT_EQ(pierceTime(11, t), 2);
    EXPECT_EQ(pierceTime(20, t), 3);
    {
        kelo::testing::LogCapture log;
        // Pierce type 12 matches no slot and gives 0 with a warning, while type 0 above also gives
        // 0 but is an expected value.
        EXPECT_EQ(pierceTime(12, t), 0);
        EXPECT_TRUE(logged(log, "Warning: cannot determine pierce time for pierce type 12."));
    }
    EXPECT_EQ(cuttingSpeedForCode(0, t), 0);
    // The hundreds choose the slot and the ending chooses the array: 215 gives 21, slot 1 of the
    // reduced speeds, and 302 gives 10, slot 0 of the normal ones. 700 and 5 fit no slot and fall
    // back to slot 2, which holds 12.
    EXPECT_EQ(cuttingSpeedForCode(215, t), 21);
    EXPECT_EQ(cuttingSpeedForCode(302, t), 10);
    EXPECT_EQ(cuttingSpeedForCode(601, t), 15);
    EXPECT_EQ(cuttingSpeedForCode(700, t), 12);
    EXPECT_EQ(cuttingSpeedForCode(5, t), 12);
    // Here the ending decides, not the hundreds: 302 and 309 share the 3 yet give 300 and 100. An
    // ending without an entry, and a negative code, take the first slot.
    EXPECT_EQ(cuttingAccelerationForCode(302, t), 300);
    EXPECT_EQ(cuttingAccelerationForCode(311, t), 200);
    EXPECT_EQ(cuttingAccelerationForCode(309, t), 100);
    EXPECT_EQ(cuttingAccelerationForCode(-1, t), 100);
    // An empty or unknown machine text counts as class 2, so a mistyped code changes which table
    // rows are read and raises no error here.
    EXPECT_TRUE(machineTypeIsClass2(""));
    EXPECT_TRUE(machineTypeIsClass2("L9999"));
    EXPECT_FALSE(machineTypeIsClass2("L3050"));
    EXPECT_TRUE(machineTypeIsClass2("L49"));
}

TEST(Nozzles, DesignationsTipsAndHeadProfile)
{
    EXPECT_EQ(nozzleRadiusFromDesignation("EAV30"), 5.5);
    // The digits are divided by 20: 25 gives 1.25 and 100 gives 5.0. EAV30 above is an exception,
    // with 5.5 instead of 1.5.
    EXPECT_EQ(nozzleRadiusFromDesignation("CAU25"), 1.25);
    EXPECT_EQ(nozzleRadiusFromDesignation("CAU100"), 5.0);
    EXPECT_EQ(nozzleRadiusFromDesignation("EAK40"), 2.0);
    EXPECT_EQ(nozzleRadiusFromDesignation("EAQ95"), 4.75);
    EXPECT_EQ(nozzleRadiusFromDesignation("XAU30"), 0.0);
    // A bare number is read as a diameter and halved. An unknown prefix or a lower-case
    // designation gives 0.
    EXPECT_EQ(nozzleRadiusFromDesignation("1.7"), 0.85);
    EXPECT_EQ(nozzleRadiusFromDesignation("eau30"), 0.0);
    EXPECT_EQ(nozzleRadiusFromDesignation(""), 0.0);
    EXPECT_EQ(nozzleTypeValue("EAV30", std::nullopt), 8.0);
    EXPECT_FALSE(isNozzleListed("eau30"));
    EXPECT_EQ(nozzleTypeValue("eau30", std::nullopt), 0.0);
    // For an unlisted nozzle the machine supplies the value, 3.5 or 2.0 here; without a machine it
    // stays 0.
    EXPECT_EQ(nozzleTypeValue("eau30", MachineType::L3050), 3.5);
    EXPECT_EQ(nozzleTypeValue("eau30", MachineType::L49), 2.0);

    EXPECT_DOUBLE_EQ(headProfileRadius("L3050", "CAU25", 1.2), 3.4695);
    // Between two points the profile is linear. It starts at 1.2 with radius 3.4695 and climbs to
    // 14 over 17.8, so at 10 it has covered 8.8: 3.4695 + 0.5916 * 8.8 = 8.6756.
    EXPECT_NEAR(headProfileRadius("L3050", "CAU25", 10), 3.4695 + (14 - 3.4695) / 17.8 * 8.8, 1e-12);
    EXPECT_NEAR(headProfileRadius("L3050", "CAU25", 10), 8.6756, 1e-4);
    EXPECT_DOUBLE_EQ(headProfileRadius("L3050", "CAU25", 20), 14.4375);
    EXPECT_DOUBLE_EQ(headProfileRadius("L3050", "CAU25", 30), 90);
    // The unlisted nozzle falls back to 3.5, the L3050 value seen above for "eau30".
    EXPECT_DOUBLE_EQ(headProfileRadius("L3050", "XYZ", 1.2), 3.5);
    for (const char* machine : { "L3050", "L16", "L49" }) {
        EXPECT_EQ(headProfileRadius(machine, "EAU30", 0), 0) << machine;
    }
    // An unknown machine has no profile and gives 0, although 10 lies inside the profile of the
    // L3050.
    EXPECT_EQ(headProfileRadius("L9999", "EAU30", 10), 0);
}

TEST(Nozzles, StepLengths)
{
    EXPECT_EQ(stepTableFactor(1, 1, 6.0), 1.0);
    // 6.0 still belongs to the lower step and 6.1 to the next, so the limit itself is included in
    // the lower one.
    EXPECT_EQ(stepTableFactor(1, 1, 6.1), 0.4);
    EXPECT_EQ(stepTableFactor(0, 0, 2.0), 0.9);
    EXPECT_EQ(stepTableFactor(0, 1, 3.5), 0.75);
    EXPECT_EQ(stepTableFactor(1, 1, 3.5), 0.75);
    // Above the last step the factor is 1.0.
    EXPECT_EQ(stepTableFactor(0, 0, 30), 1.0);
}

// The tip radius and the step length also answer under the names the nozzle
// and step tables are known by.
TEST(Nozzles, TipRadiusAndStepLengthUnderTheirTableNames)
{
    // This radius comes from the nozzle table, not from the designation: 60 divided by 20 would
    // give 3.0.
    EXPECT_EQ(nozzleTipRadius("EAQ60", std::nullopt), 6.6095);
    EXPECT_EQ(nozzleTipRadius("eau30", MachineType::L3050), 3.5);
    EXPECT_EQ(nozzleTipRadius("eau30", std::nullopt), 0.0);
    EXPECT_EQ(stepTableLength(1, 1, 6.1), 0.4);
    EXPECT_EQ(stepTableLength(0, 0, 2.0), 0.9);
}

TEST(ApproachSettings, Tables)
{
    const ApproachSetting eav30 = approachSettingsFor(3.0, "EAV30", GasType::N2, 0)[0];
    EXPECT_EQ(eav30, (ApproachSetting { 0.8, 2.5, 0.3, 0, 1 }));
    // EAV30 and EAU30 differ only in the last value, the approach type: 1 against 2.
    EXPECT_EQ(approachSettingsFor(3.0, "EAU30", GasType::N2, 0)[0], (ApproachSetting { 0.8, 2.5, 0.3, 0, 2 }));
    EXPECT_EQ(approachSettingsFor(10.0, "EAU30", GasType::N2, 0)[1], (ApproachSetting { 1.5, 2.5, 0.5, 0, 2 }));
    EXPECT_EQ(approachSettingsFor(12.0, "EAU30", GasType::O2, 0)[2], (ApproachSetting { 4, 7, 2, 3, 2 }));
    EXPECT_EQ(approachSettingsFor(8.0, "", GasType::O2, 0)[1], (ApproachSetting { 4.5, 7, 0.5, 2, 3 }));
    // Only the class argument changed from the line above, and only the type follows it, from 3 to
    // 2.
    EXPECT_EQ(approachSettingsFor(8.0, "", GasType::O2, 1)[1], (ApproachSetting { 4.5, 7, 0.5, 2, 2 }));
    // A nozzle name that is not recognised reads the same general table as an empty name.
    EXPECT_EQ(approachSettingsFor(3.0, "eau30", GasType::O2, 0), approachSettingsFor(3.0, "", GasType::O2, 0));
    EXPECT_EQ(approachSettingsFor(0.5, "", GasType::N2, 0)[0], (ApproachSetting { 0.09, 1, 0, 0, 1 }));
    EXPECT_EQ(approachSettingsFor(0.5, "EAU30", GasType::N2, 0)[0], (ApproachSetting { 0.8, 2.5, 0.3, 0, 2 }));
    {
        kelo::testing::LogCapture log;
        EXPECT_EQ(
            approachSettingsFor(3.0, "EAU30", GasType::CUSTOM, 0), approachSettingsFor(3.0, "EAU30", GasType::N2, 0));
        EXPECT_TRUE(logged(log, "Warning: do not have approach settings for gas type CUSTOM.  Using N2 instead."));
    }
    for (const double t : { 0.5, 3.0, 8.0, 30.0 }) {
        for (const GasType gas : { GasType::O2, GasType::N2 }) {
            for (const char* nozzle : { "", "EAV30", "EAU30" }) {
                const ApproachSettings settings = approachSettingsFor(t, nozzle, gas, 0);
                // Slots 3 to 5 have no approach of their own and must stay default-constructed,
                // whatever the thickness, gas or nozzle.
                for (std::size_t k = 3; k < 6; ++k) {
                    EXPECT_EQ(settings[k], ApproachSetting {});
                }
            }
        }
    }
}

// A sheet has no negative thickness and no thickness that is not a number:
// such a thickness gets no table key and no settings, and the error names it.
TEST(ApproachSettings, ThicknessesThatAreNoSheetThicknessGetNoSettings)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // -0.04 is so close to zero that rounding to tenths would turn it into a valid key, so the
    // sign has to be checked before any such rounding.
    for (const double t : { nan, -nan, -0.04, -1.0, -1e300, -inf }) {
        for (const GasType gas : { GasType::O2, GasType::N2, GasType::AIR }) {
            for (const char* nozzle : { "", "EAV30", "EAU30" }) {
                SCOPED_TRACE(testing::Message() << t << " mm, " << gasTypeName(gas) << ", \"" << nozzle << "\"");
                try {
                    approachSettingsFor(t, nozzle, gas, 0);
                    ADD_FAILURE() << "no error";
                } catch (const nkcam::Exception& e) {
                    // rfind with position 0 can match only at the start of the text, so this tests
                    // the prefix and leaves the thickness that follows open.
                    EXPECT_EQ(e.what().rfind("Invalid sheet thickness ", 0), 0u) << e.what();
                }
            }
        }
    }
    // Zero and a huge thickness still have a key: the first and the last entry.
    EXPECT_EQ(approachSettingsFor(0.0, "", GasType::O2, 0)[0], (ApproachSetting { 0.09, 1, 0, 0, 1 }));
    // Positive infinity is ordered above every limit and ends at the last entry, whereas NaN has
    // no order and is refused above.
    EXPECT_EQ(approachSettingsFor(inf, "", GasType::O2, 0)[0], (ApproachSetting { 7, 10, 0.3, 0, 1 }));
}

} // namespace
