// Documentation of the CAM modules: cam.bend, cam.laser, cam.util, cam.nest2
// and cam.nest3.
// The texts are the system's own, kept as users know them, misspellings included.
#include <kelo/scripting/scriptapimoduledocs.h>

namespace kelo::backend {

ScriptApiModuleDoc bendModuleDoc()
{
    return {
        "cam.bend",
        "Bend related functions",
        {
            { "selectDieGroups",
                { { "readonly Readonly<BendDeduction>[]", "options",
                      "Options for the underlying die group selector to choose from" },
                    { "readonly Readonly<UpperDieGroup>[]", "upperDieGroups",
                        "Must contain all upper die groups part of `options`" },
                    { "readonly Readonly<LowerDieGroup>[]", "lowerDieGroups",
                        "Must contain all lower die groups part of `options`" },
                    { "readonly Readonly<DieGroupPriority>[]", "dieGroupPriorities", "Die group priorities (if any)" },
                    { "DieSelectorQuery", "query", "Constraints for die group selector" },
                    { "number", "innerRadius",
                        "Constructed inner radius of the bend the die groups should be selected for" } },
                std::nullopt,
                { "Array of die-combinations ordered by how well they match the constructed inner radius. The array "
                  "can be empty if no viable option has been found." },
                "Select die group combinations for a single bend",
                "Select valid die group combinations based on `options` and constrained by `query` so the resulting "
                "radius matches the constructed `innerRadius` as well as possible.\n" },
            { "extractBendZones", { { "TwoDimRepresentation", "twoDimRep", "The `TwoDimRepresentation`" } },
                std::nullopt, { "Bend zone `Polygon`s" },
                "Get bend zones of a `TwoDimRepresentation` corresponding to a bend node", "" },
            { "computeLowerDieAffectZones",
                { { "TwoDimRepresentation", "twoDimRep", "The `TwoDimRepresentation`" },
                    { "readonly Readonly<BendDieAffectDistanceEntry>[]", "bendDieAffectDistances",
                        "Bend die affect distance for each bend" } },
                std::nullopt, { "Die affect zone `Polygon`s" },
                "Computes die affect zones for a `TwoDimRepresentation` corresponding to a bend node", "" },
            { "affectedSegments",
                { { "TwoDimRepresentation", "twoDimRep", "The `TwoDimRepresentation`" },
                    { "readonly Readonly<BendDieAffectDistanceEntry>[]", "bendDieAffectDistances",
                        "Bend die affect distance for each bend" } },
                std::nullopt, { "Contour that is inside of any die's affect distance (if any)" },
                "Contour that is inside of any die's affect distance (if any)", "" },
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
                std::nullopt, { "The time it takes to traverse `polygon` not exceeding `vMax` and `aMax` in seconds" },
                "Compute the time it takes to traverse a given contour while not exceeding acceleration and velocity "
                "thresholds",
                "" },
            { "computeSegmentsTime",
                { { "readonly Readonly<Segment>[]", "segments", "Segments to traverse" },
                    { "number", "vMax", "Maximum velocity allowed while traversing `segments` in mm/s" },
                    { "number", "aMax", "Maximum acceleration allowed while traversing `segments` in mm/s^2" } },
                std::nullopt, { "The time it takes to traverse `segments` not exceeding `vMax` and `aMax` in seconds" },
                "Compute the time it takes to traverse a given list of segments while not exceeding acceleration and "
                "velocity thresholds",
                "The Segments do not need to form a closed path.  Potential gaps are bridged by line segments "
                "internally.\n" },
            { "computePointsTime",
                { { "readonly Readonly<Point2>[]", "points", "Points to visit sequentially" },
                    { "number", "vMax", "Maximum velocity allowed while travelling from point to point in mm/s" },
                    { "number", "aMax",
                        "Maximum acceleration allowed while travelling from point to point in mm/s^2" } },
                std::nullopt,
                { "The time it takes to visit all points in `points` not exceeding `vMax` and `aMax` in seconds" },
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
            { "extractInnerOuterPolygons", { { "TwoDimRepresentation", "twoDimRep", "The `TwoDimRepresentation`" } },
                std::nullopt, { "The extracted `InnerOuterPolygon`s" },
                "Get `InnerOuterPolygons` from a `TwoDimRepresentation`", "" },
            { "extractOverlappingAreas", { { "TwoDimRepresentation", "twoDimRep", "The `TwoDimRepresentation`" } },
                std::nullopt, { "The extracted `InnerOuterPolygon`s" },
                "Get `InnerOuterPolygons` representing overlapping areas from a `TwoDimRepresentation`", "" },
            { "extractNesting", { { "TwoDimRepresentation", "twoDimRep", "The `TwoDimRepresentation`" } },
                std::string("If `TwoDimRepresentation` does not provide a nesting"), { "The underlying nesting" },
                "Get `CamNesting` from a `TwoDimRepresentation`",
                "Deprecated - use kelo.cam.nest2 API instead\n"
                "The array-indices of `CamNesting` match the indices of `computeNestingBoundingBoxes()`' resulting "
                "array.\n" },
            { "extractNestingParts", { { "TwoDimRepresentation", "twoDimRep", "The `TwoDimRepresentation`" } },
                std::string("If `TwoDimRepresentation` does not provide a nesting"), { "The nested parts" },
                "Get `CamNestedPart`s from a `TwoDimRepresentation`",
                "Deprecated - use kelo.cam.nest2 API instead\n"
                "The array-indices of `CamNestedPart`s match the indices of `CamNesting`'s sheets.\n" },
            { "extractEngravings", { { "TwoDimRepresentation", "twoDimRep", "The `TwoDimRepresentation`" } },
                std::nullopt, { "Engraving data as scenes" }, "Get engraving data from a `TwoDimRepresentation`", "" },
            { "computeNestingBoundingBoxes",
                { { "TwoDimRepresentation", "twoDimRep",
                    "`TwoDimRepresentation` containing a nesting for which the bounding boxes should be computed" } },
                std::nullopt, { "`Array` of `Box2`s of the nesting contained in `twoDimRep`" },
                "Get axis-aligned bounding boxes of nesting",
                "Deprecated - use kelo.cam.nest2 API instead\n"
                "The array-indices match the indices of `CamNesting`'s `sheets` property.\n" },
            { "addNestingToScene",
                { { "Scene", "scene", "The scene to add to" },
                    { "TwoDimRepresentation", "twoDimRep", "The `TwoDimRepresentation`" },
                    { "SceneStyle", "style", "Style of `innerOuterPolygon`s" } },
                std::nullopt, { "The new `Scene`" }, "Add nesting to scene",
                "New Scene consists of all sub-nestings where each sub-nesting is annotated with the respective "
                "multiplicity.\n"
                "Note:  Only `style`'s stroke width is utilized as of nowNote:  Experimental API.  Might be subject to "
                "change in a future release.\n" },
            { "twoDimRepFromLayered",
                { { "Layered", "layered", "Layered to separate" },
                    { "readonly Readonly<number>[]", "cuttingLayers",
                        "Layer descriptors that should be considered cutting contours" },
                    { "readonly Readonly<number>[]", "engravingLayers",
                        "Layer descriptors that should be considered engraving contours" },
                    { "number", "tolerance", "Tolerance for closed contour detection" } },
                std::nullopt, { "Conversion result" }, "Create TwoDimRepresentation from a Layered", "" },
            { "twoDimRepVolume", { { "TwoDimRepresentation", "twoDimRep", "The `TwoDimRepresentation`" } },
                std::nullopt, { "Volume of the 2D geometry" }, "Compute 2D volume of underlying geometry",
                "Pre-condition:  TwoDimRepresentation does *not* correspond to a sheet node.\n" },
            { "boundingBox2", { { "TwoDimRepresentation", "twoDimRep", "The `TwoDimRepresentation`" } }, std::nullopt,
                { "2D bounding box of the geometry" }, "Compute 2D bouding box of underlying geometry",
                "Pre-condition:  TwoDimRepresentation does *not* correspond to a sheet node.\n" },
            { "createLst",
                { { "TwoDimRepresentation", "twoDimRep", "The `TwoDimRepresentation`" },
                    { "LstCreationParameters", "parameters", "Parameters for lst creation" } },
                std::nullopt, { "Lst of nesting in twoDimRep" },
                "Create a lst based on the nesting in TwoDimRepresentation",
                "Pre-condition:  TwoDimRepresentation does correspond to a sheet node.\n" },
        },
    };
}

ScriptApiModuleDoc nest2ModuleDoc()
{
    return {
        "cam.nest2",
        "2D nestor",
        {
            { "asyncNest",
                { { "CamNestorInput", "nestorInput", "2D nestor input" },
                    { "CamNestorConfig", "nestorConfig", "2D nestor config" } },
                std::nullopt, { "TwoDimRepresentation Future" }, "Async. 2D nesting computation",
                "Note: experimental API; interface has not been stabilized yet.\n" },
            { "nestingDescriptors", { { "TwoDimRepresentation", "twoDimRep", "The nesting `TwoDimRepresentation`" } },
                std::nullopt, { "Descriptor for each nesting" }, "Descriptor for each nesting",
                "Note: A `twoDimRep` without underlying nesting is considered an error.\n" },
            { "partDescriptors", { { "TwoDimRepresentation", "twoDimRep", "The nesting `TwoDimRepresentation`" } },
                std::nullopt, { "Descriptor for each input part" }, "Descriptor for each input part",
                "Note: A `twoDimRep` without underlying nesting is considered an error.\n" },
            { "partDescriptorFromIop",
                { { "TwoDimRepresentation", "twoDimRep", "The nesting `TwoDimRepresentation`" },
                    { "InnerOuterPolygon", "iop", "The `InnerOuterPolygon`" } },
                std::string("If `iop` is not part of the nesting"),
                { "Part descriptor that corresponds to `iop` (if available)" },
                "Part descriptor for an input geometry (if any)",
                "Note: A `twoDimRep` without underlying nesting is considered an error.\n" },
            { "partDescriptorFromTwoDimRep",
                { { "TwoDimRepresentation", "nestingTwoDimRep", "The nesting `TwoDimRepresentation`" },
                    { "TwoDimRepresentation", "partTwoDimRep", "The part's `TwoDimRepresentation`" } },
                std::string("If `partTwoDimRep` is not part of the nesting"),
                { "Part descriptor that corresponds to `partTwoDimRep` (if available)" },
                "Part descriptor for an input geometry (if any)",
                "Note: A `twoDimRep` without underlying nesting is considered an error.\n" },
            { "partIop",
                { { "TwoDimRepresentation", "twoDimRep", "The nesting `TwoDimRepresentation`" },
                    { "number", "partDescriptor", "The part's descriptor" } },
                std::nullopt, { "`InnerOuterPolygon` of the input part" },
                "`InnerOuterPolygon` of the associated input part",
                "Note: A `twoDimRep` without underlying nesting is considered an error.\n"
                "Note: An ouf-of-bounds `partDescriptor` is considered an error.\n" },
            { "nesting",
                { { "TwoDimRepresentation", "twoDimRep", "The nesting `TwoDimRepresentation`" },
                    { "number", "nestingDescriptor", "The nesting's descriptor" } },
                std::nullopt, { "The nesting" }, "Nesting that corresponds to `nestingDescriptor`",
                "Note: A `twoDimRep` without underlying nesting is considered an error.\n"
                "Note: An ouf-of-bounds `nestingDescriptor` is considered an error.\n" },
            { "nestingBoundingBox",
                { { "TwoDimRepresentation", "twoDimRep", "The nesting `TwoDimRepresentation`" },
                    { "number", "nestingDescriptor", "The nesting's descriptor" } },
                std::nullopt, { "Bounding box of all nested parts" }, "Axis aligned bounding box of all nested parts",
                "Note: The bounding box does *not* include an outer offset covering the nesting distance.\n"
                "Note: A `twoDimRep` without underlying nesting is considered an error.\n"
                "Note: An ouf-of-bounds `nestingDescriptor` is considered an error.\n" },
            { "nestingTargetBoundary",
                { { "TwoDimRepresentation", "twoDimRep", "The nesting `TwoDimRepresentation`" },
                    { "number", "nestingDescriptor", "The nesting's descriptor" } },
                std::nullopt, { "Target boundary of the associated nesting" }, "Target boundary of a nesting",
                "Note: A `twoDimRep` without underlying nesting is considered an error.\n"
                "Note: An ouf-of-bounds `nestingDescriptor` is considered an error.\n" },
            { "nestingMultiplicity",
                { { "TwoDimRepresentation", "twoDimRep", "The nesting `TwoDimRepresentation`" },
                    { "number", "nestingDescriptor", "The nesting's descriptor" } },
                std::nullopt, { "Number of instances of the nesting" }, "Number of instances of the nesting",
                "Note: A `twoDimRep` without underlying nesting is considered an error.\n"
                "Note: An ouf-of-bounds `nestingDescriptor` is considered an error.\n" },
            { "addNestingToScene",
                { { "Scene", "scene", "The `Scene` to add to" },
                    { "TwoDimRepresentation", "twoDimRep", "The nesting `TwoDimRepresentation`" },
                    { "number", "nestingDescriptor", "The nesting's descriptor" },
                    { "SceneStyle", "partStyle", "Part `SceneStyle`" } },
                std::nullopt, { "New scene with added nesting" }, "Add a nesting to a `Scene`",
                "Note: A `twoDimRep` without underlying nesting is considered an error.\n"
                "Note: An ouf-of-bounds `nestingDescriptor` is considered an error.\n" },
            { "netVolumeNestedParts",
                { { "TwoDimRepresentation", "twoDimRep", "The nesting `TwoDimRepresentation`" },
                    { "number", "nestingDescriptor", "The nesting's descriptor" },
                    { "number", "innerContourAreaThreshold", "Threshold area for inner contours" } },
                std::nullopt, { "Net area of all nested parts" }, "Net area of all nested parts",
                "`innerContourAreaThreshold` defines the minimum area for inner contours to be considered.\n"
                "In case an inner contour *is* considered, its volume *will* be subtracted from the resulting area.\n"
                "If `innerContourAreaThreshold` is > 0., then parts that are nested into inner contours of another "
                "parts can be considered twice.\n"
                "However, there is an guarantee for the result to be not larger than the combined volume of all "
                "nesting bounding boxes.\n" },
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
                { { "Nest3InputBin", "bin", "Bin to nest into" },
                    { "readonly Readonly<Nest3Part>[]", "parts", "Parts to nest into bin" },
                    { "number", "timeLimitInMilliseconds", "Time limit for prism nesting" } },
                std::nullopt, { "Future to resulting boxes" }, "Nest assemblies into bin",
                "All prism body assemblies are first nested via 2D and the result is nested with the remaining parts "
                "with Binpacking\n" },
        },
    };
}

} // namespace kelo::backend
