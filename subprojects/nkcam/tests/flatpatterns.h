#pragma once
// The cut contours of the drawn flat patterns among the fixtures: the outer
// contour first, then the holes, bend lines left out. Nothing when a drawing is
// absent or unreadable.
#include <kelo/testing/fixtures.h>
#include <nkgeo/d2/buildinnerouterpolygons.h>
#include <nkgeo/d2/dxf/getters.h>
#include <nkgeo/d2/dxf/parse.h>
#include <nkgeo/d2/dxf/tolayered.h>
#include <nkgeo/d2/innerouterpolygon.h>

#include <optional>
#include <string>
#include <vector>

namespace nkcam::testing {

inline const std::vector<std::string>& flatPatternFiles()
{
    static const std::vector<std::string> files { "flat_hat_bracket_t2.dxf", "flat_support_bracket_t1p2.dxf",
        "flat_front_panel_t2.dxf", "flat_center_bracket_t2.dxf" };
    return files;
}

inline std::optional<nkgeo::d2::InnerOuterPolygon> flatPattern(const std::string& file)
{
    const std::string text = kelo::testing::readFixture("dxf/" + file);
    if (text.empty()) {
        return std::nullopt;
    }
    const auto parsed = nkgeo::d2::dxf::parse(text);
    if (!parsed) {
        return std::nullopt;
    }
    nkgeo::d2::Layered layered;
    if (!nkgeo::d2::dxf::toLayered(*parsed, layered)) {
        return std::nullopt;
    }
    std::vector<nkgeo::d2::Segment> cut;
    for (std::size_t i = 0; i < parsed->entities.size(); ++i) {
        if (nkgeo::d2::dxf::getString(6, parsed->entities[i], "") != "CENTERX2") {
            const auto& path = layered.layeredPaths[i].second;
            cut.insert(cut.end(), path.begin(), path.end());
        }
    }
    const auto built = nkgeo::d2::buildInnerOuterPolygons(cut, 1e-3, nullptr);
    if (!built) {
        return std::nullopt;
    }
    return nkgeo::d2::normalized(*built);
}

} // namespace nkcam::testing
