#pragma once
// An area's faces read from the kit once, for the measures and cuts on the
// left of lines that are made many times on one area.

#include <nkgeo/d2/area.h>
#include <nkgeo/d2/segment.h>

#include <vector>

namespace nkgeo::d2 {

class PlanarFaces {
public:
    struct Loop {
        // The loop's edges as lines and circular arcs of z = 0; an edge of
        // another kind followed within 1e-5 by lines.
        std::vector<Segment> segments;
        // Every edge is a line or circular arc of z = 0.
        bool exact = true;
    };
    struct Face {
        bool hasSurface = false;
        // Outer loop first, as seen from +z.
        std::vector<Loop> loops;
    };

    // The area must outlive the reading and stay unchanged.
    explicit PlanarFaces(const Area& area);

    const Area& area() const { return *m_area; }
    // False for an area without region or body: it has no faces.
    bool hasBody() const { return m_hasBody; }
    const std::vector<Face>& faces() const { return m_faces; }
    // The tolerance the edges were read with: the area's, at least 1e-7.
    double tolerance() const { return m_tolerance; }

private:
    const Area* m_area;
    bool m_hasBody = false;
    std::vector<Face> m_faces;
    double m_tolerance = 0.0;
};

} // namespace nkgeo::d2
