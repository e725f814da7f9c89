#pragma once
// Script forms of what a graph node carries, as kelo.node returns it: bend
// lines and flange lengths, bend drawings, nesting results of tubes, the
// reply-state map, the joining sequence, commands and article attributes.

#include "assemblyarguments.h"
#include "geometryarguments.h"

#include <kelo/base/cam/command.h>
#include <kelo/base/cam/errormap.h>
#include <kelo/base/cam/joining.h>
#include <kelo/base/cam/tubenestingresult.h>
#include <kelo/base/documentgraph/graphnode.h>
#include <kelo/scripting/apireferencer.h>
#include <nkgeo/d2/scene.h>
#include <nkgeo/d3/camera.h>
#include <nkserialization/coordinatesystem.h>

#include <QVariant>

#include <cereal/cereal.hpp>

#include <memory>
#include <vector>

namespace kelo::backend {

// The two flanges beside one bend: the extent of each across the bend plus the
// bend's outer setback.
struct BendLineFlangeLength {
    double flangeLengthLhs = 0.0;
    double flangeLengthRhs = 0.0;
    BendDescriptor bendDescriptor = noBendDescriptor;

    template <class Archive> void save(Archive& ar) const
    {
        ar(cereal::make_nvp("flangeLengthLhs", flangeLengthLhs), cereal::make_nvp("flangeLengthRhs", flangeLengthRhs),
            cereal::make_nvp("bendDescriptor", bendDescriptor));
    }
};

// One technical drawing of the bends of a part and the camera of the 3D view
// it belongs to. The scene is shared and never changed.
class MeasurementScene {
public:
    std::shared_ptr<const nkgeo::d2::Scene> scene;
    nkgeo::d3::Camera3 camera;

    template <class Archive> void save(Archive& ar) const
    {
        ar(cereal::make_nvp("scene", scene), cereal::make_nvp("camera", camera));
    }
};

// {"sheetCutting": {"replyStateIndicators": {"undetectedFeatures":
// {"unassignedFaceDescriptors": [...]}, "multipleOuterContours": []}}, ...}:
// one key per work-step type that has an entry, one per indicator that is set.
QVariant replyStateMapValue(const cam::error::ReplyStateMap& map);

// [{"type": "setColor", "content": {"entities": [...], "color": {...}}}]
QVariant commandsValue(const std::vector<cam::Command>& commands);

// {"joiningSteps": [{"entries": [{"assembly": handle}], "cameraOrientation",
// "comment"}]}; the assemblies are listed in the referencer.
QVariant joiningValue(const cam::joining::Joining& joining, ApiReferencer& referencer);

} // namespace kelo::backend

namespace kelo::cam {

template <class Archive> void save(Archive& ar, const TubeNestingResult::Nesting& nesting)
{
    ar(cereal::make_nvp("transformations", nesting.transformations),
        cereal::make_nvp("multiplicity", nesting.multiplicity));
}

template <class Archive> void save(Archive& ar, const TubeNestingResult& result)
{
    ar(cereal::make_nvp("inputLength", result.inputLength), cereal::make_nvp("nestings", result.nestings));
}

} // namespace kelo::cam
