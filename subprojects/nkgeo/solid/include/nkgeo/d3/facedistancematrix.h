#pragma once
// Distances between faces of one body that lie at a constant distance from
// each other (the two sides of a sheet, the inside and outside of a bend),
// measured on the body's mesh once per ordered pair and then remembered.

#include <nkgeo/d3/descriptors.h>

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace nkgeo::d3 {

class Brep;

class FaceDistanceMatrix {
public:
    // Returned for faces that are not at a constant distance.
    static constexpr double noDistance = std::numeric_limits<double>::max();

    FaceDistanceMatrix(std::shared_ptr<const Brep> body, double tolerance);

    // Samples face row and measures to face col; the entry (col, row) is a
    // separate one. Several threads may ask at once. Faces beyond the body's
    // count throw std::out_of_range.
    double distance(FaceDescriptor row, FaceDescriptor col);
    double distance(FaceUseDescriptor a, FaceUseDescriptor b);
    double computeDistance(FaceDescriptor row, FaceDescriptor col) const;

    const double tolerance;

private:
    std::shared_ptr<const Brep> m_body;
    // Only the entries asked for: memory grows with use, not with the square of the face count.
    std::map<std::pair<std::uint32_t, std::uint32_t>, double> m_values;
    std::unique_ptr<std::mutex> m_lock;
};

// A sheet's cache of face distances.
using FaceDistanceCache = FaceDistanceMatrix;

} // namespace nkgeo::d3
