#pragma once
// The stored form of assembly trees: children, the shared body, placement,
// parent and name of every node; bodies used by several nodes stored once.

#include <nkcore/classversions.h>
#include <nkcore/nkexception.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/stored/binaryversion.h>
#include <nkgeo/stored/sequence.h>
#include <nkgeo/stored/values.h>

#include <cereal/cereal.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/string.hpp>

#include <algorithm>
#include <vector>

namespace nkgeo::d3 {
namespace detail {

// The nodes whose children are being written or read on this thread,
// innermost last: a node's parent is written only when it is the node whose
// children are being written, and the nesting is bounded.
std::vector<const Assembly*>& assemblyNesting();

struct NestingLevel {
    explicit NestingLevel(const Assembly* node)
    {
        auto& nesting = assemblyNesting();
        if (nesting.size() >= static_cast<std::size_t>(Assembly::maxStoredDepth)) {
            throw NKCerealException("Assembly too deep");
        }
        nesting.push_back(node);
    }
    ~NestingLevel() { assemblyNesting().pop_back(); }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;
};

// A node written on its own before its tree (the input assembly of one graph
// node inside the tree of a later one) is stored without its parent, since
// the parent was not being written then. When the tree comes, the node is its
// child again: children read without a parent are adopted. Nodes still being
// read (this node's ancestors) are never adopted, so no cycle can form.
void adoptStoredOrphans(Assembly& node);

} // namespace detail

template <class Archive> void Assembly::save(Archive& ar, const std::uint32_t version) const
{
    if (!isValid()) {
        throw NKCerealException("Assembly invalid");
    }
    std::shared_ptr<Assembly> storedParent = parent.lock();
    const auto& nesting = detail::assemblyNesting();
    if (nesting.empty() || nesting.back() != storedParent.get()) {
        storedParent.reset();
    }
    // A body still in preparation is not stored: such a leaf would load as an
    // empty node below its parent, which cannot be read back.
    if (storedParent && !m_brep && subAssemblies.empty()) {
        throw NKCerealException("Assembly invalid");
    }
    {
        const detail::NestingLevel level(this);
        stored::saveCount(ar, subAssemblies.size());
        for (const auto& child : subAssemblies) {
            ar(child);
        }
    }
    if (version == 0) {
        stored::saveCount(ar, m_brep ? 1 : 0);
        if (m_brep) {
            ar(std::const_pointer_cast<Brep>(m_brep));
        }
    } else {
        ar(std::const_pointer_cast<Brep>(m_brep));
    }
    ar(coordinateSystem, storedParent, name);
}

template <class Archive> void Assembly::load(Archive& ar, const std::uint32_t version)
{
    stored::refuseNewerInBinary<Archive>("nkgeo::d3::Assembly", version);
    {
        const detail::NestingLevel level(this);
        const auto count = stored::loadCount(ar);
        subAssemblies.clear();
        stored::loadEach(subAssemblies, count, [&] {
            std::shared_ptr<Assembly> child;
            ar(child);
            // A damaged file can name a node still being read (this one or an
            // ancestor) as a child: the tree would hold itself and never be freed.
            const auto& reading = detail::assemblyNesting();
            if (std::find(reading.begin(), reading.end(), child.get()) != reading.end()) {
                throw NKCerealException("Assembly contains itself");
            }
            subAssemblies.push_back(std::move(child));
        });
    }
    if (version == 0) {
        const auto count = stored::loadCount(ar);
        std::vector<std::shared_ptr<Brep>> breps;
        stored::loadEach(breps, count, [&] {
            std::shared_ptr<Brep> b;
            ar(b);
            breps.push_back(std::move(b));
        });
        m_brep = breps.empty() ? nullptr : breps.front();
    } else {
        std::shared_ptr<Brep> b;
        ar(b);
        m_brep = std::move(b);
    }
    std::shared_ptr<Assembly> storedParent;
    ar(coordinateSystem, storedParent);
    detail::loadText(ar, "name", name);
    parent = storedParent;
    detail::adoptStoredOrphans(*this);
    if (!isValid()) {
        throw NKCerealException("Assembly invalid");
    }
}

} // namespace nkgeo::d3

NK_CLASS_VERSION(nkgeo::d3::Assembly)
NK_CLASS_VERSION(nkgeo::CoordinateSystem3d)
