/*
 * Draws an assembly tree into a colour buffer with hidden parts removed by depth. insertAssembly
 * flattens the tree into triangles and edge segments in one common frame, so it has to run before
 * render. render then fits the finite content to the pixel grid, shades the triangles that face
 * the eye and finally draws the edges as thin quads against the same depth buffer. Depth is
 * measured along the unnormalised vector from eye to center for both, which keeps the values
 * comparable.
 */
#include <nkgeo/d2/scantriangle.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/brepshareddata.h>
#include <nkgeo/d3/polybrep.h>
#include <nkgeo/d3/rasterrenderer.h>
#include <nkgeo/valueops.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace nkgeo::d3 {

namespace {

constexpr double maxDouble = std::numeric_limits<double>::max();

bool isFinite(const Point3d& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
}

bool isFinite(const Vector3d& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

// Maps view coordinates to pixels; scale is the reciprocal of pixelSize, and shadeFacePixel uses
// pixelSize and the minimum for the way back.
struct Fit {
    double minX = 0.0;
    double minY = 0.0;
    double scale = 1.0;
    double pixelSize = 1.0;

    Point2d pixel(const Point3d& viewPoint) const
    {
        return Point2d((viewPoint.x() - minX) * scale, (viewPoint.y() - minY) * scale);
    }
};

// Truncation toward zero; the caller has checked that the value fits.
std::int32_t toPixel(double v)
{
    return static_cast<std::int32_t>(v);
}

bool fits(double v, std::int32_t limit)
{
    return v > -1.0 && v < static_cast<double>(limit);
}

} // namespace

// Composes the frames on the way down, so a part below two nested nodes is placed by both. Null
// nodes are ignored.
void RasterRenderer::insertAssembly(const std::shared_ptr<const Assembly>& node, const CoordinateSystem3d& frame)
{
    if (!node) {
        return;
    }
    const CoordinateSystem3d g = compose(frame, node->coordinateSystem);
    if (node->brep()) {
        const PolyBrep& mesh = node->brep()->sharedData()->mesh();
        for (std::uint32_t e = 0; e < mesh.polyEdges.size(); ++e) {
            addEdgeSegments(node->brep(), e, g);
        }
        for (std::uint32_t t = 0; t < mesh.polyTriangles.size(); ++t) {
            addTriangle(node->brep(), t, g);
        }
    }
    const auto children = node->subAssemblies;
    for (const auto& child : children) {
        insertAssembly(child, g);
    }
}

void RasterRenderer::addEdgeSegments(
    const std::shared_ptr<const Brep>& brep, EdgeDescriptor edge, const CoordinateSystem3d& frame)
{
    const PolyBrep& mesh = brep->sharedData()->mesh();
    const auto& chain = mesh.polyEdges[edge].polyVertexDescriptors;
    // A chain of n vertices gives n - 1 segments; an empty chain or a single vertex gives none.
    for (std::size_t i = 1; i < chain.size(); ++i) {
        edgeSegments.push_back({ apply(frame, mesh.polyVertices[chain[i - 1].value()].point),
            apply(frame, mesh.polyVertices[chain[i].value()].point), edge, brep });
    }
}

void RasterRenderer::addTriangle(
    const std::shared_ptr<const Brep>& brep, std::uint32_t triangle, const CoordinateSystem3d& frame)
{
    const PolyBrep& mesh = brep->sharedData()->mesh();
    const PolyTriangle& t = mesh.polyTriangles[triangle];
    RenderTriangle result;
    for (int i = 0; i < 3; ++i) {
        result.normals[i] = apply(frame, mesh.polyNormals[t.polyNormalDescriptorTriangle[i].value()].normal);
        result.points[i] = apply(frame, mesh.polyVertices[t.polyVertexDescriptorTriangle[i].value()].point);
    }
    const FaceDescriptor face = mesh.polyTriangleDescriptorToFaceDescriptor[triangle];
    // Faces unknown to the brep are drawn in a neutral grey.
    result.color = brep->isValid(face) ? brep->faceColor(face) : Vector3d(0.6, 0.6, 0.6);
    triangles.push_back(result);
}

void RasterRenderer::render()
{
    // Without lights, one shines from the eye towards the center. If both coincide, its direction
    // is the zero vector, which adds nothing in shadeFacePixel because only negative dot products
    // count.
    if (lights.empty()) {
        const Vector3d d = center - eye;
        const double length = std::sqrt(dot(d, d));
        lights.push_back({ length > 0.0 ? (1.0 / length) * d : d, 1.0, 1.0, 1.0 });
    }
    const bool hasPixels = width > 0 && height > 0;
    // Both factors are widened before multiplying, so a large image does not overflow int.
    const std::size_t size = hasPixels ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) : 0;
    colorBuffer = { hasPixels ? width : 0, hasPixels ? height : 0, std::vector<std::uint32_t>(size, 0u) };
    if (!hasPixels) {
        return;
    }

    // Corrupt meshes may carry non-finite coordinates: such primitives take no part.
    std::vector<char> triangleDrawn(triangles.size(), 0);
    std::vector<char> segmentDrawn(edgeSegments.size(), 0);
    // The bounds start inverted. If no primitive is finite, cx and cy come out negative and the
    // check below ends the call with the buffer still zero.
    double minX = maxDouble, minY = maxDouble, maxX = -maxDouble, maxY = -maxDouble;
    const auto extend = [&](const Point3d& p) {
        const Point3d v = view * p;
        minX = std::min(minX, v.x());
        maxX = std::max(maxX, v.x());
        minY = std::min(minY, v.y());
        maxY = std::max(maxY, v.y());
    };
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const auto& t = triangles[i];
        // One bad corner, normal or colour excludes the whole triangle from the fit as well as
        // from drawing, since a single infinite coordinate would spoil the scale for everything
        // else.
        bool finite = isFinite(t.color);
        for (int k = 0; k < 3; ++k) {
            finite = finite && isFinite(view * t.points[k]) && isFinite(t.normals[k]);
        }
        if (finite) {
            triangleDrawn[i] = 1;
            for (const auto& p : t.points) {
                extend(p);
            }
        }
    }
    for (std::size_t i = 0; i < edgeSegments.size(); ++i) {
        const auto& s = edgeSegments[i];
        if (isFinite(view * s.start) && isFinite(view * s.end)) {
            segmentDrawn[i] = 1;
            extend(s.start);
            extend(s.end);
        }
    }
    const double cx = maxX - minX;
    const double cy = maxY - minY;
    if (!(cx > 0.0) || !(cy > 0.0) || !std::isfinite(cx) || !std::isfinite(cy)) {
        return;
    }
    Fit fit { minX, minY, 1.0, 1.0 };
    const double aspect = static_cast<double>(width) / static_cast<double>(height);
    // The tighter direction sets the scale and the other is centred. Content of 4 x 2 in 100 x 100
    // pixels takes the else branch: pixelSize is 4 / 99.5 and minY moves down by 1. The right
    // border lands on 99.5 and truncates to column 99; without the half pixel it would land on
    // 100, outside the image.
    if (aspect > cx / cy) {
        fit.pixelSize = cy / (height - 0.5);
        fit.minX = minX + (cx - aspect * cy) * 0.5;
    } else {
        fit.pixelSize = cx / (width - 0.5);
        fit.minY = minY + (cy - cx / aspect) * 0.5;
    }
    fit.scale = 1.0 / fit.pixelSize;
    // Starts at the largest value so that the first surface at a pixel wins over the background.
    depthBuffer = { width, height, std::vector<double>(size, maxDouble) };
    const Vector3d d = center - eye;

    FacePixel face;
    face.width = width;
    face.colorBuffer = colorBuffer.values.data();
    face.depthBuffer = depthBuffer.values.data();
    face.eye = eye;
    face.ambient = ambient;
    face.lights = &lights;
    face.view = d;
    face.pixelSize = fit.pixelSize;
    face.minX = fit.minX;
    face.minY = fit.minY;
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        if (!triangleDrawn[i]) {
            continue;
        }
        const RenderTriangle& t = triangles[i];
        const auto& [p0, p1, p2] = t.points;
        // The normal must point against the view direction, so corners have to run
        // counter-clockwise as seen from the eye. The small negative limit also drops edge-on and
        // degenerate triangles.
        if (dot(cross(p1 - p0, p2 - p0), d) >= -1e-8) {
            continue;
        }
        std::array<IntPoint2, 3> pixels;
        bool inside = true;
        for (int k = 0; k < 3; ++k) {
            const Point3d v = view * t.points[k];
            // shadeFacePixel divides by the cross product of these projected corners, which is why
            // triangles with almost no projected area are skipped below.
            face.projected[k] = Point2d(v.x(), v.y());
            const Point2d q = fit.pixel(v);
            inside = inside && fits(q.x(), width) && fits(q.y(), height);
            // Converted only while all corners so far fit, because casting an out-of-range double
            // to an integer is undefined.
            if (inside) {
                pixels[k] = IntPoint2(toPixel(q.x()), toPixel(q.y()));
            }
        }
        // The fit keeps every corner inside; rounding at the border must not write past it.
        if (!inside
            || std::abs(cross(face.projected[1] - face.projected[0], face.projected[2] - face.projected[0])) <= 1e-8) {
            continue;
        }
        face.corners = t.points;
        face.normals = t.normals;
        // Moves each channel 40 percent of the way to white: 0 becomes 0.4, 0.5 becomes 0.7 and 1
        // stays 1.
        face.color = Vector3d(t.color.x() + 0.4 * (1.0 - t.color.x()), t.color.y() + 0.4 * (1.0 - t.color.y()),
            t.color.z() + 0.4 * (1.0 - t.color.z()));
        d2::scanTriangle(pixels, [&face](std::uint64_t pixel) { shadeFacePixel(pixel, face); });
    }

    // Subtracted from the line depths so that an edge comes out nearer than the faces it bounds,
    // whose depth there is the same. Content of 3 x 4 gives 0.05.
    const double bias = 0.01 * std::sqrt(cx * cx + cy * cy);
    d2::LineFill line;
    line.width = width;
    line.height = height;
    line.colorBuffer = colorBuffer.values.data();
    line.colorBufferWidth = width;
    line.depthBuffer = depthBuffer.values.data();
    line.depthBufferWidth = width;
    line.color = 0xff000000u;
    for (std::size_t i = 0; i < edgeSegments.size(); ++i) {
        if (!segmentDrawn[i]) {
            continue;
        }
        const RenderEdgeSegment& s = edgeSegments[i];
        const Point2d q1 = fit.pixel(view * s.start);
        const Point2d q2 = fit.pixel(view * s.end);
        const Vector2d along = q2 - q1;
        const double length2 = dot(along, along);
        // Segments shorter than a pixel are skipped, which also keeps the division below away from
        // zero.
        if (length2 < 1.0) {
            continue;
        }
        // Perpendicular to the segment with length lineWidth: from (0, 0) to (10, 0) it is (0,
        // lineWidth). The quad extends this far to both sides, so it is twice lineWidth across.
        const Vector2d o = (lineWidth / std::sqrt(length2)) * Vector2d(q1.y() - q2.y(), q2.x() - q1.x());
        const auto corner = [&](const Point2d& p) {
            // Lines reach at most lineWidth beyond the fitted content; clamp anyway so the conversion stays defined.
            return IntPoint2(toPixel(std::clamp(p.x(), -1e9, 1e9)), toPixel(std::clamp(p.y(), -1e9, 1e9)));
        };
        const IntPoint2 a = corner(q1 - o), b = corner(q2 - o), c = corner(q2 + o), dd = corner(q1 + o);
        line.start = q1;
        line.direction = along;
        line.depthStart = dot(s.start - eye, d) - bias;
        line.depthEnd = dot(s.end - eye, d) - bias;
        // The quad is split along the diagonal from a to c, and both halves share the same depth
        // values.
        d2::fillLineTriangle({ a, b, c }, line);
        d2::fillLineTriangle({ a, c, dd }, line);
    }
}

} // namespace nkgeo::d3
