#pragma once
// The records that go into and come out of one nesting run.
//
// The driver and the engine grew up with two vocabularies; this file is the one
// set of names, and the older driver names map onto it as follows:
//
//   NestingSetup                      -> api::GlobalSettings
//     boundary / capacity             ->   targetBoundary / maxWeight
//     useClusters                     ->   nestClusters
//     searchSizeA / searchSizeB       ->   populationSize / eliteCount
//     timeLimitUs                     ->   timeLimit (microseconds)
//     generationLimitA / B            ->   generationLimit / stagnationLimit
//     terminationFlag                 ->   stopWhenComplete
//   PreparedPart (load)               -> api::InputIop (mass)
//   PreprocessedShape                 -> api::PreprocessedIopImpl
//   NestResult                        -> api::Result
//   Part.load, Boundary.capacity      -> Part.mass, Boundary.maxWeight
//   NestedPart.transformation         -> api::NestedPart.placement
//   NestingEntry                      -> SheetNesting
//     repetitions                     ->   multiplicity
//   NestingProblem                    -> nesting::PreparedInput
//     setup / polygonInformation      ->   settings / preStepResult
//   SequentialNestor                  -> nesting::StepNestor
//   ClusterNestor                     -> nesting::ClusterStepNestor
//   PartCluster                       -> nesting::Cluster
//     members                         ->   placements
//   nesting::InputState (demand)      -> PartCounter
//   countPartPlacements               -> countPlacements
//   normalizedRotations               -> normalizedAngles
//   rotationCoordinateSystem          -> rotationAboutOrigin

#include <nkcore/classversions.h>
#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/d2/polygon.h>
#include <nkgeo/nest/sumtoolarge.h>

#include <cereal/cereal.hpp>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace nknest {

struct Boundary {
    nkgeo::d2::Polygon polygon;
    double area = 0.0;
    double maxWeight = 0.0;
};

struct MultiBoundary {
    std::vector<Boundary> boundaries;
};

struct Part {
    nkgeo::d2::InnerOuterPolygon iop;
    double area = 0.0;
    double mass = 0.0;
    std::int32_t inputIndex = 0;
};

struct MultiPart {
    std::vector<Part> parts;
};

// The result's names for the two records.
using ResultPart = Part;
using ResultBoundary = Boundary;

namespace api {

struct NestedPart {
    // Index into the result's parts.
    std::uint32_t partIndex = 0;
    // Maps the part's own coordinates into the boundary's.
    nkgeo::CoordinateSystem2d placement;
};

struct Nesting {
    std::int32_t boundaryIndex = 0;
    std::vector<NestedPart> nestedParts;
    // Number of sheets cut with this layout.
    std::int32_t multiplicity = 0;
};

struct Result {
    MultiPart parts;
    MultiBoundary boundaries;
    std::vector<Nesting> nestings;
};

struct GlobalSettings {
    // 0 staircase shapes, 1 arbitrary polygons; both are searched with the same
    // polygons here, so the list only says how many searches run.
    std::vector<std::int32_t> angleConcepts { 0 };
    nkgeo::d2::Polygon targetBoundary;
    double boundaryArea = 0.0;
    double maxWeight = 0.0;
    double nestingDistance = 0.0;
    bool keepHoles = true;
    bool nestClusters = true;
    bool requireAllPlaceable = true;
    std::int32_t populationSize = 150;
    std::int32_t eliteCount = 10;
    // Microseconds per search; 0 turns the limit off, a negative value is refused.
    std::int64_t timeLimit = 10000000;
    // The time limit bounds the whole call instead: the preparation of the
    // parts and their no-fit tables count against it, a call whose time ends
    // before the tables are made finds no layout, and each sheet's search has
    // what is left (at least its first layout). For callers that give a time
    // budget for the call; work steps that must always get a layout leave it
    // off.
    bool timeLimitBoundsCall = false;
    std::int32_t generationLimit = 50;
    std::int32_t stagnationLimit = 10;
    bool stopWhenComplete = false;
    // 0 uses one worker per core this process may run on.
    std::int32_t threadCount = 0;
    double polygonizationTolerance = 1.0;
    // Every Minkowski sum of the nesting (no-fit and inner-fit regions, the
    // growth by the distance) whose convolution crosses itself more often is
    // refused, and the nesting with it (NestingInputError).
    std::size_t maxSumCrossings = nkgeo::d2::defaultMaxSumCrossings;
    // A nesting one of whose sheets would hold more part copies
    // (sheetinstances.h) is refused before it starts (InstanceCountRefusedError);
    // none is refused unless the caller sets a limit.
    std::int64_t maxSheetInstances = std::numeric_limits<std::int64_t>::max();

    GlobalSettings() = default;
    // Sets boundaryArea from the polygon.
    explicit GlobalSettings(nkgeo::d2::Polygon boundary);
    GlobalSettings(
        std::vector<std::int32_t> concepts, nkgeo::d2::Polygon boundary, double distance, double weightLimit);
};

struct PreprocessedIopImpl;

// A shared, immutable record of one part in one rotation (preprocessing.h).
class PreprocessedIop {
public:
    PreprocessedIop() = default;
    explicit PreprocessedIop(std::shared_ptr<const PreprocessedIopImpl> record)
        : record_(std::move(record))
    {
    }
    const std::shared_ptr<const PreprocessedIopImpl>& get() const { return record_; }
    const PreprocessedIopImpl& operator*() const { return *record_; }
    const PreprocessedIopImpl* operator->() const { return record_.get(); }

private:
    std::shared_ptr<const PreprocessedIopImpl> record_;
};

// A part's polygon and the records computed for it so far, in creation order.
struct PreprocessedData {
    nkgeo::d2::InnerOuterPolygon iop;
    std::vector<PreprocessedIop> variants;
};

struct InputIop {
    nkgeo::d2::InnerOuterPolygon iop;
    std::int32_t minCount = 1;
    std::int32_t maxCount = 1;
    // Allowed rotations in radians about the part's own origin.
    std::vector<double> rotations { 0.0 };
    // Reused by every later preparation of the part; may start empty.
    PreprocessedData preprocessed;
    double area = 0.0;
    double mass = 0.0;
    std::int32_t inputIndex = 0;
};

} // namespace api

namespace nesting {

struct Input {
    std::vector<api::InputIop> parts;
};

} // namespace nesting

// One laid-out sheet while the driver fills sheets.
struct SheetNesting {
    std::vector<api::NestedPart> placements;
    std::int32_t multiplicity = 0;
};

std::int64_t countPlacements(std::uint32_t partIndex, const SheetNesting& sheet);
// The placements of the part on one sheet layout, whatever its multiplicity.
inline std::int64_t countPartPlacements(std::uint32_t partIndex, const SheetNesting& sheet)
{
    return countPlacements(partIndex, sheet);
}
// The placements of the part over the layouts, each layout counted once whatever its multiplicity.
std::int64_t countPlacements(std::uint32_t partIndex, const std::vector<api::Nesting>& nestings);
std::int64_t countEntryPlacements(std::uint32_t partIndex, const std::vector<SheetNesting>& sheets);
// The sheets the layouts fill: the sum of their multiplicities.
std::int64_t totalSheets(const std::vector<SheetNesting>& sheets);
// The layouts on the one boundary (index 0), in order.
std::vector<api::Nesting> toApiNestings(const std::vector<SheetNesting>& sheets);

} // namespace nknest

// The class versions of these records, from the one table of them.
NK_CLASS_VERSION(nknest::nesting::Input)
NK_CLASS_VERSION(nknest::api::GlobalSettings)
NK_CLASS_VERSION(nknest::api::InputIop)
NK_CLASS_VERSION(nknest::api::PreprocessedIop)
NK_CLASS_VERSION(nknest::api::PreprocessedData)
NK_CLASS_VERSION(nknest::api::NestedPart)
NK_CLASS_VERSION(nknest::api::Nesting)
