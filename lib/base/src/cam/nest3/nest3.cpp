#include <kelo/base/cam/nest3/nest3.h>
#include <kelo/base/cam/nest3/prismprenesting.h>
#include <nkcore/nkexception.h>
#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblypath.h>
#include <nkgeo/d3/assemblyqueries.h>
#include <nkgeo/valueops.h>

#include <nkpack/packbins.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <string>

namespace kelo::cam::nest3 {

namespace {

// The integer weight of maxWeight, and the capacity of every bin.
constexpr std::int32_t weightScale = 1073741823;
constexpr std::size_t chunkLimit = 1024;
constexpr std::size_t copyLimit = 16384;
constexpr std::int64_t packerTimeLimitMs = 100;

// A box's axes ordered by extent, largest first (equal extents keep x, y, z).
std::array<std::size_t, 3> axesByExtent(const std::array<double, 3>& extents)
{
    std::array<std::size_t, 3> axes { 0, 1, 2 };
    std::stable_sort(axes.begin(), axes.end(), [&](std::size_t a, std::size_t b) { return extents[a] > extents[b]; });
    return axes;
}

struct PackedPart {
    std::size_t input = 0;
    nkgeo::Box3d box;
    // Lays the world box's longest extent along x, the next along y, its
    // lower corner on the origin.
    nkgeo::CoordinateSystem3d frame;
    std::array<std::size_t, 3> axes {};
    std::array<std::int32_t, 3> size {};
    double scaledWeight = 0.;
};

struct Chunk {
    std::vector<PackItem> items;
    std::vector<std::size_t> parts; // index into the packed parts, parallel to items
    std::size_t count = 1;
};

std::vector<Chunk> splitIntoChunks(const std::vector<PackItem>& items, const std::vector<std::size_t>& parts)
{
    const std::size_t n = items.size();
    const std::size_t target = (n + chunkLimit - 1) / chunkLimit;
    const std::size_t size = (n + target - 1) / target;
    std::vector<Chunk> chunks;
    for (std::size_t start = 0; start < n; start += size) {
        const std::size_t end = std::min(n, start + size);
        const std::vector<PackItem> slice(
            items.begin() + static_cast<std::ptrdiff_t>(start), items.begin() + static_cast<std::ptrdiff_t>(end));
        const auto same = std::find_if(chunks.begin(), chunks.end(), [&](const Chunk& c) { return c.items == slice; });
        if (same != chunks.end()) {
            ++same->count;
            continue;
        }
        chunks.push_back(Chunk { slice,
            std::vector<std::size_t>(
                parts.begin() + static_cast<std::ptrdiff_t>(start), parts.begin() + static_cast<std::ptrdiff_t>(end)),
            1 });
    }
    return chunks;
}

// The map of a part's world box onto its place in the bin: into the part's
// canonical frame, turned and moved as the packer placed the box, and back
// from the bin's canonical frame to world coordinates. Both frames order the
// extents largest first, so the part's longest extent lies along the bin's.
nkgeo::CoordinateSystem3d placement(
    const PackedPart& part, const nkgeo::CoordinateSystem3d& binFrame, const PlacedBox& placed)
{
    const std::array<double, 3> first { double(placed.r1), double(placed.r2), double(placed.r3) };
    const std::array<double, 3> second { double(placed.r4), double(placed.r5), double(placed.r6) };
    const std::array<double, 3> third { first[1] * second[2] - first[2] * second[1],
        first[2] * second[0] - first[0] * second[2], first[0] * second[1] - first[1] * second[0] };
    nkgeo::CoordinateSystem3d packed;
    for (std::size_t row = 0; row < 3; ++row) {
        packed.rotationMatrix(row, 0) = first[row];
        packed.rotationMatrix(row, 1) = second[row];
        packed.rotationMatrix(row, 2) = third[row];
    }
    packed.origin = nkgeo::Vector3d { double(placed.x), double(placed.y), double(placed.z) };
    return nkgeo::compose(nkgeo::inverted(binFrame), nkgeo::compose(packed, part.frame));
}

std::array<double, 3> extentsOf(const nkgeo::Box3d& box)
{
    std::array<double, 3> extents {};
    if (!nkgeo::isEmpty(box)) {
        for (std::size_t k = 0; k < 3; ++k) {
            extents[k] = box.upper[k] - box.lower[k];
        }
    }
    return extents;
}

// Copies of the children of a container's content, moved by shift along one
// axis, appended to joined.
void addShifted(nkgeo::d3::Assembly& joined, const nkgeo::d3::Assembly& content, std::size_t axis, double shift)
{
    for (const auto& child : content.subAssemblies) {
        auto copy = nkgeo::d3::clone(*child, nullptr);
        copy->coordinateSystem.origin[axis] += shift;
        joined.addSubAssembly(std::move(copy));
    }
}

// Containers whose contents fit side by side into one container, and whose
// masses together stay within the limit, become one. Chunks are packed
// separately, so their last containers are often only partly full.
//
// A content lies against the side of the packaging where the packing bin
// starts, and that is the upper side of every axis that the packaging's
// canonical frame reverses. So the second content is not put at the first
// one's extent from the lower side: it goes right beyond the first content on
// the side that has room for it, and where neither side has (a content that
// lies against neither side), the first content is moved against the lower
// side and the second follows it.
std::vector<ResultBox> mergeBins(const InputBin& bin, const std::vector<ResultBox>& boxes)
{
    std::array<double, 3> lower {};
    std::array<double, 3> upper {};
    std::array<double, 3> limit {};
    for (std::size_t k = 0; k < 3; ++k) {
        lower[k] = std::min(bin.box.lower[k], bin.box.upper[k]);
        upper[k] = std::max(bin.box.lower[k], bin.box.upper[k]);
        limit[k] = upper[k] - lower[k];
    }
    std::vector<ResultBox> out;
    for (const ResultBox& r : boxes) {
        const nkgeo::Box3d rb = nkgeo::d3::boundingBox(*r.assembly);
        const std::array<double, 3> dr = extentsOf(rb);
        const std::array<std::size_t, 3> axes = axesByExtent(dr);
        bool merged = false;
        for (ResultBox& e : out) {
            if (!(r.weight + e.weight <= bin.maxWeight || (bin.maxWeight <= 0 && r.weight + e.weight <= 0))) {
                continue;
            }
            const nkgeo::Box3d eb = nkgeo::d3::boundingBox(*e.assembly);
            const std::array<double, 3> de = extentsOf(eb);
            for (const std::size_t t : axes) {
                if (dr[t] + de[t] > limit[t]) {
                    continue;
                }
                double shiftE = 0.;
                double shiftR = 0.;
                if (nkgeo::isEmpty(rb) || nkgeo::isEmpty(eb)) {
                    // Nothing to keep apart.
                } else if (eb.upper[t] + dr[t] <= upper[t]) {
                    shiftR = eb.upper[t] - rb.lower[t];
                } else if (eb.lower[t] - dr[t] >= lower[t]) {
                    shiftR = eb.lower[t] - rb.upper[t];
                } else {
                    shiftE = lower[t] - eb.lower[t];
                    shiftR = lower[t] + de[t] - rb.lower[t];
                }
                // A new assembly: another entry may share e's.
                auto joined = nkgeo::d3::clone(*e.assembly, nullptr);
                for (const auto& child : joined->subAssemblies) {
                    child->coordinateSystem.origin[t] += shiftE;
                }
                addShifted(*joined, *r.assembly, t, shiftR);
                e.assembly = std::move(joined);
                e.weight += r.weight;
                merged = true;
                break;
            }
            if (merged) {
                break;
            }
        }
        if (!merged) {
            out.push_back(r);
        }
    }
    return out;
}

std::optional<std::vector<ResultBox>> packCopies(const std::vector<InputPart>& parts, const InputBin& bin,
    const std::vector<PackedPart>& packed, std::vector<PackItem> items, const std::vector<std::size_t>& itemParts,
    const nkgeo::CoordinateSystem3d& binFrame, const nkgeo::Box<int, 3>& packingBin, bool roundUp);

} // namespace

std::vector<ResultBox> packParts(const std::vector<InputPart>& parts, const InputBin& bin, std::int64_t timeLimitMs)
{
    if (timeLimitMs < 0) {
        throw NKexception("Invalid time limit for packing");
    }
    if (std::isnan(bin.maxWeight)) {
        throw NKexception("Invalid maximum weight for packing");
    }
    std::array<double, 3> binLower {};
    std::array<double, 3> binExtents {};
    for (std::size_t k = 0; k < 3; ++k) {
        const double a = bin.box.lower[k];
        const double b = bin.box.upper[k];
        if (!std::isfinite(a) || !std::isfinite(b) || std::abs(a) > 1e9 || std::abs(b) > 1e9) {
            throw NKexception("Invalid packaging box");
        }
        // The whole millimetres inside the packaging: a corner between two
        // of them goes to the one inside, so no copy reaches past the box.
        binLower[k] = std::ceil(std::min(a, b));
        binExtents[k] = std::max(0., std::floor(std::max(a, b)) - binLower[k]);
    }
    const std::array<std::size_t, 3> binAxes = axesByExtent(binExtents);
    nkgeo::Box<int, 3> packingBin;
    nkgeo::Box<int, 3> integerBin;
    for (std::size_t k = 0; k < 3; ++k) {
        packingBin.lower.entries[k] = 0;
        packingBin.upper.entries[k] = static_cast<int>(binExtents[binAxes[k]]);
        integerBin.lower.entries[k] = static_cast<int>(binLower[k]);
        integerBin.upper.entries[k] = static_cast<int>(binLower[k] + binExtents[k]);
    }
    const nkgeo::CoordinateSystem<int, 3> integerFrame = nkgeo::canonicalBoxCoordinateSystem(integerBin);
    nkgeo::CoordinateSystem3d binFrame;
    for (std::size_t row = 0; row < 3; ++row) {
        binFrame.origin[row] = integerFrame.origin[row];
        for (std::size_t col = 0; col < 3; ++col) {
            binFrame.rotationMatrix(row, col) = integerFrame.rotationMatrix(row, col);
        }
    }
    // maxWeight <= 0: a packaging that carries nothing takes only massless parts,
    // and then the weight needs no limit (the scale would be infinite).
    const bool weightLimited = bin.maxWeight > 0;
    const double factor = weightLimited ? weightScale / bin.maxWeight : 0.;

    std::vector<PackedPart> packed;
    std::vector<PackItem> items;
    std::vector<std::size_t> itemParts;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto& part = parts[i];
        if (part.multiplicity < 0) {
            throw NKexception("Negative multiplicity of part " + std::to_string(i));
        }
        if (!std::isfinite(part.mass) || part.mass < 0) {
            throw NKexception("Invalid mass of part " + std::to_string(i));
        }
        if (part.multiplicity == 0) {
            continue;
        }
        PackedPart p;
        p.input = i;
        // Copies that have no box would be missing from every container.
        if (part.assembly) {
            p.box = nkgeo::d3::worldBoundingBox(*part.assembly);
        }
        if (!part.assembly || nkgeo::isEmpty(p.box)) {
            throw NKexception("Part " + std::to_string(i) + " has no body to pack");
        }
        std::array<double, 3> extents {};
        for (std::size_t k = 0; k < 3; ++k) {
            extents[k] = p.box.upper[k] - p.box.lower[k];
        }
        p.axes = axesByExtent(extents);
        p.frame = nkgeo::canonicalBoxCoordinateSystem(p.box);
        bool fits = part.mass <= bin.maxWeight;
        for (std::size_t k = 0; k < 3; ++k) {
            const double e = std::ceil(extents[p.axes[k]]);
            fits = fits && e <= packingBin.upper.entries[k];
            // A flat part has size 0 there, which the packer refuses.
            p.size[k] = static_cast<std::int32_t>(std::min(e, 2e9));
        }
        if (!fits) {
            throw NKexception("An instance does not fit into the packaging");
        }
        p.scaledWeight = weightLimited ? part.mass * factor : 0.;
        packed.push_back(p);
        for (std::int32_t c = 0; c < part.multiplicity; ++c) {
            if (items.size() >= copyLimit) {
                throw NKexception("Too many instances to pack (at most " + std::to_string(copyLimit) + ")");
            }
            items.push_back(PackItem { 0, 0, 0, p.size[0], p.size[1], p.size[2], 0 });
            itemParts.push_back(packed.size() - 1);
        }
    }
    if (items.empty()) {
        return {};
    }

    // Nearest integer weights with a little slack let masses that add up to
    // exactly maxWeight share a container; when that lets some container carry
    // more than maxWeight, the packing is redone with the weights rounded up and
    // no slack, which cannot.
    if (auto result = packCopies(parts, bin, packed, items, itemParts, binFrame, packingBin, false)) {
        return mergeBins(bin, *result);
    }
    if (auto result = packCopies(parts, bin, packed, items, itemParts, binFrame, packingBin, true)) {
        return mergeBins(bin, *result);
    }
    throw NKexception("Packing exceeds the maximum weight");
}

namespace {

std::optional<std::vector<ResultBox>> packCopies(const std::vector<InputPart>& parts, const InputBin& bin,
    const std::vector<PackedPart>& packed, std::vector<PackItem> items, const std::vector<std::size_t>& itemParts,
    const nkgeo::CoordinateSystem3d& binFrame, const nkgeo::Box<int, 3>& packingBin, bool roundUp)
{
    const bool weightLimited = bin.maxWeight > 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const double w = packed[itemParts[i]].scaledWeight;
        items[i].weight
            = static_cast<std::int32_t>(std::clamp(roundUp ? std::ceil(w) : std::round(w), 0.0, double(weightScale)));
    }
    std::vector<ResultBox> result;
    for (const Chunk& chunk : splitIntoChunks(items, itemParts)) {
        // Rounding to nearest errs by at most half a unit per copy; the real
        // masses decide below.
        const auto slack = roundUp ? 0 : static_cast<std::int32_t>(chunk.items.size());
        const auto bins = packBins(packingBin, chunk.items, weightLimited ? weightScale + slack : 0, packerTimeLimitMs);
        if (bins.empty()) {
            throw NKexception("Packing failed");
        }
        std::vector<ResultBox> packedBins;
        for (const auto& placedBoxes : bins) {
            ResultBox box;
            box.assembly = nkgeo::d3::Assembly::create();
            for (const PlacedBox& placed : placedBoxes) {
                const PackedPart& p = packed[chunk.parts[static_cast<std::size_t>(placed.index)]];
                const InputPart& part = parts[p.input];
                box.weight += part.mass;
                const auto t = placement(p, binFrame, placed);
                if (part.flattenDepth > 0) {
                    for (const auto& child : part.assembly->subAssemblies) {
                        auto copy = nkgeo::d3::clone(*child, nullptr);
                        copy->coordinateSystem = nkgeo::compose(
                            t, nkgeo::compose(part.assembly->coordinateSystem, copy->coordinateSystem));
                        box.assembly->addSubAssembly(std::move(copy));
                    }
                    continue;
                }
                auto copy = nkgeo::d3::clone(*part.assembly, nullptr);
                copy->coordinateSystem = nkgeo::compose(t, copy->coordinateSystem);
                box.assembly->addSubAssembly(std::move(copy));
            }
            if (box.weight > bin.maxWeight) {
                return std::nullopt;
            }
            packedBins.push_back(std::move(box));
        }
        for (std::size_t repeat = 0; repeat < chunk.count; ++repeat) {
            result.insert(result.end(), packedBins.begin(), packedBins.end());
        }
    }
    return result;
}

} // namespace

std::vector<ResultBox> nest(const std::vector<InputPart>& parts, const InputBin& bin, std::int64_t timeLimitMs)
{
    const bool prisms
        = std::any_of(parts.begin(), parts.end(), [](const InputPart& p) { return p.prismBodyShadow.has_value(); });
    const bool refused = std::any_of(parts.begin(), parts.end(),
        [](const InputPart& p) { return p.multiplicity < 0 || !std::isfinite(p.mass) || p.mass < 0; });
    // Refused input must not reach the 2D nesting: the plain packing refuses
    // it.
    if (!prisms || refused || timeLimitMs < 0 || std::isnan(bin.maxWeight)) {
        return packParts(parts, bin, timeLimitMs);
    }
    // The plain packing's error is the call's when the stacks do not pack
    // either.
    std::optional<std::vector<ResultBox>> plain;
    std::exception_ptr plainError;
    try {
        plain = packParts(parts, bin, timeLimitMs);
    } catch (const NKexception& e) {
        spdlog::warn("Packing failed: {}", e.what());
        plainError = std::current_exception();
    }
    const auto stacks = preNestPrisms(parts, bin, timeLimitMs);
    if (stacks.empty()) {
        if (plainError) {
            std::rethrow_exception(plainError);
        }
        return std::move(*plain);
    }
    std::vector<InputPart> stacked;
    std::vector<std::int64_t> used(parts.size(), 0);
    for (const auto& stack : stacks) {
        InputPart p;
        p.assembly = stack.assembly;
        p.multiplicity = stack.count;
        p.mass = stack.mass;
        p.flattenDepth = 1;
        stacked.push_back(std::move(p));
        for (const auto& placed : stack.placements) {
            used.at(static_cast<std::size_t>(placed.partIndex)) += stack.count;
        }
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (used[i] == parts[i].multiplicity) {
            continue;
        }
        InputPart p = parts[i];
        p.multiplicity = static_cast<std::int32_t>(std::max<std::int64_t>(0, parts[i].multiplicity - used[i]));
        stacked.push_back(std::move(p));
    }
    std::optional<std::vector<ResultBox>> withStacks;
    try {
        withStacks = packParts(stacked, bin, timeLimitMs);
    } catch (const NKexception& e) {
        spdlog::warn("Packing the prism stacks failed: {}", e.what());
    }
    if (!withStacks) {
        if (plainError) {
            std::rethrow_exception(plainError);
        }
        return std::move(*plain);
    }
    if (plain && plain->size() < withStacks->size()) {
        return std::move(*plain);
    }
    return std::move(*withStacks);
}

} // namespace kelo::cam::nest3
