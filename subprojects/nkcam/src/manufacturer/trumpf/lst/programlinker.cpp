#include <nkcam/manufacturer/trumpf/asl/actionlist.h>
#include <nkcam/manufacturer/trumpf/lst/programedit.h>
#include <nkcam/manufacturer/trumpf/lst/programlinker.h>
#include <nkcam/nkcamexception.h>
#include <spdlog/spdlog.h>

#include <algorithm>

namespace nkcam::manufacturer::trumpf {

namespace lst {

namespace {

const std::string programmName = "PROGRAMM";

asl::Action messageAction(std::string text)
{
    return asl::Action { asl::Instruction {
        asl::Opcode::MSG, asl::Argument { asl::ArgumentList { asl::ListElement { std::move(text) } } } } };
}

} // namespace

program::DataMap programRowValues(std::string name, bool isMainProgram)
{
    program::DataMap values;
    values[10] = program::Value { std::in_place_index<0>, std::move(name) };
    values[20] = program::Value { std::in_place_index<0>, std::string(isMainProgram ? "HP" : "UP") };
    values[30] = program::Value { std::in_place_index<0>, std::string() };
    values[40] = program::Value { std::in_place_index<1>, 0 };
    return values;
}

std::vector<BlockDatum> collectSubprograms(
    const Program& program, const std::vector<NamedActionList>& subprograms, const asl::ActionList& mainProgram)
{
    std::vector<std::string> names;
    for (const asl::Action& action : mainProgram) {
        for (const auto& [opcode, argument] : action) {
            if (opcode != asl::Opcode::SUBROUTINE) {
                continue;
            }
            const auto* name = std::get_if<std::string>(&argument);
            if (name == nullptr) {
                throw nkcam::Exception("Error: a subprogram call does not name its subprogram.");
            }
            names.push_back(*name);
        }
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());

    std::vector<BlockDatum> rows;
    const auto programm = program.blocks.find(programmName);
    for (const std::string& name : names) {
        const auto given = std::find_if(
            subprograms.begin(), subprograms.end(), [&name](const NamedActionList& s) { return s.name == name; });
        if (given != subprograms.end()) {
            rows.push_back(BlockDatum { programRowValues(name, false), {}, given->actions });
            continue;
        }
        const BlockDatum* found = nullptr;
        if (programm != program.blocks.end() && !programm->second.empty()) {
            for (const BlockDatum& row : programm->second.front().rows) {
                const auto value = row.values.find(10);
                if (value != row.values.end() && value->second == program::Value { name }) {
                    found = &row;
                    break;
                }
            }
        }
        if (found == nullptr) {
            spdlog::warn("Warning: could not find subprogram \"{}\"", name);
            continue;
        }
        rows.push_back(BlockDatum { programRowValues(name, false), found->textCode, found->byteCode });
    }
    return rows;
}

asl::ActionList addNcProgramGuidScope(const Program& program, asl::ActionList actions)
{
    const std::string analytics = "ANALYTICS_DATA";
    if (!program.hasBlock(analytics)) {
        return actions;
    }
    std::string guid;
    const std::uint32_t rows = program.rowCount(analytics, 0);
    for (std::uint32_t i = 0; i < rows; ++i) {
        if (program.stringValue(analytics, 10, i, 0) != "NcProgramGuid") {
            continue;
        }
        if (const auto value = program.stringValue(analytics, 20, i, 0)) {
            guid = *value;
            break;
        }
    }
    if (guid.empty()) {
        return actions;
    }
    actions.insert(actions.begin(), messageAction("scope begin NcProgramGuid: " + guid));
    const asl::Action end { asl::Instruction { asl::Opcode::M, asl::Argument { std::in_place_index<0>, 30 } } };
    auto at = std::find(actions.begin(), actions.end(), end);
    const asl::Action dwell { asl::Instruction { asl::Opcode::G, asl::Argument { std::in_place_index<0>, 4 } },
        asl::Instruction { asl::Opcode::F, asl::Argument { std::in_place_index<1>, 1.0 } } };
    at = actions.insert(at, dwell);
    actions.insert(at, messageAction("scope end NcProgramGuid: " + guid));
    return actions;
}

} // namespace lst

ProgramLinker::ProgramLinker(std::shared_ptr<const Program> program, std::shared_ptr<const asl::ActionList> mainProgram,
    std::vector<NamedActionList> subprograms)
    : program(std::move(program))
    , mainProgram(std::move(mainProgram))
    , subprograms(std::move(subprograms))
{
}

bool ProgramLinker::link()
{
    auto blocks = program->blocks;
    ProgramBlock programm;
    programm.identifiers[10] = { 10, "Program name", "", 'T' };
    programm.identifiers[20] = { 20, "Program type", "", 'T' };
    programm.identifiers[30] = { 30, "Comment", "", 'T' };
    programm.identifiers[40] = { 40, "Program time", "min", 'Z' };
    programm.rows = lst::collectSubprograms(*program, subprograms, *mainProgram);
    const std::string name = lst::originalProgramName(*program);
    if (name.empty()) {
        spdlog::error("Error: could not determine original program name.");
        return false;
    }
    programm.rows.push_back(
        BlockDatum { lst::programRowValues(name, true), {}, lst::addNcProgramGuidScope(*program, *mainProgram) });
    blocks["PROGRAMM"] = { std::move(programm) };
    auto linked = std::make_shared<Program>();
    linked->blocks = std::move(blocks);
    linked->metric = program->metric;
    linked->warnings = program->warnings;
    linked->errors = program->errors;
    lst::removeEmptyBlocks(*linked);
    linkedProgram = std::move(linked);
    return true;
}

} // namespace nkcam::manufacturer::trumpf
