#pragma once
// Assembly trees to STEP text: isomorphic subtrees become one record placed
// several times, so parts shared in the tree stay shared in the file.

#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/stepimport.h>

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nkgeo::kit {
struct StepWriteModel;
} // namespace nkgeo::kit

namespace nkgeo::d3 {

// The longest node name, in UTF-8 bytes, that a STEP file written here holds
// so that it reads back: the file writes a character beyond ASCII as a
// control directive of up to four characters per byte, a part's record holds
// its name twice, and the reader takes records of up to about 32,000
// characters.
inline constexpr std::size_t maxStepNameBytes = 4000;

// The header texts in the order of StepHeaderTexts; empty ones keep the
// writer's own, an empty preprocessor version becomes "NKgeo". Nodes holding
// only a PreBrep export no body. Nothing when the kit fails.
std::optional<std::string> createStep(const std::shared_ptr<const Assembly>& root, const StepHeaderTexts& header);

// The isomorphism group of every node of a tree (the root's is 0) and one
// representative per group.
struct StepGroups {
    std::map<const Assembly*, std::size_t> groupOf;
    std::vector<std::shared_ptr<const Assembly>> representatives;
};

StepGroups stepGroups(const Assembly& root);

// Adds the record of a group, after the records of its children's groups;
// `records` maps group index to record index (absent: not yet written).
void kitRecordFromGroup(std::size_t group, const StepGroups& groups, std::map<std::size_t, std::size_t>& records,
    kit::StepWriteModel& model);

} // namespace nkgeo::d3
