#pragma once
// A region of the plane z = 0 held by the geometry kit: holes and several
// disjoint pieces allowed. Used where regions are combined, split, measured or
// swept into solids.

#include <nkgeo/box.h>
#include <nkgeo/coordinatesystem.h>
#include <nkgeo/kit/body.h>

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nkgeo::d2 {

class Area {
public:
    // A region record: its body may have been handed to a Boolean operation.
    struct Region {
        std::optional<kit::Body> brep;
        // The text the body was read from, while the body is unchanged: written
        // again as it was, since the kit's reader normalises what it reads.
        std::string text;
    };

    // The empty area (no region).
    Area();
    // A region with a new empty body of tolerance |tolerance|.
    explicit Area(double tolerance);
    // A deep copy: no geometry is shared with the source.
    Area(const Area& other);
    Area(Area&& other) noexcept;
    // Takes over the source's region, then releases the one held before.
    Area& operator=(Area&& other) noexcept;
    // Areas are assigned by moving.
    Area& operator=(const Area&) = delete;
    ~Area();

    // The body's tolerance; 0 for an empty area.
    double tolerance() const;
    // Moves the region by a rigid placement (mirrors allowed); nothing for an empty area.
    void transform(const CoordinateSystem2d& cs);
    // The kit's loose box less 2e-4 on every side; the inverted box when empty.
    Box2d boundingBox() const;
    // The box of the trimmed faces; the inverted box when empty.
    Box2d tightBoundingBox() const;
    // Writes the body text; nothing for an area without body. Throws NKexception
    // when the body cannot be written.
    void save(std::ostream& os) const;
    // Replaces the region by the body read from the rest of the stream; white
    // space only gives the empty area. Throws NKexception "Broken istream" for
    // a stream that is not good or text that is no body (the area is then
    // unchanged), and "Stream contains invalid number of breps" after taking
    // the first body when more text follows it.
    void load(std::istream& is);

    // This area becomes this op other; other is emptied whenever its body is
    // used. type 0 union, 1 intersection, 2 difference (this minus other),
    // 3 the general fuse that keeps every piece of both, split where they
    // meet; modes 0, 1 and 2 run the same kit operation, other modes do
    // nothing. Throws NKexception "Boolean operation result != IW_SUCCESS"
    // (this area then empty) when the kit fails; type 4 and above are not
    // supported and fail the same way.
    void booleanOperation(Area&& other, unsigned type, int mode);
    // The measure: outer loops count positive, holes negative. Lines and
    // circular arcs are measured exactly, so the measure does not depend on
    // where a contour's edges are split; other curves are followed closely.
    double area() const;

    // No region, no body, or a body that lists no face surface.
    bool isEmptyOperand() const;
    bool hasRegion() const { return m_region != nullptr; }
    // The body, or null for an area without region or body. The body handed
    // out for change is no longer the one the area was read as.
    const kit::Body* body() const;
    kit::Body* body();

private:
    std::unique_ptr<Region> m_region;
};

// The area scaled by sx along x and sy along y about the origin.
Area scale(double sx, double sy, Area area);
// The common region of two areas (both taken over).
Area intersection(Area a, Area b);
// The union of all areas (all taken over), empty ones left out: the first
// area united with the others in one kit operation. Throws NKexception
// "Boolean operation result != IW_SUCCESS" when the kit fails.
Area uniteAll(std::vector<Area> areas);
// The area less every one of the tools (all taken over), empty ones left out,
// in one kit operation; with one tool as booleanOperation's difference.
// Throws as uniteAll when the kit fails.
Area subtractAll(Area area, std::vector<Area> tools);

} // namespace nkgeo::d2
