// The parts of the script API through which uploads become nodes and through
// which the geometry services read drawings, nest and export. Declared apart
// from kelo.d.ts; the namespaces merge.

declare namespace kelo {
    namespace util {
        function toBase64(data: ArrayBuffer): ArrayBuffer;
        function fromBase64(data: ArrayBuffer): ArrayBuffer;
        function stringToArrayBuffer(text: string): ArrayBuffer;
        function compress(data: ArrayBuffer): ArrayBuffer;
        function programInfo(): string;
    }

    namespace classifier {
        function classify(data: ArrayBuffer): import("../lib/generated/enum.js").InputType;
    }

    namespace geo {
        namespace util {
            function createLayered(data: ArrayBuffer): Layered | undefined;
            function createLayeredExtraData(data: ArrayBuffer): import("../lib/generated/typeguard.js").LayeredExtraData;
            function layersToScene(
                layered: Layered,
                layerDescriptors: readonly number[],
                style: import("../lib/generated/typeguard.js").SceneStyle,
            ): Scene;
            function isLayerEmpty(layered: Layered, layerDescriptor: number): boolean;
            function serializeScene(scene: Scene): ArrayBuffer;
            function polygonSegments(polygon: Polygon): import("../lib/generated/typeguard.js").Segment[];
            function addPolygonsToScene(
                scene: Scene,
                polygons: readonly Polygon[],
                style: import("../lib/generated/typeguard.js").SceneStyle,
            ): Scene;
        }
        namespace assembly {
            function gltf(assembly: Assembly): ArrayBuffer;
        }
    }

    namespace cam {
        namespace util {
            function twoDimRepFromLayered(
                layered: Layered,
                cuttingLayers: readonly number[],
                engravingLayers: readonly number[],
                tolerance: number,
            ): import("../lib/generated/typeguard.js").TwoDimImportResult;
        }
        namespace nest2 {
            function asyncNest(
                input: import("../lib/generated/typeguard.js").CamNestorInput,
                config: import("../lib/generated/typeguard.js").CamNestorConfig,
            ): Future;
            function nestingDescriptors(twoDimRep: TwoDimRepresentation): number[];
            function partDescriptors(twoDimRep: TwoDimRepresentation): number[];
            function nesting(
                twoDimRep: TwoDimRepresentation,
                nestingDescriptor: number,
            ): import("../lib/generated/typeguard.js").Nest2PartInstance[];
            function nestingTargetBoundary(twoDimRep: TwoDimRepresentation, nestingDescriptor: number): Polygon;
            function nestingBoundingBox(
                twoDimRep: TwoDimRepresentation,
                nestingDescriptor: number,
            ): import("../lib/generated/typeguard.js").Box2;
            function nestingMultiplicity(twoDimRep: TwoDimRepresentation, nestingDescriptor: number): number;
            function netVolumeNestedParts(
                twoDimRep: TwoDimRepresentation,
                nestingDescriptor: number,
                innerContourAreaThreshold: number,
            ): number;
            function addNestingToScene(
                scene: Scene,
                twoDimRep: TwoDimRepresentation,
                nestingDescriptor: number,
                partStyle: import("../lib/generated/typeguard.js").SceneStyle,
            ): Scene;
        }
    }
}

// What the graph representation export reads beyond the above.
declare namespace kelo {
    namespace graph {
        function undirectedConnectedComponents(): Vertex[][];
    }
    namespace geo {
        namespace assembly {
            function createStep(assembly: Assembly): ArrayBuffer;
        }
    }
}
