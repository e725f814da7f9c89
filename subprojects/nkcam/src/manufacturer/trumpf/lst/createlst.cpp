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

std::string sheetProgramName(const std::string& name, std::uint32_t index)
{
    return name + std::to_string(index);
}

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

std::optional<trumpf::asl::ActionList> createSheetProgram(SheetProgramBuilder& builder,
    const CutOrderContours& contours, LstEvaporateMode evaporate, const std::string& cutTechnology)
{
    builder.prepare(false);
    const std::vector<std::uint32_t> order = cutOrder(contours);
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

std::string lstTextFault(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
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

// The machine program of one sheet layout; empty on failure (logged).
std::string sheetProgramText(const LstNesting& nesting, std::uint32_t index, const std::string& name,
    const sheet::LstCreationParameters& parameters, const LstServices& services)
{
    const NestingLayout& layout = nesting.layouts[index];
    const nkgeo::Box2d& box = nesting.sheet.boundingBox();
    trumpf::lst::SetupBlockParameters setup;
    setup.programName = sheetProgramName(name, index);
    setup.machine = "L41";
    setup.sheetMaterial = parameters.sheetMaterial;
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

    auto setupProgram = std::make_shared<trumpf::Program>(trumpf::lst::createSetupProgram(setup));
    trumpf::lst::removeEmptyBlocks(*setupProgram);
    const std::optional<trumpf::laser::LaserTechnology> technology
        = trumpf::laser::extractLaserTechnology(*setupProgram, std::nullopt, std::nullopt, std::nullopt);
    if (!technology) {
        spdlog::error("Error: no laser technology for sheet program {}.", setup.programName);
        return {};
    }
    const PartHandlerInput input = partHandlerInput(layout, nesting);
    if (!services.handleParts || !services.newSheetProgramBuilder) {
        spdlog::error("Error: LST creation has no part handler or sheet program generator.");
        return {};
    }
    const std::optional<CutOrderContours> contours = services.handleParts(input, *setupProgram, *technology);
    if (!contours) {
        spdlog::error("Error: the parts of sheet program {} cannot be cut.", setup.programName);
        return {};
    }
    const std::unique_ptr<SheetProgramBuilder> builder = services.newSheetProgramBuilder(input, *technology);
    if (!builder) {
        spdlog::error("Error: no sheet program generator for sheet program {}.", setup.programName);
        return {};
    }
    const std::string cutTechnology = trumpf::laser::cutTechnology(*technology, "").name;
    std::optional<trumpf::asl::ActionList> main
        = createSheetProgram(*builder, *contours, parameters.evaporate, cutTechnology);
    if (!main) {
        spdlog::error("Error: no laser program for sheet program {}.", setup.programName);
        return {};
    }
    trumpf::ProgramLinker linker(setupProgram, std::make_shared<const trumpf::asl::ActionList>(std::move(*main)));
    if (!linker.link()) {
        return {};
    }
    trumpf::Write write(linker.linkedProgram, true, services.ncText);
    if (!write.generateTextCode()) {
        return {};
    }
    return *write.text;
}

} // namespace

std::string createLst(
    const LstNesting& nesting, const sheet::LstCreationParameters& parameters, const LstServices& services)
{
    // Texts that stand between quotes must not be able to end the quote or
    // the line: a CR LF in them would add lines to the machine program.
    for (const auto& [what, text] :
        { std::pair<const char*, const std::string&> { "LTT identifier", parameters.lttIdentifier },
            std::pair<const char*, const std::string&> { "sheet material", parameters.sheetMaterial } }) {
        if (const std::string fault = lstTextFault(text); !fault.empty()) {
            spdlog::error("Error: the {} cannot be written into an LST program: {}.", what, fault);
            return {};
        }
    }
    const std::string name = lstProgramName(parameters.programName);
    std::string result = addProductionOrderBlock(name, nesting);
    if (result.empty()) {
        return {};
    }
    for (std::uint32_t i = 0; i < nesting.layouts.size(); ++i) {
        const std::string text = sheetProgramText(nesting, i, name, parameters, services);
        if (text.empty()) {
            return {};
        }
        result += text;
    }
    return result;
}

} // namespace kelo::cam
