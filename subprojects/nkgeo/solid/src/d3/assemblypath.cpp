/*
 * Addresses nodes in an assembly tree by child indices and carries points, vectors and frames from
 * a node's coordinates to global ones. Paths are found by a search from the root and followed
 * downward again, while coordinates are carried upward through the parent links. Both rest on the
 * tree's links being consistent. The member functions at the end forward to the free ones.
 */
#include <nkgeo/d3/assemblypath.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/brepgeometry.h>

namespace nkgeo::d3 {
namespace {

// The axes lie one after another in the matrix entries: axis 1 is entries 3, 4 and 5.
Vector3d axis(const CoordinateSystem3d& cs, std::size_t i)
{
    const auto& m = cs.rotationMatrix.entries;
    return Vector3d(m[3 * i], m[3 * i + 1], m[3 * i + 2]);
}

// Sums the axes weighted by the components of v and leaves the origin out, as suits a direction.
// With x axis (0, 1, 0), the vector (2, 0, 0) becomes (0, 2, 0).
Vector3d turned(const CoordinateSystem3d& cs, const Vector3d& v)
{
    const Vector3d x = axis(cs, 0);
    const Vector3d y = axis(cs, 1);
    const Vector3d z = axis(cs, 2);
    return Vector3d(v.x() * x.x() + v.y() * y.x() + v.z() * z.x(), v.x() * x.y() + v.y() * y.y() + v.z() * z.y(),
        v.x() * x.z() + v.y() * y.z() + v.z() * z.z());
}

// Turns first and shifts second. With the x axis (0, 1, 0) and the origin (10, 0, 0), the point
// (2, 0, 0) lands on (10, 2, 0).
Point3d placed(const CoordinateSystem3d& cs, const Point3d& p)
{
    const Vector3d t = turned(cs, p.toVector());
    return Point3d(cs.origin.x() + t.x(), cs.origin.y() + t.y(), cs.origin.z() + t.z());
}

// The frame g applied to the placement c: c expressed in g's outer coordinates.
CoordinateSystem3d composed(const CoordinateSystem3d& g, const CoordinateSystem3d& c)
{
    CoordinateSystem3d result;
    // The origin is a point and is both turned and shifted, while the axes below are directions
    // and are only turned. Placing a point with the result equals placing it with c and then with
    // g.
    result.origin = placed(g, Point3d(c.origin.x(), c.origin.y(), c.origin.z())).toVector();
    for (std::size_t i = 0; i < 3; ++i) {
        const Vector3d a = turned(g, axis(c, i));
        result.rotationMatrix.entries[3 * i] = a.x();
        result.rotationMatrix.entries[3 * i + 1] = a.y();
        result.rotationMatrix.entries[3 * i + 2] = a.z();
    }
    return result;
}

} // namespace

// Nodes are compared by address. The root itself gives an empty path, and a target that is not in
// the tree gives nullopt.
std::optional<AssemblyPath> computePath(const Assembly& root, const Assembly& target)
{
    // Pre-order, children in list order: the first hit has the smallest indices.
    struct Frame {
        const Assembly* node;
        std::uint32_t next;
    };
    std::vector<Frame> stack { { &root, 0 } };
    if (&root == &target) {
        return AssemblyPath {};
    }
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next >= top.node->subAssemblies.size()) {
            stack.pop_back();
            continue;
        }
        // Advances next before the push below, which may move the frames and leave top dangling.
        const Assembly* child = top.node->subAssemblies[top.next++].get();
        if (!child) {
            continue;
        }
        if (child == &target) {
            AssemblyPath path;
            for (const Frame& f : stack) {
                // next already points past the child that was entered, hence the minus one. For
                // the second child of the root's first child the frames hold 1 and 2, and the path
                // is 0, 1.
                path.indices.push_back(f.next - 1);
            }
            return path;
        }
        stack.push_back({ child, 0 });
    }
    return std::nullopt;
}

// An empty path is valid and names the root.
bool isValidPath(const Assembly& root, const AssemblyPath& path)
{
    const Assembly* node = &root;
    for (const std::uint32_t i : path.indices) {
        if (i >= node->subAssemblies.size() || !node->subAssemblies[i]) {
            return false;
        }
        node = node->subAssemblies[i].get();
    }
    return true;
}

// Follows the indices unchecked, so the path must satisfy isValidPath for this same root.
const Assembly& resolve(const Assembly& root, const AssemblyPath& path)
{
    const Assembly* node = &root;
    for (const std::uint32_t i : path.indices) {
        node = node->subAssemblies[i].get();
    }
    return *node;
}

Assembly& resolve(Assembly& root, const AssemblyPath& path)
{
    Assembly* node = &root;
    for (const std::uint32_t i : path.indices) {
        node = node->subAssemblies[i].get();
    }
    return *node;
}

// Applies the node's own system first, then that of each ancestor up to the root. A null node
// returns the point unchanged.
Point3d toGlobalPoint(const Point3d& p, const Assembly* node)
{
    Point3d q = p;
    std::shared_ptr<const Assembly> keep;
    while (node) {
        q = placed(node->coordinateSystem, q);
        // Holds the parent alive while the raw pointer is in use, since lock gives only a
        // temporary owner.
        keep = node->parent.lock();
        node = keep.get();
    }
    return q;
}

Vector3d toGlobalVector(const Vector3d& v, const Assembly* node)
{
    Vector3d q = v;
    std::shared_ptr<const Assembly> keep;
    while (node) {
        q = turned(node->coordinateSystem, q);
        keep = node->parent.lock();
        node = keep.get();
    }
    return q;
}

CoordinateSystem3d globalFrame(const Assembly& node)
{
    CoordinateSystem3d frame = node.coordinateSystem;
    std::shared_ptr<const Assembly> parent = node.parent.lock();
    while (parent) {
        // The parent goes on the left: its system is the outer one, applied after everything
        // gathered so far.
        frame = composed(parent->coordinateSystem, frame);
        parent = parent->parent.lock();
    }
    return frame;
}

// Encloses the mesh vertices of the node and its descendants in global coordinates. The ancestors
// of the node count too, because globalFrame climbs past it. Without mesh vertices the box stays
// as constructed.
Box3d worldBoundingBox(const Assembly& node)
{
    Box3d box;
    std::vector<std::shared_ptr<const Assembly>> stack;
    const auto visit = [&](const Assembly& n) {
        if (n.brep()) {
            const PolyBrep& mesh = polyBrep(*n.brep());
            if (!mesh.polyVertices.empty()) {
                const CoordinateSystem3d frame = globalFrame(n);
                for (const PolyVertex& v : mesh.polyVertices) {
                    extend(box, placed(frame, v.point));
                }
            }
        }
        for (const auto& child : n.subAssemblies) {
            if (child) {
                stack.push_back(child);
            }
        }
    };
    visit(node);
    while (!stack.empty()) {
        // Taken off the stack before the visit, because visit pushes children onto the same stack.
        const auto n = std::move(stack.back());
        stack.pop_back();
        visit(*n);
    }
    return box;
}

bool Assembly::isValidPath(const AssemblyPath& path) const
{
    return d3::isValidPath(*this, path);
}

const Assembly& Assembly::resolve(const AssemblyPath& path) const
{
    return d3::resolve(*this, path);
}

Assembly& Assembly::resolve(const AssemblyPath& path)
{
    return d3::resolve(*this, path);
}

} // namespace nkgeo::d3
