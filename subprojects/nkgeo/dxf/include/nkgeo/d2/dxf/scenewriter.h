#pragma once
// A plane scene as a DXF document: standard layers and line types, one entity per segment,
// bend lines annotated with their bend data.

#include <nkgeo/d2/dxf/parseddxf.h>
#include <nkgeo/d2/scene.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace nkgeo::d2::dxf {

class SceneWriter {
public:
    Scene scene;
    std::set<std::string> registeredApplications;
    ParsedDxf document;

    explicit SceneWriter(Scene s)
        : scene(std::move(s))
    {
    }

    // False when the scene held a text or a point, which have no form here (the rest is written).
    bool build();
    void writeObjects(bool& result);
    bool writeSegments(const std::vector<Segment>& segments, const scene::Style& style, const scene::ObjectData& data);
    bool writeSegment(const Segment& segment, const scene::Style& style, const scene::ObjectData& data);
    bool writePolygon(const Polygon& polygon, const scene::Style& style, const scene::ObjectData& data);
    bool writeInnerOuterPolygon(
        const InnerOuterPolygon& polygon, const scene::Style& style, const scene::ObjectData& data);
    bool writeGroup(const d2::Group& group, const scene::Style& style, const scene::ObjectData& data);
};

// The LTYPE and LAYER tables every exported drawing carries.
std::map<TableName, std::vector<GroupVector>> standardTables();

// The ten "TC_*" lines of one bend line's extended data.
std::vector<std::string> bendDataLines(const scene::ObjectData& data, const scene::SceneData& sceneData);

} // namespace nkgeo::d2::dxf
