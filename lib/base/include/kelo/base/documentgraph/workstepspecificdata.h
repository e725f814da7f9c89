#pragma once
// User settings of a node that belong to its work-step type: the sheets a sheet
// node may use, the joining sequence, the dies chosen per bend.

#include <kelo/base/cam/benddeduction.h>
#include <kelo/base/cam/benddiechoicetype.h>
#include <kelo/base/cam/joining.h>
#include <kelo/base/cam/worksteptype.h>
#include <kelo/base/documentgraph/graphnodeprocessingstate.h>

#include <QString>

#include <cstdint>
#include <variant>
#include <vector>

namespace kelo {

struct SheetFilter {
    std::vector<QString> ids;
    friend bool operator==(const SheetFilter&, const SheetFilter&) = default;
};

struct BendDieChoice : cam::BendDeduction {
    QString upperDieGroupId;
    QString lowerDieGroupId;
    double thickness = 0.;
    BendDieChoiceType type = BendDieChoiceType::database;
    double sharpDeduction = 0.;
};

struct DieChoiceMapEntry {
    std::int32_t bendDescriptor = 0;
    BendDieChoice bendDieChoice;
};

// sharpDeduction takes no part: it is derived, not chosen.
bool operator==(const DieChoiceMapEntry& a, const DieChoiceMapEntry& b);

using DieChoiceMap = std::vector<DieChoiceMapEntry>;

template <cam::WorkStepType T> struct WorkStepSpecificContent {
    friend bool operator==(const WorkStepSpecificContent&, const WorkStepSpecificContent&) = default;
};
template <> struct WorkStepSpecificContent<cam::WorkStepType::sheet> {
    SheetFilter sheetFilter;
    friend bool operator==(const WorkStepSpecificContent&, const WorkStepSpecificContent&) = default;
};
template <> struct WorkStepSpecificContent<cam::WorkStepType::joining> {
    cam::joining::Joining joining;
    friend bool operator==(const WorkStepSpecificContent&, const WorkStepSpecificContent&) = default;
};
template <> struct WorkStepSpecificContent<cam::WorkStepType::sheetBending> {
    DieChoiceMap dieChoiceMap;
    friend bool operator==(const WorkStepSpecificContent&, const WorkStepSpecificContent&) = default;
};

// Index 0 holds nothing; index k + 1 the content of work-step type k.
using WorkStepSpecificData = std::variant<std::monostate, WorkStepSpecificContent<cam::WorkStepType::undefined>,
    WorkStepSpecificContent<cam::WorkStepType::sheet>, WorkStepSpecificContent<cam::WorkStepType::sheetCutting>,
    WorkStepSpecificContent<cam::WorkStepType::joining>, WorkStepSpecificContent<cam::WorkStepType::tubeCutting>,
    WorkStepSpecificContent<cam::WorkStepType::sheetBending>, WorkStepSpecificContent<cam::WorkStepType::userDefined>,
    WorkStepSpecificContent<cam::WorkStepType::userDefinedBase>, WorkStepSpecificContent<cam::WorkStepType::packaging>,
    WorkStepSpecificContent<cam::WorkStepType::transform>, WorkStepSpecificContent<cam::WorkStepType::tube>>;

// The older form, read from old project files only: the sheet content holds the
// bare id list, the bending content one die choice per bend in bend order.
struct LegacyWorkStepSpecificContent {
    std::vector<QString> ids;
};
struct LegacyEmpty { };
using LegacyWorkStepSpecificData = std::variant<std::monostate, LegacyEmpty, LegacyWorkStepSpecificContent, LegacyEmpty,
    WorkStepSpecificContent<cam::WorkStepType::joining>, LegacyEmpty, std::vector<BendDieChoice>, LegacyEmpty,
    LegacyEmpty, LegacyEmpty, LegacyEmpty, LegacyEmpty>;

// The state from which a node whose record changes from current to changed
// must be processed again; Finished when nothing needs redoing. For the sheet
// and bending contents, changed must hold the same alternative as current
// (std::bad_variant_access otherwise).
GraphNodeProcessingState graphNodeProcessingState(
    const WorkStepSpecificData& current, const WorkStepSpecificData& changed);

WorkStepSpecificData convertLegacyWorkStepSpecificData(const LegacyWorkStepSpecificData& legacy);

// The empty alternative with the given index (0, 1, 3, 5, 7, 8, 9, 10 or 11);
// other indexes give index 0.
WorkStepSpecificData emptyWorkStepSpecificData(std::size_t index);

} // namespace kelo
