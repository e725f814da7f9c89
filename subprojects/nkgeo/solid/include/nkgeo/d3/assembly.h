#pragma once
// The 3D model of a part or product: a tree of named nodes, each placed in its
// parent's frame, whose leaves carry the bodies (finished, or still being
// prepared after an import).

#include <nkgeo/box.h>
#include <nkgeo/coordinatesystem.h>

#include <cereal/access.hpp>

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace nkgeo::d3 {

class Brep;
class PreBrep;
struct AssemblyPath;

class Assembly : public std::enable_shared_from_this<Assembly> {
public:
    static std::shared_ptr<Assembly> create();
    // The parent's child list is not touched.
    static std::shared_ptr<Assembly> create(std::weak_ptr<Assembly> parent);

    // Sets the child's parent to this node and appends it.
    void addSubAssembly(std::shared_ptr<Assembly> child);

    // No node with both a body and a prepared body or with a body and children,
    // every child's parent is its holder, no empty node below a living parent.
    bool isValid() const;
    // No Brep, no PreBrep, no children.
    bool isEmpty() const { return !m_brep && !m_preBrep && subAssemblies.empty(); }

    // Every node below this one, each after all its descendants, siblings
    // together, this node last. Iterative, so deep trees cannot exhaust the stack.
    std::vector<std::shared_ptr<const Assembly>> recursiveSubAssemblies() const;
    // The distinct PreBreps of the subtree, once each, ordered by address.
    std::vector<std::shared_ptr<PreBrep>> collectPreBreps() const;

    // The whole-tree queries and edits of <nkgeo/d3/assemblyqueries.h> by
    // these names: the nodes holding the body (any body for none), each body
    // of the subtree once ordered by address, the box of the subtree's meshes
    // in the node's frame, the bottom-up removal of empty and predicated
    // children, and the node of a copied tree that corresponds to a node of
    // the tree it was copied from.
    static int countBodies(const Assembly& node, const std::shared_ptr<const Brep>& brep = {});
    static std::vector<std::shared_ptr<const Brep>> uniqueBreps(const Assembly& node);
    static Box3d polyBoundingBox(const Assembly& node);
    static void removeChildrenIf(Assembly& node, const std::function<bool(const Assembly&)>& predicate);
    static std::shared_ptr<const Assembly> ancestorChain(
        const std::shared_ptr<const Assembly>& target, const Assembly& sourceRoot, const Assembly& copyRoot);

    // The same queries and edits called on the node (defined beside the free
    // functions of <nkgeo/d3/assemblyqueries.h> and <nkgeo/d3/assemblypath.h>).
    Box3d boundingBox() const;
    Box3d meshBoundingBox() const;
    double volume() const;
    int brepCount(const std::shared_ptr<const Brep>& body) const;
    std::shared_ptr<Assembly> clone(const std::shared_ptr<Assembly>& newParent) const;
    void removeSubAssembliesIf(const std::function<bool(const Assembly&)>& predicate);
    void finalize(const std::shared_ptr<PreBrep>& prepared);
    bool isIsomorphic(const Assembly& other) const;
    bool isIsomorphic(const Assembly& other, double tolerance) const;
    bool isValidPath(const AssemblyPath& path) const;
    const Assembly& resolve(const AssemblyPath& path) const;
    Assembly& resolve(const AssemblyPath& path);

    // The finished body and the body still being prepared after an import.
    const std::shared_ptr<const Brep>& brep() const { return m_brep; }
    const std::shared_ptr<PreBrep>& preBrep() const { return m_preBrep; }
    void setBrep(std::shared_ptr<const Brep> body) { m_brep = std::move(body); }
    void setPreBrep(std::shared_ptr<PreBrep> prepared) { m_preBrep = std::move(prepared); }

    std::vector<std::shared_ptr<Assembly>> subAssemblies;
    CoordinateSystem3d coordinateSystem;
    std::weak_ptr<Assembly> parent;
    std::string name;

    // The stored form (defined in <nkgeo/d3/assemblystored.h>). A node whose
    // parent is not written with it is stored as a root, so that it loads; a
    // node that fails isValid is neither written nor read, nor is one nested
    // deeper than maxStoredDepth.
    template <class Archive> void save(Archive& ar, const std::uint32_t version) const;
    template <class Archive> void load(Archive& ar, const std::uint32_t version);

    static constexpr int maxStoredDepth = 256;

protected:
    Assembly() = default;

private:
    std::shared_ptr<PreBrep> m_preBrep;
    std::shared_ptr<const Brep> m_brep;

    friend class cereal::access;
};

// False when the tree cannot be written (a stream failure, an invalid node).
bool saveAssembly(const std::shared_ptr<const Assembly>& root, std::ostream& os);
// Empty for damaged or invalid data and for a stored empty pointer.
std::shared_ptr<Assembly> loadAssembly(std::istream& is);

} // namespace nkgeo::d3
