// Documentation of the graph modules: graph, graphManipulator and node.
#include <kelo/scripting/scriptapimoduledocs.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelo::backend {

namespace {

// Gives the parameter entry shared by the functions that take a vertex. The default name suits
// functions of one vertex; those of several pass names to tell them apart, so
// vertexParameter("source") becomes the entry Vertex, source and an empty description.
ScriptApiParameterDoc vertexParameter(std::string name = "vertex")
{
    // The slots are type, name and description. All three are texts, so a wrong order still
    // compiles and would show the name where the type belongs.
    return { "Vertex", std::move(name), "" };
}

// A function of one vertex.
ScriptApiFunctionDoc ofVertex(
    std::string name, std::string brief, std::string result, std::optional<std::string> undefinedIf = std::nullopt)
{
    // The order changes here: callers pass the brief before the result, but the entry holds the
    // result before the brief. For nodeId the second argument, "Get the GraphNodeId for a Vertex",
    // ends up in the fifth slot and the third argument in the fourth. Both are strings, so a row
    // that mixes them up compiles. The details slot is empty for every function made here; one
    // that needs details has to be written out in full.
    return { std::move(name), { vertexParameter() }, std::move(undefinedIf), { std::move(result) }, std::move(brief),
        "" };
}

// A graph change reported as a truth value.
ScriptApiFunctionDoc change(std::string name, std::vector<ScriptApiParameterDoc> parameters, std::string brief)
{
    // The empty third slot says that these functions have no documented case of an undefined
    // result: a change that fails is reported as a value other than true. Functions that return
    // something else, such as a new vertex, cannot use this helper, since the result text is
    // fixed.
    return { std::move(name), std::move(parameters), {}, { "true if successful" }, std::move(brief), "" };
}

} // namespace

// Describes the functions that read the graph as a whole or walk from one vertex to others. The
// table is returned as it stands, without the withTypeTexts step of the CAM modules, which is why
// each parameter spells out its type in its first slot. When the type of an argument changes, the
// text here has to be changed by hand.
ScriptApiModuleDoc documentGraphModuleDoc()
{
    // Rows with one vertex and no details use ofVertex; the others are written out, with empty
    // braces for no parameters and for no undefined case. sources and targets cover direct
    // neighbours, reaching and reachable the whole chain: with three nodes in a row, sources of
    // the last gives the middle one, while reaching gives the first two. sourceMultiplicity
    // depends on the order of its arguments, source first; if four pieces of a part go into one
    // assembly, the answer is 4. userData returns a copy, so a script that edits it has to hand it
    // back through changeGraphUserData of graphManipulator.
    return {
        "graph",
        "Read operations on the current graph",
        {
            { "vertices", {}, {}, { "Every vertex of the graph" }, "Get all vertices of the current graph", "" },
            { "userData", {}, {}, { "Copy of the graph's user data" }, "Get the graph's user data", "" },
            { "serialize", {}, {}, { "Serialized version of current graph" }, "Get serialization of graph", "" },
            { "undirectedConnectedComponents", {}, {}, { "Every vertex in every sub graph" },
                "Get vertices of all underlying undirected connected components of the graph", "" },
            { "serializeUndirectedConnectedComponent",
                { vertexParameter(), { "StringIndexedInterface", "userData", "" } }, {}, { "Serialized sub-graph" },
                "Creates serialization of the sub-graph formed by the assocated undirected connected component",
                "The sub-graph consists of all `Vertex`s that are (possibly indirectly) connected with `vertex`.\n" },
            ofVertex("article", "Get all vertices of an article", "All vertices of the article that vertex belongs to"),
            { "articles", {}, {}, { "Every article as array of vertices in flow order" },
                "Get all articles of the graph", "" },
            ofVertex("sources", "Get source vertices of vertex", "vertices of all source nodes of the node of vertex"),
            ofVertex("targets", "Get target vertices of vertex", "vertices of all target nodes of the node of vertex"),
            ofVertex("reaching", "Get all vertices that reach vertex", "Transitive predecessors of vertex"),
            ofVertex("reachable", "Get all vertices reachable from vertex", "Transitive successors of vertex"),
            { "sourceMultiplicity", { vertexParameter("source"), vertexParameter("target") }, {},
                { "Pieces of source per target" }, "Get how many pieces of source go into one target", "" },
            { "currentUuid", {}, {}, { "UUID of the current graph state" }, "Get the UUID of the current graph state",
                "" },
        },
    };
}

// Describes the functions that alter the graph or its undo history. Most rows come from change(),
// which fixes the result text to a truth value. Rows are written out where a script gets something
// else: an add result, a vertex, a number, or nothing, as for clear and clearUndoHistory, whose
// result slot is empty. undo and redo also return a truth value but have their own wording, since
// false there can simply mean that no step was left.
ScriptApiModuleDoc documentGraphManipulatorModuleDoc()
{
    // Named once because addConstAssemblyWithProcess, createNode and createImportNode take the
    // same entry; each row copies it, so a new description here reaches all three.
    const ScriptApiParameterDoc processType { "ProcessType", "processType", "" };
    // Shared by the same three rows and by changeProcess, which takes the id without a type. The
    // type text is string, so scripts pass the id as plain text.
    const ScriptApiParameterDoc processId { "string", "processId", "" };
    // Several changes come in pairs, one for a single node and one for many. The single form takes
    // the vertex and the value as two parameters, as in changeImportMultiplicity; the plural form
    // takes one array whose records hold both, written as (VertexWithMultiplicity)[]. The
    // parentheses around the element type belong to the notation and are used for all array types
    // here. injectNode has three vertices, and their order matters: the two ends of the arc come
    // first and the node to put between them last. For maxHistorySize, 0 stands for no limit, not
    // for an empty history.
    return {
        "graphManipulator",
        "Functions for manipulating the current graph",
        {
            { "clear", {}, {}, {}, "Remove every node of the current graph", "" },
            { "add", { { "(GraphInput)[]", "inputs", "" } }, {}, { "One add result per input" },
                "Add inputs to the graph", "" },
            { "addConstAssembly", { { "Assembly", "assembly", "" } }, {}, { "Add result" }, "Add a finished Assembly",
                "" },
            { "addConstAssemblyWithProcess", { { "Assembly", "assembly", "" }, processType, processId }, {},
                { "Add result" }, "Add a finished Assembly with a process", "" },
            { "undo", {}, {}, { "true if a step was undone" }, "Undo the last graph change", "" },
            { "redo", {}, {}, { "true if a step was redone" }, "Redo the last undone graph change", "" },
            { "clearUndoHistory", {}, {}, {}, "Clear the undo history", "" },
            { "maxHistorySize", {}, {}, { "Upper limit of the undo history; 0 means no limit" },
                "Get the upper limit of the undo history", "" },
            change("setMaxHistorySize", { { "number", "maxSize", "" } }, "Set the upper limit of the undo history"),
            change("changeImportMultiplicity", { vertexParameter(), { "number", "multiplicity", "" } },
                "Change the multiplicity of an import node"),
            change("changeImportMultiplicities", { { "(VertexWithMultiplicity)[]", "vertexData", "" } },
                "Change the multiplicities of import nodes"),
            change("changeNodeThickness", { vertexParameter(), { "number", "thickness", "" } },
                "Change the sheet thickness of an initial node"),
            change("changeFlipSideUsage", { vertexParameter(), { "boolean", "flipSide", "" } },
                "Change the flip side usage of an initial node"),
            change("changeBendCorrectionFlag", { vertexParameter(), { "boolean", "bendCorrection", "" } },
                "Change the bend correction flag of a bend node"),
            change("changeNodeUserData", { vertexParameter(), { "StringIndexedInterface", "userData", "" } },
                "Change UserData for the node associated with vertex"),
            change("changeNodesUserData", { { "(VertexWithUserData)[]", "vertexData", "" } },
                "Change UserData for nodes associated with vertices specified in vertexData to userData specified "
                "in vertexData"),
            change("changeJoining", { vertexParameter(), { "Joining", "joining", "" } },
                "Change the joining of a joining node"),
            change("changeDieChoiceMap", { vertexParameter(), { "(DieChoiceMapEntry)[]", "dieChoiceMap", "" } },
                "Change the DieChoiceMap of a bend node"),
            change("changeSheetFilter", { vertexParameter(), { "SheetFilter", "sheetFilter", "" } },
                "Change the sheet filter of a sheet node"),
            change("changeArticleAttributes", { vertexParameter(), { "ArticleAttributes", "articleAttributes", "" } },
                "Change the attributes of an article"),
            change("deleteReducibleComponent", { vertexParameter() }, "Delete the reducible component of vertex"),
            { "createNode", { processType, processId }, {}, { "Vertex of the new node" }, "Create a user-defined node",
                "" },
            { "createImportNode", { processType, processId }, {}, { "Vertex of the new node" },
                "Create a user-defined import node", "" },
            change("deleteNode", { vertexParameter() }, "Delete a node"),
            change("deleteNodes", { { "(Vertex)[]", "vertices", "" } }, "Delete nodes"),
            change("changeProcess", { vertexParameter(), processId, { "boolean", "forceProcess", "" } },
                "Change the process of a node"),
            change("changeNodesProcess", { { "(VertexWithProcessId)[]", "vertexData", "" } },
                "Change the processes of nodes"),
            change("injectNode", { vertexParameter("source"), vertexParameter("target"), vertexParameter() },
                "Put a node into the arc between source and target"),
            change("addArc", { vertexParameter("source"), vertexParameter("target") }, "Add an arc"),
            change("deleteArc", { vertexParameter("source"), vertexParameter("target") }, "Delete an arc"),
            change("changeGraphUserData", { { "StringIndexedInterface", "userData", "" } },
                "Change the graph's user data"),
            change("setCommands", { vertexParameter(), { "(TransformCommand)[]", "commands", "" } },
                "Set the commands of a transform node"),
        },
    };
}

// Describes what a script can read from a single node. Nearly every function takes just a vertex,
// so ofVertex builds most rows; vertexFromNodeId and vertexFromRootId are the way back from an id
// to a vertex and therefore take the id instead. Many values exist only for certain kinds of node,
// and such rows pass a fourth argument that names the condition for an undefined result.
ScriptApiModuleDoc graphNodeModuleDoc()
{
    // Some rows work as a check for others: isImport tells whether importMultiplicity has a value,
    // isInitial does so for flipSide, and workStepType for joining and dieChoiceMap. When a
    // condition changes in one row, look at its partner too. The scene functions for bend
    // measurements are written out because of their second parameter; the px in its third slot is
    // a description, the unit of the font size, not a type. Functions whose names begin with async
    // return a future, so their result texts say so. userData and deducedData are copies; editing
    // them leaves the node as it was, and changeNodeUserData of graphManipulator writes user data
    // back.
    return {
        "node",
        "Read operations for a node in the graph",
        {
            ofVertex("nodeId", "Get the GraphNodeId for a Vertex", "GraphNodeId for given vertex"),
            ofVertex("rootId", "Get the GraphNodeRootId for a Vertex", "GraphNodeRootId for given vertex"),
            { "vertexFromNodeId", { { "GraphNodeId", "nodeId", "" } }, "If no Vertex with given nodeId exists",
                { "Vertex with given nodeId" }, "Get Vertex corresponding to a GraphNodeId", "" },
            { "vertexFromRootId", { { "GraphNodeRootId", "rootId", "" } }, "If no Vertex with given rootId exists",
                { "Vertex with given rootId" }, "Get Vertex corresponding to a RootId", "" },
            ofVertex(
                "multiplicity", "Get multiplicity of a Vertex", "Multiplicity for the node associated with vertex"),
            ofVertex("processId", "Get process id for a Vertex", "Process identifier for the node with vertex"),
            ofVertex("processType", "Get process type for a Vertex", "Process type for associated node"),
            ofVertex("allowedProcessIds", "Get the process ids a Vertex may be changed to", "Allowed process ids"),
            ofVertex("userData", "Get the UserData of a Vertex", "Copy of the node's user data"),
            ofVertex("deducedData", "Get the deduced data of a Vertex", "Copy of the node's deduced data"),
            ofVertex("isImport", "Check if a Vertex is an import node", "True for an import node"),
            ofVertex("importMultiplicity", "Get the multiplicity of an import node", "Import multiplicity",
                "If vertex is not associated with an import node"),
            ofVertex(
                "workStepType", "Get WorkStepType for a Vertex", "WorkStepType for the node associated with vertex"),
            ofVertex("sheetThickness", "Get thickness of sheet for a Vertex", "Sheet thickness for associated node",
                "In case the associated node does not provide a sheet thickness"),
            ofVertex("articleAttributes", "Get the attributes of the article of a Vertex", "ArticleAttributes"),
            ofVertex("isInitial", "Check if a Vertex is initial", "True for an initial node"),
            ofVertex("flipSide", "Return true, if flip side of part is used",
                "Boolean indicating flip side usage if vertex is associated with a node that is initial",
                "If vertex is associated with a node which is not initial"),
            ofVertex("bendCorrection", "Return true, if correction of bends of part is done",
                "Boolean indicating automatic correction of bends",
                "If vertex is associated with a node which is not of WorkStepType sheetBending"),
            ofVertex("packagingContainerWeights", "Get the container weights of a packaging node",
                "Weight of every container", "If vertex is not associated with a packaging node"),
            ofVertex("joining", "Return the joining sequence of joining node", "A Joining",
                "If vertex is not associated with a node whose WorkStepType is joining"),
            ofVertex("dieChoiceMap", "Return the DieChoiceMap of a vertex", "A vector of DieChoiceMapEntry",
                "If vertex is not associated with a node whose WorkStepType is sheetBending"),
            ofVertex("sheetFilter", "Return the sheet filter of a sheet node", "SheetFilter",
                "If vertex is not associated with a sheet node"),
            { "checkWorkStepAvailability", { vertexParameter(), { "(WorkStepType)[]", "workStepTypes", "" } }, {},
                { "An array of all WorkStepTypes that the node associated with vertex can be changed to" },
                "Check if a node can be set to certain WorkStepTypes", "" },
            ofVertex("twoDimRep", "Get the TwoDimRepresentation of a Vertex", "The TwoDimRepresentation",
                "If the node has none"),
            ofVertex("assembly", "Get the Assembly for a Vertex", "The Assembly of the node associated with vertex",
                "In case the node associated with vertex does not provide an Assembly"),
            ofVertex("inputAssembly", "Get the input-Assembly for a Vertex",
                "The input-Assembly of the node associated with vertex",
                "In case the associated node does not provide an input-Assembly"),
            ofVertex("computeBendLineData", "Compute the bend line data of a Vertex", "One record per bend line",
                "If the node is neither a bend node nor its cutting source"),
            ofVertex("computeBendLineFlangeLengths", "Compute the flange lengths of the bends of a Vertex",
                "Flange lengths per bend", "If the node is not a bend node"),
            { "bendMeasurementScenes", { vertexParameter(), { "number", "fontSize", "px" } }, {},
                { "Technical drawings of the bends" },
                "Get scenes displaying the technical drawings of bends for a Vertex", "" },
            { "asyncBendMeasurementScenes", { vertexParameter(), { "number", "fontSize", "px" } }, {},
                { "Future for an array of all possible technical drawings for the bends of the node associated with "
                  "vertex" },
                "Get scenes displaying the technical drawings of bends for a Vertex asynchronously", "" },
            ofVertex("forcedProcessType", "Check, if ProcessType of a Vertex was forced",
                "True, if ProcessType of vertex was forced"),
            ofVertex("dump", "Dump a node", "Text dump of the node"),
            ofVertex("camReplyStateIndicators", "Get the CAM reply state indicators of a Vertex",
                "Indicators per WorkStepType"),
            ofVertex("commands", "Get the commands of a transform node", "Commands",
                "If vertex is not associated with a transform node"),
            ofVertex("twoDimRepTransformation",
                "The returned CoordinateSystem3d places the TwoDimRep's 2d coordinates into the Brep's coordinate "
                "system",
                "The transformation (if any)", "If no transformation is available"),
            ofVertex("hasProblematicGeometries",
                "Check if there are problematic geometries in the underlying input geometry",
                "True if there are problematic geometries"),
            ofVertex("asyncCanForceSheetMetalPart",
                "Check if there are problematic geometries in the underlying input geometry",
                "Future that returns true if node can be converted into a sheet metal part"),
            ofVertex("prismBodyCamera", "Get the camera looking along the bends of a prism body", "Camera3",
                "If the node is no prism body"),
            ofVertex("tubeProfileGeometry", "Get the profile geometry of a tube cutting node", "Profile geometry",
                "If the node is no tube cutting node"),
            ofVertex("profileExtrusionLength", "Get the tube length of a tube cutting node", "Tube length"),
            ofVertex("tubeNestingResult", "Get the nesting result of a tube node", "Tube nesting result",
                "If the node has none"),
            ofVertex("layered", "Associated node's layered (if any)", "The layered (if any)",
                "In case there is no layered for the associated node"),
        },
    };
}

} // namespace kelo::backend
