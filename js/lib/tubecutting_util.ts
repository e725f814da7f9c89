// The fixed layer numbers of tube-cutting drawings and their lookup.
//
// Only functions touch kelo: hook engines lack some of its objects.

export const tubeCuttingLayerNumbers = {
    cuttingOuterContour: 0,
    cuttingInnerContour: 8,
    unfoldCuts: 4,
    tubeOutlines: 5,
} as const;

export type TubeCuttingLayerName = keyof typeof tubeCuttingLayerNumbers;

export function isTubeCuttingLayerName(value: unknown): value is TubeCuttingLayerName {
    return typeof value === "string" && Object.prototype.hasOwnProperty.call(tubeCuttingLayerNumbers, value);
}

export function tubeCuttingLayerDescriptor(layerName: TubeCuttingLayerName, layered: kelo.Layered): number {
    const number = tubeCuttingLayerNumbers[layerName];
    const descriptor = kelo.geo.util.layerDescriptorWithNumber(layered, number);
    if (descriptor === undefined) {
        return kelo.throwError("Expecting valid layer descriptor for layer with number " + number.toString());
    }
    return descriptor;
}

export function tubeCuttingLayerPaths(
    layerName: TubeCuttingLayerName,
    layered: kelo.Layered,
): import("./generated/typeguard.js").Segment[][] {
    return kelo.geo.util.layerPaths(layered, tubeCuttingLayerDescriptor(layerName, layered));
}
