/*
 * Builds a LaserTechnology from a parsed program in one pass that ends in extractLaserTechnology.
 * Technology identifiers are gathered first, and each is paired with its LTT_STAMM row where one
 * exists. Machine, sheet and material are then derived from the program blocks and those entries,
 * and thickness, material and machine name feed nozzleData, which makes one cut technology per
 * entry. Absent machine or sheet facts end the extraction with nullopt, while an unknown laser
 * power or material is replaced by an assumption and a warning.
 */
#include <nkcam/manufacturer/trumpf/laser/contourclass.h>
#include <nkcam/manufacturer/trumpf/laser/lstextraction.h>
#include <nkcam/manufacturer/trumpf/laser/nozzledata.h>
#include <nkcam/manufacturer/trumpf/machinetype.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <regex>

namespace nkcam::manufacturer::trumpf::laser {

namespace {

const std::string lttCalls = "LTT_CALLS";
const std::string lttStamm = "LTT_STAMM";
const std::string programm = "PROGRAMM";
const std::string setupInfo = "EINRICHTEPLAN_INFO";
const std::string sheetTech = "SHEET_TECH";
const std::string sheetLoadData = "SHEET_LOAD_DATA";

// These numbers have a meaning only together with their block: 10 selects the identifier in
// LTT_CALLS and LTT_STAMM but the machine code in EINRICHTEPLAN_INFO, hence two constants with one
// value.
constexpr std::uint32_t identifierNumber = 10;
constexpr std::uint32_t laserPowerNumber = 90;
constexpr std::uint32_t lttMaterialNumber = 100;
constexpr std::uint32_t machineNumber = 10;
constexpr std::uint32_t setupMaterialNumber = 130;
constexpr std::uint32_t sheetMaterialNumber = 240;
constexpr std::int32_t assumedLaserPower = 3000;

// Appends to out without clearing it, so several blocks can be collected into one list. Rows that
// hold no string under the identifier number are skipped, and duplicates stay in until the caller
// removes them.
void collectFrom(const Program& program, const std::string& block, std::vector<std::string>& out)
{
    if (!program.hasIdentifier(block, identifierNumber, 0)) {
        return;
    }
    const std::uint32_t count = program.entryCount(block, 0);
    for (std::uint32_t row = 0; row < count; ++row) {
        if (auto text = program.stringValue(block, identifierNumber, row, 0)) {
            out.push_back(*std::move(text));
        }
    }
}

bool isLaserOn(asl::Opcode opcode)
{
    return opcode == asl::Opcode::TC_LASER_ON || opcode == asl::Opcode::TC_LASER_MACHINING_ON;
}

// Returns nullopt when the setup block, its machine entry or a supported machine type is lacking.
// The entries serve only to find the laser power, and only if no override is given.
std::optional<MachineTechnology> extractMachineTechnology(
    const Program& program, std::span<const LttEntry> entries, std::optional<std::int32_t> laserPowerOverride)
{
    if (!program.hasBlock(setupInfo)) {
        spdlog::error("Error: no {} block present.", setupInfo);
        return std::nullopt;
    }
    auto code = program.stringValue(setupInfo, machineNumber, 0, 0);
    if (!code) {
        spdlog::error("Error: {} does not have entry {}", setupInfo, machineNumber);
        return std::nullopt;
    }
    // Two codes are replaced before the lookup. The replacement is also what ends up in
    // machine.name, so L15 is reported as L3050 and classified under that name later on.
    if (*code == "L3030") {
        code = "L3030S";
    } else if (*code == "L15") {
        code = "L3050";
    }
    const auto type = machineTypeFromString(*code);
    if (!type) {
        spdlog::error("Machine not supported: {}", *code);
        return std::nullopt;
    }
    const MachineData data = machineData(*type);
    MachineTechnology machine;
    machine.name = *code;
    machine.workAreaZ = data.workAreaZ;
    // The factor 1000 / 60 turns m/min into mm/s: a limit of 60 becomes 1000. Accelerations take
    // the factor 1000 alone, from m/s^2 to mm/s^2.
    machine.axisSpeeds = { data.maxSpeedX * 1000 / 60, data.maxSpeedY * 1000 / 60, data.maxSpeedZ * 1000 / 60 };
    machine.axisAccelerations
        = { data.maxAccelerationX * 1000, data.maxAccelerationY * 1000, data.maxAccelerationZ * 1000 };
    // The override wins without a look at the entries. getLaserPower gives nullopt both when no
    // entry names a power and when two disagree, so a conflict also ends in the assumed 3000 W.
    if (laserPowerOverride) {
        machine.laserPower = *laserPowerOverride;
    } else if (const auto power = getLaserPower(entries)) {
        machine.laserPower = *power;
    } else {
        spdlog::warn("Warning: could not determine laser power.  Assuming {}W", assumedLaserPower);
        machine.laserPower = assumedLaserPower;
    }
    return machine;
}

// All three dimensions must be present, carry a known unit and be positive; otherwise nullopt is
// returned and no partly filled sheet gets out.
std::optional<SheetTechnology> extractSheetTechnology(const Program& program)
{
    if (!program.hasBlock(sheetTech)) {
        spdlog::error("Error: no {} block present.", sheetTech);
        return std::nullopt;
    }
    // The order is X, Y, thickness, and the indices 0, 1 and 2 of values depend on it further
    // down.
    constexpr std::array<std::uint32_t, 3> numbers { 20, 30, 40 };
    std::array<double, 3> values {};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const auto value = program.numberValue(sheetTech, numbers[i], 0, 0);
        if (!value) {
            spdlog::error("Error: {} does not list sheet dimensions", sheetTech);
            return std::nullopt;
        }
        values[i] = *value;
    }
    // Units are checked per dimension, so a sheet may mix them. Afterwards values is in mm
    // throughout: 40 with the unit "in" becomes 1016. A dimension without a unit is rejected, not
    // taken as mm.
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const auto unit = program.unitOf(sheetTech, numbers[i], 0);
        if (unit && isInchUnit(*unit)) {
            values[i] *= 25.4;
        } else if (!unit || *unit != "mm") {
            spdlog::error("Error: {} does not use unit \"mm\" or unit \"in\".", sheetTech);
            return std::nullopt;
        }
    }
    // A sheet has a positive finite size; and every default the technology
    // takes is keyed by the thickness, which a value that is not a positive
    // finite number would make meaningless.
    constexpr std::array<const char*, 2> dimensions { "X", "Y" };
    for (std::size_t i = 0; i < dimensions.size(); ++i) {
        if (!(values[i] > 0.0 && std::isfinite(values[i]))) {
            spdlog::error("Error: {} lists the invalid sheet dimension {} {}mm.", sheetTech, dimensions[i], values[i]);
            return std::nullopt;
        }
    }
    if (!(values[2] > 0.0 && std::isfinite(values[2]))) {
        spdlog::error("Error: {} lists the invalid sheet thickness {}mm.", sheetTech, values[2]);
        return std::nullopt;
    }
    // The material is not set here; extractLaserTechnology fills it in once the sheet has been
    // accepted.
    SheetTechnology sheet;
    sheet.dimX = values[0];
    sheet.dimY = values[1];
    sheet.thickness = values[2];
    sheet.xSeparation = 67.0;
    sheet.ySeparation = 15.0;
    sheet.hasSheetLoadData = program.hasBlock(sheetLoadData);
    return sheet;
}

// Finds the one material on which the entries agree. Entries that reveal none are passed over, and
// nullopt means either that no entry named a material or that two contradict each other.
std::optional<MaterialClass> materialOfEntries(std::span<const LttEntry> entries)
{
    std::optional<MaterialClass> found;
    const std::string* foundIdentifier = nullptr;
    for (const LttEntry& entry : entries) {
        std::optional<MaterialClass> material;
        if (entry.data) {
            if (const auto text = stringEntry(entry.data->values, lttMaterialNumber)) {
                material = materialFromText(*text);
            }
        }
        // The identifier is consulted only if the material text of the row is absent or matches no
        // pattern, so the row takes precedence.
        if (!material) {
            material = materialFromText(entry.identifier);
        }
        if (!material) {
            continue;
        }
        // Comparing with the first material found is enough, since the loop ends at the first
        // difference. foundIdentifier points into the caller's entries and exists only for the
        // error message.
        if (!found) {
            found = material;
            foundIdentifier = &entry.identifier;
        } else if (*found != *material) {
            spdlog::error(
                "Material does not match in LTTS with identifiers {} and {}", *foundIdentifier, entry.identifier);
            return std::nullopt;
        }
    }
    return found;
}

// Tries the sources in falling priority: override, setup block, sheet block, then the entries. A
// text that materialFromText cannot classify counts as absent and the next source is tried.
// Contradicting entries lead to the stainless steel default, so a material always results.
MaterialClass getMaterial(
    const Program& program, std::span<const LttEntry> entries, std::optional<MaterialClass> materialOverride)
{
    if (materialOverride) {
        return *materialOverride;
    }
    if (const auto text = program.stringValue(setupInfo, setupMaterialNumber, 0, 0)) {
        if (const auto material = materialFromText(*text)) {
            return *material;
        }
    }
    if (const auto text = program.stringValue(sheetTech, sheetMaterialNumber, 0, 0)) {
        if (const auto material = materialFromText(*text)) {
            return *material;
        }
    }
    if (const auto material = materialOfEntries(entries)) {
        return *material;
    }
    spdlog::warn("Warning: could not determine material.  Assuming \"{}\".", "SS");
    return MaterialClass::stainlessSteel;
}

} // namespace

// Merges the identifiers from both LTT blocks with those named by laser-on actions in PROGRAMM, so
// a technology that is only called is found as well. The result is sorted and free of duplicates.
std::vector<std::string> collectLttIdentifiers(const Program& program)
{
    std::vector<std::string> identifiers;
    collectFrom(program, lttCalls, identifiers);
    collectFrom(program, lttStamm, identifiers);
    if (program.hasBlock(programm)) {
        const std::uint32_t count = program.entryCount(programm, 0);
        for (std::uint32_t row = 0; row < count; ++row) {
            for (const asl::Action& action : program.entryActions(programm, row, 0)) {
                for (const auto& [opcode, value] : action) {
                    if (!isLaserOn(opcode)) {
                        continue;
                    }
                    const auto* list = std::get_if<asl::ArgumentList>(&value);
                    // Only a list of exactly four arguments is considered, and the identifier is
                    // its second one. Anything else is passed over silently.
                    if (list && list->size() == 4) {
                        if (const auto* text = std::get_if<std::string>(&(*list)[1])) {
                            identifiers.push_back(*text);
                        }
                    }
                }
            }
        }
    }
    // std::unique removes only neighbouring duplicates, so the sort must come first. The sorted
    // order carries through the entries to the order of the cut technologies.
    std::sort(identifiers.begin(), identifiers.end());
    identifiers.erase(std::unique(identifiers.begin(), identifiers.end()), identifiers.end());
    return identifiers;
}

// Looks through all LTT_STAMM blocks and takes the first row whose identifier is equal. Without a
// match the entry keeps its identifier but has no data, which readers must check before they
// dereference data.
LttEntry lttEntry(const std::string& identifier, const Program& program)
{
    LttEntry entry { identifier, std::nullopt };
    if (!program.hasBlock(lttStamm)) {
        return entry;
    }
    // The dereference of find relies on the hasBlock test above having confirmed the key.
    for (const ProgramBlock& block : program.blocks.find(lttStamm)->second) {
        if (!block.identifiers.contains(identifierNumber)) {
            continue;
        }
        for (const BlockDatum& row : block.rows) {
            const auto text = stringEntry(row.values, identifierNumber);
            if (text && *text == identifier) {
                // The units live in the identifiers of the block and the numbers in the row, so
                // both must come from the same block.
                entry.data = LttData { block.identifiers, row.values };
                return entry;
            }
        }
    }
    return entry;
}

// Gives the power only if the entries that state one in W agree: 3000 and 3000 yield 3000, while
// 3000 and 4000 yield nullopt and an error. A different unit excludes the entry with a warning.
std::optional<std::int32_t> getLaserPower(std::span<const LttEntry> entries)
{
    std::optional<std::int32_t> power;
    const std::string* powerIdentifier = nullptr;
    for (const LttEntry& entry : entries) {
        const auto unit = lttUnit(entry, laserPowerNumber);
        if (!unit) {
            continue;
        }
        if (*unit != "W") {
            spdlog::warn("Invalid unit \"{}\" for entry {} in \"{}\"", *unit, laserPowerNumber, entry.identifier);
            continue;
        }
        // An entry that declares the power in W but holds no integer there says nothing about it.
        const auto value = integerEntry(entry.data->values, laserPowerNumber);
        if (!value) {
            continue;
        }
        if (!power) {
            power = value;
            powerIdentifier = &entry.identifier;
        } else if (*power != *value) {
            spdlog::error(
                "Laser power does not match in LTTS with identifiers {} and {}", *powerIdentifier, entry.identifier);
            return std::nullopt;
        }
    }
    return power;
}

// Matching is case-sensitive and the first hit in table order decides. Patterns with ^ apply only
// at the start of the text, the others anywhere in it. Text that fits no pattern, including empty
// text, gives nullopt.
std::optional<MaterialClass> materialFromText(std::string_view text)
{
    struct Pattern {
        std::regex expression;
        MaterialClass material;
    };
    // Order matters here: "AlMg3" and "Alu" must be met before the general "^Al", or they would be
    // classed as structural steel. The table is static so that the expressions are compiled only
    // once.
    static const std::array<Pattern, 17> patterns { {
        { std::regex("1\\.4301"), MaterialClass::stainlessSteel },
        { std::regex("1\\.0038"), MaterialClass::structuralSteel },
        { std::regex("3\\.3535"), MaterialClass::aluminium },
        { std::regex("St37"), MaterialClass::structuralSteel },
        { std::regex("AlMg3"), MaterialClass::aluminium },
        { std::regex("AlSi1"), MaterialClass::aluminium },
        { std::regex("^Alu"), MaterialClass::aluminium },
        { std::regex("^VA"), MaterialClass::stainlessSteel },
        { std::regex("^V2A"), MaterialClass::stainlessSteel },
        { std::regex("^V4A"), MaterialClass::stainlessSteel },
        { std::regex("^ST"), MaterialClass::structuralSteel },
        { std::regex("^MS"), MaterialClass::structuralSteel },
        { std::regex("^ES"), MaterialClass::structuralSteel },
        { std::regex("^HS"), MaterialClass::structuralSteel },
        // Aluminium-coated steels (AlZn); the aluminium alloys are caught above.
        { std::regex("^Al"), MaterialClass::structuralSteel },
        { std::regex("^SC"), MaterialClass::stainlessSteel },
        { std::regex("^SS"), MaterialClass::stainlessSteel },
    } };
    const std::string subject(text);
    for (const Pattern& pattern : patterns) {
        if (std::regex_search(subject, pattern.expression)) {
            return pattern.material;
        }
    }
    return std::nullopt;
}

std::optional<LaserTechnology> extractLaserTechnology(const Program& program,
    std::optional<MaterialClass> materialOverride, std::optional<std::int32_t> laserPowerOverride,
    std::optional<GasType> gasOverride)
{
    const std::vector<std::string> identifiers = collectLttIdentifiers(program);
    if (identifiers.empty()) {
        spdlog::error("No laser technology identifiers found.");
        return std::nullopt;
    }
    std::vector<LttEntry> entries;
    entries.reserve(identifiers.size());
    for (const std::string& identifier : identifiers) {
        entries.push_back(lttEntry(identifier, program));
    }
    // This is not fatal: the entries then lack data, and nozzleData works from defaults and the
    // identifiers.
    if (!program.hasBlock(lttStamm)) {
        spdlog::warn("Warning: program block {} does not exist.", lttStamm);
    }
    auto machine = extractMachineTechnology(program, entries, laserPowerOverride);
    if (!machine) {
        return std::nullopt;
    }
    auto sheet = extractSheetTechnology(program);
    if (!sheet) {
        return std::nullopt;
    }
    // Material and thickness must be settled before nozzleData runs, because its default values
    // depend on them.
    sheet->material = getMaterial(program, entries, materialOverride);
    LaserTechnology result;
    result.cutTechnologies = nozzleData(
        program, entries, sheet->thickness, sheet->material, machineTypeIsClass2(machine->name), gasOverride);
    result.sheet = *sheet;
    // machine is moved from only here, after its name has been read for the nozzleData call above.
    result.machine = *std::move(machine);
    return result;
}

} // namespace nkcam::manufacturer::trumpf::laser
