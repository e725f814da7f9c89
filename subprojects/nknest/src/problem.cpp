#include "problem.h"

#include "conversion.h"
#include "freecorner.h"

#include <nkcore/nkstd/pooled/hardwareconcurrency.h>
#include <nkcore/nkstd/pooled/pool.h>
#include <nkgeo/nest/integerpolygon.h>
#include <nkgeo/nest/intpolygonset.h>
#include <nkgeo/nest/intrings.h>
#include <nkgeo/nest/minkowskisum.h>
#include <nkgeo/nest/rectilinear.h>

#include <fmt/format.h>
#include <nknest/fittingvariant.h>
#include <nknest/innerfit.h>
#include <nknest/integersimplification.h>
#include <nknest/nestexception.h>
#include <nknest/preprocessing.h>
#include <nknest/rectilinearsimplification.h>
#include <nknest/rotations.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>
#include <optional>
#include <string>
#include <utility>

namespace nknest::detail {

using nkgeo::d2::BoostPolygon;
using nkgeo::d2::IntBox;
using nkgeo::d2::IntPoint;
using nkgeo::d2::IntRing;

namespace {

// Below this side the grid scale would divide by (nearly) zero.
constexpr double smallestBoundarySide = 1e-6;

bool isFinite(const nkgeo::d2::Polygon& polygon)
{
    for (const auto& p : polygon.polyline()) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y())) {
            return false;
        }
    }
    return true;
}

} // namespace

void checkInput(const std::vector<api::InputIop>& parts, const api::GlobalSettings& settings)
{
    if (!isFinite(settings.targetBoundary)) {
        throw NestingInputError("nesting boundary has non-finite coordinates");
    }
    const auto& box = settings.targetBoundary.boundingBox();
    const double width = box.upper.x() - box.lower.x();
    const double height = box.upper.y() - box.lower.y();
    if (!(width >= smallestBoundarySide) || !(height >= smallestBoundarySide)) {
        throw NestingInputError("nesting boundary is degenerate: its box must be at least 1e-6 wide and high");
    }
    if (settings.timeLimit < 0) {
        throw NestingInputError("nesting time limit is negative: " + std::to_string(settings.timeLimit));
    }
    if (!std::isfinite(settings.nestingDistance) || settings.nestingDistance < 0.0) {
        throw NestingInputError("nesting distance must be finite and not negative");
    }
    if (!std::isfinite(settings.polygonizationTolerance) || settings.polygonizationTolerance <= 0.0) {
        throw NestingInputError("nesting polygonization tolerance must be finite and positive");
    }
    if (settings.threadCount < 0) {
        throw NestingInputError("nesting thread count is negative");
    }
    for (const auto& part : parts) {
        const std::string which = "nesting part " + std::to_string(part.inputIndex) + ": ";
        if (part.minCount < 0 || part.maxCount < part.minCount) {
            throw NestingInputError(which + "counts must satisfy 0 <= minCount <= maxCount");
        }
        for (double r : part.rotations) {
            if (!std::isfinite(r)) {
                throw NestingInputError(which + "rotation angles must be finite");
            }
        }
        bool finite = isFinite(part.iop.outerPolygon);
        for (const auto& hole : part.iop.innerPolygons) {
            finite = finite && isFinite(hole);
        }
        if (!finite) {
            throw NestingInputError(which + "coordinates must be finite");
        }
    }
}

BoostPolygon<int> negated(const BoostPolygon<int>& polygon)
{
    auto flip = [](const IntRing& ring) {
        IntRing out;
        out.reserve(ring.size());
        for (const auto& p : ring) {
            out.push_back({ -p.x, -p.y });
        }
        return out;
    };
    BoostPolygon<int> result;
    result.outer = flip(polygon.outer);
    for (const auto& hole : polygon.holes) {
        result.holes.push_back(flip(hole));
    }
    return result;
}

IntRing boxRing(const IntBox& b)
{
    return IntRing { { b.minX, b.minY }, { b.maxX, b.minY }, { b.maxX, b.maxY }, { b.minX, b.maxY } };
}

// Translations of the moving polygon (given reflected, with its box) that put
// it wholly inside the counter-clockwise ring: the positions that keep its box
// in the ring's box, less those at which it overlaps the part of that box
// outside the ring.
nkgeo::d2::IntPolygonSet fitsInRing(
    const IntRing& ring, const BoostPolygon<int>& movingReflected, const IntBox& movingBox, std::size_t maxCrossings)
{
    nkgeo::d2::IntPolygonSet free;
    const IntBox hb = nkgeo::d2::boundingBox(ring);
    const IntBox fit { hb.minX - movingBox.minX, hb.minY - movingBox.minY, hb.maxX - movingBox.maxX,
        hb.maxY - movingBox.maxY };
    if (fit.minX >= fit.maxX || fit.minY >= fit.maxY) {
        return free;
    }
    nkgeo::d2::IntPolygonSet outside;
    outside.insert(boxRing(hb));
    nkgeo::d2::IntPolygonSet inside;
    inside.insert(ring);
    outside.subtract(inside);
    nkgeo::d2::IntPolygonSet forbidden;
    for (const auto& pocket : outside.polygonsWithHoles()) {
        forbidden.insert(
            nkgeo::d2::minkowskiSum(pocket, movingReflected, nkgeo::d2::defaultMaxRingPoints, maxCrossings));
    }
    free.insert(boxRing(fit));
    free.subtract(forbidden);
    return free;
}

namespace {

IntRing counterClockwise(IntRing ring)
{
    if (nkgeo::d2::orientation(ring) < 0) {
        std::reverse(ring.begin(), ring.end());
    }
    return ring;
}

// Translations that put the moving polygon into one of the fixed polygon's holes.
nkgeo::d2::IntPolygonSet fitIntoHoles(const BoostPolygon<int>& fixed, const BoostPolygon<int>& movingReflected,
    const IntBox& movingBox, std::size_t maxCrossings)
{
    nkgeo::d2::IntPolygonSet fits;
    for (const auto& hole : fixed.holes) {
        if (hole.size() >= 3) {
            fits.unite(fitsInRing(counterClockwise(hole), movingReflected, movingBox, maxCrossings));
        }
    }
    return fits;
}

} // namespace

double integerScale(const api::GlobalSettings& settings)
{
    const auto& box = settings.targetBoundary.boundingBox();
    const double side = std::max(box.upper.x() - box.lower.x(), box.upper.y() - box.lower.y());
    return nkgeo::d2::nestingScaleRange / side;
}

namespace {

constexpr std::size_t maxCoordinates = 16;

std::int64_t maxPocketDoubleArea(double scale)
{
    return static_cast<std::int64_t>(std::trunc(1500.0 * scale));
}

double maxChordSquaredLength(double scale)
{
    return 1000.0 * scale;
}

std::vector<Variant> variantsOf(
    const api::InputIop& part, const api::GlobalSettings& settings, const IntBox& boundary, std::int32_t angleConcept)
{
    if (part.iop.area() <= 0.0) {
        return {};
    }
    const double scale = integerScale(settings);
    // The part's earlier records are reused; whatever is missing is made here.
    const api::PreprocessedData data = preprocess(part.iop, part.rotations, settings, part.preprocessed);
    std::vector<Variant> result;
    for (double angle : normalizedAngles(part.rotations)) {
        const auto record = findPreprocessed(data, angle, settings);
        if (!record) {
            continue;
        }
        const BoostPolygon<int>& polygon = (*record)->polygon;
        if (polygon.outer.size() < 3) {
            continue;
        }
        Variant v;
        // The record's own angle: its polygon is turned by exactly that.
        v.angle = (*record)->angle;
        const IntBox box = nkgeo::d2::boundingBox(polygon);
        v.area2 = std::abs(nkgeo::d2::area(polygon));
        if (std::int64_t { box.maxX } - box.minX > std::int64_t { boundary.maxX } - boundary.minX
            || std::int64_t { box.maxY } - box.minY > std::int64_t { boundary.maxY } - boundary.minY || v.area2 == 0) {
            continue;
        }
        if (angleConcept == 0) {
            v.shape = (*record)->hasShape(0) ? conceptShape((*record)->rectilinearShape, polygon, scale)
                                             : conceptShape(polygon, 0, scale);
        } else {
            v.shape = (*record)->hasShape(1) ? (*record)->arbitraryShape : conceptShape(polygon, 1, scale);
        }
        v.box = nkgeo::d2::boundingBox(v.shape);
        result.push_back(std::move(v));
    }
    return result;
}

// The coarse form of a staircase: its rings with at most a few coordinates
// each, pockets up to the given doubled area and chords up to the given
// squared length filled, the outer ring grown and the holes shrunk.
nkgeo::d2::RectilinearPolygonWithHoles rectilinearRingData(const nkgeo::d2::RectilinearPolygonWithHoles& polygon,
    std::int64_t maxPocketDoubleArea, double maxChordSquaredLength, bool shrink, std::size_t maxCoordinates)
{
    return simplification::simplifyPolygon(polygon, maxPocketDoubleArea, maxChordSquaredLength, shrink, maxCoordinates);
}

// The same for a polygon of any edges.
BoostPolygon<int> ringData(const BoostPolygon<int>& polygon, std::int64_t maxPocketDoubleArea,
    double maxChordSquaredLength, bool shrink, std::size_t maxPoints)
{
    return simplification::simplifyPolygon(polygon, maxPocketDoubleArea, maxChordSquaredLength, shrink, maxPoints);
}

} // namespace

nkgeo::d2::RectilinearPolygonWithHoles angleConcept0Data(const BoostPolygon<int>& shape, double scale)
{
    return rectilinearRingData(nkgeo::d2::toRectilinearPolygon(shape, false), maxPocketDoubleArea(scale),
        maxChordSquaredLength(scale), false, maxCoordinates);
}

BoostPolygon<int> angleConcept1Data(const BoostPolygon<int>& shape, double scale)
{
    BoostPolygon<int> clean = nkgeo::d2::removeCollinearPoints(shape);
    // A clockwise outer ring would be taken for a small hole and dropped.
    if (nkgeo::d2::area(clean.outer) < 0) {
        std::reverse(clean.outer.begin(), clean.outer.end());
    }
    BoostPolygon<int> result
        = ringData(clean, maxPocketDoubleArea(scale), maxChordSquaredLength(scale), false, maxCoordinates);
    // Nothing coarse enough that still covers the shape: the shape itself.
    if (result.outer.size() < 3 || nkgeo::d2::area(result.outer) == 0) {
        return shape;
    }
    return result;
}

BoostPolygon<int> conceptShape(
    const nkgeo::d2::RectilinearPolygonWithHoles& stairs, const BoostPolygon<int>& shape, double /*scale*/)
{
    BoostPolygon<int> result;
    result.outer = IntRing(nkgeo::d2::toPoints(stairs.outer));
    for (const auto& hole : stairs.holes) {
        result.holes.emplace_back(nkgeo::d2::toPoints(hole));
    }
    if (result.outer.size() < 3 || nkgeo::d2::area(result.outer) == 0) {
        return shape;
    }
    return result;
}

// The coarse form a concept searches with: the staircase around the shape (0)
// or at most 16 points around it (1). Both only grow the region, so whatever
// keeps the coarse forms apart keeps the shapes apart; positions are tested
// against a few edges instead of every polygonized point.
BoostPolygon<int> conceptShape(const BoostPolygon<int>& shape, std::int32_t angleConcept, double scale)
{
    if (angleConcept == 0) {
        return conceptShape(angleConcept0Data(shape, scale), shape, scale);
    }
    return angleConcept1Data(shape, scale);
}

namespace {

// A hole smaller than every part holds none of them and only costs time in
// every no-fit job. The doubled areas stay those of the shapes as they came,
// so that the search sees the same parts.
void removeSmallHoles(std::vector<PartVariants>& parts)
{
    std::vector<std::vector<presteps::IntegerFittingVariant>> records;
    records.reserve(parts.size());
    for (const auto& pv : parts) {
        std::vector<presteps::IntegerFittingVariant> variants;
        variants.reserve(pv.variants.size());
        for (const auto& v : pv.variants) {
            variants.push_back({ v.shape, rotationAboutOrigin(v.angle) });
        }
        records.push_back(std::move(variants));
    }
    std::vector<std::vector<presteps::IntegerFittingVariant>> kept;
    kept.reserve(records.size());
    presteps::removeSmallHoles(records.begin(), records.end(), kept, presteps::smallestOuterArea(records));
    for (std::size_t p = 0; p < parts.size(); ++p) {
        for (std::size_t v = 0; v < parts[p].variants.size(); ++v) {
            parts[p].variants[v].shape = std::move(kept[p][v].polygon);
        }
    }
}

// The target boundary on the nesting grid of the given scale, rounded
// inwards: whatever lies inside the integer boundary lies inside the real one.
IntRing integerBoundaryRing(const api::GlobalSettings& settings, double scale)
{
    return nkgeo::d2::toIntegerPolygon(
        settings.targetBoundary, std::max(0.1, settings.polygonizationTolerance), scale, true)
        .ring;
}

// Concept 0 places within a staircase lying inside the boundary, so that its
// free translations stay staircases; concept 1 takes the ring itself.
IntRing conceptBoundaryRing(const IntRing& outer, std::int32_t angleConcept)
{
    if (angleConcept != 0) {
        return outer;
    }
    if (isAxisParallel(outer)) {
        return nkgeo::d2::removeCollinearPoints(outer);
    }
    IntRing stairs(nkgeo::d2::toPoints(nkgeo::d2::rectilinearApproximation(outer, true)));
    if (stairs.size() < 4 || nkgeo::d2::area(stairs) == 0) {
        return {};
    }
    if (nkgeo::d2::orientation(stairs) < 0) {
        std::reverse(stairs.begin(), stairs.end());
    }
    return stairs;
}

struct VariantInnerFitResult {
    std::vector<IntRing> regions;
    IntBox box;
    std::array<IntPoint, 2> corners;
};

// The inner-fit regions of one variant, each reduced to a few corners on the
// inside only, so that every translation left still keeps the variant in the
// boundary. None when no region with area is left.
std::optional<VariantInnerFitResult> innerFitOf(const IntRing& boundary, const BoostPolygon<int>& shape,
    std::int32_t angleConcept, double scale, std::size_t maxCrossings)
{
    if (boundary.size() < 3) {
        return std::nullopt;
    }
    const IntBox boundaryBox = nkgeo::d2::boundingBox(boundary);
    const IntBox shapeBox = nkgeo::d2::boundingBox(shape.outer);
    if (std::int64_t { boundaryBox.maxX } - boundaryBox.minX < std::int64_t { shapeBox.maxX } - shapeBox.minX
        || std::int64_t { boundaryBox.maxY } - boundaryBox.minY < std::int64_t { shapeBox.maxY } - shapeBox.minY) {
        return std::nullopt;
    }
    VariantInnerFitResult fit;
    nkgeo::d2::IntPolygonSet set;
    for (const IntRing& region : presteps::innerFitRegions(boundary, shape, maxCrossings)) {
        IntRing ring;
        if (angleConcept == 0 && isAxisParallel(region)) {
            const nkgeo::d2::RectilinearPolygon stairs(region);
            ring = IntRing(nkgeo::d2::toPoints(
                simplification::simplifyRing(stairs, nkgeo::d2::area(stairs) < 0, true, maxCoordinates)));
        } else {
            ring = simplification::simplifyRing(
                region, maxPocketDoubleArea(scale), maxChordSquaredLength(scale), true, maxCoordinates);
        }
        if (ring.size() < 3 || nkgeo::d2::area(ring) <= 0) {
            continue;
        }
        set.insert(ring);
        fit.regions.push_back(std::move(ring));
    }
    const auto pieces = set.polygonsWithHoles();
    const auto leftmost = cornerOfSmallestPieces(pieces, 0);
    const auto lowest = cornerOfSmallestPieces(pieces, 1);
    if (!leftmost || !lowest) {
        return std::nullopt;
    }
    fit.corners = { *leftmost, *lowest };
    fit.box = nkgeo::d2::boundingBox(fit.regions.front());
    for (const IntRing& ring : fit.regions) {
        const IntBox b = nkgeo::d2::boundingBox(ring);
        fit.box = { std::min(fit.box.minX, b.minX), std::min(fit.box.minY, b.minY), std::max(fit.box.maxX, b.maxX),
            std::max(fit.box.maxY, b.maxY) };
    }
    return fit;
}

// The compact form of a ring whose edges are all axis-parallel; none otherwise.
std::optional<nkgeo::d2::RectilinearPolygon> staircaseOf(const IntRing& ring)
{
    const IntRing clean = nkgeo::d2::removeCollinearPoints(ring);
    if (clean.size() < 4 || clean.size() % 2 != 0 || !isAxisParallel(clean)) {
        return std::nullopt;
    }
    nkgeo::d2::RectilinearPolygon stairs(clean);
    if (nkgeo::d2::area(stairs) != nkgeo::d2::area(clean)) {
        return std::nullopt;
    }
    return stairs;
}

// Staircases are searched with axis-parallel sets, which subtract far faster
// than general ones; a problem holding any other edge keeps the general sets.
void addStaircaseForms(Problem& problem, const std::vector<std::uint64_t>& counts)
{
    VariantTable<std::vector<nkgeo::d2::RectilinearPolygon>> innerFits(counts);
    for (std::size_t i = 0; i < problem.innerFitSets.entries.size(); ++i) {
        for (const IntRing& ring : problem.innerFitSets.entries[i]) {
            auto stairs = staircaseOf(ring);
            if (!stairs) {
                return;
            }
            innerFits.entries[i].push_back(std::move(*stairs));
        }
    }
    VariantPairTable<std::vector<nkgeo::d2::RectilinearPolygonWithHoles>> noFits(counts);
    for (std::size_t i = 0; i < problem.noFitPolygons.entries.size(); ++i) {
        for (const BoostPolygon<int>& piece : problem.noFitPolygons.entries[i]) {
            if (piece.outer.empty()) {
                continue;
            }
            nkgeo::d2::RectilinearPolygonWithHoles stairs;
            auto outer = staircaseOf(piece.outer);
            if (!outer) {
                return;
            }
            stairs.outer = std::move(*outer);
            for (const IntRing& hole : piece.holes) {
                auto h = staircaseOf(hole);
                if (!h) {
                    return;
                }
                stairs.holes.push_back(std::move(*h));
            }
            noFits.entries[i].push_back(std::move(stairs));
        }
    }
    problem.rectilinearInnerFitSets = std::move(innerFits);
    problem.rectilinearNoFitPolygons = std::move(noFits);
    problem.staircases = true;
}

} // namespace

std::vector<BoostPolygon<int>> Problem::noFitOf(std::uint64_t fixed, std::uint64_t moving) const
{
    bool reflected = false;
    std::vector<BoostPolygon<int>> pieces = noFitOf(fixed, moving, reflected);
    if (reflected) {
        for (auto& piece : pieces) {
            piece = negated(piece);
        }
    }
    return pieces;
}

unsigned workerCount(std::int32_t threadCount)
{
    if (threadCount > 0) {
        return static_cast<unsigned>(threadCount);
    }
    return nkstd::pooled::hardwareConcurrency();
}

namespace {

// The inner-fit and no-fit tables of the problem's fitting variants.
void addFitTables(Problem& problem, const std::vector<std::uint64_t>& counts,
    std::vector<VariantInnerFitResult>& flatFits, std::int32_t angleConcept, unsigned threads, std::size_t maxCrossings,
    const Deadline& deadline);

} // namespace

Problem buildProblem(const std::vector<api::InputIop>& parts, const api::GlobalSettings& settings, unsigned threads,
    std::int32_t angleConcept, const Deadline& deadline)
{
    checkInput(parts, settings);
    Problem problem;
    problem.scale = integerScale(settings);

    const auto boundaryRing = integerBoundaryRing(settings, problem.scale);
    if (boundaryRing.size() < 3 || nkgeo::d2::area(boundaryRing) == 0) {
        throw NestingInputError("nesting boundary encloses no area on the nesting grid: its own area is "
            + fmt::format("{}", std::abs(settings.targetBoundary.signedArea())));
    }
    IntRing outer = boundaryRing;
    if (nkgeo::d2::orientation(outer) < 0) {
        std::reverse(outer.begin(), outer.end());
    }
    problem.boundaryRing = conceptBoundaryRing(outer, angleConcept);
    // A boundary too thin for a staircase leaves every part without a place.
    problem.boundary
        = problem.boundaryRing.empty() ? nkgeo::d2::boundingBox(outer) : nkgeo::d2::boundingBox(problem.boundaryRing);
    problem.boundaryArea2 = std::abs(nkgeo::d2::area(problem.boundaryRing.empty() ? outer : problem.boundaryRing));
    problem.boundaryArea = std::abs(settings.targetBoundary.signedArea());
    problem.maxWeight = settings.maxWeight;

    // Compared before the growth becomes an integer: a distance whose growth
    // has no 64-bit value would wrap to a negative growth, which means none.
    if (!(std::ceil(0.5 * settings.nestingDistance * problem.scale) + 1 <= nkgeo::d2::nestingScaleRange)) {
        throw NestingInputError("nesting distance is larger than the boundary");
    }
    problem.parts.reserve(parts.size());
    for (const auto& part : parts) {
        if (deadline.stopsTables()) {
            throw TimeRanOut();
        }
        PartVariants pv;
        pv.area = part.iop.area();
        pv.mass = part.mass;
        pv.variants = variantsOf(part, settings, problem.boundary, angleConcept);
        problem.parts.push_back(std::move(pv));
    }
    // The coarse shapes only ever lose holes here, so they still cover the parts.
    removeSmallHoles(problem.parts);

    // Where each variant lies inside the boundary at all. A variant that fits
    // the boundary's box may still fit nowhere inside a boundary that is no
    // rectangle; such a variant is no rotation to search.
    // Once the time has passed, the jobs left return nothing and the build
    // ends below, so that no table made in part is ever searched.
    auto innerFitJob = [&](const std::size_t& p) {
        std::vector<std::optional<VariantInnerFitResult>> fits;
        if (deadline.stopsTables()) {
            return fits;
        }
        // A part heavier than the boundary takes fits in no rotation (a NaN
        // mass or limit fits none either).
        if (!(settings.maxWeight >= parts[p].mass)) {
            fits.resize(problem.parts[p].variants.size());
            return fits;
        }
        for (const auto& v : problem.parts[p].variants) {
            fits.push_back(
                innerFitOf(problem.boundaryRing, v.shape, angleConcept, problem.scale, settings.maxSumCrossings));
        }
        return fits;
    };
    std::vector<std::size_t> partIndices(problem.parts.size());
    std::iota(partIndices.begin(), partIndices.end(), std::size_t { 0 });
    std::vector<std::vector<std::optional<VariantInnerFitResult>>> innerFits;
    if (threads != 1 && partIndices.size() > 19) {
        nkstd::pooled::Pool<std::size_t, std::vector<std::optional<VariantInnerFitResult>>, decltype(innerFitJob)> pool(
            threads, innerFitJob);
        innerFits = pool.run(partIndices);
    } else {
        for (const std::size_t p : partIndices) {
            innerFits.push_back(innerFitJob(p));
        }
    }
    if (deadline.stopsTables()) {
        throw TimeRanOut();
    }
    std::vector<VariantInnerFitResult> flatFits;
    for (std::size_t p = 0; p < problem.parts.size(); ++p) {
        auto& variants = problem.parts[p].variants;
        std::size_t kept = 0;
        for (std::size_t v = 0; v < variants.size(); ++v) {
            if (innerFits[p][v]) {
                if (kept != v) {
                    variants[kept] = std::move(variants[v]);
                }
                ++kept;
                flatFits.push_back(std::move(*innerFits[p][v]));
            }
        }
        variants.erase(variants.begin() + static_cast<std::ptrdiff_t>(kept), variants.end());
    }

    std::vector<std::uint64_t> counts;
    counts.reserve(problem.parts.size());
    for (const auto& pv : problem.parts) {
        counts.push_back(pv.variants.size());
    }
    // Every pair of rotations gets a no-fit region before the search starts:
    // the tables grow with the square of the rotations, as far as memory holds them.
    try {
        addFitTables(problem, counts, flatFits, angleConcept, threads, settings.maxSumCrossings, deadline);
    } catch (const std::bad_alloc&) {
        const std::uint64_t variantCount = std::accumulate(counts.begin(), counts.end(), std::uint64_t { 0 });
        throw NestingInputError("nesting parts have " + std::to_string(variantCount)
            + " fitting rotations together: the no-fit regions of their "
            + std::to_string(variantCount * (variantCount + 1) / 2) + " pairs do not fit in memory");
    } catch (const nkgeo::d2::SumTooLarge& e) {
        throw SumRefusedError("a no-fit region of two nesting parts is refused: " + e.what());
    }
    return problem;
}

namespace {

void addFitTables(Problem& problem, const std::vector<std::uint64_t>& counts,
    std::vector<VariantInnerFitResult>& flatFits, std::int32_t angleConcept, unsigned threads, std::size_t maxCrossings,
    const Deadline& deadline)
{
    std::vector<const Variant*> flat;
    for (const auto& pv : problem.parts) {
        for (const auto& v : pv.variants) {
            flat.push_back(&v);
        }
    }
    const std::size_t n = flat.size();
    std::vector<BoostPolygon<int>> reflected;
    reflected.reserve(n);
    for (const Variant* v : flat) {
        reflected.push_back(negated(v->shape));
    }

    // One job per unordered pair; the other order of a pair is the
    // reflection of the sum.
    struct NfpConfig {
        std::size_t a = 0;
        std::size_t b = 0;
    };
    // What one job gives: the no-fit pieces of its pair, in the problem's coarse form.
    using NoFitInfo = std::vector<BoostPolygon<int>>;
    std::vector<NfpConfig> jobs;
    jobs.reserve(n * (n + 1) / 2);
    for (std::size_t b = 0; b < n; ++b) {
        for (std::size_t a = 0; a <= b; ++a) {
            jobs.push_back({ a, b });
        }
    }
    auto noFitJob = [&](const NfpConfig& job) -> NoFitInfo {
        if (deadline.stopsTables()) {
            return {};
        }
        const Variant& a = *flat[job.a];
        const Variant& b = *flat[job.b];
        BoostPolygon<int> sum = nkgeo::d2::noFitPolygonWithHoles(
            a.shape, reflected[job.b], nkgeo::d2::defaultMaxRingPoints, maxCrossings);
        if (a.shape.holes.empty() && b.shape.holes.empty()) {
            return NoFitInfo { conceptShape(sum, angleConcept, problem.scale) };
        }
        // One part inside a hole of the other does not overlap it.
        nkgeo::d2::IntPolygonSet region;
        region.insert(sum);
        region.subtract(fitIntoHoles(a.shape, reflected[job.b], b.box, maxCrossings));
        nkgeo::d2::IntPolygonSet reverse;
        for (const auto& piece : fitIntoHoles(b.shape, reflected[job.a], a.box, maxCrossings).polygonsWithHoles()) {
            reverse.insert(negated(piece));
        }
        region.subtract(reverse);
        NoFitInfo pieces = region.polygonsWithHoles();
        for (auto& piece : pieces) {
            piece = conceptShape(piece, angleConcept, problem.scale);
        }
        return pieces;
    };

    problem.innerFitSets = VariantTable<std::vector<IntRing>>(counts);
    problem.innerFitBoxes = VariantTable<IntBox>(counts);
    problem.openCorners = VariantTable<std::array<IntPoint, 2>>(counts);
    for (std::size_t i = 0; i < flatFits.size(); ++i) {
        problem.innerFitSets.entries[i] = std::move(flatFits[i].regions);
        problem.innerFitBoxes.entries[i] = flatFits[i].box;
        problem.openCorners.entries[i] = flatFits[i].corners;
    }
    problem.noFitPolygons = VariantPairTable<std::vector<BoostPolygon<int>>>(counts);
    std::vector<NoFitInfo> sums;
    // Threads pay off only for more than a handful of sums.
    if (threads != 1 && jobs.size() > 19) {
        nkstd::pooled::Pool<NfpConfig, NoFitInfo, decltype(noFitJob)> pool(threads, noFitJob);
        sums = pool.run(jobs);
    } else {
        for (const auto& job : jobs) {
            if (deadline.stopsTables()) {
                throw TimeRanOut();
            }
            sums.push_back(noFitJob(job));
        }
    }
    if (deadline.stopsTables()) {
        throw TimeRanOut();
    }
    // The jobs run in the table's pair order.
    std::move(sums.begin(), sums.end(), problem.noFitPolygons.entries.begin());
    if (angleConcept == 0) {
        addStaircaseForms(problem, counts);
    }
}

} // namespace

bool isAxisParallel(const IntRing& ring)
{
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const IntPoint& a = ring[i];
        const IntPoint& b = ring[(i + 1) % ring.size()];
        if (a.x != b.x && a.y != b.y) {
            return false;
        }
    }
    return true;
}

} // namespace nknest::detail
