// Documentation of the CAM modules: cam.bend, cam.laser, cam.util, cam.nest2
// and cam.nest3.
#include <kelo/scripting/scriptapimoduledocs.h>

#include <string>

namespace kelo::backend {

namespace {

const std::string twoDimRep = "TwoDimRepresentation";

} // namespace

ScriptApiModuleDoc bendModuleDoc()
{
    return {
        "cam.bend",
        "Bend related functions",
        {
            { "selectDieGroups",
                { { "readonly Readonly<BendDeduction>[]", "bendDeductions", "" },
                    { "readonly Readonly<UpperDieGroup>[]", "upperDieGroups", "" },
                    { "readonly Readonly<LowerDieGroup>[]", "lowerDieGroups", "" },
                    { "readonly Readonly<DieGroupPriority>[]", "dieGroupPriorities", "" },
                    { "DieSelectorQuery", "query", "" }, { "number", "constructedInnerRadius", "" } },
                {}, { "Die choices in the order of preference" }, "Select die groups for one bend",
                "The neutral-axis pseudo choice is always among the results.\n" },
            { "extractBendZones", { { twoDimRep, "twoDimRep", "" } }, {}, { "Bend zone Polygons" },
                "Get bend zones of a TwoDimRepresentation corresponding to a bend node", "" },
            { "computeLowerDieAffectZones",
                { { twoDimRep, "twoDimRep", "" }, { "(BendDieAffectDistanceEntry)[]", "bendDieAffectDistances", "" } },
                {}, { "Die affect zone Polygons" },
                "Computes die affect zones for a TwoDimRepresentation corresponding to a bend node", "" },
            { "affectedSegments",
                { { twoDimRep, "twoDimRep", "" }, { "(BendDieAffectDistanceEntry)[]", "affectDistances", "" } }, {},
                { "Contour segments within the affect distance of a bend" },
                "Get the contour segments affected by bends", "" },
        },
    };
}

ScriptApiModuleDoc camLaserModuleDoc()
{
    return {
        "cam.laser",
        "Laser sheet cutting related functions",
        {
            { "computeContourTime",
                { { "Polygon", "polygon", "Geometry to cut" },
                    { "number", "vMax", "Maximum velocity allowed while cutting `polygon` in mm/s" },
                    { "number", "aMax", "Maximum acceleration allowed while cutting `polygon` in mm/s^2" } },
                {}, { "The time it takes to traverse `polygon` not exceeding `vMax` and `aMax` in seconds" },
                "Compute the time it takes to traverse a given contour while not exceeding acceleration and velocity "
                "thresholds",
                "" },
            { "computeSegmentsTime",
                { { "readonly Readonly<Segment>[]", "segments", "Segments to traverse" },
                    { "number", "vMax", "Maximum velocity allowed while traversing `segments` in mm/s" },
                    { "number", "aMax", "Maximum acceleration allowed while traversing `segments` in mm/s^2" } },
                {}, { "The time it takes to traverse `segments` not exceeding `vMax` and `aMax` in seconds" },
                "Compute the time it takes to traverse a given list of segments while not exceeding acceleration and "
                "velocity thresholds",
                "The Segments do not need to form a closed path.  Potential gaps are bridged by line segments "
                "internally.\n" },
            { "computePointsTime",
                { { "readonly Readonly<Point2>[]", "points", "Points to visit sequentially" },
                    { "number", "vMax", "Maximum velocity allowed while travelling from point to point in mm/s" },
                    { "number", "aMax",
                        "Maximum acceleration allowed while travelling from point to point in mm/s^2" } },
                {}, { "The time it takes to visit all points in `points` not exceeding `vMax` and `aMax` in seconds" },
                "Compute the time it takes to visit all listed points in their given order while not exceeding "
                "acceleration and velocity thresholds",
                "" },
        },
    };
}

ScriptApiModuleDoc camUtilModuleDoc()
{
    return {
        "cam.util",
        "CAM related utility functions",
        {
            { "extractInnerOuterPolygons", { { twoDimRep, "twoDimRep", "" } }, {},
                { "The extracted InnerOuterPolygons" }, "Get InnerOuterPolygons from a TwoDimRepresentation", "" },
            { "extractOverlappingAreas", { { twoDimRep, "twoDimRep", "" } }, {},
                { "Overlapping areas as InnerOuterPolygons" }, "Get overlapping bend areas of a TwoDimRepresentation",
                "" },
            { "extractNesting", { { twoDimRep, "twoDimRep", "" } }, "If twoDimRep holds no nesting",
                { "The nesting of the sheet" }, "Get the nesting of a TwoDimRepresentation", "" },
            { "extractNestingParts", { { twoDimRep, "twoDimRep", "" } }, "If twoDimRep holds no nesting",
                { "The nested parts" }, "Get the nested parts of a TwoDimRepresentation", "" },
            { "extractEngravings", { { twoDimRep, "twoDimRep", "" } }, {}, { "Scene of the engravings" },
                "Get the engravings of a TwoDimRepresentation", "" },
            { "computeNestingBoundingBoxes", { { twoDimRep, "twoDimRep", "" } }, {}, { "One Box2 per nesting" },
                "Compute the bounding boxes of the nestings of a TwoDimRepresentation", "" },
            { "addNestingToScene",
                { { "Scene", "scene", "" }, { twoDimRep, "twoDimRep", "" }, { "SceneStyle", "style", "" } }, {},
                { "The new Scene" }, "Add the nestings of a sheet node to a Scene", "" },
            { "twoDimRepFromLayered",
                { { "Layered", "layered", "" }, { "(number)[]", "cuttingLayerDescriptors", "" },
                    { "(number)[]", "engravingLayerDescriptors", "" },
                    { "number", "tolerance", "Tolerance for closed-contour detection" } },
                {}, { "Conversion result" }, "Create a TwoDimRepresentation from a Layered", "" },
            { "twoDimRepVolume", { { twoDimRep, "twoDimRep", "" }, { "number", "thickness", "" } }, {},
                { "Volume of the part" }, "Compute the volume of a TwoDimRepresentation", "" },
            { "boundingBox2", { { twoDimRep, "twoDimRep", "" } }, {}, { "Box2 of the geometry" },
                "Get the two-dimensional bounding box of a TwoDimRepresentation", "" },
            { "createLst", { { twoDimRep, "twoDimRep", "" }, { "LstCreationParameters", "parameters", "" } }, {},
                { "LST program text" }, "Create the LST program of a sheet's nesting", "" },
        },
    };
}

ScriptApiModuleDoc nest2ModuleDoc()
{
    return {
        "cam.nest2",
        "2D nestor",
        {
            { "asyncNest", { { "CamNestorInput", "nestorInput", "" }, { "CamNestorConfig", "nestorConfig", "" } }, {},
                { "Future for an optional TwoDimRepresentation holding the nestings" }, "Asynchronously nest parts",
                "" },
            { "nestingDescriptors", { { twoDimRep, "twoDimRep", "" } }, {}, { "One descriptor per nesting" },
                "Get the nesting descriptors", "" },
            { "partDescriptors", { { twoDimRep, "twoDimRep", "" } }, {}, { "One descriptor per input part" },
                "Get the part descriptors", "" },
            { "partDescriptorFromIop", { { twoDimRep, "twoDimRep", "" }, { "InnerOuterPolygon", "iop", "" } },
                "If no part matches iop", { "Part descriptor" }, "Find the part descriptor of an InnerOuterPolygon",
                "" },
            { "partDescriptorFromTwoDimRep", { { twoDimRep, "twoDimRep", "" }, { twoDimRep, "part", "" } },
                "If no part matches part", { "Part descriptor" }, "Find the part descriptor of a TwoDimRepresentation",
                "" },
            { "partIop", { { twoDimRep, "twoDimRep", "" }, { "number", "partDescriptor", "" } }, {},
                { "InnerOuterPolygon of the part" }, "Get the InnerOuterPolygon of an input part", "" },
            { "nesting", { { twoDimRep, "twoDimRep", "" }, { "number", "nestingDescriptor", "" } }, {},
                { "Placed parts with their transformations" }, "Get the placed parts of a nesting", "" },
            { "nestingBoundingBox", { { twoDimRep, "twoDimRep", "" }, { "number", "nestingDescriptor", "" } }, {},
                { "Box2 of the nesting" }, "Get the bounding box of a nesting", "" },
            { "nestingTargetBoundary", { { twoDimRep, "twoDimRep", "" }, { "number", "nestingDescriptor", "" } }, {},
                { "Target boundary Polygon" }, "Get the target boundary of a nesting", "" },
            { "nestingMultiplicity", { { twoDimRep, "twoDimRep", "" }, { "number", "nestingDescriptor", "" } }, {},
                { "Number of sheets" }, "Get how many sheets of a nesting are cut", "" },
            { "addNestingToScene",
                { { "Scene", "scene", "" }, { twoDimRep, "twoDimRep", "" }, { "number", "nestingDescriptor", "" },
                    { "SceneStyle", "style", "" } },
                {}, { "The new Scene" }, "Add the parts of a nesting to a Scene", "" },
            { "netVolumeNestedParts",
                { { twoDimRep, "twoDimRep", "" }, { "number", "nestingDescriptor", "" },
                    { "number", "thickness", "" } },
                {}, { "Volume of the nested parts" }, "Compute the net volume of the parts of a nesting", "" },
        },
    };
}

ScriptApiModuleDoc nest3ModuleDoc()
{
    return {
        "cam.nest3",
        "Nesting in 3D related functions",
        {
            { "asyncNest",
                { { "Nest3Bin", "bin", "" }, { "(Nest3Part)[]", "parts", "" },
                    { "number", "timeout", "Milliseconds" } },
                {}, { "Future for the filled bins" }, "Asynchronously nest parts into bins", "" },
        },
    };
}

} // namespace kelo::backend
