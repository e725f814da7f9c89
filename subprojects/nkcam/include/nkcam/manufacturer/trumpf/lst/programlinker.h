#pragma once
// Linking an LST program with the action list of its main program: the
// PROGRAMM block rebuilt with the called subprograms (by name) and the main
// program last, the main program framed by its NC program GUID when the
// program carries one.

#include <nkcam/manufacturer/trumpf/program.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace nkcam::manufacturer::trumpf {

struct NamedActionList {
    std::string name;
    asl::ActionList actions;
};

class ProgramLinker {
public:
    ProgramLinker(std::shared_ptr<const Program> program, std::shared_ptr<const asl::ActionList> mainProgram,
        std::vector<NamedActionList> subprograms = {});

    // False when the program's name fields do not agree on a name (logged);
    // linkedProgram is then left as it was.
    bool link();

    std::shared_ptr<const Program> program;
    std::shared_ptr<const asl::ActionList> mainProgram;
    std::vector<NamedActionList> subprograms;
    std::shared_ptr<const Program> linkedProgram;
};

namespace lst {

// The rows of the subprograms that the main program calls, ascending by name,
// taken from `subprograms` first, then from the program's PROGRAMM block; a
// name found in neither is a logged warning and gets no row.
std::vector<BlockDatum> collectSubprograms(
    const Program& program, const std::vector<NamedActionList>& subprograms, const asl::ActionList& mainProgram);
// The list between "scope begin/end NcProgramGuid: <guid>" messages, the end
// message and a dwell before the first exact M 30; unchanged without a GUID.
asl::ActionList addNcProgramGuidScope(const Program& program, asl::ActionList actions);
program::DataMap programRowValues(std::string name, bool isMainProgram);

} // namespace lst

} // namespace nkcam::manufacturer::trumpf
