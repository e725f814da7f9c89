// The global root object of the script API as the modules use it. Handles of
// native objects are opaque; the hook engine lacks several of these objects
// (locale, ui, io.fs, io.sql, graphManipulator, ...), so modules that hooks
// import must not touch those at load time.

declare namespace kelo {
    type Vertex = object;
    type GraphNodeId = object;
    type GraphNodeRootId = object;
    type Assembly = object;
    type Brep = object;
    type TwoDimRepresentation = object;
    type InnerOuterPolygon = object;
    type Polygon = object;
    type Scene = object;
    // A layered drawing as its script record.
    type Layered = object;
    type Future = object;
    type Keyable = Vertex | GraphNodeId | GraphNodeRootId | Assembly | Brep | TwoDimRepresentation;

    function throwError(message: string): never;
    function quit(): void;
    function version(): { major: number; minor: number; patch: number };

    namespace util {
        function translate(key: string): string;
        function warn(message: string): void;
        function error(message: string): void;
        function info(message: string): void;
        function isDebug(): boolean;
        function toKey(object: Keyable): string;
        function parseCsv(text: string, delimiter: string): string[][] | undefined;
        function getFutureResult<T>(future: Future): T;
        function arrayBufferToString(data: ArrayBuffer): string;
        function toNumberString(value: number, digits: number): string;
        // The number of a node, unique in its graph.
        function toNumber(vertex: Vertex): number;
        function stringToLatin1(text: string): ArrayBuffer;
        function toCurrencyString(value: number, digits: number): string;
    }

    namespace tables {
        type AnyTable = import("../lib/generated/typeguard.js").AnyTable;
        type TableType = import("../lib/generated/enum.js").TableType;
        function get(type: TableType): AnyTable;
        function getDefault(type: TableType): AnyTable;
        function setInternalTable(table: AnyTable): void;
        function setExternalTable(table: AnyTable): void;
        function removeInternalTable(type: TableType): void;
        function removeExternalTable(type: TableType): void;
        function isInternalTable(type: TableType): boolean;
        function isExternalTable(type: TableType): boolean;
        function findErrors(): import("../lib/generated/typeguard.js").TableError[];
        function commit(): void;
        function toJson(type: TableType): string;
        function parseJson(type: TableType, json: string): AnyTable | undefined;
        function permissions(): import("../lib/generated/typeguard.js").DatabasePermissions;
        function name(type: TableType): string;
        function serialize(types: TableType[]): ArrayBuffer;
        function deserialize(data: ArrayBuffer): AnyTable[] | undefined;
    }

    namespace sharedData {
        function read(): { [key: string]: unknown };
        function write(data: { [key: string]: unknown }): void;
        function scriptArgs(): string[];
        function positionalArguments(): string[];
    }

    namespace io {
        namespace fs {
            function exists(path: string): boolean;
            function readFile(path: string): ArrayBuffer | undefined;
            function mkpath(path: string): boolean;
            function writeFile(path: string, data: ArrayBuffer | string): boolean;
            function symlink(targetPath: string, linkPath: string): boolean;
            function rm(path: string): boolean;
            // Empty when the path names nothing.
            function canonicalFilePath(path: string): string;
            function completeBaseName(path: string): string;
            function cleanFileName(name: string, replacement: string): string;
            // The names of the files of a directory, sorted; undefined when the
            // path is no directory.
            function fileNames(path: string): string[] | undefined;
        }
        namespace settings {
            function read(key: string): string | undefined;
            function write(key: string, value: string): void;
        }
        namespace net {
            namespace http {
                // errorCode is the network error of the finished reply, 0 on success.
                function get(url: string): { errorCode: number; data: ArrayBuffer };
                function post(url: string, mimeType: string, data: ArrayBuffer | string): { errorCode: number; data: ArrayBuffer };
            }
        }
    }

    namespace ui {
        // The answer is a WidgetResult, or undefined when nobody answers or the
        // user cancels; callers check its form before they rely on it.
        function show(config: import("../lib/generated/typeguard.js").WidgetConfig): unknown;
    }

    namespace locale {
        function system(): string;
        function decimalPoint(locale: string): string;
        function floatToString(value: number, locale: string, precision: number): string;
    }

    namespace graph {
        function vertices(): Vertex[];
        // The project file of the whole graph.
        function serialize(): ArrayBuffer;
        function currentUuid(): string;
        function sources(vertex: Vertex): Vertex[];
        function targets(vertex: Vertex): Vertex[];
        function sourceMultiplicity(source: Vertex, target: Vertex): number;
        function article(vertex: Vertex): Vertex[];
        function articles(): Vertex[][];
        function serializeUndirectedConnectedComponent(vertex: Vertex, userData: { [key: string]: unknown }): ArrayBuffer;
        function reaching(vertex: Vertex): Vertex[];
        function reachable(vertex: Vertex): Vertex[];
        function userData(): { [key: string]: unknown };
    }

    namespace node {
        function vertexFromRootId(rootId: GraphNodeRootId): Vertex | undefined;
        function workStepType(vertex: Vertex): import("../lib/generated/enum.js").WorkStepType;
        function processType(vertex: Vertex): import("../lib/generated/enum.js").ProcessType;
        function twoDimRep(vertex: Vertex): TwoDimRepresentation | undefined;
        function rootId(vertex: Vertex): GraphNodeRootId;
        function nodeId(vertex: Vertex): GraphNodeId;
        function multiplicity(vertex: Vertex): number;
        function processId(vertex: Vertex): string;
        function forcedProcessType(vertex: Vertex): boolean;
        function userData(vertex: Vertex): { [key: string]: unknown };
        function deducedData(vertex: Vertex): { [key: string]: unknown };
        function sheetThickness(vertex: Vertex): number | undefined;
        function isInitial(vertex: Vertex): boolean;
        function articleAttributes(vertex: Vertex): { userData: { [key: string]: unknown } };
        function assembly(vertex: Vertex): Assembly | undefined;
        function inputAssembly(vertex: Vertex): Assembly | undefined;
        function profileExtrusionLength(vertex: Vertex): number | undefined;
        function camReplyStateIndicators(vertex: Vertex): { [workStepType: string]: unknown };
        function dieChoiceMap(vertex: Vertex): unknown;
        function joining(vertex: Vertex): import("../lib/generated/typeguard.js").Joining;
        function layered(vertex: Vertex): Layered | undefined;
        function twoDimRepTransformation(
            vertex: Vertex,
        ): import("../lib/generated/typeguard.js").CoordinateSystem3 | undefined;
        function prismBodyCamera(vertex: Vertex): import("../lib/generated/typeguard.js").Camera3 | undefined;
        function computeBendLineData(
            vertex: Vertex,
        ): import("../lib/generated/typeguard.js").BendLineData[] | undefined;
        function computeBendLineFlangeLengths(
            vertex: Vertex,
        ): import("../lib/generated/typeguard.js").BendLineFlangeLength[] | undefined;
        function tubeProfileGeometry(vertex: Vertex): unknown;
        function tubeNestingResult(vertex: Vertex): unknown;
        function commands(vertex: Vertex): import("../lib/generated/typeguard.js").CamCommand[];
        function bendMeasurementScenes(
            vertex: Vertex,
            fontSize: number,
        ): import("../lib/generated/typeguard.js").MeasurementScene[];
    }

    namespace documentCreator {
        function renderIntoPdf(
            rows: readonly (readonly object[])[],
            format: import("../lib/generated/typeguard.js").DocumentFormat,
        ): ArrayBuffer;
        function renderIntoHtml(
            rows: readonly (readonly object[])[],
            format: import("../lib/generated/typeguard.js").DocumentFormat,
        ): unknown;
    }

    namespace cam {
        namespace nest2 {
            function nestingDescriptors(twoDimRep: TwoDimRepresentation): number[];
            function partDescriptors(twoDimRep: TwoDimRepresentation): number[];
            function partIop(twoDimRep: TwoDimRepresentation, partDescriptor: number): InnerOuterPolygon;
            function nesting(
                twoDimRep: TwoDimRepresentation,
                nestingDescriptor: number,
            ): { descriptor: number; coordinateSystem: object }[];
            function nestingBoundingBox(
                twoDimRep: TwoDimRepresentation,
                nestingDescriptor: number,
            ): import("../lib/generated/typeguard.js").Box2;
            function nestingMultiplicity(twoDimRep: TwoDimRepresentation, nestingDescriptor: number): number;
            function nestingTargetBoundary(twoDimRep: TwoDimRepresentation, nestingDescriptor: number): Polygon;
            function netVolumeNestedParts(
                twoDimRep: TwoDimRepresentation,
                nestingDescriptor: number,
                threshold: number,
            ): number;
        }
        namespace bend {
            function selectDieGroups(
                options: readonly import("../lib/generated/typeguard.js").BendDeduction[],
                upperDieGroups: readonly import("../lib/generated/typeguard.js").UpperDieGroup[],
                lowerDieGroups: readonly import("../lib/generated/typeguard.js").LowerDieGroup[],
                dieGroupPriorities: readonly import("../lib/generated/typeguard.js").DieGroupPriority[],
                query: import("../lib/generated/typeguard.js").DieSelectorQuery,
                innerRadius: number,
            ): import("../lib/generated/typeguard.js").BendDieChoice[];
            function extractBendZones(twoDimRep: TwoDimRepresentation): InnerOuterPolygon[];
            function computeLowerDieAffectZones(
                twoDimRep: TwoDimRepresentation,
                bendDieAffectDistances: readonly { bendDescriptor: number; affectDistance: number }[],
            ): Polygon[];
            function affectedSegments(
                twoDimRep: TwoDimRepresentation,
                bendDieAffectDistances: readonly { bendDescriptor: number; affectDistance: number }[],
            ): import("../lib/generated/typeguard.js").Segment[];
        }
        namespace laser {
            function computeContourTime(polygon: Polygon, vMax: number, aMax: number): number;
            function computeSegmentsTime(
                segments: readonly import("../lib/generated/typeguard.js").Segment[],
                vMax: number,
                aMax: number,
            ): number;
            function computePointsTime(
                points: readonly import("../lib/generated/typeguard.js").Point2[],
                vMax: number,
                aMax: number,
            ): number;
        }
        namespace util {
            function boundingBox2(twoDimRep: TwoDimRepresentation): import("../lib/generated/typeguard.js").Box2;
            function extractOverlappingAreas(twoDimRep: TwoDimRepresentation): InnerOuterPolygon[];
            function extractInnerOuterPolygons(twoDimRep: TwoDimRepresentation): InnerOuterPolygon[];
            function extractEngravings(twoDimRep: TwoDimRepresentation): Scene;
            function twoDimRepVolume(twoDimRep: TwoDimRepresentation): number;
            function addNestingToScene(
                scene: Scene,
                twoDimRep: TwoDimRepresentation,
                style: import("../lib/generated/typeguard.js").SceneStyle,
            ): Scene;
            function createLst(
                twoDimRep: TwoDimRepresentation,
                parameters: import("../lib/generated/typeguard.js").LstCreationParameters,
            ): string;
        }
    }

    namespace geo {
        namespace util {
            function outerPolygon(iop: InnerOuterPolygon): Polygon;
            function boundingBox2d(object: object): import("../lib/generated/typeguard.js").Box2;
            function boundingBox3d(object: object): import("../lib/generated/typeguard.js").Box3;
            function innerPolygons(iop: InnerOuterPolygon): Polygon[];
            function circumference(polygon: Polygon): number;
            function centroid(polygon: Polygon): import("../lib/generated/typeguard.js").Point2;
            function tsp(points: readonly import("../lib/generated/typeguard.js").Point2[]): number[];
            function isCircle(polygon: Polygon): boolean;
            function sceneSegments(scene: Scene): import("../lib/generated/typeguard.js").Segment[];
            function sceneSegmentsWithStyle(
                scene: Scene,
                styleFilter: import("../lib/generated/typeguard.js").SceneStyle,
            ): import("../lib/generated/typeguard.js").Segment[];
            function createScene(data: {
                material: string;
                thickness: number;
                identifier: string;
                comment: string;
                globalMaterial: string;
            }): Scene;
            function combineScenes(scenes: readonly Scene[]): Scene;
            function addSegmentsToScene(
                scene: Scene,
                segments: readonly import("../lib/generated/typeguard.js").Segment[],
                style: import("../lib/generated/typeguard.js").SceneStyle,
            ): Scene;
            function addInnerOuterPolygonsToScene(
                scene: Scene,
                innerOuterPolygons: readonly InnerOuterPolygon[],
                style: import("../lib/generated/typeguard.js").SceneStyle,
            ): Scene;
            function addBendLinesToScene(
                scene: Scene,
                labels: boolean,
                bendLines: readonly import("../lib/generated/typeguard.js").BendLineData[],
                objectDatas: readonly object[],
            ): Scene;
            function addLayersToScene(
                scene: Scene,
                layered: Layered,
                layerDescriptors: readonly number[],
                style: import("../lib/generated/typeguard.js").SceneStyle,
            ): Scene;
            function layers(layered: Layered): import("../lib/generated/typeguard.js").Layer[];
            function asyncShadow(assembly: Assembly, camera: import("../lib/generated/typeguard.js").Camera3): Future;
            function circleRadius(polygon: Polygon): number;
            function circleCenter(polygon: Polygon): import("../lib/generated/typeguard.js").Point2;
            function addLabelsToScene(
                scene: Scene,
                labels: readonly import("../lib/generated/typeguard.js").SceneLabel[],
            ): Scene;
            function layerDescriptorWithNumber(layered: Layered, layerNumber: number): number | undefined;
            function layerPaths(layered: Layered, layerDescriptor: number): import("../lib/generated/typeguard.js").Segment[][];
            function isIsomorphic(lhs: Assembly, rhs: Assembly): boolean;
            function invertCoordinateSystem(
                coordinateSystem: import("../lib/generated/typeguard.js").CoordinateSystem3,
            ): import("../lib/generated/typeguard.js").CoordinateSystem3;
            // The area of a polygon or of a region without its holes; the volume of an assembly.
            function volume(object: Polygon | InnerOuterPolygon | Assembly): number;
            function rotationMatrix(
                u: import("../lib/generated/typeguard.js").Vector3,
                v: import("../lib/generated/typeguard.js").Vector3,
            ): import("../lib/generated/typeguard.js").Matrix3;
            function applyCoordinateSystem(
                lhs: import("../lib/generated/typeguard.js").CoordinateSystem3,
                rhs: import("../lib/generated/typeguard.js").CoordinateSystem3,
            ): import("../lib/generated/typeguard.js").CoordinateSystem3;
            function renderScene(
                scene: Scene,
                fileType: import("../lib/generated/enum.js").FileType,
                settings: import("../lib/generated/typeguard.js").RenderSceneSettings,
            ): ArrayBuffer;
            function toProjectiveTransformationMatrix(
                coordinateSystem: import("../lib/generated/typeguard.js").CoordinateSystem3,
            ): import("../lib/generated/typeguard.js").Matrix4;
        }
        namespace assembly {
            function fromIop(iop: InnerOuterPolygon, depth: number, name: string): Assembly;
            function subAssemblies(assembly: Assembly): Assembly[];
            function brep(assembly: Assembly): Brep | undefined;
            function name(assembly: Assembly): string;
            function setEntityColors(
                assembly: Assembly,
                entities: readonly import("../lib/generated/typeguard.js").GeometryEntity[],
                color: import("../lib/generated/typeguard.js").Vector3,
            ): Assembly;
            function resolvePath(
                assembly: Assembly,
                path: import("../lib/generated/typeguard.js").AssemblyPath,
            ): Assembly | undefined;
            function worldCoordinateSystem(assembly: Assembly): import("../lib/generated/typeguard.js").CoordinateSystem3;
            function computeDefaultCamera(assembly: Assembly): import("../lib/generated/typeguard.js").Camera3;
            function renderIntoPng(assembly: Assembly, camera: import("../lib/generated/typeguard.js").Camera3): ArrayBuffer;
            function asyncRenderIntoPng(assembly: Assembly, camera: import("../lib/generated/typeguard.js").Camera3): Future;
        }
        namespace brep {
            function faceArea(brep: Brep, faceDescriptor: number): number;
            function toPolyJson(brep: Brep): string;
        }
    }
}
