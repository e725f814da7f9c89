// The set-up program of a sheet layout: every field identifier, value and the
// block order, read back from the written text by the grammar reader.
#include "lstgrammarreader.h"

#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/lst/programedit.h>
#include <nkcam/manufacturer/trumpf/lst/setupblocks.h>
#include <nkcam/manufacturer/trumpf/lst/write.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace nkcam::manufacturer::trumpf;
using namespace nkcam::manufacturer::trumpf::lst;

// The values differ where two fields could be confused, so a mix-up shows in the text: the sheet
// measures 3000.0 by 1500.0, and the two corners lead to different codes, lowerRight to 1 in field
// 700 and upperRight to 4 in field 620. The table in the first test spells out the written form of
// these values, so a change here has to be carried over there.
SetupBlockParameters sampleParameters()
{
    SetupBlockParameters p;
    p.programName = "JOB0";
    p.machine = "L41";
    p.sheetMaterial = "St37";
    p.sheetSizeX = 3000.0;
    p.sheetSizeY = 1500.0;
    p.sheetThickness = 2.0;
    p.lttIdentifier = "LTT-A";
    p.loadingSystem = TrumpfLoadingSystem::paletteChangeLiftMasterSortPullingDevice;
    p.measureSheet = true;
    p.nanoJointProgramActive = false;
    p.programRuns = 3;
    p.measuringCorner = SheetCorner::lowerRight;
    p.sheetMetalStop = SheetCorner::upperRight;
    return p;
}

// Write takes shared ownership of a constant program, so it is handed a copy and the caller's
// object stays untouched.
std::string written(const Program& program)
{
    Write write(std::make_shared<const Program>(program), true);
    // EXPECT is used because a GoogleTest ASSERT returns without a value, which does not compile
    // in a function that returns a string. A failure is recorded and the caller goes on with
    // whatever text there is.
    EXPECT_TRUE(write.generateTextCode());
    // The text may be absent, so it is tested before it is dereferenced; the caller then gets an
    // empty string.
    return write.text ? *write.text : std::string();
}

// Takes the parameters the whole way: createSetupProgram builds the blocks, Write turns them into
// text and the reader parses that text again. A mismatch can therefore come from the builder or
// from the writer; the tests further down look at the Program directly and help to tell the two
// apart.
TEST(LstSetupBlocks, EveryIdentifierAndValueOfTheFiveBlocksInFileOrder)
{
    // The value is kept in its written form, with quotes and decimal point, so the table also
    // fixes the kind of each value: 'T' fields carry quoted text, while among the 'Z' fields "1"
    // is an integer and "1.0" a real.
    struct Field {
        const char* block;
        unsigned number;
        const char* name;
        const char* unit;
        char type;
        const char* value; // as written for sampleParameters()
    };
    // Within a block the entries must stand in the order of the written identifiers, because they
    // are compared by position. The order of the blocks does not matter here. Numbers have gaps
    // (SHEET_TECH jumps from 40 to 200) and "Unbekannt" names several SHEET_LOAD fields, so it is
    // the number that tells fields apart. One parameter can fill more than one field: the machine
    // 'L41' stands in 10 and 280, the sheet length 3000.0 in 20 and 220.
    const std::vector<Field> expected = {
        { "EINRICHTEPLAN_INFO", 10, "Maschine", "", 'T', "'L41'" },
        { "EINRICHTEPLAN_INFO", 20, "Typ", "", 'Z', "1" },
        { "EINRICHTEPLAN_INFO", 30, "Steuerung", "", 'T', "'Sin_840D'" },
        { "EINRICHTEPLAN_INFO", 40, "Variante", "", 'Z', "1" },
        { "EINRICHTEPLAN_INFO", 50, "Firma", "", 'T', "''" },
        { "EINRICHTEPLAN_INFO", 60, "Programmnummer", "", 'T', "'JOB0'" },
        { "EINRICHTEPLAN_INFO", 70, "Bearbeiter", "", 'T', "''" },
        { "EINRICHTEPLAN_INFO", 80, "Datum", "", 'T', "''" },
        { "EINRICHTEPLAN_INFO", 90, "Auftragsname", "", 'T', "''" },
        { "EINRICHTEPLAN_INFO", 100, "Anzahl der Programmdurchlaeufe", "", 'Z', "3" },
        { "EINRICHTEPLAN_INFO", 110, "Tafelname", "", 'T', "''" },
        { "EINRICHTEPLAN_INFO", 120, "Speicherbedarf", "", 'Z', "50000" },
        { "EINRICHTEPLAN_INFO", 130, "Material-ID", "", 'T', "'St37'" },
        { "EINRICHTEPLAN_INFO", 140, "Tafelgewicht", "kg", 'Z', "0.0" },
        { "EINRICHTEPLAN_INFO", 150, "Maschinenzeit", "min", 'Z', "0.0" },
        { "EINRICHTEPLAN_INFO", 160, "Bemerkung", "", 'T', "''" },
        { "EINRICHTEPLAN_INFO", 170, "Flag Automatisiert", "Bool", 'Z', "0" },
        { "EINRICHTEPLAN_INFO", 180, "Flag TOPSxxx-Programm", "Bool", 'Z', "1" },
        { "EINRICHTEPLAN_INFO", 190, "Einrichteplanfilename", "", 'T', "''" },
        { "EINRICHTEPLAN_INFO", 200, "Lagergutbezeichnung", "", 'T', "''" },
        { "EINRICHTEPLAN_INFO", 210, "Palettierungsflag", "Bool", 'Z', "0" },
        { "EINRICHTEPLAN_INFO", 220, "Palettierungmodus", "", 'Z', "1" },
        { "EINRICHTEPLAN_INFO", 230, "Palette putzen", "Bool", 'Z', "1" },
        { "EINRICHTEPLAN_INFO", 240, "Sauger putzen", "Bool", 'Z', "1" },
        { "EINRICHTEPLAN_INFO", 250, "SystemPalletType", "", 'T', "''" },
        { "EINRICHTEPLAN_INFO", 260, "Bearbeitungszeit PCS", "min", 'Z', "0.0" },
        { "EINRICHTEPLAN_INFO", 270, "Schneidlaenge", "mm", 'Z', "0.0" },
        { "EINRICHTEPLAN_INFO", 280, "viewer name machine", "", 'T', "'L41'" },
        { "SHEET_TECH", 10, "Tabellenidentifikator", "", 'T', "'SHT-1'" },
        { "SHEET_TECH", 20, "Blechmass X", "mm", 'Z', "3000.0" },
        { "SHEET_TECH", 30, "Blechmass Y", "mm", 'Z', "1500.0" },
        { "SHEET_TECH", 40, "Blechmass Z", "mm", 'Z', "2.0" },
        { "SHEET_TECH", 200, "TRUMPF-Kennung", "", 'Z', "1" },
        { "SHEET_TECH", 220, "Blechmass X real", "mm", 'Z', "3000.0" },
        { "SHEET_TECH", 230, "Blechmass Y real", "mm", 'Z', "1500.0" },
        { "SHEET_TECH", 240, "Materialkennung", "", 'T', "'St37'" },
        { "SHEET_TECH", 260, "Werkstoffdichte", "kg/dm3", 'Z', "0.0" },
        { "SHEET_LOAD", 10, "Tabellenidentifikator", "", 'T', "'SHL-1'" },
        { "SHEET_LOAD", 70, "TRUMPF-Kennung", "", 'Z', "1" },
        { "SHEET_LOAD", 500, "Beladegeraet", "", 'Z', "11" },
        { "SHEET_LOAD", 520, "Lift Saugergruppe 1", "", 'Z', "1" },
        { "SHEET_LOAD", 530, "Lift Saugergruppe 2", "", 'Z', "1" },
        { "SHEET_LOAD", 540, "Lift Saugergruppe 3", "", 'Z', "0" },
        { "SHEET_LOAD", 550, "Lift Saugergruppe 4", "", 'Z', "1" },
        { "SHEET_LOAD", 580, "Lift Doppelblechdet aktiv", "Bool", 'Z', "1" },
        { "SHEET_LOAD", 590, "Lift abschaelen", "Bool", 'Z', "1" },
        { "SHEET_LOAD", 620, "Blechanschlag", "", 'Z', "4" },
        { "SHEET_LOAD", 630, "Blechlage vermessen", "", 'Z', "1" },
        { "SHEET_LOAD", 640, "Messbereich X", "mm", 'Z', "50.0" },
        { "SHEET_LOAD", 650, "Messbereich Y", "mm", 'Z', "50.0" },
        { "SHEET_LOAD", 660, "Kalibrierung", "Bool", 'Z', "1" },
        { "SHEET_LOAD", 690, "Palettenwechselart", "", 'Z', "1" },
        { "SHEET_LOAD", 700, "Messecke", "", 'Z', "1" },
        { "SHEET_LOAD", 710, "Unbekannt", "", 'Z', "1" },
        { "SHEET_LOAD", 720, "Spreizmagnet", "Bool", 'Z', "1" },
        { "SHEET_LOAD", 730, "Drehzylinder", "Bool", 'Z', "1" },
        { "SHEET_LOAD", 740, "Unbekannt", "Bool", 'Z', "1" },
        { "SHEET_LOAD", 750, "Unbekannt", "", 'Z', "0" },
        { "SHEET_LOAD", 760, "Unbekannt", "kg", 'Z', "0.0" },
        { "SHEET_LOAD", 770, "Unbekannt", "Bool", 'Z', "0" },
        { "SHEET_LOAD", 780, "Unbekannt", "Bool", 'Z', "1" },
        { "SHEET_LOAD", 790, "Unbekannt", "m/min", 'Z', "1.0" },
        { "SHEET_LOAD", 800, "Unbekannt", "m/min", 'Z', "1.0" },
        { "SHEET_LOAD", 810, "Einzelsaugeranwahl", "", 'Z', "0" },
        { "SHEET_LOAD", 820, "Blech beim Beladen ausrichten", "", 'Z', "0" },
        { "SHEET_LOAD", 830, "Codierung Einzelsauger 1", "", 'T', "'00000000'" },
        { "SHEET_LOAD", 840, "Codierung Einzelsauger 2", "", 'T', "'00000000'" },
        { "LTT_CALLS", 10, "Tabellenidentifikator", "", 'T', "'LTT-A'" },
        { "MICROJOINT", 10, "Tabellenidentifikator", "", 'T', "'MIJO-1'" },
        { "MICROJOINT", 100, "programmierte Microjoints aktiv", "Bool", 'Z', "0" },
        { "MICROJOINT", 110, "automatische Microjoints aktiv", "Bool", 'Z', "0" },
        { "MICROJOINT", 120, "Microjointbreite kleine Kontur", "mm", 'Z', "0.7" },
        { "MICROJOINT", 130, "Microjointbreite mittlere Kontur", "mm", 'Z', "0.7" },
        { "MICROJOINT", 140, "Microjointbreite grosse Kontur", "mm", 'Z', "0.7" },
        { "MICROJOINT", 150, "Konturausdehn. min X auto. MJ", "mm", 'Z', "-1.0" },
        { "MICROJOINT", 160, "Konturausdehn. max X auto. MJ", "mm", 'Z', "-1.0" },
        { "MICROJOINT", 170, "Konturausdehn. min Y auto. MJ", "mm", 'Z', "-1.0" },
        { "MICROJOINT", 180, "Konturausdehn. max Y auto. MJ", "mm", 'Z', "-1.0" },
        { "MICROJOINT", 190, "Einstechart nach Microjoint", "", 'Z', "11" },
        { "MICROJOINT", 280, "NanoJointProgramActive", "Bool", 'Z', "0" },
        { "MICROJOINT", 500, "TRUMPF-Kennung", "", 'Z', "1" },
    };
    const lsttest::ReadResult read = lsttest::LstGrammarReader::read(written(createSetupProgram(sampleParameters())));
    // A parse error ends the test here with the reader's message, before the incomplete result is
    // looked at.
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.programs.size(), 1u);
    const lsttest::ReadProgram& program = read.programs.front();
    // The sample sets no unit system, so this checks that a set-up program is metric by default.
    EXPECT_TRUE(program.metric);

    // The file order of the blocks, then the fields of each in the order of the tables.
    std::map<std::string, std::vector<const Field*>> byBlock;
    // Groups the table by block name. The key is a std::string, so equal names meet by content and
    // not by pointer, and push_back keeps the table order inside a block. The stored pointers stay
    // valid because the table is constant and outlives the map.
    for (const Field& f : expected) {
        byBlock[f.block].push_back(&f);
    }
    std::vector<std::string> sections;
    for (const lsttest::ReadSection& s : program.sections) {
        sections.push_back(s.name);
    }
    // The sections come out sorted by name, not in the order of the table above, where SHEET_TECH
    // precedes SHEET_LOAD.
    EXPECT_EQ(sections,
        (std::vector<std::string> { "EINRICHTEPLAN_INFO", "LTT_CALLS", "MICROJOINT", "SHEET_LOAD", "SHEET_TECH" }));

    for (const lsttest::ReadSection& s : program.sections) {
        // An unknown section name would get an empty list from operator[] here, so its identifiers
        // would then fail the size comparison instead of being skipped.
        const auto& fields = byBlock[s.name];
        // The three size checks must come before the loop, which indexes identifiers, row values
        // and table entries with the same i. Being ASSERTs, they end the whole test, so later
        // sections go unchecked after a failure.
        ASSERT_EQ(s.identifiers.size(), fields.size()) << s.name;
        ASSERT_EQ(s.rows.size(), 1u) << s.name;
        const lsttest::ReadRow& row = s.rows.front();
        ASSERT_EQ(row.values.size(), fields.size()) << s.name;
        // Set-up rows hold values alone; none is followed by a program text section.
        EXPECT_FALSE(row.text) << s.name;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const Field& f = *fields[i];
            // Identifiers and row values are tied by position: the value at index i belongs to the
            // identifier at index i. In SHEET_TECH index 4 is field 200, and its value "1" is the
            // fifth in the row.
            const lsttest::ReadIdentifier& id = s.identifiers[i];
            EXPECT_EQ(id.number, f.number) << s.name;
            EXPECT_EQ(id.name, f.name) << s.name << " " << f.number;
            EXPECT_EQ(id.unit, f.unit) << s.name << " " << f.number;
            EXPECT_EQ(id.type, f.type) << s.name << " " << f.number;
            EXPECT_EQ(row.values[i], f.value) << s.name << " " << f.number;
        }
    }
}

// Checks the two code tables on the Program itself, without writing it. The sample parameters
// reach just one loading system and two corners, so the other codes are covered here.
TEST(LstSetupBlocks, CodeTables)
{
    // The codes are not a running count (5, 6 and 7 are followed by 10 and 11), so they cannot be
    // derived from the position of the system in this list.
    struct LoadingCase {
        TrumpfLoadingSystem system;
        std::int32_t code;
    };
    for (const LoadingCase& c : std::vector<LoadingCase> {
             { TrumpfLoadingSystem::manual, 1 },
             { TrumpfLoadingSystem::paletteChange, 5 },
             { TrumpfLoadingSystem::paletteChangeLiftMaster, 6 },
             { TrumpfLoadingSystem::onePalette, 7 },
             { TrumpfLoadingSystem::paletteChangeLiftMasterSort, 10 },
             { TrumpfLoadingSystem::paletteChangeLiftMasterSortPullingDevice, 11 },
         }) {
        // A fresh copy for each case changes one setting and leaves the rest of the sample as it
        // is.
        SetupBlockParameters p = sampleParameters();
        p.loadingSystem = c.system;
        const Program program = createSetupProgram(p);
        EXPECT_EQ(program.integerValue("SHEET_LOAD", 500, 0, 0), c.code);
    }
    struct CornerCase {
        SheetCorner corner;
        std::int32_t code;
    };
    // The codes follow no turn around the sheet: lower left is 2, upper left 3, upper right 4 and
    // lower right 1. They are distinct, so the expected number in a failure message identifies the
    // corner.
    for (const CornerCase& c : std::vector<CornerCase> {
             { SheetCorner::lowerLeft, 2 },
             { SheetCorner::upperLeft, 3 },
             { SheetCorner::lowerRight, 1 },
             { SheetCorner::upperRight, 4 },
         }) {
        SetupBlockParameters p = sampleParameters();
        // Both settings get the same corner to show that they share one code table. An exchange of
        // the two fields would go unnoticed here; the first test catches it, since its corners
        // differ and give 4 in field 620 and 1 in field 700.
        p.measuringCorner = c.corner;
        p.sheetMetalStop = c.corner;
        const Program program = createSetupProgram(p);
        EXPECT_EQ(program.integerValue("SHEET_LOAD", 620, 0, 0), c.code);
        EXPECT_EQ(program.integerValue("SHEET_LOAD", 700, 0, 0), c.code);
    }
}

// Starts from default parameters instead of the sample, so that the texts are empty, and checks
// that empty or odd input is carried through and neither dropped nor corrected.
TEST(LstSetupBlocks, EmptyTextsAndUnusualRunsStayInPlace)
{
    SetupBlockParameters p;
    // A negative number of runs is stored as given, not clamped to zero or one.
    p.programRuns = -2;
    p.nanoJointProgramActive = true;
    Program program = createSetupProgram(p);
    // Works on the program in place. LTT_CALLS is the telling case: its single field holds an
    // empty text, yet the block counts as filled, because a row with an empty value is still a
    // row.
    removeEmptyBlocks(program);
    ASSERT_EQ(program.blocks.size(), 5u);
    EXPECT_EQ(program.stringValue("EINRICHTEPLAN_INFO", 10, 0, 0), "");
    EXPECT_EQ(program.stringValue("EINRICHTEPLAN_INFO", 280, 0, 0), "");
    EXPECT_EQ(program.stringValue("LTT_CALLS", 10, 0, 0), "");
    EXPECT_EQ(program.integerValue("EINRICHTEPLAN_INFO", 100, 0, 0), -2);
    EXPECT_EQ(program.integerValue("MICROJOINT", 280, 0, 0), 1);
    // Whole reals stay reals and flags stay integers.
    EXPECT_TRUE(std::holds_alternative<double>(program.blocks.at("SHEET_LOAD").front().rows.front().values.at(640)));
    EXPECT_TRUE(
        std::holds_alternative<std::int32_t>(program.blocks.at("SHEET_LOAD").front().rows.front().values.at(630)));
    // Without a program name the lookup gives an empty text, not a substitute name.
    EXPECT_EQ(originalProgramName(program), "");
}

} // namespace
