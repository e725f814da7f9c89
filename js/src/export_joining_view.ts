// The joining view: a web page that walks a worker through the joining steps
// of an article in 3D, with its data files and the viewer's resources copied
// beside it, so that the folder opens in any browser without the program.

import type { CoordinateSystem3 } from "qrc:/js/lib/generated/typeguard.js";
import type { AssemblyMapEntry } from "qrc:/js/lib/generated/typeguard.js";
import { createExternalJoining, createInternalJoining } from "qrc:/js/lib/joining_utils.js";
import type { InternalJoining } from "qrc:/js/lib/joining_utils.js";
import { cleanFileName, createAssemblyMap, createBrepMapFromAssembly } from "qrc:/js/lib/utils.js";
import type { BrepMapEntry } from "qrc:/js/lib/utils.js";
import { getArticleName } from "qrc:/js/lib/workstep_util.js";
import { writeFile } from "qrc:/js/src/export_fs_util.js";

// Source folder and file names, in copying order.
const resourceGroups: readonly (readonly [string, readonly string[]])[] = [
    [":/js/thirdparty", ["tween.umd.js", "three.min.js", "jquery.min.js", "polyfill.min.js"]],
    [":/js", ["resources_npm.js"]],
    [":/js/viewer", ["joiningview.js"]],
    [":/js/thirdparty", ["popper.min.js", "tooltip.min.js"]],
    [":/css", ["joiningview.css", "popper.css"]],
    [":/logo", ["korvalia_no_r.svg"]],
    [":/svg", ["joiningview_mouse_help.svg", "joiningview_touch_help.svg"]],
    [":/fonts", ["robotoRegular.ttf", "glyphicons2.otf"]],
];

const translationKeys: readonly [string, string][] = [
    ["previousStep", "PreviousStep"],
    ["nextStep", "NextStep"],
    ["enterSubJoining", "EnterSubJoining"],
    ["leaveSubJoining", "LeaveSubJoining"],
    ["jumpToStart", "JumpToStart"],
    ["jumpToEnd", "JumpToEnd"],
    ["toggleStepList", "ToggleStepList"],
    ["joiningNaviHeader", "JoiningNaviHeader"],
    ["modelMovementHeader", "ModelMovementHeader"],
    ["settingsHeader", "SettingsHeader"],
    ["aboutHeader", "AboutHeader"],
    ["createdWithKelo", "CreatedWithKelo"],
    ["autoAdjustView", "AutoAdjustView"],
    ["autoNavigation", "AutoNavigation"],
];

const productPage = "https://www.korvalia.com";

const dataScripts = ["breps.js", "assemblies.js", "joining.js", "translations.js"];

function copyResources(resourcesDir: string): boolean {
    for (const [sourceDir, names] of resourceGroups) {
        for (const name of names) {
            const source = sourceDir + "/" + name;
            const data = kelo.io.fs.readFile(source);
            if (data === undefined) {
                kelo.util.error('exportJoiningView(): cannot read resource file "' + source + '"');
                return false;
            }
            const target = resourcesDir + "/" + name;
            if (!kelo.io.fs.writeFile(target, data)) {
                kelo.util.error('exportJoiningView(): cannot write resource file "' + target + '"');
                return false;
            }
        }
    }
    return true;
}

function chained(parent: CoordinateSystem3 | undefined, own: CoordinateSystem3): CoordinateSystem3 {
    return parent === undefined ? own : kelo.geo.util.applyCoordinateSystem(parent, own);
}

// Every entry's assembly, each once, sub-joinings placed in the coordinate
// system of the entry that holds them.
function joiningAssemblyMap(
    joining: InternalJoining,
    parent: CoordinateSystem3 | undefined,
    map: AssemblyMapEntry[],
    listed: { [id: string]: boolean },
): AssemblyMapEntry[] {
    for (const step of joining.joiningSteps) {
        for (const entry of step.entries) {
            for (const item of createAssemblyMap(entry.assembly, parent)) {
                if (!listed[item.id]) {
                    listed[item.id] = true;
                    map.push(item);
                }
            }
            if (entry.subJoining !== undefined) {
                const frame = chained(parent, kelo.geo.assembly.worldCoordinateSystem(entry.assembly));
                joiningAssemblyMap(entry.subJoining, frame, map, listed);
            }
        }
    }
    return map;
}

// The bodies of sub-joinings' parts are bodies of other nodes: they are
// added after the node's own, so that entered sub-joinings draw as well.
function subJoiningBreps(joining: InternalJoining, map: BrepMapEntry[], listed: { [id: string]: boolean }): void {
    for (const step of joining.joiningSteps) {
        for (const entry of step.entries) {
            if (entry.subJoining === undefined) {
                continue;
            }
            for (const sub of entry.subJoining.joiningSteps) {
                for (const subEntry of sub.entries) {
                    for (const brep of createBrepMapFromAssembly(subEntry.assembly)) {
                        if (!listed[brep.id]) {
                            listed[brep.id] = true;
                            map.push(brep);
                        }
                    }
                }
            }
            subJoiningBreps(entry.subJoining, map, listed);
        }
    }
}

function dataFile(variable: string, value: unknown): string {
    return "var " + variable + " = " + JSON.stringify(value) + ";";
}

function escapeHtml(text: string): string {
    return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
}

function createPage(): string {
    const scripts = [
        "tween.umd.js",
        "three.min.js",
        "jquery.min.js",
        "polyfill.min.js",
        "resources_npm.js",
        "joiningview.js",
        "popper.min.js",
        "tooltip.min.js",
    ].concat(dataScripts);
    const button = (id: string) => '<button id="' + id + '" class="glyphicon transparentButton"></button>';
    const cells = ["", button("prevStepButton"), "", button("leaveSubJoiningButton"), button("toggleStepListButton"),
        button("enterSubJoiningButton"), "", button("nextStepButton"), ""];
    const helpRows = ["prevStep", "nextStep", "jumpToStart", "jumpToEnd", "enterSubJoining", "leaveSubJoining",
        "toggleStepList"].map((name) =>
        '<tr><td><span id="' + name + 'HelpIcon" class="glyphicon"></span></td><td><span id="' + name +
            'HelpText"></span></td></tr>');
    return [
        "<!DOCTYPE html>",
        '<html><head><title>Korvalia - Kelo</title><meta charset="UTF-8">',
        '<meta name="viewport" content="width=device-width, initial-scale=1.0, maximum-scale=1.0, user-scalable=0">',
        '<link rel="stylesheet" href="resources/joiningview.css">',
        '<link rel="stylesheet" href="resources/popper.css">',
        scripts.map((name) => '<script src="resources/' + name + '"></script>').join("\n"),
        '<script>var globalResourcesDir = "resources";</script>',
        "</head><body>",
        '<div id="maindiv"><div id="joiningViewContainer"></div>',
        '<div id="menuButtonContainer"><button id="menuButton" class="glyphicon transparentButton"></button></div>',
        '<div id="controlButtonsContainer">' + cells.map((cell) => "<div>" + cell + "</div>").join("") + "</div>",
        "</div>",
        '<div id="dialogOverlay" tabindex="-1"></div>',
        '<div id="menuDialog" class="dialog" role="dialog" title="Menu" tabindex="-1">',
        '<h3 id="joiningNavigationHeader"></h3><table style="border: none">' + helpRows.join("") + "</table>",
        '<h3 id="modelMovementHeader"></h3>',
        '<img id="moveHelpImage" alt="Move help" style="width: 75%" src="resources/joiningview_mouse_help.svg">',
        '<h3 id="settingsHeader"></h3><div id="settingsContent"></div>',
        '<h3 id="aboutHeader"></h3><a id="joiningSource" target="_blank" href="' + escapeHtml(productPage) +
            '"></a>',
        "</div>",
        "<script>",
        "if (!THREE.WEBGL.isWebGLAvailable()) {",
        '  document.getElementById("dialogOverlay").appendChild(THREE.WEBGL.getWebGLErrorMessage());',
        "} else {",
        '  var assemblyView = new AssemblyView(document.getElementById("joiningViewContainer"), globalAssemblyMap,',
        "    globalBrepMap);",
        "  var joiningView = new JoiningView(assemblyView, globalJoining, globalTranslations);",
        '  var dialog = new Dialog(document.getElementById("menuDialog"), document.getElementById("dialogOverlay"));',
        '  dialog.setupEventListeners("menuButton");',
        '  document.getElementById("menuDialog").addEventListener("focusout", function () {',
        "    joiningView.updateUiElements();",
        "  });",
        "  var animate = function () {",
        "    requestAnimationFrame(animate);",
        "    assemblyView.animate();",
        "    TWEEN.update();",
        "  };",
        "  animate();",
        '  document.addEventListener("gesturestart", function (event) { event.preventDefault(); });',
        "}",
        "</script>",
        "</body></html>",
        "",
    ].join("\n");
}

// The page's path, or undefined on any failure; files written before a
// failure stay.
export function exportJoiningView(cleanDirPath: string, vertex: kelo.Vertex): string | undefined {
    const resourcesDir = cleanDirPath + "/resources";
    if (!kelo.io.fs.mkpath(resourcesDir)) {
        kelo.util.error("exportJoiningView(): Cannot create directory " + resourcesDir);
        return undefined;
    }
    if (!copyResources(resourcesDir)) {
        return undefined;
    }
    const assembly = kelo.node.assembly(vertex);
    if (assembly === undefined) {
        kelo.util.error("writeBrepJsFile(): No assembly");
        return undefined;
    }
    const breps = createBrepMapFromAssembly(assembly);
    const writeBreps = () => writeFile(resourcesDir, "breps", "js", dataFile("globalBrepMap", breps)) !== undefined;
    if (!writeBreps()) {
        return undefined;
    }
    const joining = createInternalJoining(vertex);
    if (joining === undefined) {
        return undefined;
    }
    const listedBreps: { [id: string]: boolean } = {};
    breps.forEach((brep) => (listedBreps[brep.id] = true));
    const ownCount = breps.length;
    subJoiningBreps(joining, breps, listedBreps);
    if (breps.length !== ownCount && !writeBreps()) {
        return undefined;
    }
    const translations = translationKeys.map(([key, translationKey]) => ({
        key: key,
        translation: kelo.util.translate(translationKey),
    }));
    const files: [string, string, unknown][] = [
        ["assemblies", "globalAssemblyMap", joiningAssemblyMap(joining, undefined, [], {})],
        ["joining", "globalJoining", createExternalJoining(joining)],
        ["translations", "globalTranslations", translations],
    ];
    for (const [name, variable, value] of files) {
        if (writeFile(resourcesDir, name, "js", dataFile(variable, value)) === undefined) {
            return undefined;
        }
    }
    return writeFile(cleanDirPath, cleanFileName(getArticleName(vertex)), "html", createPage());
}
