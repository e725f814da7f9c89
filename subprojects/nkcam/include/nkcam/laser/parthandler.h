#pragma once
// The part handler of one nested sheet: its contours with their containment
// tree, roles, mark owners, translation classes, segment list and part types,
// and the cache of their net areas and centroids (the area a contour encloses
// less that of the contained contours cut out of it). PartHandlerCore holds
// all of it that does not depend on the vendor; the PartHandler template adds
// the vendor's per-contour data, extra data, micro-joint lists and corner maps
// and the construction from an input record.

#include <nkcore/nkstrongtype.h>
#include <nkgeo/box.h>
#include <nkgeo/d1/interval.h>
#include <nkgeo/d2/polygon.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <unordered_map>
#include <utility>
#include <vector>

namespace nkcam::laser {

struct PolygonDescriptorTag;
using PolygonDescriptor = NKStrongTypeBaseMinimal<std::uint32_t, PolygonDescriptorTag>;

// A rotation about the origin by `angle` (radians), then the shift: p -> R p + shift.
struct ContourTransform {
    double angle = 0.0;
    nkgeo::Vector2d shift;
    bool found = false;
};

// Where a part that repeats an earlier part's type lies: the earlier part
// rotated about the origin by `angle` (radians), then shifted by (dx, dy).
struct Placement {
    double angle = 0.0;
    double dx = 0.0;
    double dy = 0.0;
};

// The three lists of extra marks; a mark is a segment chain.
using MarkLists = std::array<std::vector<nkgeo::d2::Path>, 3>;

class PartHandlerCore {
public:
    std::vector<nkgeo::d2::Polygon> contours;
    // Per contour, the contours directly inside it.
    std::vector<std::vector<PolygonDescriptor>> children;
    // Per contour, its index intervals; a contour with intervals is not cut
    // out of its parent, but the contours inside it are.
    std::vector<nkgeo::d1::IntervalVector> contourIntervals;

    // Written by computeAreaCentroid; callers hold `mutex` around every use.
    mutable std::vector<double> netAreas;
    mutable std::vector<nkgeo::Point2d> netCentroids;
    mutable std::vector<std::uint32_t> areaCentroidComputed;
    std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();

    // Per contour, the marks and texts that go with it (three lists).
    std::vector<std::array<std::vector<nkgeo::d2::Path>, 3>> extraPaths;
    // Per contour, every contour inside it, ascending.
    std::vector<std::vector<PolygonDescriptor>> insideLists;
    // Per contour, the contour it lies directly inside, if any.
    std::vector<std::optional<PolygonDescriptor>> parents;
    // Per contour, as the drawing declares it: 0 inner, 1 outer.
    std::vector<std::uint32_t> declaredKinds;
    // Per contour, as classified: 2 before, then 1 outer or 0 inner.
    std::vector<std::int32_t> assignedKinds;
    // The segments given an id so far, with the contour each belongs to.
    std::int32_t nextSegmentId = 0;
    std::vector<std::uint32_t> contourOfSegment;
    std::vector<nkgeo::d2::Segment> segmentOfId;
    std::vector<std::vector<std::int32_t>> segmentIdsOfContour;
    // Where warnings and errors go, one text line each; not owned, and the
    // same stream may be given twice. Without a stream its lines go to `log`.
    std::ostream* warnings = nullptr;
    std::ostream* errors = nullptr;
    mutable std::ostringstream log;

    // Filled by process(). The containment lists above serve as `enclosed`
    // (insideLists), `parent` (parents) and `contourRole` (assignedKinds), the
    // extra paths as `contourMarks`, the segment ids as `segments`
    // (segmentOfId), `segmentOwners` (contourOfSegment) and `contourSegments`
    // (segmentIdsOfContour).
    std::uint32_t polygonCount = 0;
    // The contours of role outer, ascending.
    std::vector<PolygonDescriptor> parts;
    std::uint32_t segmentCount = 0;
    std::uint32_t partTypeCount = 0;
    // One cleared byte per contour, for the program generation.
    std::vector<std::uint8_t> contourFlags;
    // The extra marks handed in (three lists); process() gives each to the
    // innermost contour holding it, or to `freeMarks`.
    MarkLists extraMarks;
    MarkLists freeMarks;
    // `insideLists` and `children` restricted to contours of role outer.
    std::vector<std::vector<PolygonDescriptor>> enclosedParts;
    std::vector<std::vector<PolygonDescriptor>> childParts;
    // Per contour, the index of its class of translated copies (with what lies
    // inside and the marks). Caches of cut geometry key on it.
    std::vector<std::int32_t> translationClass;
    // Per part contour its part type, -1 for the others; the count per type.
    std::vector<std::int32_t> partTypeIndex;
    std::vector<std::uint64_t> partTypeCounts;
    // Per contour, the placement of its part type's first part onto it (zero for
    // the first part of a type and for contours that are no parts).
    std::vector<Placement> placements;
    // Zeroed per-contour state for the program generation.
    std::vector<std::uint64_t> contourValues;
    std::vector<std::array<std::uint64_t, 2>> contourPairs;
    std::vector<bool> contourBits;
    std::vector<nkgeo::d2::Segment> workingSegments;

    // Works out containment, parents, roles, mark owners, translation classes,
    // the segment list and the part types of `contours` (hints in
    // `declaredKinds`, marks in `extraMarks`). False when a contour occurs twice
    // or lies directly inside two others; the reason is in `log`.
    bool process();
    // The containment part of `process` over the contours' bounding boxes:
    // inside lists, children, parents, the classification and the outer
    // contours. False when a contour lies directly inside two others.
    bool buildContourTables(const std::vector<nkgeo::Box2d>& boxes);
    // The placement that moves part a (with its holes, inner parts and marks)
    // onto part b within 0.1, if there is one.
    std::optional<Placement> matchPartTypes(PolygonDescriptor a, PolygonDescriptor b) const;
    // Part a rotated by `angle` and shifted is part b, with its children, inner
    // parts and marks matched one to one.
    bool placementMatches(PolygonDescriptor a, PolygonDescriptor b, double angle, const nkgeo::Vector2d& shift) const;

    // Contour b, with the contours inside it and its extra paths, is contour a
    // moved by the shift between their start points. Extra-path lists of
    // different length are no copies.
    bool isTranslatedContour(PolygonDescriptor a, PolygonDescriptor b) const;
    bool isShiftedCopy(PolygonDescriptor a, PolygonDescriptor b) const { return isTranslatedContour(a, b); }
    // The innermost contour holding the mark's half-length point; -1 for none.
    std::int64_t markOwner(const nkgeo::d2::Path& mark) const;
    std::int64_t associateExtraMark(const nkgeo::d2::Path& mark) const { return markOwner(mark); }
    // One step of the inner/outer classification below contour c (depth first).
    void classifyContour(PolygonDescriptor c);
    // Sets every assigned kind, starting from the contours without parent as outer.
    void classifyContours();
    // Segments are identified by their address within one contour's pass; `seen`
    // is that pass's map. A contour of all ones registers the segment to no contour.
    std::int32_t segmentId(const nkgeo::d2::Segment& s, std::uint32_t contour,
        std::unordered_map<const nkgeo::d2::Segment*, std::int32_t>& seen);
    // The rotation and shift carrying s1 onto s2, found when `partMatches` confirms it.
    static ContourTransform findMatchingTransform(const nkgeo::d2::Segment& s1, const nkgeo::d2::Segment& s2,
        const std::function<bool(double angle, const nkgeo::Vector2d& shift)>& partMatches);
    static ContourTransform matchingTransform(const nkgeo::d2::Segment& s1, const nkgeo::d2::Segment& s2,
        const std::function<bool(double angle, const nkgeo::Vector2d& shift)>& partMatches)
    {
        return findMatchingTransform(s1, s2, partMatches);
    }
    // Contour k is the captured contour of the first part rotated and shifted (tolerance 0.1).
    bool contourMatches(
        PolygonDescriptor k, const nkgeo::d2::Polygon& captured, double angle, const nkgeo::Vector2d& shift) const;
    // The part matcher's answer for child contour k.
    static bool childMatches(PolygonDescriptor k, const std::function<bool(PolygonDescriptor)>& matcher);
    // Every path of a matches a different path of b, first open position first; lengths must agree.
    static bool pathListsMatch(const std::vector<nkgeo::d2::Path>& a, const std::vector<nkgeo::d2::Path>& b,
        double angle, const nkgeo::Vector2d& shift);
    // Path k of b is the captured path rotated and shifted (tolerance 0.1).
    static bool pathMatches(const std::vector<nkgeo::d2::Path>& b, std::size_t k, const nkgeo::d2::Path& captured,
        double angle, const nkgeo::Vector2d& shift);

    bool isAreaCentroidComputed(PolygonDescriptor i) const;
    // Fills the cache entries of i. A net area below 1e-5 has the centroid
    // (0, 0); a contained contour without area adds nothing, so no centroid
    // of a degenerate contour turns the result into not-a-number.
    void computeAreaCentroid(PolygonDescriptor i) const;

protected:
    std::ostream& warningStream() const { return warnings ? *warnings : log; }
    std::ostream& errorStream() const { return errors ? *errors : log; }
};

// PolygonData: one per contour, with the inner/outer hint `hint` (1 outer,
// 0 inner, any other value none); ExtraData: the vendor's data of the whole
// sheet; MicrojointType: an entry of the list given with each contour;
// Recognition: what the corner maps hold.
template <class PolygonData, class ExtraData, class MicrojointType, class Recognition>
class PartHandler : public PartHandlerCore {
public:
    using ContourItems = std::vector<MicrojointType>;
    using CornerMap = std::unordered_map<std::uint32_t, Recognition>;

    // What the caller hands over: each contour with its list and its data,
    // the three extra mark lists and the extra data.
    struct InputContour {
        nkgeo::d2::Polygon polygon;
        ContourItems items;
        PolygonData data;
    };
    struct Input {
        std::vector<InputContour> contours;
        MarkLists marks;
        ExtraData extraData;
    };

    // Handed over by the caller and kept for the later stages.
    std::shared_ptr<const void> sharedObject;
    // Zero here, and zero changes nothing in process().
    double cornerDistance = 0.0;
    double arcRadiusLimit = 0.0;
    // The list given with each contour, as given and as a working copy.
    std::vector<ContourItems> contourItems;
    std::vector<ContourItems> workingContourItems;
    // Per contour, what the program generation keeps for it.
    std::vector<PolygonData> contourData;
    ExtraData extraData;
    // Empty with 16 buckets each; the later stages fill them.
    std::array<CornerMap, 3> cornerMaps;

    PartHandler() { setUpCornerMaps(); }

    // Takes the contours, their lists and data, the marks and the extra data
    // out of the record; every result member stays empty until process().
    PartHandler(Input&& input, std::shared_ptr<const void> shared, std::ostream& warningLines, std::ostream& errorLines)
        : sharedObject(std::move(shared))
    {
        warnings = &warningLines;
        errors = &errorLines;
        const std::size_t n = input.contours.size();
        contours.reserve(n);
        contourItems.reserve(n);
        workingContourItems.reserve(n);
        contourData.reserve(n);
        declaredKinds.reserve(n);
        for (InputContour& contour : input.contours) {
            contours.push_back(std::move(contour.polygon));
            contourItems.push_back(contour.items);
            workingContourItems.push_back(std::move(contour.items));
            contourData.push_back(contour.data);
            declaredKinds.push_back(static_cast<std::uint32_t>(contour.data.hint));
        }
        extraMarks = std::move(input.marks);
        extraData = std::move(input.extraData);
        setUpCornerMaps();
    }

private:
    void setUpCornerMaps()
    {
        for (CornerMap& map : cornerMaps) {
            map.max_load_factor(1.0f);
            map.rehash(16);
        }
    }
};

} // namespace nkcam::laser
