// The parts of the script API that the shop's documents read beyond the
// others: pool tasks for models, measurement scenes and the sheet-metal test,
// and the project file of the graph. The namespaces merge.

declare namespace kelo {
    namespace graph {
        function serialize(): ArrayBuffer;
    }
    namespace node {
        function flipSide(vertex: Vertex): boolean | undefined;
        function asyncBendMeasurementScenes(vertex: Vertex, fontSize: number): Future;
        function asyncCanForceSheetMetalPart(vertex: Vertex): Future;
    }
    namespace geo {
        namespace assembly {
            function asyncGltf(assembly: Assembly): Future;
        }
    }
}
