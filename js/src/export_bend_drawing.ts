// The bend drawing of a bent part: the overview, the general tolerances, the
// flat blank with its bend table, and one page per bend measurement scene.

import { Camera3, DieChoiceMapEntry, Vector3 } from "qrc:/js/lib/generated/typeguard.js";
import { computeCameraDirection, cross, multiply3, normalize, scalarMult, sum } from "qrc:/js/lib/geometry_utils.js";
import { getTable } from "qrc:/js/lib/table_utils.js";
import { assert } from "qrc:/js/lib/utils.js";
import {
    cell,
    createArticleOverviewTable,
    createCommentOnDemand,
    createHeading,
    createImageItem,
    createImageItemFromData,
    createPageBreak,
    createMarkupParagraphItem,
    createPngImageItem,
    createSeparator,
    createSpacerItem,
    createTableItem,
    createTitle,
    DocumentCell,
    DocumentRow,
    escapeHtml,
    markupCell,
    notAvailable,
    numberString,
} from "qrc:/js/src/export_utils.js";

const t = (key: string) => kelo.util.translate(key);

// Nominal size ranges of ISO 2768-1 for linear dimensions, in mm.
export const toleranceRanges: readonly string[] = [
    "&gt; 0.5; &lt;= 3",
    "&gt; 3; &lt;= 6",
    "&gt; 6; &lt;= 30",
    "&gt; 30; &lt;= 120",
    "&gt; 120; &lt;= 400",
    "&gt; 400; &lt;= 1000",
    "&gt; 1000; &lt;= 2000",
    "&gt; 2000; &lt;= 4000",
];

// Per tolerance class its permissible deviations, one per range above.
export const toleranceClasses: readonly { key: string; values: readonly string[] }[] = [
    { key: "fine", values: ["±0.05", "±0.05", "±0.10", "±0.15", "±0.20", "±0.30", "±0.50", "-"] },
    { key: "medium", values: ["±0.10", "±0.10", "±0.20", "±0.30", "±0.50", "±0.80", "±1.20", "±2.00"] },
    { key: "rough", values: ["±0.20", "±0.30", "±0.50", "±0.80", "±1.20", "±2.00", "±3.00", "±4.00"] },
    { key: "very_rough", values: ["-", "±0.50", "±1.00", "±1.50", "±2.50", "±4.00", "±6.00", "±8.00"] },
];

function toleranceTable(): DocumentRow[] {
    const rangeWidth = 87.5 / toleranceRanges.length;
    const headers: DocumentCell[] = [cell(t("tolerance_class"), "left")].concat(
        toleranceRanges.map((r) => markupCell(r, "right")),
    );
    const rows = toleranceClasses.map((c) =>
        [cell(t(c.key), "left")].concat(c.values.map((v) => cell(v, "right"))),
    );
    return createHeading(t("tolerances_in_mm_for_nominal_size_range_in_mm"), 3).concat([
        [createTableItem(12, [12.5].concat(toleranceRanges.map(() => rangeWidth)), headers, rows)],
    ]);
}

function dieGroupName(table: readonly { identifier: string; name: string }[], id: string): string {
    const row = table.find((r) => r.identifier === id);
    return row === undefined ? notAvailable : row.name;
}

function bendTable(vertex: kelo.Vertex): DocumentRow[] {
    const lines = kelo.node.computeBendLineData(vertex);
    const dieChoices = kelo.node.dieChoiceMap(vertex) as DieChoiceMapEntry[] | undefined;
    const rows: DocumentCell[][] = [];
    if (lines !== undefined && Array.isArray(dieChoices)) {
        const upper = getTable("upperDieGroup");
        const lower = getTable("lowerDieGroup");
        lines
            .slice()
            .sort((lhs, rhs) => lhs.bendDescriptor - rhs.bendDescriptor)
            .forEach((line) => {
                const entry = dieChoices.find((e) => e.bendDescriptor === line.bendDescriptor);
                assert(entry !== undefined, "Expecting valid die choice map entry");
                const choice = entry.bendDieChoice;
                rows.push(
                    [
                        numberString(line.bendDescriptor + 1, 0),
                        numberString((line.bendAngle * 180) / Math.PI, 1),
                        dieGroupName(upper, choice.upperDieGroupId),
                        dieGroupName(lower, choice.lowerDieGroupId),
                        numberString(line.constructedInnerRadius, 1),
                        numberString(choice.baseClass.innerRadius, 1),
                        numberString(choice.baseClass.roundDeduction, 3),
                    ].map((text) => cell(text, "right")),
                );
            });
    }
    const headers = ["#", "α [º]", "OW", "UW", "r<sub>k</sub> [mm]", "r<sub>r</sub> [mm]", "BD [mm]"].map((h) =>
        markupCell(h, "right"),
    );
    const legend =
        "<small>OW: " +
        escapeHtml(t("upper_die_group")) +
        "; UW: " +
        escapeHtml(t("lower_die_group")) +
        "; r<sub>k</sub>: " +
        escapeHtml(t("radius_constructed")) +
        "; r<sub>r</sub>: " +
        escapeHtml(t("radius_resulting")) +
        "; BD: " +
        escapeHtml(t("bend_deduction")) +
        "</small>";
    return [
        [createTableItem(12, [5, 10, 25, 25, 12.5, 12.5, 10], headers, rows, "right")],
        [createMarkupParagraphItem(legend, 12, "center")],
    ];
}

function unfoldView(vertex: kelo.Vertex): DocumentRow[] {
    const rep = kelo.node.twoDimRep(vertex);
    if (rep === undefined) {
        kelo.util.error("export_bend_drawing::createUnfoldView(): Expecting twoDimRep");
        return [];
    }
    const box = kelo.cam.util.boundingBox2(rep);
    const thickness = kelo.node.sheetThickness(vertex);
    const dimensions = [
        box.upper.entries[0] - box.lower.entries[0],
        box.upper.entries[1] - box.lower.entries[1],
        thickness === undefined ? 0 : thickness,
    ]
        .map((x) => numberString(x, 1))
        .join(" x ");
    return createPageBreak()
        .concat(createHeading(t("sheet_blank"), 3))
        .concat([[createSpacerItem(2), createImageItem(vertex, "svg", 8, "center"), createSpacerItem(2)]])
        .concat([
            [
                createMarkupParagraphItem(
                    "<small>" + escapeHtml(t("Dimensions")) + " [mm]: " + dimensions + "</small>",
                    12,
                    "center",
                ),
            ],
        ])
        .concat(createSeparator())
        .concat(bendTable(vertex));
}

// The camera turned sideways and up, so that the bends show in depth.
export function turnedCamera(camera: Camera3): Camera3 {
    const d = computeCameraDirection(camera);
    const c = normalize(cross(d, camera.up));
    const target = normalize(sum(sum(c, scalarMult(0.1, normalize(d))), scalarMult(0.4, normalize(camera.up))));
    const rotation = kelo.geo.util.rotationMatrix(c, target);
    const turned: Vector3 = multiply3(rotation, d);
    const center = camera.center.entries;
    return {
        eye: { entries: [center[0] - turned.entries[0], center[1] - turned.entries[1], center[2] - turned.entries[2]] },
        center: camera.center,
        up: camera.up,
    };
}

function measurementScenes(vertex: kelo.Vertex): DocumentRow[] {
    const own = kelo.node.assembly(vertex);
    const assembly = own !== undefined ? own : kelo.node.inputAssembly(vertex);
    let rows: DocumentRow[] = [];
    kelo.node.bendMeasurementScenes(vertex, 30).forEach((measurement, i) => {
        const svg = kelo.geo.util.renderScene(measurement.scene, "svg", {});
        const png =
            assembly === undefined
                ? createSpacerItem(4)
                : createPngImageItem(
                      assembly,
                      6,
                      "center",
                      turnedCamera(measurement.camera),
                      kelo.util.toKey(assembly) + String(i),
                  );
        rows = rows
            .concat(createPageBreak())
            .concat(createHeading("#" + String(i), 3))
            .concat([[createImageItemFromData(svg, "svg", "bendMeasurementScene" + String(i), 6, "center"), png]]);
    });
    return rows;
}

export function createBendDrawing(vertex: kelo.Vertex): DocumentRow[] {
    if (kelo.node.workStepType(vertex) !== "sheetBending") {
        return kelo.throwError("Expecting vertex for node of type sheetBending");
    }
    const spacer: DocumentRow = [createSpacerItem(12)];
    const image =
        kelo.node.assembly(vertex) !== undefined || kelo.node.inputAssembly(vertex) !== undefined
            ? createImageItem(vertex, "png", 3)
            : createSpacerItem(3);
    return createTitle(t("bend_drawing"))
        .concat([spacer])
        .concat([[createArticleOverviewTable(vertex, 6), createSpacerItem(3), image]])
        .concat(createCommentOnDemand(vertex))
        .concat([spacer])
        .concat(toleranceTable())
        .concat([spacer])
        .concat(unfoldView(vertex))
        .concat(measurementScenes(vertex));
}
