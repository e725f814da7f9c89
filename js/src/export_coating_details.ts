// The coating details of a transform node that colours faces: the areas to
// coat, for the whole assembly and per coated part, each seen from eight
// sides.

import { Camera3 } from "qrc:/js/lib/generated/typeguard.js";
import { computeCameraDirection, rotate } from "qrc:/js/lib/geometry_utils.js";
import {
    boundingBox3d,
    computeArticleMass,
    computeCommandsFaceArea,
    findVertexForAssemblyPath,
} from "qrc:/js/lib/node_utils.js";
import { assert, computeEntityFaceArea } from "qrc:/js/lib/utils.js";
import { getArticleName } from "qrc:/js/lib/workstep_util.js";
import {
    cell,
    createCommentOnDemand,
    createHeading,
    createPageBreak,
    createPngImageItem,
    createSpacerItem,
    createTableItem,
    createTitle,
    distinctSheetMaterialsText,
    DocumentCell,
    DocumentRow,
    getArticleSheetMaterialName,
    kgToString,
    mmToString,
    numberString,
    squareMmToString,
} from "qrc:/js/src/export_utils.js";

const t = (key: string) => kelo.util.translate(key);
const widths = [22.5, 22.5, 10, 22.5, 22.5];

// Rotation angles (about x, y, z) of the views, per row the left and the
// right column: the part from all around and from below.
export const coatingViews: readonly (readonly [number, number, number])[][] = [
    [
        [0, 0, 0],
        [0, Math.PI, 0],
    ],
    [
        [0, 0, Math.PI / 2],
        [0, Math.PI, (3 * Math.PI) / 2],
    ],
    [
        [0, 0, Math.PI],
        [0, Math.PI, Math.PI],
    ],
    [
        [0, 0, (3 * Math.PI) / 2],
        [0, Math.PI, Math.PI / 2],
    ],
];

function pairRow(left: string, leftValue: string, right: string, rightValue: string): DocumentCell[] {
    return [cell(left), cell(leftValue), cell(""), cell(right), cell(rightValue)];
}

// The extents of the node's box, largest first; 0 without a box.
function sortedExtents(vertex: kelo.Vertex): number[] {
    const box = boundingBox3d(vertex);
    if (box === undefined) {
        return [0, 0, 0];
    }
    return [0, 1, 2].map((k) => box.upper.entries[k] - box.lower.entries[k]).sort((lhs, rhs) => rhs - lhs);
}

function turnedView(camera: Camera3, angles: readonly [number, number, number]): Camera3 {
    const d = rotate(computeCameraDirection(camera), angles[0], angles[1], angles[2]);
    const up = rotate(camera.up, angles[0], angles[1], angles[2]);
    const c = camera.center.entries;
    return {
        eye: { entries: [c[0] - d.entries[0], c[1] - d.entries[1], c[2] - d.entries[2]] },
        center: camera.center,
        up: up,
    };
}

function views(assembly: kelo.Assembly, index: number): DocumentRow[] {
    const camera = kelo.geo.assembly.computeDefaultCamera(assembly);
    return coatingViews.map((row, r) =>
        row.reduce((items: DocumentRow, angles, column) => {
            if (column > 0) {
                items.push(createSpacerItem(2));
            }
            const uuid = "assembly_powder_coating_" + String(index) + "_" + String(r) + "_" + String(column);
            items.push(createPngImageItem(assembly, 4, "center", turnedView(camera, angles), uuid));
            return items;
        }, []),
    );
}

function detailSection(component: kelo.Vertex, assembly: kelo.Assembly, area: number, index: number): DocumentRow[] {
    const extents = sortedExtents(component);
    const material = getArticleSheetMaterialName(component);
    const mass = computeArticleMass(kelo.graph.article(component));
    const rows = [
        pairRow(t("area") + " / " + t("piece"), squareMmToString(area, 3), t("Length"), mmToString(extents[0])),
        pairRow(t("Material"), material === undefined ? t("Unknown") : material, t("Width"), mmToString(extents[1])),
        pairRow(t("Mass"), mass === undefined ? t("Unknown") : kgToString(mass), t("Height"), mmToString(extents[2])),
    ];
    return createHeading(getArticleName(component), 4)
        .concat([[createTableItem(12, widths, [], rows)]])
        .concat(views(assembly, index));
}

interface CoatedPart {
    assembly: kelo.Assembly;
    key: string;
    area: number;
    path: import("qrc:/js/lib/generated/typeguard.js").AssemblyPath;
}

function coatedParts(vertex: kelo.Vertex, root: kelo.Assembly): CoatedPart[] {
    const parts: CoatedPart[] = [];
    kelo.node
        .commands(vertex)
        .filter((command) => command.type === "setColor")
        .forEach((command) =>
            command.content.entities.forEach((entity) => {
                const assembly = kelo.geo.assembly.resolvePath(root, entity.assemblyPath);
                assert(assembly !== undefined, "Expecting valid assembly path");
                const key = kelo.util.toKey(assembly);
                const area = computeEntityFaceArea(root, entity);
                const known = parts.find((p) => p.key === key);
                if (known === undefined) {
                    parts.push({ assembly: assembly, key: key, area: area, path: entity.assemblyPath });
                } else {
                    known.area += area;
                }
            }),
        );
    return parts;
}

export function createCoatingDetails(vertex: kelo.Vertex): DocumentRow[] {
    assert(kelo.node.workStepType(vertex) === "transform", "Expecting WST transform");
    const root = kelo.node.assembly(vertex);
    assert(root !== undefined, "Expecting root assembly");
    const multiplicity = kelo.node.multiplicity(vertex);
    const perPiece = computeCommandsFaceArea(vertex);
    const extents = sortedExtents(vertex);
    const mass = computeArticleMass(kelo.graph.article(vertex));
    const overview = [
        pairRow(t("Multiplicity"), numberString(multiplicity, 0), t("Length"), mmToString(extents[0])),
        pairRow(t("materials"), distinctSheetMaterialsText(vertex), t("Width"), mmToString(extents[1])),
        pairRow(t("Mass"), mass === undefined ? t("Unknown") : kgToString(mass), t("Height"), mmToString(extents[2])),
        pairRow(
            t("area"),
            squareMmToString(perPiece * multiplicity, 3),
            t("area") + " / " + t("piece"),
            squareMmToString(perPiece, 3),
        ),
    ];
    const spacer: DocumentRow = [createSpacerItem(12)];
    let rows = createTitle(t(kelo.node.processType(vertex)), 3)
        .concat([spacer])
        .concat([[createTableItem(12, widths, [], overview)]])
        .concat(createCommentOnDemand(vertex))
        .concat([spacer])
        .concat(detailSection(vertex, root, perPiece, -1));
    const article = kelo.graph.article(vertex);
    const carriers = article.filter((v) => {
        const type = kelo.node.workStepType(v);
        return type === "joining" || type === "sheetBending" || type === "sheetCutting";
    });
    const carrier = carriers.length === 0 ? vertex : carriers[carriers.length - 1];
    coatedParts(vertex, root).forEach((part, index) => {
        const component = findVertexForAssemblyPath(carrier, part.path);
        assert(component !== undefined, "Expecting valid component vertex");
        rows = rows.concat(createPageBreak()).concat(detailSection(component, part.assembly, part.area, index));
    });
    return rows;
}
