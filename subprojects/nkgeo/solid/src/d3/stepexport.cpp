/*
 * Writes an assembly tree as STEP text with one record per group of isomorphic nodes, so a
 * repeated part is stored once and referenced by placed instances. createStep groups the nodes,
 * builds the records from the children upwards, fills in the header and passes the model to the
 * kit.
 */
#include <nkgeo/d3/assemblyqueries.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/stepexport.h>
#include <nkgeo/kit/stepwrite.h>

namespace nkgeo::d3 {

StepGroups stepGroups(const Assembly& root)
{
    StepGroups groups;
    // The list ends with the root, whose group is taken first and so gets 0.
    for (const auto& group : isomorphicGroups(root.recursiveSubAssemblies())) {
        const std::size_t index = groups.representatives.size();
        groups.representatives.push_back(group.back());
        for (const auto& node : group) {
            groups.groupOf[node.get()] = index;
        }
    }
    return groups;
}

void kitRecordFromGroup(std::size_t group, const StepGroups& groups, std::map<std::size_t, std::size_t>& records,
    kit::StepWriteModel& model)
{
    // Children's groups first, without recursion: imported trees can be deep.
    std::vector<std::pair<std::size_t, std::size_t>> stack { { group, 0 } };
    // Each stack item is a group and the position of its next child. The position is advanced
    // before a child is pushed, since push_back may invalidate the references current and next;
    // the loop then starts over.
    while (!stack.empty()) {
        auto& [current, next] = stack.back();
        if (records.contains(current)) {
            stack.pop_back();
            continue;
        }
        const Assembly& node = *groups.representatives[current];
        if (next < node.subAssemblies.size()) {
            const std::size_t child = groups.groupOf.at(node.subAssemblies[next++].get());
            if (!records.contains(child)) {
                stack.push_back({ child, 0 });
            }
            continue;
        }
        // Reached only when all children have records, so the lookups below cannot miss. Two uses
        // of the same part give two instances with one record number.
        kit::StepRecord record;
        record.name = node.name;
        if (node.brep()) {
            // Only a pointer is stored, so the assembly has to outlive the model.
            record.body = &node.brep()->topology().iwBrep();
        }
        for (const auto& child : node.subAssemblies) {
            kit::StepInstance instance;
            instance.record = records.at(groups.groupOf.at(child.get()));
            const auto& cs = child->coordinateSystem;
            for (std::size_t axis = 0; axis < 3; ++axis) {
                instance.origin[axis] = cs.origin[axis];
                for (std::size_t row = 0; row < 3; ++row) {
                    instance.axes[axis][row] = cs.rotationMatrix.entries[axis * 3 + row];
                }
            }
            record.children.push_back(instance);
        }
        // The number is taken before the record is appended and is therefore its slot.
        records[current] = model.records.size();
        model.records.push_back(std::move(record));
        stack.pop_back();
    }
}

std::optional<std::string> createStep(const std::shared_ptr<const Assembly>& root, const StepHeaderTexts& header)
{
    if (!root) {
        return std::nullopt;
    }
    const StepGroups groups = stepGroups(*root);
    std::map<std::size_t, std::size_t> records;
    kit::StepWriteModel model;
    kitRecordFromGroup(0, groups, records, model);
    model.root = records.at(0);
    for (std::size_t i = 0; i < header.size(); ++i) {
        // Empty texts leave the model's own default in place.
        if (!header[i].empty()) {
            model.header[i] = header[i];
        }
    }
    if (header[2].empty()) {
        model.header[2] = "NKgeo";
    }
    return kit::writeStep(model);
}

} // namespace nkgeo::d3
