// Documentation of the CAM modules: cam.bend, cam.laser, cam.util, cam.nest2
// and cam.nest3.
// The texts are the system's own, kept as users know them, misspellings included.
#include "jsbend.h"
#include "jscamlaser.h"
#include "jscamutil.h"
#include "jsnest2.h"
#include "jsnest3.h"
#include "scriptapitypedocs.h"

#include <kelo/scripting/scriptapimoduledocs.h>

namespace kelo::backend {

// Builds the table afresh on each call, so a caller gets a value of its own and may change it
// without touching another caller's. One function searches for tool combinations, the other three
// read zones or contours from a representation that has to belong to a bend node.
// computeLowerDieAffectZones and affectedSegments take the same two arguments and differ only in
// their result, polygons against a contour, so a change to the meaning of the distances has to
// reach both rows.
ScriptApiModuleDoc bendModuleDoc()
{
    // A row has six slots in fixed order: function name, parameters, condition for an undefined
    // result, result, brief line and longer details. Brief and details are both plain strings, so
    // swapping them compiles and shows only in the documentation; an empty last slot means that
    // there is nothing to add. Parameters carry a name and a description but no type, unlike those
    // of the graph tables. selectDieGroups has nullopt in its third slot because a search without
    // a match is described as giving an empty array, not undefined.
    return withTypeTexts<JsBend>({
        "cam.bend",
        "Bend related functions",
        {
            { "selectDieGroups",
                { { "options", "Options for the underlying die group selector to choose from" },
                    { "upperDieGroups", "Must contain all upper die groups part of `options`" },
                    { "lowerDieGroups", "Must contain all lower die groups part of `options`" },
                    { "dieGroupPriorities", "Die group priorities (if any)" },
                    { "query", "Constraints for die group selector" },
                    { "innerRadius", "Constructed inner radius of the bend the die groups should be selected for" } },
                std::nullopt,
                { "Array of die-combinations ordered by how well they match the constructed inner radius. The array "
                  "can be empty if no viable option has been found." },
                "Select die group combinations for a single bend",
                "Select valid die group combinations based on `options` and constrained by `query` so the resulting "
                "radius matches the constructed `innerRadius` as well as possible.\n" },
            { "extractBendZones", { { "twoDimRep", "The `TwoDimRepresentation`" } }, std::nullopt,
                { "Bend zone `Polygon`s" }, "Get bend zones of a `TwoDimRepresentation` corresponding to a bend node",
                "" },
            { "computeLowerDieAffectZones",
                { { "twoDimRep", "The `TwoDimRepresentation`" },
                    { "bendDieAffectDistances", "Bend die affect distance for each bend" } },
                std::nullopt, { "Die affect zone `Polygon`s" },
                "Computes die affect zones for a `TwoDimRepresentation` corresponding to a bend node", "" },
            { "affectedSegments",
                { { "twoDimRep", "The `TwoDimRepresentation`" },
                    { "bendDieAffectDistances", "Bend die affect distance for each bend" } },
                std::nullopt, { "Contour that is inside of any die's affect distance (if any)" },
                "Contour that is inside of any die's affect distance (if any)", "" },
        },
    });
}

// The three functions answer the same question, the time needed under a velocity and an
// acceleration limit, for three forms of path: a polygon, a list of segments and a list of points.
// The units stand only in these texts, mm/s and mm/s^2 going in and seconds coming out, so a
// script author has no other hint in this table. As a check of scale, a path of 200 mm with vMax
// at 100 mm/s takes at least 2 seconds, and the acceleration limit can only lengthen that.
ScriptApiModuleDoc camLaserModuleDoc()
{
    // JsCamLaser has to be the class behind this module; a builder copied for another module needs
    // its own class here. Only computeSegmentsTime fills the details slot, because its input may
    // have holes: a segment ending at x = 10 followed by one starting at x = 15 on the same line
    // adds a bridge of 5 mm, and that bridge counts towards the time. For computePointsTime the
    // order of the array is part of the input, so sorting the points first can change the result.
    return withTypeTexts<JsCamLaser>({
        "cam.laser",
        "Laser sheet cutting related functions",
        {
            { "computeContourTime",
                { { "polygon", "Geometry to cut" },
                    { "vMax", "Maximum velocity allowed while cutting `polygon` in mm/s" },
                    { "aMax", "Maximum acceleration allowed while cutting `polygon` in mm/s^2" } },
                std::nullopt, { "The time it takes to traverse `polygon` not exceeding `vMax` and `aMax` in seconds" },
                "Compute the time it takes to traverse a given contour while not exceeding acceleration and velocity "
                "thresholds",
                "" },
            { "computeSegmentsTime",
                { { "segments", "Segments to traverse" },
                    { "vMax", "Maximum velocity allowed while traversing `segments` in mm/s" },
                    { "aMax", "Maximum acceleration allowed while traversing `segments` in mm/s^2" } },
                std::nullopt, { "The time it takes to traverse `segments` not exceeding `vMax` and `aMax` in seconds" },
                "Compute the time it takes to traverse a given list of segments while not exceeding acceleration and "
                "velocity thresholds",
                "The Segments do not need to form a closed path.  Potential gaps are bridged by line segments "
                "internally.\n" },
            { "computePointsTime",
                { { "points", "Points to visit sequentially" },
                    { "vMax", "Maximum velocity allowed while travelling from point to point in mm/s" },
                    { "aMax", "Maximum acceleration allowed while travelling from point to point in mm/s^2" } },
                std::nullopt,
                { "The time it takes to visit all points in `points` not exceeding `vMax` and `aMax` in seconds" },
                "Compute the time it takes to visit all listed points in their given order while not exceeding "
                "acceleration and velocity thresholds",
                "" },
        },
    });
}

// Nearly all rows take a TwoDimRepresentation, and which kind of node it comes from decides what
// may be called. twoDimRepVolume and boundingBox2 are documented for anything but a sheet node,
// while createLst needs a sheet node, so no single representation meets the conditions of all
// three. twoDimRepFromLayered goes the other way and makes a representation from a drawing, with
// separate layer lists for cutting and engraving. These conditions are plain text in the details
// slot; nothing in this table enforces them, so they have to be kept in step with JsCamUtil by
// hand.
ScriptApiModuleDoc camUtilModuleDoc()
{
    // extractNesting, extractNestingParts and computeNestingBoundingBoxes are tied together by
    // index: entry 2 of the bounding boxes and entry 2 of the nested parts both belong to sheet 2
    // of the nesting. A change to the order of one of them breaks scripts that combine the arrays.
    // Their deprecation is marked only by the first sentence of the details, so removing that
    // sentence removes the notice. The third slot is filled for extractNesting and
    // extractNestingParts, whose result is missing when the representation has no nesting.
    // addNestingToScene adds all nestings at once, whereas the function of the same name in
    // cam.nest2 adds the one that a descriptor selects.
    return withTypeTexts<JsCamUtil>({
        "cam.util",
        "CAM related utility functions",
        {
            { "extractInnerOuterPolygons", { { "twoDimRep", "The `TwoDimRepresentation`" } }, std::nullopt,
                { "The extracted `InnerOuterPolygon`s" }, "Get `InnerOuterPolygons` from a `TwoDimRepresentation`",
                "" },
            { "extractOverlappingAreas", { { "twoDimRep", "The `TwoDimRepresentation`" } }, std::nullopt,
                { "The extracted `InnerOuterPolygon`s" },
                "Get `InnerOuterPolygons` representing overlapping areas from a `TwoDimRepresentation`", "" },
            { "extractNesting", { { "twoDimRep", "The `TwoDimRepresentation`" } },
                std::string("If `TwoDimRepresentation` does not provide a nesting"), { "The underlying nesting" },
                "Get `CamNesting` from a `TwoDimRepresentation`",
                "Deprecated - use kelo.cam.nest2 API instead\n"
                "The array-indices of `CamNesting` match the indices of `computeNestingBoundingBoxes()`' resulting "
                "array.\n" },
            { "extractNestingParts", { { "twoDimRep", "The `TwoDimRepresentation`" } },
                std::string("If `TwoDimRepresentation` does not provide a nesting"), { "The nested parts" },
                "Get `CamNestedPart`s from a `TwoDimRepresentation`",
                "Deprecated - use kelo.cam.nest2 API instead\n"
                "The array-indices of `CamNestedPart`s match the indices of `CamNesting`'s sheets.\n" },
            { "extractEngravings", { { "twoDimRep", "The `TwoDimRepresentation`" } }, std::nullopt,
                { "Engraving data as scenes" }, "Get engraving data from a `TwoDimRepresentation`", "" },
            { "computeNestingBoundingBoxes",
                { { "twoDimRep",
                    "`TwoDimRepresentation` containing a nesting for which the bounding boxes should be computed" } },
                std::nullopt, { "`Array` of `Box2`s of the nesting contained in `twoDimRep`" },
                "Get axis-aligned bounding boxes of nesting",
                "Deprecated - use kelo.cam.nest2 API instead\n"
                "The array-indices match the indices of `CamNesting`'s `sheets` property.\n" },
            { "addNestingToScene",
                { { "scene", "The scene to add to" }, { "twoDimRep", "The `TwoDimRepresentation`" },
                    { "style", "Style of `innerOuterPolygon`s" } },
                std::nullopt, { "The new `Scene`" }, "Add nesting to scene",
                "New Scene consists of all sub-nestings where each sub-nesting is annotated with the respective "
                "multiplicity.\n"
                "Note:  Only `style`'s stroke width is utilized as of nowNote:  Experimental API.  Might be subject to "
                "change in a future release.\n" },
            { "twoDimRepFromLayered",
                { { "layered", "Layered to separate" },
                    { "cuttingLayers", "Layer descriptors that should be considered cutting contours" },
                    { "engravingLayers", "Layer descriptors that should be considered engraving contours" },
                    { "tolerance", "Tolerance for closed contour detection" } },
                std::nullopt, { "Conversion result" }, "Create TwoDimRepresentation from a Layered", "" },
            { "twoDimRepVolume", { { "twoDimRep", "The `TwoDimRepresentation`" } }, std::nullopt,
                { "Volume of the 2D geometry" }, "Compute 2D volume of underlying geometry",
                "Pre-condition:  TwoDimRepresentation does *not* correspond to a sheet node.\n" },
            { "boundingBox2", { { "twoDimRep", "The `TwoDimRepresentation`" } }, std::nullopt,
                { "2D bounding box of the geometry" }, "Compute 2D bouding box of underlying geometry",
                "Pre-condition:  TwoDimRepresentation does *not* correspond to a sheet node.\n" },
            { "createLst",
                { { "twoDimRep", "The `TwoDimRepresentation`" }, { "parameters", "Parameters for lst creation" } },
                std::nullopt, { "Lst of nesting in twoDimRep" },
                "Create a lst based on the nesting in TwoDimRepresentation",
                "Pre-condition:  TwoDimRepresentation does correspond to a sheet node.\n" },
        },
    });
}

// The rows follow the path a script takes. asyncNest gives a future of a representation,
// nestingDescriptors and partDescriptors list what that representation holds, and the remaining
// functions take the representation again together with a descriptor or a geometry. A descriptor
// is never passed alone, because it has a meaning only within the representation it was taken
// from. There are two kinds: a nesting descriptor selects one nesting, for its boundary, box or
// multiplicity, and a part descriptor selects one input part, as partIop needs it.
ScriptApiModuleDoc nest2ModuleDoc()
{
    // Two ways of failing are kept apart. A part that is not in the nesting is an ordinary
    // outcome, so partDescriptorFromIop and partDescriptorFromTwoDimRep fill the third slot; a
    // representation without a nesting or a descriptor out of bounds is an error and stands in the
    // details. Adjacent literals are joined with nothing between them, so each note needs its own
    // closing newline. For netVolumeNestedParts the threshold is a minimum: a part of area 100
    // with a hole of 10 counts as 90 with a threshold of 5, but as 100 with a threshold of 20.
    return withTypeTexts<JsNest2>({
        "cam.nest2",
        "2D nestor",
        {
            { "asyncNest", { { "nestorInput", "2D nestor input" }, { "nestorConfig", "2D nestor config" } },
                std::nullopt, { "TwoDimRepresentation Future" }, "Async. 2D nesting computation",
                "Note: experimental API; interface has not been stabilized yet.\n" },
            { "nestingDescriptors", { { "twoDimRep", "The nesting `TwoDimRepresentation`" } }, std::nullopt,
                { "Descriptor for each nesting" }, "Descriptor for each nesting",
                "Note: A `twoDimRep` without underlying nesting is considered an error.\n" },
            { "partDescriptors", { { "twoDimRep", "The nesting `TwoDimRepresentation`" } }, std::nullopt,
                { "Descriptor for each input part" }, "Descriptor for each input part",
                "Note: A `twoDimRep` without underlying nesting is considered an error.\n" },
            { "partDescriptorFromIop",
                { { "twoDimRep", "The nesting `TwoDimRepresentation`" }, { "iop", "The `InnerOuterPolygon`" } },
                std::string("If `iop` is not part of the nesting"),
                { "Part descriptor that corresponds to `iop` (if available)" },
                "Part descriptor for an input geometry (if any)",
                "Note: A `twoDimRep` without underlying nesting is considered an error.\n" },
            { "partDescriptorFromTwoDimRep",
                { { "nestingTwoDimRep", "The nesting `TwoDimRepresentation`" },
                    { "partTwoDimRep", "The part's `TwoDimRepresentation`" } },
                std::string("If `partTwoDimRep` is not part of the nesting"),
                { "Part descriptor that corresponds to `partTwoDimRep` (if available)" },
                "Part descriptor for an input geometry (if any)",
                "Note: A `twoDimRep` without underlying nesting is considered an error.\n" },
            { "partIop",
                { { "twoDimRep", "The nesting `TwoDimRepresentation`" },
                    { "partDescriptor", "The part's descriptor" } },
                std::nullopt, { "`InnerOuterPolygon` of the input part" },
                "`InnerOuterPolygon` of the associated input part",
                "Note: A `twoDimRep` without underlying nesting is considered an error.\n"
                "Note: An ouf-of-bounds `partDescriptor` is considered an error.\n" },
            { "nesting",
                { { "twoDimRep", "The nesting `TwoDimRepresentation`" },
                    { "nestingDescriptor", "The nesting's descriptor" } },
                std::nullopt, { "The nesting" }, "Nesting that corresponds to `nestingDescriptor`",
                "Note: A `twoDimRep` without underlying nesting is considered an error.\n"
                "Note: An ouf-of-bounds `nestingDescriptor` is considered an error.\n" },
            { "nestingBoundingBox",
                { { "twoDimRep", "The nesting `TwoDimRepresentation`" },
                    { "nestingDescriptor", "The nesting's descriptor" } },
                std::nullopt, { "Bounding box of all nested parts" }, "Axis aligned bounding box of all nested parts",
                "Note: The bounding box does *not* include an outer offset covering the nesting distance.\n"
                "Note: A `twoDimRep` without underlying nesting is considered an error.\n"
                "Note: An ouf-of-bounds `nestingDescriptor` is considered an error.\n" },
            { "nestingTargetBoundary",
                { { "twoDimRep", "The nesting `TwoDimRepresentation`" },
                    { "nestingDescriptor", "The nesting's descriptor" } },
                std::nullopt, { "Target boundary of the associated nesting" }, "Target boundary of a nesting",
                "Note: A `twoDimRep` without underlying nesting is considered an error.\n"
                "Note: An ouf-of-bounds `nestingDescriptor` is considered an error.\n" },
            { "nestingMultiplicity",
                { { "twoDimRep", "The nesting `TwoDimRepresentation`" },
                    { "nestingDescriptor", "The nesting's descriptor" } },
                std::nullopt, { "Number of instances of the nesting" }, "Number of instances of the nesting",
                "Note: A `twoDimRep` without underlying nesting is considered an error.\n"
                "Note: An ouf-of-bounds `nestingDescriptor` is considered an error.\n" },
            { "addNestingToScene",
                { { "scene", "The `Scene` to add to" }, { "twoDimRep", "The nesting `TwoDimRepresentation`" },
                    { "nestingDescriptor", "The nesting's descriptor" }, { "partStyle", "Part `SceneStyle`" } },
                std::nullopt, { "New scene with added nesting" }, "Add a nesting to a `Scene`",
                "Note: A `twoDimRep` without underlying nesting is considered an error.\n"
                "Note: An ouf-of-bounds `nestingDescriptor` is considered an error.\n" },
            { "netVolumeNestedParts",
                { { "twoDimRep", "The nesting `TwoDimRepresentation`" },
                    { "nestingDescriptor", "The nesting's descriptor" },
                    { "innerContourAreaThreshold", "Threshold area for inner contours" } },
                std::nullopt, { "Net area of all nested parts" }, "Net area of all nested parts",
                "`innerContourAreaThreshold` defines the minimum area for inner contours to be considered.\n"
                "In case an inner contour *is* considered, its volume *will* be subtracted from the resulting area.\n"
                "If `innerContourAreaThreshold` is > 0., then parts that are nested into inner contours of another "
                "parts can be considered twice.\n"
                "However, there is an guarantee for the result to be not larger than the combined volume of all "
                "nesting bounding boxes.\n" },
        },
    });
}

// The module has a single function, whose name also occurs in cam.nest2 with other parameters and
// another result: boxes here, a representation there. A function name is therefore unique only
// together with its module name, and code that looks up these texts has to use both.
ScriptApiModuleDoc nest3ModuleDoc()
{
    // The unit of the time limit is given by the parameter's name alone, as its description leaves
    // it out; 5000 means five seconds. The details are worth keeping because the order they
    // describe affects the outcome: prism bodies are first combined in 2D, and only that result
    // competes with the other parts for room in the bin.
    return withTypeTexts<JsNest3>({
        "cam.nest3",
        "Nesting in 3D related functions",
        {
            { "asyncNest",
                { { "bin", "Bin to nest into" }, { "parts", "Parts to nest into bin" },
                    { "timeLimitInMilliseconds", "Time limit for prism nesting" } },
                std::nullopt, { "Future to resulting boxes" }, "Nest assemblies into bin",
                "All prism body assemblies are first nested via 2D and the result is nested with the remaining parts "
                "with Binpacking\n" },
        },
    });
}

} // namespace kelo::backend
