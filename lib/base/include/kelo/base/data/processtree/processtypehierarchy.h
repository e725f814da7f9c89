#pragma once
// The fixed tree of process types: each type's parent type, the work-step type
// a graph node of that process gets, and the queries over that tree.

#include <kelo/base/cam/worksteptype.h>
#include <kelo/base/documentgraph/processtype.h>

#include <vector>

namespace kelo {

inline constexpr int processTypeCount = static_cast<int>(nkenum::count<ProcessType>());

// Whether the value is one of the process types; stored data can carry any
// 32-bit number.
constexpr bool isProcessTypeInRange(ProcessType type) noexcept
{
    return static_cast<int>(type) >= 0 && static_cast<int>(type) < processTypeCount;
}

// The three lookups below are defined for the process types only.
ProcessType parentProcessType(ProcessType type) noexcept;
cam::WorkStepType processTypeWorkStepType(ProcessType type) noexcept;
// False for undefined only.
bool isValidProcessType(ProcessType type) noexcept;

// Ascending; undefined is its own parent but not its own child.
std::vector<ProcessType> childProcessTypes(ProcessType type);

// The parent, its parent and so on, ending with undefined; empty for undefined.
std::vector<ProcessType> ancestorProcessTypes(ProcessType type);
void ancestorProcessTypes(ProcessType type, std::vector<ProcessType>& out);

// For each child in ascending order its own descendants first, then the
// children themselves, ascending.
std::vector<ProcessType> descendantProcessTypes(ProcessType type);
void descendantProcessTypes(ProcessType type, std::vector<ProcessType>& out);

// No type is its own ancestor; undefined has no ancestor.
bool isAncestorProcessType(ProcessType ancestor, ProcessType type);

} // namespace kelo
