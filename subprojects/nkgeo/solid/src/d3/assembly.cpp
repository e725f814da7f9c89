/*
 * Creates assembly nodes, checks and lists their trees, and streams a tree through cereal's
 * portable binary archive. Ownership runs downward through the shared pointers in subAssemblies,
 * while parent is a weak link back up, so the two must be kept in step. Loading ends with isValid,
 * and a tree that fails it is not handed out. The nesting list is kept per thread and tells
 * adoptStoredOrphans which nodes to leave alone.
 */
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblystored.h>
#include <nkgeo/d3/prebrep.h>

#include <cereal/archives/portable_binary.hpp>

#include <algorithm>
#include <ostream>
#include <set>

namespace nkgeo::d3 {
namespace {

// Gives std::make_shared a type with a public constructor; callers still receive a plain Assembly
// pointer.
struct AssemblyEnabler : Assembly {
    AssemblyEnabler()
        : Assembly()
    {
    }
};

} // namespace

std::shared_ptr<Assembly> Assembly::create()
{
    return std::make_shared<AssemblyEnabler>();
}

std::shared_ptr<Assembly> Assembly::create(std::weak_ptr<Assembly> parent)
{
    auto node = create();
    node->parent = std::move(parent);
    return node;
}

// The child must not be null. Its parent link is set before the move, because the pointer is empty
// afterwards.
void Assembly::addSubAssembly(std::shared_ptr<Assembly> child)
{
    child->parent = weak_from_this();
    subAssemblies.push_back(std::move(child));
}

// Walks the tree with its own stack. A node holds a brep or a preBrep but not both, a node with a
// body has no children, and each child is non-null and points back to the node that lists it.
bool Assembly::isValid() const
{
    std::vector<const Assembly*> stack { this };
    while (!stack.empty()) {
        const Assembly* node = stack.back();
        stack.pop_back();
        const bool hasBody = node->brep() || node->preBrep();
        if (node->brep() && node->preBrep()) {
            return false;
        }
        if (hasBody && !node->subAssemblies.empty()) {
            return false;
        }
        for (const auto& child : node->subAssemblies) {
            if (!child || child->parent.lock().get() != node) {
                return false;
            }
        }
        // An empty node passes only when it has no living parent, that is, as a root.
        if (!node->parent.expired() && node->isEmpty()) {
            return false;
        }
        for (const auto& child : node->subAssemblies) {
            stack.push_back(child.get());
        }
    }
    return true;
}

std::vector<std::shared_ptr<const Assembly>> Assembly::recursiveSubAssemblies() const
{
    // The list of a node: the lists of its children in order, then the children
    // themselves; the root comes last.
    std::vector<std::shared_ptr<const Assembly>> result;
    struct Frame {
        const Assembly* node;
        std::size_t next = 0;
    };
    std::vector<Frame> stack { { this, 0 } };
    while (!stack.empty()) {
        // This reference dies when push_back grows the stack, so the child is read and next
        // advanced first, and the loop then starts over.
        Frame& top = stack.back();
        if (top.next < top.node->subAssemblies.size()) {
            const Assembly* child = top.node->subAssemblies[top.next++].get();
            if (child) {
                stack.push_back({ child, 0 });
            }
            continue;
        }
        // For a root with children A and B, where A has a child C, the result is C, A, B, root.
        for (const auto& child : top.node->subAssemblies) {
            if (child) {
                result.push_back(child);
            }
        }
        stack.pop_back();
    }
    result.push_back(shared_from_this());
    return result;
}

std::vector<const Assembly*>& detail::assemblyNesting()
{
    thread_local std::vector<const Assembly*> nesting;
    return nesting;
}

// Gives this node as parent to children that have none. The node itself and nodes on the nesting
// list are skipped, as linking those could close a loop of parents.
void detail::adoptStoredOrphans(Assembly& node)
{
    const std::weak_ptr<Assembly> self = node.weak_from_this();
    if (self.expired()) {
        return;
    }
    const auto& nesting = assemblyNesting();
    for (const auto& child : node.subAssemblies) {
        if (child && child.get() != &node && child->parent.expired()
            && std::find(nesting.begin(), nesting.end(), child.get()) == nesting.end()) {
            child->parent = self;
        }
    }
}

bool saveAssembly(const std::shared_ptr<const Assembly>& root, std::ostream& os)
{
    try {
        cereal::PortableBinaryOutputArchive ar(os);
        // The cast only drops const, so that the archive gets the same pointer type that
        // loadAssembly reads.
        ar(std::const_pointer_cast<Assembly>(root));
        return static_cast<bool>(os);
    } catch (const std::exception&) {
        return false;
    } catch (const NKexception&) {
        return false;
    }
}

// Returns null when reading throws, when the stored root is null or when the tree is not valid.
std::shared_ptr<Assembly> loadAssembly(std::istream& is)
{
    try {
        cereal::PortableBinaryInputArchive ar(is);
        std::shared_ptr<Assembly> root = Assembly::create();
        ar(root);
        if (!root || !root->isValid()) {
            return nullptr;
        }
        return root;
    } catch (const std::exception&) {
        return nullptr;
    } catch (const NKexception&) {
        return nullptr;
    }
}

} // namespace nkgeo::d3
