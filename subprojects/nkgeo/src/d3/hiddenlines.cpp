/*
 * Projects lines and triangles into a view and returns the parts of the lines that no triangle
 * covers. Lines are first cut where their images cross triangle edges, so that a piece does not
 * change from covered to uncovered along its length. Each piece is then tested near its two ends
 * against the triangles, first by outline and then by depth. The pieces and the indices of their
 * source lines live in two parallel vectors, which split() replaces together.
 */
#include <nkgeo/d3/hiddenlines.h>

#include <cmath>

namespace nkgeo::d3 {

namespace {

// Image ends a and b with the space points a3 and b3 they come from. Both pairs must be cut at the
// same place, because the depth test reads the space points.
struct Piece {
    Point2d a;
    Point2d b;
    Point3d a3;
    Point3d b3;
};

double cross2(const Vector2d& u, const Vector2d& v)
{
    return u.x() * v.y() - u.y() * v.x();
}

double squared(const Vector2d& v)
{
    return v.x() * v.x() + v.y() * v.y();
}

// Dropping z without dividing by it is a parallel projection, so a fraction along an image line is
// the same fraction along the line in space.
Point2d image(const CoordinateSystem3d& view, const Point3d& p)
{
    const Point3d v = apply(view, p);
    return Point2d(v.x(), v.y());
}

double depth(const CoordinateSystem3d& view, const Point3d& p)
{
    return apply(view, p).z();
}

// The parameter along A->B where it crosses the edge s + u E, if it does.
bool crossing(const Piece& line, const Point2d& s, const Vector2d& e, double& t)
{
    const Vector2d d = line.b - line.a;
    const double p = e.x() * d.y() - e.y() * d.x();
    // The y equation gives u only if the edge is not level; otherwise u comes first and t follows
    // from the line's own y. For the edge (0,0) to (4,0) and the line (1,-1) to (1,3), p = 16, u =
    // 4 / 16 = 0.25 and t = 1 / 4 = 0.25.
    if (std::abs(e.y()) >= 1e-6) {
        const double n = e.y() * (line.a.x() - s.x()) - e.x() * (line.a.y() - s.y());
        // As t = n / p, the product p * n has the sign of t, which rejects a crossing before the
        // start without dividing by a tiny p.
        if (std::abs(p) < 1e-6 || p * n < -1e-6) {
            return false;
        }
        t = n / p;
        if (t > 1.000001) {
            return false;
        }
        const double u = (line.a.y() + t * d.y() - s.y()) / e.y();
        return u >= -1e-6 && u <= 1.000001;
    }
    if (std::abs(d.y()) < 1e-6 || std::abs(p) < 1e-6) {
        return false;
    }
    const double u = ((line.a.x() - s.x()) * d.y() - (line.a.y() - s.y()) * d.x()) / p;
    if (u * p * p < -1e-6 || u > 1.000001) {
        return false;
    }
    t = (s.y() + u * e.y() - line.a.y()) / d.y();
    return t >= -1e-6 && t <= 1.000001;
}

void split(std::vector<Piece>& lines, std::vector<std::size_t>& origins, const Point2d& s, const Vector2d& e)
{
    std::vector<Piece> next;
    std::vector<std::size_t> nextOrigins;
    next.reserve(lines.size());
    nextOrigins.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Piece& line = lines[i];
        double t = 0.0;
        if (crossing(line, s, e, t)) {
            const Vector2d d = line.b - line.a;
            const Point2d split = line.a + t * d;
            // Gives t again up to rounding, through a component of d that is not tiny.
            const double t3 = std::abs(d.y()) >= 1e-5 || d.x() == 0.0 ? (t * d.y()) / d.y() : (t * d.x()) / d.x();
            const Point3d split3 = line.a3 + t3 * (line.b3 - line.a3);
            // A cut within 1e-4 of an end moves that end instead of leaving a sliver behind.
            if (squared(split - line.a) < 1e-8) {
                next.push_back({ split, line.b, split3, line.b3 });
                nextOrigins.push_back(origins[i]);
            } else if (squared(split - line.b) < 1e-8) {
                next.push_back({ line.a, split, line.a3, split3 });
                nextOrigins.push_back(origins[i]);
            } else {
                next.push_back({ line.a, split, line.a3, split3 });
                next.push_back({ split, line.b, split3, line.b3 });
                nextOrigins.push_back(origins[i]);
                nextOrigins.push_back(origins[i]);
            }
        } else if (squared(line.b - line.a) >= 1e-8) {
            next.push_back(line);
            nextOrigins.push_back(origins[i]);
        }
    }
    lines = std::move(next);
    origins = std::move(nextOrigins);
}

bool insideClosed(const Point2d& p, const Point2d& c0, const Point2d& c1, const Point2d& c2)
{
    const double d0 = cross2(p - c0, c1 - c0);
    const double d1 = cross2(p - c1, c2 - c1);
    const double d2 = cross2(p - c2, c0 - c2);
    // Equal signs mean inside for either winding, and a zero keeps the border in. For the corners
    // (0,0), (4,0), (0,4) and the point (1,1) the values are -4, -8 and -4.
    return d0 * d1 >= 0.0 && d1 * d2 >= 0.0 && d0 * d2 >= 0.0;
}

} // namespace

std::vector<ViewLine2> removeHiddenLines(
    const CoordinateSystem3d& view, const std::vector<ViewLine3>& lines, const std::vector<Triangle3d>& triangles)
{
    std::vector<Piece> pieces;
    std::vector<std::size_t> origins;
    pieces.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        pieces.push_back({ image(view, lines[i].from), image(view, lines[i].to), lines[i].from, lines[i].to });
        origins.push_back(i);
    }
    struct Flat {
        std::array<Point2d, 3> c;
        std::array<Point3d, 3> c3;
    };
    std::vector<Flat> flats;
    flats.reserve(triangles.size());
    for (const Triangle3d& t : triangles) {
        flats.push_back({ { image(view, t.p0), image(view, t.p1), image(view, t.p2) }, { t.p0, t.p1, t.p2 } });
    }
    for (const Flat& f : flats) {
        for (int k = 0; k < 3; ++k) {
            split(pieces, origins, f.c[k], f.c[(k + 1) % 3] - f.c[k]);
        }
    }

    // The depth of the triangle's plane under an image point.
    const auto depthUnder = [&view](const Flat& f, const Point2d& p) {
        // Barycentric weights from the image carry over to the space corners, since the projection
        // is parallel. The division needs a triangle that is not seen edge-on.
        const double area = cross2(f.c[1] - f.c[0], f.c[2] - f.c[0]);
        const double l1 = cross2(p - f.c[0], f.c[2] - f.c[0]) / area;
        const double l2 = cross2(f.c[1] - f.c[0], p - f.c[0]) / area;
        const double l0 = 1.0 - l1 - l2;
        const Vector3d w = l0 * f.c3[0].toVector() + l1 * f.c3[1].toVector() + l2 * f.c3[2].toVector();
        return depth(view, Point3d::fromVector(w));
    };
    std::vector<ViewLine2> visible;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& line = pieces[i];
        const Vector2d d = line.b - line.a;
        const double length = std::sqrt(squared(d));
        // Moving 0.1 inwards keeps the tests off the cut points, which lie on triangle borders and
        // would count as inside. A piece of zero length keeps its zero vector, avoiding a division
        // by zero.
        const Vector2d inset = length > 0.0 ? (0.1 / length) * d : d;
        const Point2d a = line.a + inset;
        const Point2d b = line.b - inset;
        bool hidden = false;
        for (const Flat& f : flats) {
            if (!insideClosed(a, f.c[0], f.c[1], f.c[2]) || !insideClosed(b, f.c[0], f.c[1], f.c[2])) {
                continue;
            }
            // Must come before depthUnder, which divides by this very value.
            if (std::abs(cross2(f.c[1] - f.c[0], f.c[2] - f.c[0])) < 2e-4) {
                continue;
            }
            // Greater depth is farther away. The margin of 0.01 keeps a line lying on the triangle
            // itself visible, and one end behind the plane is enough to hide the whole piece.
            if (depth(view, line.a3) >= depthUnder(f, line.a) + 0.01
                || depth(view, line.b3) >= depthUnder(f, line.b) + 0.01) {
                hidden = true;
                break;
            }
        }
        if (!hidden) {
            const ViewLine3& source = lines[origins[i]];
            visible.push_back({ line.a, line.b, source.tag, source.owner });
        }
    }
    return visible;
}

} // namespace nkgeo::d3
