#pragma once
// Work steps on the shared fixture models: each body of a STEP file as the
// input assembly of a node, and its detected part.

#include <kelo/base/cam/workstep.h>
#include <kelo/base/cam/workstepdispatch.h>
#include <kelo/testing/fixtures.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/prebrep.h>
#include <nkgeo/d3/stepimport.h>

#include <memory>
#include <string>
#include <vector>

namespace kelo::testing {

// One assembly per body of the file; empty when the file is absent.
inline std::vector<std::shared_ptr<nkgeo::d3::Assembly>> fixtureAssemblies(const std::string& relative)
{
    std::vector<std::shared_ptr<nkgeo::d3::Assembly>> result;
    const auto text = readFixture(relative);
    if (text.empty()) {
        return result;
    }
    const auto tree = nkgeo::d3::readStep(text);
    if (!tree) {
        return result;
    }
    for (const auto& pre : tree->collectPreBreps()) {
        if (auto brep = pre->brep()) {
            auto node = nkgeo::d3::Assembly::create();
            node->brep = brep;
            result.push_back(std::move(node));
        }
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
