#pragma once
// Work steps on the shared fixture models: each body of a STEP file as the
// input assembly of a node, and its detected part.

#include <kelo/base/cam/workstep.h>
#include <kelo/base/cam/workstepdispatch.h>
#include <kelo/testing/fixtures.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/prebrep.h>
#include <nkgeo/d3/stepimport.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace kelo::testing {

// A body of a fixture's tree: the name of the first node that holds it, and
// an assembly of its own holding it.
struct FixtureBody {
    std::string name;
    std::shared_ptr<nkgeo::d3::Assembly> assembly;
};

// The distinct bodies of the file in the order a walk of its tree meets them
// first (each node before its children, children in list order); empty when
// the file is absent. The tree's own body list is ordered by object address,
// which changes from run to run, so it cannot tell which body comes first.
inline std::vector<FixtureBody> fixtureBodies(const std::string& relative)
{
    std::vector<FixtureBody> result;
    const auto text = readFixture(relative);
    if (text.empty()) {
        return result;
    }
    const auto tree = nkgeo::d3::readStep(text);
    if (!tree) {
        return result;
    }
    std::vector<const nkgeo::d3::PreBrep*> seen;
    std::vector<const nkgeo::d3::Assembly*> pending { tree.get() };
    while (!pending.empty()) {
        const nkgeo::d3::Assembly* node = pending.back();
        pending.pop_back();
        const auto& pre = node->preBrep();
        if (pre && std::find(seen.begin(), seen.end(), pre.get()) == seen.end()) {
            seen.push_back(pre.get());
            if (auto brep = pre->brep()) {
                auto holder = nkgeo::d3::Assembly::create();
                holder->setBrep(std::move(brep));
                result.push_back({ node->name, std::move(holder) });
            }
        }
        for (auto child = node->subAssemblies.rbegin(); child != node->subAssemblies.rend(); ++child) {
            if (*child) {
                pending.push_back(child->get());
            }
        }
    }
    return result;
}

// One assembly per body of the file, in the order of fixtureBodies.
inline std::vector<std::shared_ptr<nkgeo::d3::Assembly>> fixtureAssemblies(const std::string& relative)
{
    std::vector<std::shared_ptr<nkgeo::d3::Assembly>> result;
    for (auto& body : fixtureBodies(relative)) {
        result.push_back(std::move(body.assembly));
    }
    return result;
}

// The work step of an imported node: its input assembly and detected part.
inline cam::WorkStep importedStep(const std::shared_ptr<nkgeo::d3::Assembly>& assembly)
{
    cam::WorkStep step;
    step.inputAssembly = assembly;
    step.assembly = assembly;
    step.part = cam::detectPart(*assembly);
    return step;
}

} // namespace kelo::testing
