// A drawing's way through geo.util: read it, take its outer contour, holes and
// bend lines apart, build a scene of them and render it to DXF, SVG and GEO.

const u = kelo.geo.util;

function same(p, q) {
    return Math.abs(p.entries[0] - q.entries[0]) < 1e-3 && Math.abs(p.entries[1] - q.entries[1]) < 1e-3;
}

// Bend lines end on an edge of the contour, not at one of its corners: a line
// whose ends no other segment shares is a bend line.
function splitBendLines(segments) {
    const ends = [];
    segments.forEach((s) => ends.push(s.content.from, s.content.to));
    const shared = (p, self) => ends.some((q, k) => Math.floor(k / 2) !== self && same(p, q));
    const contour = [];
    const bends = [];
    segments.forEach((s, k) => {
        const open = !shared(s.content.from, k) && !shared(s.content.to, k);
        (s.type === "line" && open ? bends : contour).push(s);
    });
    return { contour, bends };
}

// Module arguments are plain values: the file comes as Base64 text.
export function renderFixture(base64) {
    const layered = u.createLayered(kelo.util.fromBase64(base64));
    if (layered === undefined) {
        return { accepted: false };
    }
    let segments = [];
    u.layers(layered).forEach((layer) => {
        u.layerPaths(layered, layer.descriptor).forEach((path) => {
            segments = segments.concat(path);
        });
    });
    const { contour, bends } = splitBendLines(segments);
    const iop = u.createIop(contour);
    let scene = u.createScene({ material: "1.0038", thickness: 2, identifier: "part", comment: "", globalMaterial: "" });
    if (iop === undefined) {
        const all = u.layers(layered).map((layer) => layer.descriptor);
        scene = u.addLayersToScene(scene, layered, all, { strokeColor: "openContour" });
        return { accepted: true, iop: false, dxf: u.renderScene(scene, "dxf", {}), svg: u.renderScene(scene, "svg", {}) };
    }
    scene = u.addInnerOuterPolygonsToScene(scene, [iop], { strokeColor: "closedContour" });
    const bendLines = bends.map((s, k) => ({
        constructedInnerRadius: 2,
        resultingInnerRadius: 2,
        bendAngle: k % 2 === 0 ? 90 : -90,
        bendDescriptor: k,
        segments: [s],
    }));
    const objectDatas = bends.map((s, k) => ({
        zValue: 1,
        bendAngle: k % 2 === 0 ? Math.PI / 2 : -Math.PI / 2,
        innerRadius: 2,
        upperDieGroup: "U1",
        lowerDieGroup: "D1",
        sharpDeduction: 0.5,
    }));
    scene = u.addBendLinesToScene(scene, false, bendLines, objectDatas);
    const outer = u.outerPolygon(iop);
    const geo = u.renderScene(scene, "geo", {});
    const back = u.createLayered(geo);
    return {
        accepted: true,
        iop: true,
        holes: u.innerPolygons(iop).length,
        bendLines: bends.length,
        outer: u.polygonSegments(outer),
        inner: u.innerPolygons(iop).map((p) => u.polygonSegments(p)),
        circumference: u.circumference(outer),
        volume: u.volume(iop),
        centroid: u.centroid(outer),
        box: u.boundingBox2d(iop),
        dxf: u.renderScene(scene, "dxf", {}),
        svg: u.renderScene(scene, "svg", {}),
        geo: geo,
        geoBack: back === undefined ? null : u.boundingBox2d(back),
        geoThickness: u.createLayeredExtraData(geo).thickness,
    };
}
