/*
 * Reads STEP text into an assembly tree. The kit's model is checked for parts without a usable
 * body, its prototypes are moved into shared ownership, and each instance becomes a node.
 * Instances of one prototype share a PreBrep through a cache, so no body is converted at this
 * point. Finally, nodes that serve only as grouping are dissolved.
 */
#include <nkgeo/d3/prebrep.h>
#include <nkgeo/d3/stepimport.h>
#include <nkgeo/kit/step.h>

#include <map>
#include <ostream>

namespace nkgeo::d3 {
namespace {

using Prototypes = std::vector<std::shared_ptr<const kit::StepPrototype>>;

std::shared_ptr<Assembly> assemblyFromKitInstance(const kit::StepNode& instance, const Prototypes& prototypes,
    std::map<std::size_t, std::shared_ptr<PreBrep>>& cache, const std::weak_ptr<Assembly>& parent)
{
    auto node = Assembly::create(parent);
    node->coordinateSystem.origin = Vector3d(instance.origin[0], instance.origin[1], instance.origin[2]);
    for (std::size_t axis = 0; axis < 3; ++axis) {
        for (std::size_t row = 0; row < 3; ++row) {
            node->coordinateSystem.rotationMatrix.entries[axis * 3 + row] = instance.axes[axis][row];
        }
    }
    node->name = instance.name;
    if (instance.prototype && *instance.prototype < prototypes.size()) {
        // Keyed by prototype index: three instances of prototype 2 create one PreBrep and share
        // it, and with it the converted body.
        auto& preBrep = cache[*instance.prototype];
        if (!preBrep) {
            const auto& prototype = prototypes[*instance.prototype];
            preBrep = PreBrep::create(prototype, static_cast<int>(prototype->faceColors.size()));
        }
        node->setPreBrep(preBrep);
    }
    // The kit's reader bounds the depth of the tree.
    for (const kit::StepNode& childInstance : instance.children) {
        auto child = assemblyFromKitInstance(childInstance, prototypes, cache, node);
        if (!child->isEmpty()) {
            node->subAssemblies.push_back(std::move(child));
        }
    }
    return node;
}

// A body can be built from a prototype with faces.
bool buildable(const kit::StepPrototype& prototype)
{
    return prototype.body && kit::faceCount(*prototype.body) > 0;
}

// Counts nodes, not prototypes: two instances of the same unusable prototype add two names. A
// prototype index out of range counts as unbuilt as well.
void collectUnbuilt(
    const kit::StepNode& node, const kit::StepModel& model, std::vector<std::string>& unbuilt, std::size_t& built)
{
    if (node.prototype) {
        if (*node.prototype < model.prototypes.size() && buildable(model.prototypes[*node.prototype])) {
            ++built;
        } else {
            unbuilt.push_back(node.name);
        }
    }
    // The kit's reader bounds the depth of the tree.
    for (const kit::StepNode& child : node.children) {
        collectUnbuilt(child, model, unbuilt, built);
    }
}

void collectUnbuilt(const kit::StepModel& model, std::vector<std::string>& unbuilt, std::size_t& built)
{
    for (const kit::StepNode& root : model.roots) {
        collectUnbuilt(root, model, unbuilt, built);
    }
}

bool isIdentity(const CoordinateSystem3d& cs)
{
    return cs.origin == Vector3d(0, 0, 0) && cs.rotationMatrix == Matrix<double, 3, 3>::identity();
}

} // namespace

// Works from the leaves up, so nested grouping nodes vanish in one pass: a part below two unnamed
// nodes with identity frames ends up directly under node. The node passed in is itself never
// removed.
void dissolveGroupingNodes(Assembly& node)
{
    std::vector<std::shared_ptr<Assembly>> kept;
    for (auto& child : node.subAssemblies) {
        dissolveGroupingNodes(*child);
        // A name or a frame of its own would be lost with the node, so either one keeps a node
        // that has children. A node with neither body nor children is dropped even if it has a
        // name.
        const bool keep = child->preBrep() || child->brep()
            || (!child->subAssemblies.empty()
                && (child->parent.expired() || !child->name.empty() || !isIdentity(child->coordinateSystem)));
        if (keep) {
            kept.push_back(child);
            continue;
        }
        for (auto& grandChild : child->subAssemblies) {
            // The parent link has to follow the move. weak_from_this needs node to be owned by a
            // shared_ptr; otherwise the link would be expired.
            grandChild->parent = node.weak_from_this();
            kept.push_back(std::move(grandChild));
        }
        child->subAssemblies.clear();
    }
    node.subAssemblies = std::move(kept);
}

std::shared_ptr<Assembly> readStep(const std::string& text)
{
    StepHeaderTexts ignored;
    return readStep(text, ignored);
}

std::shared_ptr<Assembly> readStep(const std::string& text, StepHeaderTexts& header)
{
    return readStep(text, header, kit::StepReadLimits {}, kit::StepReadControl {}).assembly;
}

StepReadResult readStep(const std::string& text, StepHeaderTexts& header, const kit::StepReadLimits& limits,
    const kit::StepReadControl& control)
{
    StepReadResult result;
    auto outcome = kit::readStepGuarded(text, limits, control);
    if (!outcome.model) {
        result.error = std::move(outcome.error);
        result.unreadable = outcome.unreadable;
        return result;
    }
    auto& model = outcome.model;
    std::size_t built = 0;
    // Has to run before the prototypes are moved out of the model below, because it inspects their
    // bodies.
    collectUnbuilt(*model, result.unbuiltParts, built);
    // A file without bodies is read as an empty tree; one whose bodies all
    // fail is an error.
    if (built == 0 && !result.unbuiltParts.empty()) {
        result.error = "no body of the file can be built";
        result.unbuiltParts.clear();
        return result;
    }
    // Comes after the error returns, so a failed read leaves the caller's header unchanged. Texts
    // that the model lacks keep their previous value.
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (model->header[i]) {
            header[i] = *model->header[i];
        }
    }
    Prototypes prototypes;
    for (auto& prototype : model->prototypes) {
        prototypes.push_back(std::make_shared<const kit::StepPrototype>(std::move(prototype)));
    }
    std::map<std::size_t, std::shared_ptr<PreBrep>> cache;
    std::shared_ptr<Assembly> root;
    // A single root becomes the tree's root directly. With none or several, a new node collects
    // them, so a readable file without parts gives an empty tree and not null.
    if (model->roots.size() == 1) {
        root = assemblyFromKitInstance(model->roots.front(), prototypes, cache, {});
    } else {
        root = Assembly::create();
        for (const auto& instance : model->roots) {
            auto child = assemblyFromKitInstance(instance, prototypes, cache, root);
            if (!child->isEmpty()) {
                root->subAssemblies.push_back(std::move(child));
            }
        }
    }
    dissolveGroupingNodes(*root);
    result.assembly = std::move(root);
    return result;
}

// Returns null and writes the error if nothing could be read. If only some parts fail, the tree is
// returned and each of them gets a line in messages.
std::shared_ptr<Assembly> assemblyFromStep(const std::string& text, StepHeaderTexts& header, std::ostream& messages)
{
    StepReadResult read = readStep(text, header, kit::StepReadLimits {}, kit::StepReadControl {});
    if (!read.assembly) {
        messages << read.error << '\n';
    }
    for (const std::string& part : read.unbuiltParts) {
        messages << "no body can be built for the part " << part << '\n';
    }
    return std::move(read.assembly);
}

} // namespace nkgeo::d3
