// Gathers the browser libraries that exported pages load from the npm packages
// pinned in package-lock.json: copies the library builds and joins the
// three.js example add-ons into one script.
//
//     node tools/report-libraries.mjs <output folder>
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const modules = join(dirname(fileURLToPath(import.meta.url)), "..", "node_modules");

const libraries = {
    "three.min.js": "three/build/three.min.js",
    "jquery.min.js": "jquery/dist/jquery.min.js",
    "tween.umd.js": "@tweenjs/tween.js/dist/tween.umd.js",
    "polyfill.js": "@babel/polyfill/dist/polyfill.js",
    "polyfill.min.js": "@babel/polyfill/dist/polyfill.min.js",
    "popper.min.js": "popper.js/dist/umd/popper.min.js",
    "tooltip.min.js": "tooltip.js/dist/umd/tooltip.min.js",
};

// The add-ons in load order; LegacyJSONLoader left three.js after r110.
const addOns = [
    ["three", "examples/js/WebGL.js"],
    ["three", "examples/js/shaders/CopyShader.js"],
    ["three", "examples/js/shaders/FXAAShader.js"],
    ["three", "examples/js/postprocessing/EffectComposer.js"],
    ["three", "examples/js/postprocessing/RenderPass.js"],
    ["three", "examples/js/postprocessing/ShaderPass.js"],
    ["three", "examples/js/postprocessing/OutlinePass.js"],
    ["three", "examples/js/lines/LineSegmentsGeometry.js"],
    ["three", "examples/js/lines/LineMaterial.js"],
    ["three", "examples/js/lines/LineSegments2.js"],
    ["three", "examples/js/lines/Line2.js"],
    ["three-legacy", "examples/js/loaders/deprecated/LegacyJSONLoader.js"],
];

const header = `// three.js add-ons for exported pages, from the examples of three.js r111
// (npm package three@0.111.0; LegacyJSONLoader from three@0.110.0, the last
// release that has it). MIT licence.
`;

const out = process.argv[2];
if (!out) {
    console.error("usage: report-libraries.mjs <output folder>");
    process.exit(2);
}
mkdirSync(join(out, "thirdparty"), { recursive: true });
for (const [name, source] of Object.entries(libraries)) {
    copyFileSync(join(modules, source), join(out, "thirdparty", name));
}
const parts = addOns.map(([pkg, file]) => `\n// ${file}\n` + readFileSync(join(modules, pkg, file), "utf8"));
writeFileSync(join(out, "resources_npm.js"), header + parts.join(""));
