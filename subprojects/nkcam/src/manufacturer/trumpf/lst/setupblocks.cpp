/*
 * Builds the tables that describe a machine setup as an in-memory Program, without producing any
 * text itself. Each block builder lists number, name, unit and value for its cells, and tableBlock
 * turns such a list into one ProgramBlock with an identifier table and a single data row. Both
 * parts are keyed by the same numbers, so a declared column and its cell stay paired. Enumerations
 * become table codes through small lookup arrays, and createSetupProgram files the finished blocks
 * under their block names.
 */
#include <nkcam/manufacturer/trumpf/lst/setupblocks.h>

#include <array>
#include <initializer_list>
#include <utility>

namespace nkcam::manufacturer::trumpf::lst {

namespace {

// Keeps a column's declaration and its cell together until tableBlock splits them. The two
// pointers are not owned, so what they point to must live until that call returns; string literals
// do.
struct Field {
    std::uint32_t number;
    const char* name;
    const char* unit;
    program::Value value;
};

// One instance of one row; a text value declares a "T" field, a number a "Z" field.
ProgramBlock tableBlock(std::initializer_list<Field> fields)
{
    ProgramBlock block;
    BlockDatum row;
    for (const Field& field : fields) {
        // The letter follows the stored alternative, not the content: text("") still declares 'T',
        // while integer(1) and real(0.0) both declare 'Z'.
        const char type = std::holds_alternative<std::string>(field.value) ? 'T' : 'Z';
        // The number is the key here and in the row, so a number listed twice would keep only its
        // last field in both places.
        block.identifiers[field.number] = program::Identifier { field.number, field.name, field.unit, type };
        // Elements of an initializer_list are const, so the value is copied here even where the
        // caller moved a string into the field.
        row.values[field.number] = field.value;
    }
    // The row is also what makes the block count as present, because Program::hasBlock ignores
    // instances without rows.
    block.rows.push_back(std::move(row));
    return block;
}

program::Value text(std::string value)
{
    // The alternative is chosen by position, which rules out implicit conversions; the indexes in
    // these helpers must follow the order of alternatives in program::Value.
    return program::Value { std::in_place_index<0>, std::move(value) };
}

program::Value integer(std::int32_t value)
{
    return program::Value { std::in_place_index<1>, value };
}

program::Value real(double value)
{
    // A whole number such as 50.0 stays a double, so a reader asking for integerValue gets nothing
    // for it, while numberValue returns it.
    return program::Value { std::in_place_index<2>, value };
}

program::Value flag(bool value)
{
    // The switch is stored as an integer, so its column is declared 'Z' like other numbers.
    return integer(value ? 1 : 0);
}

} // namespace

std::int32_t loadingDeviceCode(TrumpfLoadingSystem system)
{
    // The enumerator's value is the index, so an enumerator with value 3 gives code 7. Reordering
    // the enumeration without this array would change the codes silently.
    constexpr std::array<std::int32_t, 6> codes { 1, 5, 6, 7, 10, 11 };
    // at() throws std::out_of_range for a value outside the array, so an unknown device never
    // reaches the table.
    return codes.at(static_cast<std::size_t>(system));
}

std::int32_t cornerCode(SheetCorner corner)
{
    // The codes are not simply the position plus one: values 0, 1, 2 and 3 give 2, 3, 1 and 4.
    constexpr std::array<std::int32_t, 4> codes { 2, 3, 1, 4 };
    return codes.at(static_cast<std::size_t>(corner));
}

// The machine name fills two cells, 10 and 280, so it comes by reference and is copied twice. The
// program name and the material are each used once and can be moved into their cells.
ProgramBlock setupPlanInfoBlock(
    std::string programName, const std::string& machine, std::string sheetMaterial, std::int32_t programRuns)
{
    return tableBlock({
        { 10, "Maschine", "", text(machine) },
        { 20, "Typ", "", integer(1) },
        { 30, "Steuerung", "", text("Sin_840D") },
        { 40, "Variante", "", integer(1) },
        { 50, "Firma", "", text("") },
        { 60, "Programmnummer", "", text(std::move(programName)) },
        { 70, "Bearbeiter", "", text("") },
        { 80, "Datum", "", text("") },
        { 90, "Auftragsname", "", text("") },
        { 100, "Anzahl der Programmdurchlaeufe", "", integer(programRuns) },
        { 110, "Tafelname", "", text("") },
        { 120, "Speicherbedarf", "", integer(50000) },
        { 130, "Material-ID", "", text(std::move(sheetMaterial)) },
        { 140, "Tafelgewicht", "kg", real(0.0) },
        { 150, "Maschinenzeit", "min", real(0.0) },
        { 160, "Bemerkung", "", text("") },
        { 170, "Flag Automatisiert", "Bool", integer(0) },
        { 180, "Flag TOPSxxx-Programm", "Bool", integer(1) },
        { 190, "Einrichteplanfilename", "", text("") },
        { 200, "Lagergutbezeichnung", "", text("") },
        { 210, "Palettierungsflag", "Bool", integer(0) },
        { 220, "Palettierungmodus", "", integer(1) },
        { 230, "Palette putzen", "Bool", integer(1) },
        { 240, "Sauger putzen", "Bool", integer(1) },
        { 250, "SystemPalletType", "", text("") },
        { 260, "Bearbeitungszeit PCS", "min", real(0.0) },
        { 270, "Schneidlaenge", "mm", real(0.0) },
        { 280, "viewer name machine", "", text(machine) },
    });
}

// Each sheet dimension in X and Y is written twice: a size of 3000 by 1500 puts 3000 in cells 20
// and 220 and 1500 in cells 30 and 230. The thickness appears only in cell 40.
ProgramBlock sheetTechBlock(std::string sheetMaterial, double sheetSizeX, double sheetSizeY, double sheetThickness)
{
    return tableBlock({
        { 10, "Tabellenidentifikator", "", text("SHT-1") },
        { 20, "Blechmass X", "mm", real(sheetSizeX) },
        { 30, "Blechmass Y", "mm", real(sheetSizeY) },
        { 40, "Blechmass Z", "mm", real(sheetThickness) },
        { 200, "TRUMPF-Kennung", "", integer(1) },
        { 220, "Blechmass X real", "mm", real(sheetSizeX) },
        { 230, "Blechmass Y real", "mm", real(sheetSizeY) },
        { 240, "Materialkennung", "", text(std::move(sheetMaterial)) },
        { 260, "Werkstoffdichte", "kg/dm3", real(0.0) },
    });
}

// The two corners share one type, so swapped arguments would still compile: measuringCorner goes
// to cell 700 and sheetMetalStop to cell 620.
ProgramBlock sheetLoadBlock(
    TrumpfLoadingSystem loadingSystem, bool measureSheet, SheetCorner measuringCorner, SheetCorner sheetMetalStop)
{
    // measureSheet changes cell 630 alone. The measuring ranges and the measuring corner are
    // written even when it is false, so the table has the same columns in both cases.
    return tableBlock({
        { 10, "Tabellenidentifikator", "", text("SHL-1") },
        { 70, "TRUMPF-Kennung", "", integer(1) },
        { 500, "Beladegeraet", "", integer(loadingDeviceCode(loadingSystem)) },
        { 520, "Lift Saugergruppe 1", "", integer(1) },
        { 530, "Lift Saugergruppe 2", "", integer(1) },
        { 540, "Lift Saugergruppe 3", "", integer(0) },
        { 550, "Lift Saugergruppe 4", "", integer(1) },
        { 580, "Lift Doppelblechdet aktiv", "Bool", integer(1) },
        { 590, "Lift abschaelen", "Bool", integer(1) },
        { 620, "Blechanschlag", "", integer(cornerCode(sheetMetalStop)) },
        { 630, "Blechlage vermessen", "", flag(measureSheet) },
        { 640, "Messbereich X", "mm", real(50.0) },
        { 650, "Messbereich Y", "mm", real(50.0) },
        { 660, "Kalibrierung", "Bool", integer(1) },
        { 690, "Palettenwechselart", "", integer(1) },
        { 700, "Messecke", "", integer(cornerCode(measuringCorner)) },
        { 710, "Unbekannt", "", integer(1) },
        { 720, "Spreizmagnet", "Bool", integer(1) },
        { 730, "Drehzylinder", "Bool", integer(1) },
        { 740, "Unbekannt", "Bool", integer(1) },
        { 750, "Unbekannt", "", integer(0) },
        { 760, "Unbekannt", "kg", real(0.0) },
        { 770, "Unbekannt", "Bool", integer(0) },
        { 780, "Unbekannt", "Bool", integer(1) },
        { 790, "Unbekannt", "m/min", real(1.0) },
        { 800, "Unbekannt", "m/min", real(1.0) },
        { 810, "Einzelsaugeranwahl", "", integer(0) },
        { 820, "Blech beim Beladen ausrichten", "", integer(0) },
        { 830, "Codierung Einzelsauger 1", "", text("00000000") },
        { 840, "Codierung Einzelsauger 2", "", text("00000000") },
    });
}

// Only cell 280 depends on the argument; the other cells are constants, so the flag does not alter
// the microjoint switches in 100 and 110.
ProgramBlock microjointBlock(bool nanoJointProgramActive)
{
    return tableBlock({
        { 10, "Tabellenidentifikator", "", text("MIJO-1") },
        { 100, "programmierte Microjoints aktiv", "Bool", integer(0) },
        { 110, "automatische Microjoints aktiv", "Bool", integer(0) },
        { 120, "Microjointbreite kleine Kontur", "mm", real(0.7) },
        { 130, "Microjointbreite mittlere Kontur", "mm", real(0.7) },
        { 140, "Microjointbreite grosse Kontur", "mm", real(0.7) },
        { 150, "Konturausdehn. min X auto. MJ", "mm", real(-1.0) },
        { 160, "Konturausdehn. max X auto. MJ", "mm", real(-1.0) },
        { 170, "Konturausdehn. min Y auto. MJ", "mm", real(-1.0) },
        { 180, "Konturausdehn. max Y auto. MJ", "mm", real(-1.0) },
        { 190, "Einstechart nach Microjoint", "", integer(11) },
        { 280, "NanoJointProgramActive", "Bool", flag(nanoJointProgramActive) },
        { 500, "TRUMPF-Kennung", "", integer(1) },
    });
}

// Only reads the parameters, so strings used by several blocks, such as the material in cells 130
// and 240, are copied from the same source and agree.
Program createSetupProgram(const SetupBlockParameters& p)
{
    Program program;
    program.metric = true;
    // Indexing creates the list for a name on first use, and the pushed block becomes its instance
    // 0.
    program.blocks["EINRICHTEPLAN_INFO"].push_back(
        setupPlanInfoBlock(p.programName, p.machine, p.sheetMaterial, p.programRuns));
    program.blocks["SHEET_TECH"].push_back(
        sheetTechBlock(p.sheetMaterial, p.sheetSizeX, p.sheetSizeY, p.sheetThickness));
    program.blocks["SHEET_LOAD"].push_back(
        sheetLoadBlock(p.loadingSystem, p.measureSheet, p.measuringCorner, p.sheetMetalStop));
    // A table of one cell, whose identifier comes from the parameters instead of being fixed like
    // "SHT-1" or "SHL-1".
    program.blocks["LTT_CALLS"].push_back(tableBlock({ { 10, "Tabellenidentifikator", "", text(p.lttIdentifier) } }));
    program.blocks["MICROJOINT"].push_back(microjointBlock(p.nanoJointProgramActive));
    return program;
}

} // namespace nkcam::manufacturer::trumpf::lst
