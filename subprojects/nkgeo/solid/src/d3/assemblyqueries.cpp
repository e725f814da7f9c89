/*
 * Measures, counts, compares and edits whole assembly subtrees. The work is done in free
 * functions, most of them recursive or built on one pre-order walk, and the Assembly members at
 * the end forward to them. Boxes are built bottom-up in the coordinates of the node asked about.
 * Comparison works by pairing children regardless of their order, and the search for a
 * corresponding node in another tree uses the same matching.
 */
#include <nkgeo/d3/assemblyqueries.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3/prebrep.h>

#include <algorithm>

namespace nkgeo::d3 {
namespace {

// The axes are the rows of the matrix, so x scales entries 0 to 2, y entries 3 to 5 and z entries
// 6 to 8.
Point3d placed(const CoordinateSystem3d& cs, const Point3d& p)
{
    const auto& m = cs.rotationMatrix.entries;
    return Point3d(cs.origin.x() + p.x() * m[0] + p.y() * m[3] + p.z() * m[6],
        cs.origin.y() + p.x() * m[1] + p.y() * m[4] + p.z() * m[7],
        cs.origin.z() + p.x() * m[2] + p.y() * m[5] + p.z() * m[8]);
}

// The box is in the node's own coordinates: the systems of the children are applied, but that of
// the node is not. bodyBox decides which box a body contributes.
template <class BodyBox> Box3d treeBox(const Assembly& node, BodyBox bodyBox)
{
    Box3d box;
    if (node.brep()) {
        box = united(box, bodyBox(*node.brep()));
    }
    for (const auto& child : node.subAssemblies) {
        if (!child) {
            continue;
        }
        const Box3d inner = treeBox(*child, bodyBox);
        // An empty box has no corners that belong to a body, so it must not extend the result.
        if (isEmpty(inner)) {
            continue;
        }
        // Each bit of corner picks upper or lower for one axis: 5 is binary 101 and gives upper x,
        // lower y, upper z. All eight are needed, since after a turn any corner may be the
        // outermost. The result encloses the child but can be larger than its tightest box.
        for (int corner = 0; corner < 8; ++corner) {
            const Point3d p((corner & 1) ? inner.upper.x() : inner.lower.x(),
                (corner & 2) ? inner.upper.y() : inner.lower.y(), (corner & 4) ? inner.upper.z() : inner.lower.z());
            extend(box, placed(child->coordinateSystem, p));
        }
    }
    return box;
}

template <class F> void forEachNode(const Assembly& root, F f)
{
    std::vector<const Assembly*> stack { &root };
    while (!stack.empty()) {
        const Assembly* node = stack.back();
        stack.pop_back();
        f(*node);
        // Children are pushed last to first so that the first is popped next, which keeps the
        // visit in list order.
        for (auto it = node->subAssemblies.rbegin(); it != node->subAssemblies.rend(); ++it) {
            if (*it) {
                stack.push_back(it->get());
            }
        }
    }
}

// The distinct bodies a getter finds in the subtree (pre-order), ordered by
// the address of the body.
template <class Body>
std::vector<std::shared_ptr<Body>> collectRecursively(
    const Assembly& root, const std::shared_ptr<Body>& (Assembly::*getter)() const)
{
    std::vector<std::shared_ptr<Body>> bodies;
    forEachNode(root, [&](const Assembly& n) {
        if (const auto& body = (n.*getter)()) {
            bodies.push_back(body);
        }
    });
    // std::unique drops only neighbouring duplicates, so equal pointers must be brought together
    // first. The resulting order follows addresses and can differ between runs.
    std::sort(bodies.begin(), bodies.end(), [](const auto& x, const auto& y) { return x.get() < y.get(); });
    bodies.erase(std::unique(bodies.begin(), bodies.end()), bodies.end());
    return bodies;
}

// The pairing of std::is_permutation under a match rule.
template <class Match> bool childrenPairUp(const Assembly& a, const Assembly& b, Match match)
{
    // Each child is paired with exactly one on the other side, so two alike on the left need two
    // alike on the right. Lists of different length fail. The children must not be null, as the
    // match dereferences them.
    const auto& x = a.subAssemblies;
    const auto& y = b.subAssemblies;
    return std::is_permutation(x.begin(), x.end(), y.begin(), y.end(),
        [&](const std::shared_ptr<Assembly>& p, const std::shared_ptr<Assembly>& q) { return match(*p, *q); });
}

} // namespace

Box3d boundingBox(const Assembly& node)
{
    return treeBox(node, [](const Brep& brep) { return d3::boundingBox(brep); });
}

// Uses the box stored with each body's mesh instead of the box computed from the body itself.
Box3d meshBoundingBox(const Assembly& node)
{
    return treeBox(node, [](const Brep& brep) { return polyBrep(brep).boundingBox; });
}

// A body shared by several nodes is added once for each of them.
double volume(const Assembly& node)
{
    double sum = 0.0;
    forEachNode(node, [&](const Assembly& n) {
        if (n.brep()) {
            sum += d3::volume(*n.brep());
        }
    });
    return sum;
}

// A null brep counts every node that has a body, otherwise only nodes holding that very object
// count. With two nodes on one body and a third on another, null gives 3 and the first body gives
// 2.
int brepCount(const Assembly& node, const std::shared_ptr<const Brep>& brep)
{
    int count = 0;
    forEachNode(node, [&](const Assembly& n) {
        if (brep ? n.brep() == brep : static_cast<bool>(n.brep())) {
            ++count;
        }
    });
    return count;
}

// Copies the nodes but shares the bodies. The given parent is only linked to from the copy; its
// own child list is not changed, so adding the copy there is up to the caller. Children must not
// be null.
std::shared_ptr<Assembly> clone(const Assembly& node, const std::shared_ptr<Assembly>& parent)
{
    auto copy = Assembly::create();
    copy->subAssemblies.reserve(node.subAssemblies.size());
    for (const auto& child : node.subAssemblies) {
        copy->subAssemblies.push_back(clone(*child, copy));
    }
    copy->setBrep(node.brep());
    copy->setPreBrep(node.preBrep());
    copy->coordinateSystem = node.coordinateSystem;
    copy->parent = parent;
    copy->name = node.name;
    return copy;
}

// Descends to the first node that has no child or more than one. Null comes back as null, and the
// placements of skipped levels are not folded into the result.
std::shared_ptr<const Assembly> skipSingleChildLevels(std::shared_ptr<const Assembly> node)
{
    while (node && node->subAssemblies.size() == 1) {
        node = node->subAssemblies.front();
    }
    return node;
}

// The node must be owned by a shared_ptr, otherwise shared_from_this throws.
std::shared_ptr<const Assembly> rootAssembly(const Assembly& node)
{
    std::shared_ptr<const Assembly> current = node.shared_from_this();
    while (auto parent = current->parent.lock()) {
        current = std::move(parent);
    }
    return current;
}

std::vector<std::shared_ptr<const Brep>> collectBreps(const Assembly& root)
{
    return collectRecursively(root, &Assembly::brep);
}

// Prunes from the bottom up, so the predicate sees a child whose own subtree is already pruned,
// and a child left empty by that goes too. The starting node is never tested itself.
void removeSubAssembliesIf(Assembly& node, const std::function<bool(const Assembly&)>& predicate)
{
    for (const auto& child : node.subAssemblies) {
        removeSubAssembliesIf(*child, predicate);
    }
    std::erase_if(node.subAssemblies,
        [&](const std::shared_ptr<Assembly>& child) { return child->isEmpty() || predicate(*child); });
}

// Works from the leaves up, drops empty children and replaces a prepared body by its finished
// brep. A null preBrep means every prepared body, otherwise only nodes holding that one are
// converted.
void finalize(Assembly& node, const std::shared_ptr<PreBrep>& preBrep)
{
    for (const auto& child : node.subAssemblies) {
        finalize(*child, preBrep);
    }
    std::erase_if(node.subAssemblies, [](const std::shared_ptr<Assembly>& child) { return child->isEmpty(); });
    if (node.preBrep() && (!preBrep || preBrep == node.preBrep())) {
        // The brep is fetched before the preBrep is cleared, because clearing may release its last
        // owner.
        node.setBrep(node.preBrep()->brep());
        node.setPreBrep(nullptr);
    }
}

// Origins and rotations must be equal without a tolerance. This and isIsomorphic call each other
// down the tree.
bool assemblyNodesMatch(const Assembly& a, const Assembly& b)
{
    return a.coordinateSystem.origin == b.coordinateSystem.origin
        && a.coordinateSystem.rotationMatrix == b.coordinateSystem.rotationMatrix && isIsomorphic(a, b);
}

// The placements of a and b themselves are not compared, only those of the nodes below. Bodies
// match when both nodes share the same object or both have none.
bool isIsomorphic(const Assembly& a, const Assembly& b)
{
    return a.name == b.name && a.subAssemblies.size() == b.subAssemblies.size()
        && childrenPairUp(a, b, [](const Assembly& x, const Assembly& y) { return assemblyNodesMatch(x, y); })
        && a.brep() == b.brep();
}

bool isIsomorphic(const Assembly& a, const Assembly& b, double tolerance)
{
    if (a.name != b.name || a.subAssemblies.size() != b.subAssemblies.size()) {
        return false;
    }
    if (!childrenPairUp(
            a, b, [tolerance](const Assembly& x, const Assembly& y) { return isIsomorphic(x, y, tolerance); })) {
        return false;
    }
    // Two nodes without a body match, and one with a body against one without does not. This also
    // keeps null from being dereferenced below.
    if (!a.brep() || !b.brep()) {
        return !a.brep() && !b.brep();
    }
    // Bodies are compared by geometry here, so two separate objects can match.
    return isEqual(*a.brep(), *b.brep(), tolerance);
}

std::vector<std::vector<std::shared_ptr<const Assembly>>> isomorphicGroups(
    std::vector<std::shared_ptr<const Assembly>> nodes)
{
    std::vector<std::vector<std::shared_ptr<const Assembly>>> groups;
    while (!nodes.empty()) {
        const auto pivot = nodes.back();
        // The pivot stays outside the partitioned range and so always lands in its own group,
        // which shrinks the list every round. From A1, B1, A2 the pivot A2 moves B1 to the front,
        // giving the group A1, A2 and then the group B1.
        const auto first = std::partition(nodes.begin(), nodes.end() - 1,
            [&](const std::shared_ptr<const Assembly>& n) { return !isIsomorphic(*n, *pivot); });
        groups.emplace_back(first, nodes.end());
        nodes.erase(first, nodes.end());
    }
    return groups;
}

// Records the nodes from target up to just below sourceRoot, then follows matching children down
// from otherRoot. When target is sourceRoot the chain is empty and otherRoot is returned.
std::shared_ptr<const Assembly> findCorrespondingAssembly(
    const std::shared_ptr<const Assembly>& target, const Assembly& sourceRoot, const Assembly& otherRoot)
{
    std::vector<std::shared_ptr<const Assembly>> chain;
    for (std::shared_ptr<const Assembly> current = target; current && current.get() != &sourceRoot;
         current = current->parent.lock()) {
        chain.push_back(current);
    }
    std::shared_ptr<const Assembly> current = otherRoot.shared_from_this();
    for (auto it = chain.rbegin(); it != chain.rend() && current; ++it) {
        std::shared_ptr<const Assembly> next;
        for (const auto& candidate : current->subAssemblies) {
            // The first match wins, so among equal siblings the earliest is taken.
            if (assemblyNodesMatch(**it, *candidate)) {
                next = candidate;
                break;
            }
        }
        // Without a match this is null, which ends the loop and becomes the result.
        current = next;
    }
    return current;
}

int Assembly::countBodies(const Assembly& node, const std::shared_ptr<const Brep>& brep)
{
    return d3::brepCount(node, brep);
}

std::vector<std::shared_ptr<PreBrep>> Assembly::collectPreBreps() const
{
    return collectRecursively(*this, &Assembly::preBrep);
}

std::vector<std::shared_ptr<const Brep>> Assembly::uniqueBreps(const Assembly& node)
{
    return collectBreps(node);
}

Box3d Assembly::polyBoundingBox(const Assembly& node)
{
    return d3::meshBoundingBox(node);
}

void Assembly::removeChildrenIf(Assembly& node, const std::function<bool(const Assembly&)>& predicate)
{
    d3::removeSubAssembliesIf(node, predicate);
}

std::shared_ptr<const Assembly> Assembly::ancestorChain(
    const std::shared_ptr<const Assembly>& target, const Assembly& sourceRoot, const Assembly& copyRoot)
{
    return findCorrespondingAssembly(target, sourceRoot, copyRoot);
}

// In these members an unqualified name would find the member itself first, so d3:: is needed to
// reach the free function.
Box3d Assembly::boundingBox() const
{
    return d3::boundingBox(*this);
}

Box3d Assembly::meshBoundingBox() const
{
    return d3::meshBoundingBox(*this);
}

double Assembly::volume() const
{
    return d3::volume(*this);
}

int Assembly::brepCount(const std::shared_ptr<const Brep>& body) const
{
    return d3::brepCount(*this, body);
}

std::shared_ptr<Assembly> Assembly::clone(const std::shared_ptr<Assembly>& newParent) const
{
    return d3::clone(*this, newParent);
}

void Assembly::removeSubAssembliesIf(const std::function<bool(const Assembly&)>& predicate)
{
    d3::removeSubAssembliesIf(*this, predicate);
}

void Assembly::finalize(const std::shared_ptr<PreBrep>& prepared)
{
    d3::finalize(*this, prepared);
}

bool Assembly::isIsomorphic(const Assembly& other) const
{
    return d3::isIsomorphic(*this, other);
}

bool Assembly::isIsomorphic(const Assembly& other, double tolerance) const
{
    return d3::isIsomorphic(*this, other, tolerance);
}

} // namespace nkgeo::d3
