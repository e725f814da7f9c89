// Bend drawings of real and synthetic bent parts: the drawn angle and flange
// labels against the parts' known parameters.
#include "support/sheetbodies.h"

#include <nkcad/bendmeasurement/bendmeasurement.h>
#include <nkcad/bendmeasurement/measurementblockgraph.h>
#include <nkcad/bendmeasurement/measurementgraph.h>
#include <nkcad/bendmeasurement/measurementsubgraphs.h>
#include <nkcad/sheet/partdetection.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace {

using nkgeo::d2::Scene;
using nkgeo::d2::Text;

struct Labels {
    std::vector<std::string> angles;
    std::vector<std::string> flanges;
    std::vector<std::string> references;
};

Labels labelsOf(const Scene& scene)
{
    Labels labels;
    for (const auto& object : scene.objects<Text>()) {
        const std::string& s = object.geometry.text;
        if (s.size() >= 2 && s.substr(s.size() - 2) == "\xC2\xB0") {
            labels.angles.push_back(s);
        } else if (!s.empty() && s.front() == '(') {
            labels.references.push_back(s);
        } else {
            labels.flanges.push_back(s);
        }
    }
    return labels;
}

std::optional<nkcad::Part> sheetPart(const std::shared_ptr<const nkgeo::d3::Brep>& brep)
{
    if (!brep) {
        return std::nullopt;
    }
    auto parts = nkcad::detectSheetParts(*brep, true);
    if (parts.empty() || !parts.front().isSheet()) {
        return std::nullopt;
    }
    return std::move(parts.front());
}

void dump(const std::string& name, const std::vector<nkcad::MeasurementView>& views)
{
    std::cout << name << ": " << views.size() << " views\n";
    for (const auto& v : views) {
        const Labels l = labelsOf(v.scene);
        std::cout << "  angles:";
        for (const auto& s : l.angles) {
            std::cout << ' ' << s;
        }
        std::cout << "  flanges:";
        for (const auto& s : l.flanges) {
            std::cout << ' ' << s;
        }
        std::cout << "  refs:";
        for (const auto& s : l.references) {
            std::cout << ' ' << s;
        }
        std::cout << '\n';
    }
}

TEST(BendMeasurementExplore, Synthetic)
{
    const auto brep = sheetbodies::brepOf(sheetbodies::profile(2, 2, 40, { 40, 30 }, { 90 }));
    auto part = sheetPart(brep);
    ASSERT_TRUE(part);
    dump("L", nkcad::bendMeasurementScenes(*part, 30));
    const auto l45 = sheetPart(sheetbodies::brepOf(sheetbodies::profile(2, 2, 40, { 40, 30 }, { 45 })));
    ASSERT_TRUE(l45);
    dump("L45", nkcad::bendMeasurementScenes(*l45, 30));
    const auto u = sheetPart(sheetbodies::brepOf(sheetbodies::profile(2, 2, 40, { 30, 50, 30 }, { 90, 90 })));
    ASSERT_TRUE(u);
    dump("U", nkcad::bendMeasurementScenes(*u, 30));
    const auto z = sheetPart(sheetbodies::brepOf(sheetbodies::profile(2, 2, 40, { 30, 50, 30 }, { 60, -60 })));
    ASSERT_TRUE(z);
    dump("Z", nkcad::bendMeasurementScenes(*z, 30));
    for (const char* name : { "L90", "L45", "L135", "L120_thin", "U90", "Z90", "hat4", "mixed4", "box_120x80" }) {
        const auto p = sheetPart(sheetbodies::fixtureBrep(std::string("generated/") + name + ".step"));
        if (!p) {
            std::cout << name << ": no part\n";
            continue;
        }
        dump(name, nkcad::bendMeasurementScenes(*p, 30));
    }
}

} // namespace
