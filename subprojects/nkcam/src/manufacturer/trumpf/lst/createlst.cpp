/*
 * Writes the text of a whole LST job: a production order table first, then one machine program for
 * each sheet layout. createLst checks the inputs and joins the texts. sheetProgramText makes the
 * set-up program, derives the laser technology from it, has the services turn the parts into
 * contours, lets createSheetProgram cut them through the builder and links the cuts with the
 * set-up program. An empty text means failure, and one failed sheet discards the whole job. The
 * reason is logged and also stored where the caller passes a string for it.
 */
#include "manufacturer/trumpf/laser/thicknesskey.h"

#include <fmt/format.h>
#include <nkcam/manufacturer/trumpf/laser/cuttechnologychoice.h>
#include <nkcam/manufacturer/trumpf/laser/lstextraction.h>
#include <nkcam/manufacturer/trumpf/lst/createlst.h>
#include <nkcam/manufacturer/trumpf/lst/programedit.h>
#include <nkcam/manufacturer/trumpf/lst/programlinker.h>
#include <spdlog/spdlog.h>

#include <cctype>
#include <cstdio>

namespace kelo::cam {

namespace trumpf = nkcam::manufacturer::trumpf;

SheetProgramBuilder::~SheetProgramBuilder() = default;

// Keeps only ASCII letters and digits, in upper case and at most 20 of them: "Sheet 1-a" becomes
// SHEET1A. No quote or line end can survive this, so createLst uses the name without asking
// lstTextFault.
std::string lstProgramName(std::string_view programName)
{
    std::string name;
    for (const char c : programName) {
        const auto u = static_cast<unsigned char>(c);
        const bool asciiAlnum = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
        if (asciiAlnum && name.size() < 20) {
            name.push_back(static_cast<char>(std::toupper(u)));
        }
    }
    return name.empty() ? std::string("KELOPROGRAM") : name;
}

// The production order rows and the set-up programs both take their names from here, so a row and
// its program agree; the first sheet of JOB is JOB0.
std::string sheetProgramName(const std::string& name, std::uint32_t index)
{
    return name + std::to_string(index);
}

// Row i belongs to layout i, and the keys of its values must match the identifier numbers declared
// for the block. An empty return means the text could not be generated.
std::string addProductionOrderBlock(const std::string& jobName, const LstNesting& nesting)
{
    trumpf::ProgramBlock block;
    block.identifiers[10] = { 10, "Jobname", "", 'T' };
    block.identifiers[20] = { 20, "FertAuftrBez", "", 'T' };
    block.identifiers[40] = { 40, "Programmname", "", 'T' };
    block.identifiers[50] = { 50, "SollAnzahl", "", 'Z' };
    for (std::uint32_t i = 0; i < nesting.layouts.size(); ++i) {
        trumpf::BlockDatum row;
        row.values[10] = jobName;
        row.values[20] = sheetProgramName(jobName, i);
        row.values[40] = sheetProgramName(jobName, i);
        row.values[50] = nesting.layouts[i].multiplicity;
        block.rows.push_back(std::move(row));
    }
    auto program = std::make_shared<trumpf::Program>();
    program->blocks["FERTIGUNG_AUFTRAG_TMP"].push_back(std::move(block));
    trumpf::lst::removeEmptyBlocks(*program);
    trumpf::Write write(program, true);
    if (!write.generateTextCode()) {
        return {};
    }
    return *write.text;
}

// The builder is driven in a fixed order: prepare, the cuts, finish. cutContour returns nothing,
// so a contour that could not be cut shows only in the empty result of finish.
std::optional<trumpf::asl::ActionList> createSheetProgram(SheetProgramBuilder& builder,
    const CutOrderContours& contours, LstEvaporateMode evaporate, const std::string& cutTechnology)
{
    builder.prepare(false);
    const std::vector<std::uint32_t> order = cutOrder(contours);
    // cutOrder returns an empty or shortened list when one of its searches fails; this check keeps
    // such a list from becoming a program that leaves contours uncut.
    if (!trumpf::laser::namesEachContourOnce(order, contours.startPoints.size())) {
        spdlog::error("Error: the cut order does not hold each of the sheet's {} contours once ({} cuts).",
            contours.startPoints.size(), order.size());
        return std::nullopt;
    }
    trumpf::laser::runCutPasses(order, evaporate, [&](std::uint32_t c, bool evaporation) {
        builder.cutContour(cutTechnology, c, evaporation);
        return true;
    });
    return builder.finish();
}

// Returns an empty string for a text that may be written, else a description of its first bad
// byte: 1.4301 followed by a carriage return gives byte 0x0d at position 6, counted from 0.
std::string lstTextFault(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Without the unsigned cast a byte such as 0xe4 would be negative where char is signed,
        // and would print as a row of f digits.
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte >= 0x7f || byte == '\'' || byte == '"') {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02x", byte);
            return "byte " + std::string(code) + " at position " + std::to_string(i)
                + " (only printable ASCII without quotes can stand in an LST text)";
        }
    }
    return {};
}

namespace {

// Logs the reason of a failure and keeps it for the caller.
void fail(std::string* failure, const std::string& reason)
{
    spdlog::error("Error: {}.", reason);
    if (failure) {
        *failure = reason;
    }
}

// The set-up program names no technology of its own, so its extraction gives
// every cut technology fallback speeds and pierce times: they are replaced by
// what the built-in tables hold for the sheet's material, gas and thickness.
// False (reason given) where the tables hold nothing for them.
bool takeTabulatedValues(trumpf::laser::LaserTechnology& technology, const LstServices& services, std::string& reason)
{
    if (!services.tabulatedCutValues) {
        reason = "LST creation has no built-in technology tables";
        return false;
    }
    const trumpf::laser::SheetTechnology& sheet = technology.sheet;
    for (trumpf::laser::CutTechnology& cut : technology.cutTechnologies) {
        // CUSTOM and AIR read the N2 rows, as every table does.
        const trumpf::laser::GasType gas = trumpf::laser::detail::tableGas(cut.gas);
        const std::optional<TabulatedCutValues> values
            = services.tabulatedCutValues(sheet.material, gas, sheet.thickness);
        // On a miss the cut technologies before this one have already been overwritten; the caller
        // then gives up the whole technology.
        if (!values) {
            reason = fmt::format("the built-in technology tables hold no cutting speed and pierce time for material "
                                 "{} cut with {} at {}mm (LTT identifier \"{}\")",
                trumpf::laser::materialNumber(sheet.material), trumpf::laser::gasTypeName(gas), sheet.thickness,
                cut.name);
            return false;
        }
        cut.cuttingSpeeds.fill(values->cuttingSpeed);
        // The lookup gives one speed, so the reduced speeds equal the full one and all entries of
        // an array are the same.
        cut.reducedCuttingSpeeds.fill(values->cuttingSpeed);
        cut.pierceTimes.fill(values->pierceTime);
        // The factor 0.06 turns mm/s into m/min for the log: 100 mm/s is 6 m/min.
        spdlog::info("The cutting speed {}m/min and pierce time {}s of \"{}\" come from the built-in tables.",
            values->cuttingSpeed * 0.06, values->pierceTime, cut.name);
    }
    return true;
}

// The machine program of one sheet layout; empty on failure (logged, and the
// reason in `failure`).
std::string sheetProgramText(const LstNesting& nesting, std::uint32_t index, const std::string& name,
    const sheet::LstCreationParameters& parameters, const LstServices& services, std::string* failure)
{
    const NestingLayout& layout = nesting.layouts[index];
    const nkgeo::Box2d& box = nesting.sheet.boundingBox();
    trumpf::lst::SetupBlockParameters setup;
    setup.programName = sheetProgramName(name, index);
    setup.machine = "L41";
    setup.sheetMaterial = parameters.sheetMaterial;
    // Only the extent of the sheet counts, so its outline need not start at the origin.
    setup.sheetSizeX = box.upper.x() - box.lower.x();
    setup.sheetSizeY = box.upper.y() - box.lower.y();
    setup.sheetThickness = parameters.sheetThickness;
    setup.lttIdentifier = parameters.lttIdentifier;
    setup.loadingSystem = parameters.loadingSystem;
    setup.measureSheet = parameters.measureSheet;
    setup.nanoJointProgramActive = false;
    setup.programRuns = layout.multiplicity;
    setup.measuringCorner = parameters.measuringCorner;
    // The corner the user chose, not a fixed one.
    setup.sheetMetalStop = parameters.sheetMetalStop;

    // This one program is shared: the technology is extracted from it, the part handler receives
    // it and the linker joins it with the cuts, all after its empty blocks are removed.
    auto setupProgram = std::make_shared<trumpf::Program>(trumpf::lst::createSetupProgram(setup));
    trumpf::lst::removeEmptyBlocks(*setupProgram);
    std::optional<trumpf::laser::LaserTechnology> technology
        = trumpf::laser::extractLaserTechnology(*setupProgram, std::nullopt, std::nullopt, std::nullopt);
    if (!technology) {
        fail(failure, "no laser technology for sheet program " + setup.programName);
        return {};
    }
    // Must run before the part handler and the builder, which both receive the technology and
    // would otherwise work with the fallback values.
    if (std::string reason; !takeTabulatedValues(*technology, services, reason)) {
        fail(failure, reason);
        return {};
    }
    const PartHandlerInput input = partHandlerInput(layout, nesting);
    if (!services.handleParts || !services.newSheetProgramBuilder) {
        fail(failure, "LST creation has no part handler or sheet program generator");
        return {};
    }
    const std::optional<CutOrderContours> contours = services.handleParts(input, *setupProgram, *technology);
    if (!contours) {
        fail(failure, "the parts of sheet program " + setup.programName + " cannot be cut");
        return {};
    }
    // The builder is declared after the technology it receives, so it is destroyed first.
    const std::unique_ptr<SheetProgramBuilder> builder = services.newSheetProgramBuilder(input, *technology);
    if (!builder) {
        fail(failure, "no sheet program generator for sheet program " + setup.programName);
        return {};
    }
    const std::string cutTechnology = trumpf::laser::cutTechnology(*technology, "").name;
    std::optional<trumpf::asl::ActionList> main
        = createSheetProgram(*builder, *contours, parameters.evaporate, cutTechnology);
    if (!main) {
        fail(failure, "no laser program for sheet program " + setup.programName);
        return {};
    }
    trumpf::ProgramLinker linker(setupProgram, std::make_shared<const trumpf::asl::ActionList>(std::move(*main)));
    if (!linker.link()) {
        fail(failure, "sheet program " + setup.programName + " cannot be linked");
        return {};
    }
    trumpf::Write write(linker.linkedProgram, true, services.ncText);
    if (!write.generateTextCode()) {
        fail(failure, "sheet program " + setup.programName + " cannot be written as LST text");
        return {};
    }
    return *write.text;
}

} // namespace

std::string createLst(const LstNesting& nesting, const sheet::LstCreationParameters& parameters,
    const LstServices& services, std::string* failure)
{
    // Drops the reason of an earlier call, so that a text found here afterwards belongs to this
    // one.
    if (failure) {
        failure->clear();
    }
    // Texts that stand between quotes must not be able to end the quote or
    // the line: a CR LF in them would add lines to the machine program.
    for (const auto& [what, text] :
        { std::pair<const char*, const std::string&> { "LTT identifier", parameters.lttIdentifier },
            std::pair<const char*, const std::string&> { "sheet material", parameters.sheetMaterial } }) {
        if (const std::string fault = lstTextFault(text); !fault.empty()) {
            fail(failure, fmt::format("the {} cannot be written into an LST program: {}", what, fault));
            return {};
        }
    }
    // Every table of the technology is keyed by the thickness; beyond the
    // thickest sheet they know they would all give that sheet's values.
    const double thickness = parameters.sheetThickness;
    const double thickest = trumpf::laser::thickestTabulatedSheet();
    // Written as a negated range so that NaN, for which both comparisons are false, is refused as
    // well. Negative and NaN thicknesses, for which thicknessKey throws, thus end here with a
    // reason instead of an exception.
    if (!(thickness > 0.0 && thickness <= thickest)) {
        fail(failure,
            fmt::format("invalid sheet thickness {}mm: the technology tables know sheets above 0 up to {}mm", thickness,
                thickest));
        return {};
    }
    const std::string name = lstProgramName(parameters.programName);
    std::string result = addProductionOrderBlock(name, nesting);
    if (result.empty()) {
        fail(failure, "the production order table cannot be written");
        return {};
    }
    // The programs follow in layout order, as their rows do in the table; texts finished before a
    // failed sheet are dropped.
    for (std::uint32_t i = 0; i < nesting.layouts.size(); ++i) {
        const std::string text = sheetProgramText(nesting, i, name, parameters, services, failure);
        if (text.empty()) {
            return {};
        }
        result += text;
    }
    return result;
}

} // namespace kelo::cam
