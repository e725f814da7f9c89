// The graph-changing objects of the main engine and the geometry helpers that
// part creation and packing use. Hook engines have no graphManipulator, so
// only code that runs on the main engine reaches these.

declare namespace kelo {
    namespace graphManipulator {
        type AddResult = import("../lib/generated/typeguard.js").AddResult;
        type ProcessType = import("../lib/generated/enum.js").ProcessType;
        type UserData = { [key: string]: unknown };

        function clear(): boolean;
        function add(inputs: readonly unknown[]): AddResult[];
        function addConstAssembly(assembly: Assembly): AddResult;
        function addConstAssemblyWithProcess(assembly: Assembly, processType: ProcessType, processId: string): AddResult;
        function undo(): boolean;
        function maxHistorySize(): number;
        // The thinnest and the thickest sheet (mm) a part may be given.
        function sheetThicknessRange(): { min: number; max: number };
        // 0 keeps every step.
        function setMaxHistorySize(size: number): boolean;
        function redo(): boolean;
        function changeImportMultiplicity(vertex: Vertex, multiplicity: number): boolean;
        function changeImportMultiplicities(data: readonly { vertex: Vertex; multiplicity: number }[]): boolean;
        function changeNodeThickness(vertex: Vertex, thickness: number): boolean;
        function changeFlipSideUsage(vertex: Vertex, flipSide: boolean): boolean;
        function changeBendCorrectionFlag(vertex: Vertex, correctBends: boolean): boolean;
        function changeNodeUserData(vertex: Vertex, userData: UserData): boolean;
        function changeNodesUserData(data: readonly { vertex: Vertex; userData: UserData }[]): boolean;
        function changeJoining(vertex: Vertex, joining: import("../lib/generated/typeguard.js").Joining): boolean;
        function changeDieChoiceMap(vertex: Vertex, dieChoiceMap: unknown): boolean;
        function changeSheetFilter(vertex: Vertex, sheetFilter: unknown): boolean;
        function deleteReducibleComponent(vertex: Vertex): boolean;
        function createNode(processType: ProcessType, processId: string): Vertex | undefined;
        function createImportNode(processType: ProcessType, processId: string): Vertex | undefined;
        function deleteNodes(vertices: readonly Vertex[]): boolean;
        function changeProcess(vertex: Vertex, processId: string, forced: boolean): boolean;
        function changeNodesProcess(data: readonly { vertex: Vertex; processId: string; forced: boolean }[]): boolean;
        function injectNode(source: Vertex, target: Vertex, vertexToInject: Vertex): boolean;
        function addArc(source: Vertex, target: Vertex): boolean;
        function deleteArc(source: Vertex, target: Vertex): boolean;
        function changeGraphUserData(userData: UserData): boolean;
        function setCommands(vertex: Vertex, commands: readonly import("../lib/generated/typeguard.js").CamCommand[]): boolean;
    }

    namespace node {
        function isImport(vertex: Vertex): boolean;
        function importMultiplicity(vertex: Vertex): number | undefined;
        function checkWorkStepAvailability(
            vertex: Vertex,
            workStepTypes: readonly import("../lib/generated/enum.js").WorkStepType[],
        ): import("../lib/generated/enum.js").WorkStepType[];
    }

    namespace geo {
        namespace util {
            function createIop(segments: readonly import("../lib/generated/typeguard.js").Segment[]): InnerOuterPolygon | undefined;
            function createCoordinateSystem(
                origin: import("../lib/generated/typeguard.js").Vector3,
                xAxis: import("../lib/generated/typeguard.js").Vector3,
                yAxis: import("../lib/generated/typeguard.js").Vector3,
            ): import("../lib/generated/typeguard.js").CoordinateSystem3;
        }
        namespace assembly {
            function setCoordinateSystem(
                assembly: Assembly,
                coordinateSystem: import("../lib/generated/typeguard.js").CoordinateSystem3,
            ): Assembly;
        }
    }

    namespace cam {
        namespace nest3 {
            function asyncNest(
                bin: import("../lib/generated/typeguard.js").Nest3InputBin,
                parts: readonly import("../lib/generated/typeguard.js").Nest3Part[],
                timeLimitInMilliseconds: number,
            ): Future;
        }
    }
}
