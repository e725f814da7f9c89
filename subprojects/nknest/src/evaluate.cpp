#include "freecorner.h"
#include "search.h"

#include <nkgeo/nest/intpolygonset.h>
#include <nkgeo/nest/rectilinearregion.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <optional>
#include <tuple>

namespace nknest::detail {

using nkgeo::d2::BoostPolygon;
using nkgeo::d2::IntBox;
using nkgeo::d2::IntPoint;
using nkgeo::d2::IntRing;

namespace {

// Reflected through the origin first when asked, into `out` and its storage.
void translate(IntRing& out, const IntRing& ring, const IntPoint& t, int sign)
{
    out.clear();
    for (const auto& p : ring) {
        out.push_back({ sign * p.x + t.x, sign * p.y + t.y });
    }
}

void translateInto(BoostPolygon<int>& out, const BoostPolygon<int>& polygon, const IntPoint& t, bool reflected)
{
    const int sign = reflected ? -1 : 1;
    translate(out.outer, polygon.outer, t, sign);
    out.holes.resize(polygon.holes.size());
    for (std::size_t h = 0; h < polygon.holes.size(); ++h) {
        translate(out.holes[h], polygon.holes[h], t, sign);
    }
}

bool boxesMeet(const IntBox& a, const IntBox& b)
{
    return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

IntBox shifted(const IntBox& b, const IntPoint& t, bool reflected)
{
    if (reflected) {
        return { t.x - b.maxX, t.y - b.maxY, t.x - b.minX, t.y - b.minY };
    }
    return { b.minX + t.x, b.minY + t.y, b.maxX + t.x, b.maxY + t.y };
}

// Even places hold x coordinates, odd places y coordinates.
void translate(
    nkgeo::d2::RectilinearPolygon& out, const nkgeo::d2::RectilinearPolygon& ring, const IntPoint& t, int sign)
{
    out.coordinates.clear();
    for (std::size_t k = 0; k < ring.coordinates.size(); ++k) {
        out.coordinates.push_back(sign * ring.coordinates[k] + (k % 2 == 0 ? t.x : t.y));
    }
}

void translateInto(nkgeo::d2::RectilinearPolygonWithHoles& out, const nkgeo::d2::RectilinearPolygonWithHoles& polygon,
    const IntPoint& t, bool reflected)
{
    const int sign = reflected ? -1 : 1;
    translate(out.outer, polygon.outer, t, sign);
    out.holes.resize(polygon.holes.size());
    for (std::size_t h = 0; h < polygon.holes.size(); ++h) {
        translate(out.holes[h], polygon.holes[h], t, sign);
    }
}

// What the two kinds of sets need: general sets for any edges, axis-parallel
// sets for problems made of staircases only.
struct GeneralForm {
    using Set = nkgeo::d2::IntPolygonSet;
    struct Workspace { };
    static Set makeSet(Workspace&) { return {}; }
    using Piece = BoostPolygon<int>;
    // Booleans round where slanted edges cross: subtractions keep their order.
    static constexpr bool exact = false;
    static const std::vector<IntRing>& innerFit(const Problem& problem, std::uint64_t variant)
    {
        return problem.innerFitSets.entries[variant];
    }
    static const std::vector<BoostPolygon<int>>& noFit(
        const Problem& problem, std::uint64_t fixed, std::uint64_t moving, bool& reflected)
    {
        return problem.noFitOf(fixed, moving, reflected);
    }
    static bool empty(const BoostPolygon<int>& piece) { return piece.outer.empty(); }
    static std::optional<IntPoint> corner(const Set& free, unsigned strategy)
    {
        return cornerOfSmallestPieces(free.polygonsWithHoles(), strategy);
    }
};

struct StaircaseForm {
    // Swept as slabs of intervals: no polygons are formed to find the corner.
    using Set = nkgeo::d2::RectilinearRegion;
    // The regions of one thread's variants share their working storage.
    using Workspace = nkgeo::d2::RectilinearRegion::Workspace;
    static Set makeSet(Workspace& workspace) { return Set(workspace); }
    using Piece = nkgeo::d2::RectilinearPolygonWithHoles;
    // Booleans without rounding: subtractions may be grouped.
    static constexpr bool exact = true;
    static const std::vector<nkgeo::d2::RectilinearPolygon>& innerFit(const Problem& problem, std::uint64_t variant)
    {
        return problem.rectilinearInnerFitSets.entries[variant];
    }
    static const std::vector<nkgeo::d2::RectilinearPolygonWithHoles>& noFit(
        const Problem& problem, std::uint64_t fixed, std::uint64_t moving, bool& reflected)
    {
        return problem.rectilinearNoFitOf(fixed, moving, reflected);
    }
    static bool empty(const nkgeo::d2::RectilinearPolygonWithHoles& piece) { return piece.outer.coordinates.empty(); }
    static std::optional<IntPoint> corner(Set& free, unsigned strategy)
    {
        return cornerOfSmallestPieces(free.pieces(), strategy);
    }
};

// The free translations of one variant within one evaluation: its inner-fit
// regions less the no-fit regions of the instances placed. Placing only
// ever removes translations, so the set is brought up to date by taking away
// the no-fit regions of the instances placed since it was last asked for:
// what is left is what rebuilding the forbidden set from every placed instance
// would leave. General sets round where edges cross, so they take the
// instances away one at a time in placement order, and the order of the
// subtractions does not depend on when the variant happens to be asked.
// Axis-parallel sets are exact, down to their rings' coordinates: they take
// away all instances placed since in one subtraction. Either way an evaluation
// resumed from a shared prefix gives the fresh result.
template <class Form> struct FreeTranslations {
    explicit FreeTranslations(typename Form::Workspace& workspace)
        : free(Form::makeSet(workspace))
    {
    }

    typename Form::Set free;
    // Placed instances already taken away.
    std::size_t consumed = 0;
    bool started = false;
    // Anything taken away from the inner-fit regions at all.
    bool narrowed = false;

    void reset()
    {
        free.clear();
        consumed = 0;
        started = false;
        narrowed = false;
    }
};

// What findPosition gathers one placed instance's no-fit regions in.
template <class Form> struct NoFitScratch {
    explicit NoFitScratch(typename Form::Workspace& workspace)
        : forbidden(Form::makeSet(workspace))
    {
    }

    typename Form::Set forbidden;
    typename Form::Piece piece;
};

template <class Form>
std::optional<IntPoint> findPosition(const Problem& problem, std::uint64_t variant,
    const std::vector<PlacementRecord>& placed, unsigned strategy, FreeTranslations<Form>& cache,
    NoFitScratch<Form>& scratch)
{
    if (strategy > 1) {
        return std::nullopt;
    }
    // Translations near the variant's inner-fit regions are all a placed
    // instance can take away.
    const IntBox& fit = problem.innerFitBoxes.entries[variant];
    if (!cache.started) {
        cache.started = true;
        for (const auto& region : Form::innerFit(problem, variant)) {
            cache.free.insert(region);
        }
    }
    typename Form::Set& forbidden = scratch.forbidden;
    forbidden.clear();
    bool gathered = false;
    for (; cache.consumed < placed.size(); ++cache.consumed) {
        const auto& other = placed[cache.consumed];
        if (!other.placed()) {
            continue;
        }
        const std::uint64_t fixed = problem.flatIndex(other.part, other.variant);
        if (!Form::exact) {
            forbidden.clear();
        }
        bool any = false;
        bool reflected = false;
        for (const auto& noFit : Form::noFit(problem, fixed, variant, reflected)) {
            if (Form::empty(noFit)) {
                continue;
            }
            const IntBox box = shifted(nkgeo::d2::boundingBox(noFit), other.position, reflected);
            if (boxesMeet(box, fit)) {
                translateInto(scratch.piece, noFit, other.position, reflected);
                forbidden.insert(scratch.piece);
                any = true;
            }
        }
        if (any) {
            if (Form::exact) {
                gathered = true;
            } else {
                cache.free.subtract(forbidden);
            }
            cache.narrowed = true;
        }
    }
    if (gathered) {
        cache.free.subtract(forbidden);
    }
    if (!cache.narrowed) {
        // Nothing taken away yet: the inner-fit regions' own corner.
        return problem.openCorners.entries[variant][strategy];
    }
    return Form::corner(cache.free, strategy);
}

// One free set per flat variant, made when the variant is first asked for
// and kept, with its storage, for the evaluations after; begin() makes them
// all as new again.
template <class Form> class FreeTranslationsByVariant {
public:
    void begin(std::size_t count)
    {
        for (const std::size_t v : touched_) {
            if (v < slots_.size()) {
                slots_[v]->reset();
            }
        }
        touched_.clear();
        if (slots_.size() != count) {
            slots_.clear();
            slots_.resize(count);
        }
    }
    std::optional<IntPoint> find(
        const Problem& problem, std::uint64_t variant, const std::vector<PlacementRecord>& placed, unsigned strategy)
    {
        auto& slot = slots_[variant];
        if (!slot) {
            slot = std::make_unique<FreeTranslations<Form>>(workspace_);
        }
        if (!slot->started) {
            touched_.push_back(variant);
        }
        return findPosition<Form>(problem, variant, placed, strategy, *slot, noFit_);
    }

private:
    typename Form::Workspace workspace_;
    std::vector<std::unique_ptr<FreeTranslations<Form>>> slots_;
    std::vector<std::size_t> touched_;
    NoFitScratch<Form> noFit_ { workspace_ };
};

// Instance i goes before instance j when its order key is smaller relative
// to the area of its part: key(i) / area(i) < key(j) / area(j), compared as
// products so that the integer areas stay exact.
bool orderKeyLess(const std::vector<std::int64_t>& keyArea, const std::vector<std::uint32_t>& instances,
    const ga::Chromosome& genes, std::uint32_t i, std::uint32_t j)
{
    return keyArea[instances[j]] * genes.order[i] < keyArea[instances[i]] * genes.order[j];
}

// The four measures of a layout that its weights combine into its value.
struct FitnessComponents {
    double freeAreaRatio = 0.0;
    double widthRatio = 0.0;
    double heightRatio = 0.0;
    double variantExcess = 0.0;
};

} // namespace

// On cache lines of its own: the ends of these vectors change at every
// placement, and the buffers of the threads are made one after another.
struct alignas(64) EvaluationScratch::Buffers {
    std::vector<std::int64_t> keyArea;
    std::vector<std::uint32_t> order;
    std::vector<PlacementRecord> placed;
    std::vector<std::vector<std::uint32_t>> usedVariants;
    std::vector<std::int64_t> usedAreas;
    std::vector<std::uint64_t> partPlaced;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> failed;
    FreeTranslationsByVariant<GeneralForm> general;
    FreeTranslationsByVariant<StaircaseForm> staircase;
};

EvaluationScratch::EvaluationScratch()
    : m_buffers(std::make_unique<Buffers>())
{
}

EvaluationScratch::~EvaluationScratch() = default;

SearchResult evaluate(const Problem& problem, const std::vector<std::uint32_t>& instances, const ga::Chromosome& genes,
    const ga::Termination* termination, const std::vector<SearchResult>* evaluated, const Weights& weights)
{
    EvaluationScratch scratch;
    return evaluate(problem, instances, genes, termination, evaluated, weights, scratch);
}

namespace {

bool itemLess(const PlacementRecord& a, const PlacementRecord& b)
{
    return std::tie(a.part, a.variant, a.strategy) < std::tie(b.part, b.variant, b.strategy);
}

bool itemsLess(const std::vector<PlacementRecord>& a, const std::vector<PlacementRecord>& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), itemLess);
}

// The count of leading items that `a` and `b` share.
std::size_t sharedItems(const std::vector<PlacementRecord>& a, const std::vector<PlacementRecord>& b)
{
    std::size_t common = 0;
    while (common < a.size() && common < b.size() && a[common].sameItem(b[common])) {
        ++common;
    }
    return common;
}

} // namespace

void addToEvaluatedOrder(const std::vector<SearchResult>& evaluated, std::size_t first, EvaluatedOrder& order)
{
    const auto less = [&evaluated](std::uint32_t i, std::uint32_t j) {
        const auto& a = evaluated[i].sequence;
        const auto& b = evaluated[j].sequence;
        if (itemsLess(a, b)) {
            return true;
        }
        return !itemsLess(b, a) && i < j;
    };
    const auto middle = static_cast<std::ptrdiff_t>(order.size());
    for (std::size_t i = first; i < evaluated.size(); ++i) {
        order.push_back(static_cast<std::uint32_t>(i));
    }
    std::sort(order.begin() + middle, order.end(), less);
    std::inplace_merge(order.begin(), order.begin() + middle, order.end(), less);
}

SearchResult evaluate(const Problem& problem, const std::vector<std::uint32_t>& instances, const ga::Chromosome& genes,
    const ga::Termination* termination, const std::vector<SearchResult>* evaluated, const Weights& weights,
    EvaluationScratch& scratch, const EvaluatedOrder* evaluatedOrder)
{
    EvaluationScratch::Buffers& buffers = scratch.buffers();
    const std::size_t n = instances.size();
    // Each order key counts relative to the area of its part: the key ratio
    // order / area ascending, larger parts first among equal keys.
    std::vector<std::int64_t>& keyArea = buffers.keyArea;
    keyArea.assign(problem.parts.size(), 0);
    for (std::size_t p = 0; p < problem.parts.size(); ++p) {
        if (!problem.parts[p].variants.empty()) {
            keyArea[p] = nkgeo::d2::area(problem.parts[p].variants.front().shape.outer);
        }
    }
    std::vector<std::uint32_t>& order = buffers.order;
    order.resize(n);
    std::iota(order.begin(), order.end(), 0u);
    // Not stable, as it always was: equal ratios keep the order libstdc++ gives them.
    std::sort(order.begin(), order.end(),
        [&](std::uint32_t i, std::uint32_t j) { return orderKeyLess(keyArea, instances, genes, i, j); });

    SearchResult result;
    result.sequence.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t k = order[i];
        auto& item = result.sequence[i];
        item.part = instances[k];
        const auto count = problem.parts[item.part].variants.size();
        // The rotation comes from the list of fitting variants, never from all rotations.
        item.variant = count > 0 ? static_cast<std::uint32_t>(genes.rotations[k] % count) : noVariant;
        item.strategy = genes.strategies[k] & 1u;
    }

    const SearchResult* resumed = nullptr;
    std::size_t prefix = 0;
    if (evaluated && evaluatedOrder && evaluatedOrder->size() == evaluated->size()) {
        // The longest shared prefix is that of a neighbour of the place the
        // sequence would take in the order; the first of equal sequences
        // comes first there.
        const auto at = std::lower_bound(evaluatedOrder->begin(), evaluatedOrder->end(), result.sequence,
            [evaluated](std::uint32_t i, const std::vector<PlacementRecord>& s) {
                return itemsLess((*evaluated)[i].sequence, s);
            });
        if (at != evaluatedOrder->end()) {
            const SearchResult& e = (*evaluated)[*at];
            const std::size_t common = sharedItems(result.sequence, e.sequence);
            if (common == n && n > 0) {
                return e;
            }
            if (common > prefix) {
                prefix = common;
                resumed = &e;
            }
        }
        if (at != evaluatedOrder->begin()) {
            const SearchResult& e = (*evaluated)[*(at - 1)];
            const std::size_t common = sharedItems(result.sequence, e.sequence);
            if (common > prefix) {
                prefix = common;
                resumed = &e;
            }
        }
    } else if (evaluated) {
        for (const auto& e : *evaluated) {
            std::size_t common = 0;
            while (common < n && common < e.sequence.size() && result.sequence[common].sameItem(e.sequence[common])) {
                ++common;
            }
            if (common == n && n > 0) {
                return e;
            }
            if (common > prefix) {
                prefix = common;
                resumed = &e;
            }
        }
    }

    std::vector<PlacementRecord>& placed = buffers.placed;
    placed.clear();
    placed.reserve(n);
    double freeArea = problem.boundaryArea;
    // What the boundary still takes of the parts' masses: its limit less the
    // mass of every instance placed.
    double massBudget = problem.maxWeight;
    std::int64_t extentX = problem.boundary.minX;
    std::int64_t extentY = problem.boundary.minY;
    // Per part: the variants used and the instances placed.
    std::vector<std::vector<std::uint32_t>>& usedVariants = buffers.usedVariants;
    usedVariants.resize(problem.parts.size());
    for (auto& variants : usedVariants) {
        variants.clear();
    }
    std::vector<std::uint64_t>& partPlaced = buffers.partPlaced;
    partPlaced.assign(problem.parts.size(), 0);
    // A variant that found no place finds none later either: the free region
    // and both budgets only shrink.
    std::vector<std::pair<std::uint32_t, std::uint32_t>>& failed = buffers.failed;
    failed.clear();
    // Only the form the problem searches with is used.
    FreeTranslationsByVariant<GeneralForm>& general = buffers.general;
    FreeTranslationsByVariant<StaircaseForm>& staircase = buffers.staircase;
    general.begin(problem.staircases ? 0 : problem.variantCount());
    staircase.begin(problem.staircases ? problem.variantCount() : 0);
    auto isFailed = [&](const std::pair<std::uint32_t, std::uint32_t>& key) {
        return std::find(failed.begin(), failed.end(), key) != failed.end();
    };
    auto record = [&](const PlacementRecord& item) {
        const Variant& v = problem.parts[item.part].variants[item.variant];
        placed.push_back(item);
        freeArea -= problem.parts[item.part].area;
        massBudget -= problem.parts[item.part].mass;
        extentX = std::max<std::int64_t>(extentX, std::int64_t { v.box.maxX } + item.position.x);
        extentY = std::max<std::int64_t>(extentY, std::int64_t { v.box.maxY } + item.position.y);
        auto& used = usedVariants[item.part];
        if (std::find(used.begin(), used.end(), item.variant) == used.end()) {
            used.push_back(item.variant);
        }
        ++partPlaced[item.part];
    };

    for (std::size_t i = 0; i < n; ++i) {
        auto& item = result.sequence[i];
        if (item.variant == noVariant) {
            continue;
        }
        const std::pair key { item.part, item.variant };
        if (i < prefix) {
            // The outcome is known: replay it without searching.
            item.position = resumed->sequence[i].position;
            if (item.placed()) {
                record(item);
            } else if (!isFailed(key)) {
                failed.push_back(key);
            }
            continue;
        }
        if (termination && termination->expired()) {
            return SearchResult {};
        }
        if (isFailed(key)) {
            continue;
        }
        std::optional<IntPoint> position;
        // Neither budget is spent beyond what is left; equality passes.
        const PartVariants& part = problem.parts[item.part];
        if (!(massBudget < part.mass) && freeArea >= part.area) {
            const std::uint64_t flat = problem.flatIndex(item.part, item.variant);
            position = problem.staircases ? staircase.find(problem, flat, placed, item.strategy)
                                          : general.find(problem, flat, placed, item.strategy);
        }
        if (position) {
            item.position = *position;
            record(item);
        } else {
            failed.push_back(key);
        }
    }
    result.placedCount = placed.size();
    if (placed.empty()) {
        // Placing nothing is the worst result there is, not the best.
        result.value = worstFitness;
        return result;
    }
    const double boundaryArea = static_cast<double>(problem.boundaryArea2);
    FitnessComponents components;
    components.freeAreaRatio = freeArea / problem.boundaryArea;
    components.widthRatio = static_cast<double>(extentX - problem.boundary.minX)
        / static_cast<double>(std::int64_t { problem.boundary.maxX } - problem.boundary.minX);
    components.heightRatio = static_cast<double>(extentY - problem.boundary.minY)
        / static_cast<double>(std::int64_t { problem.boundary.maxY } - problem.boundary.minY);
    // Every used variant larger than the part's smallest used one adds its
    // excess, also where several variants have one area.
    double excess = 0.0;
    std::vector<std::int64_t>& areas = buffers.usedAreas;
    for (std::size_t p = 0; p < usedVariants.size(); ++p) {
        // Summed in the order of the part's variants.
        std::sort(usedVariants[p].begin(), usedVariants[p].end());
        areas.clear();
        for (const std::uint32_t v : usedVariants[p]) {
            // An area of 0 marks an unused variant.
            if (const std::int64_t a = problem.parts[p].variants[v].area2; a != 0) {
                areas.push_back(a);
            }
        }
        if (areas.empty()) {
            continue;
        }
        const std::int64_t smallest = *std::min_element(areas.begin(), areas.end());
        for (std::int64_t a : areas) {
            if (a != smallest) {
                excess += static_cast<double>(partPlaced[p]) * static_cast<double>(a - smallest);
            }
        }
    }
    excess /= boundaryArea;
    components.variantExcess = excess;
    // Summed in this grouping so that layouts stay reproducible.
    result.value = (weights[0] * components.freeAreaRatio + weights[2] * components.heightRatio)
        + (weights[1] * components.widthRatio + weights[3] * components.variantExcess);
    return result;
}

} // namespace nknest::detail
