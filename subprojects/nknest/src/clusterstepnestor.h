#pragma once
// The general strategy with clusters: parts needed many times are first
// pre-nested as rigid blocks of copies in a small rectangle, and each new
// sheet is one search over the open quantities, most of a large one as blocks.

#include "stepnestor.h"

#include <nkgeo/d2/innerouterpolygon.h>

#include <nknest/partcounter.h>
#include <nknest/records.h>

#include <cstdint>
#include <vector>

namespace nknest::nesting {

// Copies of one part placed relative to the block's own origin.
struct Cluster {
    std::vector<api::NestedPart> placements;
    // The convex hull of the copies, with every copy's holes.
    nkgeo::d2::InnerOuterPolygon outline;
    std::uint32_t inputIndex = 0;
    // The outline's records, kept from one step to the next.
    api::PreprocessedData preprocessed;
};

class ClusterStepNestor {
public:
    // Pre-nests the clusters; the input's pre-step result is not used, as
    // every step solves a reduced problem of its own.
    explicit ClusterStepNestor(PreparedInput input);

    // As StepNestor::step: sheets added, 0 when nothing more can be added.
    std::int64_t step(std::int64_t sheetsLeft);

    PreparedInput input;
    std::vector<Cluster> clusters;
    PartCounter counter;
    // Placements refer to the input's parts, clusters expanded into copies.
    std::vector<api::Nesting> nestings;

private:
    std::vector<std::int64_t> lastOnSheet_;
};

} // namespace nknest::nesting
