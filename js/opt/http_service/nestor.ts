// The nesting service: one flat part, as DXF text or as outline, placed as
// often as it fits into a target outline.

import type { CamNestorInput, Segment } from "../../lib/generated/typeguard.js";
import { isSegment } from "../../lib/generated/typeguard.js";
import { getFutureResult } from "../../lib/future.js";
import { outOfRangeMessage } from "../../lib/input_checks.js";
import type { NumberRange } from "../../lib/input_checks.js";
import { assert, bbDimensionX, bbDimensionY, isArray, isInstanceOf, isString } from "../../lib/utils.js";
import { describeMemberFault, listOf, numberForm, recordOf, tested } from "../../lib/value_forms.js";
import { externalIopToIop, isExternalIop } from "./common_dto.js";
import type { NestorInput, NestorInputPart, NestorResult } from "./nestor_dto.js";

function isNestorInputPart(value: unknown): value is NestorInputPart {
    return (
        isInstanceOf<{ tag: "dxf"; dxfContent: string }>(value, {
            tag: (tag: unknown) => tag === "dxf",
            dxfContent: isString,
        }) ||
        isInstanceOf<{ tag: "iop"; iop: unknown }>(value, {
            tag: (tag: unknown) => tag === "iop",
            iop: isExternalIop,
        })
    );
}

// The form of a request, member by member, so that a refused one names the
// member that is wrong.
const nestorInputForm = recordOf<NestorInput>({
    part: tested(isNestorInputPart, '{tag: "dxf", dxfContent: string} or {tag: "iop", iop: an outline}'),
    targetBoundary: tested((value: unknown): value is Segment[] => isArray<Segment>(value, isSegment), "a list of segments"),
    fixedRotations: listOf(numberForm),
    nestingDistance: numberForm,
    timeout: numberForm,
});

export function isNestorInput(arg: unknown): arg is NestorInput {
    return nestorInputForm.test(arg);
}

// Why a value is no request, or undefined when it is one.
function inputFault(input: unknown): string | undefined {
    const fault = nestorInputForm.fault(input);
    if (fault === undefined) {
        return undefined;
    }
    return (
        "run(): " +
        (fault.path === ""
            ? "the argument is " + (fault.found === undefined ? "undefined" : fault.found) + ": it takes " + fault.takes
            : describeMemberFault(fault))
    );
}

// The part as one inner/outer polygon; undefined when it is not exactly one.
export function inputToIop(part: NestorInputPart): kelo.InnerOuterPolygon | undefined {
    if (part.tag === "iop") {
        return externalIopToIop(part.iop);
    }
    const layered = kelo.geo.util.createLayered(kelo.util.stringToArrayBuffer(part.dxfContent));
    if (layered === undefined) {
        return undefined;
    }
    const descriptors = kelo.geo.util.layers(layered).map((layer) => layer.descriptor);
    const converted = kelo.cam.util.twoDimRepFromLayered(layered, descriptors, [], 0.001);
    if (converted.type !== "success" || !("twoDimRep" in converted.content)) {
        return undefined;
    }
    const iops = kelo.cam.util.extractInnerOuterPolygons(converted.content.twoDimRep);
    return iops.length === 1 ? iops[0] : undefined;
}

// Width and height of a box; with rotation allowed the larger side first.
function boxSides(box: import("../../lib/generated/typeguard.js").Box2, rotated: boolean): [number, number] {
    const x = bbDimensionX(box);
    const y = bbDimensionY(box);
    return rotated ? [Math.max(x, y), Math.min(x, y)] : [x, y];
}

interface NestingCounts {
    minCount: number;
    maxCount: number;
}

// The counts that bound the nesting: a grid of bounding boxes fits for sure,
// and no more parts than the areas allow can fit.
function computeNestingCounts(
    part: kelo.InnerOuterPolygon,
    target: kelo.Polygon,
    rotated: boolean,
): NestingCounts | undefined {
    const [partWidth, partHeight] = boxSides(kelo.geo.util.boundingBox2d(part), rotated);
    const [targetWidth, targetHeight] = boxSides(kelo.geo.util.boundingBox2d(target), rotated);
    if (!(partWidth > 0) || !(partHeight > 0)) {
        return undefined;
    }
    const partArea = kelo.geo.util.volume(part);
    if (!(partArea > 0)) {
        return undefined;
    }
    return {
        minCount: Math.floor(targetWidth / partWidth) * Math.floor(targetHeight / partHeight),
        maxCount: Math.floor(kelo.geo.util.volume(target) / partArea),
    };
}

// Seconds. The nesting stops a search after an hour whatever it is given, so
// a longer time would not be kept; the lower bound is the form's.
const timeoutRange: NumberRange = { min: 0.001, max: 3600, minIncluded: true, integer: false, unit: "s" };

const refusalPrefix = "cam.nest2.asyncNest(): Nesting input invalid: ";
const maxNestingCount = 2147483647;

// The nesting started, or the reason why the nesting refuses this input
// (counts beyond what one sheet may hold, say) before it starts.
function startNesting(nestorInput: CamNestorInput, timeoutMs: number): kelo.Future | string {
    try {
        return kelo.cam.nest2.asyncNest(nestorInput, { timeout: timeoutMs, numRelevantNestings: 1 });
    } catch (error) {
        const text = error instanceof Error ? error.message : String(error);
        if (text.indexOf(refusalPrefix) !== 0) {
            throw error;
        }
        return "computeNestorData(): " + text.substring(refusalPrefix.length);
    }
}

export function computeNestorData(input: NestorInput): NestorResult {
    const invalid = (reason: string): NestorResult => ({
        tag: "error",
        errorType: "inputInvalid",
        message: "computeNestorData(): " + reason,
    });
    const timeoutRefused = outOfRangeMessage("computeNestorData()", "timeout", input.timeout, timeoutRange);
    if (timeoutRefused !== undefined) {
        return { tag: "error", errorType: "inputInvalid", message: timeoutRefused };
    }
    const part = inputToIop(input.part);
    if (part === undefined) {
        return invalid(
            input.part.tag === "dxf"
                ? "the part's DXF text gives no part: its contours must close into exactly one outline with its holes"
                : "the part's outline is no closed polygon with holes inside it",
        );
    }
    const targetIop = kelo.geo.util.createIop(input.targetBoundary);
    if (targetIop === undefined) {
        return invalid("the target boundary's " + String(input.targetBoundary.length) + " segments close into no outline");
    }
    const target = kelo.geo.util.outerPolygon(targetIop);
    const counts = computeNestingCounts(part, target, input.fixedRotations.length > 0);
    if (counts === undefined) {
        return invalid("the part has no area: nothing of it can be nested");
    }
    // The nesting counts copies in 32 bits; it refuses far smaller counts
    // than these (see startNesting), but they must reach it as numbers first.
    if (counts.maxCount > maxNestingCount) {
        return {
            tag: "error",
            errorType: "inputInvalid",
            message:
                "computeNestorData(): the target boundary's area takes up to " +
                String(counts.maxCount) +
                " copies of the part, more than " +
                String(maxNestingCount) +
                ", the most a nesting counts",
        };
    }
    assert(
        counts.minCount <= counts.maxCount,
        "Expecting minCount <= maxCount; minCount = " + counts.minCount + "; maxCount = " + counts.maxCount,
    );
    const nestorInput: CamNestorInput = {
        parts: [
            {
                iop: part,
                minCount: counts.minCount,
                maxCount: counts.maxCount,
                fixedRotations: input.fixedRotations,
            },
        ],
        targetBoundary: target,
        nestingDistance: input.nestingDistance,
    };
    const future = startNesting(nestorInput, 1000 * input.timeout);
    if (typeof future === "string") {
        return { tag: "error", errorType: "inputInvalid", message: future };
    }
    const nested = getFutureResult<kelo.TwoDimRepresentation | undefined>(future);
    // The nesting found no arrangement: where the sizes say why, so does the answer.
    const why =
        counts.maxCount < 1
            ? ": the part's area is larger than the target's"
            : counts.minCount < 1
            ? ": the part's bounding box fits nowhere inside the target's"
            : "";
    const failed: NestorResult = {
        tag: "error",
        errorType: "nestingFailed",
        message:
            "computeNestorData(): the nesting placed no copy of the part inside the target boundary within " +
            String(input.timeout) +
            " s" +
            why,
    };
    if (nested === undefined) {
        return failed;
    }
    assert(kelo.cam.nest2.partDescriptors(nested).length === 1, "Expecting exactly one part");
    const partArea = kelo.geo.util.volume(part);
    const candidates = kelo.cam.nest2.nestingDescriptors(nested).map((descriptor, index) => {
        const placed = kelo.cam.nest2.nesting(nested, descriptor);
        const scrap =
            kelo.geo.util.volume(kelo.cam.nest2.nestingTargetBoundary(nested, descriptor)) - placed.length * partArea;
        assert(scrap >= 0, "Scrap invalid: " + scrap);
        return { descriptor: descriptor, placed: placed, scrap: scrap, index: index };
    });
    if (candidates.length === 0) {
        return failed;
    }
    // Least scrap first; equal scrap keeps the nesting's own order.
    candidates.sort((lhs, rhs) => lhs.scrap - rhs.scrap || lhs.index - rhs.index);
    const chosen = candidates[0];
    let scene = kelo.geo.util.createScene({
        material: "",
        thickness: 0,
        identifier: "",
        comment: "",
        globalMaterial: "",
    });
    scene = kelo.geo.util.addPolygonsToScene(scene, [target], {
        strokeWidth: 1,
        strokeColor: "blue",
        fillColor: { entries: [0, 0, 1, 0.05] },
    });
    scene = kelo.cam.nest2.addNestingToScene(scene, nested, chosen.descriptor, {
        strokeWidth: 1,
        strokeColor: "closedContour",
    });
    return {
        tag: "success",
        transformations: chosen.placed.map((instance) => instance.transformation),
        svg: kelo.util.arrayBufferToString(kelo.geo.util.renderScene(scene, "svg", {})),
    };
}

export function run(input: unknown): NestorResult {
    const fault = inputFault(input);
    if (fault !== undefined || !isNestorInput(input)) {
        return { tag: "error", errorType: "inputInvalid", message: fault };
    }
    return computeNestorData(input);
}
