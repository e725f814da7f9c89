// A STEP model of a tube: the length and the profile of the tube it is cut
// from, and the tube of the tables it is cut from.
//
//   kelocli --script-dir docs/examples -c -m tube_part.js --function run part.step
import { addInputs, baseName, readInput } from "./files.js";

// The profile as the program stores it: {type: "circular", content:
// {outerRadius, thickness}} or {type: "rectangular", content: {dimY, dimZ,
// thickness}}, in mm.
function profileText(profile) {
    const mm = (value) => String(Math.round(value * 100) / 100);
    const c = profile.content;
    if (profile.type === "circular") {
        return "round, " + mm(2 * c.outerRadius) + " mm across, wall " + mm(c.thickness) + " mm";
    }
    return "rectangular, " + mm(c.dimY) + " x " + mm(c.dimZ) + " mm, wall " + mm(c.thickness) + " mm";
}

export function run() {
    const [stepFile] = kelo.sharedData.positionalArguments();
    const lines = ["added: " + addInputs([{ type: "assembly", content: { data: readInput(stepFile), id: baseName(stepFile) } }])];
    for (const v of kelo.graph.vertices()) {
        const type = kelo.node.workStepType(v);
        if (type === "tubeCutting") {
            lines.push("tubeCutting: length " + kelo.node.profileExtrusionLength(v).toFixed(1) + " mm");
            lines.push("profile: " + profileText(kelo.node.tubeProfileGeometry(v)));
        } else {
            lines.push(type + ": process " + kelo.node.processId(v));
        }
    }
    return lines.join("\n");
}
